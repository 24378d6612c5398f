// The INI settings file: read and parsed once at module load, typed look-ups afterwards,
// single-key writes straight to the file on disk (the in-memory map is never changed).
#pragma once
#include <cstdint>
#include <map>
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
    void WriteInteger(const char* section, const char* key, int32_t value) const;
    void WriteFloat(const char* section, const char* key, float value) const;
};

// Drops every leading UTF-8 byte-order mark, then C-locale whitespace at the chosen ends.
std::string TrimText(std::string_view text, bool atStart, bool atEnd);

extern SettingsFile settingsFile;

}  // namespace pexaro
