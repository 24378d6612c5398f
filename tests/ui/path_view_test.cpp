// The Path view beside the TRACKS tab: the timeline shows what playback would show at any moment,
// and the plan and side views draw the path playback follows, pick nodes, zoom and pan.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "camera/free_camera.h"
#include "platform/simulated/simulated_platform.h"
#include "tracks/track_history.h"
#include "tracks/track_player.h"
#include "ui/overlay.h"
#include "ui/overlay_ui.h"
#include "ui/track_view.h"
#include "ui_driver.h"

namespace pexaro::testing {
namespace {

constexpr uint32_t kNodeGrey = 0xFFC8C8C8;
constexpr uint32_t kSelectedWhite = 0xFFFFFFFF;

class PathView : public UiTest {
  protected:
    // Track 0 in Look-at-car mode: four nodes on a bent, climbing path with turning views, times
    // 2, 3 and 5 seconds (10 in all).
    void BuildTrack() {
        CameraTrack& track = *trackPlayer.current();
        track.mode = CameraMode::LookAtCar;
        const float data[4][5] = {
            {0, 0, 1, 0.0f, 40}, {10, 0, 2, 0.5f, 50}, {10, 20, 6, 1.0f, 70}, {-5, 30, 3, 1.5f, 60}};
        const float times[4] = {5, 2, 3, 5};
        for (int i = 0; i < 4; ++i) {
            auto node = std::make_unique<CameraNode>();
            node->number = i + 1;
            node->position = {data[i][0], data[i][1], data[i][2]};
            node->orientation = QuaternionFromAxisAngle({0, 0, 1}, data[i][3]);
            node->fov = data[i][4];
            node->time = times[i];
            track.nodes.push_back(std::move(node));
        }
        track.nodeCounter = 4;
        track.noteNodes(0, 0);
    }

    // What a fresh playback shows `time` seconds in, from one frame of that length.
    PlaybackFrame PlaybackAt(float time) {
        const FreeCamera keep = freeCamera;
        const CameraMode keepMode = cameraMode;
        const bool keepEnabled = cameraState.enabled;
        trackPlayer.play(cameraState);
        const PlaybackFrame frame = trackPlayer.updatePlayback(time, freeCamera);
        trackPlayer.playing = false;
        freeCamera = keep;
        cameraMode = keepMode;
        cameraState.enabled = keepEnabled;
        return frame;
    }
    void Open() {
        StartOverlay();
        BuildTrack();
        ui.Click("TRACKS");
        ui.Frame();
    }
    ImRect Canvas(const char* id) const { return ui.Get(id, kTrackViewWindowName).rect; }
    // Where the view draws each node, from the same sampling and fit.
    std::vector<ImVec2> NodesOnScreen(const char* id, bool plan, const ViewZoomPan& view) {
        std::vector<PathSample> samples;
        SampleTrackPath(*trackPlayer.current(), samples);
        std::vector<ImVec2> points;
        for (const PathSample& s : samples)
            points.push_back(plan ? ImVec2(s.position.x, s.position.y) : ImVec2(s.distance, s.position.z));
        const ImRect canvas = Canvas(id);
        const PlanMapping mapping = FitPlan(points, canvas.Min, canvas.Max, view.zoom, view.panX, view.panY);
        std::vector<ImVec2> nodes;
        for (size_t i = 0; i < trackPlayer.current()->nodes.size(); ++i) {
            const ImVec2 p = points[i * kPathSamplesPerSegment];
            nodes.push_back(mapping.ToScreen(p.x, p.y));
        }
        return nodes;
    }
};

TEST_F(PathView, TheSampledPathIsWherePlaybackGoes) {
    BuildTrack();
    std::vector<PathSample> samples;
    SampleTrackPath(*trackPlayer.current(), samples);
    ASSERT_EQ(samples.size(), 3u * kPathSamplesPerSegment + 1);
    for (const PathSample& sample : samples) {
        EXPECT_EQ(sample.position, PlaybackAt(sample.time).pose.position) << sample.time;
    }
    EXPECT_EQ(samples.back().time, 10.0f);
    for (size_t k = 0; k < 4; ++k) {
        EXPECT_EQ(samples[k * kPathSamplesPerSegment].position, trackPlayer.current()->nodes[k]->position) << k;
    }
    for (size_t i = 1; i < samples.size(); ++i) EXPECT_GT(samples[i].distance, samples[i - 1].distance) << i;
}

TEST_F(PathView, TheTimelineShowsWhatPlaybackWouldWithoutPlaying) {
    Open();
    cameraMode = CameraMode::Free;
    const UiItem timeline = ui.Get("##timeline", kTrackViewWindowName);
    ASSERT_FALSE(timeline.disabled);
    EXPECT_TRUE(ui.HasText("0.00 s of 10.00 s"));
    sim.gameSpeed = 0.25f;

    struct Case {
        const char* typed;
        float time;
        int32_t segment;
    };
    for (const Case c : {Case{"1.5", 1.5f, 0}, Case{"2", 2.0f, 0}, Case{"3.75", 3.75f, 1}, Case{"9.9", 9.9f, 2},
                         Case{"10", 10.0f, 2}, Case{"0", 0.0f, 0}}) {
        SCOPED_TRACE(c.typed);
        ui.Type(timeline, c.typed, ImGuiMod_Ctrl);
        const PlaybackFrame expected = PlaybackAt(c.time);
        EXPECT_EQ(freeCamera.position, expected.pose.position);
        // The free camera keeps its rotation at unit length, as it does for PREVIEW.
        EXPECT_NEAR(freeCamera.orientation.z, expected.pose.orientation.z, 1e-6f);
        EXPECT_NEAR(freeCamera.orientation.w, expected.pose.orientation.w, 1e-6f);
        EXPECT_EQ(freeCamera.fov, expected.pose.fov);
        EXPECT_EQ(selectedNodeIndex, c.segment) << "the node list selects the segment's first node";
        EXPECT_EQ(cameraMode, CameraMode::LookAtCar) << "in the track's mode";
        EXPECT_TRUE(cameraState.enabled);
        EXPECT_FALSE(trackPlayer.playing);
        EXPECT_EQ(sim.gameSpeed, 0.25f) << "the game speed is left alone";
    }
    // Let go, the free camera stays where the timeline put it.
    ui.Type(timeline, "5", ImGuiMod_Ctrl);
    const Float3 left = freeCamera.position;
    ui.MoveMouseAway();
    ui.Frames(2);
    EXPECT_EQ(freeCamera.position, left);
    EXPECT_EQ(left, PlaybackAt(5.0f).pose.position);
}

TEST_F(PathView, TheTimelineIsReadOnlyDuringPlaybackAndIdleWithoutAPath) {
    Open();
    trackPlayer.play(cameraState);
    trackPlayer.updatePlayback(1.25f, freeCamera);
    ui.Frame();
    EXPECT_TRUE(ui.Get("##timeline", kTrackViewWindowName).disabled);
    EXPECT_TRUE(ui.HasText("1.25 s of 10.00 s")) << "where playback is";
    const Float3 before = freeCamera.position;
    ui.Type(ui.Get("##timeline", kTrackViewWindowName), "7", ImGuiMod_Ctrl);
    EXPECT_EQ(freeCamera.position, before);
    // A click on a dot picks nothing while the node list is disabled.
    const ImVec2 dot = NodesOnScreen("##plan", true, ViewZoomPan{})[2];
    ui.MoveMouse(dot);
    ui.Frame();
    ImGui::GetIO().AddMouseButtonEvent(ImGuiMouseButton_Left, true);
    ui.Frame();
    ImGui::GetIO().AddMouseButtonEvent(ImGuiMouseButton_Left, false);
    ui.Frame();
    EXPECT_EQ(selectedNodeIndex, -1);
    trackPlayer.stop(freeCamera);

    // One node, or no time to travel: nothing to scrub.
    for (int nodes : {2, 1}) {
        SCOPED_TRACE(nodes);
        CameraTrack& track = *trackPlayer.current();
        track.nodes.resize(static_cast<size_t>(nodes));
        track.noteNodes(track.nodes.size(), 0);
        if (nodes == 2) track.editNode(1).time = 0.0f;
        ui.Frame();
        EXPECT_TRUE(ui.Get("##timeline", kTrackViewWindowName).disabled);
    }
}

TEST_F(PathView, ThePlanDrawsNumberedNodesAndAClickPicksOne) {
    Open();
    ui.MoveMouseAway();
    std::vector<ImVec2> nodes = NodesOnScreen("##plan", true, ViewZoomPan{});
    const Image image = ui.Snapshot();
    for (size_t i = 0; i < nodes.size(); ++i) {
        EXPECT_EQ(image.AtScreen(nodes[i].x, nodes[i].y), kNodeGrey) << i;
        EXPECT_TRUE(Canvas("##plan").Contains(nodes[i])) << "auto-fit keeps every node in view: " << i;
    }
    for (const char* number : {"1", "2", "3", "4"}) EXPECT_TRUE(ui.HasText(number)) << number;

    ui.MoveMouse(nodes[2]);
    ui.Frame();
    ImGui::GetIO().AddMouseButtonEvent(ImGuiMouseButton_Left, true);
    ui.Frame();
    ImGui::GetIO().AddMouseButtonEvent(ImGuiMouseButton_Left, false);
    ui.Frame();
    EXPECT_EQ(selectedNodeIndex, 2);
    ui.MoveMouseAway();
    EXPECT_EQ(ui.Snapshot().AtScreen(nodes[2].x, nodes[2].y), kSelectedWhite);

    // The wheel zooms about the pointer (held at whole pixels): the node under it stays put within
    // a fraction of a pixel, the others move away.
    ui.MoveMouse(nodes[1]);
    ui.Frame();
    ImGui::GetIO().AddMouseWheelEvent(0.0f, 2.0f);
    ui.Frame();
    EXPECT_FLOAT_EQ(overlayState.planView.zoom, 1.44f);
    std::vector<ImVec2> zoomed = NodesOnScreen("##plan", true, overlayState.planView);
    EXPECT_NEAR(zoomed[1].x, nodes[1].x, 0.5f);
    EXPECT_NEAR(zoomed[1].y, nodes[1].y, 0.5f);
    EXPECT_GT(std::fabs(zoomed[3].x - nodes[3].x), 1.0f);

    // A drag pans by as much as the mouse moved once it counts as a drag.
    const ImVec2 panBefore(overlayState.planView.panX, overlayState.planView.panY);
    const UiItem canvas = ui.Get("##plan", kTrackViewWindowName);
    ui.Drag(canvas, ImVec2(canvas.center().x + 40.0f, canvas.center().y + 20.0f));
    EXPECT_NEAR(overlayState.planView.panX - panBefore.x, 40.0f, 3.0f);
    EXPECT_NEAR(overlayState.planView.panY - panBefore.y, 20.0f, 3.0f);
    ui.MoveMouseAway();
    ui.SaveSnapshot("path_view_plan");
    ui.Click("FIT");
    EXPECT_EQ(overlayState.planView.zoom, 1.0f);
    EXPECT_EQ(overlayState.planView.panX, 0.0f);
}

// Evenly spaced nodes with times 1, 4 and 1 s: the plot shows the speed fall from 10 to 2.5
// units a second at the second node; in even timing it is one flat line.
TEST_F(PathView, SideTabPlotsTheSpeedOverTime) {
    CameraTrack track;
    const float times[] = {1, 1, 4, 1};
    for (int i = 0; i < 4; ++i) {
        auto node = std::make_unique<CameraNode>();
        node->position = {10.0f * static_cast<float>(i), 0, 0};
        node->orientation = {0, 0, 0, 1};
        node->time = times[i];
        track.nodes.push_back(std::move(node));
    }
    std::vector<PathSample> samples;
    SampleTrackPath(track, samples);
    std::vector<float> speeds = SpeedOverTime(samples, 60);  // 0.1 s a slice
    ASSERT_EQ(speeds.size(), 60u);
    EXPECT_NEAR(speeds[9], 10.0f, 0.6f) << "arriving at the second node";
    EXPECT_NEAR(speeds[10], 2.5f, 0.01f) << "leaving it";
    EXPECT_NEAR(speeds[30], 2.5f, 0.01f) << "the middle of the slow segment";

    track.motion.timing = TrackTiming::Even;
    SampleTrackPath(track, samples);
    speeds = SpeedOverTime(samples, 60);
    const auto [low, high] = std::minmax_element(speeds.begin(), speeds.end());
    EXPECT_NEAR(*low, 5.0f, 0.05f);  // 30 units in 6 s
    EXPECT_NEAR(*high, 5.0f, 0.05f);

    Open();
    ui.Click("Side");
    ui.Frame();
    EXPECT_TRUE(ui.HasText("Speed, up to ")) << "the current track's top speed";
    const ImRect side = ui.Get("##side", kTrackViewWindowName).rect;
    const ImRect window = ui.Get(kTrackViewWindowName).rect;
    EXPECT_LT(side.Max.y + 80.0f, window.Max.y) << "the plot has its strip under the view";
    ui.MoveMouseAway();
    ui.SaveSnapshot("path_view_speed_plot");
    ui.Click("Plan");
    ui.Frame();
    EXPECT_FALSE(ui.HasText("Speed, up to"));
}

TEST_F(PathView, TheSideViewPlotsHeightAlongThePath) {
    Open();
    ui.Click("Side");
    ui.MoveMouseAway();
    const std::vector<ImVec2> nodes = NodesOnScreen("##side", false, ViewZoomPan{});
    const Image image = ui.Snapshot();
    for (size_t i = 0; i < nodes.size(); ++i) EXPECT_EQ(image.AtScreen(nodes[i].x, nodes[i].y), kNodeGrey) << i;
    EXPECT_LT(nodes[0].x, nodes[1].x);
    EXPECT_LT(nodes[2].y, nodes[1].y) << "node 3, the highest, is drawn highest";
    ui.SaveSnapshot("path_view_side");
}

// On a small screen the Path view opens beside the main window, not over it, in the room there
// is; when the game window shrinks, both windows move back inside it.
TEST_F(PathView, OnASmallScreenItOpensBesideTheMainWindowAndBothStayInside) {
    const auto rect = [](const char* name) { return ImGui::FindWindowByName(name)->Rect(); };
    const auto inside = [](const ImRect& r, ImVec2 display) {
        return r.Min.x >= 0.0f && r.Min.y >= 0.0f && r.Max.x <= display.x && r.Max.y <= display.y;
    };
    for (const ImVec2 display : {ImVec2(800, 573), ImVec2(800, 600), ImVec2(1280, 720)}) {
        SCOPED_TRACE(display.y);
        TearDown();
        SetUp();
        ui.displaySize = display;
        Open();
        ui.MoveMouseAway();
        ui.Frames(2);
        const ImRect main = rect(kMainWindowName), view = rect(kTrackViewWindowName);
        EXPECT_FALSE(main.Overlaps(view)) << "covers none of the main window";
        EXPECT_TRUE(inside(main, display));
        EXPECT_TRUE(inside(view, display));
        EXPECT_GT(view.GetWidth() * view.GetHeight(), 0.0f);
        if (display.x == 800 && display.y == 600) ui.SaveSnapshot("path_view_800x600");
    }
    // The game window shrinks: both move back in (the main window, wider than the picture, to
    // its left edge).
    ui.displaySize = ImVec2(640, 400);
    ui.Frames(3);
    EXPECT_EQ(rect(kMainWindowName).Min.x, 0.0f);
    EXPECT_EQ(rect(kMainWindowName).Min.y, 0.0f);
    EXPECT_TRUE(inside(rect(kTrackViewWindowName), ui.displaySize));
}

// A node reached in no time (or a negative one, which a file may hold) is drawn and picked at its
// own place, not at the node before it; so is every node of a track whose times are all zero.
TEST_F(PathView, NodesReachedInNoTimeSitWhereTheyAre) {
    Open();
    ui.MoveMouseAway();
    struct Case {
        const char* name;
        float times[4];
    };
    for (const Case& c : {Case{"a node in no time", {5, 2, 0, 5}}, Case{"all zero", {0, 0, 0, 0}},
                          Case{"a negative time", {5, 2, -1, 5}}}) {
        SCOPED_TRACE(c.name);
        CameraTrack& track = *trackPlayer.current();
        for (size_t i = 0; i < 4; ++i) track.editNode(i).time = c.times[i];
        ASSERT_TRUE(RecordTrackEdit(trackHistory, trackPlayer));
        selectedNodeIndex = -1;
        ui.Frame();
        std::vector<PathSample> samples;
        SampleTrackPath(track, samples);
        for (size_t k = 0; k < 4; ++k)
            EXPECT_EQ(samples[k * kPathSamplesPerSegment].position, track.nodes[k]->position) << k;

        const std::vector<ImVec2> nodes = NodesOnScreen("##plan", true, ViewZoomPan{});
        const Image image = ui.Snapshot();
        for (size_t i = 0; i < nodes.size(); ++i) EXPECT_EQ(image.AtScreen(nodes[i].x, nodes[i].y), kNodeGrey) << i;
        for (int32_t pick : {2, 1}) {
            ui.MoveMouse(nodes[static_cast<size_t>(pick)]);
            ui.Frame();
            ImGui::GetIO().AddMouseButtonEvent(ImGuiMouseButton_Left, true);
            ui.Frame();
            ImGui::GetIO().AddMouseButtonEvent(ImGuiMouseButton_Left, false);
            ui.Frame();
            EXPECT_EQ(selectedNodeIndex, pick);
        }
        ui.MoveMouseAway();
    }
}

// The path is sampled once and kept, but follows every recorded edit of a node's position or
// time (what every button does, and a field once it is left) on the next frame.
TEST_F(PathView, ThePlanFollowsAnEditedNodeOnTheNextFrame) {
    Open();
    ui.MoveMouseAway();
    for (const auto& edit : {+[](CameraTrack& t) { t.editNode(2).position.x += 25.0f; },
                             +[](CameraTrack& t) { t.editNode(1).time = 7.5f; }}) {
        edit(*trackPlayer.current());
        ASSERT_TRUE(RecordTrackEdit(trackHistory, trackPlayer));
        ui.Frame();
        const std::vector<ImVec2> nodes = NodesOnScreen("##plan", true, ViewZoomPan{});
        const Image image = ui.Snapshot();
        for (size_t i = 0; i < nodes.size(); ++i) EXPECT_EQ(image.AtScreen(nodes[i].x, nodes[i].y), kNodeGrey) << i;
    }
    EXPECT_TRUE(ui.HasText("0.00 s of 15.50 s")) << "the timeline too";
}

// The path of a long track follows every kind of edit by sampling again only what the edit moved,
// and comes out as a fresh sampling of the edited track, bit for bit: the positions (what the
// plan and the game's picture draw) at once, the times and distances once the Side tab reads them.
TEST_F(PathView, AnEditedLongTrackIsSampledAsAFreshOneWouldBe) {
    StartOverlay();
    CameraTrack& track = *trackPlayer.current();
    track.mode = cameraMode;
    for (int i = 0; i < 5000; ++i) {
        auto node = std::make_unique<CameraNode>();
        node->number = ++track.nodeCounter;
        node->position = {static_cast<float>(i), 20.0f * std::sin(0.01f * static_cast<float>(i)), 0.0f};
        node->orientation = {0, 0, 0, 1};
        // Node 4100's time is lost in the running sum past 4096 s, so its segment is passed in
        // no time, until an earlier node's time brings the sum below.
        node->time = i == 4100 ? 0.0002f : 1.0f;
        track.nodes.push_back(std::move(node));
    }
    track.noteNodes(0, 0);
    ui.Click("TRACKS");
    ui.MoveMouseAway();
    cameraState.enabled = true;
    std::mt19937 random(22);
    const auto pick = [&random](size_t n) { return static_cast<size_t>(random() % n); };
    const auto expectFresh = [&](bool all, int round) {
        CurrentSampledPath(overlayState.pathView, &track);
        // A change of the motion: the tables come from the background thread.
        if (track.motionPending()) platform::RunBackgroundJobs();
        const SampledPath cached = CurrentSampledPath(overlayState.pathView, &track);
        ASSERT_FALSE(track.motionPending()) << round;
        std::vector<PathSample> fresh;
        SampleTrackPath(track, fresh);
        ASSERT_EQ(cached.samples->size(), fresh.size()) << round;
        for (size_t i = 0; i < fresh.size(); ++i) {
            const PathSample& a = (*cached.samples)[i];
            const PathSample& b = fresh[i];
            ASSERT_EQ(a.position, b.position) << "round " << round << ", sample " << i;
            if (all || i + 1 == fresh.size()) {
                ASSERT_EQ(a.time, b.time) << "round " << round << ", sample " << i;
            }
            if (all) {
                ASSERT_EQ(a.distance, b.distance) << "round " << round << ", sample " << i;
            }
        }
    };
    for (int round = 0; round < 80; ++round) {
        // Halfway, the curve and the turning of the settings, which the tables carry.
        if (round == 40) track.motion = {TrackTiming::Node, TrackCurve::Centripetal, TrackTurn::Smooth};
        const size_t k = pick(track.nodes.size());
        switch (round == 7 ? 9 : pick(8)) {
            case 0:
                track.editNode(k).position.y += 3.0f;
                break;
            case 1:
                track.editNode(k).gameSpeed = 0.5f;
                break;
            case 2:
                freeCamera.position = {static_cast<float>(k), -5.0f, 1.0f};
                track.updateNodeFromCamera(static_cast<uint32_t>(k), freeCamera);
                break;
            case 3:
                trackPlayer.addNode(cameraState);
                break;
            case 4:
                track.removeNode(static_cast<uint32_t>(k));
                break;
            case 5:
                track.moveNodeUp(static_cast<uint32_t>(k));
                break;
            case 6:
                track.editNode(k).ease = static_cast<NodeEase>(pick(kNodeEaseCount));
                break;
            case 9:
                track.editNode(10).time = -100.0f;  // node 4100's segment takes time again
                break;
            default:
                track.editNode(k).time = 0.5f + static_cast<float>(pick(8));
                break;
        }
        if (round % 3 == 0) RecordTrackEdit(trackHistory, trackPlayer);
        ui.Frame();
        expectFresh(false, round);
        if (round % 10 == 9) {
            ui.Click("Side");
            ui.Frame();
            expectFresh(true, round);
            ui.Click("Plan");
        }
    }
    // Undo and redo bring nodes back from the history's copies, which report what they touched.
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(UndoTrackEdit(trackHistory, trackPlayer));
    ui.Frame();
    expectFresh(false, -1);
    ASSERT_TRUE(RedoTrackEdit(trackHistory, trackPlayer));
    ui.Click("Side");
    ui.Frame();
    expectFresh(true, -2);
}

// In even timing an edit moves every start time, before it too, but only the places of the
// samples about it: those are sampled again, the times follow when read, and the path comes out
// as a fresh sampling would, bit for bit. Eased nodes sit beside the edits, whose reach the
// easing rates widen.
TEST_F(PathView, AnEvenTimingEditIsSampledAsAFreshOneWouldBe) {
    StartOverlay();
    CameraTrack& track = *trackPlayer.current();
    track.mode = cameraMode;
    // A climbing spiral of uneven steps: no segment doubles back on itself.
    for (int i = 0; i < 300; ++i) {
        auto node = std::make_unique<CameraNode>();
        node->number = ++track.nodeCounter;
        const float a = 0.2f * static_cast<float>(i) + 0.05f * static_cast<float>(i % 3);
        node->position = {30.0f * std::cos(a), 30.0f * std::sin(a), 0.5f * static_cast<float>(i)};
        node->orientation = QuaternionFromAxisAngle({0, 0, 1}, a);
        node->time = 1.0f;
        node->ease = i % 7 == 3 ? NodeEase::Out : (i % 11 == 5 ? NodeEase::In : NodeEase::None);
        track.nodes.push_back(std::move(node));
    }
    track.noteNodes(0, 0);
    ui.Click("TRACKS");
    ui.MoveMouseAway();
    cameraState.enabled = true;
    ui.Click("Side");  // which reads the times and distances
    std::mt19937 random(5);
    const auto pick = [&random](size_t n) { return static_cast<size_t>(random() % n); };
    for (const TrackMotion motion : {TrackMotion{TrackTiming::Even, TrackCurve::Uniform, TrackTurn::Blend},
                                     TrackMotion{TrackTiming::Even, TrackCurve::Centripetal, TrackTurn::Smooth}}) {
        track.motion = motion;
        for (int round = 0; round < 40; ++round) {
            CurrentSampledPath(overlayState.pathView, &track);  // sampled before the edit
            const size_t k = 2 + pick(track.nodes.size() - 4);
            switch (pick(5)) {
                case 0:
                    track.editNode(k).position.z += 2.0f;
                    break;
                case 1:
                    track.editNode(k).time = 0.5f + static_cast<float>(pick(4));
                    break;
                case 2:
                    track.editNode(k).ease = static_cast<NodeEase>(pick(kNodeEaseCount));
                    break;
                case 3:
                    track.editNode(k).orientation = QuaternionFromAxisAngle({0, 1, 0}, 0.3f);
                    break;
                default:
                    track.removeNode(static_cast<uint32_t>(k));
                    break;
            }
            ui.Frame();
            const SampledPath cached = CurrentSampledPath(overlayState.pathView, &track);
            std::vector<PathSample> whole;
            SampleTrackPath(track, whole);
            ASSERT_EQ(cached.samples->size(), whole.size()) << round;
            for (size_t i = 0; i < whole.size(); ++i) {
                const PathSample& a = (*cached.samples)[i];
                const PathSample& b = whole[i];
                ASSERT_EQ(a.position, b.position) << "round " << round << ", sample " << i;
                ASSERT_EQ(a.time, b.time) << "round " << round << ", sample " << i;
                ASSERT_EQ(a.distance, b.distance) << "round " << round << ", sample " << i;
            }
        }
    }
}

// A motion choice changed on a long track: until its tables arrive from the background thread
// the view keeps the path it drew and the timeline says so and waits; then the path is the one
// the new choice plays.
TEST_F(PathView, ALongTracksNewMotionIsShownWhenItsTablesArrive) {
    StartOverlay();
    CameraTrack& track = *trackPlayer.current();
    track.mode = cameraMode;
    for (size_t i = 0; i < kMotionBuildInFrame + 100; ++i) {
        auto node = std::make_unique<CameraNode>();
        node->number = ++track.nodeCounter;
        node->position = {static_cast<float>(i), 20.0f * std::sin(0.05f * static_cast<float>(i)), 0.0f};
        node->orientation = {0, 0, 0, 1};
        node->time = i % 2 ? 0.25f : 2.0f;  // uneven: even timing moves every sample's time
        track.nodes.push_back(std::move(node));
    }
    track.noteNodes(0, 0);
    ui.Click("TRACKS");
    ui.MoveMouseAway();
    ui.Frame();
    const std::vector<PathSample> before = *CurrentSampledPath(overlayState.pathView, &track).samples;
    EXPECT_FALSE(ui.HasText(kMsgBuildingMotion));
    // Taken back before the build ran: the view is up to date at once, and the build is dropped.
    const uint64_t drawn = CurrentSampledPath(overlayState.pathView, &track).generation;
    track.motion.timing = TrackTiming::Even;
    ui.Frame();
    ASSERT_TRUE(track.motionPending());
    track.motion.timing = TrackTiming::Node;
    ui.Frame();
    EXPECT_FALSE(track.motionPending());
    EXPECT_EQ(track.building, nullptr);
    EXPECT_FALSE(ui.HasText(kMsgBuildingMotion));
    platform::RunBackgroundJobs();
    ui.Frame();
    EXPECT_EQ(CurrentSampledPath(overlayState.pathView, &track).generation, drawn);
    track.motion.timing = TrackTiming::Even;
    ui.Frame();
    ASSERT_TRUE(track.motionPending());
    ui.Frame();
    EXPECT_TRUE(ui.HasText(kMsgBuildingMotion));
    const std::vector<PathSample>& shown = *CurrentSampledPath(overlayState.pathView, &track).samples;
    ASSERT_EQ(shown.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) ASSERT_EQ(shown[i].time, before[i].time) << i;
    platform::RunBackgroundJobs();
    ui.Frame();
    ui.Frame();
    EXPECT_FALSE(track.motionPending());
    EXPECT_FALSE(ui.HasText(kMsgBuildingMotion));
    const std::vector<PathSample> after = *CurrentSampledPath(overlayState.pathView, &track).samples;
    std::vector<PathSample> fresh;
    SampleTrackPath(track, fresh);
    ASSERT_EQ(after.size(), fresh.size());
    size_t moved = 0;
    for (size_t i = 0; i < fresh.size(); ++i) {
        ASSERT_EQ(after[i].position, fresh[i].position) << i;
        ASSERT_EQ(after[i].time, fresh[i].time) << i;
        moved += after[i].time != before[i].time ? 1 : 0;
    }
    EXPECT_GT(moved, fresh.size() / 2);
}

// A thousand nodes a unit apart: the picture holds the path, both ends, the selected node and a
// readable few numbers, drawn with a fraction of the vertices one dot and eight line points per
// node would take.
TEST_F(PathView, ALongTrackDrawsWhatThePictureHolds) {
    StartOverlay();
    CameraTrack& track = *trackPlayer.current();
    for (int i = 0; i < 1000; ++i) {
        auto node = std::make_unique<CameraNode>();
        node->number = i + 1;
        node->position = {static_cast<float>(i), 0.01f * static_cast<float>(i % 7), 0.0f};
        node->orientation = {0, 0, 0, 1};
        node->time = 0.5f;
        track.nodes.push_back(std::move(node));
    }
    track.noteNodes(0, 0);
    selectedNodeIndex = 500;
    ui.Click("TRACKS");
    ui.MoveMouseAway();
    const std::vector<ImVec2> nodes = NodesOnScreen("##plan", true, ViewZoomPan{});
    const Image image = ui.Snapshot();
    EXPECT_EQ(image.AtScreen(nodes[0].x, nodes[0].y), kNodeGrey);
    EXPECT_EQ(image.AtScreen(nodes[500].x, nodes[500].y), kSelectedWhite);
    for (const char* number : {"1", "501"}) EXPECT_TRUE(ui.HasText(number)) << number;
    int numbers = 0;
    for (const TextRun& run : ui.texts)
        numbers += !run.text.empty() && std::isdigit(static_cast<unsigned char>(run.text[0])) &&
                   run.text.find(' ') == std::string::npos;
    EXPECT_LT(numbers, 40) << "numbers that would overlap are left out";

    const ImDrawList* list = ImGui::FindWindowByName(kTrackViewWindowName)->DrawList;
    EXPECT_LT(list->VtxBuffer.Size, 12000) << "one dot per node would take more than 20,000 alone";
}

}  // namespace
}  // namespace pexaro::testing
