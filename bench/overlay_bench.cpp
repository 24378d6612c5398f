// Cost of the overlay: one frame of each tab drawn headless (real Dear ImGui, no renderer), Dear
// ImGui's own demo window in the same context as the yardstick, and the first frame after a
// device reset, which keeps the context and its fonts.
#include <functional>
#include <string>
#include <utility>

#include "app/frame_driver.h"
#include "bench_cases.h"
#include "camera/free_camera.h"
#include "host/input_types.h"
#include "imgui.h"
#include "settings/tool_settings.h"
#include "tracks/track_player.h"
#include "ui/overlay.h"
#include "ui/overlay_ui.h"
#include "ui/scene_path.h"
#include "ui/track_view.h"

namespace pexaro::bench {
namespace {

int device = 0;  // stands in for the IDirect3DDevice9

// What the Win32 and DX9 backends do at their new-frame calls, then the overlay's own frame.
void OverlayFrame() {
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(1280.0f, 720.0f);
    io.DeltaTime = 1.0f / 60.0f;
    DrawOverlayFrame(ToolOverlayContext(tool), ScenePathView{});
}

void PrepareOverlay(int32_t tab) {
    ResetTool();
    tool.toolSettings.uiScale = 1.0f;
    tool.overlayState.flags.uiVisible = true;
    tool.cameraState.enabled = true;
    tool.overlayState.flags.currentTab = tab;
    SetupToolOverlay(tool, &device);
    // The mouse rests over the window, so hover tests run as they do for a player.
    ImGui::GetIO().AddMousePosEvent(300.0f, 200.0f);
}

// A track of `nodes` nodes, the middle one selected, then the TRACKS tab.
void PrepareTracksTab(int nodes) {
    PrepareOverlay(kTracksTab);
    for (int i = 0; i < nodes; ++i) {
        tool.cameraState.freeCamera.Move(1.0f, 0.0f, tool.cameraState.mode);
        tool.trackDocument.tracks.addNode(tool.cameraState);
    }
    tool.overlayState.selectedNodeIndex = nodes / 2;
}

// The Path view window alone (its Plan tab, the one shown first), in a frame of its own.
void PathViewFrame() {
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(1280.0f, 720.0f);
    io.DeltaTime = 1.0f / 60.0f;
    ImGui::NewFrame();
    DrawTrackViewWindow(ToolOverlayContext(tool));
    ImGui::Render();
}

void DemoFrame() {
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(1280.0f, 720.0f);
    io.DeltaTime = 1.0f / 60.0f;
    ImGui::NewFrame();
    ImGui::ShowDemoWindow();
    ImGui::Render();
}

// One overlay frame case: ten frames to settle, twenty counted, guarded against the baseline.
void AddOverlayCase(std::string name, std::function<void()> prepare, std::function<void()> call) {
    AddBenchCase({.name = std::move(name),
                  .prepare = std::move(prepare),
                  .call = std::move(call),
                  .finish = ResetTool,
                  .warmupCalls = 10,
                  .countedCalls = 20,
                  .guarded = true});
}

const bool registered = [] {
    const char* tabs[] = {"CAMERA", "TRACKS", "MISC", "KEYS", "ABOUT"};
    for (int32_t tab : {kCameraTab, kMiscTab, kKeysTab, kAboutTab})
        AddOverlayCase(
            std::string("overlay/") + tabs[tab] + " tab", [tab] { PrepareOverlay(tab); }, OverlayFrame);
    // More node counts go in this list; the guard takes those it has a baseline for. The node
    // list draws only the rows in view, so the longest track the tool allows costs as a short one.
    for (int nodes : {50, 100, 1000, kMaxTrackNodes}) {
        AddOverlayCase(
            "overlay/TRACKS tab, " + std::to_string(nodes) + " nodes", [nodes] { PrepareTracksTab(nodes); },
            OverlayFrame);
    }
    AddOverlayCase(
        "overlay/path view, plan of 1000 nodes", [] { PrepareTracksTab(1000); }, PathViewFrame);
    AddOverlayCase(
        "overlay/Dear ImGui demo window", [] { PrepareOverlay(kCameraTab); }, DemoFrame);
    // Reset, then the next EndScene: the set-up only measures the window again, and the frame
    // is drawn by the context from before the reset.
    AddBenchCase({.name = "overlay/first frame after a device reset",
                  .prepare = [] { PrepareOverlay(kCameraTab); },
                  .call =
                      [] {
                          SetupToolOverlay(tool, &device);
                          OverlayFrame();
                      },
                  .beforeCall =
                      [] {
                          ResetStep(
                              tool, &device, nullptr, [](void*, void*, void*) { return 0; }, nullptr);
                      },
                  .finish = ResetTool,
                  .warmupCalls = 2,
                  .countedCalls = 5,
                  .guarded = true});
    return true;
}();

}  // namespace
}  // namespace pexaro::bench
