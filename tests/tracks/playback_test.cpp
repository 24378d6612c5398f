#include <bit>
#include <cmath>
#include <cstring>
#include <iterator>
#include <random>

#include "matrix_expect.h"
#include "track_fixture.h"

namespace pexaro {
namespace {

using testing::AboutZ;
using testing::AllFinite;
using testing::ExpectQuaternionNear;

Quaternion Negated(Quaternion q) { return {-q.x, -q.y, -q.z, -q.w}; }

class Playback : public TrackFixture {
  protected:
    // A track bound to `mode` whose node i sits at x = 10·i.
    CameraTrack& Track(int nodes, float time = 1.0f, int32_t mode = AttachToCar) {
        CameraTrack& track = Current();
        track.mode = mode;
        for (int i = 0; i < nodes; ++i) Push(track, {10.0f * i, 0, 0}, {0, 0, 0, 1}, 45.0f, time);
        return track;
    }
};

TEST_F(Playback, PlayWithTooFewNodesOnlyResetsTheClock) {
    trackPlayer.removeCurrentTrack();
    trackPlayer.play(cameraState);  // no track at all
    EXPECT_FALSE(trackPlayer.playing);

    trackPlayer.addTrack();
    CameraTrack& track = Current();
    track.mode = LookAtCar;
    trackPlayer.play(cameraState);
    EXPECT_FALSE(trackPlayer.playing);

    Push(track, {1, 1, 1}, {0, 0, 0, 1}, 45.0f, 3.0f).startTime = 9.0f;
    track.elapsed = 4.0f;
    track.segment = 2;
    trackPlayer.play(cameraState);
    EXPECT_FALSE(trackPlayer.playing);
    EXPECT_EQ(track.nodes[0]->startTime, 0.0f);
    EXPECT_EQ(track.elapsed, 0.0f);
    EXPECT_EQ(track.segment, 0u);
    EXPECT_EQ(cameraMode, Free);
    EXPECT_FALSE(cameraState.enabled);
}

TEST_F(Playback, PlayComputesStartTimesAndSeedsTheTrackCamera) {
    CameraTrack& track = Current();
    track.mode = LookAtCar;
    Push(track, {1, 2, 3}, {0, 0, 0, 2}, 50.0f, 7.0f, 0.5f);  // node 0's time is not used
    Push(track, {4, 5, 6}, {0, 0, 0, 1}, 60.0f, 2.0f);
    Push(track, {7, 8, 9}, {0, 0, 0, 1}, 70.0f, 3.0f);
    cameraState.firstEnablePending = true;
    trackPlayer.trackCamera.position = {100, 100, 100, 0};  // left over from an earlier playback
    trackPlayer.play(cameraState);

    EXPECT_TRUE(trackPlayer.playing);
    EXPECT_EQ(track.nodes[0]->startTime, 0.0f);
    EXPECT_EQ(track.nodes[1]->startTime, 2.0f);
    EXPECT_EQ(track.nodes[2]->startTime, 5.0f);
    EXPECT_EQ(cameraMode, LookAtCar);
    EXPECT_TRUE(cameraState.enabled);
    EXPECT_TRUE(cameraState.firstEnablePending);

    // The view output may read the track camera before the first frame: it shows node 0.
    const TrackCamera& camera = trackPlayer.trackCamera;
    EXPECT_EQ(camera.position, (Float4{1, 2, 3, 0}));
    EXPECT_EQ(camera.orientation, (Quaternion{0, 0, 0, 1}));
    EXPECT_EQ(camera.fov, 50.0f);
    EXPECT_EQ(camera.world, CameraWorldMatrix({0, 0, 0, 1}, {1, 2, 3}));

    // Playing again mid-track restarts from node 0.
    Frame(3.0f);
    EXPECT_EQ(track.segment, 1u);
    trackPlayer.play(cameraState);
    EXPECT_EQ(track.elapsed, 0.0f);
    EXPECT_EQ(track.segment, 0u);
    EXPECT_EQ(camera.position, (Float4{1, 2, 3, 0}));
    EXPECT_TRUE(trackPlayer.playing);
}

TEST_F(Playback, TrackOfUnboundModeKeepsTheCameraMode) {
    Track(2, 1.0f, -1);
    cameraMode = LookAtCar;
    trackPlayer.play(cameraState);
    EXPECT_TRUE(trackPlayer.playing);
    EXPECT_EQ(cameraMode, LookAtCar);
}

TEST_F(Playback, PositionBlendsTheFourSplinePoints) {
    // Evenly spaced points on a line: the spline stays on the line at constant speed.
    CameraTrack& track = Track(6);
    trackPlayer.play(cameraState);
    Frame(2.5f);  // passes nodes 1 and 2 in one frame
    EXPECT_EQ(track.segment, 2u);
    EXPECT_EQ(trackPlayer.trackCamera.position.x, 25.0f);

    // A two-node track uses each end twice: halfway it sits halfway.
    trackPlayer = TrackPlayer{};
    Track(2, 4.0f);
    trackPlayer.play(cameraState);
    Frame(2.0f);
    EXPECT_EQ(trackPlayer.trackCamera.position.x, 5.0f);
    Frame(1.999f);
    EXPECT_NEAR(trackPlayer.trackCamera.position.x, 10.0f, 2e-3f);
    EXPECT_TRUE(trackPlayer.playing);
}

TEST_F(Playback, NodeWithoutTravelTimeIsNeverInterpolated) {
    // Start times 0, 1, 1, 3 and 0, 1, 0.5, 2.5: node 2 is reached no later than node 1.
    for (float time2 : {0.0f, -0.5f}) {
        trackPlayer = TrackPlayer{};
        CameraTrack& track = Current();
        track.mode = Free;
        Push(track, {0, 0, 0}, {0, 0, 0, 1}, 45.0f, 1.0f);
        Push(track, {10, 0, 0}, {0, 0, 0, 1}, 45.0f, 1.0f);
        Push(track, {20, 0, 0}, {0, 0, 0, 1}, 45.0f, time2);
        Push(track, {30, 0, 0}, {0, 0, 0, 1}, 45.0f, 2.0f);
        trackPlayer.play(cameraState);
        Frame(1.0f);  // exactly at node 1: the strict test keeps segment 0, at its end
        EXPECT_EQ(track.segment, 0u) << time2;
        EXPECT_EQ(trackPlayer.trackCamera.position.x, 10.0f) << time2;
        Frame(0.25f);
        EXPECT_EQ(track.segment, 2u) << time2;
        EXPECT_GT(trackPlayer.trackCamera.position.x, 20.0f) << time2;
        EXPECT_LT(trackPlayer.trackCamera.position.x, 30.0f) << time2;
        EXPECT_TRUE(trackPlayer.playing);
    }
}

TEST_F(Playback, SegmentSearchResumesFromTheStoredSegment) {
    CameraTrack& track = Track(8);
    trackPlayer.play(cameraState);
    Frame(0.5f);
    EXPECT_EQ(track.segment, 0u);
    // The search only goes forward from the stored segment, it never rescans from node 0.
    track.segment = 4;
    Frame(0.25f);
    EXPECT_EQ(track.segment, 4u);
    EXPECT_TRUE(trackPlayer.playing);
}

TEST_F(Playback, OrientationDoesNotDependOnStoredSigns) {
    // Segment 1 of four nodes uses all four; every sign pattern of P0, P2 and P3 is the same
    // rotation and must give the same view.
    const Quaternion base[4] = {AboutZ(0), AboutZ(40), AboutZ(80), AboutZ(120)};
    Quaternion reference{};
    for (int pattern = 0; pattern < 8; ++pattern) {
        trackPlayer = TrackPlayer{};
        CameraTrack& track = Current();
        track.mode = Free;
        Quaternion stored[4];
        for (int i = 0; i < 4; ++i) {
            const bool flip = (i == 0 && (pattern & 1)) || (i == 2 && (pattern & 2)) || (i == 3 && (pattern & 4));
            stored[i] = flip ? Negated(base[i]) : base[i];
            Push(track, {10.0f * i, 0, 0}, stored[i]);
        }
        trackPlayer.play(cameraState);
        Frame(1.5f);
        ASSERT_EQ(track.segment, 1u);
        const Quaternion q = trackPlayer.trackCamera.orientation;
        if (pattern == 0) {
            reference = q;
            ExpectQuaternionNear(q, AboutZ(60), 2e-3f);
        } else {
            ExpectQuaternionNear(q, reference);
        }
        for (int i = 0; i < 4; ++i) EXPECT_EQ(track.nodes[i]->orientation, stored[i]) << "node " << i;
    }
}

TEST_F(Playback, OppositeSignsTurnTheShortWayAndStayFinite) {
    // The same orientation stored with both signs: without alignment the blend is zero halfway.
    CameraTrack& track = Current();
    track.mode = Free;
    const Quaternion q = AboutZ(50);
    Push(track, {0, 0, 0}, q, 45.0f, 1.0f);
    Push(track, {10, 0, 0}, Negated(q), 45.0f, 2.0f);
    trackPlayer.play(cameraState);
    for (int frame = 0; frame < 3; ++frame) {
        Frame(0.5f);
        ExpectQuaternionNear(trackPlayer.trackCamera.orientation, q);
        EXPECT_TRUE(AllFinite(trackPlayer.trackCamera.world));
    }

    // A quarter turn stored as its negative is blended the short way: halfway is an eighth turn.
    trackPlayer = TrackPlayer{};
    CameraTrack& turn = Current();
    turn.mode = Free;
    Push(turn, {0, 0, 0}, AboutZ(0), 45.0f, 1.0f);
    Push(turn, {0, 0, 0}, Negated(AboutZ(90)), 45.0f, 2.0f);
    trackPlayer.play(cameraState);
    Frame(1.0f);
    ExpectQuaternionNear(trackPlayer.trackCamera.orientation, AboutZ(45));
}

TEST_F(Playback, SwitchingToATrackWithoutSegmentsStopsPlayback) {
    Track(3);
    trackPlayer.play(cameraState);
    Frame(0.5f);
    trackPlayer.addTrack();  // the selector could point at an empty track mid-playback
    Frame(0.5f);
    EXPECT_FALSE(trackPlayer.playing);
}

// The start times and motion tables brought up to date from the nodes an edit touched are the ones
// worked out over the whole track, bit for bit, whatever the edits and settings.
TEST_F(Playback, UpdatedStartTimesAndTablesAreThoseOfTheWholeTrack) {
    std::mt19937 random(7);
    const auto pick = [&random](size_t n) { return static_cast<size_t>(random() % n); };
    CameraTrack& track = Track(2000, 0.1f);
    // Orientations that differ, so that smooth turning's tables hold turns.
    const auto turned = [&pick] { return AboutZ(static_cast<float>(pick(720)) * 0.5f); };
    for (auto& node : track.nodes) node->orientation = turned();
    track.noteNodes(0, 0);
    track.updateStartTimes();
    const float times[] = {0.0f, -0.5f, 1e-9f, 3.7f, 1e6f, 0.1f, 16.6667f};
    for (int round = 0; round < 300; ++round) {
        switch (pick(8)) {
            case 0:
                Push(track, {static_cast<float>(round), 1, 0}, turned(), 45.0f, times[pick(std::size(times))]);
                break;
            case 1:
                track.removeNode(static_cast<uint32_t>(pick(track.nodes.size())));
                break;
            case 2:
                track.moveNodeUp(static_cast<uint32_t>(pick(track.nodes.size())));
                break;
            case 3:  // easing, mostly none, so the tables come and go
                track.editNode(pick(track.nodes.size())).ease =
                    pick(3) == 0 ? static_cast<NodeEase>(pick(kNodeEaseCount)) : NodeEase::None;
                break;
            case 4:
                track.motion.timing = pick(8) == 0 ? TrackTiming::Even : TrackTiming::Node;
                track.motion.curve = pick(3) == 0 ? TrackCurve::Centripetal : TrackCurve::Uniform;
                track.motion.turn = pick(3) == 0 ? TrackTurn::Smooth : TrackTurn::Blend;
                break;
            case 5:
                track.editNode(pick(track.nodes.size())).orientation = turned();
                break;
            default:
                track.editNode(pick(track.nodes.size())).time = times[pick(std::size(times))];
                break;
        }
        track.updateStartTimes();
        // A long track's whole build runs on the background thread; the next update takes it in.
        if (track.motionPending()) {
            platform::RunBackgroundJobs();
            track.updateStartTimes();
            ASSERT_FALSE(track.motionPending()) << round;
        }
        CameraTrack whole;
        whole.motion = track.motion;
        for (const auto& node : track.nodes) whole.nodes.push_back(std::make_unique<CameraNode>(*node));
        whole.computeStartTimes();
        ASSERT_EQ(track.tables.active, whole.tables.active) << round;
        ASSERT_EQ(track.tables.nodeCount, track.nodes.size()) << round;
        ASSERT_EQ(track.tables.segments.size(), whole.tables.segments.size()) << round;
        const auto bits = [](const SegmentMotion& m) {
            return std::vector<uint32_t>{std::bit_cast<uint32_t>(m.a.x),
                                         std::bit_cast<uint32_t>(m.a.y),
                                         std::bit_cast<uint32_t>(m.a.z),
                                         std::bit_cast<uint32_t>(m.b.x),
                                         std::bit_cast<uint32_t>(m.b.y),
                                         std::bit_cast<uint32_t>(m.b.z),
                                         std::bit_cast<uint32_t>(m.c.x),
                                         std::bit_cast<uint32_t>(m.c.y),
                                         std::bit_cast<uint32_t>(m.c.z),
                                         std::bit_cast<uint32_t>(m.length),
                                         m.ease,
                                         std::bit_cast<uint32_t>(m.rate)};
        };
        ASSERT_EQ(track.tables.arc.size(), whole.tables.arc.size()) << round;
        for (size_t i = 0; i < track.tables.arc.size(); ++i) {
            const ArcPoint &a = track.tables.arc[i], &b = whole.tables.arc[i];
            ASSERT_TRUE(std::memcmp(&a, &b, sizeof a) == 0) << "round " << round << ", arc entry " << i;
        }
        for (size_t i = 0; i < track.tables.segments.size(); ++i)
            ASSERT_EQ(bits(track.tables.segments[i]), bits(whole.tables.segments[i]))
                << "round " << round << ", segment " << i;
        ASSERT_EQ(track.tables.turns.size(), whole.tables.turns.size()) << round;
        const auto turnBits = [](const SegmentTurn& t) {
            std::vector<uint32_t> out;
            for (float f : {t.from.x, t.from.y, t.from.z, t.from.w, t.a.x, t.a.y, t.a.z, t.b.x, t.b.y, t.b.z, t.c.x,
                            t.c.y, t.c.z})
                out.push_back(std::bit_cast<uint32_t>(f));
            return out;
        };
        for (size_t i = 0; i < track.tables.turns.size(); ++i)
            ASSERT_EQ(turnBits(track.tables.turns[i]), turnBits(whole.tables.turns[i]))
                << "round " << round << ", turn " << i;
        for (size_t i = 0; i < track.nodes.size(); ++i)
            ASSERT_EQ(std::bit_cast<uint32_t>(track.nodes[i]->startTime),
                      std::bit_cast<uint32_t>(whole.nodes[i]->startTime))
                << "round " << round << ", node " << i;
    }
}

}  // namespace
}  // namespace pexaro
