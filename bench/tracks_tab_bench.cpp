// Cost of one overlay frame with the TRACKS tab open, by the length of the current track: the
// node list draws only the rows in view, so 100 and 100,000 nodes should cost the same.
#include <benchmark/benchmark.h>

#include <memory>

#include "camera/free_camera.h"
#include "host/tool_state.h"
#include "imgui.h"
#include "settings/tool_settings.h"
#include "tracks/track_player.h"
#include "ui/overlay_ui.h"

namespace {

using namespace pexaro;

void BM_TracksTabFrame(benchmark::State& state) {
    ResetToolState();
    ResetTrackPlayer();
    ResetOverlayUi();
    toolSettings = ToolSettings{};
    CameraTrack& track = *trackPlayer.current();
    track.mode = cameraMode;
    for (int64_t i = 1; i <= state.range(0); ++i) {
        auto node = std::make_unique<CameraNode>();
        node->number = static_cast<int32_t>(i);
        track.nodes.push_back(std::move(node));
    }
    selectedNodeIndex = 3;

    ImGuiContext* context = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(1280, 720);
    io.DeltaTime = 1.0f / 60.0f;
    io.Fonts->AddFontDefault();
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);

    for (auto _ : state) {
        ImGui::NewFrame();
        ImGui::SetNextWindowSize(ImVec2(700, 450));
        ImGui::Begin(kMainWindowName);
        DrawTracksTab();
        ImGui::End();
        ImGui::Render();
        benchmark::DoNotOptimize(ImGui::GetDrawData()->TotalVtxCount);
    }
    ImGui::DestroyContext(context);
    ResetTrackPlayer();
}
BENCHMARK(BM_TracksTabFrame)->Arg(100)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace
