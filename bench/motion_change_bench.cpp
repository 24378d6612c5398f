// Cost of the frames in which a long track's motion choices change: the TRACKS tab's timing,
// curve or turning set (or an undo of such a change), its step in the history, the start times
// and motion tables, and the overlay with its Path view and the scene path, all in the measured
// call. The tables of a long track are built on the background thread; between calls that
// thread runs and a frame takes its result in, unmeasured.
#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "app/frame_driver.h"
#include "bench_cases.h"
#include "camera/free_camera.h"
#include "camera/scene_projection.h"
#include "host_views.h"
#include "imgui.h"
#include "platform/platform.h"
#include "platform/simulated/simulated_platform.h"
#include "settings/tool_settings.h"
#include "tracks/track_history.h"
#include "tracks/track_player.h"
#include "ui/overlay.h"
#include "ui/overlay_ui.h"
#include "ui/scene_path.h"

namespace pexaro::bench {
namespace {

int device = 0;  // stands in for the IDirect3DDevice9

// A track of `nodes` nodes on one winding course, turning as it goes, the middle one selected,
// the TRACKS tab shown with its Path view and the scene path on.
void PrepareMotionScene(int nodes, TrackMotion motion) {
    ResetTool();
    tool.toolSettings.uiScale = 1.0f;
    tool.toolSettings.showScenePath = true;
    tool.overlayState.flags.uiVisible = true;
    tool.cameraState.enabled = true;
    tool.overlayState.flags.currentTab = kTracksTab;
    SetupToolOverlay(tool, &device);
    ImGui::GetIO().AddMousePosEvent(300.0f, 200.0f);
    CameraTrack& track = *tool.trackDocument.tracks.current();
    track.mode = Free;
    for (int i = 0; i < nodes; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(nodes - 1);
        auto node = std::make_unique<CameraNode>();
        node->number = ++track.nodeCounter;
        node->position = {100.0f * t, 15.0f * std::sin(t * 18.85f), 2.0f + 3.0f * std::sin(t * 12.57f)};
        const float half = 0.5f * std::sin(t * 40.0f);
        node->orientation = {0.0f, 0.0f, std::sin(half), std::cos(half)};
        node->fov = 45.0f;
        node->time = 1.0f + 0.25f * static_cast<float>(i % 3);
        track.nodes.push_back(std::move(node));
    }
    track.noteNodes(0, 0);
    track.motion = motion;
    tool.overlayState.selectedNodeIndex = nodes / 2;
    tool.cameraState.renderedView =
        HostViewFromAxes({50.0f, -70.0f, 50.0f}, {{1, 0, 0}, {0, -0.58f, -0.81f}, {0, 0.81f, -0.58f}});
    tool.cameraState.renderedFov = 45.0f;
    tool.cameraState.renderedViewSeen = true;
    platform::DeviceFrame& frame = platform::Sim().deviceFrame;
    const Matrix4 projection = ProjectionFromFov(45.0f, 1280.0f / 720.0f, 0.5f, 1000.0f);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) frame.projection[r][c] = projection.m[r][c];
    frame.hasProjection = true;
    frame.width = 1280;
    frame.height = 720;
}

void MotionFrame() {
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(1280.0f, 720.0f);
    io.DeltaTime = 1.0f / 60.0f;
    const ScenePathView scene = RenderedSceneView(tool.cameraState, platform::ReadDeviceFrame(&device),
                                                  tool.cameraState.carTarget, tool.toolSettings.fovScale);
    DrawOverlayFrame(ToolOverlayContext(tool), scene);
}

// What happens between two changes: a frame hands the build (unless one is on its way), the
// background thread builds, a frame takes the tables in.
void LetTablesArrive() {
    MotionFrame();
    platform::RunBackgroundJobs();
    MotionFrame();
}

// A case that changes `change` (by `flip`) each call, as the TRACKS tab's combo sets it.
void AddMotionChangeCase(const std::string& what, TrackMotion start, std::function<void(TrackMotion&)> flip) {
    AddBenchCase({.name = "edit frame/" + what + " changed on a 100000-node track",
                  .prepare =
                      [start] {
                          PrepareMotionScene(kMaxTrackNodes, start);
                          RecordTrackEdit(tool.trackDocument.history, tool.trackDocument.tracks);
                          LetTablesArrive();
                      },
                  .call =
                      [flip] {
                          flip(tool.trackDocument.tracks.current()->motion);
                          RecordTrackEdit(tool.trackDocument.history, tool.trackDocument.tracks);
                          MotionFrame();
                      },
                  .beforeCall = LetTablesArrive,
                  .finish = ResetTool,
                  .warmupCalls = 1,
                  .countedCalls = 3,
                  .guarded = true});
}

const bool registered = [] {
    AddMotionChangeCase("timing", {}, [](TrackMotion& m) {
        m.timing = m.timing == TrackTiming::Node ? TrackTiming::Even : TrackTiming::Node;
    });
    AddMotionChangeCase("curve", {}, [](TrackMotion& m) {
        m.curve = m.curve == TrackCurve::Uniform ? TrackCurve::Centripetal : TrackCurve::Uniform;
    });
    AddMotionChangeCase("turning", {}, [](TrackMotion& m) {
        m.turn = m.turn == TrackTurn::Blend ? TrackTurn::Smooth : TrackTurn::Blend;
    });
    // An undo of even timing set on a smooth-turning track, then its redo between calls.
    AddBenchCase(
        {.name = "edit frame/undo of a timing change on a 100000-node track",
         .prepare =
             [] {
                 PrepareMotionScene(kMaxTrackNodes, {TrackTiming::Node, TrackCurve::Uniform, TrackTurn::Smooth});
                 RecordTrackEdit(tool.trackDocument.history, tool.trackDocument.tracks);
                 LetTablesArrive();
                 tool.trackDocument.tracks.current()->motion.timing = TrackTiming::Even;
                 RecordTrackEdit(tool.trackDocument.history, tool.trackDocument.tracks);
                 LetTablesArrive();
             },
         .call =
             [] {
                 UndoTrackEdit(tool.trackDocument.history, tool.trackDocument.tracks);
                 MotionFrame();
             },
         .beforeCall =
             [] {
                 if (tool.trackDocument.tracks.current()->motion.timing == TrackTiming::Node)
                     RedoTrackEdit(tool.trackDocument.history, tool.trackDocument.tracks);
                 LetTablesArrive();
             },
         .finish = ResetTool,
         .warmupCalls = 1,
         .countedCalls = 3,
         .guarded = true});
    // The frame after: the tables taken in and the whole path sampled again (every position
    // moves when the curve or timing does). Not guarded: it is reported.
    AddBenchCase({.name = "motion/tables of a timing change arriving on a 100000-node track",
                  .prepare =
                      [] {
                          PrepareMotionScene(kMaxTrackNodes, {});
                          RecordTrackEdit(tool.trackDocument.history, tool.trackDocument.tracks);
                          LetTablesArrive();
                      },
                  .call = MotionFrame,
                  .beforeCall =
                      [] {
                          TrackMotion& m = tool.trackDocument.tracks.current()->motion;
                          m.timing = m.timing == TrackTiming::Node ? TrackTiming::Even : TrackTiming::Node;
                          RecordTrackEdit(tool.trackDocument.history, tool.trackDocument.tracks);
                          MotionFrame();
                          platform::RunBackgroundJobs();
                      },
                  .finish = ResetTool,
                  .warmupCalls = 1,
                  .countedCalls = 3});
    return true;
}();

}  // namespace
}  // namespace pexaro::bench
