// Arbitrary bytes as the settings file. Beyond not crashing, the parsed map must keep its shape
// (no line breaks or comments inside names and values, trimmed ends) and the typed look-ups
// must agree with the C library's conversions wherever those are defined the same way.
#include <cfloat>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>

#include "settings/key_names.h"
#include "settings/settings_file.h"
#include "settings/tool_settings.h"

namespace {

using namespace pexaro;

void Check(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "settings parser invariant broken: %s\n", what);
    std::abort();
}

bool IsCSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

std::string Folded(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// strtoll on a 64-bit host, clamped to 32 bits: what the Windows C library's strtol gives.
int32_t ReferenceInteger(const std::string& text) {
    const int base = (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) ? 16 : 10;
    const long long value = std::strtoll(text.c_str(), nullptr, base);
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(value);
}

// strtod where it reads plain decimal text (no inf, nan or hex float), clamped to float range.
bool ReferenceFloat(const std::string& text, float* out) {
    std::size_t i = 0;
    while (i < text.size() && IsCSpace(text[i])) ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    if (i >= text.size() || !(text[i] == '.' || (text[i] >= '0' && text[i] <= '9'))) return false;
    if (text[i] == '0' && i + 1 < text.size() && (text[i + 1] == 'x' || text[i + 1] == 'X')) return false;
    const double value = std::strtod(text.c_str(), nullptr);
    *out = value > FLT_MAX ? FLT_MAX : value < -FLT_MAX ? -FLT_MAX : static_cast<float>(value);
    return true;
}

void CheckText(std::string_view text, const char* what) {
    Check(text.find('\n') == text.npos, what);
    Check(text.find(';') == text.npos, what);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string text = TextModeContent(bytes);
    Check(text.size() <= size, "translation grew the text");
    Check(text.find('\x1A') == text.npos, "Ctrl-Z survived the translation");

    SettingsFile file;
    file.Parse(text);

    std::map<std::string, int> spellings;  // how many stored sections share a folded name
    for (const auto& [name, keys] : file.sections) ++spellings[Folded(name)];

    for (const auto& [name, keys] : file.sections) {
        CheckText(name, "section name holds a line break or comment");
        Check(name.empty() || (!IsCSpace(name.front()) && !IsCSpace(name.back())), "section name not trimmed");
        const bool unique = spellings[Folded(name)] == 1;
        for (const auto& [key, value] : keys) {
            CheckText(key, "key holds a line break or comment");
            CheckText(value, "value holds a line break or comment");
            Check(key.find('=') == key.npos, "key holds '='");
            Check(key.empty() || !IsCSpace(key.back()), "key not trimmed at its end");
            Check(value.empty() || (!IsCSpace(value.front()) && !IsCSpace(value.back())), "value not trimmed");
            if (!unique) continue;
            Check(file.Lookup(name, key, "\x01") == value, "look-up misses a stored key");
            Check(file.Lookup(Folded(name), key, "\x01") == value, "section look-up depends on case");
            Check(file.ReadInteger(name, key, 0) == ReferenceInteger(value), "integer differs from strtol");
            const float read = file.ReadFloat(name, key, 0.0f);
            Check(read >= -FLT_MAX && read <= FLT_MAX, "float setting not finite");
            float expected = 0.0f;
            if (ReferenceFloat(value, &expected)) Check(read == expected, "float differs from strtod");
            // As a hotkey: a number reads as it always did, anything else as a key name or nothing.
            const HotkeyValue hotkey = ParseHotkeyValue(value);
            const bool numeric =
                !value.empty() && ((value[0] >= '0' && value[0] <= '9') || value[0] == '+' || value[0] == '-');
            if (numeric) Check(hotkey.known && hotkey.code == ReferenceInteger(value), "numeric hotkey differs");
            if (!numeric && hotkey.code != 0) Check(KeyNameOf(hotkey.code) != nullptr, "hotkey name of no key");
            if (!hotkey.known) Check(hotkey.code == 0, "unknown hotkey name is bound");
        }
    }
    return 0;
}
