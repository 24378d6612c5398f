#include "settings/key_names.h"

#include <array>
#include <cstdio>

namespace pexaro {

namespace {

constexpr KeyName kNames[] = {
    {"Break", 0x03},
    {"Backspace", 0x08},
    {"Tab", 0x09},
    {"Clear", 0x0C},
    {"Enter", 0x0D},
    {"Shift", 0x10},
    {"Ctrl", 0x11},
    {"Alt", 0x12},
    {"Pause", 0x13},
    {"CapsLock", 0x14},
    {"Kana", 0x15},
    {"Junja", 0x17},
    {"Final", 0x18},
    {"Kanji", 0x19},
    {"Escape", 0x1B},
    {"Convert", 0x1C},
    {"NonConvert", 0x1D},
    {"Accept", 0x1E},
    {"ModeChange", 0x1F},
    {"Space", 0x20},
    {"PageUp", 0x21},
    {"PageDown", 0x22},
    {"End", 0x23},
    {"Home", 0x24},
    {"Left", 0x25},
    {"Up", 0x26},
    {"Right", 0x27},
    {"Down", 0x28},
    {"Select", 0x29},
    {"Print", 0x2A},
    {"Execute", 0x2B},
    {"PrintScreen", 0x2C},
    {"Insert", 0x2D},
    {"Delete", 0x2E},
    {"Help", 0x2F},
    // A bare digit already means a key code in the file, so the digit keys carry a prefix.
    {"Digit0", 0x30},
    {"Digit1", 0x31},
    {"Digit2", 0x32},
    {"Digit3", 0x33},
    {"Digit4", 0x34},
    {"Digit5", 0x35},
    {"Digit6", 0x36},
    {"Digit7", 0x37},
    {"Digit8", 0x38},
    {"Digit9", 0x39},
    {"A", 0x41},
    {"B", 0x42},
    {"C", 0x43},
    {"D", 0x44},
    {"E", 0x45},
    {"F", 0x46},
    {"G", 0x47},
    {"H", 0x48},
    {"I", 0x49},
    {"J", 0x4A},
    {"K", 0x4B},
    {"L", 0x4C},
    {"M", 0x4D},
    {"N", 0x4E},
    {"O", 0x4F},
    {"P", 0x50},
    {"Q", 0x51},
    {"R", 0x52},
    {"S", 0x53},
    {"T", 0x54},
    {"U", 0x55},
    {"V", 0x56},
    {"W", 0x57},
    {"X", 0x58},
    {"Y", 0x59},
    {"Z", 0x5A},
    {"LeftWindows", 0x5B},
    {"RightWindows", 0x5C},
    {"Menu", 0x5D},
    {"Sleep", 0x5F},
    {"Numpad0", 0x60},
    {"Numpad1", 0x61},
    {"Numpad2", 0x62},
    {"Numpad3", 0x63},
    {"Numpad4", 0x64},
    {"Numpad5", 0x65},
    {"Numpad6", 0x66},
    {"Numpad7", 0x67},
    {"Numpad8", 0x68},
    {"Numpad9", 0x69},
    {"NumpadMultiply", 0x6A},
    {"NumpadPlus", 0x6B},
    {"NumpadSeparator", 0x6C},
    {"NumpadMinus", 0x6D},
    {"NumpadDecimal", 0x6E},
    {"NumpadDivide", 0x6F},
    {"F1", 0x70},
    {"F2", 0x71},
    {"F3", 0x72},
    {"F4", 0x73},
    {"F5", 0x74},
    {"F6", 0x75},
    {"F7", 0x76},
    {"F8", 0x77},
    {"F9", 0x78},
    {"F10", 0x79},
    {"F11", 0x7A},
    {"F12", 0x7B},
    {"F13", 0x7C},
    {"F14", 0x7D},
    {"F15", 0x7E},
    {"F16", 0x7F},
    {"F17", 0x80},
    {"F18", 0x81},
    {"F19", 0x82},
    {"F20", 0x83},
    {"F21", 0x84},
    {"F22", 0x85},
    {"F23", 0x86},
    {"F24", 0x87},
    {"NumLock", 0x90},
    {"ScrollLock", 0x91},
    {"BrowserBack", 0xA6},
    {"BrowserForward", 0xA7},
    {"BrowserRefresh", 0xA8},
    {"BrowserStop", 0xA9},
    {"BrowserSearch", 0xAA},
    {"BrowserFavorites", 0xAB},
    {"BrowserHome", 0xAC},
    {"VolumeMute", 0xAD},
    {"VolumeDown", 0xAE},
    {"VolumeUp", 0xAF},
    {"MediaNext", 0xB0},
    {"MediaPrevious", 0xB1},
    {"MediaStop", 0xB2},
    {"MediaPlayPause", 0xB3},
    {"LaunchMail", 0xB4},
    {"LaunchMediaSelect", 0xB5},
    {"LaunchApp1", 0xB6},
    {"LaunchApp2", 0xB7},
    {"Semicolon", 0xBA},
    {"Equals", 0xBB},
    {"Comma", 0xBC},
    {"Minus", 0xBD},
    {"Period", 0xBE},
    {"Slash", 0xBF},
    {"Backquote", 0xC0},
    {"LeftBracket", 0xDB},
    {"Backslash", 0xDC},
    {"RightBracket", 0xDD},
    {"Quote", 0xDE},
    {"Oem8", 0xDF},
    {"OemBackslash", 0xE2},
    {"ProcessKey", 0xE5},
};

constexpr KeyName kAliases[] = {
    {"Return", 0x0D},       {"Control", 0x11}, {"Esc", 0x1B},   {"PgUp", 0x21},       {"PgDn", 0x22},
    {"Ins", 0x2D},          {"Del", 0x2E},     {"Apps", 0x5D},  {"NumpadAdd", 0x6B},  {"NumpadSubtract", 0x6D},
    {"NumpadPeriod", 0x6E}, {"Scroll", 0x91},  {"Grave", 0xC0}, {"Apostrophe", 0xDE},
};

char Fold(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Fold(a[i]) != Fold(b[i])) return false;
    return true;
}

// Code to name, built once from the table.
constexpr std::array<const char*, 256> BuildNameOfCode() {
    std::array<const char*, 256> names{};
    for (const KeyName& key : kNames) names[static_cast<std::size_t>(key.code)] = key.name;
    return names;
}
constexpr std::array<const char*, 256> kNameOfCode = BuildNameOfCode();

}  // namespace

std::span<const KeyName> KeyNames() { return kNames; }
std::span<const KeyName> KeyNameAliases() { return kAliases; }

const char* KeyNameOf(int32_t code) {
    return code >= 0 && code < static_cast<int32_t>(kNameOfCode.size()) ? kNameOfCode[static_cast<std::size_t>(code)]
                                                                        : nullptr;
}

std::optional<int32_t> KeyCodeOf(std::string_view name) {
    for (const KeyName& key : kNames)
        if (SameName(key.name, name)) return key.code;
    for (const KeyName& key : kAliases)
        if (SameName(key.name, name)) return key.code;
    return std::nullopt;
}

const char* KeyLabel(int32_t code, KeyLabelBuffer& buffer) {
    if (const char* name = KeyNameOf(code)) return name;
    if (code == 0)
        std::snprintf(buffer.text, sizeof buffer.text, "none");
    else if (code > 0 && code <= 0xFF)
        std::snprintf(buffer.text, sizeof buffer.text, "0x%02X", static_cast<unsigned>(code));
    else
        std::snprintf(buffer.text, sizeof buffer.text, "%d", static_cast<int>(code));
    return buffer.text;
}

bool IsSystemKey(int32_t code) { return code == 0x79 || code == 0x12 || code == 0xA4 || code == 0xA5; }

bool IsKeyboardKey(int32_t code) {
    if (KeyNameOf(code) != nullptr) return true;
    // The OEM-specific codes of Windows' virtual-key list, and the keys of old terminal keyboards.
    return (code >= 0x92 && code <= 0x96) || code == 0xE1 || code == 0xE3 || code == 0xE4 || code == 0xE6 ||
           (code >= 0xE9 && code <= 0xFE);
}

}  // namespace pexaro
