// Cost of the camera's per-frame steps: keyboard, gamepad, mouse rotation and view output.
#include "app/frame_driver.h"
#include "bench_cases.h"
#include "camera/camera_math.h"
#include "camera/free_camera.h"
#include "camera/view_output.h"
#include "host/input_types.h"
#include "settings/tool_settings.h"
#include "tracks/track_player.h"

namespace pexaro::bench {
namespace {

// Every camera key held and every stick deflected, so each step takes its longest path.
void PrepareCamera(CameraMode mode) {
    ResetTool();
    benchHost.frameTime = 1.0f / 60.0f;

    int code = 'A';
    for (int32_t* binding : {&tool.hotkeys.MoveCameraUp, &tool.hotkeys.MoveCameraLeft, &tool.hotkeys.MoveCameraForward,
                             &tool.hotkeys.RotateCameraLeft, &tool.hotkeys.RotateCameraUp, &tool.hotkeys.RollCameraLeft,
                             &tool.hotkeys.IncreaseFOV}) {
        *binding = code;
        tool.keyStates.down[code] = 1;
        ++code;
    }
    tool.gamepadState.connected = true;
    PadGamepad& pad = tool.gamepadState.current.Gamepad;
    pad.sThumbLX = 20000;
    pad.sThumbLY = -12000;
    pad.sThumbRX = 15000;
    pad.sThumbRY = 9000;
    pad.bRightTrigger = 200;
    pad.wButtons = PadButtons::LeftShoulder | PadButtons::DpadDown;

    const float rows[3][4] = {{0, 1, 0, 0}, {-1, 0, 0, 0}, {0, 0, 1, 0}};
    benchHost.SetCarPose(rows, 10, 20, 30);
    benchHost.gameState = 6;
    tool.cameraState.mode = mode;
    tool.cameraState.enabled = true;
    tool.cameraState.freeCamera.Reset(tool.cameraState.mode, tool.cameraState.gameCameraWorld);
}

float mouseDx = 3.0f;
Matrix4 view;
Matrix4 pose;
volatile float sink;

void* PassToHost(void*, float* out, float, void*) { return out; }

const bool registered = [] {
    AddBenchCase({.name = "camera/keyboard step",
                  .prepare = [] { PrepareCamera(Free); },
                  .call = [] { tool.cameraState.freeCamera.UpdateFromKeyboard(ToolCameraControls(tool)); },
                  .countedCalls = 1000,
                  .guarded = true});
    AddBenchCase({.name = "camera/gamepad step",
                  .prepare = [] { PrepareCamera(Free); },
                  .call = [] { tool.cameraState.freeCamera.UpdateFromGamepad(ToolCameraControls(tool)); },
                  .countedCalls = 1000,
                  .guarded = true});
    AddBenchCase({.name = "camera/mouse rotation",
                  .prepare = [] { PrepareCamera(Free); },
                  .call =
                      [] {
                          tool.cameraState.freeCamera.Rotate(mouseDx, -2.0f, true, tool.toolSettings.rotationSpeed);
                          mouseDx = -mouseDx;
                      },
                  .countedCalls = 1000,
                  .guarded = true});
    const char* modeNames[] = {"free", "attach to car", "look at car"};
    for (CameraMode mode : {Free, AttachToCar, LookAtCar}) {
        AddBenchCase({.name = std::string("camera update/") + modeNames[mode],
                      .prepare =
                          [mode] {
                              PrepareCamera(mode);
                              view = IdentityMatrix();
                          },
                      .call =
                          [] {
                              view.m[3][0] = -5;
                              CameraUpdate(tool, host.playerCamera, &view.m[0][0], 0.0f, &PassToHost, nullptr);
                          },
                      .finish = [] { tool.cameraState.enabled = false; },
                      .countedCalls = 1000,
                      .guarded = true});
    }
    AddBenchCase({.name = "camera/matrix inverse",
                  .prepare =
                      [] {
                          pose = CameraWorldMatrix(QuaternionNormalize({0.3f, -0.2f, 0.5f, 0.8f}), {4, -5, 6});
                      },
                  .call = [] { sink = MatrixInverse(pose).m[3][0]; },
                  .countedCalls = 1000});
    return true;
}();

}  // namespace
}  // namespace pexaro::bench
