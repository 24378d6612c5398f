/*
 * Checks that sampling a camera track at a fixed rate yields the poses that playback shows, and
 * that input which cannot be sampled is refused with a message. The fixture's helper runs the
 * sampler with a callback that gathers each pose into a vector, and leaves the outcome in two
 * members that the tests read next. Most cases share one three-node track, whose timing fixes the
 * expected counts and the sample that falls on a node.
 */
#include "tracks/track_sampling.h"

#include <cmath>
#include <limits>
#include <vector>

#include "track_fixture.h"

namespace pexaro {
namespace {

class TrackSampling : public TrackFixture {
  protected:
    // Overwrites `ok` and `error` on each call, so a test must check them before it samples again.
    // An empty result shows that the callback was never reached.
    std::vector<TrackPoseSample> Sample(CameraTrack& track, double rate) {
        std::vector<TrackPoseSample> samples;
        error.clear();
        ok = SampleTrackPoses(
            track, rate,
            [&](const TrackPoseSample& s) {
                samples.push_back(s);
                return true;
            },
            error);
        return samples;
    }
    // Three nodes turning about z, 2.5 s in all, the middle one at 1 s.
    CameraTrack& Turning() {
        CameraTrack& track = Current();
        track.mode = Free;
        // Node 0's 9.0 does not count towards the length: a node's time is the stretch leading to
        // it, so the track lasts 1.0 + 1.5 = 2.5 s.
        Push(track, {0, 0, 0}, {0, 0, 0, 1}, 40.0f, 9.0f, 1.0f);
        // Half-angle form: 0.38268343 is sin 22.5°, a turn of 45° about z; the next node stands at
        // 90°.
        Push(track, {4, 2, 1}, {0, 0, 0.38268343f, 0.92387953f}, 60.0f, 1.0f, 0.5f);
        Push(track, {9, -1, 3}, {0, 0, 0.70710678f, 0.70710678f}, 500.0f, 1.5f, 2.0f);
        return track;
    }
    bool ok = false;
    std::string error;
};

TEST_F(TrackSampling, GivesWhatPlaybackShowsAtEveryStepOfTrackTime) {
    CameraTrack& track = Turning();
    const std::vector<TrackPoseSample> samples = Sample(track, 60.0);
    ASSERT_TRUE(ok) << error;
    ASSERT_EQ(samples.size(), 151u);  // 0 to 2.5 s at 60 Hz, both ends included
    EXPECT_EQ(TrackSampleCount(track, 60.0), 151u);
    // Exact equality holds only if each time comes from its index in double precision and is
    // rounded once; a running float sum would drift.
    for (size_t k = 0; k < samples.size(); ++k) EXPECT_EQ(samples[k].time, static_cast<float>(k / 60.0));

    // The nodes themselves: node 0 at 0 s, node 1 at 1 s, exactly.
    EXPECT_EQ(samples[0].position, (Float3{0, 0, 0}));
    EXPECT_EQ(samples[0].fov, 40.0f);
    EXPECT_EQ(samples[0].gameSpeed, 1.0f);
    EXPECT_EQ(samples[60].position, (Float3{4, 2, 1}));
    EXPECT_EQ(samples[60].fov, 60.0f);
    EXPECT_EQ(samples[60].gameSpeed, 0.5f);
    // The view's field of view is held to the tool's range; the node keeps its own.
    EXPECT_EQ(samples.back().fov, LimitFov(500.0f));
    EXPECT_EQ(track.nodes[2]->fov, 500.0f);

    // Playing the track frame by frame shows the same poses at the same times (playback adds
    // its frame times up in single precision, so the times agree to rounding).
    trackPlayer.play(cameraState);
    // Sample 0 is the pose before any frame has run, and the last one lies at the track's end,
    // where playback may already have stopped, so both are left out.
    for (size_t k = 1; k + 1 < samples.size(); ++k) {
        const PlaybackFrame played = Frame(1.0f / 60.0f);
        ASSERT_TRUE(trackPlayer.playing) << k;
        const TrackCamera& view = trackPlayer.trackCamera;
        EXPECT_NEAR(view.position.x, samples[k].position.x, 1e-4f) << k;
        EXPECT_NEAR(view.position.y, samples[k].position.y, 1e-4f) << k;
        EXPECT_NEAR(view.position.z, samples[k].position.z, 1e-4f) << k;
        EXPECT_NEAR(view.orientation.z, samples[k].orientation.z, 1e-5f) << k;
        EXPECT_NEAR(view.orientation.w, samples[k].orientation.w, 1e-5f) << k;
        EXPECT_NEAR(view.fov, samples[k].fov, 1e-3f) << k;
        EXPECT_NEAR(played.gameSpeed, samples[k].gameSpeed, 1e-4f) << k;
    }
    for (const TrackPoseSample& s : samples) {
        const Quaternion& q = s.orientation;
        EXPECT_NEAR(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w, 1.0f, 1e-5f);
    }
}

TEST_F(TrackSampling, RateDecidesTheStepAndTheLastSampleStaysWithinTheTrack) {
    CameraTrack& track = Turning();
    struct Case {
        double rate;
        size_t count;
    };
    // The count is the whole part of 2.5 × rate, plus one for time 0: at 0.5 Hz, 1.25 gives
    // samples at 0 and 2 s; at 0.3 Hz, 0.75 leaves only the first.
    for (const Case c : {Case{1.0, 3}, Case{0.5, 2}, Case{0.3, 1}, Case{24.0, 61}, Case{1000.0, 2501}}) {
        const std::vector<TrackPoseSample> samples = Sample(track, c.rate);
        ASSERT_TRUE(ok) << c.rate << ": " << error;
        EXPECT_EQ(samples.size(), c.count) << c.rate;
        EXPECT_LE(samples.back().time, 2.5f) << c.rate;
    }
}

TEST_F(TrackSampling, TrackWithoutRunningTimeGivesItsFirstPose) {
    CameraTrack& track = Current();
    // The orientation has length 2 on purpose: the sample must come out normalised. The 1.0 s
    // belongs to the first node and adds no running time.
    Push(track, {1, 2, 3}, {0, 0, 0, 2}, 50.0f, 1.0f);
    Push(track, {7, 7, 7}, {0, 0, 0, 1}, 50.0f, 0.0f);
    const std::vector<TrackPoseSample> samples = Sample(track, 60.0);
    ASSERT_TRUE(ok) << error;
    ASSERT_EQ(samples.size(), 1u);
    EXPECT_EQ(samples[0].position, (Float3{1, 2, 3}));
    EXPECT_EQ(samples[0].orientation, (Quaternion{0, 0, 0, 1}));
}

TEST_F(TrackSampling, RefusesWhatCannotBeSampledWithoutVisitingAnything) {
    CameraTrack& track = Turning();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // NaN compares false with everything, so it needs its own case; 1000.5 lies just above the
    // upper limit.
    for (double rate : {0.0, -60.0, nan, 1000.5, 1e300}) {
        EXPECT_TRUE(Sample(track, rate).empty());
        EXPECT_FALSE(ok) << rate;
        EXPECT_EQ(error, "the rate must be between 0.001 and 1000 samples a second") << rate;
    }
    // 3e30 s at 60 Hz is about 1.8e32 samples, more than a 64-bit count can hold.
    track.editNode(1).time = 3e30f;
    EXPECT_TRUE(Sample(track, 60.0).empty());
    EXPECT_EQ(error, "the track plays too long for that rate: more than 100000000 samples");
    // Dropping node 1 also drops its huge time, so the node count is now the reason for refusal.
    track.nodes.resize(1);
    EXPECT_TRUE(Sample(track, 60.0).empty());
    EXPECT_EQ(error, "the track has fewer than two nodes: nothing plays");
    EXPECT_EQ(TrackSampleCount(track, 60.0), 0u);
}

}  // namespace
}  // namespace pexaro
