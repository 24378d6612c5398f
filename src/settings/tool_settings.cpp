/*
 * Moves the tool's options, speeds, tolerances and key bindings between the INI file and the
 * in-memory records. LoadToolSettings fills the records from the parsed map, passing most numbers
 * through a range check first. The save functions take the current record values and write single
 * keys straight to disk. Because those writes leave the parsed map alone, loading again from the
 * same SettingsFile object gives the old values until the file has been opened anew.
 */
#include "settings/tool_settings.h"

#include <cmath>
#include <cstdio>
#include <optional>
#include <string>

#include "platform/log.h"
#include "settings/key_names.h"
#include "settings/settings_file.h"

namespace pexaro {

namespace {
// Section names match in any ASCII case, but key names are compared byte for byte: a line
// "movespeed=5" is not found under "MoveSpeed".
constexpr const char* kCameraSection = "CAMERA_SETTINGS";
constexpr const char* kGeneralSection = "GENERAL";
constexpr const char* kHotkeySection = "HOTKEYS";
constexpr const char* kRecordingSection = "RECORDING";

// Each recording tolerance with its key and default.
struct RecordTolerance {
    const char* key;
    float ToolSettings::*field;
    float defaultValue;
};
// Loading and saving both loop over this table, so a row added here is read, held to range and
// written without further code.
constexpr RecordTolerance kRecordTolerances[] = {
    {"PositionTolerance", &ToolSettings::recordPosition, kDefaultRecordPosition},
    {"AngleTolerance", &ToolSettings::recordAngle, kDefaultRecordAngle},
    {"FovTolerance", &ToolSettings::recordFov, kDefaultRecordFov}};

// `v` held to [lo, hi]; a value that is not finite gives `fallback`.
float ClampFinite(float v, float lo, float hi, float fallback) {
    // This test has to come first: a NaN fails both comparisons below and would be returned
    // unchanged, and an infinity would become a limit instead of the fallback.
    if (!std::isfinite(v)) return fallback;
    return v < lo ? lo : (v > hi ? hi : v);
}

float HeldMoveSpeed(float speed) { return ClampFinite(speed, 0.0f, kMaxMoveSpeed, kDefaultCameraSpeed); }
float HeldTurnSpeed(float speed) { return ClampFinite(speed, -kMaxTurnSpeed, kMaxTurnSpeed, kDefaultCameraSpeed); }

// "inf" or "nan" (any case, signed or not): what older builds wrote for a speed that was not a
// number. The number parser reads such text as 0, which would leave the camera unable to move.
bool NamesNonFinite(const std::string& value) {
    std::string text = TrimText(value, true, true);
    // Steps over one sign, so "-nan(ind)" is compared from its "n". The length test that follows
    // keeps substr within the text.
    size_t i = text.empty() || (text[0] != '+' && text[0] != '-') ? 0 : 1;
    if (text.size() < i + 3) return false;
    // Only three letters are compared, which lets "infinity" and "nan(ind)" match as well. Setting
    // bit 0x20 folds ASCII capitals to lower case.
    std::string word = text.substr(i, 3);
    for (char& c : word) c = static_cast<char>(c | 0x20);
    return word == "inf" || word == "nan";
}

float ReadSpeed(const SettingsFile& file, const char* key, float (*hold)(float)) {
    // A missing key looks up as "" here, passes this test and gets the default from ReadFloat. A
    // number out of range goes to the nearest limit: a MoveSpeed of 20000 loads as 10000.
    if (NamesNonFinite(file.Lookup(kCameraSection, key, ""))) return kDefaultCameraSpeed;
    return hold(file.ReadFloat(kCameraSection, key, kDefaultCameraSpeed));
}
}  // namespace

void LoadToolSettings(const SettingsFile& settingsFile, ToolSettings& toolSettings, HotkeyBindings& hotkeys,
                      UnknownHotkeyNames& unknownHotkeyNames) {
    toolSettings.moveSpeed = ReadSpeed(settingsFile, "MoveSpeed", HeldMoveSpeed);
    toolSettings.rotationSpeed = ReadSpeed(settingsFile, "RotationSpeed", HeldTurnSpeed);
    toolSettings.rollSpeed = ReadSpeed(settingsFile, "RollSpeed", HeldTurnSpeed);
    toolSettings.fovSpeed = ReadSpeed(settingsFile, "FovSpeed", HeldTurnSpeed);
    // Only exactly 1 switches an option on; 2 or -1 do not.
    toolSettings.useMouseToRotate = settingsFile.ReadInteger(kGeneralSection, "UseMouseToRotate", 1) == 1;
    toolSettings.gamepadInvert = settingsFile.ReadInteger(kGeneralSection, "GamepadInvert", 1) == 1;
    toolSettings.uiScale = settingsFile.ReadFloat(kGeneralSection, "UIScale", 1.0f);
    toolSettings.showScenePath = settingsFile.ReadInteger(kGeneralSection, "ShowScenePath", 1) == 1;
    // Text that is no number reads as 0, which lies below kMinFovScale and so gives the default
    // too.
    toolSettings.fovScale = NamesNonFinite(settingsFile.Lookup(kGeneralSection, "FovScale", ""))
                                ? kDefaultFovScale
                                : HeldFovScale(settingsFile.ReadFloat(kGeneralSection, "FovScale", kDefaultFovScale));
    // A tolerance read as 0 keeps every frame: a value that is no number keeps the default.
    for (const RecordTolerance& t : kRecordTolerances) {
        // Empty only when the key is present with text such as "0,5". A missing key yields the
        // default as a number and logs nothing.
        const std::optional<float> value = settingsFile.ReadNumber(kRecordingSection, t.key, t.defaultValue);
        if (!value)
            Log("settings: [%s] %s=%s is not a number: the default %g stays", kRecordingSection, t.key,
                settingsFile.Lookup(kRecordingSection, t.key, "").c_str(), static_cast<double>(t.defaultValue));
        toolSettings.*t.field = ClampFinite(value.value_or(t.defaultValue), 0.0f, kMaxRecordTolerance, t.defaultValue);
    }
    toolSettings.showRecordingMark = settingsFile.ReadInteger(kRecordingSection, "ShowMark", 1) == 1;
    for (std::size_t i = 0; i < kHotkeyKeys.size(); ++i) {
        // A missing line gives "", which parses as known with code 0. The action is then unbound;
        // the shipped layout is not filled in here.
        const std::string text = settingsFile.Lookup(kHotkeySection, kHotkeyKeys[i].name, "");
        const HotkeyValue value = ParseHotkeyValue(text);
        hotkeys.*kHotkeyKeys[i].field = value.code;
        // Shares its index with kHotkeyKeys. Storing "" for a value that read fine also clears a
        // name left from an earlier load.
        unknownHotkeyNames[i] = value.known ? std::string() : text;
        if (!value.known)
            Log("settings: %s = %s names no key: the action stays unbound", kHotkeyKeys[i].name, text.c_str());
    }
}

HotkeyValue ParseHotkeyValue(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    if (text.empty()) return {};
    const char first = text.front();
    // Numbers are taken before names, so "5" is key code 5 and not the key labelled 5, while
    // "0x74" gives 116.
    if ((first >= '0' && first <= '9') || first == '+' || first == '-') {
        return {ParseIntegerText(text), true};
    }
    if (const auto code = KeyCodeOf(text)) return {*code, true};
    // The length is tested first so that the four index reads stay inside the view.
    if (text.size() == 4 && (text[0] | 0x20) == 'n' && (text[1] | 0x20) == 'o' && (text[2] | 0x20) == 'n' &&
        (text[3] | 0x20) == 'e')
        return {0, true};
    return {0, false};
}

std::string HotkeyValueText(int32_t code) {
    char text[64];
    if (const char* name = KeyNameOf(code)) {
        // Parse cuts a line at its first semicolon, so "F7 ; 0x76" reads back as just "F7" and the
        // code is there for the human reader.
        std::snprintf(text, sizeof text, "%s ; 0x%02X", name, static_cast<unsigned>(code));
    } else if (code > 0 && code <= 0xFF) {
        std::snprintf(text, sizeof text, "0x%02X", static_cast<unsigned>(code));
    } else {
        // Zero, negative codes and codes above 0xFF without a name are written in decimal, which
        // ParseHotkeyValue reads back as the same number.
        std::snprintf(text, sizeof text, "%d", static_cast<int>(code));
    }
    return text;
}

void SetHotkey(const SettingsFile& settingsFile, HotkeyBindings& hotkeys, UnknownHotkeyNames& unknownHotkeyNames,
               std::size_t action, int32_t code) {
    if (action >= kHotkeyKeys.size()) return;
    // Memory changes before the file, so the new binding holds for this session even when the
    // write fails. The stored unknown name goes because the line it came from is being replaced.
    hotkeys.*kHotkeyKeys[action].field = code;
    unknownHotkeyNames[action].clear();
    settingsFile.WriteText(kHotkeySection, kHotkeyKeys[action].name, HotkeyValueText(code).c_str());
}

void RestoreDefaultHotkeys(const SettingsFile& settingsFile, HotkeyBindings& hotkeys,
                           UnknownHotkeyNames& unknownHotkeyNames) {
    for (std::size_t i = 0; i < kHotkeyKeys.size(); ++i) {
        // An unknown name loads as code 0, so the second test matters for a row whose default is
        // 0: the codes would agree while the file still held the bad name.
        if (hotkeys.*kHotkeyKeys[i].field != kHotkeyKeys[i].defaultCode || !unknownHotkeyNames[i].empty())
            SetHotkey(settingsFile, hotkeys, unknownHotkeyNames, i, kHotkeyKeys[i].defaultCode);
    }
}

void SaveUseMouseToRotate(const SettingsFile& settingsFile, const ToolSettings& toolSettings) {
    settingsFile.WriteInteger(kGeneralSection, "UseMouseToRotate", toolSettings.useMouseToRotate ? 1 : 0);
}

void SaveShowScenePath(const SettingsFile& settingsFile, const ToolSettings& toolSettings) {
    settingsFile.WriteInteger(kGeneralSection, "ShowScenePath", toolSettings.showScenePath ? 1 : 0);
}

// Out of range gives the default, not the nearest limit: 30 becomes 1, not 20. A NaN fails the
// comparisons and ends there too.
float HeldFovScale(float scale) { return scale >= kMinFovScale && scale <= kMaxFovScale ? scale : kDefaultFovScale; }

void SaveFovScale(const SettingsFile& settingsFile, const ToolSettings& toolSettings) {
    // Seven digits: a rule measured at an odd resolution (768 / 1366) keeps its precision.
    char text[32];
    // 768 / 1366 is written as 0.5622255, where the six decimals of WriteFloat would leave
    // 0.562225.
    std::snprintf(text, sizeof text, "%.7g", static_cast<double>(toolSettings.fovScale));
    settingsFile.WriteText(kGeneralSection, "FovScale", text);
}

void SaveShowRecordingMark(const SettingsFile& settingsFile, const ToolSettings& toolSettings) {
    settingsFile.WriteInteger(kRecordingSection, "ShowMark", toolSettings.showRecordingMark ? 1 : 0);
}

void SaveCameraSetting(const SettingsFile& settingsFile, ToolSettings& toolSettings, CameraSetting setting) {
    switch (setting) {
        case CameraSetting::MoveSpeed:
            if (!(toolSettings.moveSpeed >= 0.0f)) toolSettings.moveSpeed = 0.0f;
            toolSettings.moveSpeed = HeldMoveSpeed(toolSettings.moveSpeed);
            settingsFile.WriteFloat(kCameraSection, "MoveSpeed", toolSettings.moveSpeed);
            break;
        case CameraSetting::RotationSpeed:
            // The held value goes back into the record before it is written: -1500 becomes -1000
            // in both places.
            toolSettings.rotationSpeed = HeldTurnSpeed(toolSettings.rotationSpeed);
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
            settingsFile.WriteInteger(kGeneralSection, "GamepadInvert", toolSettings.gamepadInvert ? 1 : 0);
            break;
    }
}

void SaveRecordTolerances(const SettingsFile& settingsFile, ToolSettings& toolSettings) {
    for (const RecordTolerance& t : kRecordTolerances) {
        // All three tolerances are written on each call, changed or not. WriteFloat keeps six
        // decimals, so a reloaded value can differ very slightly from the one in memory.
        toolSettings.*t.field = ClampFinite(toolSettings.*t.field, 0.0f, kMaxRecordTolerance, t.defaultValue);
        settingsFile.WriteFloat(kRecordingSection, t.key, toolSettings.*t.field);
    }
}

}  // namespace pexaro
