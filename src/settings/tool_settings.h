// What the player can configure: camera speeds, options and the key of every hotkey.
#pragma once
#include <array>
#include <cstdint>

namespace pexaro {

struct ToolSettings {
    float moveSpeed = 10.0f;
    float rotationSpeed = 10.0f;
    float rollSpeed = 10.0f;
    float fovSpeed = 10.0f;
    bool useMouseToRotate = true;
    bool gamepadInvert = true;
    float uiScale = 1.0f;
    bool fovOverride = true;     // never stored
    bool ignoreGamepad = false;  // never stored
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
};

// Every key of the HOTKEYS section with its field, in the order LoadToolSettings reads them.
struct HotkeyKey {
    const char* name;
    int32_t HotkeyBindings::*field;
};
inline constexpr std::array<HotkeyKey, 22> kHotkeyKeys = {{
    {"ToggleUI", &HotkeyBindings::ToggleUI},
    {"ToggleCamera", &HotkeyBindings::ToggleCamera},
    {"ToggleHUD", &HotkeyBindings::ToggleHUD},
    {"ToggleMouseInput", &HotkeyBindings::ToggleMouseInput},
    {"PauseGame", &HotkeyBindings::PauseGame},
    {"MoveCameraUp", &HotkeyBindings::MoveCameraUp},
    {"MoveCameraDown", &HotkeyBindings::MoveCameraDown},
    {"MoveCameraLeft", &HotkeyBindings::MoveCameraLeft},
    {"MoveCameraRight", &HotkeyBindings::MoveCameraRight},
    {"MoveCameraForward", &HotkeyBindings::MoveCameraForward},
    {"MoveCameraBackward", &HotkeyBindings::MoveCameraBackward},
    {"RotateCameraLeft", &HotkeyBindings::RotateCameraLeft},
    {"RotateCameraRight", &HotkeyBindings::RotateCameraRight},
    {"RotateCameraUp", &HotkeyBindings::RotateCameraUp},
    {"RotateCameraDown", &HotkeyBindings::RotateCameraDown},
    {"RollCameraLeft", &HotkeyBindings::RollCameraLeft},
    {"RollCameraRight", &HotkeyBindings::RollCameraRight},
    {"IncreaseFOV", &HotkeyBindings::IncreaseFOV},
    {"DecreaseFOV", &HotkeyBindings::DecreaseFOV},
    {"AddCameraNode", &HotkeyBindings::AddCameraNode},
    {"PlayTrack", &HotkeyBindings::PlayTrack},
    {"StopTrack", &HotkeyBindings::StopTrack},
}};

// The range every camera speed is held to, from the file and from the overlay alike: MoveSpeed
// 0..kMaxMoveSpeed, the other three -kMaxTurnSpeed..kMaxTurnSpeed (a negative one turns the
// other way). A speed that is not a finite number takes its default, 10.
inline constexpr float kDefaultCameraSpeed = 10.0f;
inline constexpr float kMaxMoveSpeed = 10000.0f;
inline constexpr float kMaxTurnSpeed = 1000.0f;

// The settings' part of the ToolState.
extern ToolSettings& toolSettings;
extern HotkeyBindings& hotkeys;

// Fills both records from settingsFile; fovOverride and ignoreGamepad are left as they are.
void LoadToolSettings();
void SaveUseMouseToRotate();

// The stored settings the Camera tab changes. SaveCameraSetting writes the current in-memory
// value under its key; a speed is first held to its range in memory (a negative MoveSpeed
// becomes 0.0), so what the camera uses and what the file holds agree.
enum class CameraSetting { MoveSpeed, RotationSpeed, RollSpeed, FovSpeed, GamepadInvert };
void SaveCameraSetting(CameraSetting setting);

}  // namespace pexaro
