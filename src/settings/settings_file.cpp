#include "settings/settings_file.h"

#include <cfloat>
#include <charconv>
#include <cstdio>
#include <cstring>

#include "platform/log.h"
#include "platform/platform.h"
#include "platform/text_encoding.h"

namespace pexaro {

namespace {

// The C locale's isspace, fixed here so no locale a host sets can change how the file reads.
bool IsCSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
    return true;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int DigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'z') return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    return 99;
}

// Reads the whole file in binary; false when it cannot be opened or read, or is too large to be
// a settings file. Reading stops just past the limit, so even an endless device cannot hang us.
bool ReadWholeFile(const std::string& path, std::string& out) {
    std::FILE* file = platform::OpenFileStream(path.c_str(), "rb");
    if (!file) return false;
    bool ok = true;
    char chunk[16384];
    for (;;) {
        std::size_t got = std::fread(chunk, 1, sizeof chunk, file);
        out.append(chunk, got);
        if (out.size() > kSettingsFileMaxBytes) {
            ok = false;
            break;
        }
        if (got < sizeof chunk) {
            ok = !std::ferror(file);
            break;
        }
    }
    std::fclose(file);
    if (!ok) out.clear();
    return ok;
}

// strtol as the Windows C library does it, where long is 32 bits: an out-of-range number
// saturates at INT32_MIN or INT32_MAX; no digit at all gives 0.
int32_t ParseInteger(std::string_view text) {
    const int base = (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) ? 16 : 10;
    std::size_t i = 0;
    while (i < text.size() && IsCSpace(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    if (base == 16 && i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) i += 2;
    constexpr uint64_t kBeyondRange = uint64_t{1} << 32;  // anything past this saturates either way
    uint64_t magnitude = 0;
    for (; i < text.size() && DigitValue(text[i]) < base; ++i) {
        magnitude = magnitude * base + static_cast<uint64_t>(DigitValue(text[i]));
        if (magnitude > kBeyondRange) magnitude = kBeyondRange;
    }
    if (negative) return magnitude >= uint64_t{1} << 31 ? INT32_MIN : -static_cast<int32_t>(magnitude);
    return magnitude > INT32_MAX ? INT32_MAX : static_cast<int32_t>(magnitude);
}

// atof over plain decimal text: blanks, sign, digits with an optional '.', optional exponent.
// "inf", "nan" and hexadecimal floats are not numbers here (C libraries disagree on them), and a
// value beyond the float range saturates at +-FLT_MAX, so a setting is always a finite number.
float ParseFloat(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && IsCSpace(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    const std::size_t mantissaStart = i;
    std::size_t digits = 0;
    // Decimal position of the first non-zero digit relative to the point, to tell an overflow
    // from an underflow when the double range is left.
    long long magnitudeExponent = 0;
    bool seenNonZero = false, seenPoint = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '.' && !seenPoint) {
            seenPoint = true;
            continue;
        }
        if (!IsDigit(c)) break;
        ++digits;
        if (!seenNonZero && c != '0') seenNonZero = true;
        if (seenNonZero && !seenPoint) ++magnitudeExponent;
        if (!seenNonZero && seenPoint) --magnitudeExponent;
    }
    if (digits == 0) return 0.0f;
    std::size_t end = i;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        bool expNegative = false;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) expNegative = text[j++] == '-';
        long long exponent = 0;
        const std::size_t expDigitsStart = j;
        for (; j < text.size() && IsDigit(text[j]); ++j)
            if (exponent < 1000000000) exponent = exponent * 10 + (text[j] - '0');
        if (j > expDigitsStart) {
            end = j;
            magnitudeExponent += expNegative ? -exponent : exponent;
        }
    }
    if (!seenNonZero) return negative ? -0.0f : 0.0f;

    double value = 0.0;
    const char* first = text.data() + mantissaStart;
    const char* last = text.data() + end;
    const auto result = std::from_chars(first, last, value, std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range) {
        value = magnitudeExponent > 0 ? DBL_MAX : 0.0;
    } else if (result.ec != std::errc()) {
        return 0.0f;
    }
    if (negative) value = -value;
    if (value > FLT_MAX) return FLT_MAX;
    if (value < -FLT_MAX) return -FLT_MAX;
    return static_cast<float>(value);
}

}  // namespace

bool ByteLess::operator()(const std::string& a, const std::string& b) const {
    const std::size_t common = a.size() < b.size() ? a.size() : b.size();
    if (common != 0) {
        // memcmp compares as unsigned char, which is the order wanted.
        const int order = std::memcmp(a.data(), b.data(), common);
        if (order != 0) return order < 0;
    }
    return a.size() < b.size();
}

namespace {

std::string_view TrimView(std::string_view text, bool atStart, bool atEnd) {
    while (text.size() >= 3 && static_cast<unsigned char>(text[0]) == 0xEF &&
           static_cast<unsigned char>(text[1]) == 0xBB && static_cast<unsigned char>(text[2]) == 0xBF)
        text.remove_prefix(3);
    if (atStart)
        while (!text.empty() && IsCSpace(text.front())) text.remove_prefix(1);
    if (atEnd)
        while (!text.empty() && IsCSpace(text.back())) text.remove_suffix(1);
    return text;
}

}  // namespace

std::string TrimText(std::string_view text, bool atStart, bool atEnd) {
    return std::string(TrimView(text, atStart, atEnd));
}

std::string TextModeContent(std::string_view bytes) {
    if (const std::size_t stop = bytes.find('\x1A'); stop != std::string_view::npos) bytes = bytes.substr(0, stop);
    std::string text;
    text.reserve(bytes.size());
    std::size_t from = 0;
    for (std::size_t crlf = bytes.find("\r\n"); crlf != bytes.npos; crlf = bytes.find("\r\n", crlf + 2)) {
        text.append(bytes.substr(from, crlf - from));
        from = crlf + 1;  // the LF stays, the CR before it goes
    }
    text.append(bytes.substr(from));
    return text;
}

void SettingsFile::Open(const std::string& name) {
    sections.clear();
    if (name.find(':') != std::string::npos) {
        path = name;
    } else {
        const std::string module = platform::ModuleFilePath();
        if (!name.empty()) {
            const std::size_t slash = module.rfind('\\');
            path = (slash == std::string::npos ? std::string() : module.substr(0, slash + 1)) + name;
        } else {
            path = module.substr(0, module.rfind('.')) + ".ini";
        }
    }
    std::string bytes;
    if (!ReadWholeFile(path, bytes)) {
        Log("settings: cannot read %s (missing, unreadable or over %u bytes): the defaults stay", path.c_str(),
            static_cast<unsigned>(kSettingsFileMaxBytes));
        return;
    }
    // Notepad's "Unicode" saves UTF-16 with a byte-order mark; its text reads like any other.
    std::string text;
    if (platform::DecodeUtf16Text(bytes, text)) bytes = std::move(text);
    Parse(TextModeContent(bytes));
}

void SettingsFile::Parse(std::string_view text) {
    KeyMap* current = nullptr;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t newline = text.find('\n', pos);
        std::string_view line = text.substr(pos, newline == std::string_view::npos ? text.npos : newline - pos);
        pos = newline == std::string_view::npos ? text.size() : newline + 1;

        if (const std::size_t semicolon = line.find(';'); semicolon != line.npos) line = line.substr(0, semicolon);
        if (const std::size_t slashes = line.rfind(" //"); slashes != line.npos) line = line.substr(0, slashes);
        // Views until the key and value are stored: a copy per line made parsing a long file slow.
        const std::string_view trimmed = TrimView(line, true, true);
        if (trimmed.empty()) continue;

        if (trimmed.size() >= 2 && trimmed.front() == '[' && trimmed.back() == ']') {
            current = &sections[std::string(TrimView(trimmed.substr(1, trimmed.size() - 2), true, true))];
            continue;
        }

        std::string_view key = trimmed, value;
        if (const std::size_t equals = trimmed.find('='); equals != std::string_view::npos) {
            key = TrimView(trimmed.substr(0, equals), false, true);
            value = TrimView(trimmed.substr(equals + 1), true, false);
        }
        if (!current) current = &sections[std::string()];
        current->try_emplace(std::string(key), value);  // the first occurrence of a key wins
    }
}

std::string SettingsFile::Lookup(std::string_view section, const std::string& key,
                                 const std::string& defaultText) const {
    for (const auto& [name, keys] : sections) {
        if (!SameIgnoringAsciiCase(name, section)) continue;
        const auto found = keys.find(key);
        return found == keys.end() ? defaultText : found->second;
    }
    return defaultText;
}

int32_t SettingsFile::ReadInteger(std::string_view section, const std::string& key, int32_t defaultValue) const {
    return ParseInteger(Lookup(section, key, std::to_string(defaultValue)));
}

float SettingsFile::ReadFloat(std::string_view section, const std::string& key, float defaultValue) const {
    char defaultText[255];
    std::snprintf(defaultText, sizeof defaultText, "%f", static_cast<double>(defaultValue));
    return ParseFloat(Lookup(section, key, defaultText));
}

std::optional<float> SettingsFile::ReadNumber(std::string_view section, const std::string& key,
                                              float defaultValue) const {
    char defaultText[255];
    std::snprintf(defaultText, sizeof defaultText, "%f", static_cast<double>(defaultValue));
    return NumberText(Lookup(section, key, defaultText));
}

std::optional<float> NumberText(std::string_view text) {
    const std::string_view number = TrimView(text, true, true);
    std::size_t i = 0;
    if (i < number.size() && (number[i] == '+' || number[i] == '-')) ++i;
    std::size_t digits = 0;
    bool seenPoint = false;
    for (; i < number.size(); ++i) {
        if (number[i] == '.' && !seenPoint) {
            seenPoint = true;
        } else if (IsDigit(number[i])) {
            ++digits;
        } else {
            break;
        }
    }
    if (digits == 0) return std::nullopt;
    if (i < number.size() && (number[i] == 'e' || number[i] == 'E')) {
        ++i;
        if (i < number.size() && (number[i] == '+' || number[i] == '-')) ++i;
        const std::size_t exponentStart = i;
        while (i < number.size() && IsDigit(number[i])) ++i;
        if (i == exponentStart) return std::nullopt;
    }
    if (i != number.size()) return std::nullopt;
    return ParseFloat(number);
}

namespace {
// The one place a settings write meets the file: a value that did not reach it is logged.
void WriteValue(const char* section, const char* key, const char* text, const std::string& path) {
    if (!platform::WriteIniValue(section, key, text, path.c_str()))
        Log("settings: could not write %s %s to %s", section, key, path.c_str());
}
}  // namespace

// The profile function reads a null key as "delete the whole section"; that must never happen by
// accident. Without a resolved path there is no file of ours to write to.
void SettingsFile::WriteInteger(const char* section, const char* key, int32_t value) const {
    if (!section || !key || path.empty()) return;
    char text[255];
    std::snprintf(text, sizeof text, "%s%d", " ", static_cast<int>(value));
    WriteValue(section, key, text, path);
}

void SettingsFile::WriteFloat(const char* section, const char* key, float value) const {
    if (!section || !key || path.empty()) return;
    char text[255];
    std::snprintf(text, sizeof text, "%s%f", " ", static_cast<double>(value));
    WriteValue(section, key, text, path);
}

void SettingsFile::WriteText(const char* section, const char* key, const char* text) const {
    if (!section || !key || !text || path.empty()) return;
    WriteValue(section, key, text, path);
}

int32_t ParseIntegerText(std::string_view text) { return ParseInteger(text); }

SettingsFile OpenSettingsFile() {
    SettingsFile file;
    file.Open(kSettingsFileName);
    return file;
}

}  // namespace pexaro
