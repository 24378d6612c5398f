// pexaro-track's files. Paths are UTF-8 as the command line gave them ("-" is standard input or
// output); the Windows side converts them to UTF-16 the way the plug-in converts its names.
#pragma once
#include <cstdio>
#include <string>
#include <string_view>

namespace pexaro::cli {

// The file `path` opened with a C library mode ("rb", "wb"); null, with errno set, when it
// cannot be.
std::FILE* OpenFile(const std::string& path, const char* mode);

// The size of the file `path` in bytes, however large; false when it cannot be told.
bool FileSize(const std::string& path, unsigned long long& size);

// Whether `a` and `b` name one existing file, however they are spelled (links included).
bool SameFile(const std::string& a, const std::string& b);

// Writes `bytes` as `path`. A plain file (or one a symbolic link leads to; the link stays) is
// replaced only once the new one is complete, through a temporary file of this run's own beside
// it, so concurrent writers never trip over each other; it keeps its permissions, and another
// hard link to it keeps the old contents. A pipe, a device or "-" is written into.
// False with `error` in words when it failed; a plain file then keeps its last whole version.
bool WriteOutput(const std::string& path, std::string_view bytes, std::string& error);

// The file name of `path` without its folder and its last extension ("tracks/a.bin" -> "a").
std::string FileStem(const std::string& path);

// --- what each operating system provides (win32/, posix/) -------------------------------------
namespace os {

enum class Output { kMissing, kPlainFile, kOther };
// What `path` is, following symbolic links; `target` is the file a replacement goes to.
Output Examine(const std::string& path, std::string& target, std::string& error);
// A file that did not exist, created for writing; null with errno EEXIST when it did. It takes
// the permissions of the file `replaced` where the system keeps them and that file exists.
std::FILE* CreateNewFile(const std::string& path, const std::string& replaced);
// Moves `from` over `to` in one step.
bool Replace(const std::string& from, const std::string& to, std::string& error);
bool RemoveFile(const std::string& path);
// A different number each call, differing between processes too.
unsigned long long UniqueNumber();
// Whether `c` separates folders in a path.
bool IsSeparator(char c);

}  // namespace os
}  // namespace pexaro::cli
