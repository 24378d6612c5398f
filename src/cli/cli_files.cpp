#include "cli/cli_files.h"

#include <cerrno>
#include <cstring>

namespace pexaro::cli {

namespace {

bool WriteAll(std::FILE* file, std::string_view bytes) {
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fflush(file) == 0 && written;
}

size_t NameStart(const std::string& path) {
    size_t at = path.size();
    while (at > 0 && !os::IsSeparator(path[at - 1])) --at;
    return at;
}

}  // namespace

std::string FileStem(const std::string& path) {
    const std::string name = path.substr(NameStart(path));
    const size_t dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

bool WriteOutput(const std::string& path, std::string_view bytes, std::string& error) {
    if (path == "-") {
        if (!WriteAll(stdout, bytes)) error = "write error";
        return error.empty();
    }
    std::string target;
    const os::Output kind = os::Examine(path, target, error);
    if (!error.empty()) return false;
    if (kind == os::Output::kOther) {
        // A pipe or a device takes the bytes as they come; there is nothing to replace.
        std::FILE* file = OpenFile(target, "wb");
        if (!file) {
            error = std::strerror(errno);
            return false;
        }
        const bool written = WriteAll(file, bytes);
        if (std::fclose(file) != 0 || !written) error = "write error";
        return error.empty();
    }
    const std::string folder = target.substr(0, NameStart(target));
    const std::string name = target.substr(folder.size());
    std::string temp;
    std::FILE* file = nullptr;
    for (int attempt = 0; !file && attempt < 100; ++attempt) {
        temp = folder + name + "." + std::to_string(os::UniqueNumber()) + ".pexaro-tmp";
        file = os::CreateNewFile(temp, target);
        if (!file && errno != EEXIST) break;
    }
    if (!file) {
        error = std::strerror(errno);
        return false;
    }
    bool written = WriteAll(file, bytes);
    written = std::fclose(file) == 0 && written;
    if (!written) error = "write error";
    if (written && os::Replace(temp, target, error)) return true;
    os::RemoveFile(temp);
    return false;
}

}  // namespace pexaro::cli
