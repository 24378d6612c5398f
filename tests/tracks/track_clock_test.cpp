// The playback and recording clocks against the exact sum of the frame times: a float sum drifts
// by seconds over a session, and a day into a track it can no longer add a frame.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "track_fixture.h"
#include "tracks/track_recording.h"

namespace pexaro {
namespace {

constexpr double kTwentyMinutes = 20.0 * 60.0;

// An uneven frame rate: 50 and 70 fps, a 144 fps stretch and a quarter-second hitch now and then.
float UnevenFrameTime(long k) {
    if (k % 997 == 0) return 0.25f;
    if (k % 5000 < 1200) return 1.0f / 144.0f;
    return k % 3 == 0 ? 1.0f / 50.0f : 1.0f / 70.0f;
}

struct FrameRate {
    const char* what;
    float (*frameTime)(long k);
};
const FrameRate kFrameRates[] = {
    {"30 fps", [](long) { return 1.0f / 30.0f; }},   {"60 fps", [](long) { return 1.0f / 60.0f; }},
    {"144 fps", [](long) { return 1.0f / 144.0f; }}, {"240 fps", [](long) { return 1.0f / 240.0f; }},
    {"360 fps", [](long) { return 1.0f / 360.0f; }}, {"uneven", UnevenFrameTime},
};

// x along a two-node track of doubled ends (the uniform spline's blend at time fraction t).
double TwoNodeX(double length, double t) { return length * (1.5 * t * t - t * t * t + 0.5 * t); }

TEST(PlaybackClock, TwentyMinutesAtAnyFrameRateEndWithinAMillisecondOfTheTrueSum) {
    constexpr float kLength = 3600.0f, kTime = 3600.0f;
    for (const FrameRate& rate : kFrameRates) {
        SCOPED_TRACE(rate.what);
        CameraTrack track;
        testing::PushNode(track, {0, 0, 0});
        testing::PushNode(track, {kLength, 0, 0}, {0, 0, 0, 1}, 45.0f, kTime);
        track.computeStartTimes();
        long double truth = 0.0L;  // the frame times' sum, far beyond a float's or a double's error here
        PlaybackFrame frame;
        for (long k = 0; truth < kTwentyMinutes; ++k) {
            const float step = rate.frameTime(k);
            truth += step;
            frame = track.evaluate(step);
        }
        const double error = track.clock() - static_cast<double>(truth);
        std::printf("  %-8s clock off by %.3g s after %.6f s\n", rate.what, error, static_cast<double>(truth));
        EXPECT_LT(std::fabs(error), 1e-3);
        // The pose is the one the true time gives (1.5 units a second at most: 1 ms is 0.0015).
        EXPECT_NEAR(frame.pose.position.x, TwoNodeX(kLength, static_cast<double>(truth) / kTime), 2e-3);
        EXPECT_EQ(track.elapsed, static_cast<float>(track.clock())) << "elapsed is the clock to the float";
    }
}

class RecordingClock : public TrackFixture {
  protected:
    void SetUp() override {
        TrackFixture::SetUp();
        cameraState.enabled = true;
    }
};

// 20 minutes, or as many frames as a recording holds (20 minutes at 240 fps).
TEST_F(RecordingClock, KeepsTheExactSumOfTheFrameTimes) {
    for (const FrameRate& rate : kFrameRates) {
        SCOPED_TRACE(rate.what);
        ASSERT_TRUE(StartRecording(trackRecorder, cameraState, trackPlayer));
        long double truth = 0.0L;
        for (long k = 0; truth < kTwentyMinutes && trackRecorder.count + 1 < kMaxRecordingPoses; ++k) {
            const float step = rate.frameTime(k);
            if (k > 0) truth += step;  // the first pose is time 0
            StepRecording(trackRecorder, cameraState, trackPlayer, toolSettings, step, 1.0f);
        }
        const TrackRecorder& r = trackRecorder;
        ASSERT_TRUE(r.active);
        const double clock = ClockTime(r.elapsed, r.elapsedRest);
        EXPECT_LT(std::fabs(clock - static_cast<double>(truth)), 1e-3) << clock << " against " << double(truth);
        // The last pose holds the true time to the float.
        const size_t last = r.count - 1;
        EXPECT_EQ(r.blocks[last / kRecordingBlockPoses][last % kRecordingBlockPoses].time, static_cast<float>(truth));
        trackRecorder.active = false;  // the next rate starts afresh; nothing to keep
    }
}

// A flight at one unit a second along x, recorded at 144 fps for 20 minutes and played at 240:
// the float clocks drift apart by 3.7 s over it.
TEST_F(RecordingClock, ARecordingPlayedAtAnotherFrameRateEndsInStep) {
    ASSERT_TRUE(StartRecording(trackRecorder, cameraState, trackPlayer));
    const float flightStep = 1.0f / 144.0f;
    long double flown = 0.0L;
    for (long k = 0; flown + flightStep < kTwentyMinutes; ++k) {
        if (k > 0) flown += flightStep;
        freeCamera.position = {static_cast<float>(flown), 0.0f, 0.0f};
        StepRecording(trackRecorder, cameraState, trackPlayer, toolSettings, flightStep, 1.0f);
    }
    StopRecording(trackRecorder, toolSettings);
    ASSERT_EQ(platform::RunBackgroundJobs(), 1);
    ASSERT_TRUE(FinishRecording(trackRecorder, trackDocument));

    trackPlayer.play(cameraState);
    ASSERT_TRUE(trackPlayer.playing);
    const float playStep = 1.0f / 240.0f;
    long double played = 0.0L;
    double worst = 0.0;
    while (trackPlayer.playing) {
        played += playStep;
        const PlaybackFrame frame = Frame(playStep);
        if (frame.ended) break;
        // Where the flight was at this moment of the flight's own time.
        worst = std::fmax(worst, std::fabs(frame.pose.position.x - static_cast<double>(played)));
    }
    std::printf("  flown %.6f s, playback ended at %.6f s, largest distance from the flight %.3g units\n",
                static_cast<double>(flown), static_cast<double>(played), worst);
    // It ends on the first frame past the flight's end, and plays the flight where it was.
    EXPECT_GE(played, flown);
    EXPECT_LE(played, flown + playStep + 1e-3L);
    EXPECT_LE(worst, kDefaultRecordPosition + 1e-3);
}

// 100,000 nodes round a regular octagon, 0.7 s apart: 19.4 hours. 18.3 hours in (past 65,536 s)
// a float clock moves 7.8 ms for every 4.2 ms frame at 240 Hz, and float start times of 0.7 s
// summed 94,000 times are far off; every frame's pose is checked against the spline's formula.
TEST(PlaybackClock, AHundredThousandNodeTrackEighteenHoursInAdvancesAtTheRightRate) {
    constexpr int kNodes = 100000, kCorners = 8;
    constexpr float kNodeTime = 0.7f;
    constexpr double kRadius = 10.0, kTau = 6.283185307179586;
    std::vector<Float3> corners;
    for (int k = 0; k < kCorners; ++k)
        corners.push_back({static_cast<float>(kRadius * std::cos(kTau * k / kCorners)),
                           static_cast<float>(kRadius * std::sin(kTau * k / kCorners)), 0.0f});
    CameraTrack track;
    for (int i = 0; i < kNodes; ++i)
        testing::PushNode(track, corners[i % kCorners], {0, 0, 0, 1}, 45.0f, i == 0 ? 0.0f : kNodeTime);
    track.computeStartTimes();
    // The uniform Catmull-Rom spline, in double, at `time` seconds (node i starts at i times 0.7).
    const auto expected = [&](double time, int coordinate) {
        const auto i = static_cast<int>(std::floor(time / double(kNodeTime)));
        const double t = time / double(kNodeTime) - i;
        const auto at = [&](int k) {
            const Float3& p = corners[((k % kCorners) + kCorners) % kCorners];
            return double(coordinate == 0 ? p.x : p.y);
        };
        const double a = at(i - 1), b = at(i), c = at(i + 1), d = at(i + 2);
        return b + 0.5 * t * (c - a + t * (2 * a - 5 * b + 4 * c - d + t * (3 * (b - c) + d - a)));
    };

    // Whole seconds to 66,000 s, then 60 s at 240 Hz.
    long double truth = 0.0L;
    for (int k = 0; k < 66000; ++k) {
        track.evaluate(1.0f);
        truth += 1.0f;
    }
    double worst = 0.0, worstStep = 0.0;
    double before = track.clock();
    for (int k = 0; k < 240 * 60; ++k) {
        const PlaybackFrame frame = track.evaluate(1.0f / 240.0f);
        truth += 1.0f / 240.0f;
        const double time = static_cast<double>(truth);
        worst = std::fmax(
            worst, std::hypot(frame.pose.position.x - expected(time, 0), frame.pose.position.y - expected(time, 1)));
        worstStep = std::fmax(worstStep, std::fabs(track.clock() - before - double(1.0f / 240.0f)));
        before = track.clock();
    }
    // The octagon's side at 0.7 s a side is 11 units a second: 1 ms of track time is 0.011.
    std::printf("  at %.3f s: clock off by %.3g s, a frame's step off by %.3g s, pose off by %.3g units\n",
                static_cast<double>(truth), track.clock() - static_cast<double>(truth), worstStep, worst);
    EXPECT_LT(std::fabs(track.clock() - static_cast<double>(truth)), 1e-3);
    EXPECT_LT(worstStep, 1e-6) << "each frame moves the clock by its own time";
    EXPECT_LT(worst, 1e-3);
}

}  // namespace
}  // namespace pexaro
