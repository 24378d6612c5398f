/*
 * Runs the free camera's keyboard, gamepad and mouse steps many times over, each loop inside its
 * own AllocationScope that must count zero.
 */
#include "alloc_counter.h"
#include "camera_fixture.h"

namespace pexaro::testing {
namespace {

constexpr int kFrames = 1000;

using CameraAllocationTest = CameraTest;

TEST_F(CameraAllocationTest, PerFrameStepsAllocateNothing) {
    freeCamera.Reset(cameraMode, GameCameraWorld);
    // One key of each opposite pair, so no two cancel out; they stay held through every frame.
    for (int code : {kForward, kLeft, kUp, kRotateLeft, kRotateUp, kRollLeft, kFovUp}) {
        keyStates.down[code] = 1;
    }
    gamepadState.connected = true;
    PadGamepad& pad = gamepadState.current.Gamepad;
    pad.sThumbLX = 20000;
    pad.sThumbRY = 20000;
    pad.bRightTrigger = 200;
    pad.wButtons = PadButtons::LeftShoulder | PadButtons::DpadDown;

    {
        AllocationScope scope;
        for (int i = 0; i < kFrames; ++i) {
            // Controls() is called inside the scope, so building the inputs may not allocate
            // either.
            freeCamera.UpdateFromKeyboard(Controls());
        }
        EXPECT_EQ(scope.Count(), 0u) << "keyboard step";
    }
    {
        AllocationScope scope;
        for (int i = 0; i < kFrames; ++i) {
            freeCamera.UpdateFromGamepad(Controls());
        }
        EXPECT_EQ(scope.Count(), 0u) << "gamepad step";
    }
    {
        AllocationScope scope;
        for (int i = 0; i < kFrames; ++i) {
            // Deltas run -3 to 3 and -2 to 2, covering both signs and zero; the pairs repeat every
            // 35 frames.
            freeCamera.Rotate(float(i % 7) - 3.0f, float(i % 5) - 2.0f, true, toolSettings.rotationSpeed);
        }
        EXPECT_EQ(scope.Count(), 0u) << "mouse rotation";
    }
}

}  // namespace
}  // namespace pexaro::testing
