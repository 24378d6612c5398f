/*
 * Converts between UTF-8 and UTF-16 and judges which file names Windows would take. Both UTF-16
 * readers draw code points from NextUtf16 and write them with AppendUtf8, but an unpaired
 * surrogate is an error in Utf16ToUtf8 and becomes U+FFFD in DecodeUtf16Text. The name check
 * builds on the strict UTF-8 conversion, which also supplies the length in UTF-16 units. The
 * functions share no mutable state.
 */
#include "platform/text_encoding.h"

#include <cstdint>

namespace pexaro::platform {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

// Needs a code point up to U+10FFFF that is not a surrogate, which the callers ensure. U+20AC
// takes the three-byte branch: 0xE0 | 0x02, 0x80 | 0x02, 0x80 | 0x2C, giving E2 82 AC.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Reads one UTF-16 code point at `i`; `lenient` turns an unpaired surrogate into U+FFFD,
// otherwise it is an error (returned as a value past U+10FFFF).
template <typename UnitAt>
char32_t NextUtf16(UnitAt unitAt, size_t size, size_t& i, bool lenient) {
    const char16_t first = unitAt(i++);
    if (!IsSurrogate(first)) return first;
    if (first <= 0xDBFF && i < size) {
        const char16_t second = unitAt(i);
        // The second unit is consumed only when it completes the pair; otherwise it is decoded on
        // its own next time. D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        if (second >= 0xDC00 && second <= 0xDFFF) {
            ++i;
            return 0x10000 + ((static_cast<char32_t>(first) - 0xD800) << 10) + (second - 0xDC00);
        }
    }
    return lenient ? kReplacement : 0x110000;
}

char FoldAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool SameIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
    return true;
}

bool IsDeviceName(std::string_view stem) {
    for (const char* device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"})
        if (SameIgnoringAsciiCase(stem, device)) return true;
    // COM and LPT take a digit, or one of the superscripts 1, 2, 3 (two bytes in UTF-8).
    if (stem.size() < 4) return false;
    const std::string_view prefix = stem.substr(0, 3), number = stem.substr(3);
    if (!SameIgnoringAsciiCase(prefix, "COM") && !SameIgnoringAsciiCase(prefix, "LPT")) return false;
    // COM7 is a device but COM10 is not: its number part has two characters and matches none of
    // the superscripts.
    if (number.size() == 1) return number[0] >= '0' && number[0] <= '9';
    return number == "\xC2\xB9" || number == "\xC2\xB2" || number == "\xC2\xB3";
}

}  // namespace

bool Utf8ToUtf16(std::string_view utf8, std::u16string& out) {
    out.clear();
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        int extra = 0;
        char32_t c = 0, lowest = 0;
        if (lead < 0x80) {
            c = lead;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            extra = 1, c = lead & 0x1F, lowest = 0x80;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            extra = 2, c = lead & 0x0F, lowest = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            extra = 3, c = lead & 0x07, lowest = 0x10000;
        } else {
            // C0 and C1 could only start overlong forms, F5 and above would pass U+10FFFF, and 80
            // to BF cannot start a sequence.
            return false;
        }
        // Keeps utf8[i + k] in range: a three-byte lead with two bytes left gives 2 <= 2 and is
        // refused.
        if (utf8.size() - i <= static_cast<size_t>(extra)) return false;
        for (int k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(utf8[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            c = (c << 6) | (next & 0x3F);
        }
        // The lead byte alone does not rule out every overlong form: E0 80 80 decodes to 0, below
        // the 0x800 that three bytes must reach.
        if (c < lowest || c > 0x10FFFF || IsSurrogate(c)) return false;
        i += static_cast<size_t>(extra) + 1;
        if (c < 0x10000) {
            out += static_cast<char16_t>(c);
        } else {
            out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        }
    }
    return true;
}

bool Utf16ToUtf8(std::u16string_view utf16, std::string& out) {
    out.clear();
    out.reserve(utf16.size() * 3);
    const auto unitAt = [&](size_t i) { return utf16[i]; };
    for (size_t i = 0; i < utf16.size();) {
        const char32_t c = NextUtf16(unitAt, utf16.size(), i, false);
        if (c > 0x10FFFF) return false;
        AppendUtf8(out, c);
    }
    return true;
}

bool DecodeUtf16Text(std::string_view bytes, std::string& out) {
    if (bytes.size() < 2) return false;
    const auto b0 = static_cast<unsigned char>(bytes[0]), b1 = static_cast<unsigned char>(bytes[1]);
    const bool little = b0 == 0xFF && b1 == 0xFE, big = b0 == 0xFE && b1 == 0xFF;
    if (!little && !big) return false;
    const size_t units = (bytes.size() - 2) / 2;
    const auto unitAt = [&](size_t i) {
        // For the bytes FE FF 00 41, unit 0 takes lo from index 3 and hi from index 2, giving
        // 0x0041.
        const auto lo = static_cast<unsigned char>(bytes[2 + 2 * i + (big ? 1 : 0)]);
        const auto hi = static_cast<unsigned char>(bytes[2 + 2 * i + (big ? 0 : 1)]);
        return static_cast<char16_t>(lo | (hi << 8));
    };
    out.clear();
    out.reserve(units * 3 / 2);
    // NextUtf16 advances i itself, by one or two units, so the loop has no step.
    for (size_t i = 0; i < units;) AppendUtf8(out, NextUtf16(unitAt, units, i, true));
    return true;
}

bool IsWindowsFileName(std::string_view name) {
    std::u16string wide;
    if (name.empty() || !Utf8ToUtf16(name, wide) || wide.size() > 255) return false;
    // The name is valid UTF-8 by now, and bytes of multi-byte characters are 0x80 or above, so a
    // bytewise test cannot mistake part of one for a refused character.
    for (char c : name) {
        if (static_cast<unsigned char>(c) < 0x20) return false;
        for (char refused : std::string_view("\\/:*?\"<>|"))
            if (c == refused) return false;
    }
    if (name.back() == ' ' || name.back() == '.') return false;
    return !IsDeviceFileName(name);
}

bool IsDeviceFileName(std::string_view name) {
    // Reserved whatever extension follows, and blanks before the extension are ignored.
    std::string_view stem = name.substr(0, name.find('.'));
    while (!stem.empty() && stem.back() == ' ') stem.remove_suffix(1);
    // With the cut at the first dot, "nul.tar.gz" is judged as "nul" and "aux .txt" as "aux".
    return IsDeviceName(stem);
}

}  // namespace pexaro::platform
