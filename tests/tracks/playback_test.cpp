#include <bit>
#include <cmath>
#include <iterator>
#include <random>

#include "alloc_counter.h"
#include "track_fixture.h"

namespace pexaro {
namespace {

Quaternion AboutZ(float degrees) {
    const float half = degrees * 3.14159265f / 360.0f;
    return {0.0f, 0.0f, std::sin(half), std::cos(half)};
}

Quaternion Negated(Quaternion q) { return {-q.x, -q.y, -q.z, -q.w}; }

bool AllFinite(const Matrix4& m) {
    for (const auto& row : m.m)
        for (float v : row)
            if (!std::isfinite(v)) return false;
    return true;
}

void ExpectQuaternionNear(const Quaternion& actual, const Quaternion& expected, float tolerance = 1e-6f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
    EXPECT_NEAR(actual.w, expected.w, tolerance);
}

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

TEST_F(Playback, FirstFrameShowsNodeZeroExactly) {
    CameraTrack& track = Current();
    track.mode = Free;
    Push(track, {1.25f, -3.5f, 8.0f}, {0, 0, 3, 4}, 33.0f, 1.0f, 0.75f);
    Push(track, {9, 9, 9}, {0, 0, 0, 1}, 90.0f, 2.0f, 2.0f);
    Push(track, {20, 20, 20}, {0, 0, 0, 1}, 10.0f, 2.0f, 3.0f);
    trackPlayer.play(cameraState);
    Frame(0.0f);
    const TrackCamera& camera = trackPlayer.trackCamera;
    EXPECT_EQ(camera.position, (Float4{1.25f, -3.5f, 8.0f, 0}));
    EXPECT_EQ(camera.fov, 33.0f);
    EXPECT_EQ(sim.gameSpeed, 0.75f);
    ExpectQuaternionNear(camera.orientation, {0, 0, 0.6f, 0.8f});
    EXPECT_EQ(camera.world, CameraWorldMatrix(camera.orientation, {1.25f, -3.5f, 8.0f}));
    // The stored node keeps its unnormalised orientation.
    EXPECT_EQ(track.nodes[0]->orientation, (Quaternion{0, 0, 3, 4}));
}

TEST_F(Playback, ZeroLengthFirstSegmentWithNoTimeGivesNodeZero) {
    CameraTrack& track = Current();
    track.mode = Free;
    Push(track, {1, 2, 3}, {0, 0, 0, 1}, 40.0f, 1.0f, 0.5f);
    Push(track, {5, 5, 5}, {0, 0, 1, 0}, 80.0f, 0.0f, 2.0f);  // reached at time 0
    Push(track, {9, 9, 9}, {0, 0, 0, 1}, 60.0f, 2.0f, 1.0f);
    trackPlayer.play(cameraState);
    Frame(0.0f);  // 0 / 0 in the first segment
    EXPECT_TRUE(trackPlayer.playing);
    EXPECT_EQ(track.segment, 0u);
    const TrackCamera& camera = trackPlayer.trackCamera;
    EXPECT_EQ(camera.position, (Float4{1, 2, 3, 0}));
    EXPECT_EQ(camera.orientation, (Quaternion{0, 0, 0, 1}));
    EXPECT_EQ(camera.fov, 40.0f);
    EXPECT_EQ(sim.gameSpeed, 0.5f);
    EXPECT_TRUE(AllFinite(camera.world));
}

TEST_F(Playback, GameSpeedFollowsTheOvershootingCubic) {
    CameraTrack& track = Current();
    track.mode = Free;
    for (float speed : {1.0f, 0.0f, 0.0f}) Push(track, {0, 0, 0}, {0, 0, 0, 1}, 45.0f, 1.0f, speed);
    float lowest = 1.0f;
    for (float t : {0.1f, 0.25f, 1.0f / 3.0f, 0.5f, 0.75f, 0.9f}) {
        trackPlayer.play(cameraState);
        const float speed = track.evaluate(1.0f + t).gameSpeed;  // between nodes 1 and 2
        ASSERT_EQ(track.segment, 1u);
        const double expected = -0.5 * t * (t - 1.0) * (t - 1.0);
        EXPECT_NEAR(speed, expected, 2e-7) << "t = " << t;
        EXPECT_LT(speed, 0.0f) << "t = " << t;
        lowest = std::min(lowest, speed);

        // The game never runs backwards: the dip below zero reaches the host as 0.
        trackPlayer.play(cameraState);
        Frame(1.0f + t);
        EXPECT_EQ(sim.gameSpeed, 0.0f) << "t = " << t;
    }
    EXPECT_NEAR(lowest, -2.0 / 27.0, 1e-6);  // at t = 1/3
}

TEST_F(Playback, GameSpeedReachesTheHostHeldToWhatTheGameCanUse) {
    struct Case {
        float nodeSpeed, hostSpeed;
    };
    const Case cases[] = {{1e30f, kMaxHostGameSpeed}, {-5.0f, 0.0f}, {10.0f, 10.0f}, {0.25f, 0.25f}, {0.0f, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nodeSpeed);
        trackPlayer = TrackPlayer{};
        CameraTrack& track = Current();
        track.mode = Free;
        for (int i = 0; i < 3; ++i) Push(track, {0, 0, 0}, {0, 0, 0, 1}, 45.0f, 1.0f, c.nodeSpeed);
        trackPlayer.play(cameraState);
        Frame(0.5f);
        EXPECT_EQ(sim.gameSpeed, c.hostSpeed);
        EXPECT_EQ(track.nodes[1]->gameSpeed, c.nodeSpeed) << "the node keeps its value";
    }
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

struct EndCase {
    float lastSpeed;
    float speedAfter;
};

class PlaybackEnd : public Playback, public ::testing::WithParamInterface<EndCase> {};

TEST_P(PlaybackEnd, TrackEndsOnTheLastNode) {
    CameraTrack& track = Current();
    track.mode = LookAtCar;
    Push(track, {0, 0, 0}, {0, 0, 0, 1}, 45.0f, 1.0f, 1.0f);
    Push(track, {10, 0, 0}, AboutZ(30), 50.0f, 1.0f, 1.0f);
    Push(track, {20, 5, 1}, {0, 0, 0.6f, 0.8f}, 170.0f, 1.0f, GetParam().lastSpeed);
    const CameraNode& last = *track.nodes[2];
    trackPlayer.play(cameraState);
    Frame(1.9f);
    EXPECT_TRUE(trackPlayer.playing);
    sim.gameSpeed = 0.0625f;  // the value an earlier frame wrote
    Frame(0.2f);

    EXPECT_FALSE(trackPlayer.playing);
    EXPECT_EQ(track.segment, 1u);
    EXPECT_FLOAT_EQ(track.elapsed, 2.1f);
    EXPECT_EQ(freeCamera.position, last.position);
    EXPECT_EQ(freeCamera.orientation, last.orientation);
    EXPECT_EQ(freeCamera.fov, 120.0f) << "the node's 170 held to the tool's range";
    const TrackCamera& camera = trackPlayer.trackCamera;
    EXPECT_EQ(camera.position, (Float4{20, 5, 1, 0}));
    EXPECT_EQ(camera.orientation, last.orientation);
    EXPECT_EQ(camera.fov, 120.0f);
    EXPECT_EQ(last.fov, 170.0f);
    EXPECT_EQ(camera.world, CameraWorldMatrix(last.orientation, last.position));
    EXPECT_EQ(sim.gameSpeed, GetParam().speedAfter);
    EXPECT_EQ(cameraMode, LookAtCar);
    EXPECT_TRUE(cameraState.enabled);

    // The driver stops calling it once the track has ended; a stray call changes nothing.
    Frame(1.0f);
    EXPECT_FLOAT_EQ(track.elapsed, 2.1f);
}

INSTANTIATE_TEST_SUITE_P(LastNodeSpeed, PlaybackEnd,
                         ::testing::Values(EndCase{0.5f, 1.0f}, EndCase{3.0f, 1.0f}, EndCase{0.0f, 0.0f},
                                           EndCase{-0.0f, 0.0f}));

TEST_F(Playback, LongFrameCanEndTheTrackFromTheFirstSegment) {
    CameraTrack& track = Track(5);
    trackPlayer.play(cameraState);
    Frame(100.0f);
    EXPECT_FALSE(trackPlayer.playing);
    EXPECT_EQ(track.segment, 3u);
    EXPECT_EQ(freeCamera.position.x, 40.0f);
    EXPECT_EQ(sim.gameSpeed, 1.0f);
}

TEST_F(Playback, StopLeavesTheFreeCameraOnTheLastEvaluatedPose) {
    CameraTrack& track = Current();
    track.mode = AttachToCar;
    Push(track, {0, 0, 0}, {0, 0, 0, 1}, 40.0f, 1.0f, 1.0f);
    Push(track, {10, 0, 0}, AboutZ(90), 80.0f, 2.0f, 0.25f);
    freeCamera.position = {-7, -7, -7};

    trackPlayer.stop(freeCamera);  // idle: the free camera stays where it is
    EXPECT_EQ(freeCamera.position, (Float3{-7, -7, -7}));

    trackPlayer.play(cameraState);
    Frame(0.7f);
    const TrackCamera camera = trackPlayer.trackCamera;
    const float speed = sim.gameSpeed;
    trackPlayer.stop(freeCamera);
    EXPECT_FALSE(trackPlayer.playing);
    EXPECT_EQ(freeCamera.position, (Float3{camera.position.x, camera.position.y, camera.position.z}));
    EXPECT_EQ(freeCamera.orientation, camera.orientation);
    EXPECT_EQ(freeCamera.fov, camera.fov);
    EXPECT_EQ(cameraMode, AttachToCar);
    EXPECT_TRUE(cameraState.enabled);
    EXPECT_EQ(sim.gameSpeed, speed);
    EXPECT_GT(speed, 0.25f);
    EXPECT_LT(speed, 1.0f);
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

TEST_F(Playback, DegenerateOrientationsFromAFileGiveAUsableView) {
    CameraTrack& track = Current();
    track.mode = Free;
    Push(track, {0, 0, 0}, {0, 0, 0, 0});
    Push(track, {10, 0, 0}, {0, 0, 0, 0});
    trackPlayer.play(cameraState);
    EXPECT_TRUE(AllFinite(trackPlayer.trackCamera.world));
    for (float dt : {0.0f, 0.5f, 0.75f}) {
        Frame(dt);
        EXPECT_EQ(trackPlayer.trackCamera.orientation, (Quaternion{0, 0, 0, 1}));
        EXPECT_TRUE(AllFinite(trackPlayer.trackCamera.world));
    }
    EXPECT_FALSE(trackPlayer.playing);
    EXPECT_EQ(freeCamera.orientation, (Quaternion{0, 0, 0, 1}));
}

// Segment 1 of four nodes that share no line or plane, a quarter of the way along: each point
// weighs in with the uniform Catmull-Rom weights -9/128, 111/128, 29/128 and -3/128.
TEST_F(Playback, QuarterWayWeightsOnFourNonCollinearNodes) {
    CameraTrack& track = Current();
    track.mode = Free;
    const float speeds[4] = {0.2f, 1.0f, 0.5f, 0.8f};
    const float fovs[4] = {30.0f, 60.0f, 90.0f, 40.0f};
    const Float3 points[4] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 10}};
    for (int i = 0; i < 4; ++i) Push(track, points[i], {0, 0, 0, 1}, fovs[i], 1.0f, speeds[i]);
    trackPlayer.play(cameraState);
    Frame(1.25f);
    ASSERT_EQ(track.segment, 1u);
    const Float4 p = trackPlayer.trackCamera.position;
    EXPECT_FLOAT_EQ(p.x, 10.0f * 111 / 128 + 10.0f * 29 / 128);
    EXPECT_FLOAT_EQ(p.y, 10.0f * 29 / 128 - 10.0f * 3 / 128);
    EXPECT_FLOAT_EQ(p.z, -10.0f * 3 / 128);
    // The game speed and the field of view follow the same cubic through four different values.
    EXPECT_NEAR(sim.gameSpeed, (-9 * 0.2 + 111 * 1.0 + 29 * 0.5 - 3 * 0.8) / 128, 1e-6);
    EXPECT_NEAR(trackPlayer.trackCamera.fov, (-9 * 30.0 + 111 * 60.0 + 29 * 90.0 - 3 * 40.0) / 128, 1e-5);
}

// A cubic through speeds near the float limit overshoots past it: that frame the host keeps its
// speed, and the skip is counted.
TEST_F(Playback, GameSpeedThatIsNotFiniteIsNotWritten) {
    CameraTrack& track = Current();
    track.mode = Free;
    for (float speed : {-3e38f, 3e38f, 3e38f, -3e38f}) Push(track, {0, 0, 0}, {0, 0, 0, 1}, 45.0f, 1.0f, speed);
    trackPlayer.play(cameraState);
    Frame(0.5f);
    ASSERT_TRUE(std::isfinite(sim.gameSpeed));
    sim.gameSpeed = 0.7f;
    Frame(1.0f);  // t = 0.5 of segment 1: 3.75e38
    EXPECT_EQ(sim.gameSpeed, 0.7f);
    EXPECT_EQ(skippedHostWrites, 1u);
    EXPECT_TRUE(trackPlayer.playing);
    Frame(10.0f);  // the end hands the game back at normal speed
    EXPECT_EQ(sim.gameSpeed, 1.0f);
}

// A loaded node keeps its bytes; the view it gives takes a unit rotation and the tool's range of
// field of view, during playback, at its end and at PREVIEW.
TEST_F(Playback, ExtremeNodeValuesBecomeUsablePosesWithoutChangingTheNodes) {
    CameraTrack& track = Current();
    track.mode = Free;
    const Quaternion huge{0, 0, 3e38f, 3e38f};
    Push(track, {0, 0, 0}, huge, 0.0f);
    Push(track, {10, 0, 0}, huge, 720.0f);
    trackPlayer.play(cameraState);
    const float half = std::sqrt(0.5f);
    ExpectQuaternionNear(trackPlayer.trackCamera.orientation, {0, 0, half, half});
    EXPECT_EQ(trackPlayer.trackCamera.fov, 5.0f);
    Frame(0.5f);
    ExpectQuaternionNear(trackPlayer.trackCamera.orientation, {0, 0, half, half});
    EXPECT_GE(trackPlayer.trackCamera.fov, 5.0f);
    EXPECT_LE(trackPlayer.trackCamera.fov, 120.0f);
    EXPECT_TRUE(AllFinite(trackPlayer.trackCamera.world));
    Frame(1.0f);
    EXPECT_FALSE(trackPlayer.playing);
    ExpectQuaternionNear(freeCamera.orientation, {0, 0, half, half});
    EXPECT_EQ(freeCamera.fov, 120.0f);

    track.previewNode(0, freeCamera);
    ExpectQuaternionNear(freeCamera.orientation, {0, 0, half, half});
    EXPECT_EQ(freeCamera.fov, 5.0f);
    EXPECT_EQ(track.nodes[0]->orientation, huge);
    EXPECT_EQ(track.nodes[0]->fov, 0.0f);
    EXPECT_EQ(track.nodes[1]->fov, 720.0f);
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
    track.updateStartTimes();
    const float times[] = {0.0f, -0.5f, 1e-9f, 3.7f, 1e6f, 0.1f, 16.6667f};
    for (int round = 0; round < 300; ++round) {
        switch (pick(8)) {
            case 0:
                Push(track, {static_cast<float>(round), 1, 0}, {0, 0, 0, 1}, 45.0f, times[pick(std::size(times))]);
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
                track.motion.turn = pick(8) == 0 ? TrackTurn::Smooth : TrackTurn::Blend;
                break;
            default:
                track.editNode(pick(track.nodes.size())).time = times[pick(std::size(times))];
                break;
        }
        track.updateStartTimes();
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
                                         m.ease};
        };
        for (size_t i = 0; i < track.tables.segments.size(); ++i)
            ASSERT_EQ(bits(track.tables.segments[i]), bits(whole.tables.segments[i]))
                << "round " << round << ", segment " << i;
        for (size_t i = 0; i < track.nodes.size(); ++i)
            ASSERT_EQ(std::bit_cast<uint32_t>(track.nodes[i]->startTime),
                      std::bit_cast<uint32_t>(whole.nodes[i]->startTime))
                << "round " << round << ", node " << i;
    }
}

TEST_F(Playback, AThousandFramesAllocateNothing) {
    CameraTrack& track = Track(40, 0.03f);  // 1.17 s of track ends within 1000 frames of 1.25 ms
    trackPlayer.play(cameraState);
    testing::AllocationScope scope;
    for (int frame = 0; frame < 1000; ++frame) {
        sim.frameTime = 0.00125f;
        if (trackPlayer.playing) StepPlayback();
    }
    EXPECT_EQ(scope.Count(), 0u);
    EXPECT_FALSE(trackPlayer.playing);
    EXPECT_EQ(track.segment, 38u);
}

}  // namespace
}  // namespace pexaro
