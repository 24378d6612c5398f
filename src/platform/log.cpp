#include "platform/log.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/platform.h"

namespace pexaro {

void Log(const char* format, ...) {
    char line[512];
    va_list args;
    va_start(args, format);
    const int length = std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (length < 0) return;
    platform::WriteLogLine(line);
}

void LogSwallowedException(std::atomic_flag& reported, const char* where) noexcept {
    if (reported.test_and_set()) return;
    try {
        Log("%s: stopped by an error (out of memory?); handed on to the game as if the tool were not there", where);
    } catch (...) {
        // Out of memory even for the line: nothing more can be said.
    }
}

bool AppendLogLine(const std::string& path, const std::string& previousPath, std::string_view line, bool firstOfRun) {
    if (firstOfRun) {
        std::remove(previousPath.c_str());
        std::rename(path.c_str(), previousPath.c_str());
    }
    if (line.size() > kLogMaxLineBytes) line = line.substr(0, kLogMaxLineBytes);
    std::FILE* file = std::fopen(path.c_str(), "a+b");
    if (!file) return false;
    const std::string fullLine = std::string(kLogFullLine) + "\r\n";
    // Past this size a line might not fit beside the closing one any more.
    const long threshold = static_cast<long>(kLogMaxBytes - fullLine.size() - kLogMaxLineBytes - 2);
    bool written = false;
    long size = -1;
    if (std::fseek(file, 0, SEEK_END) == 0) size = std::ftell(file);
    if (size >= 0 && size <= threshold) {
        written = std::fwrite(line.data(), 1, line.size(), file) == line.size() && std::fwrite("\r\n", 1, 2, file) == 2;
    } else if (size > threshold && static_cast<std::size_t>(size) + fullLine.size() <= kLogMaxBytes) {
        // The closing line goes in once: a file that already ends with it stays as it is.
        std::string tail(fullLine.size(), '\0');
        const bool closed = std::fseek(file, size - static_cast<long>(fullLine.size()), SEEK_SET) == 0 &&
                            std::fread(tail.data(), 1, tail.size(), file) == tail.size() && tail == fullLine;
        if (!closed && std::fseek(file, 0, SEEK_END) == 0) {
            written = std::fwrite(fullLine.data(), 1, fullLine.size(), file) == fullLine.size();
        }
    }
    return std::fclose(file) == 0 && written;
}

}  // namespace pexaro
