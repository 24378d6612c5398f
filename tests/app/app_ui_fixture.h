// The overlay driven over the tool's own state, as the frame step drives it: each frame draws
// ToolOverlayContext(tool) and then runs the actions its buttons posted (RunButtonActions), and the
// first set-up installs the window procedure and makes the folders. For what a button's action
// or the app's set-up does; the ui suite checks the overlay on records of its own.
#pragma once
#include "app/frame_driver.h"
#include "app/tool_state.h"
#include "ui_driver.h"

namespace pexaro::testing {

class AppUiTest : public UiSession {
  protected:
    ToolState& tool = Tool();
    const OverlayContext context = ToolOverlayContext(tool);

    AppUiTest() {
        ui.context = &context;
        ui.afterFrame = [] { RunButtonActions(Tool()); };
    }
    void SetUp() override {
        ResetToolState();
        UiSession::SetUp();
    }
    const OverlayContext& Context() const override { return context; }
    void Setup(void* device) override { SetupToolOverlay(tool, device); }

    // The tool camera switched on from the CAMERA tab, back on TRACKS.
    void EnableCamera() {
        ui.Click("CAMERA");
        ui.Click("ENABLE");
        ui.Click("TRACKS");
    }
    // The camera on, then `count` nodes added from TRACKS.
    void RecordNodes(int count) {
        EnableCamera();
        for (int i = 0; i < count; ++i) ui.Click("ADD NODE");
    }
};

}  // namespace pexaro::testing
