// What the player can configure: camera speeds, options and the key of every hotkey.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace pexaro {

// How far playback of a kept recording may stray from the flight: world units, degrees, degrees.
inline constexpr float kDefaultRecordPosition = 0.05f;
inline constexpr float kDefaultRecordAngle = 0.5f;
inline constexpr float kDefaultRecordFov = 0.5f;
inline constexpr float kMaxRecordTolerance = 1000.0f;

// The game's field-of-view rule, tan(v/2) = FovScale * tan(f/2) between the game's angle f and the
// picture's vertical angle v (camera/fov_rule.h). Until the game's projection has been measured,
// f is taken as the vertical angle, as Direct3D's own perspective helper takes it. A stored value
// outside the range is not a rule any game has and gives the default.
inline constexpr float kDefaultFovScale = 1.0f;
inline constexpr float kMinFovScale = 0.05f;
inline constexpr float kMaxFovScale = 20.0f;

struct ToolSettings {
    float moveSpeed = 10.0f;
    float rotationSpeed = 10.0f;
    float rollSpeed = 10.0f;
    float fovSpeed = 10.0f;
    bool useMouseToRotate = true;
    bool gamepadInvert = true;
    float uiScale = 1.0f;
    float recordPosition = kDefaultRecordPosition;  // [RECORDING], beside the TRACKS tab's RECORD button
    float recordAngle = kDefaultRecordAngle;
    float recordFov = kDefaultRecordFov;
    bool showRecordingMark = true;      // [RECORDING] ShowMark: the REC mark in the picture while recording
    bool showScenePath = true;          // the track drawn into the game's picture while the overlay is open
    float fovScale = kDefaultFovScale;  // [GENERAL] FovScale, written when measured
    bool fovOverride = true;            // never stored
    bool ignoreGamepad = false;         // never stored
};

// Virtual-key codes; 0 is unbound.
struct HotkeyBindings {
    int32_t ToggleUI = 0;
    int32_t ToggleCamera = 0;
    int32_t ToggleHUD = 0;
    int32_t ToggleMouseInput = 0;
    int32_t PauseGame = 0;
    int32_t MoveCameraUp = 0;
    int32_t MoveCameraDown = 0;
    int32_t MoveCameraLeft = 0;
    int32_t MoveCameraRight = 0;
    int32_t MoveCameraForward = 0;
    int32_t MoveCameraBackward = 0;
    int32_t RotateCameraLeft = 0;
    int32_t RotateCameraRight = 0;
    int32_t RotateCameraUp = 0;
    int32_t RotateCameraDown = 0;
    int32_t RollCameraLeft = 0;
    int32_t RollCameraRight = 0;
    int32_t IncreaseFOV = 0;
    int32_t DecreaseFOV = 0;
    int32_t AddCameraNode = 0;
    int32_t PlayTrack = 0;
    int32_t StopTrack = 0;
    int32_t ToggleRecording = 0;
    int32_t ToggleScenePath = 0;
};

// Every key of the HOTKEYS section with its field, the action's name as the KEYS tab shows it,
// and the key of the shipped layout, in the order LoadToolSettings reads them.
struct HotkeyKey {
    const char* name;
    int32_t HotkeyBindings::*field;
    const char* label;
    int32_t defaultCode;
};
inline constexpr auto kHotkeyKeys = std::to_array<HotkeyKey>({
    {"ToggleUI", &HotkeyBindings::ToggleUI, "Toggle UI", 0x74},                                 // F5
    {"ToggleCamera", &HotkeyBindings::ToggleCamera, "Toggle camera", 0x75},                     // F6
    {"ToggleHUD", &HotkeyBindings::ToggleHUD, "Toggle HUD", 0x76},                              // F7
    {"ToggleMouseInput", &HotkeyBindings::ToggleMouseInput, "Toggle mouse input", 0x77},        // F8
    {"PauseGame", &HotkeyBindings::PauseGame, "Pause game", 0x78},                              // F9
    {"MoveCameraUp", &HotkeyBindings::MoveCameraUp, "Move camera up", 0x69},                    // Numpad9
    {"MoveCameraDown", &HotkeyBindings::MoveCameraDown, "Move camera down", 0x67},              // Numpad7
    {"MoveCameraLeft", &HotkeyBindings::MoveCameraLeft, "Move camera left", 0x64},              // Numpad4
    {"MoveCameraRight", &HotkeyBindings::MoveCameraRight, "Move camera right", 0x66},           // Numpad6
    {"MoveCameraForward", &HotkeyBindings::MoveCameraForward, "Move camera forward", 0x68},     // Numpad8
    {"MoveCameraBackward", &HotkeyBindings::MoveCameraBackward, "Move camera backward", 0x65},  // Numpad5
    {"RotateCameraLeft", &HotkeyBindings::RotateCameraLeft, "Rotate camera left", 0x4A},        // J
    {"RotateCameraRight", &HotkeyBindings::RotateCameraRight, "Rotate camera right", 0x4C},     // L
    {"RotateCameraUp", &HotkeyBindings::RotateCameraUp, "Rotate camera up", 0x49},              // I
    {"RotateCameraDown", &HotkeyBindings::RotateCameraDown, "Rotate camera down", 0x4B},        // K
    {"RollCameraLeft", &HotkeyBindings::RollCameraLeft, "Roll camera left", 0x61},              // Numpad1
    {"RollCameraRight", &HotkeyBindings::RollCameraRight, "Roll camera right", 0x63},           // Numpad3
    {"IncreaseFOV", &HotkeyBindings::IncreaseFOV, "Increase FOV", 0x6B},                        // NumpadPlus
    {"DecreaseFOV", &HotkeyBindings::DecreaseFOV, "Decrease FOV", 0x6D},                        // NumpadMinus
    {"AddCameraNode", &HotkeyBindings::AddCameraNode, "Add camera node", 0x71},                 // F2
    {"PlayTrack", &HotkeyBindings::PlayTrack, "Play track", 0x72},                              // F3
    {"StopTrack", &HotkeyBindings::StopTrack, "Stop track", 0x73},                              // F4
    {"ToggleRecording", &HotkeyBindings::ToggleRecording, "Record flight", 0x7A},               // F11
    {"ToggleScenePath", &HotkeyBindings::ToggleScenePath, "Path in scene", 0x70},               // F1
});

// The single-press actions the hotkeys (and the pad and the overlay's buttons) fire; the app's
// action table gives each its binding, pad button and rules.
enum class Action : int32_t {
    ToggleOverlay,
    ToggleCamera,
    PauseGame,
    PlayTrack,
    StopTrack,
    AddCameraNode,
    ToggleMouseLook,
    ToggleHud,
    ToggleRecording,
    ToggleScenePath,
};

// The range every camera speed is held to, from the file and from the overlay alike: MoveSpeed
// 0..kMaxMoveSpeed, the other three -kMaxTurnSpeed..kMaxTurnSpeed (a negative one turns the
// other way). A speed that is not a finite number takes its default, 10.
inline constexpr float kDefaultCameraSpeed = 10.0f;
inline constexpr float kMaxMoveSpeed = 10000.0f;
inline constexpr float kMaxTurnSpeed = 1000.0f;

// Per action, the text of a HOTKEYS value that names no key ("" when it read fine). Such an
// action is left unbound, as a missing line would leave it.
using UnknownHotkeyNames = std::array<std::string, kHotkeyKeys.size()>;

// A HOTKEYS value: a number as ReadInteger takes it (decimal, or hexadecimal with 0x) when it
// starts with a digit or a sign, otherwise a key name (any case). Empty text is unbound.
struct HotkeyValue {
    int32_t code = 0;
    bool known = true;  // false for a name that is no key
};
HotkeyValue ParseHotkeyValue(std::string_view text);

// The text a binding is written back as: the key's name with its code in a comment
// ("F7 ; 0x76"), a bare hexadecimal code for a key without a name, "0" for none.
std::string HotkeyValueText(int32_t code);

struct SettingsFile;

// Binds one action (an index of kHotkeyKeys) and writes that one line of `file`.
void SetHotkey(const SettingsFile& file, HotkeyBindings& hotkeys, UnknownHotkeyNames& unknown, std::size_t action,
               int32_t code);
// Every action back to the shipped layout; only the lines that change are written.
void RestoreDefaultHotkeys(const SettingsFile& file, HotkeyBindings& hotkeys, UnknownHotkeyNames& unknown);

// Fills the records from `file`; fovOverride and ignoreGamepad are left as they are.
void LoadToolSettings(const SettingsFile& file, ToolSettings& settings, HotkeyBindings& hotkeys,
                      UnknownHotkeyNames& unknown);
void SaveUseMouseToRotate(const SettingsFile& file, const ToolSettings& settings);
void SaveShowScenePath(const SettingsFile& file, const ToolSettings& settings);
void SaveFovScale(const SettingsFile& file, const ToolSettings& settings);
// A FovScale as the settings take it: finite and within kMinFovScale..kMaxFovScale, else the default.
float HeldFovScale(float scale);
void SaveShowRecordingMark(const SettingsFile& file, const ToolSettings& settings);

// The stored settings the Camera tab changes. SaveCameraSetting writes the current in-memory
// value under its key; a speed is first held to its range in memory (a negative MoveSpeed
// becomes 0.0), so what the camera uses and what the file holds agree.
enum class CameraSetting { MoveSpeed, RotationSpeed, RollSpeed, FovSpeed, GamepadInvert };
void SaveCameraSetting(const SettingsFile& file, ToolSettings& settings, CameraSetting setting);

// The recording tolerances held to 0..kMaxRecordTolerance (a value that is not a finite number
// takes its default) and written under [RECORDING].
void SaveRecordTolerances(const SettingsFile& file, ToolSettings& settings);

}  // namespace pexaro
