// The INI settings file: read and parsed once at module load, typed look-ups afterwards,
// single-key writes straight to the file on disk (the in-memory map is never changed).
#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace pexaro {

// Byte-wise ordering (unsigned bytes, then length): names are case-sensitive in the map.
struct ByteLess {
    bool operator()(const std::string& a, const std::string& b) const;
};

struct SettingsFile {
    using KeyMap = std::map<std::string, std::string, ByteLess>;

    std::string path;
    std::map<std::string, KeyMap, ByteLess> sections;

    void Open(const std::string& name);
    void Parse(std::string_view text);
    std::string Lookup(std::string_view section, const std::string& key, const std::string& defaultText) const;
    int32_t ReadInteger(std::string_view section, const std::string& key, int32_t defaultValue) const;
    float ReadFloat(std::string_view section, const std::string& key, float defaultValue) const;
    // The value when it is a number and nothing else (NumberText); `defaultValue` when the key is
    // missing, nothing when its text is no number.
    std::optional<float> ReadNumber(std::string_view section, const std::string& key, float defaultValue) const;
    void WriteInteger(const char* section, const char* key, int32_t value) const;
    void WriteFloat(const char* section, const char* key, float value) const;
    // The line becomes key=text exactly; the rest of the file is kept.
    void WriteText(const char* section, const char* key, const char* text) const;
};

// An integer value as ReadInteger reads it: decimal, or hexadecimal after "0x"; strtol's
// saturation at the 32-bit limits; no digit at all gives 0.
int32_t ParseIntegerText(std::string_view text);

// `text`, blanks about it aside, as a plain decimal number (sign, digits with an optional '.',
// an optional exponent) as ReadFloat reads it; nothing for any other text ("", "0,5", "0x10",
// "nan", "inf", "2 units"), which ReadFloat would read as 0 or a part of it.
std::optional<float> NumberText(std::string_view text);

// Drops every leading UTF-8 byte-order mark, then C-locale whitespace at the chosen ends.
std::string TrimText(std::string_view text, bool atStart, bool atEnd);

// The file name the product reads next to its DLL.
inline constexpr const char* kSettingsFileName = "HalvexPexaro.ini";

// A real settings file is a few kilobytes; anything past this is not a settings file and is
// ignored whole, so a stray huge file cannot stall start-up or exhaust a 32-bit process.
inline constexpr std::size_t kSettingsFileMaxBytes = 1u << 20;

// The same text on every build: CR LF becomes LF (a lone CR stays) and a Ctrl-Z byte ends it.
std::string TextModeContent(std::string_view bytes);

// kSettingsFileName beside the module, opened and read. The entry point makes it the tool's
// settings file once at load, before the settings are read.
SettingsFile OpenSettingsFile();

}  // namespace pexaro
