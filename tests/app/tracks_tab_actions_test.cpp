// The TRACKS tab's buttons whose actions the frame step runs (ADD NODE, PLAY and STOP, with
// ENABLE and DISABLE from CAMERA), each click followed by what its action did to the tool. What
// the tab draws in each state, and which action a click posts: tests/ui/tracks_tab_test.cpp.
#include "app_ui_fixture.h"
#include "camera/free_camera.h"
#include "track_nodes.h"
#include "tracks/track_player.h"
#include "ui/overlay.h"
#include "ui/track_view.h"

namespace pexaro::testing {
namespace {

class TracksTab : public AppUiTest {
  protected:
    CameraTrack& Current() { return *tool.trackDocument.tracks.current(); }
};

TEST_F(TracksTab, AddNodeAddsANodeOnlyWithTheCameraOnAndInTheTracksMode) {
    OpenTab("TRACKS");
    ui.Click("ADD NODE");
    EXPECT_TRUE(Current().nodes.empty()) << "no camera, no node";

    EnableCamera();
    tool.cameraState.freeCamera.position = {1, 2, 3};
    ui.Click("ADD NODE");
    ASSERT_EQ(Current().nodes.size(), 1u);
    EXPECT_EQ(Current().nodes[0]->position, (Float3{1, 2, 3})) << "at the camera";
    EXPECT_EQ(Current().mode, CameraMode::Free) << "the first node binds the track to the mode";

    tool.cameraState.mode = CameraMode::LookAtCar;
    ui.Click("ADD NODE");
    EXPECT_EQ(Current().nodes.size(), 1u) << "a mode other than the track's takes no node";
    tool.cameraState.mode = CameraMode::Free;

    ui.Click("CAMERA");
    ui.Click("DISABLE");
    EXPECT_FALSE(tool.cameraState.enabled);
    ui.Click("TRACKS");
    ui.Click("ADD NODE");
    EXPECT_EQ(Current().nodes.size(), 1u) << "the camera switched off takes no node either";
}

// A node keeps what the player sees: with FOV Override off the game renders its own field of
// view, not the tool camera's, and ADD NODE takes that one.
TEST_F(TracksTab, AddNodeKeepsTheFieldOfViewTheGameShows) {
    OpenTab("TRACKS");
    EnableCamera();
    tool.cameraState.freeCamera.fov = 45.0f;
    tool.cameraState.renderedFov = 80.0f;
    tool.cameraState.renderedViewSeen = true;
    tool.toolSettings.fovOverride = false;
    ui.Click("ADD NODE");
    tool.toolSettings.fovOverride = true;
    ui.Click("ADD NODE");
    ASSERT_EQ(Current().nodes.size(), 2u);
    EXPECT_EQ(Current().nodes[0]->fov, 80.0f) << "FOV Override off: the game's";
    EXPECT_EQ(Current().nodes[1]->fov, 45.0f) << "FOV Override on: the tool camera's, which the game was handed";
}

TEST_F(TracksTab, AFullTrackTakesANodeAgainOnceOneIsRemoved) {
    OpenTab("TRACKS");
    CameraTrack& track = Current();
    track.mode = tool.cameraState.mode;
    PushDefaultNodes(track, kMaxTrackNodes);
    EnableCamera();
    ui.Click("ADD NODE");
    EXPECT_EQ(track.nodes.size(), static_cast<size_t>(kMaxTrackNodes)) << "full";

    tool.overlayState.selectedNodeIndex = kMaxTrackNodes - 1;
    ui.Click("REMOVE NODE");
    ASSERT_EQ(track.nodes.size(), static_cast<size_t>(kMaxTrackNodes - 1));
    ui.Click("ADD NODE");
    EXPECT_EQ(track.nodes.size(), static_cast<size_t>(kMaxTrackNodes));
}

TEST_F(TracksTab, PlayStartsATrackOfTwoNodesOrMoreAndStopEndsIt) {
    OpenTab("TRACKS");
    RecordNodes(1);
    ui.Click("PLAY");
    EXPECT_FALSE(tool.trackDocument.tracks.playing) << "offered with one node, but nothing to play";

    ui.Click("ADD NODE");
    ui.Click(NodeListLabel(2));
    ui.Click("PLAY");
    EXPECT_TRUE(tool.trackDocument.tracks.playing);
    ui.Click("STOP");
    EXPECT_FALSE(tool.trackDocument.tracks.playing);
}

// The Path view's "In scene" box runs the scene-path hotkey's action: the setting turns and is
// saved, as with the key.
TEST_F(TracksTab, InSceneRunsTheScenePathActionWhichSavesTheSetting) {
    OpenTab("TRACKS");
    ASSERT_TRUE(tool.toolSettings.showScenePath);
    ui.Click("In scene", kTrackViewWindowName);
    EXPECT_FALSE(tool.toolSettings.showScenePath);
    EXPECT_NE(SettingsText().find("ShowScenePath= 0"), std::string::npos) << SettingsText();
    ui.Click("In scene", kTrackViewWindowName);
    EXPECT_TRUE(tool.toolSettings.showScenePath);
    EXPECT_NE(SettingsText().find("ShowScenePath= 1"), std::string::npos) << SettingsText();
}

}  // namespace
}  // namespace pexaro::testing
