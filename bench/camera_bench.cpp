// Cost of the camera's per-frame steps: keyboard, gamepad, mouse rotation and view output.
#include <benchmark/benchmark.h>

#include "camera/camera_math.h"
#include "camera/free_camera.h"
#include "camera/view_output.h"
#include "host/input_types.h"
#include "settings/tool_settings.h"
#include "simulated_host.h"
#include "tool_reset.h"
#include "tracks/track_player.h"

namespace {

using namespace pexaro;

testing::SimulatedHost benchHost;

// Every camera key held and every stick deflected, so each step takes its longest path.
void PrepareCamera(CameraMode mode) {
    ResetToolState();
    toolSettings = ToolSettings{};
    benchHost.frameTime = 1.0f / 60.0f;
    testing::PointHostAt(benchHost);

    int code = 'A';
    for (int32_t* binding :
         {&hotkeys.MoveCameraUp, &hotkeys.MoveCameraLeft, &hotkeys.MoveCameraForward, &hotkeys.RotateCameraLeft,
          &hotkeys.RotateCameraUp, &hotkeys.RollCameraLeft, &hotkeys.IncreaseFOV}) {
        *binding = code;
        keyStates.down[code] = 1;
        ++code;
    }
    gamepadState.connected = true;
    PadGamepad& pad = gamepadState.current.Gamepad;
    pad.sThumbLX = 20000;
    pad.sThumbLY = -12000;
    pad.sThumbRX = 15000;
    pad.sThumbRY = 9000;
    pad.bRightTrigger = 200;
    pad.wButtons = PadButtons::LeftShoulder | PadButtons::DpadDown;

    const float rows[3][4] = {{0, 1, 0, 0}, {-1, 0, 0, 0}, {0, 0, 1, 0}};
    benchHost.SetCarPose(rows, 10, 20, 30);
    benchHost.gameState = 6;
    cameraMode = mode;
    cameraState.enabled = true;
    freeCamera.Reset();
}

void BM_KeyboardStep(benchmark::State& state) {
    PrepareCamera(Free);
    for (auto _ : state) {
        freeCamera.UpdateFromKeyboard();
        benchmark::DoNotOptimize(freeCamera.world);
    }
}
BENCHMARK(BM_KeyboardStep);

void BM_GamepadStep(benchmark::State& state) {
    PrepareCamera(Free);
    for (auto _ : state) {
        freeCamera.UpdateFromGamepad();
        benchmark::DoNotOptimize(freeCamera.world);
    }
}
BENCHMARK(BM_GamepadStep);

void BM_MouseRotation(benchmark::State& state) {
    PrepareCamera(Free);
    float dx = 3.0f;
    for (auto _ : state) {
        freeCamera.Rotate(dx, -2.0f, true);
        dx = -dx;
        benchmark::DoNotOptimize(freeCamera.world);
    }
}
BENCHMARK(BM_MouseRotation);

void* PassToHost(void*, float* view, float, void*) { return view; }

// Argument: the camera mode (0 Free, 1 AttachToCar, 2 LookAtCar).
void BM_ViewOutput(benchmark::State& state) {
    PrepareCamera(static_cast<CameraMode>(state.range(0)));
    Matrix4 view = IdentityMatrix();
    view.m[3][0] = -5;
    for (auto _ : state) {
        benchmark::DoNotOptimize(CameraUpdate(host.playerCamera, &view.m[0][0], 0.0f, &PassToHost, nullptr));
        view.m[3][0] = -5;
    }
    cameraState.enabled = false;
}
BENCHMARK(BM_ViewOutput)->Arg(Free)->Arg(AttachToCar)->Arg(LookAtCar);

void BM_MatrixInverse(benchmark::State& state) {
    Matrix4 pose = CameraWorldMatrix(QuaternionNormalize({0.3f, -0.2f, 0.5f, 0.8f}), {4, -5, 6});
    for (auto _ : state) {
        benchmark::DoNotOptimize(pose);
        Matrix4 inverse = MatrixInverse(pose);
        benchmark::DoNotOptimize(inverse);
    }
}
BENCHMARK(BM_MatrixInverse);

}  // namespace
