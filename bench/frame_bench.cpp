// Cost of a whole frame as the host sees it: the EndScene step (overlay hidden, camera on, mouse
// look) followed by the camera-update step, in free flight and while a track plays.
#include <algorithm>
#include <iterator>
#include <string>

#include "bench_cases.h"
#include "camera/free_camera.h"
#include "camera/view_output.h"
#include "host/frame_driver.h"
#include "host/tool_state.h"
#include "platform/simulated/simulated_platform.h"
#include "tracks/track_player.h"

namespace pexaro::bench {
namespace {

int32_t HostEndScene(void*, void*) { return 0; }
void* HostCameraUpdate(void* camera, float*, float, void*) { return camera; }

alignas(16) float view[16];

void PrepareFrame() {
    ResetTool();
    benchHost.frameTime = 1.0f / 60.0f;
    frameInput.windowWidth = 1280;
    frameInput.windowHeight = 720;
    platform::Sim().cursor = {640, 360};
    // The simulated platform records every SetCursor; that list is not the tool's allocation.
    platform::Sim().setCursorCalls.reserve(4096);
    overlayFlags.cameraEnabled = true;
    freeCamera.Reset();
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::copy(std::begin(identity), std::end(identity), view);
}

void RunFrame() {
    platform::Sim().cursor.x += 1;  // a slowly moving mouse
    EndSceneStep(nullptr, HostEndScene, nullptr);
    CameraUpdate(benchHost.playerCamera, view, 1.0f, HostCameraUpdate, nullptr);
}

// The segment search resumes where it stopped, so the frame should cost the same for any length.
void PreparePlayback(int nodes) {
    PrepareFrame();
    for (int i = 0; i < nodes; ++i) {
        freeCamera.Move(1.0f, 0.0f);
        trackPlayer.addNode();
    }
    trackPlayer.play();
}

void PlaybackFrame() {
    if (!trackPlayer.playing) trackPlayer.play();
    RunFrame();
}

const bool registered = [] {
    AddBenchCase({.name = "frame/free flight",
                  .prepare = PrepareFrame,
                  .call = RunFrame,
                  .warmupCalls = 10,
                  .countedCalls = 1000,
                  .guarded = true});
    for (int nodes : {2, 100000}) {
        AddBenchCase({.name = "frame/playback, " + std::to_string(nodes) + " nodes",
                      .prepare = [nodes] { PreparePlayback(nodes); },
                      .call = PlaybackFrame,
                      .finish = ResetTool,
                      .warmupCalls = 10,
                      .countedCalls = 1000,
                      .guarded = true});
    }
    return true;
}();

}  // namespace
}  // namespace pexaro::bench
