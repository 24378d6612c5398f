#include "tracks/track_reduction.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace pexaro {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kRate = 144.0;

Quaternion YawPitchRoll(double yaw, double pitch, double roll) {
    // Yaw about world +Z, then pitch about the camera's side, then roll about its view.
    const Quaternion r = QuaternionFromAxisAngle({0, 1, 0}, static_cast<float>(roll));
    const Quaternion p = QuaternionFromAxisAngle({1, 0, 0}, static_cast<float>(pitch));
    const Quaternion y = QuaternionFromAxisAngle({0, 0, 1}, static_cast<float>(yaw));
    return QuaternionNormalize(QuaternionMultiply(QuaternionMultiply(r, p), y));
}

using Flight = std::function<TrackPoseSample(double t, std::mt19937& noise)>;

std::vector<TrackPoseSample> Fly(double seconds, const Flight& flight, double rate = kRate) {
    std::mt19937 noise(7);
    std::vector<TrackPoseSample> poses;
    const size_t count = static_cast<size_t>(seconds * rate) + 1;
    for (size_t k = 0; k < count; ++k) {
        const double t = k / rate;
        TrackPoseSample pose = flight(t, noise);
        pose.time = static_cast<float>(t);
        poses.push_back(pose);
    }
    return poses;
}

// The same at frames of uneven length, as a game hands them out.
std::vector<TrackPoseSample> FlyUneven(double seconds, const Flight& flight) {
    const double frames[] = {1.0 / 60.0, 1.0 / 30.0, 1.0 / 80.0, 1.0 / 45.0};
    std::mt19937 noise(7);
    std::vector<TrackPoseSample> poses;
    double t = 0.0;
    for (size_t k = 0; t <= seconds; t += frames[k++ % 4]) {
        TrackPoseSample pose = flight(t, noise);
        pose.time = static_cast<float>(t);
        poses.push_back(pose);
    }
    return poses;
}

float Jitter(std::mt19937& noise, float amount) {
    return std::uniform_real_distribution<float>(-amount, amount)(noise);
}

TrackPoseSample Pose(Float3 position, Quaternion orientation, float fov = 70.0f, float gameSpeed = 1.0f) {
    TrackPoseSample pose;
    pose.position = position;
    pose.orientation = orientation;
    pose.fov = fov;
    pose.gameSpeed = gameSpeed;
    return pose;
}

struct FlightCase {
    const char* name;
    double seconds;
    Flight flight;
    double keep;  // the largest share of its poses the track may keep: under 2% for a smooth flight
    bool unevenFrames = false;
};

// Held movement keys: the camera starts and stops at once, 10 units a second along an axis each
// key, while the mouse turns it whole pixels at a time.
TrackPoseSample HeldKeys(double t) {
    const struct {
        double from, to;
        Float3 direction;
    } holds[] = {{1, 6, {1, 0, 0}}, {3, 5, {0, 0, 1}}, {7, 11, {0, 1, 0}}, {13, 18, {1, 0, 0}}};
    Float3 p{0.0f, 0.0f, 2.0f};
    for (const auto& h : holds) {
        const float d = static_cast<float>(10.0 * std::clamp(t - h.from, 0.0, h.to - h.from));
        p = {p.x + d * h.direction.x, p.y + d * h.direction.y, p.z + d * h.direction.z};
    }
    const double pixels = std::round(250.0 * std::sin(2.0 * kPi * t / 10.0));
    return Pose(p, YawPitchRoll(0.001 * pixels, -0.1, 0.0), 60.0f);
}

const std::vector<FlightCase>& Flights() {
    static const std::vector<FlightCase> flights = {
        {"noisy straight line", 60.0,
         [](double t, std::mt19937& n) {
             const float s = static_cast<float>(t);
             return Pose({3.0f * s + Jitter(n, 0.005f), 1.5f * s + Jitter(n, 0.005f), 2.0f + Jitter(n, 0.005f)},
                         YawPitchRoll(0.46 + Jitter(n, 0.0005f), -0.1, 0.0));
         },
         0.02},
        {"circle", 120.0,
         [](double t, std::mt19937&) {
             const double a = 2.0 * kPi * t / 20.0;
             return Pose({static_cast<float>(30.0 * std::cos(a)), static_cast<float>(30.0 * std::sin(a)), 5.0f},
                         YawPitchRoll(a + kPi / 2.0, -0.2, 0.0));
         },
         0.02},
        {"figure-eight with roll", 120.0,
         [](double t, std::mt19937&) {
             const double a = 2.0 * kPi * t / 30.0;
             const double x = 40.0 * std::sin(a), y = 20.0 * std::sin(2.0 * a);
             const double dx = std::cos(a), dy = std::cos(2.0 * a);
             return Pose({static_cast<float>(x), static_cast<float>(y), 3.0f},
                         YawPitchRoll(std::atan2(dy, dx), -0.05, 0.35 * std::sin(a)));
         },
         0.02},
        {"hovering still", 10.0,
         [](double, std::mt19937& n) {
             return Pose({10.0f + Jitter(n, 0.005f), -4.0f + Jitter(n, 0.005f), 1.0f + Jitter(n, 0.005f)},
                         YawPitchRoll(1.0 + Jitter(n, 0.001f), 0.2, 0.0));
         },
         0.02},
        {"fast spin", 3.0,
         [](double t, std::mt19937&) {
             return Pose({0, 0, 2}, YawPitchRoll(4.0 * kPi * t, -0.3, 0.0));
         },
         1.0},
        {"FOV pull", 6.0,
         [](double t, std::mt19937&) {
             const double ease = 0.5 - 0.5 * std::cos(kPi * std::min(t / 6.0, 1.0));
             return Pose({1, 2, 3}, YawPitchRoll(0.3, 0.0, 0.0), static_cast<float>(70.0 - 40.0 * ease));
         },
         0.02},
        {"paused stretch", 12.0,
         [](double t, std::mt19937&) {
             // Moves, freezes the game for three seconds while the camera turns, moves on.
             const float speed = t >= 4.0 && t < 7.0 ? 0.0f : 1.0f;
             const double s = t < 4.0 ? t : (t < 7.0 ? 4.0 : t - 3.0);
             return Pose({static_cast<float>(2.0 * s), 0.0f, 1.0f}, YawPitchRoll(0.2 * t, 0.0, 0.0), 60.0f, speed);
         },
         0.05},
        // Each start and stop is a corner the spline needs a few short spans for, on the moving
        // side only; the rest of the flight keeps the long spans a smooth one does.
        {"held keys at uneven frames", 20.0, [](double t, std::mt19937&) { return HeldKeys(t); }, 0.25, true},
    };
    return flights;
}

// The reduced nodes played by the track's own evaluation at every pose's time, measured here
// independently of the reduction.
ReductionError PlayedError(std::vector<std::unique_ptr<CameraNode>> nodes, const std::vector<TrackPoseSample>& poses) {
    CameraTrack track;
    track.nodes = std::move(nodes);
    track.computeStartTimes();
    ReductionError largest;
    const float start = poses.front().time;
    for (const TrackPoseSample& pose : poses) {
        const CameraNode played = track.poseAt(pose.time - start).pose;
        const float dx = played.position.x - pose.position.x, dy = played.position.y - pose.position.y,
                    dz = played.position.z - pose.position.z;
        const Quaternion q = QuaternionNormalize(pose.orientation);
        const double dot = std::fabs(double{q.x} * played.orientation.x + double{q.y} * played.orientation.y +
                                     double{q.z} * played.orientation.z + double{q.w} * played.orientation.w);
        largest.position = std::max(largest.position, std::sqrt(dx * dx + dy * dy + dz * dz));
        largest.angle = std::max(largest.angle, static_cast<float>(2.0 * std::acos(std::min(dot, 1.0)) * 180.0 / kPi));
        largest.fov = std::max(largest.fov, std::fabs(played.fov - pose.fov));
        largest.gameSpeed = std::max(largest.gameSpeed, std::fabs(played.gameSpeed - pose.gameSpeed));
    }
    return largest;
}

std::vector<std::unique_ptr<CameraNode>> CopyNodes(const std::vector<std::unique_ptr<CameraNode>>& nodes) {
    std::vector<std::unique_ptr<CameraNode>> copy;
    for (const auto& node : nodes) copy.push_back(std::make_unique<CameraNode>(*node));
    return copy;
}

void ExpectWithin(const ReductionError& e, const ReductionTolerance& tol, const std::string& what) {
    // The independent measure takes acos of a single-precision dot product: a few hundredths of
    // a degree of its own noise.
    EXPECT_LE(e.position, tol.position * 1.001f) << what;
    EXPECT_LE(e.angle, tol.angle + 0.05f) << what;
    EXPECT_LE(e.fov, tol.fov * 1.001f) << what;
    EXPECT_LE(e.gameSpeed, tol.gameSpeed * 1.001f) << what;
}

TEST(TrackReduction, SyntheticFlightsStayWithinToleranceWithFewNodesAtTheirOwnTimes) {
    const ReductionTolerance tol = kDefaultReductionTolerance;
    for (const FlightCase& c : Flights()) {
        SCOPED_TRACE(c.name);
        const std::vector<TrackPoseSample> poses =
            c.unevenFrames ? FlyUneven(c.seconds, c.flight) : Fly(c.seconds, c.flight);
        std::atomic<float> progress{-1.0f};
        const ReductionResult r = ReducePoses(poses.data(), poses.size(), tol, &progress);
        EXPECT_TRUE(r.withinTolerance);
        EXPECT_EQ(r.posesUsed, poses.size());
        EXPECT_EQ(progress.load(), 1.0f);
        ASSERT_GE(r.nodes.size(), 2u);
        EXPECT_LE(static_cast<double>(r.nodes.size()), c.keep * static_cast<double>(poses.size()))
            << r.nodes.size() << " of " << poses.size();
        ExpectWithin(r.largest, tol, "reported");
        ExpectWithin(PlayedError(CopyNodes(r.nodes), poses), tol, "played");

        // Every node is one of the poses, at that pose's time, and the ends are kept.
        CameraTrack track;
        track.nodes = CopyNodes(r.nodes);
        track.computeStartTimes();
        EXPECT_EQ(track.nodes.front()->position, poses.front().position);
        EXPECT_EQ(track.nodes.back()->position, poses.back().position);
        ASSERT_EQ(r.sources.size(), track.nodes.size());
        for (size_t i = 0; i < track.nodes.size(); ++i) {
            const CameraNode& node = *track.nodes[i];
            const TrackPoseSample& pose = poses[r.sources[i]];
            if (i > 0) {
                EXPECT_LT(r.sources[i - 1], r.sources[i]);
            }
            EXPECT_EQ(node.number, static_cast<int32_t>(i) + 1);
            EXPECT_NEAR(node.startTime, pose.time, 1e-4f) << i;
            EXPECT_EQ(node.position, pose.position) << i;
            EXPECT_EQ(node.orientation, pose.orientation) << i;
            EXPECT_EQ(node.fov, pose.fov) << i;
            EXPECT_EQ(node.gameSpeed, pose.gameSpeed) << i;
        }
    }
}

TEST(TrackReduction, TighterTolerancesKeepMoreNodesAndStillHold) {
    const std::vector<TrackPoseSample> poses = Fly(30.0, Flights()[2].flight);
    size_t previous = 0;
    for (float scale : {4.0f, 1.0f, 0.25f}) {
        ReductionTolerance tol;
        tol.position *= scale;
        tol.angle *= scale;
        tol.fov *= scale;
        const ReductionResult r = ReducePoses(poses.data(), poses.size(), tol);
        EXPECT_TRUE(r.withinTolerance) << scale;
        EXPECT_GT(r.nodes.size(), previous) << scale;
        previous = r.nodes.size();
        ExpectWithin(PlayedError(CopyNodes(r.nodes), poses), tol, std::to_string(scale));
    }
}

TEST(TrackReduction, PosesOutOfOrderOrNotFiniteAreSkipped) {
    std::vector<TrackPoseSample> poses = Fly(5.0, Flights()[1].flight);
    const size_t clean = poses.size();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Repeated times, a step back in time, a pose with a non-finite value: none of them is used.
    std::vector<TrackPoseSample> messy;
    for (size_t k = 0; k < poses.size(); ++k) {
        messy.push_back(poses[k]);
        if (k % 50 == 10) messy.push_back(poses[k]);  // the same time again
        if (k % 70 == 20) {
            TrackPoseSample back = poses[k / 2];
            back.position.x += 100.0f;
            messy.push_back(back);
        }
        if (k % 90 == 30) {
            TrackPoseSample bad = poses[k];
            bad.time += 0.001f;
            bad.fov = nan;
            messy.push_back(bad);
        }
    }
    TrackPoseSample nanTime = poses[0];
    nanTime.time = nan;
    messy.insert(messy.begin(), nanTime);

    const ReductionResult r = ReducePoses(messy.data(), messy.size(), kDefaultReductionTolerance);
    EXPECT_EQ(r.posesUsed, clean);
    EXPECT_TRUE(r.withinTolerance);
    ExpectWithin(PlayedError(CopyNodes(r.nodes), poses), kDefaultReductionTolerance, "messy");
    for (size_t i = 1; i < r.nodes.size(); ++i) EXPECT_GT(r.nodes[i]->time, 0.0f) << i;

    // Degenerate inputs: nothing, one pose, every pose at the same time.
    EXPECT_TRUE(ReducePoses(nullptr, 0, kDefaultReductionTolerance).nodes.empty());
    const ReductionResult one = ReducePoses(poses.data(), 1, kDefaultReductionTolerance);
    ASSERT_EQ(one.nodes.size(), 1u);
    EXPECT_EQ(one.nodes[0]->position, poses[0].position);
    std::vector<TrackPoseSample> same(20, poses[3]);
    EXPECT_EQ(ReducePoses(same.data(), same.size(), kDefaultReductionTolerance).nodes.size(), 1u);
}

TEST(TrackReduction, TheNodeLimitHolds) {
    // Pure noise cannot be reduced: every pose would need a node.
    std::vector<TrackPoseSample> noise = Fly(20.0, [](double, std::mt19937& n) {
        return Pose({Jitter(n, 5.0f), Jitter(n, 5.0f), 0}, {0, 0, 0, 1});
    });
    for (int32_t limit : {2, 3, 50, 1000}) {
        const ReductionResult r = ReducePoses(noise.data(), noise.size(), kDefaultReductionTolerance, nullptr, limit);
        EXPECT_EQ(r.nodes.size(), static_cast<size_t>(limit));
        EXPECT_FALSE(r.withinTolerance);
        EXPECT_GT(r.largest.position, kDefaultReductionTolerance.position);
    }
    // The track's own limit, from a recording longer than it.
    noise = Fly(
        kMaxTrackNodes / 100.0 + 5.0,
        [](double, std::mt19937& n) {
            return Pose({Jitter(n, 5.0f), 0, 0}, {0, 0, 0, 1});
        },
        100.0);
    const ReductionResult r = ReducePoses(noise.data(), noise.size(), kDefaultReductionTolerance);
    EXPECT_EQ(r.nodes.size(), static_cast<size_t>(kMaxTrackNodes));
    EXPECT_FALSE(r.withinTolerance);

    // With no limit in the way, the same noise keeps every pose and plays them exactly.
    const ReductionResult all = ReducePoses(noise.data(), 300, kDefaultReductionTolerance);
    EXPECT_TRUE(all.withinTolerance);
    EXPECT_EQ(all.nodes.size(), 300u);
}

TEST(TrackReduction, RotationAngleIsExactForSmallAnglesAndIgnoresSign) {
    const Quaternion a = YawPitchRoll(0.3, 0.1, 0.0);
    const struct {
        double radians;
        float degrees;
    } cases[] = {{0.0, 0.0f}, {0.001 * kPi / 180.0, 0.001f}, {0.5 * kPi / 180.0, 0.5f}, {kPi / 2.0, 90.0f}};
    for (const auto& c : cases) {
        const Quaternion b = QuaternionMultiply(a, QuaternionFromAxisAngle({0, 0, 1}, static_cast<float>(c.radians)));
        EXPECT_NEAR(RotationAngleDegrees(a, b), c.degrees, 1e-4f + c.degrees * 1e-4f) << c.degrees;
        EXPECT_NEAR(RotationAngleDegrees(a, {-b.x, -b.y, -b.z, -b.w}), c.degrees, 1e-4f + c.degrees * 1e-4f);
    }
}

}  // namespace
}  // namespace pexaro
