// Cost of a whole frame as the host sees it: the EndScene step (overlay hidden, camera on, mouse
// look) followed by the camera-update step, in free flight and while a long track plays.
#include <benchmark/benchmark.h>

#include "app/frame_driver.h"
#include "camera/free_camera.h"
#include "camera/view_output.h"
#include "host/input_types.h"
#include "platform/simulated/simulated_platform.h"
#include "settings/tool_settings.h"
#include "simulated_host.h"
#include "tool_reset.h"
#include "tracks/track_player.h"

namespace {

using namespace pexaro;

testing::SimulatedHost frameHost;

int32_t HostEndScene(void*, void*) { return 0; }
void* HostCameraUpdate(void* camera, float*, float, void*) { return camera; }

void PrepareFrame() {
    ResetToolState();
    platform::ResetSim();
    toolSettings = ToolSettings{};
    frameHost.frameTime = 1.0f / 60.0f;
    testing::PointHostAt(frameHost);
    frameInput.windowWidth = 1280;
    frameInput.windowHeight = 720;
    platform::Sim().cursor = {640, 360};
    cameraState.enabled = true;
    freeCamera.Reset();
}

void RunFrame(float* view) {
    platform::Sim().cursor.x += 1;  // a slowly moving mouse
    EndSceneStep(nullptr, HostEndScene, nullptr);
    CameraUpdate(frameHost.playerCamera, view, 1.0f, HostCameraUpdate, nullptr);
}

void BM_FreeFlightFrame(benchmark::State& state) {
    PrepareFrame();
    alignas(16) float view[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    for (auto _ : state) {
        RunFrame(view);
        benchmark::DoNotOptimize(view);
    }
}
BENCHMARK(BM_FreeFlightFrame);

// The segment search resumes where it stopped, so the frame costs the same for any track length.
void BM_PlaybackFrame(benchmark::State& state) {
    PrepareFrame();
    for (int64_t i = 0; i < state.range(0); ++i) {
        freeCamera.Move(1.0f, 0.0f);
        trackPlayer.addNode();
    }
    alignas(16) float view[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    trackPlayer.play();
    for (auto _ : state) {
        if (!trackPlayer.playing) trackPlayer.play();
        RunFrame(view);
        benchmark::DoNotOptimize(view);
    }
}
BENCHMARK(BM_PlaybackFrame)->Arg(2)->Arg(100)->Arg(10000);

}  // namespace
