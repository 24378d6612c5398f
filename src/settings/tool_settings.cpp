#include "settings/tool_settings.h"

#include "settings/settings_file.h"

namespace pexaro {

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
    for (const HotkeyKey& binding : kHotkeyKeys)
        hotkeys.*binding.field = settingsFile.ReadInteger(kHotkeySection, binding.name, 0);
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

}  // namespace pexaro
