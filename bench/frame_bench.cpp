// Cost of a whole frame as the host sees it: the EndScene step (overlay hidden, camera on, mouse
// look) followed by the camera-update step, in free flight, while recording and while a track plays.
#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>

#include "app/frame_driver.h"
#include "bench_cases.h"
#include "camera/free_camera.h"
#include "camera/view_output.h"
#include "host/input_types.h"
#include "platform/simulated/simulated_platform.h"
#include "tracks/track_player.h"
#include "tracks/track_recording.h"

namespace pexaro::bench {
namespace {

int32_t HostEndScene(void*, void*) { return 0; }
void* HostCameraUpdate(void* camera, float*, float, void*) { return camera; }

alignas(16) float view[16];

void PrepareFrame() {
    ResetTool();
    benchHost.frameTime = 1.0f / 60.0f;
    tool.frameInput.windowWidth = 1280;
    tool.frameInput.windowHeight = 720;
    platform::Sim().cursor = {640, 360};
    // The simulated platform records every SetCursor; that list is not the tool's allocation.
    platform::Sim().setCursorCalls.reserve(4096);
    tool.cameraState.enabled = true;
    tool.cameraState.freeCamera.Reset(tool.cameraState.mode, tool.cameraState.gameCameraWorld);
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::copy(std::begin(identity), std::end(identity), view);
}

void RunFrame() {
    platform::Sim().cursor.x += 1;  // a slowly moving mouse
    EndSceneStep(tool, nullptr, HostEndScene, nullptr);
    CameraUpdate(tool, benchHost.playerCamera, view, 1.0f, HostCameraUpdate, nullptr);
}

// The segment search resumes where it stopped, so the frame should cost the same for any length.
void PreparePlayback(int nodes) {
    PrepareFrame();
    for (int i = 0; i < nodes; ++i) {
        tool.cameraState.freeCamera.Move(1.0f, 0.0f, tool.cameraState.mode);
        tool.trackDocument.tracks.addNode(tool.cameraState);
    }
    tool.trackDocument.tracks.play(tool.cameraState);
}

// The same track with motion settings: the nodes on a winding path, turning as they go, every
// third one eased, so every table and every branch of the evaluation is exercised.
void PrepareMotionPlayback(int nodes, TrackMotion motion, bool eased) {
    PrepareFrame();
    for (int i = 0; i < nodes; ++i) tool.trackDocument.tracks.addNode(tool.cameraState);
    CameraTrack& track = *tool.trackDocument.tracks.current();
    for (int i = 0; i < nodes; ++i) {
        CameraNode& node = *track.nodes[i];
        const float a = 0.3f * static_cast<float>(i);
        node.position = {10.0f * static_cast<float>(i), 8.0f * std::sin(a), static_cast<float>(i % 3)};
        node.orientation = {0.0f, 0.0f, std::sin(0.5f * a), std::cos(0.5f * a)};
        node.time = 1.0f + static_cast<float>(i % 4);
        if (eased && i % 3 == 1) node.ease = NodeEase::InOut;
    }
    track.motion = motion;
    tool.trackDocument.tracks.play(tool.cameraState);
}

int device = 0;  // stands in for the IDirect3DDevice9

// Free flight recorded with the overlay built and hidden: the frame stores the pose and draws the
// REC mark over the game.
void PrepareRecordedFrame() {
    PrepareFrame();
    SetupToolOverlay(tool, &device);
    platform::Sim().deviceFrame.width = 1280;
    platform::Sim().deviceFrame.height = 720;
    StartRecording(tool.trackRecorder, tool.cameraState, tool.trackDocument.tracks);
}

void PlaybackFrame() {
    if (!tool.trackDocument.tracks.playing) tool.trackDocument.tracks.play(tool.cameraState);
    RunFrame();
}

const bool registered = [] {
    AddBenchCase({.name = "frame/free flight",
                  .prepare = PrepareFrame,
                  .call = RunFrame,
                  .warmupCalls = 10,
                  .countedCalls = 1000,
                  .guarded = true});
    AddBenchCase({.name = "frame/recording, overlay hidden",
                  .prepare = PrepareRecordedFrame,
                  .call = RunFrame,
                  .finish = ResetTool,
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
    struct MotionCase {
        const char* name;
        TrackMotion motion;
        bool eased;
    };
    constexpr MotionCase kMotionCases[] = {
        {"even speed, eased", {TrackTiming::Even, TrackCurve::Uniform, TrackTurn::Blend}, true},
        {"centripetal", {TrackTiming::Node, TrackCurve::Centripetal, TrackTurn::Blend}, false},
        {"smooth turning", {TrackTiming::Node, TrackCurve::Uniform, TrackTurn::Smooth}, false},
        {"every setting", {TrackTiming::Even, TrackCurve::Centripetal, TrackTurn::Smooth}, true},
    };
    for (const MotionCase& c : kMotionCases) {
        for (int nodes : {2, 100000}) {
            const std::string name = "frame/playback, " + std::to_string(nodes) + " nodes, " + c.name;
            AddBenchCase({.name = name,
                          .prepare = [nodes, c] { PrepareMotionPlayback(nodes, c.motion, c.eased); },
                          .call = PlaybackFrame,
                          .finish = ResetTool,
                          .warmupCalls = 10,
                          .countedCalls = 1000,
                          .guarded = true});
        }
    }
    return true;
}();

}  // namespace
}  // namespace pexaro::bench
