// Cost of the track drawn into the game's picture: whole overlay frames with the TRACKS tab and
// its Path view open, the scene path off and on, for a track of 1,000 and of 100,000 nodes on the
// same winding course in full view, with the camera still (the overlay's usual case: the free
// camera waits while the overlay is open) and with it turning a little every frame (the game's
// own camera, or the pad), which projects the path afresh each time. Then the frames in which a
// long track is edited, in that same picture: the edit, its step in the history, the start times
// and motion tables, the Path view's samples and the scene path brought up to date, all in the
// measured call.
#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "app/actions.h"
#include "app/camera_update.h"
#include "app/frame_driver.h"
#include "bench_cases.h"
#include "camera/free_camera.h"
#include "camera/scene_projection.h"
#include "camera/view_output.h"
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
int turns = 0;   // the moving camera's step, back and forth over a few degrees

// The host's view of a camera at `eye` looking at `target`, world +Z up: camera X right, Y down,
// Z forward.
Matrix4 LookAt(Float3 eye, Float3 target) {
    const auto normal = [](Float3 v) {
        const float l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
        return Float3{v.x / l, v.y / l, v.z / l};
    };
    const auto cross = [](Float3 a, Float3 b) {
        return Float3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    };
    const Float3 f = normal({target.x - eye.x, target.y - eye.y, target.z - eye.z});
    const Float3 r = normal(cross(f, {0, 0, 1}));
    const Float3 d = cross(f, r);
    return HostViewFromAxes(eye, {r, d, f});
}

void AimCamera() {
    tool.cameraState.renderedView =
        LookAt({50.0f + 10.0f * std::sin(0.02f * static_cast<float>(turns % 8)), -70.0f, 50.0f}, {50.0f, 0.0f, 0.0f});
    tool.cameraState.renderedFov = 45.0f;
    tool.cameraState.renderedViewSeen = true;
}

// A track of `nodes` nodes on one winding course 100 units long, the middle one selected, the
// TRACKS tab shown, and the game's device holding its projection for a 1280 x 720 picture.
void PrepareScene(int nodes, bool on) {
    ResetTool();
    tool.toolSettings.uiScale = 1.0f;
    tool.toolSettings.showScenePath = on;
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
        node->orientation = {0, 0, 0, 1};
        node->fov = 45.0f;
        node->time = 1.0f;
        track.nodes.push_back(std::move(node));
    }
    track.noteNodes(0, 0);
    tool.overlayState.selectedNodeIndex = nodes / 2;
    turns = 0;
    AimCamera();
    platform::DeviceFrame& frame = platform::Sim().deviceFrame;
    const Matrix4 projection = ProjectionFromFov(45.0f, 1280.0f / 720.0f, 0.5f, 1000.0f);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) frame.projection[r][c] = projection.m[r][c];
    frame.hasProjection = true;
    frame.width = 1280;
    frame.height = 720;
}

// What EndSceneStep does for the overlay: the scene from the device and the rendered view, then
// the overlay's frame.
void SceneFrame() {
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(1280.0f, 720.0f);
    io.DeltaTime = 1.0f / 60.0f;
    ScenePathView scene;
    if (tool.toolSettings.showScenePath)
        scene = RenderedSceneView(tool.cameraState, platform::ReadDeviceFrame(&device), tool.cameraState.carTarget,
                                  tool.toolSettings.fovScale);
    DrawOverlayFrame(ToolOverlayContext(tool), scene);
}

// An edit frame case: the track is as PrepareScene makes it (`eased`: starting from rest and
// arriving at rest, so that it plays by its motion tables; `motion`: its settings), the first step
// recorded.
void AddEditCase(std::string name, int nodes, std::function<void()> edit, std::function<void()> beforeCall = {},
                 bool eased = false, TrackMotion motion = {}) {
    AddBenchCase({.name = "edit frame/" + std::move(name),
                  .prepare =
                      [nodes, eased, motion] {
                          PrepareScene(nodes, true);
                          CameraTrack& track = *tool.trackDocument.tracks.current();
                          track.motion = motion;
                          if (eased) {
                              track.editNode(0).ease = NodeEase::Out;
                              track.editNode(track.nodes.size() - 1).ease = NodeEase::In;
                          }
                          RecordTrackEdit(tool.trackDocument.history, tool.trackDocument.tracks);
                          // A long track's tables are built on the background thread: the edits
                          // are measured on a track whose tables have arrived, as a player makes them.
                          SceneFrame();
                          platform::RunBackgroundJobs();
                          SceneFrame();
                      },
                  .call =
                      [edit] {
                          edit();
                          SceneFrame();
                      },
                  .beforeCall = std::move(beforeCall),
                  .finish = ResetTool,
                  .warmupCalls = 4,
                  .countedCalls = 10,
                  .guarded = true});
}

int edits = 0;

const bool registered = [] {
    // ADD NODE, as its button runs it, at the end of the course; below the node limit however
    // many calls the timing takes.
    AddEditCase(
        "ADD NODE on a 99000-node track", 99000, [] { RunAction(tool, Action::AddCameraNode, ActionSource::Button); },
        [] {
            if (KeepRoomForOneMore(99000)) SceneFrame();
            tool.cameraState.freeCamera.position = {100.0f + 0.01f * static_cast<float>(++edits % 500), 0.0f, 2.0f};
        });
    // The middle node's time, as its field sets it once left: every later start time moves.
    const auto middleTime = [] {
        tool.trackDocument.tracks.current()->editNode(50000).time = 1.0f + 0.25f * static_cast<float>(++edits % 4);
        RecordTrackEdit(tool.trackDocument.history, tool.trackDocument.tracks);
    };
    AddEditCase("time of node 50000 of a 100000-node track", kMaxTrackNodes, middleTime);
    // The same on a track eased at its ends: the motion tables follow the edit too.
    AddEditCase("time of node 50000 of a 100000-node eased track", kMaxTrackNodes, middleTime, {}, true);
    // EDIT: the middle node takes the camera's pose, so the path moves there.
    AddEditCase(
        "EDIT of node 50000 of a 100000-node track", kMaxTrackNodes,
        [] {
            tool.trackDocument.tracks.current()->updateNodeFromCamera(50000, tool.cameraState.freeCamera);
            RecordTrackEdit(tool.trackDocument.history, tool.trackDocument.tracks);
        },
        [] {
            tool.cameraState.freeCamera.position = {50.0f, 1.0f + 0.5f * static_cast<float>(++edits % 4), 3.0f};
        });
    // The same in smooth turning, the camera turned a little each time: the turns about the node
    // follow it.
    AddEditCase(
        "EDIT of node 50000 of a 100000-node smooth-turning track", kMaxTrackNodes,
        [] {
            tool.trackDocument.tracks.current()->updateNodeFromCamera(50000, tool.cameraState.freeCamera);
            RecordTrackEdit(tool.trackDocument.history, tool.trackDocument.tracks);
        },
        [] {
            const float half = 0.1f * static_cast<float>(++edits % 4);
            tool.cameraState.freeCamera.position = {50.0f, 1.0f + half, 3.0f};
            tool.cameraState.freeCamera.orientation = {0.0f, 0.0f, std::sin(half), std::cos(half)};
        },
        false, {TrackTiming::Node, TrackCurve::Uniform, TrackTurn::Smooth});
    // The same in even timing: the node's move changes two segments' lengths, so every start
    // time after it moves.
    AddEditCase(
        "EDIT of node 50000 of a 100000-node even-timing track", kMaxTrackNodes,
        [] {
            tool.trackDocument.tracks.current()->updateNodeFromCamera(50000, tool.cameraState.freeCamera);
            RecordTrackEdit(tool.trackDocument.history, tool.trackDocument.tracks);
        },
        [] {
            tool.cameraState.freeCamera.position = {50.0f, 1.0f + 0.5f * static_cast<float>(++edits % 4), 3.0f};
        },
        false, {TrackTiming::Even, TrackCurve::Uniform, TrackTurn::Blend});

    for (int nodes : {1000, kMaxTrackNodes}) {
        for (bool on : {false, true}) {
            AddBenchCase({.name = std::string("overlay/scene path ") + (on ? "on" : "off") + ", " +
                                  std::to_string(nodes) + " nodes",
                          .prepare = [nodes, on] { PrepareScene(nodes, on); },
                          .call = SceneFrame,
                          .finish = ResetTool,
                          .warmupCalls = 10,
                          .countedCalls = 20,
                          .guarded = true});
        }
        AddBenchCase({.name = "overlay/scene path on, camera moving, " + std::to_string(nodes) + " nodes",
                      .prepare = [nodes] { PrepareScene(nodes, true); },
                      .call = SceneFrame,
                      .beforeCall =
                          [] {
                              // Back and forth over a few degrees, as a pad's nudges turn it: a
                              // new view every frame within the same stretch of the world.
                              ++turns;
                              AimCamera();
                          },
                      .finish = ResetTool,
                      .warmupCalls = 10,
                      .countedCalls = 20,
                      .guarded = true});
    }
    return true;
}();

}  // namespace
}  // namespace pexaro::bench
