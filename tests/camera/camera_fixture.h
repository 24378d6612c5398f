// Shared set-up for the camera tests: every global the camera reads back at its start value,
// the host pointed at a simulated one with dt = 0.5, and one key bound to each camera hotkey.
#pragma once
#include <gtest/gtest.h>

#include <initializer_list>

#include "camera/camera_math.h"
#include "camera/free_camera.h"
#include "camera/view_output.h"
#include "host/input_types.h"
#include "settings/tool_settings.h"
#include "simulated_host.h"
#include "tool_reset.h"
#include "tracks/track_player.h"

namespace pexaro::testing {

// The control steps' inputs, the records the fixture sets up.
inline CameraControls Controls() { return {toolSettings, hotkeys, keyStates, keyCapture, gamepadState, cameraMode}; }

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

class CameraTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetAllToolState(sim);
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

    void TearDown() override { ResetToolState(); }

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

    SimulatedHost sim;
};

inline void ExpectRowNear(const Matrix4& m, int row, float x, float y, float z, float w, float tolerance = 1e-5f) {
    SCOPED_TRACE(::testing::Message() << "row " << row + 1);
    EXPECT_NEAR(m.m[row][0], x, tolerance);
    EXPECT_NEAR(m.m[row][1], y, tolerance);
    EXPECT_NEAR(m.m[row][2], z, tolerance);
    EXPECT_NEAR(m.m[row][3], w, tolerance);
}

inline void ExpectFloat3Near(const Float3& v, float x, float y, float z, float tolerance = 1e-5f) {
    EXPECT_NEAR(v.x, x, tolerance);
    EXPECT_NEAR(v.y, y, tolerance);
    EXPECT_NEAR(v.z, z, tolerance);
}

}  // namespace pexaro::testing
