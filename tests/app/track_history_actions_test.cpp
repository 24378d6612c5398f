// A node added by ADD NODE's action, or by its key with the overlay hidden, is one step that UNDO,
// REDO, Ctrl+Z and Ctrl+Y take back and forth to the exact bytes the track files would hold (the
// overlay's own edits: tests/ui/track_history_test.cpp).
#include <functional>

#include "app/actions.h"
#include "app_ui_fixture.h"
#include "camera/free_camera.h"
#include "overlay_tabs.h"
#include "tracks/track_history.h"
#include "tracks/track_player.h"
#include "ui/overlay.h"

namespace pexaro::testing {
namespace {

class TrackHistoryTab : public AppUiTest {
  protected:
    // Track 0 with three nodes at distinct poses, the camera on; the history starts empty.
    void Open() {
        StartOverlay();
        EnableCamera();
        AddNodesAtDistinctPoses(tool.cameraState.freeCamera, 3, [this] { ui.Click("ADD NODE"); });
        ui.Frame();
        tool.trackDocument.history = TrackHistory{};
        tool.trackDocument.history.latest = CopyTracks(tool.trackDocument.tracks);
    }
};

TEST_F(TrackHistoryTab, AnAddedNodeIsOneStepThatUndoAndRedoTakeBackAndForth) {
    const struct {
        const char* name;
        std::function<void()> edit;
    } cases[] = {
        {"add node",
         [this] {
             tool.cameraState.freeCamera.position = {7, 7, 7};
             ui.Click("ADD NODE");
         }},
        {"add node by hotkey, overlay hidden",
         [this] {
             tool.overlayState.flags.uiVisible = false;
             tool.cameraState.freeCamera.position = {8, 8, 8};
             RunAction(tool, Action::AddCameraNode, ActionSource::Key);
             tool.overlayState.flags.uiVisible = true;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ShutdownOverlay(tool.overlayState);
        ResetToolState();
        Open();
        const TracksOnDisk before = TracksOf(tool.trackDocument.tracks);
        c.edit();
        ui.Frame();
        ExpectOneUndoableStep(ui, tool.trackDocument.tracks, tool.trackDocument.history, before);
    }
}

}  // namespace
}  // namespace pexaro::testing
