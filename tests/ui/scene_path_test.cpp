// The track drawn into the game's picture: where its nodes, line and current point land, when it
// is drawn at all, and a click on a node there selecting it.
#include <cmath>
#include <memory>
#include <vector>

#include "camera/scene_projection.h"
#include "host_views.h"
#include "settings/tool_settings.h"
#include "tracks/track_player.h"
#include "ui/overlay.h"
#include "ui/overlay_ui.h"
#include "ui/scene_path.h"
#include "ui/track_view.h"
#include "ui_driver.h"

namespace pexaro::testing {
namespace {

constexpr float kW = 1280.0f, kH = 720.0f;

// Right of the main window (which the CAMERA tab keeps at x 60 to 760, y 60 to 440).
const Float3 kNodes[3] = {{10, -8, 0}, {10, -11, -1}, {16, -14, 1}};

void AddNodes(CameraTrack& track, const Float3* positions, int count, int32_t mode = Free) {
    track.mode = mode;
    for (int i = 0; i < count; ++i) {
        auto node = std::make_unique<CameraNode>();
        node->number = ++track.nodeCounter;
        node->position = positions[i];
        node->orientation = {0, 0, 0, 1};
        node->fov = 45;
        node->time = 2;
        track.nodes.push_back(std::move(node));
    }
    track.noteNodes(0, 0);
}

struct Blob {
    ImVec2 centre;
    int vertices = 0;
};

// The background list's vertices of exactly `colour`, gathered into blobs of points within
// `reach` of each other (a filled circle's inner ring, say), in drawing order.
std::vector<Blob> Blobs(ImU32 colour, float reach = 20.0f) {
    std::vector<Blob> blobs;
    std::vector<ImVec2> sums;
    const ImDrawList& list = *ImGui::GetBackgroundDrawList();
    for (const ImDrawVert& v : list.VtxBuffer) {
        if (v.col != colour) continue;
        size_t k = 0;
        while (k < blobs.size() &&
               std::fabs(blobs[k].centre.x - v.pos.x) + std::fabs(blobs[k].centre.y - v.pos.y) > reach)
            ++k;
        if (k == blobs.size()) {
            blobs.push_back({v.pos, 0});
            sums.emplace_back(0.0f, 0.0f);
        }
        sums[k].x += v.pos.x;
        sums[k].y += v.pos.y;
        ++blobs[k].vertices;
        blobs[k].centre = ImVec2(sums[k].x / float(blobs[k].vertices), sums[k].y / float(blobs[k].vertices));
    }
    return blobs;
}

int CountVertices(ImU32 colour) {
    int n = 0;
    for (const ImDrawVert& v : ImGui::GetBackgroundDrawList()->VtxBuffer) n += v.col == colour;
    return n;
}

class ScenePath : public UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        StartOverlay();
        AddNodes(*trackPlayer.current(), kNodes, 3);
        projection = ProjectionFromFov(60, kW / kH, 0.5f, 300.0f);
        ui.scene.camera = MakeSceneCamera(HostViewAlongX({-10, 0, 2}), &projection, 45, kW, kH);
        ASSERT_TRUE(ui.scene.camera.valid);
        ASSERT_EQ(ui.scene.camera.source, ProjectionSource::Device);
        ui.Frame();
    }
    // Where node `i` belongs on the overlay: the projection's pixel, whose centre is half a pixel on.
    ImVec2 Expected(Float3 p, const SceneCamera& camera) const {
        ScreenPoint s;
        EXPECT_TRUE(ProjectPoint(camera, p, &s));
        return ImVec2(s.x + 0.5f, s.y + 0.5f);
    }
    void ExpectMarkersAt(const std::vector<ImVec2>& expected, ImU32 colour = kSceneNodeColour) {
        const std::vector<Blob> blobs = Blobs(colour);
        ASSERT_EQ(blobs.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            EXPECT_NEAR(blobs[i].centre.x, expected[i].x, 0.01f) << "node " << i;
            EXPECT_NEAR(blobs[i].centre.y, expected[i].y, 0.01f) << "node " << i;
        }
    }
    void ClickAt(ImVec2 at) {
        UiItem spot;
        spot.rect = ImRect(at, at);
        ui.Click(spot);
    }
    Matrix4 projection;
};

TEST_F(ScenePath, NodesLineAndNumbersLandWhereTheGamesProjectionPutsThem) {
    const SceneCamera camera = ui.scene.camera;
    ExpectMarkersAt({Expected(kNodes[0], camera), Expected(kNodes[1], camera), Expected(kNodes[2], camera)});
    EXPECT_GT(CountVertices(kScenePathColour), 20);
    for (const char* number : {"1", "2", "3"}) EXPECT_TRUE(ui.HasText(number)) << number;
    // The timeline's point at 0 s: a red ring about the first node.
    const std::vector<Blob> ring = Blobs(kSceneCurrentColour, 20.0f);
    ASSERT_EQ(ring.size(), 1u);
    EXPECT_NEAR(ring[0].centre.x, Expected(kNodes[0], camera).x, 0.05f);
    EXPECT_NEAR(ring[0].centre.y, Expected(kNodes[0], camera).y, 0.05f);

    // The same view and field of view without the game's projection: the tool's own from 45 degrees.
    ui.scene.camera = MakeSceneCamera(HostViewAlongX({-10, 0, 2}), nullptr, 45, kW, kH);
    ASSERT_EQ(ui.scene.camera.source, ProjectionSource::FieldOfView);
    ui.Frame();
    ExpectMarkersAt({Expected(kNodes[0], ui.scene.camera), Expected(kNodes[1], ui.scene.camera),
                     Expected(kNodes[2], ui.scene.camera)});
    EXPECT_GT(std::fabs(Expected(kNodes[2], ui.scene.camera).x - Expected(kNodes[2], camera).x), 20.0f)
        << "the two projections differ, so each was used";
}

TEST_F(ScenePath, TheSelectedNodeIsHighlightedAndTheTimelinesPointFollowsTheTimeline) {
    const SceneCamera camera = ui.scene.camera;
    selectedNodeIndex = 1;
    overlayState.timelineTime = 3.0f;  // half way along the second segment
    ui.Frame();
    ExpectMarkersAt({Expected(kNodes[0], camera), Expected(kNodes[2], camera)});
    ExpectMarkersAt({Expected(kNodes[1], camera)}, kSceneSelectedColour);
    const PlaybackFrame pose = trackPlayer.current()->poseAt(3.0f);
    const std::vector<Blob> ring = Blobs(kSceneCurrentColour, 20.0f);
    ASSERT_EQ(ring.size(), 1u);
    EXPECT_NEAR(ring[0].centre.x, Expected(pose.pose.position, camera).x, 0.05f);
    EXPECT_NEAR(ring[0].centre.y, Expected(pose.pose.position, camera).y, 0.05f);
}

TEST_F(ScenePath, NothingIsDrawnWhileSwitchedOffOrWhileATrackPlays) {
    ASSERT_GT(CountVertices(kScenePathColour), 0);
    toolSettings.showScenePath = false;
    ui.Frame();
    EXPECT_EQ(CountVertices(kScenePathColour) + CountVertices(kSceneNodeColour) + CountVertices(kSceneCurrentColour),
              0);
    toolSettings.showScenePath = true;
    trackPlayer.play(cameraState);
    ui.Frame();
    EXPECT_EQ(CountVertices(kScenePathColour) + CountVertices(kSceneNodeColour) + CountVertices(kSceneCurrentColour),
              0);
    trackPlayer.stop(freeCamera);
    ui.Frame();
    EXPECT_GT(CountVertices(kScenePathColour), 0);
    // No picture to draw into (the host has not rendered yet): nothing either.
    ui.scene = ScenePathView{};
    ui.Frame();
    EXPECT_EQ(CountVertices(kScenePathColour) + CountVertices(kSceneNodeColour), 0);
}

// The Path view's checkbox is the same switch as the hotkey: it posts the hotkey's action,
// which turns the setting and saves it (tests/app/window_input_test.cpp).
TEST_F(ScenePath, ThePathViewsCheckboxPostsTheHotkeysAction) {
    ui.Click("TRACKS");
    TakeActions();
    ui.Click("In scene", kTrackViewWindowName);
    EXPECT_EQ(TakeActions(), std::vector<Action>{Action::ToggleScenePath});
    EXPECT_TRUE(toolSettings.showScenePath) << "the box changes nothing itself";
    toolSettings.showScenePath = false;  // what the action leaves
    ui.Frame();
    EXPECT_EQ(CountVertices(kSceneNodeColour), 0);
    ui.Click("In scene", kTrackViewWindowName);
    EXPECT_EQ(TakeActions(), std::vector<Action>{Action::ToggleScenePath});
    toolSettings.showScenePath = true;
    ui.Frame();
    EXPECT_GT(CountVertices(kSceneNodeColour), 0);
}

TEST_F(ScenePath, AClickOnANodeInThePictureSelectsIt) {
    const SceneCamera camera = ui.scene.camera;
    ASSERT_EQ(selectedNodeIndex, -1);
    ClickAt(ImVec2(Expected(kNodes[2], camera).x + 3.0f, Expected(kNodes[2], camera).y - 2.0f));
    EXPECT_EQ(selectedNodeIndex, 2);
    ExpectMarkersAt({Expected(kNodes[2], camera)}, kSceneSelectedColour);
    // Away from every node: the selection stays.
    ClickAt(ImVec2(Expected(kNodes[0], camera).x + 40.0f, Expected(kNodes[0], camera).y + 40.0f));
    EXPECT_EQ(selectedNodeIndex, 2);
    ClickAt(Expected(kNodes[0], camera));
    EXPECT_EQ(selectedNodeIndex, 0);
}

// A node under one of the overlay's windows is the window's to click, and a dialog makes the
// picture as inert as the main window.
TEST_F(ScenePath, ClicksOnTheOverlaysWindowsOrWithADialogOpenPickNothing) {
    const Float3 underWindow[1] = {{10, 4, 4}};
    CameraTrack& track = *trackPlayer.current();
    track.nodes.clear();
    track.nodeCounter = 0;
    AddNodes(track, underWindow, 1);
    ui.Frame();
    const ImVec2 at = Expected(underWindow[0], ui.scene.camera);
    const ImRect main = ui.Get(kMainWindowName).rect;
    ASSERT_TRUE(main.Contains(at)) << at.x << " " << at.y;
    ClickAt(at);
    EXPECT_EQ(selectedNodeIndex, -1);

    track.nodes.clear();
    AddNodes(track, kNodes, 3);
    overlayFlags.removeTrackDialogOpen = true;
    ui.Frame();
    ClickAt(Expected(kNodes[2], ui.scene.camera));
    EXPECT_EQ(selectedNodeIndex, -1);
}

TEST_F(ScenePath, OtherTracksAreFainterAndACarTrackIsDrawnAboutTheCar) {
    trackPlayer.addTrack();  // becomes the current track
    ASSERT_EQ(trackPlayer.currentTrack, 1);
    // Attach to car: given in the car's frame, which stands 4 units along +Y.
    const Float3 onCar[2] = {{10, -8, 0}, {10, -12, 0}};
    AddNodes(*trackPlayer.current(), onCar, 2, AttachToCar);
    ui.scene.carPose = IdentityMatrix();
    ui.scene.carPose.m[3][1] = 4.0f;
    ui.Frame();
    const SceneCamera camera = ui.scene.camera;
    ExpectMarkersAt({Expected({10, -4, 0}, camera), Expected({10, -8, 0}, camera)});
    // Track 0, now the other one: its line and its nodes, faint.
    EXPECT_GT(CountVertices(kSceneOtherPathColour), 20);
    ExpectMarkersAt({Expected(kNodes[0], camera), Expected(kNodes[1], camera), Expected(kNodes[2], camera)},
                    kSceneOtherNodeColour);
}

// The overlay is built again after a device reset; the path comes back with it.
TEST_F(ScenePath, TheDrawingSurvivesADeviceReset) {
    ShutdownOverlay(overlayState);
    Setup(&device);
    ui.Frame();
    const SceneCamera camera = ui.scene.camera;
    ExpectMarkersAt({Expected(kNodes[0], camera), Expected(kNodes[1], camera), Expected(kNodes[2], camera)});
}

}  // namespace
}  // namespace pexaro::testing
