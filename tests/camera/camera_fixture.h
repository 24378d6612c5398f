// Shared set-up for the camera tests: the camera layer's records the tests' own, at their start
// values, the host pointed at a simulated one with dt = 0.5, and one key bound to each camera
// hotkey.
#pragma once
#include <gtest/gtest.h>

#include <initializer_list>

#include "camera/camera_math.h"
#include "camera/free_camera.h"
#include "camera/view_output.h"
#include "host/input_types.h"
#include "matrix_expect.h"
#include "settings/tool_settings.h"
#include "simulated_host.h"

namespace pexaro::testing {

// What the camera's steps read and write: the camera tests link no layer above theirs, so they
// hand these to the steps as the app hands its tool state's.
struct CameraRecords {
    ToolSettings toolSettings;
    HotkeyBindings hotkeys;
    KeyStates keyStates;
    KeyCapture keyCapture;
    GamepadState gamepadState;
    CameraState cameraState;

    void ResetRecords() { *this = CameraRecords{}; }
};

// Virtual-key codes the fixture binds.
enum Key : int {
    kUp = 'Q',
    kDown = 'E',
    kLeft = 'A',
    kRight = 'D',
    kForward = 'W',
    kBackward = 'S',
    kRotateLeft = 'J',
    kRotateRight = 'L',
    kRotateUp = 'I',
    kRotateDown = 'K',
    kRollLeft = 'Z',
    kRollRight = 'C',
    kFovUp = 'R',
    kFovDown = 'F',
};

class CameraTest : public ::testing::Test, protected CameraRecords {
  protected:
    void SetUp() override {
        ResetRecords();
        ResetSimulation(sim);
        hotkeys.MoveCameraUp = kUp;
        hotkeys.MoveCameraDown = kDown;
        hotkeys.MoveCameraLeft = kLeft;
        hotkeys.MoveCameraRight = kRight;
        hotkeys.MoveCameraForward = kForward;
        hotkeys.MoveCameraBackward = kBackward;
        hotkeys.RotateCameraLeft = kRotateLeft;
        hotkeys.RotateCameraRight = kRotateRight;
        hotkeys.RotateCameraUp = kRotateUp;
        hotkeys.RotateCameraDown = kRotateDown;
        hotkeys.RollCameraLeft = kRollLeft;
        hotkeys.RollCameraRight = kRollRight;
        hotkeys.IncreaseFOV = kFovUp;
        hotkeys.DecreaseFOV = kFovDown;
        sim.frameTime = 0.5f;
    }

    // The control steps' inputs, the records the fixture sets up.
    CameraControls Controls() const { return {toolSettings, hotkeys, keyStates, keyCapture, gamepadState, cameraMode}; }

    // One keyboard frame with exactly these keys held.
    void KeyboardFrame(std::initializer_list<int> held) {
        keyStates = KeyStates{};
        for (int code : held) {
            keyStates.down[code] = 1;
        }
        freeCamera.UpdateFromKeyboard(Controls());
        keyStates = KeyStates{};
    }

    // One gamepad frame with this pad state, connected.
    void GamepadFrame(const PadGamepad& pad) {
        gamepadState.connected = true;
        gamepadState.current.Gamepad = pad;
        freeCamera.UpdateFromGamepad(Controls());
    }

    // The camera state's parts by the names the steps' callers use.
    FreeCamera& freeCamera = cameraState.freeCamera;
    CameraMode& cameraMode = cameraState.mode;
    Matrix4& GameCameraWorld = cameraState.gameCameraWorld;

    SimulatedHost sim;
};

}  // namespace pexaro::testing
