// Undo and redo driven from the TRACKS tab: every kind of track edit is one step that UNDO, REDO,
// Ctrl+Z and Ctrl+Y take back and forth to the exact bytes the track files would hold (a node
// added by ADD NODE's or a key's action: tests/app/track_history_actions_test.cpp).
#include <bit>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "camera/free_camera.h"
#include "overlay_tabs.h"
#include "tracks/track_codec.h"
#include "tracks/track_files.h"
#include "tracks/track_history.h"
#include "tracks/track_player.h"
#include "ui/overlay.h"
#include "ui/overlay_ui.h"
#include "ui_driver.h"

namespace pexaro::testing {
namespace {

// Starts a test with three nodes already on Track 0 and an empty history, so the steps counted
// afterwards come from the test's own edits and not from the setup.
class TrackHistoryTab : public UiTest {
  protected:
    TracksOnDisk Tracks() const { return TracksOf(trackPlayer); }
    // Track 0 with three nodes at distinct poses, the camera on; the history starts empty.
    void Open() {
        StartOverlay();
        EnableCamera();
        ui.Click("TRACKS");
        AddNodesAtDistinctPoses(freeCamera, 3, [this] { AddNode(); });
        // Drawn before the reset, so any step this frame records for the added nodes is thrown
        // away with it.
        ui.Frame();
        // A fresh history also has a fresh `latest`, so the copy of the current tracks has to be
        // put in after this line; set earlier, it would be wiped.
        trackHistory = TrackHistory{};
        trackHistory.latest = CopyTracks(trackPlayer);
    }
    size_t Steps() const { return trackHistory.undo.size(); }
};

// An ASSERT inside an edit returns from that lambda alone; the loop still goes on to check the
// step.
struct EditCase {
    const char* name;
    std::function<void(UiDriver&)> edit;
};

TEST_F(TrackHistoryTab, EveryEditIsOneStepThatUndoAndRedoTakeBackAndForth) {
    const EditCase cases[] = {
        {"remove node",
         [this](UiDriver& ui) {
             ui.Click(NodeListLabel(2));
             ui.Click("REMOVE NODE");
         }},
        {"move up",
         [this](UiDriver& ui) {
             ui.Click(NodeListLabel(3));
             ui.Click("MOVE UP");
         }},
        {"move down",
         [this](UiDriver& ui) {
             ui.Click(NodeListLabel(1));
             ui.Click("MOVE DOWN");
         }},
        {"edit from camera",
         [this](UiDriver& ui) {
             // The camera has to leave the node's pose first, because EDIT at an unchanged pose
             // records no step.
             freeCamera.position = {-5, 6, -7};
             ui.Click(NodeListLabel(2));
             ui.Click("EDIT");
         }},
        {"node time typed",
         [this](UiDriver& ui) {
             ui.Click(NodeListLabel(1));
             ui.Type("##nodeTime", "2.25");
         }},
        {"game speed stepped",
         [this](UiDriver& ui) {
             ui.Click(NodeListLabel(3));
             // Both number fields have a "+" button, so it is looked up by the field it follows.
             ui.Click(*ui.FindAfter("##nodeSpeed", "+"));
         }},
        {"add track", [this](UiDriver& ui) { ui.Click("ADD TRACK"); }},
        {"remove track",
         [this](UiDriver& ui) {
             ui.Click("REMOVE TRACK");
             ui.Click("Yes", "Remove track");
         }},
        {"load",
         [this](UiDriver& ui) {
             // Gives the dialog exactly one file to offer; the new name also makes the loaded
             // track differ from what was there.
             ASSERT_EQ(saveCurrentTrack(trackPlayer, "saved"), nullptr);
             ui.Click("LOAD");
             ui.WaitFor("Load", "Load");
             ui.Frame();
             const std::vector<UiItem> files = ui.ItemsInChild("Load", "##LoadTracksListBox");
             ASSERT_EQ(files.size(), 1u);
             ui.Click(files[0]);
             const UiItem* button = nullptr;  // the dialog's window is an item named "Load" too
             for (const UiItem& item : ui.items)
                 if (item.window == "Load" && item.label == "Load") button = &item;
             ASSERT_NE(button, nullptr);
             // The pointer reaches into `ui.items`, so the click gets a copy, which stays valid
             // even if its frames refill that list.
             ui.Click(UiItem(*button));
         }},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Restarting for each case keeps one edit's tracks, selection and steps out of the next.
        ShutdownOverlay(overlayState);
        ResetRecords();
        Open();
        const TracksOnDisk before = Tracks();
        c.edit(ui);
        ui.Frame();
        ExpectOneUndoableStep(ui, trackPlayer, trackHistory, before);
    }
}

TEST_F(TrackHistoryTab, ChangesThatChangeNothingLeaveNoStep) {
    Open();
    ui.Click(NodeListLabel(3));
    ui.Click("EDIT");  // the camera is still where node 3 was added
    EXPECT_EQ(Steps(), 0u) << "EDIT at the node's own pose";
    ui.Click(NodeListLabel(2));
    ui.Type("##nodeTime", "5");  // the value it already had
    EXPECT_EQ(Steps(), 0u) << "the same time typed";
    ui.Click("PREVIEW");
    EXPECT_EQ(Steps(), 0u) << "PREVIEW";
    ui.Click("ADD TRACK");
    // A real edit in between shows that the count does move, so the checks for no change around it
    // mean something.
    ASSERT_EQ(Steps(), 1u);
    ui.Click("##CameraTrack");
    ui.Click("Track 0");
    EXPECT_EQ(Steps(), 1u) << "choosing a track";
    Play();  // what PLAY's action runs
    ui.Frames(3);
    Stop();
    ui.Frame();
    EXPECT_EQ(Steps(), 1u) << "playing";
    ui.Click("UNDO");
    ui.Frame();
    EXPECT_EQ(trackPlayer.tracks.size(), 1u) << "the one step was ADD TRACK";
    EXPECT_TRUE(ui.Get("UNDO").disabled);
}

TEST_F(TrackHistoryTab, ATypedValueIsOneStepWhenItsFieldIsLeft) {
    Open();
    ui.Click(NodeListLabel(1));
    ui.Click("##nodeTime");
    // Selects the old text, so the typed characters replace it.
    ui.PressKey(ImGuiKey_A, ImGuiMod_Ctrl);
    for (ImGuiKey key : {ImGuiKey_1, ImGuiKey_2, ImGuiKey_Period, ImGuiKey_5}) {
        // The digit keys are consecutive, so ImGuiKey_2 gives '0' + 2, which is '2'; the four keys
        // spell 12.5.
        const char typed[] = {static_cast<char>(key == ImGuiKey_Period ? '.' : '0' + (key - ImGuiKey_0)), 0};
        ImGui::GetIO().AddInputCharactersUTF8(typed);
        ui.Frame();
        ui.Frame();
    }
    EXPECT_EQ(trackPlayer.current()->nodes[0]->time, 12.5f) << "the value follows the typing";
    EXPECT_EQ(Steps(), 0u) << "nothing recorded while the field is being typed in";
    ui.PressKey(ImGuiKey_Z, ImGuiMod_Ctrl);
    // Rules out just the history's undo, which would bring back 5; what the text box itself
    // restores is left open.
    EXPECT_NE(trackPlayer.current()->nodes[0]->time, 5.0f) << "Ctrl+Z in a field is the field's own";
    EXPECT_EQ(Steps(), 0u);

    ui.MoveMouseAway();
    ui.Click(NodeListLabel(2));  // leaves the field
    // The values passed on the way, such as 1 and 12, leave no steps of their own: one UNDO goes
    // from the end of the typing straight back to 5.
    EXPECT_EQ(Steps(), 1u);
    ui.Click("UNDO");
    EXPECT_EQ(trackPlayer.current()->nodes[0]->time, 5.0f);
}

TEST_F(TrackHistoryTab, ANewEditDropsTheRedoStepsAndPlaybackHoldsTheHistory) {
    Open();
    ui.Click("ADD TRACK");
    ui.Click("ADD TRACK");
    // Leaves Track 0 and Track 1, with one step to undo and one to redo.
    ui.Click("UNDO");
    ui.Frame();
    EXPECT_FALSE(ui.Get("REDO").disabled);
    ui.Click("##CameraTrack");
    ui.Click("Track 0");
    ui.Click(NodeListLabel(3));
    ui.Click("REMOVE NODE");
    ui.Frame();
    EXPECT_TRUE(ui.Get("REDO").disabled) << "the undone ADD TRACK is gone";
    EXPECT_TRUE(trackHistory.redo.empty());

    // The selection of a node the undone state lacks is dropped.
    ui.Click("UNDO");
    ui.Click("##CameraTrack");
    ui.Click("Track 0");
    ASSERT_EQ(trackPlayer.current()->nodes.size(), 3u);
    ui.Click(NodeListLabel(3));
    ui.Click("REDO");
    // REDO takes node 3 away again, so the selected position 2 would lie past the end of the two
    // nodes left.
    EXPECT_EQ(selectedNodeIndex, -1);

    Play();
    ui.Frame();
    ASSERT_TRUE(trackPlayer.playing);
    EXPECT_TRUE(ui.Get("UNDO").disabled);
    const TracksOnDisk playing = Tracks();
    ui.PressKey(ImGuiKey_Z, ImGuiMod_Ctrl);
    // The shortcut is tried as well as the button, since a greyed button alone does not show that
    // the key is held back.
    EXPECT_EQ(Tracks(), playing);
    EXPECT_TRUE(trackPlayer.playing);
}

}  // namespace
}  // namespace pexaro::testing
