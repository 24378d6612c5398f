// The TRACKS tab driven the way a player does: the command grid and its disabled states, the
// node list and node buttons, the node fields, the track selector and the Remove-track dialog.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app_ui_fixture.h"
#include "camera/free_camera.h"
#include "host/input_types.h"
#include "tracks/track_files.h"
#include "tracks/track_player.h"
#include "ui/overlay.h"
#include "ui/overlay_ui.h"

namespace pexaro::testing {
namespace {

constexpr uint32_t kRed = 0xFF0000FF;
constexpr const char* kMismatch = "Camera mode does not match! Intended mode:";

// Every control of the tab, in drawing order.
const char* const kControls[] = {"PLAY",         "STOP",          "ADD NODE",     "REMOVE NODE",   "ADD TRACK",
                                 "REMOVE TRACK", "SAVE",          "LOAD",         "##CameraTrack", "MOVE UP",
                                 "MOVE DOWN",    "PREVIEW",       "EDIT",         "##nodeTime",    "##nodeSpeed",
                                 "##nodeEase",   "##trackTiming", "##trackCurve", "##trackTurn"};

class TracksTab : public AppUiTest {
  protected:
    void Open(float uiScale = 1.0f) {
        StartOverlay(uiScale);
        ui.Click("TRACKS");
        ui.Frame();
    }
    void EnableCamera() {
        ui.Click("CAMERA");
        ui.Click("ENABLE");
        ui.Click("TRACKS");
        ui.Frame();
    }
    void AddNodes(int count) {
        for (int i = 0; i < count; ++i) ui.Click("ADD NODE");
        ui.Frame();
    }
    ImRect Window() const { return ui.Get(kMainWindowName).rect; }
    bool Disabled(const char* label) const { return ui.Get(label).disabled; }

    // The entries of the node list as drawn, top to bottom.
    std::vector<UiItem> NodeEntries() const {
        std::vector<UiItem> entries;
        for (const UiItem& item : ui.ItemsInChild(kMainWindowName, "##NodesListBox")) {
            if (!item.label.empty()) entries.push_back(item);
        }
        return entries;
    }
    std::vector<std::string> NodeLabels() const {
        std::vector<std::string> labels;
        for (const UiItem& item : NodeEntries()) labels.push_back(item.label);
        return labels;
    }
    // Which node entries are drawn highlighted (mouse kept away so hovering does not count).
    std::vector<bool> Highlighted() {
        ui.MoveMouseAway();
        const Image image = ui.Snapshot();
        std::vector<bool> lit;
        for (const UiItem& item : NodeEntries()) {
            // Right of the text, where only the entry's background shows; the list box is black.
            lit.push_back(image.AtScreen(item.rect.Max.x - 3, item.rect.GetCenter().y) != 0xFF000000u);
        }
        return lit;
    }
    CameraTrack& Current() { return *trackPlayer.current(); }
};

TEST_F(TracksTab, AtStartUpOnlyTheTrackListCommandsAreLive) {
    Open();
    ASSERT_EQ(trackPlayer.tracks.size(), 1u);
    EXPECT_EQ(Current().name, "Track 0");
    EXPECT_TRUE(ui.HasText("Track 0")) << "the selector shows the current track";
    EXPECT_TRUE(NodeLabels().empty());
    EXPECT_FALSE(ui.HasText(kMismatch));

    for (const char* control : kControls) {
        const bool live = std::string(control) == "ADD TRACK" || std::string(control) == "REMOVE TRACK" ||
                          std::string(control) == "SAVE" || std::string(control) == "LOAD" ||
                          std::string(control) == "##CameraTrack" || std::string(control).starts_with("##track");
        EXPECT_EQ(Disabled(control), !live) << control;
    }
    EXPECT_TRUE(ui.FindAfter("##nodeTime", "+")->disabled) << "the field's step buttons too";

    // ADD NODE waits for the camera.
    ui.Click("ADD NODE");
    EXPECT_TRUE(Current().nodes.empty());
    EnableCamera();
    EXPECT_FALSE(Disabled("ADD NODE"));
    ui.Click("ADD NODE");
    EXPECT_EQ(Current().nodes.size(), 1u);
    EXPECT_EQ(Current().mode, CameraMode::Free) << "the first node binds the track to the mode";
    ui.Frame();
    EXPECT_FALSE(Disabled("PLAY")) << "offered from the first node on";
}

TEST_F(TracksTab, ModeMismatchShowsARedLineAndStopsNodeCapture) {
    Open();
    EnableCamera();
    const float gridTop = ui.Get("PLAY").rect.Min.y;
    cameraMode = CameraMode::LookAtCar;
    AddNodes(2);
    ui.Click(NodeListLabel(1));
    cameraMode = CameraMode::Free;
    ui.Frame();

    const TextRun* line = ui.FindText(kMismatch);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->colour, kRed);
    EXPECT_TRUE(line->text.starts_with(kMismatch)) << line->text;
    EXPECT_TRUE(line->text.ends_with(" Look at car")) << "both parts red, on one line: " << line->text;
    for (const char* control : {"ADD NODE", "PREVIEW", "EDIT"}) EXPECT_TRUE(Disabled(control)) << control;
    EXPECT_FALSE(Disabled("PLAY"));
    EXPECT_EQ(ui.Get("PLAY").rect.Min.y, gridTop) << "the line takes the place of the empty one";

    ui.Click("ADD NODE");
    EXPECT_EQ(Current().nodes.size(), 2u);

    // A fresh track is bound to no mode: no line, and it takes nodes in the mode in force.
    ui.Click("ADD TRACK");
    ui.Frame();
    EXPECT_FALSE(ui.HasText(kMismatch));
    EXPECT_FALSE(Disabled("ADD NODE"));

    cameraMode = CameraMode::LookAtCar;
    ui.Click("##CameraTrack");
    ui.Click("Track 0");
    ui.Frame();
    EXPECT_FALSE(ui.HasText(kMismatch)) << "back in the track's own mode";
    EXPECT_FALSE(Disabled("PREVIEW"));
}

TEST_F(TracksTab, FullTrackListsOnlyTheRowsInViewAndTakesNoMoreNodes) {
    Open();
    CameraTrack& track = Current();
    track.mode = cameraMode;
    for (int32_t i = 1; i <= kMaxTrackNodes; ++i) {
        auto node = std::make_unique<CameraNode>();
        node->number = i;
        track.nodes.push_back(std::move(node));
    }
    track.noteNodes(0, 0);
    ui.Frames(2);
    std::vector<UiItem> entries = NodeEntries();
    ASSERT_FALSE(entries.empty());
    EXPECT_LT(entries.size(), 20u) << "only what the 200-pixel list can show";
    EXPECT_EQ(entries.front().label, NodeListLabel(1));
    EXPECT_STREQ(track.nodes[100]->label, "") << "rows out of view are not even labelled";

    // The clipper keeps the whole length scrollable: the last node is there to pick.
    ui.MoveMouse(ui.ChildRect(kMainWindowName, "##NodesListBox").GetCenter());
    ui.Frame();
    ImGui::GetIO().AddMouseWheelEvent(0.0f, -1e6f);
    ui.Frames(2);
    entries = NodeEntries();
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries.back().label, NodeListLabel(kMaxTrackNodes));
    ui.Click(entries.back());
    EXPECT_EQ(selectedNodeIndex, kMaxTrackNodes - 1);
    EXPECT_TRUE(Disabled("MOVE DOWN")) << "the last node of the track, not of the rows drawn";
    EXPECT_FALSE(Disabled("MOVE UP"));

    // Full: ADD NODE is disabled and the line above the grid says why.
    EnableCamera();
    EXPECT_TRUE(Disabled("ADD NODE"));
    const TextRun* full = ui.FindText(kMsgTrackFull);
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(full->colour, kRed);
    ui.Click("REMOVE NODE");
    ui.Frame();
    EXPECT_FALSE(Disabled("ADD NODE"));
    EXPECT_FALSE(ui.HasText(kMsgTrackFull));
    ui.Click("ADD NODE");
    EXPECT_EQ(track.nodes.size(), static_cast<size_t>(kMaxTrackNodes));
}

TEST_F(TracksTab, PlaybackLeavesOnlyStopAndTheNodeListLive) {
    Open();
    EnableCamera();
    AddNodes(2);
    ui.Click(NodeListLabel(2));
    ui.Click("PLAY");
    EXPECT_TRUE(trackPlayer.playing);
    EXPECT_EQ(selectedNodeIndex, -1);
    ui.Frame();
    for (const char* control : kControls) {
        EXPECT_EQ(Disabled(control), std::string(control) != "STOP") << control;
    }
    for (const UiItem& entry : NodeEntries()) EXPECT_FALSE(entry.disabled) << entry.label;

    // Disabled controls ignore the mouse; the list still selects.
    ui.Click("ADD TRACK");
    EXPECT_EQ(trackPlayer.tracks.size(), 1u);
    ui.Click("REMOVE TRACK");
    EXPECT_FALSE(overlayFlags.removeTrackDialogOpen);
    ui.Click(NodeListLabel(1));
    EXPECT_EQ(selectedNodeIndex, 0);
    ui.Click("EDIT");
    ui.Click("##nodeTime");
    EXPECT_EQ(Current().nodes[0]->time, 5.0f);

    ui.Click("STOP");
    EXPECT_FALSE(trackPlayer.playing);
    ui.Frame();
    EXPECT_TRUE(Disabled("STOP"));
    EXPECT_FALSE(Disabled("PLAY"));
    EXPECT_FALSE(Disabled("MOVE DOWN"));
}

TEST_F(TracksTab, MotionChoicesSetTheTrackAndTheSelectedNodeEachAsOneStep) {
    Open();
    EnableCamera();
    AddNodes(3);
    ASSERT_TRUE(RecordTrackEdit(trackHistory, trackPlayer) || !CanRedo(trackHistory, trackPlayer));
    // The easing goes with the node fields: nothing to edit without a selected node.
    EXPECT_TRUE(Disabled("##nodeEase"));
    EXPECT_FALSE(Disabled("##trackTiming"));
    ui.Click(NodeListLabel(2));
    ui.Frame();
    EXPECT_FALSE(Disabled("##nodeEase"));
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
    EXPECT_EQ(Current().nodes[0]->ease, NodeEase::None);
    EXPECT_EQ(Current().motion, (TrackMotion{TrackTiming::Even, TrackCurve::Centripetal, TrackTurn::Smooth}));
    std::printf("snapshot: %s\n", ui.SaveSnapshot("tracks_tab_motion").c_str());

    // One undo per choice, newest first.
    ui.Click("UNDO");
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
    ui.Click("PLAY");
    ui.Frame();
    for (const char* combo : {"##nodeEase", "##trackTiming", "##trackCurve", "##trackTurn"})
        EXPECT_TRUE(Disabled(combo)) << combo;
    ui.Click("##trackTiming");
    ui.Frame();
    EXPECT_FALSE(ui.Has("even speed")) << "a disabled choice does not open";
    EXPECT_EQ(Current().motion.timing, TrackTiming::Node);
}

TEST_F(TracksTab, PlayWithOneNodeIsOfferedButDoesNotStart) {
    Open();
    EnableCamera();
    AddNodes(1);
    ui.Click(NodeListLabel(1));
    ui.Click("PLAY");
    EXPECT_FALSE(trackPlayer.playing);
    EXPECT_EQ(selectedNodeIndex, -1) << "the selection is cleared in any case";
}

TEST_F(TracksTab, PreviewAndEditMoveBetweenCameraAndNode) {
    Open();
    EnableCamera();
    freeCamera.position = {1, 2, 3};
    freeCamera.fov = 50.0f;
    AddNodes(1);
    freeCamera.position = {7, 8, 9};
    freeCamera.fov = 70.0f;
    ui.Click(NodeListLabel(1));
    ui.Click("PREVIEW");
    EXPECT_EQ(freeCamera.position, (Float3{1, 2, 3}));
    EXPECT_EQ(freeCamera.fov, 50.0f);

    freeCamera.position = {4, 5, 6};
    ui.Click("EDIT");
    EXPECT_EQ(Current().nodes[0]->position, (Float3{4, 5, 6}));

    // Both need the camera on.
    ui.Click("CAMERA");
    ui.Click("DISABLE");
    ui.Click("TRACKS");
    ui.Frame();
    EXPECT_TRUE(Disabled("PREVIEW"));
    EXPECT_TRUE(Disabled("EDIT"));
    EXPECT_TRUE(Disabled("ADD NODE"));
}

}  // namespace
}  // namespace pexaro::testing
