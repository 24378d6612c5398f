// A node added by ADD NODE's action, or by its key with the overlay hidden, is one step that UNDO,
// REDO, Ctrl+Z and Ctrl+Y take back and forth to the exact bytes the track files would hold.
#include <bit>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/actions.h"
#include "app_ui_fixture.h"
#include "camera/free_camera.h"
#include "tracks/track_codec.h"
#include "tracks/track_files.h"
#include "tracks/track_history.h"
#include "tracks/track_player.h"
#include "ui/overlay.h"
#include "ui/overlay_ui.h"

namespace pexaro::testing {
namespace {

// Every track as its file would hold it, with its name, and which track is current.
struct TracksOnDisk {
    std::vector<std::string> names;
    std::vector<std::vector<uint8_t>> files;
    int32_t current = -1;
    bool operator==(const TracksOnDisk&) const = default;
};

class TrackHistoryTab : public AppUiTest {
  protected:
    TracksOnDisk Tracks() {
        TracksOnDisk out;
        for (const auto& track : trackPlayer.tracks) {
            out.names.push_back(track->name);
            out.files.push_back(EncodeTrack(*track));
        }
        out.current = trackPlayer.currentTrack;
        return out;
    }
    // Track 0 with three nodes at distinct poses, the camera on; the history starts empty.
    void Open() {
        StartOverlay();
        ui.Click("CAMERA");
        ui.Click("ENABLE");
        ui.Click("TRACKS");
        for (int i = 0; i < 3; ++i) {
            freeCamera.position = {10.0f * static_cast<float>(i), 1.0f, -2.0f * static_cast<float>(i)};
            freeCamera.fov = 40.0f + static_cast<float>(i);
            ui.Click("ADD NODE");
        }
        ui.Frame();
        trackHistory = TrackHistory{};
        trackHistory.latest = CopyTracks(trackPlayer);
    }
    size_t Steps() const { return trackHistory.undo.size(); }
};

struct EditCase {
    const char* name;
    std::function<void(UiDriver&)> edit;
};

TEST_F(TrackHistoryTab, AnAddedNodeIsOneStepThatUndoAndRedoTakeBackAndForth) {
    const EditCase cases[] = {
        {"add node",
         [this](UiDriver& ui) {
             freeCamera.position = {7, 7, 7};
             ui.Click("ADD NODE");
         }},
        {"add node by hotkey, overlay hidden",
         [this](UiDriver&) {
             overlayFlags.uiVisible = false;
             freeCamera.position = {8, 8, 8};
             RunAction(Action::AddCameraNode, ActionSource::Key);
             overlayFlags.uiVisible = true;
         }},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.name);
        ShutdownOverlay(overlayState);
        ResetToolState();
        Open();
        const TracksOnDisk before = Tracks();
        c.edit(ui);
        ui.Frame();
        const TracksOnDisk after = Tracks();
        ASSERT_NE(after, before);
        EXPECT_EQ(Steps(), 1u) << "one edit, one step";

        ui.Click("UNDO");
        EXPECT_EQ(Tracks(), before);
        EXPECT_EQ(Steps(), 0u);
        ui.Click("REDO");
        EXPECT_EQ(Tracks(), after);

        ui.MoveMouseAway();
        ui.PressKey(ImGuiKey_Z, ImGuiMod_Ctrl);
        EXPECT_EQ(Tracks(), before) << "Ctrl+Z";
        ui.PressKey(ImGuiKey_Y, ImGuiMod_Ctrl);
        EXPECT_EQ(Tracks(), after) << "Ctrl+Y";
        ui.PressKey(ImGuiKey_Z, ImGuiMod_Ctrl);
        ui.PressKey(ImGuiKey_Z, ImGuiMod_Ctrl | ImGuiMod_Shift);
        EXPECT_EQ(Tracks(), after) << "Ctrl+Shift+Z";
        EXPECT_EQ(Steps(), 1u) << "undo and redo add no steps of their own";
    }
}

}  // namespace
}  // namespace pexaro::testing
