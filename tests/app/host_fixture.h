// Common set-up for the frame driver and window procedure tests: the tool state they touch back
// at its start-up value, the host and the OS simulated, an 800 x 600 window at the screen
// origin with the cursor in its middle, and the overlay built as after the first frame.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "app/frame_driver.h"
#include "camera/free_camera.h"
#include "host/input_types.h"
#include "imgui.h"
#include "platform/simulated/simulated_platform.h"
#include "settings/tool_settings.h"
#include "simulated_host.h"
#include "tool_reset.h"
#include "tracks/track_player.h"
#include "ui/overlay.h"

namespace pexaro {

struct HostEndSceneCall {
    void* device;
    int padPollsSoFar;
    CursorPoint savedUiCursor;
    size_t nodesSoFar;
};

class HostFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        testing::ResetAllToolState(sim);
        sim.frameTime = 0.01f;
        SetWindowSize(800, 600);
        platform::Sim().cursor = {400, 300};
        SetupToolOverlay(tool, &device);  // as the first frame leaves it
    }

    void SetWindowSize(int32_t width, int32_t height) {
        platform::Sim().windowRect = {0, 0, width, height};
        tool.frameInput.windowWidth = width;
        tool.frameInput.windowHeight = height;
    }

    // The camera as the first ToggleCamera leaves it: start pose, enabled.
    void EnableCamera() {
        tool.cameraState.freeCamera.Reset(tool.cameraState.mode, tool.cameraState.gameCameraWorld);
        tool.cameraState.firstEnablePending = false;
        tool.cameraState.enabled = true;
    }

    // Two nodes ten seconds apart on the current track, taken from the free camera.
    void MakeTwoNodeTrack() {
        if (!tool.cameraState.enabled) EnableCamera();
        tool.trackDocument.tracks.addNode(tool.cameraState);
        tool.cameraState.freeCamera.position.x += 10.0f;
        tool.trackDocument.tracks.addNode(tool.cameraState);
        for (auto& node : tool.trackDocument.tracks.current()->nodes) node->time = 10.0f;
    }

    size_t NodeCount() {
        return tool.trackDocument.tracks.current() ? tool.trackDocument.tracks.current()->nodes.size() : 0;
    }
    float Elapsed() { return tool.trackDocument.tracks.current()->elapsed; }

    void SetPad(bool connected, uint16_t buttons = 0) {
        platform::Sim().padConnected = connected;
        platform::Sim().pad.Gamepad.wButtons = buttons;
    }

    int32_t Frame() {
        if (tool.overlayState.flags.uiVisible && tool.overlayState.flags.overlayReady) ProvideBackendFrameState();
        return EndSceneStep(tool, &device, &HostEndScene, this);
    }

    // What ImGui's Windows backends give the overlay before it draws: the font texture built
    // (the renderer's new frame) and the display size (the window backend's new frame).
    void ProvideBackendFrameState() {
        ImGuiIO& io = ImGui::GetIO();
        if (!io.Fonts->IsBuilt()) {
            unsigned char* pixels = nullptr;
            int width = 0, height = 0;
            io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
        }
        io.DisplaySize =
            ImVec2(static_cast<float>(tool.frameInput.windowWidth), static_cast<float>(tool.frameInput.windowHeight));
    }

    static int32_t HostEndScene(void* device, void* context) {
        auto* self = static_cast<HostFixture*>(context);
        self->endSceneCalls.push_back(
            {device, platform::Sim().pollGamepadCalls, self->tool.frameInput.savedUiCursor, self->NodeCount()});
        return self->endSceneResult;
    }

    ToolState& tool = Tool();
    testing::SimulatedHost sim;
    int device = 0;  // only its address is handed around
    std::vector<HostEndSceneCall> endSceneCalls;
    int32_t endSceneResult = 0;
};

}  // namespace pexaro
