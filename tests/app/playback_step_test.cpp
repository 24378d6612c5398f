/*
 * Playback is driven here one frame at a time against a simulated host. A test fills the current
 * track with nodes, calls play, then lets Frame set the frame time and run StepPlayback on the
 * shared tool state. Results are read in three places: the track camera for the blended view, the
 * simulated host for the game speed, and the free camera for the pose left when a track ends or is
 * stopped. play comes before the frames, because it rewinds the track and already poses the track
 * camera. The tool state is global, so the fixture resets it before and after a test.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "alloc_counter.h"
#include "app/camera_update.h"
#include "app/tool_state.h"
#include "matrix_expect.h"
#include "simulated_host.h"
#include "tool_reset.h"
#include "track_nodes.h"

namespace pexaro {
namespace {

using testing::AboutZ;
using testing::AllFinite;
using testing::ExpectQuaternionNear;

// The frame step's playback over the tool state: what playback computes reaches the host (the
// game speed) and the free camera (the last pose at the end of the track).
class Playback : public ::testing::Test {
  protected:
    ToolState& tool = Tool();
    void SetUp() override { testing::ResetAllToolState(sim); }
    void TearDown() override { ResetToolState(); }

    // Dereferences without a check, so a current track must exist. A reset tool and a fresh
    // TrackPlayer both start with one.
    CameraTrack& Current() { return *tool.trackDocument.tracks.current(); }

    // `time` is the length in seconds of the segment that ends at this node, so node 0's time adds
    // nothing to the track: three nodes of 1 s make a 2 s track. The defaults give an unrotated
    // view at normal game speed.
    static CameraNode& Push(CameraTrack& track, Float3 position, Quaternion orientation = {0, 0, 0, 1},
                            float fov = 45.0f, float time = 1.0f, float gameSpeed = 1.0f) {
        return testing::PushNode(track, position, orientation, fov, time, gameSpeed);
    }

    // One frame of the frame driver's playback step.
    void Frame(float frameTime) {
        // The step takes its time from the host, so the frame time has to be in place before the
        // call.
        sim.frameTime = frameTime;
        StepPlayback(tool);
    }

    // A track bound to `mode` whose node i sits at x = 10·i.
    CameraTrack& Track(int nodes, float time = 1.0f, int32_t mode = AttachToCar) {
        // The track lasts (nodes - 1) * time seconds and its last node sits at x = 10 * (nodes -
        // 1).
        CameraTrack& track = Current();
        track.mode = mode;
        for (int i = 0; i < nodes; ++i) Push(track, {10.0f * i, 0, 0}, {0, 0, 0, 1}, 45.0f, time);
        return track;
    }

    testing::SimulatedHost sim;
};

// The three nodes differ in position, field of view and speed, so a trace of a neighbour in the
// blend at time 0 would break the exact comparisons.
TEST_F(Playback, FirstFrameShowsNodeZeroExactly) {
    CameraTrack& track = Current();
    track.mode = Free;
    Push(track, {1.25f, -3.5f, 8.0f}, {0, 0, 3, 4}, 33.0f, 1.0f, 0.75f);
    Push(track, {9, 9, 9}, {0, 0, 0, 1}, 90.0f, 2.0f, 2.0f);
    Push(track, {20, 20, 20}, {0, 0, 0, 1}, 10.0f, 2.0f, 3.0f);
    tool.trackDocument.tracks.play(tool.cameraState);
    Frame(0.0f);
    const TrackCamera& camera = tool.trackDocument.tracks.trackCamera;
    EXPECT_EQ(camera.position, (Float4{1.25f, -3.5f, 8.0f, 0}));
    EXPECT_EQ(camera.fov, 33.0f);
    EXPECT_EQ(sim.gameSpeed, 0.75f);
    // {0, 0, 3, 4} has length 5, so the view takes {0, 0, 0.6, 0.8}.
    ExpectQuaternionNear(camera.orientation, {0, 0, 0.6f, 0.8f});
    EXPECT_EQ(camera.world, CameraWorldMatrix(camera.orientation, {1.25f, -3.5f, 8.0f}));
    // The stored node keeps its unnormalised orientation.
    EXPECT_EQ(track.nodes[0]->orientation, (Quaternion{0, 0, 3, 4}));
}

// With no time elapsed and a segment of no length, the fraction along it is 0 / 0. Left as NaN it
// would spread into the position, the matrix and the game speed.
TEST_F(Playback, ZeroLengthFirstSegmentWithNoTimeGivesNodeZero) {
    CameraTrack& track = Current();
    track.mode = Free;
    Push(track, {1, 2, 3}, {0, 0, 0, 1}, 40.0f, 1.0f, 0.5f);
    Push(track, {5, 5, 5}, {0, 0, 1, 0}, 80.0f, 0.0f, 2.0f);  // reached at time 0
    Push(track, {9, 9, 9}, {0, 0, 0, 1}, 60.0f, 2.0f, 1.0f);
    tool.trackDocument.tracks.play(tool.cameraState);
    Frame(0.0f);  // 0 / 0 in the first segment
    EXPECT_TRUE(tool.trackDocument.tracks.playing);
    // Node 1 is also due at time 0. Moving on to segment 1 would show its pose, {5, 5, 5} with a
    // field of view of 80, in place of node 0's.
    EXPECT_EQ(track.segment, 0u);
    const TrackCamera& camera = tool.trackDocument.tracks.trackCamera;
    EXPECT_EQ(camera.position, (Float4{1, 2, 3, 0}));
    EXPECT_EQ(camera.orientation, (Quaternion{0, 0, 0, 1}));
    EXPECT_EQ(camera.fov, 40.0f);
    EXPECT_EQ(sim.gameSpeed, 0.5f);
    EXPECT_TRUE(AllFinite(camera.world));
}

// Speeds of 1, 0, 0 make the curve dip below zero between the two zero nodes, because the node
// before them still pulls on it. The raw value is checked first, then what the host receives.
TEST_F(Playback, GameSpeedFollowsTheOvershootingCubic) {
    CameraTrack& track = Current();
    track.mode = Free;
    for (float speed : {1.0f, 0.0f, 0.0f}) Push(track, {0, 0, 0}, {0, 0, 0, 1}, 45.0f, 1.0f, speed);
    float lowest = 1.0f;
    for (float t : {0.1f, 0.25f, 1.0f / 3.0f, 0.5f, 0.75f, 0.9f}) {
        // evaluate advances from where the track stands, so play rewinds it before each
        // measurement. Without that, the second sample would already run past the 2 s track.
        tool.trackDocument.tracks.play(tool.cameraState);
        const float speed = track.evaluate(1.0f + t).gameSpeed;  // between nodes 1 and 2
        ASSERT_EQ(track.segment, 1u);
        // With the other speeds at zero, what remains is node 0's Catmull-Rom weight, -t(t - 1)^2
        // / 2. At t = 1/3 that is -(1/3)(4/9) / 2 = -2/27, its lowest point.
        const double expected = -0.5 * t * (t - 1.0) * (t - 1.0);
        EXPECT_NEAR(speed, expected, 2e-7) << "t = " << t;
        EXPECT_LT(speed, 0.0f) << "t = " << t;
        lowest = std::min(lowest, speed);

        // The game never runs backwards: the dip below zero reaches the host as 0.
        tool.trackDocument.tracks.play(tool.cameraState);
        Frame(1.0f + t);
        EXPECT_EQ(sim.gameSpeed, 0.0f) << "t = " << t;
    }
    EXPECT_NEAR(lowest, -2.0 / 27.0, 1e-6);  // at t = 1/3
}

// Three equal speeds make the curve flat, so the blended value is the node's own speed and the
// difference at the host comes from the limits alone.
TEST_F(Playback, GameSpeedReachesTheHostHeldToWhatTheGameCanUse) {
    struct Case {
        float nodeSpeed, hostSpeed;
    };
    // Too large is held to the maximum and negative to 0, while 10, 0.25 and 0 pass through
    // unchanged.
    const Case cases[] = {{1e30f, kMaxHostGameSpeed}, {-5.0f, 0.0f}, {10.0f, 10.0f}, {0.25f, 0.25f}, {0.0f, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nodeSpeed);
        // Drops the previous case's nodes. The reference to the current track is taken afterwards,
        // because this assignment replaces the tracks it would point into.
        tool.trackDocument.tracks = TrackPlayer{};
        CameraTrack& track = Current();
        track.mode = Free;
        for (int i = 0; i < 3; ++i) Push(track, {0, 0, 0}, {0, 0, 0, 1}, 45.0f, 1.0f, c.nodeSpeed);
        tool.trackDocument.tracks.play(tool.cameraState);
        Frame(0.5f);
        EXPECT_EQ(sim.gameSpeed, c.hostSpeed);
        EXPECT_EQ(track.nodes[1]->gameSpeed, c.nodeSpeed) << "the node keeps its value";
    }
}

// The speed stored in a track's last node, and the speed the host is left with once the track has
// ended.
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
    tool.trackDocument.tracks.play(tool.cameraState);
    Frame(1.9f);
    EXPECT_TRUE(tool.trackDocument.tracks.playing);
    // A value that neither node speeds nor the end would produce, so the final check proves that
    // ending the track wrote the speed.
    sim.gameSpeed = 0.0625f;  // the value an earlier frame wrote
    Frame(0.2f);

    EXPECT_FALSE(tool.trackDocument.tracks.playing);
    EXPECT_EQ(track.segment, 1u);
    // The elapsed time keeps the overshoot and is not cut back to 2.0.
    EXPECT_FLOAT_EQ(track.elapsed, 2.1f);
    EXPECT_EQ(tool.cameraState.freeCamera.position, last.position);
    EXPECT_EQ(tool.cameraState.freeCamera.orientation, last.orientation);
    EXPECT_EQ(tool.cameraState.freeCamera.fov, 120.0f) << "the node's 170 held to the tool's range";
    const TrackCamera& camera = tool.trackDocument.tracks.trackCamera;
    EXPECT_EQ(camera.position, (Float4{20, 5, 1, 0}));
    EXPECT_EQ(camera.orientation, last.orientation);
    EXPECT_EQ(camera.fov, 120.0f);
    EXPECT_EQ(last.fov, 170.0f);
    EXPECT_EQ(camera.world, CameraWorldMatrix(last.orientation, last.position));
    EXPECT_EQ(sim.gameSpeed, GetParam().speedAfter);
    // Ending playback leaves the tool camera on, in the mode the track was bound to.
    EXPECT_EQ(tool.cameraState.mode, LookAtCar);
    EXPECT_TRUE(tool.cameraState.enabled);

    // The driver stops calling it once the track has ended; a stray call changes nothing.
    Frame(1.0f);
    // A step that still advanced the track would give 3.1 here.
    EXPECT_FLOAT_EQ(track.elapsed, 2.1f);
}

// A last node at speed 0 leaves the game stopped, and negative zero counts as zero. Other last
// speeds, slower or faster than normal, hand the game back at 1.
INSTANTIATE_TEST_SUITE_P(LastNodeSpeed, PlaybackEnd,
                         ::testing::Values(EndCase{0.5f, 1.0f}, EndCase{3.0f, 1.0f}, EndCase{0.0f, 0.0f},
                                           EndCase{-0.0f, 0.0f}));

// Five nodes make four segments of 1 s. One frame of 100 s has to pass through them to the last,
// index 3, and land on node 4 at x = 40.
TEST_F(Playback, LongFrameCanEndTheTrackFromTheFirstSegment) {
    CameraTrack& track = Track(5);
    tool.trackDocument.tracks.play(tool.cameraState);
    Frame(100.0f);
    EXPECT_FALSE(tool.trackDocument.tracks.playing);
    EXPECT_EQ(track.segment, 3u);
    EXPECT_EQ(tool.cameraState.freeCamera.position.x, 40.0f);
    EXPECT_EQ(sim.gameSpeed, 1.0f);
}

TEST_F(Playback, StopLeavesTheFreeCameraOnTheLastEvaluatedPose) {
    CameraTrack& track = Current();
    track.mode = AttachToCar;
    Push(track, {0, 0, 0}, {0, 0, 0, 1}, 40.0f, 1.0f, 1.0f);
    Push(track, {10, 0, 0}, AboutZ(90), 80.0f, 2.0f, 0.25f);
    // A recognisable pose, so that a stop that wrongly wrote to the free camera would show.
    tool.cameraState.freeCamera.position = {-7, -7, -7};

    tool.trackDocument.tracks.stop(tool.cameraState.freeCamera);  // idle: the free camera stays where it is
    EXPECT_EQ(tool.cameraState.freeCamera.position, (Float3{-7, -7, -7}));

    // 0.7 s into a 2 s segment is 0.35 of the way, so the pose and speed belong to neither node.
    tool.trackDocument.tracks.play(tool.cameraState);
    Frame(0.7f);
    // A copy, so the comparisons below use the pose from before the stop even if stopping changes
    // the track camera.
    const TrackCamera camera = tool.trackDocument.tracks.trackCamera;
    const float speed = sim.gameSpeed;
    tool.trackDocument.tracks.stop(tool.cameraState.freeCamera);
    EXPECT_FALSE(tool.trackDocument.tracks.playing);
    EXPECT_EQ(tool.cameraState.freeCamera.position, (Float3{camera.position.x, camera.position.y, camera.position.z}));
    EXPECT_EQ(tool.cameraState.freeCamera.orientation, camera.orientation);
    EXPECT_EQ(tool.cameraState.freeCamera.fov, camera.fov);
    EXPECT_EQ(tool.cameraState.mode, AttachToCar);
    EXPECT_TRUE(tool.cameraState.enabled);
    // Stopping by hand keeps the blended speed, unlike reaching the end, which sets the host to 1
    // or 0. The two bounds below show that the speed really was between the nodes' values.
    EXPECT_EQ(sim.gameSpeed, speed);
    EXPECT_GT(speed, 0.25f);
    EXPECT_LT(speed, 1.0f);
}

// A quaternion of all zeros has no length to divide by, so the view falls back to the identity
// rotation.
TEST_F(Playback, DegenerateOrientationsFromAFileGiveAUsableView) {
    CameraTrack& track = Current();
    track.mode = Free;
    Push(track, {0, 0, 0}, {0, 0, 0, 0});
    Push(track, {10, 0, 0}, {0, 0, 0, 0});
    tool.trackDocument.tracks.play(tool.cameraState);
    // play poses the camera itself, so the view has to be usable before any frame has run.
    EXPECT_TRUE(AllFinite(tool.trackDocument.tracks.trackCamera.world));
    // The steps add up to 1.25 s on a 1 s track: the start, the middle and the end are each
    // checked once.
    for (float dt : {0.0f, 0.5f, 0.75f}) {
        Frame(dt);
        EXPECT_EQ(tool.trackDocument.tracks.trackCamera.orientation, (Quaternion{0, 0, 0, 1}));
        EXPECT_TRUE(AllFinite(tool.trackDocument.tracks.trackCamera.world));
    }
    EXPECT_FALSE(tool.trackDocument.tracks.playing);
    EXPECT_EQ(tool.cameraState.freeCamera.orientation, (Quaternion{0, 0, 0, 1}));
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
    tool.trackDocument.tracks.play(tool.cameraState);
    // Segment 0 takes the first second, so 1.25 s is a quarter of the way through segment 1.
    Frame(1.25f);
    ASSERT_EQ(track.segment, 1u);
    const Float4 p = tool.trackDocument.tracks.trackCamera.position;
    // Nodes 1 and 2 have x = 10, which gives 10 * 140 / 128 = 10.9375, beyond both of them.
    // Likewise y is 10 * 26 / 128 = 2.03125, and z is pulled just below zero.
    EXPECT_FLOAT_EQ(p.x, 10.0f * 111 / 128 + 10.0f * 29 / 128);
    EXPECT_FLOAT_EQ(p.y, 10.0f * 29 / 128 - 10.0f * 3 / 128);
    EXPECT_FLOAT_EQ(p.z, -10.0f * 3 / 128);
    // The game speed and the field of view follow the same cubic through four different values.
    EXPECT_NEAR(sim.gameSpeed, (-9 * 0.2 + 111 * 1.0 + 29 * 0.5 - 3 * 0.8) / 128, 1e-6);
    // The sum is 8880 / 128 = 69.375 degrees, inside the 5 to 120 range, so no limit hides the
    // blend.
    EXPECT_NEAR(tool.trackDocument.tracks.trackCamera.fov, (-9 * 30.0 + 111 * 60.0 + 29 * 90.0 - 3 * 40.0) / 128, 1e-5);
}

// A cubic through speeds near the float limit overshoots past it: that frame the host keeps its
// speed, and the skip is counted.
TEST_F(Playback, GameSpeedThatIsNotFiniteIsNotWritten) {
    CameraTrack& track = Current();
    track.mode = Free;
    for (float speed : {-3e38f, 3e38f, 3e38f, -3e38f}) Push(track, {0, 0, 0}, {0, 0, 0, 1}, 45.0f, 1.0f, speed);
    tool.trackDocument.tracks.play(tool.cameraState);
    // A frame in segment 0 first, whose speed is still finite. The count of one skipped write
    // below shows that this frame was not skipped.
    Frame(0.5f);
    ASSERT_TRUE(std::isfinite(sim.gameSpeed));
    sim.gameSpeed = 0.7f;
    // At the halfway point the weights are -1/16, 9/16, 9/16 and -1/16, so the sum is 3e38 * 20 /
    // 16 = 3.75e38, past the float limit of about 3.4e38.
    Frame(1.0f);  // t = 0.5 of segment 1: 3.75e38
    EXPECT_EQ(sim.gameSpeed, 0.7f);
    EXPECT_EQ(tool.skippedHostWrites, 1u);
    EXPECT_TRUE(tool.trackDocument.tracks.playing);
    // The last node's speed is -3e38, which is not zero, so the end writes 1 without using the
    // value itself.
    Frame(10.0f);  // the end hands the game back at normal speed
    EXPECT_EQ(sim.gameSpeed, 1.0f);
}

// A loaded node keeps its bytes; the view it gives takes a unit rotation and the tool's range of
// field of view, during playback, at its end and at PREVIEW.
TEST_F(Playback, ExtremeNodeValuesBecomeUsablePosesWithoutChangingTheNodes) {
    CameraTrack& track = Current();
    track.mode = Free;
    // The square of 3e38 overflows a float, so a plain length would be infinite and dividing by it
    // would give zeros instead of the rotation {0, 0, 0.707, 0.707}.
    const Quaternion huge{0, 0, 3e38f, 3e38f};
    Push(track, {0, 0, 0}, huge, 0.0f);
    Push(track, {10, 0, 0}, huge, 720.0f);
    tool.trackDocument.tracks.play(tool.cameraState);
    const float half = std::sqrt(0.5f);
    ExpectQuaternionNear(tool.trackDocument.tracks.trackCamera.orientation, {0, 0, half, half});
    // Node 0's field of view of 0 is raised to the lower limit as soon as play poses the camera.
    EXPECT_EQ(tool.trackDocument.tracks.trackCamera.fov, 5.0f);
    Frame(0.5f);
    ExpectQuaternionNear(tool.trackDocument.tracks.trackCamera.orientation, {0, 0, half, half});
    EXPECT_GE(tool.trackDocument.tracks.trackCamera.fov, 5.0f);
    EXPECT_LE(tool.trackDocument.tracks.trackCamera.fov, 120.0f);
    EXPECT_TRUE(AllFinite(tool.trackDocument.tracks.trackCamera.world));
    // 0.5 s + 1.0 s passes the end of the 1 s track, where node 1's 720 is held to 120.
    Frame(1.0f);
    EXPECT_FALSE(tool.trackDocument.tracks.playing);
    ExpectQuaternionNear(tool.cameraState.freeCamera.orientation, {0, 0, half, half});
    EXPECT_EQ(tool.cameraState.freeCamera.fov, 120.0f);

    // A preview writes the node's pose straight to the free camera without playback, so it has to
    // apply the same limits.
    track.previewNode(0, tool.cameraState.freeCamera);
    ExpectQuaternionNear(tool.cameraState.freeCamera.orientation, {0, 0, half, half});
    EXPECT_EQ(tool.cameraState.freeCamera.fov, 5.0f);
    EXPECT_EQ(track.nodes[0]->orientation, huge);
    EXPECT_EQ(track.nodes[0]->fov, 0.0f);
    EXPECT_EQ(track.nodes[1]->fov, 720.0f);
}

// Playback runs inside the game's frame, so the step must not touch the heap. The end of the track
// falls inside the measured frames, so the hand-over to the free camera is covered too.
TEST_F(Playback, AThousandFramesAllocateNothing) {
    CameraTrack& track = Track(40, 0.03f);  // 1.17 s of track ends within 1000 frames of 1.25 ms
    tool.trackDocument.tracks.play(tool.cameraState);
    // Counting starts after the track is built and play has run, because adding nodes may
    // allocate.
    testing::AllocationScope scope;
    for (int frame = 0; frame < 1000; ++frame) {
        sim.frameTime = 0.00125f;
        if (tool.trackDocument.tracks.playing) StepPlayback(tool);
    }
    EXPECT_EQ(scope.Count(), 0u);
    EXPECT_FALSE(tool.trackDocument.tracks.playing);
    // 40 nodes make 39 segments, so the last index is 38.
    EXPECT_EQ(track.segment, 38u);
}

}  // namespace
}  // namespace pexaro
