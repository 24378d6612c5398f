/*
 * Moves the tool's options between the settings file and the global toolSettings and hotkeys.
 * Loading reads through settingsFile, which must be opened first, and holds the camera speeds to
 * their limits. Saving writes one option at a time and applies the same limits to the live speed
 * first, so the running tool and the file agree.
 */
#include "settings/tool_settings.h"

#include <cmath>
#include <string>

#include "settings/settings_file.h"

namespace pexaro {

namespace {
constexpr const char* kCameraSection = "CAMERA_SETTINGS";
constexpr const char* kGeneralSection = "GENERAL";
constexpr const char* kHotkeySection = "HOTKEYS";

// `v` held to [lo, hi]; a value that is not finite gives `fallback`.
float ClampFinite(float v, float lo, float hi, float fallback) {
    // Must come first: a NaN fails both comparisons below and would be returned as it is, and an
    // infinity would become a limit instead of the fallback.
    if (!std::isfinite(v)) return fallback;
    return v < lo ? lo : (v > hi ? hi : v);
}

// Move speed can't go below 0, so -3 becomes 0, while the turn speeds may be negative.
float HeldMoveSpeed(float speed) { return ClampFinite(speed, 0.0f, kMaxMoveSpeed, kDefaultCameraSpeed); }
float HeldTurnSpeed(float speed) { return ClampFinite(speed, -kMaxTurnSpeed, kMaxTurnSpeed, kDefaultCameraSpeed); }

// "inf" or "nan" (any case, signed or not): what older builds wrote for a speed that was not a
// number. The number parser reads such text as 0, which would leave the camera unable to move.
bool NamesNonFinite(const std::string& value) {
    std::string text = TrimText(value, true, true);
    size_t i = text.empty() || (text[0] != '+' && text[0] != '-') ? 0 : 1;
    // Guarantees three characters after the optional sign.
    if (text.size() < i + 3) return false;
    std::string word = text.substr(i, 3);
    // Setting bit 0x20 lower-cases ASCII letters, 'N' (0x4E) to 'n' (0x6E). Only three characters
    // are compared, so "-Infinity" and "nan(ind)" match too.
    for (char& c : word) c = static_cast<char>(c | 0x20);
    return word == "inf" || word == "nan";
}

float ReadSpeed(const char* key, float (*hold)(float)) {
    // Looks at the raw text because ReadFloat would turn "inf" into 0, a value that hold accepts.
    // An absent key passes this test and gets the default from ReadFloat.
    if (NamesNonFinite(settingsFile.Lookup(kCameraSection, key, ""))) return kDefaultCameraSpeed;
    return hold(settingsFile.ReadFloat(kCameraSection, key, kDefaultCameraSpeed));
}
}  // namespace

void LoadToolSettings() {
    toolSettings.moveSpeed = ReadSpeed("MoveSpeed", HeldMoveSpeed);
    toolSettings.rotationSpeed = ReadSpeed("RotationSpeed", HeldTurnSpeed);
    toolSettings.rollSpeed = ReadSpeed("RollSpeed", HeldTurnSpeed);
    toolSettings.fovSpeed = ReadSpeed("FovSpeed", HeldTurnSpeed);
    // Only exactly 1 switches an option on; 2 or -1 do not.
    toolSettings.useMouseToRotate = settingsFile.ReadInteger(kGeneralSection, "UseMouseToRotate", 1) == 1;
    // An absent key leaves the option on, but text without a digit reads as 0 and turns it off.
    toolSettings.gamepadInvert = settingsFile.ReadInteger(kGeneralSection, "GamepadInvert", 1) == 1;
    toolSettings.uiScale = settingsFile.ReadFloat(kGeneralSection, "UIScale", 1.0f);
    // Each table row pairs a key name with a pointer to the hotkeys member it fills; an absent key
    // gives 0, no binding.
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
            toolSettings.moveSpeed = HeldMoveSpeed(toolSettings.moveSpeed);
            settingsFile.WriteFloat(kCameraSection, "MoveSpeed", toolSettings.moveSpeed);
            break;
        case CameraSetting::RotationSpeed:
            toolSettings.rotationSpeed = HeldTurnSpeed(toolSettings.rotationSpeed);
            // Written with six decimals, so 0.1234567 is stored as 0.123457 while memory keeps the
            // finer value.
            settingsFile.WriteFloat(kCameraSection, "RotationSpeed", toolSettings.rotationSpeed);
            break;
        case CameraSetting::RollSpeed:
            toolSettings.rollSpeed = HeldTurnSpeed(toolSettings.rollSpeed);
            settingsFile.WriteFloat(kCameraSection, "RollSpeed", toolSettings.rollSpeed);
            break;
        case CameraSetting::FovSpeed:
            toolSettings.fovSpeed = HeldTurnSpeed(toolSettings.fovSpeed);
            settingsFile.WriteFloat(kCameraSection, "FovSpeed", toolSettings.fovSpeed);
            break;
        case CameraSetting::GamepadInvert:
            // Goes to the general section, where LoadToolSettings looks for it, unlike the speeds.
            settingsFile.WriteInteger(kGeneralSection, "GamepadInvert", toolSettings.gamepadInvert ? 1 : 0);
            break;
    }
}

}  // namespace pexaro
