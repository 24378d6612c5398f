// What the player can configure: camera speeds, options and the key of every hotkey.
#pragma once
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

extern ToolSettings toolSettings;
extern HotkeyBindings hotkeys;

void LoadToolSettings();
void SaveUseMouseToRotate();

}  // namespace pexaro
