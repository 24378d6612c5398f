#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>

#include "cli/cli_files.h"

namespace pexaro::cli {

std::FILE* OpenFile(const std::string& path, const char* mode) { return std::fopen(path.c_str(), mode); }

bool FileSize(const std::string& path, unsigned long long& size) {
    struct stat s {};
    if (stat(path.c_str(), &s) != 0) return false;
    size = static_cast<unsigned long long>(s.st_size);
    return true;
}

bool SameFile(const std::string& a, const std::string& b) {
    struct stat sa {
    }, sb{};
    return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

namespace os {

Output Examine(const std::string& path, std::string& target, std::string& error) {
    target = path;
    // A pipe or a device is written through the name given ("/dev/stdout" leads to a pipe's
    // fd, whose link text is no path).
    struct stat given {};
    if (stat(path.c_str(), &given) == 0 && !S_ISREG(given.st_mode)) return Output::kOther;
    // A chain of links ends at the file the last one names, which may not exist yet.
    for (int hops = 0;; ++hops) {
        struct stat link {};
        if (lstat(target.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) break;
        if (hops == 40) {
            error = std::strerror(ELOOP);
            return Output::kOther;
        }
        std::string next(4096, '\0');
        const ssize_t length = readlink(target.c_str(), next.data(), next.size());
        if (length < 0 || static_cast<size_t>(length) >= next.size()) {
            error = std::strerror(length < 0 ? errno : ENAMETOOLONG);
            return Output::kOther;
        }
        next.resize(static_cast<size_t>(length));
        const size_t slash = target.rfind('/');
        target = next[0] == '/' || slash == std::string::npos ? next : target.substr(0, slash + 1) + next;
    }
    struct stat file {};
    if (stat(target.c_str(), &file) != 0) return Output::kMissing;
    return S_ISREG(file.st_mode) ? Output::kPlainFile : Output::kOther;
}

std::FILE* CreateNewFile(const std::string& path, const std::string& replaced) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return nullptr;
    // The replacement keeps the read and write bits of the file it replaces (a read-only track
    // stays read-only), not those a new file gets.
    struct stat old {};
    if (stat(replaced.c_str(), &old) == 0 && fchmod(fd, old.st_mode & 0777) != 0) {
        const int problem = errno;
        close(fd);
        unlink(path.c_str());
        errno = problem;
        return nullptr;
    }
    std::FILE* file = fdopen(fd, "wb");
    if (!file) close(fd);
    return file;
}

bool Replace(const std::string& from, const std::string& to, std::string& error) {
    if (std::rename(from.c_str(), to.c_str()) == 0) return true;
    error = std::strerror(errno);
    return false;
}

bool RemoveFile(const std::string& path) { return unlink(path.c_str()) == 0; }

unsigned long long UniqueNumber() {
    static std::atomic<unsigned long long> count{0};
    const auto now = static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
    return (static_cast<unsigned long long>(getpid()) << 32) ^ now ^ (count++ << 48);
}

bool IsSeparator(char c) { return c == '/'; }

}  // namespace os
}  // namespace pexaro::cli
