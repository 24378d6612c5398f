// Text and file names at the seam: the tool keeps every name in UTF-8, Windows takes UTF-16.
// Both sides of the seam convert here, so the simulated platform accepts and refuses exactly
// the names the Windows one does.
#pragma once
#include <string>
#include <string_view>

namespace pexaro::platform {

// Strict conversions: false for malformed input (bad or overlong UTF-8 sequences, encoded
// surrogates, code points past U+10FFFF, unpaired UTF-16 surrogates); `out` is then unspecified.
bool Utf8ToUtf16(std::string_view utf8, std::u16string& out);
bool Utf16ToUtf8(std::u16string_view utf16, std::string& out);

// The text of a file that begins with a UTF-16 byte-order mark (FF FE little-endian, FE FF
// big-endian), as UTF-8 without the mark. An unpaired surrogate becomes U+FFFD and an odd last
// byte is dropped. False, with `out` untouched, when the bytes carry no such mark.
bool DecodeUtf16Text(std::string_view bytes, std::string& out);

// Whether Windows takes `name` (UTF-8) as the name of a file in a folder as it is: not empty,
// at most 255 UTF-16 units, no control character, none of \ / : * ? " < > |, not ending in a
// blank or a dot, and not a device name (CON, PRN, AUX, NUL, COM0-9, LPT0-9, CONIN$, CONOUT$,
// with or without an extension). A ':' would otherwise write to a hidden stream of another file.
bool IsWindowsFileName(std::string_view name);
// Whether `name` is one of those device names, whatever extension follows.
bool IsDeviceFileName(std::string_view name);

}  // namespace pexaro::platform
