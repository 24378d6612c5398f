// The TRACKS tab driven the way a player does: the command grid and its disabled states, the
// node list and node buttons, the node fields, the track selector and the Remove-track dialog.
#include <cstdio>
#include <string>
#include <vector>

#include "camera/free_camera.h"
#include "host/input_types.h"
#include "track_nodes.h"
#include "tracks/track_files.h"
#include "tracks/track_player.h"
#include "ui/overlay.h"
#include "ui/overlay_ui.h"
#include "ui_driver.h"

namespace pexaro::testing {
namespace {

// Packed with red in the lowest byte and alpha in the highest, the order in which the snapshot
// pixels are taken apart further down too.
constexpr uint32_t kRed = 0xFF0000FF;
// The name of the track's mode follows this in the drawn line, so the tests look for it as a
// beginning and check the ending apart.
constexpr const char* kMismatch = "Camera mode does not match! Intended mode:";

// Every control of the tab, in drawing order.
const char* const kControls[] = {"PLAY",         "STOP",          "ADD NODE",     "REMOVE NODE",   "ADD TRACK",
                                 "REMOVE TRACK", "SAVE",          "LOAD",         "##CameraTrack", "MOVE UP",
                                 "MOVE DOWN",    "PREVIEW",       "EDIT",         "##nodeTime",    "##nodeSpeed",
                                 "##nodeEase",   "##trackTiming", "##trackCurve", "##trackTurn"};

// Clicks go through the real tab, but the actions that buttons post are not carried out here. A
// test first checks the posted action with Press, then calls the helper that does its work, such
// as AddNode, Play or Stop.
class TracksTab : public UiTest {
  protected:
    void Open(float uiScale = 1.0f) { OpenTab("TRACKS", uiScale); }
    // What ENABLE's and ADD NODE's actions leave (their clicks post them: ActionButtons...).
    void EnableCamera() {
        UiTest::EnableCamera();
        // Disabled states are read from the last frame drawn, so one more is needed before the tab
        // shows the camera as on.
        ui.Frame();
    }
    void AddNodes(int count) {
        // Adds the nodes directly, without a click, so it works whichever tab controls are greyed;
        // the single frame afterwards lets the list catch up.
        for (int i = 0; i < count; ++i) AddNode();
        ui.Frame();
    }
    // A click on an action's button posts that action and nothing else.
    void Press(const char* label, Action action) {
        ui.Click(label);
        // Comparing with a list of one fails both when nothing was posted and when a second action
        // came along. Taking the actions also empties the record for the next press.
        EXPECT_EQ(TakeActions(), std::vector<Action>{action}) << label;
    }
    // The window itself is among the driver's items, under its own name.
    ImRect Window() const { return ui.Get(kMainWindowName).rect; }

    // Which node entries are drawn highlighted (mouse kept away so hovering does not count).
    std::vector<bool> Highlighted() {
        // A hovered entry has a background of its own, which the pixel test below could not tell
        // from a selection.
        ui.MoveMouseAway();
        const Image image = ui.Snapshot();
        std::vector<bool> lit;
        for (const UiItem& item : ui.NodeEntries()) {
            // Right of the text, where only the entry's background shows; the list box is black.
            lit.push_back(image.AtScreen(item.rect.Max.x - 3, item.rect.GetCenter().y) != 0xFF000000u);
        }
        return lit;
    }
    // Needs a current track. Once the last one has been removed, tests look at
    // `trackPlayer.tracks` instead.
    CameraTrack& Current() { return *trackPlayer.current(); }
};

TEST_F(TracksTab, AtStartUpOnlyTheTrackListCommandsAreLive) {
    Open();
    ASSERT_EQ(trackPlayer.tracks.size(), 1u);
    EXPECT_EQ(Current().name, "Track 0");
    EXPECT_TRUE(ui.HasText("Track 0")) << "the selector shows the current track";
    EXPECT_TRUE(ui.NodeLabels().empty());
    EXPECT_FALSE(ui.HasText(kMismatch));

    for (const char* control : kControls) {
        // The "##track" prefix covers the timing, curve and turn choices. It does not match
        // "##CameraTrack", which is therefore named by itself. A control missing from this
        // condition must be greyed, so the loop checks both directions.
        const bool live = std::string(control) == "ADD TRACK" || std::string(control) == "REMOVE TRACK" ||
                          std::string(control) == "SAVE" || std::string(control) == "LOAD" ||
                          std::string(control) == "##CameraTrack" || std::string(control).starts_with("##track");
        EXPECT_EQ(ui.Disabled(control), !live) << control;
    }
    EXPECT_TRUE(ui.FindAfter("##nodeTime", "+")->disabled) << "the field's step buttons too";

    // ADD NODE waits for the camera.
    ui.Click("ADD NODE");
    EXPECT_TRUE(TakeActions().empty()) << "a greyed ADD NODE posts nothing";
    EnableCamera();
    EXPECT_FALSE(ui.Disabled("ADD NODE"));
    Press("ADD NODE", Action::AddCameraNode);
    EXPECT_TRUE(Current().nodes.empty()) << "the node is the action's to add";
    // Stands in for the posted action, which Press has taken but not run.
    AddNode();
    EXPECT_EQ(Current().nodes.size(), 1u);
    EXPECT_EQ(Current().mode, CameraMode::Free) << "the first node binds the track to the mode";
    ui.Frame();
    EXPECT_FALSE(ui.Disabled("PLAY")) << "offered from the first node on";
}

TEST_F(TracksTab, ModeMismatchShowsARedLineAndStopsNodeCapture) {
    Open();
    EnableCamera();
    // Measured while no message is shown, to compare with the same button once the red line is
    // there.
    const float gridTop = ui.Get("PLAY").rect.Min.y;
    // The first node binds a track to the mode in force, so adding both in this mode and then
    // going back to Free produces the mismatch.
    cameraMode = CameraMode::LookAtCar;
    AddNodes(2);
    // With a node selected and the camera on, the mismatch is the one reason left for PREVIEW and
    // EDIT to be greyed.
    ui.Click(NodeListLabel(1));
    cameraMode = CameraMode::Free;
    ui.Frame();

    const TextRun* line = ui.FindText(kMismatch);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->colour, kRed);
    EXPECT_TRUE(line->text.starts_with(kMismatch)) << line->text;
    EXPECT_TRUE(line->text.ends_with(" Look at car")) << "both parts red, on one line: " << line->text;
    for (const char* control : {"ADD NODE", "PREVIEW", "EDIT"}) EXPECT_TRUE(ui.Disabled(control)) << control;
    EXPECT_FALSE(ui.Disabled("PLAY"));
    EXPECT_EQ(ui.Get("PLAY").rect.Min.y, gridTop) << "the line takes the place of the empty one";

    ui.Click("ADD NODE");
    EXPECT_TRUE(TakeActions().empty()) << "a greyed ADD NODE posts nothing";

    // A fresh track is bound to no mode: no line, and it takes nodes in the mode in force.
    ui.Click("ADD TRACK");
    ui.Frame();
    EXPECT_FALSE(ui.HasText(kMismatch));
    EXPECT_FALSE(ui.Disabled("ADD NODE"));

    // The mode is changed before Track 0 is chosen, so the two agree by the time the frame that is
    // checked is drawn.
    cameraMode = CameraMode::LookAtCar;
    ui.Click("##CameraTrack");
    ui.Click("Track 0");
    ui.Frame();
    EXPECT_FALSE(ui.HasText(kMismatch)) << "back in the track's own mode";
    EXPECT_FALSE(ui.Disabled("PREVIEW"));
}

TEST_F(TracksTab, LayoutFollowsTheScale) {
    // A picture tall enough for the whole tab at both scales (a shorter one holds the window to it).
    ui.displaySize = ImVec2(1920.0f, 1200.0f);
    for (float s : {1.0f, 1.5f}) {
        SCOPED_TRACE(s);
        // The scale is handed over when the tab is opened, so the overlay has to be started anew
        // for the second one.
        ShutdownOverlay(overlayState);
        ResetRecords();
        Open(s);
        // Positions are taken relative to the window's corner, so the checks hold wherever the
        // window stands on the screen.
        const ImVec2 origin = Window().Min;
        const ImRect list = ui.ChildRect(kMainWindowName, "##NodesListBox");
        EXPECT_FLOAT_EQ(list.Min.x - origin.x, 8.0f * s);
        EXPECT_FLOAT_EQ(list.Min.y - origin.y, 180.0f * s);
        EXPECT_FLOAT_EQ(list.GetWidth(), 200.0f * s);
        EXPECT_FLOAT_EQ(list.GetHeight(), 200.0f * s);
        const char* nodeButtons[] = {"MOVE UP", "MOVE DOWN", "PREVIEW", "EDIT"};
        for (int i = 0; i < 4; ++i) {
            const ImRect button = ui.Get(nodeButtons[i]).rect;
            EXPECT_FLOAT_EQ(button.Min.x - origin.x, 220.0f * s) << nodeButtons[i];
            // The rows are 40 units apart. EDIT, with i = 3, starts at 180 + 120 = 300 at scale 1
            // and at 450 at scale 1.5. The buttons are 30 high, which leaves a gap of 10 units.
            EXPECT_FLOAT_EQ(button.Min.y - origin.y, (180.0f + 40.0f * i) * s) << nodeButtons[i];
        }
        for (const char* control : {"PLAY", "REMOVE TRACK", "SAVE", "LOAD", "MOVE UP"}) {
            EXPECT_FLOAT_EQ(ui.Get(control).rect.GetWidth(), 120.0f * s) << control;
            EXPECT_FLOAT_EQ(ui.Get(control).rect.GetHeight(), 30.0f * s) << control;
        }
        EXPECT_FLOAT_EQ(ui.Get("##CameraTrack").rect.GetWidth(), 120.0f * s);
        // The grid: row 1 across the five columns, REMOVE TRACK, SAVE and LOAD stacked in the last.
        const ImRect play = ui.Get("PLAY").rect, addTrack = ui.Get("ADD TRACK").rect;
        EXPECT_EQ(addTrack.Min.y, play.Min.y);
        EXPECT_GT(addTrack.Min.x, ui.Get("REMOVE NODE").rect.Max.x);
        EXPECT_EQ(ui.Get("REMOVE TRACK").rect.Min.x, addTrack.Min.x);
        // The comparison is strict, so stacked controls that merely touch fail as well as those
        // that overlap.
        EXPECT_GT(ui.Get("REMOVE TRACK").rect.Min.y, addTrack.Max.y);
        EXPECT_GT(ui.Get("SAVE").rect.Min.y, ui.Get("REMOVE TRACK").rect.Max.y);
        EXPECT_GT(ui.Get("LOAD").rect.Min.y, ui.Get("SAVE").rect.Max.y);
        EXPECT_GT(ui.Get("##CameraTrack").rect.Min.y, ui.Get("LOAD").rect.Max.y);

        for (const UiItem& item : ui.items) {
            // The window is an item of its own and is skipped along with the items of other
            // windows.
            if (item.window != kMainWindowName || item.label == kMainWindowName) continue;
            EXPECT_TRUE(Window().Contains(item.rect)) << item.label << " sticks out of the window";
        }
    }
}

TEST_F(TracksTab, NodeListShowsLabelsAndTheSelectionMovesWithTheNode) {
    Open();
    EnableCamera();
    AddNodes(3);
    EXPECT_EQ(ui.NodeLabels(), (std::vector<std::string>{NodeListLabel(1), NodeListLabel(2), NodeListLabel(3)}));
    EXPECT_STREQ(Current().nodes[0]->label, "1) Time=5.00, Speed=1.00");
    EXPECT_EQ(Highlighted(), (std::vector<bool>{false, false, false}));

    ui.Click(NodeListLabel(1));
    // Positions count from 0 while node numbers count from 1. The number stays with the node when
    // it moves, which is how the label lists below show the order.
    EXPECT_EQ(selectedNodeIndex, 0);
    EXPECT_TRUE(ui.Disabled("MOVE UP")) << "the first node cannot go up";
    EXPECT_FALSE(ui.Disabled("MOVE DOWN"));
    EXPECT_EQ(Highlighted(), (std::vector<bool>{true, false, false}));

    ui.Click("MOVE DOWN");
    ui.Frame();
    EXPECT_EQ(ui.NodeLabels(), (std::vector<std::string>{NodeListLabel(2), NodeListLabel(1), NodeListLabel(3)}));
    EXPECT_EQ(selectedNodeIndex, 1) << "node 1 stays selected";
    EXPECT_EQ(Highlighted(), (std::vector<bool>{false, true, false}));

    ui.Click("MOVE DOWN");
    ui.Frame();
    EXPECT_EQ(ui.NodeLabels(), (std::vector<std::string>{NodeListLabel(2), NodeListLabel(3), NodeListLabel(1)}));
    EXPECT_EQ(selectedNodeIndex, 2);
    EXPECT_TRUE(ui.Disabled("MOVE DOWN")) << "the last node cannot go down";
    EXPECT_FALSE(ui.Disabled("MOVE UP"));

    // Node 1 goes from position 2 back to position 1, between nodes 2 and 3.
    ui.Click("MOVE UP");
    // MOVE DOWN is drawn after the press, so on that very frame it already sees the middle node
    // selected and is live again.
    EXPECT_FALSE(ui.Disabled("MOVE DOWN"));
    ui.Frame();
    EXPECT_EQ(ui.NodeLabels(), (std::vector<std::string>{NodeListLabel(2), NodeListLabel(1), NodeListLabel(3)}));
    EXPECT_EQ(selectedNodeIndex, 1);

    ui.Click("REMOVE NODE");
    ui.Frame();
    // The remaining nodes keep their numbers 2 and 3; removing one does not renumber the rest.
    EXPECT_EQ(ui.NodeLabels(), (std::vector<std::string>{NodeListLabel(2), NodeListLabel(3)}));
    EXPECT_EQ(selectedNodeIndex, -1);
    EXPECT_TRUE(ui.Disabled("REMOVE NODE"));
    EXPECT_EQ(Highlighted(), (std::vector<bool>{false, false}));
}

// A button of the tab changes no track under the frame that draws it: it posts its edit, which
// the frame step hands the document after the frame, in the order the edits were posted.
TEST_F(TracksTab, NodeButtonsPostEditsThatRunAfterTheFrame) {
    Open();
    EnableCamera();
    AddNodes(3);
    ui.Click(NodeListLabel(2));
    // Adding the nodes may have recorded steps of its own, so the later checks count from here
    // instead of from zero.
    const size_t steps = trackHistory.undo.size();
    // This hook is what normally works off the queue after a frame. Without it the requests of
    // several clicks pile up and can be looked at one by one.
    ui.afterFrame = nullptr;  // the frames post, nothing runs the queue
    ui.Click("MOVE UP");
    ASSERT_EQ(overlayState.requests.count, 1);
    const OverlayRequest& posted = overlayState.requests.items[0];
    EXPECT_EQ(posted.kind, RequestKind::Edit);
    EXPECT_EQ(posted.edit.kind, TrackEditKind::MoveNodeUp);
    EXPECT_EQ(posted.edit.track, trackPlayer.currentTrack);
    // Node 2 stands at position 1; the request carries the position, not the number.
    EXPECT_EQ(posted.edit.node, 1);
    EXPECT_EQ(Current().nodes[1]->number, 2) << "the node has not moved yet";
    ui.Click("REMOVE NODE");
    ASSERT_EQ(overlayState.requests.count, 2);
    EXPECT_EQ(overlayState.requests.items[1].edit.kind, TrackEditKind::RemoveNode);
    // The press on MOVE UP moved the selection to 0 at once, although the nodes still stand as
    // before. By the time this request runs, node 2 will be at position 0. Had the request carried
    // the old position 1, node 1 would be removed instead.
    EXPECT_EQ(overlayState.requests.items[1].edit.node, 0) << "the selection moved with the node";
    EXPECT_EQ(Current().nodes.size(), 3u);
    EXPECT_EQ(trackHistory.undo.size(), steps);

    // Runs both requests in the order posted: 1, 2, 3 becomes 2, 1, 3, and taking out position 0
    // leaves 1, 3. In the opposite order the outcome would differ, so the checks below also prove
    // the order.
    RunEdits();
    EXPECT_EQ(overlayState.requests.count, 0);
    ASSERT_EQ(Current().nodes.size(), 2u);
    EXPECT_EQ(Current().nodes[0]->number, 1) << "moved up, then removed: node 2 went";
    EXPECT_EQ(Current().nodes[1]->number, 3);
    EXPECT_EQ(trackHistory.undo.size(), steps + 2) << "one step each";
}

// A long track lists only the entries in sight; the wheel scrolls to the others, which select as
// any entry does.
TEST_F(TracksTab, ALongNodeListLaysOutOnlyWhatItShows) {
    Open();
    // Puts the nodes straight into the track, so neither the camera nor 300 separate additions are
    // needed.
    PushDefaultNodes(Current(), 300);
    ui.Frames(2);
    const std::vector<std::string> first = ui.NodeLabels();
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first.front(), NodeListLabel(1));
    EXPECT_LT(first.size(), 20u);

    // The wheel scrolls whatever is under the mouse, so the pointer has to be over the list first.
    ui.MoveMouse(ui.ChildRect(kMainWindowName, "##NodesListBox").GetCenter());
    // The limit of 200 turns keeps the test from hanging if the list does not scroll; the ASSERT
    // after the loop then reports it.
    for (int i = 0; i < 200 && ui.NodeLabels().back() != NodeListLabel(300); ++i) {
        ImGui::GetIO().AddMouseWheelEvent(0.0f, -5.0f);
        ui.Frame();
    }
    ASSERT_EQ(ui.NodeLabels().back(), NodeListLabel(300));
    EXPECT_LT(ui.NodeLabels().size(), 20u);
    ui.Click(ui.NodeEntries().back());
    // Node 300 is the last of fewer than 20 rows drawn, yet the click must give its position in
    // the whole track.
    EXPECT_EQ(selectedNodeIndex, 299);
}

TEST_F(TracksTab, LabelsThatDoNotFitAreCutAndRepeatedNumbersStaySeparate) {
    Open();
    EnableCamera();
    AddNodes(2);
    // A float near this size can only hold multiples of 8192, so the value becomes 123456790528,
    // as the expected label shows. That label is cut to 31 characters, the three dots included.
    Current().editNode(0).time = 123456789012.0f;
    // Gives both nodes the same number and, once the times agree again, exactly the same label.
    Current().editNode(1).number = 1;  // as a track file may have it
    ui.Frame();
    const std::vector<std::string> labels = ui.NodeLabels();
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_EQ(labels[0], "1) Time=123456790528.00, Spe...");
    EXPECT_EQ(labels[1], NodeListLabel(1));

    Current().editNode(0).time = 5.0f;
    ui.Frame();
    EXPECT_EQ(ui.NodeLabels(), (std::vector<std::string>{NodeListLabel(1), NodeListLabel(1)}));
    // Entries with the same label are still told apart: each one selects itself alone.
    ui.Click(ui.NodeEntries()[1]);
    // ImGui derives a widget's ID from its label by default, so two equal labels would share one
    // ID. The list has to tell its rows apart by something else, or a click could select the wrong
    // entry.
    EXPECT_EQ(selectedNodeIndex, 1);
    EXPECT_EQ(Highlighted(), (std::vector<bool>{false, true}));
    ui.Click(ui.NodeEntries()[0]);
    EXPECT_EQ(selectedNodeIndex, 0);
    EXPECT_EQ(Highlighted(), (std::vector<bool>{true, false}));
}

TEST_F(TracksTab, FullTrackListsOnlyTheRowsInViewAndTakesNoMoreNodes) {
    Open();
    CameraTrack& track = Current();
    // Binds the track by hand to the mode in force. Otherwise a mismatch could be what greys ADD
    // NODE later, and the test would prove nothing about the full track.
    track.mode = cameraMode;
    PushDefaultNodes(track, kMaxTrackNodes);
    ui.Frames(2);
    std::vector<UiItem> entries = ui.NodeEntries();
    ASSERT_FALSE(entries.empty());
    EXPECT_LT(entries.size(), 20u) << "only what the 200-pixel list can show";
    EXPECT_EQ(entries.front().label, NodeListLabel(1));
    EXPECT_STREQ(track.nodes[100]->label, "") << "rows out of view are not even labelled";

    // The clipper keeps the whole length scrollable: the last node is there to pick.
    ui.MoveMouse(ui.ChildRect(kMainWindowName, "##NodesListBox").GetCenter());
    ui.Frame();
    // One huge turn of the wheel is enough, since ImGui stops scrolling at the end of the content.
    ImGui::GetIO().AddMouseWheelEvent(0.0f, -1e6f);
    ui.Frames(2);
    entries = ui.NodeEntries();
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries.back().label, NodeListLabel(kMaxTrackNodes));
    ui.Click(entries.back());
    EXPECT_EQ(selectedNodeIndex, kMaxTrackNodes - 1);
    EXPECT_TRUE(ui.Disabled("MOVE DOWN")) << "the last node of the track, not of the rows drawn";
    EXPECT_FALSE(ui.Disabled("MOVE UP"));

    // Full: ADD NODE is disabled and the line above the grid says why.
    EnableCamera();
    EXPECT_TRUE(ui.Disabled("ADD NODE"));
    const TextRun* full = ui.FindText(kMsgTrackFull);
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(full->colour, kRed);
    // The last node is still selected from the click above, so this frees exactly one place, which
    // the node added at the end fills again.
    ui.Click("REMOVE NODE");
    ui.Frame();
    EXPECT_FALSE(ui.Disabled("ADD NODE"));
    EXPECT_FALSE(ui.HasText(kMsgTrackFull));
    Press("ADD NODE", Action::AddCameraNode);
    AddNode();
    EXPECT_EQ(track.nodes.size(), static_cast<size_t>(kMaxTrackNodes));
}

TEST_F(TracksTab, NodeFieldsEditTheSelectedNodeOrNothing) {
    Open();
    EnableCamera();
    AddNodes(3);
    ui.Click(NodeListLabel(1));
    ui.Type("##nodeTime", "2.5");
    EXPECT_EQ(Current().nodes[0]->time, 2.5f);
    ui.Type("##nodeSpeed", "-0.5");
    EXPECT_EQ(Current().nodes[0]->gameSpeed, -0.5f) << "any value is accepted";
    ui.MoveMouseAway();
    // The label is built from the node's present values, so it follows both edits and shows a
    // negative speed as it is.
    EXPECT_EQ(ui.NodeLabels()[0], NodeListLabel(1, 2.5f, -0.5f));

    ui.Click(*ui.FindAfter("##nodeTime", "+"));
    // A plain press of the time field's button steps by 0.5, from 2.5 to 3.
    EXPECT_EQ(Current().nodes[0]->time, 3.0f);
    ui.Click(*ui.FindAfter("##nodeSpeed", "+"), ImGuiMod_Ctrl);
    // With Ctrl held the field takes its larger step, here 0.3, from -0.5 to -0.2. The sum is not
    // exact in a float, hence the tolerant comparison.
    EXPECT_FLOAT_EQ(Current().nodes[0]->gameSpeed, -0.2f);

    // The third node selected, then a track of two nodes chosen: the position points past its
    // end, nothing is highlighted, and the still-enabled fields edit a throw-away value.
    ui.Click("ADD TRACK");
    // ADD TRACK has made Track 1 current, so these two nodes go there and Track 0 keeps its three.
    AddNodes(2);
    ui.Click("##CameraTrack");
    ui.Click("Track 0");
    ui.Click(NodeListLabel(3));
    ui.Click("##CameraTrack");
    ui.Click("Track 1");
    ui.Frame();
    EXPECT_EQ(trackPlayer.currentTrack, 1);
    // Choosing another track leaves the selected position alone, although Track 1 has just the
    // positions 0 and 1.
    EXPECT_EQ(selectedNodeIndex, 2);
    EXPECT_EQ(Highlighted(), (std::vector<bool>{false, false}));
    EXPECT_FALSE(ui.Disabled("##nodeTime"));
    int zeros = 0;
    for (const TextRun& run : ui.texts) zeros += run.text == "0.000";
    // One zero for the time field and one for the speed field; with no node behind them, both show
    // an empty value.
    EXPECT_EQ(zeros, 2);
    ui.Type("##nodeTime", "9");
    ui.MoveMouseAway();
    // The typed 9 must reach neither the nodes of the track shown nor, in the check after this,
    // the node of Track 0 that was selected before.
    for (const auto& node : Current().nodes) EXPECT_EQ(node->time, 5.0f);
    EXPECT_EQ(trackPlayer.tracks[0]->nodes[2]->time, 5.0f);
    EXPECT_TRUE(ui.HasText("0.000")) << "what was typed is not kept";
}

TEST_F(TracksTab, PlaybackLeavesOnlyStopAndTheNodeListLive) {
    Open();
    EnableCamera();
    AddNodes(2);
    ui.Click(NodeListLabel(2));
    Press("PLAY", Action::PlayTrack);
    // The click itself clears the selection; playback has not begun yet, as the posted action is
    // still to be carried out.
    EXPECT_EQ(selectedNodeIndex, -1);
    Play();
    EXPECT_TRUE(trackPlayer.playing);
    ui.Frame();
    for (const char* control : kControls) {
        // STOP is expected live and the rest of the controls greyed, the exact reverse of a track
        // at rest with regard to PLAY and STOP.
        EXPECT_EQ(ui.Disabled(control), std::string(control) != "STOP") << control;
    }
    for (const UiItem& entry : ui.NodeEntries()) EXPECT_FALSE(entry.disabled) << entry.label;

    // Disabled controls ignore the mouse; the list still selects.
    ui.Click("ADD TRACK");
    EXPECT_EQ(trackPlayer.tracks.size(), 1u);
    ui.Click("REMOVE TRACK");
    EXPECT_FALSE(overlayFlags.removeTrackDialogOpen);
    ui.Click(NodeListLabel(1));
    EXPECT_EQ(selectedNodeIndex, 0);
    // A node is selected again by now, so it is playback that must hold these two clicks back, not
    // the lack of a selection.
    ui.Click("EDIT");
    ui.Click("##nodeTime");
    EXPECT_EQ(Current().nodes[0]->time, 5.0f);

    ui.Click("ADD NODE");
    EXPECT_TRUE(TakeActions().empty()) << "a greyed ADD NODE posts nothing";
    Press("STOP", Action::StopTrack);
    Stop();
    EXPECT_FALSE(trackPlayer.playing);
    ui.Frame();
    EXPECT_TRUE(ui.Disabled("STOP"));
    EXPECT_FALSE(ui.Disabled("PLAY"));
    // The node picked during playback stays selected after the stop. It is the first of two, so it
    // can go down.
    EXPECT_FALSE(ui.Disabled("MOVE DOWN"));
}

TEST_F(TracksTab, MotionChoicesSetTheTrackAndTheSelectedNodeEachAsOneStep) {
    Open();
    EnableCamera();
    AddNodes(3);
    // What matters is the call: it records the added nodes now if that has not happened yet, so
    // that the first choice below does not share a step with them. The condition accepts either
    // result as long as no redo is waiting.
    ASSERT_TRUE(RecordTrackEdit(trackHistory, trackPlayer) || !CanRedo(trackHistory, trackPlayer));
    // The easing goes with the node fields: nothing to edit without a selected node.
    EXPECT_TRUE(ui.Disabled("##nodeEase"));
    EXPECT_FALSE(ui.Disabled("##trackTiming"));
    ui.Click(NodeListLabel(2));
    ui.Frame();
    EXPECT_FALSE(ui.Disabled("##nodeEase"));
    EXPECT_TRUE(ui.HasText("none"));

    const struct {
        const char* combo;
        const char* choice;
    } choices[] = {{"##nodeEase", "in-out"},
                   {"##trackTiming", "even speed"},
                   {"##trackCurve", "centripetal"},
                   {"##trackTurn", "smooth"}};
    for (const auto& c : choices) {
        ui.Click(c.combo);
        ui.Click(c.choice);
        ui.MoveMouseAway();
        ui.Frame();
        EXPECT_TRUE(ui.HasText(c.choice)) << c.combo << " shows what was chosen";
    }
    EXPECT_EQ(Current().nodes[1]->ease, NodeEase::InOut);
    // The easing belongs to the selected node alone, whereas the timing, the curve and the turn
    // belong to the whole track.
    EXPECT_EQ(Current().nodes[0]->ease, NodeEase::None);
    EXPECT_EQ(Current().motion, (TrackMotion{TrackTiming::Even, TrackCurve::Centripetal, TrackTurn::Smooth}));
    std::printf("snapshot: %s\n", ui.SaveSnapshot("tracks_tab_motion").c_str());

    // One undo per choice, newest first.
    ui.Click("UNDO");
    // The turn was chosen last and so goes first. The curve must survive this step, which shows
    // that the choices were not merged into one.
    EXPECT_EQ(Current().motion.turn, TrackTurn::Blend);
    EXPECT_EQ(Current().motion.curve, TrackCurve::Centripetal);
    ui.Click("UNDO");
    EXPECT_EQ(Current().motion.curve, TrackCurve::Uniform);
    ui.Click("UNDO");
    EXPECT_EQ(Current().motion.timing, TrackTiming::Node);
    EXPECT_EQ(Current().nodes[1]->ease, NodeEase::InOut);
    ui.Click("UNDO");
    EXPECT_EQ(Current().nodes[1]->ease, NodeEase::None);

    // While a track plays the choices are shown but cannot be changed.
    ui.Click("REDO");
    Press("PLAY", Action::PlayTrack);
    Play();
    ui.Frame();
    for (const char* combo : {"##nodeEase", "##trackTiming", "##trackCurve", "##trackTurn"})
        EXPECT_TRUE(ui.Disabled(combo)) << combo;
    ui.Click("##trackTiming");
    ui.Frame();
    // An open list would show this choice as an item, so its absence proves that the click opened
    // nothing.
    EXPECT_FALSE(ui.Has("even speed")) << "a disabled choice does not open";
    EXPECT_EQ(Current().motion.timing, TrackTiming::Node);
}

TEST_F(TracksTab, NodeFieldsRefuseValuesThatAreNotFinite) {
    Open();
    EnableCamera();
    AddNodes(2);
    ui.Click(NodeListLabel(2));
    CameraNode& node = *Current().nodes[1];
    // The first two are well-formed numbers, but the largest float is about 3.4e38, so they would
    // turn into infinities on conversion. The last two name such values outright.
    for (const char* typed : {"1e39", "-1e39", "nan", "inf"}) {
        SCOPED_TRACE(typed);
        ui.Type("##nodeTime", typed);
        EXPECT_EQ(node.time, 5.0f);
        ui.Type("##nodeSpeed", typed);
        EXPECT_EQ(node.gameSpeed, 1.0f);
        // Typing in single keys gives the field a chance to take over each partial text, which
        // typing all at once does not. A refusal must therefore bring back the value from before
        // the typing, not the last partial one that was finite.
        ui.TypeKeyByKey("##nodeSpeed", typed);
        EXPECT_EQ(node.gameSpeed, 1.0f) << "key by key, after 1 and 1e3 on the way";
    }
}

// A field that holds the keyboard when playback starts (by the hotkey or pad A, with the mouse
// elsewhere) must not take the keystrokes that follow into the playing track.
TEST_F(TracksTab, NodeFieldActiveWhenPlaybackStartsTakesNoKeystrokes) {
    Open();
    EnableCamera();
    AddNodes(2);
    for (const char* field : {"##nodeTime", "##nodeSpeed"}) {
        SCOPED_TRACE(field);
        ui.Click(NodeListLabel(2));
        ui.Click(field);
        ui.MoveMouseAway();
        ASSERT_NE(ImGui::GetActiveID(), 0u) << "the field holds the keyboard";
        // Started directly, because a click on PLAY would itself take the keyboard away from the
        // field.
        trackPlayer.play(cameraState);
        ui.Frame();
        ImGui::GetIO().AddInputCharactersUTF8("7");
        ui.Frame();
        // Enter would confirm the typed 7 if the field were still listening.
        ui.PressKey(ImGuiKey_Enter);
        EXPECT_EQ(Current().nodes[1]->time, 5.0f);
        EXPECT_EQ(Current().nodes[1]->gameSpeed, 1.0f);
        // Playback has to end before the next round, or the second field would be greyed and could
        // not be made active.
        trackPlayer.stop(freeCamera);
        ui.Frame();
    }
}

TEST_F(TracksTab, PlayWithOneNodeIsOfferedButDoesNotStart) {
    Open();
    EnableCamera();
    AddNodes(1);
    ui.Click(NodeListLabel(1));
    Press("PLAY", Action::PlayTrack);
    // Carries out what the button asked for. The player turns down a track with a single node, so
    // a live PLAY button is no promise that playback begins.
    Play();
    EXPECT_FALSE(trackPlayer.playing);
    EXPECT_EQ(selectedNodeIndex, -1) << "the selection is cleared in any case";
}

TEST_F(TracksTab, PreviewAndEditMoveBetweenCameraAndNode) {
    Open();
    EnableCamera();
    freeCamera.position = {1, 2, 3};
    freeCamera.fov = 50.0f;
    AddNodes(1);
    // Position and field of view both move away from what the node holds, so PREVIEW has to change
    // the two of them to pass.
    freeCamera.position = {7, 8, 9};
    freeCamera.fov = 70.0f;
    ui.Click(NodeListLabel(1));
    ui.Click("PREVIEW");
    EXPECT_EQ(freeCamera.position, (Float3{1, 2, 3}));
    EXPECT_EQ(freeCamera.fov, 50.0f);

    freeCamera.position = {4, 5, 6};
    // The opposite direction: the node takes the camera's pose, and the new position is exact
    // because no arithmetic is involved.
    ui.Click("EDIT");
    EXPECT_EQ(Current().nodes[0]->position, (Float3{4, 5, 6}));

    // Both need the camera on.
    ui.Click("CAMERA");
    Press("DISABLE", Action::ToggleCamera);
    // Press has taken the posted action without running it, so the flag is set by hand.
    cameraState.enabled = false;  // as the toggle leaves it
    ui.Click("TRACKS");
    ui.Frame();
    EXPECT_TRUE(ui.Disabled("PREVIEW"));
    EXPECT_TRUE(ui.Disabled("EDIT"));
    EXPECT_TRUE(ui.Disabled("ADD NODE"));
}

TEST_F(TracksTab, RemoveTrackAsksFirstAndYesRemovesTheCurrentTrack) {
    Open();
    ui.Click("ADD TRACK");
    ui.Click("ADD TRACK");
    // The middle one of three tracks is chosen, so removing the first or the last by mistake would
    // show in the names left over.
    ui.Click("##CameraTrack");
    ui.Click("Track 1");
    EXPECT_EQ(trackPlayer.currentTrack, 1);

    // Hover and press colours are red; the button itself stays black.
    ui.MoveMouse(ui.Get("REMOVE TRACK").center());
    ui.Frame();
    const ImRect button = ui.Get("REMOVE TRACK").rect;
    // Sampled three pixels in from the corner, clear of the button's text. The lowest byte is red,
    // the next two are green and blue, so a strong first value with two weak ones means red.
    const uint32_t hovered = ui.Snapshot().AtScreen(button.Min.x + 3, button.Min.y + 3);
    EXPECT_GT(hovered & 0xFF, 120u) << std::hex << hovered;
    EXPECT_LT((hovered >> 8) & 0xFF, 40u) << std::hex << hovered;
    EXPECT_LT((hovered >> 16) & 0xFF, 40u) << std::hex << hovered;
    ui.MoveMouseAway();
    EXPECT_EQ(ui.Snapshot().AtScreen(button.Min.x + 3, button.Min.y + 3), 0xFF000000u) << "black at rest";

    // "Cancel" and "X" close without removing.
    for (const char* close : {"Cancel", "X"}) {
        ui.Click("REMOVE TRACK");
        ASSERT_TRUE(overlayFlags.removeTrackDialogOpen);
        EXPECT_TRUE(ui.HasText("Are you sure you want to remove the current track?"));
        // The second argument names the dialog's window, so the button is looked for there and not
        // elsewhere in the overlay.
        ui.Click(close, "Remove track");
        EXPECT_FALSE(overlayFlags.removeTrackDialogOpen) << close;
        EXPECT_EQ(trackPlayer.tracks.size(), 3u) << close;
    }

    ui.Click("REMOVE TRACK");
    ui.Click("Yes", "Remove track");
    EXPECT_FALSE(overlayFlags.removeTrackDialogOpen);
    ASSERT_EQ(trackPlayer.tracks.size(), 2u);
    EXPECT_EQ(trackPlayer.tracks[0]->name, "Track 0");
    EXPECT_EQ(trackPlayer.tracks[1]->name, "Track 2");
    // Position 1 of three was removed, so the same position now holds Track 2.
    EXPECT_EQ(trackPlayer.currentTrack, 1) << "the last track becomes current";
    ui.Frame();
    EXPECT_TRUE(ui.HasText("Track 2"));

    // Two tracks are left, and removing both leads to the state without any track that the checks
    // below look at.
    for (int left = 2; left > 0; --left) {
        ui.Click("REMOVE TRACK");
        ui.Click("Yes", "Remove track");
    }
    ui.Frame();
    EXPECT_TRUE(trackPlayer.tracks.empty());
    EXPECT_TRUE(ui.Disabled("SAVE"));
    EXPECT_TRUE(ui.Disabled("REMOVE TRACK"));
    EXPECT_TRUE(ui.Disabled("ADD NODE"));
    EXPECT_FALSE(ui.Disabled("##CameraTrack"));
    EXPECT_FALSE(ui.HasText("Track ")) << "the selector is blank";

    ui.Click("ADD TRACK");
    ui.Frame();
    // New names go on counting after removals: Tracks 0 to 2 have been used, so an empty list does
    // not start again at 0.
    EXPECT_TRUE(ui.HasText("Track 3"));
    EXPECT_FALSE(ui.Disabled("SAVE"));
}

TEST_F(TracksTab, NodeButtonsWithoutATrackChangeNothing) {
    Open();
    EnableCamera();
    AddNodes(1);
    ui.Click(NodeListLabel(1));
    ui.Click("REMOVE TRACK");
    ui.Click("Yes", "Remove track");
    ui.Frame();
    ASSERT_TRUE(trackPlayer.tracks.empty());
    EXPECT_EQ(selectedNodeIndex, 0) << "the selection is a plain position";
    EXPECT_FALSE(ui.Disabled("PREVIEW")) << "only a track of another mode holds it back";
    // These four clicks go through with a selected position but no track behind it. The buttons
    // must cope with that; REMOVE NODE still clears the selection.
    ui.Click("PREVIEW");
    ui.Click("EDIT");
    ui.Click("MOVE DOWN");
    ui.Click("REMOVE NODE");
    EXPECT_EQ(selectedNodeIndex, -1);
    EXPECT_TRUE(trackPlayer.tracks.empty());
}

TEST_F(TracksTab, YesIsHeldBackWhileATrackPlays) {
    Open();
    EnableCamera();
    AddNodes(2);
    ui.Click("REMOVE TRACK");
    trackPlayer.play(cameraState);  // the PlayTrack key or the pad, while the dialog is open
    ui.Frame();
    EXPECT_TRUE(ui.Get("Yes", "Remove track").disabled);
    ui.Click("Yes", "Remove track");
    EXPECT_EQ(trackPlayer.tracks.size(), 1u);
    // A greyed Yes neither removes the track nor closes the dialog, so the question is still there
    // once playback ends.
    EXPECT_TRUE(overlayFlags.removeTrackDialogOpen);
    EXPECT_FALSE(ui.Get("Cancel", "Remove track").disabled);

    trackPlayer.stop(freeCamera);
    ui.Frame();
    // The same dialog is used without opening it again; Yes comes back to life with the first
    // frame after the stop.
    ui.Click("Yes", "Remove track");
    EXPECT_TRUE(trackPlayer.tracks.empty());
}

TEST_F(TracksTab, SaveFillsTheNameBoxWithTheTrackNameCutToWholeCharacters) {
    struct Case {
        std::string name;
        std::string filled;
    };
    // The box takes 63 bytes of text, so names of 60 to 63 letters put the character that follows
    // right at, or across, that limit. For example, 61 letters and a three-byte character make 64
    // bytes, and the cut falls back to 61.
    const std::string a60(60, 'a'), a61(61, 'a'), a62(62, 'a'), a63(63, 'a');
    const Case cases[] = {
        {"Track 0", "Track 0"},
        {a63, a63},
        {a63 + "b", a63},
        {a62 + "\xC3\xA9"
               "x",
         a62},  // é would straddle the cut
        {a61 + "\xC3\xA9"
               "xx",
         a61 + "\xC3\xA9"},  // é ends exactly at 63 bytes
        {a60 + "\xE2\x82\xAC"
               "x",
         a60 + "\xE2\x82\xAC"},  // € fits exactly
        {a61 + "\xE2\x82\xAC", a61},
        {a60 + "\xF0\x9F\x8E\xA5", a60},  // a four-byte character
    };
    Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Current().name = c.name;
        // Old text in the buffer shows that SAVE replaces it instead of keeping or extending it.
        std::snprintf(fileNameBuffer, sizeof fileNameBuffer, "%s", "left over");
        ui.Click("SAVE");
        EXPECT_TRUE(overlayFlags.saveDialogOpen);
        EXPECT_EQ(std::string(fileNameBuffer), c.filled);
        // Closes the dialog without saving, so the next name again goes through a fresh press of
        // SAVE.
        ui.Click("X", "Save");
    }

    // The cut name saves as it stands, and the track takes it.
    Current().name = a63 + "bcd";
    ui.Click("SAVE");
    ui.WaitFor("##FileName");
    // Takes the button that follows the name field, since the label "Save" by itself is not
    // unique: the dialog's window bears it too.
    ui.Click(*ui.FindAfter("##FileName", "Save"));
    EXPECT_FALSE(overlayFlags.saveDialogOpen);
    EXPECT_EQ(Current().name, a63);
    // The name on disk is the cut one, 63 of the 66 bytes. The track has no nodes, and such a file
    // is 8 bytes long.
    EXPECT_EQ(ReadFileBytes("scripts/Pexaro/Tracks/" + a63 + ".bin").size(), 8u);
}

TEST_F(TracksTab, SnapshotOfTheTab) {
    Open();
    EnableCamera();
    AddNodes(4);
    ui.Click(NodeListLabel(2));
    // Changed directly on the third and fourth nodes, so the picture shows labels with differing
    // times and speeds.
    Current().editNode(2).time = 2.5f;
    Current().editNode(3).gameSpeed = 0.25f;
    ui.MoveMouseAway();
    const Image image = ui.Snapshot();
    // A lower bound is enough here: the picture must be large enough to hold the tab, while its
    // looks are left to whoever opens the saved file.
    EXPECT_GE(image.width, 700);
    EXPECT_GE(image.height, 450);
    std::printf("snapshot: %s\n", ui.SaveSnapshot("tracks_tab").c_str());

    // The nodes were added in Free mode, so changing the mode now brings up the red line for the
    // second picture.
    cameraMode = CameraMode::LookAtCar;
    ui.MoveMouseAway();
    std::printf("snapshot: %s\n", ui.SaveSnapshot("tracks_tab_mode_mismatch").c_str());
}

}  // namespace
}  // namespace pexaro::testing
