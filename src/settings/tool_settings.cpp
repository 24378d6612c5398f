#include "settings/tool_settings.h"

#include <cstdio>

#include "settings/key_names.h"
#include "settings/settings_file.h"

namespace pexaro {

ToolSettings toolSettings;
HotkeyBindings hotkeys;
std::array<std::string, kHotkeyKeys.size()> unknownHotkeyNames;

namespace {
constexpr const char* kCameraSection = "CAMERA_SETTINGS";
constexpr const char* kGeneralSection = "GENERAL";
constexpr const char* kHotkeySection = "HOTKEYS";
}  // namespace

void LoadToolSettings() {
    toolSettings.moveSpeed = settingsFile.ReadFloat(kCameraSection, "MoveSpeed", 10.0f);
    toolSettings.rotationSpeed = settingsFile.ReadFloat(kCameraSection, "RotationSpeed", 10.0f);
    toolSettings.rollSpeed = settingsFile.ReadFloat(kCameraSection, "RollSpeed", 10.0f);
    toolSettings.fovSpeed = settingsFile.ReadFloat(kCameraSection, "FovSpeed", 10.0f);
    // Only exactly 1 switches an option on; 2 or -1 do not.
    toolSettings.useMouseToRotate = settingsFile.ReadInteger(kGeneralSection, "UseMouseToRotate", 1) == 1;
    toolSettings.gamepadInvert = settingsFile.ReadInteger(kGeneralSection, "GamepadInvert", 1) == 1;
    toolSettings.uiScale = settingsFile.ReadFloat(kGeneralSection, "UIScale", 1.0f);
    for (std::size_t i = 0; i < kHotkeyKeys.size(); ++i) {
        const std::string text = settingsFile.Lookup(kHotkeySection, kHotkeyKeys[i].name, "");
        const HotkeyValue value = ParseHotkeyValue(text);
        hotkeys.*kHotkeyKeys[i].field = value.code;
        unknownHotkeyNames[i] = value.known ? std::string() : text;
    }
}

HotkeyValue ParseHotkeyValue(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    if (text.empty()) return {};
    const char first = text.front();
    if ((first >= '0' && first <= '9') || first == '+' || first == '-') {
        return {ParseIntegerText(text), true};
    }
    if (const auto code = KeyCodeOf(text)) return {*code, true};
    if (text.size() == 4 && (text[0] | 0x20) == 'n' && (text[1] | 0x20) == 'o' && (text[2] | 0x20) == 'n' &&
        (text[3] | 0x20) == 'e')
        return {0, true};
    return {0, false};
}

std::string HotkeyValueText(int32_t code) {
    char text[64];
    if (const char* name = KeyNameOf(code)) {
        std::snprintf(text, sizeof text, "%s ; 0x%02X", name, static_cast<unsigned>(code));
    } else if (code > 0 && code <= 0xFF) {
        std::snprintf(text, sizeof text, "0x%02X", static_cast<unsigned>(code));
    } else {
        std::snprintf(text, sizeof text, "%d", static_cast<int>(code));
    }
    return text;
}

void SetHotkey(std::size_t action, int32_t code) {
    if (action >= kHotkeyKeys.size()) return;
    hotkeys.*kHotkeyKeys[action].field = code;
    unknownHotkeyNames[action].clear();
    settingsFile.WriteText(kHotkeySection, kHotkeyKeys[action].name, HotkeyValueText(code).c_str());
}

void RestoreDefaultHotkeys() {
    for (std::size_t i = 0; i < kHotkeyKeys.size(); ++i) {
        if (hotkeys.*kHotkeyKeys[i].field != kHotkeyKeys[i].defaultCode || !unknownHotkeyNames[i].empty())
            SetHotkey(i, kHotkeyKeys[i].defaultCode);
    }
}

void SaveUseMouseToRotate() {
    settingsFile.WriteInteger(kGeneralSection, "UseMouseToRotate", toolSettings.useMouseToRotate ? 1 : 0);
}

void SaveCameraSetting(CameraSetting setting) {
    switch (setting) {
        case CameraSetting::MoveSpeed:
            if (!(toolSettings.moveSpeed >= 0.0f)) toolSettings.moveSpeed = 0.0f;
            settingsFile.WriteFloat(kCameraSection, "MoveSpeed", toolSettings.moveSpeed);
            break;
        case CameraSetting::RotationSpeed:
            settingsFile.WriteFloat(kCameraSection, "RotationSpeed", toolSettings.rotationSpeed);
            break;
        case CameraSetting::RollSpeed:
            settingsFile.WriteFloat(kCameraSection, "RollSpeed", toolSettings.rollSpeed);
            break;
        case CameraSetting::FovSpeed:
            settingsFile.WriteFloat(kCameraSection, "FovSpeed", toolSettings.fovSpeed);
            break;
        case CameraSetting::GamepadInvert:
            settingsFile.WriteInteger(kGeneralSection, "GamepadInvert", toolSettings.gamepadInvert ? 1 : 0);
            break;
    }
}

void ResetToolSettings() {
    toolSettings = ToolSettings{};
    hotkeys = HotkeyBindings{};
    for (std::string& name : unknownHotkeyNames) name.clear();
}

}  // namespace pexaro
