#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <atomic>
#include <cerrno>
#include <string>

#include "cli/cli_files.h"
#include "platform/text_encoding.h"

namespace pexaro::cli {

namespace {

// The plug-in's conversion; a name that is not UTF-8 is refused as a missing file would be.
std::wstring Wide(const std::string& utf8) {
    std::u16string wide;
    if (!platform::Utf8ToUtf16(utf8, wide)) return {};
    return std::wstring(wide.begin(), wide.end());
}

std::string Utf8(const std::wstring& wide) {
    std::string utf8;
    if (!platform::Utf16ToUtf8(std::u16string(wide.begin(), wide.end()), utf8)) return {};
    return utf8;
}

// A handle for asking about the file `path` names (links followed); it reads nothing.
HANDLE Query(const std::wstring& path) {
    return CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                       FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

std::string WindowsError(const char* what, DWORD code) {
    return std::string(what) + " (Windows error " + std::to_string(code) + ")";
}

}  // namespace

std::FILE* OpenFile(const std::string& path, const char* mode) {
    const std::wstring widePath = Wide(path), wideMode = Wide(mode);
    if (widePath.empty()) {
        errno = ENOENT;
        return nullptr;
    }
    return _wfopen(widePath.c_str(), wideMode.c_str());
}

bool FileSize(const std::string& path, unsigned long long& size) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(Wide(path).c_str(), GetFileExInfoStandard, &data)) return false;
    size = (static_cast<unsigned long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    return true;
}

bool SameFile(const std::string& a, const std::string& b) {
    const std::wstring wa = Wide(a), wb = Wide(b);
    if (wa.empty() || wb.empty()) return false;
    BY_HANDLE_FILE_INFORMATION ia{}, ib{};
    bool known = false;
    HANDLE ha = Query(wa), hb = Query(wb);
    if (ha != INVALID_HANDLE_VALUE && hb != INVALID_HANDLE_VALUE)
        known = GetFileInformationByHandle(ha, &ia) && GetFileInformationByHandle(hb, &ib);
    if (ha != INVALID_HANDLE_VALUE) CloseHandle(ha);
    if (hb != INVALID_HANDLE_VALUE) CloseHandle(hb);
    return known && ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber && ia.nFileIndexHigh == ib.nFileIndexHigh &&
           ia.nFileIndexLow == ib.nFileIndexLow;
}

namespace os {

Output Examine(const std::string& path, std::string& target, std::string& error) {
    target = path;
    const std::wstring wide = Wide(path);
    if (wide.empty()) {
        error = "not a valid file name";
        return Output::kOther;
    }
    HANDLE file = Query(wide);
    if (file == INVALID_HANDLE_VALUE) return Output::kMissing;
    Output kind = Output::kOther;
    if (GetFileType(file) == FILE_TYPE_DISK) {
        kind = Output::kPlainFile;
        // The file a link leads to: a replacement goes there and the link stays.
        std::wstring final(MAX_PATH, L'\0');
        DWORD length = GetFinalPathNameByHandleW(file, final.data(), static_cast<DWORD>(final.size()), 0);
        if (length >= final.size()) {
            final.resize(length + 1);
            length = GetFinalPathNameByHandleW(file, final.data(), static_cast<DWORD>(final.size()), 0);
        }
        if (length > 0 && length < final.size()) {
            final.resize(length);
            if (std::string resolved = Utf8(final); !resolved.empty()) target = resolved;
        }
    }
    CloseHandle(file);
    return kind;
}

// Windows keeps no permission bits on the file; its read-only attribute refuses the replacement.
std::FILE* CreateNewFile(const std::string& path, const std::string&) {
    const std::wstring wide = Wide(path);
    const int fd = _wopen(wide.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
    if (fd < 0) return nullptr;
    std::FILE* file = _fdopen(fd, "wb");
    if (!file) _close(fd);
    return file;
}

bool Replace(const std::string& from, const std::string& to, std::string& error) {
    const std::wstring wideFrom = Wide(from), wideTo = Wide(to);
    // Another writer replacing the same file holds it for a moment: wait for it, briefly.
    for (int attempt = 0;; ++attempt) {
        if (MoveFileExW(wideFrom.c_str(), wideTo.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return true;
        const DWORD code = GetLastError();
        if ((code != ERROR_ACCESS_DENIED && code != ERROR_SHARING_VIOLATION) || attempt == 100) {
            error = WindowsError("cannot replace the file", code);
            return false;
        }
        Sleep(20);
    }
}

bool RemoveFile(const std::string& path) { return DeleteFileW(Wide(path).c_str()) != 0; }

unsigned long long UniqueNumber() {
    static std::atomic<unsigned long long> count{0};
    LARGE_INTEGER now{};
    QueryPerformanceCounter(&now);
    return (static_cast<unsigned long long>(GetCurrentProcessId()) << 32) ^
           static_cast<unsigned long long>(now.QuadPart) ^ (count++ << 48);
}

bool IsSeparator(char c) { return c == '/' || c == '\\' || c == ':'; }

}  // namespace os
}  // namespace pexaro::cli
