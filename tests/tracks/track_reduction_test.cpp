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

// A view in double precision: position, unit orientation, field of view, game speed.
struct View {
    double p[3];
    double q[4];
    double fov, speed;
};

View ViewOf(Float3 p, const Quaternion& q, float fov, float speed) {
    const double n = std::sqrt(double{q.x} * q.x + double{q.y} * q.y + double{q.z} * q.z + double{q.w} * q.w);
    return {{p.x, p.y, p.z}, {q.x / n, q.y / n, q.z / n, q.w / n}, fov, speed};
}

View ViewOf(const TrackPoseSample& s) { return ViewOf(s.position, s.orientation, s.fov, s.gameSpeed); }

// The flight at time t as recorded: between two frames, position, field of view and game speed
// go straight from one to the other and the orientation turns evenly the shorter way.
View FlightAt(const std::vector<TrackPoseSample>& frames, double t) {
    auto next = std::upper_bound(frames.begin(), frames.end(), t,
                                 [](double time, const TrackPoseSample& f) { return time < f.time; });
    if (next == frames.begin()) return ViewOf(frames.front());
    if (next == frames.end()) return ViewOf(frames.back());
    const View a = ViewOf(*(next - 1)), b0 = ViewOf(*next);
    const double f = (t - (next - 1)->time) / (double{next->time} - (next - 1)->time);
    View v{};
    for (int c = 0; c < 3; ++c) v.p[c] = a.p[c] + f * (b0.p[c] - a.p[c]);
    v.fov = a.fov + f * (b0.fov - a.fov);
    v.speed = a.speed + f * (b0.speed - a.speed);
    double b[4] = {b0.q[0], b0.q[1], b0.q[2], b0.q[3]};
    double dot = a.q[0] * b[0] + a.q[1] * b[1] + a.q[2] * b[2] + a.q[3] * b[3];
    if (dot < 0.0) {
        for (double& c : b) c = -c;
        dot = -dot;
    }
    const double angle = std::acos(std::min(dot, 1.0));
    const double wa = angle > 1e-9 ? std::sin((1.0 - f) * angle) / std::sin(angle) : 1.0 - f;
    const double wb = angle > 1e-9 ? std::sin(f * angle) / std::sin(angle) : f;
    for (int c = 0; c < 4; ++c) v.q[c] = wa * a.q[c] + wb * b[c];
    return v;
}

// The angle between two unit orientations in degrees, from the vector part of a * conj(b).
double AngleBetween(const double a[4], const double b[4]) {
    const double w = a[3] * b[3] + a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
    const double x = -a[3] * b[0] + a[0] * b[3] - a[1] * b[2] + a[2] * b[1];
    const double y = -a[3] * b[1] + a[0] * b[2] + a[1] * b[3] - a[2] * b[0];
    const double z = -a[3] * b[2] - a[0] * b[1] + a[1] * b[0] + a[2] * b[3];
    return 2.0 * std::atan2(std::sqrt(x * x + y * y + z * z), std::fabs(w)) * 180.0 / kPi;
}

void Widen(ReductionError& e, const View& a, const View& b) {
    const double dx = a.p[0] - b.p[0], dy = a.p[1] - b.p[1], dz = a.p[2] - b.p[2];
    e.position = std::max(e.position, static_cast<float>(std::sqrt(dx * dx + dy * dy + dz * dz)));
    e.angle = std::max(e.angle, static_cast<float>(AngleBetween(a.q, b.q)));
    e.fov = std::max(e.fov, static_cast<float>(std::fabs(a.fov - b.fov)));
    e.gameSpeed = std::max(e.gameSpeed, static_cast<float>(std::fabs(a.speed - b.speed)));
}

// Every time in [0, end] at `rate` samples a second, with `also` (each in order) merged in.
std::vector<float> Times(double end, double rate, const std::vector<float>& also = {}) {
    std::vector<float> times(also);
    const size_t count = static_cast<size_t>(std::floor(end * rate + 1e-9));
    for (size_t k = 0; k <= count; ++k) times.push_back(static_cast<float>(static_cast<double>(k) / rate));
    std::sort(times.begin(), times.end());
    return times;
}

// `track` played (by playback's own evaluation) at `times`, against `reference`.
ReductionError PlayedAgainst(const CameraTrack& track, const std::vector<float>& times,
                             const std::function<View(float)>& reference) {
    ReductionError largest;
    uint32_t segment = 0;
    for (float t : times) {
        const CameraNode played = EvaluateAt(track, t, segment).pose;
        Widen(largest, ViewOf(played.position, played.orientation, played.fov, played.gameSpeed), reference(t));
    }
    return largest;
}

// The reduced nodes against the flight, at every frame and at `factor` times the frames' rate.
ReductionError FlightError(const std::vector<std::unique_ptr<CameraNode>>& nodes,
                           const std::vector<TrackPoseSample>& frames, double factor) {
    CameraTrack track;
    for (const auto& node : nodes) track.nodes.push_back(std::make_unique<CameraNode>(*node));
    track.computeStartTimes();
    std::vector<float> at;
    for (const TrackPoseSample& f : frames) at.push_back(f.time - frames.front().time);
    const double end = at.back();
    return PlayedAgainst(track, Times(end, factor * static_cast<double>(frames.size() - 1) / end, at),
                         [&](float t) { return FlightAt(frames, frames.front().time + double{t}); });
}

std::vector<std::unique_ptr<CameraNode>> CopyNodes(const std::vector<std::unique_ptr<CameraNode>>& nodes) {
    std::vector<std::unique_ptr<CameraNode>> copy;
    for (const auto& node : nodes) copy.push_back(std::make_unique<CameraNode>(*node));
    return copy;
}

// Within `tol` up to the rounding of single-precision values (and `slack` times it).
void ExpectWithin(const ReductionError& e, const ReductionTolerance& tol, const std::string& what, float slack = 1.0f) {
    EXPECT_LE(e.position, tol.position * slack * 1.001f + 1e-5f) << what;
    EXPECT_LE(e.angle, tol.angle * slack * 1.001f + 2e-3f) << what;
    EXPECT_LE(e.fov, tol.fov * slack * 1.001f + 1e-4f) << what;
    EXPECT_LE(e.gameSpeed, tol.gameSpeed * slack * 1.001f + 1e-5f) << what;
}

TEST(TrackReduction, SyntheticFlightsStayWithinToleranceWithFewNodesOnTheFlight) {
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
        ExpectWithin(FlightError(r.nodes, poses, 4.0), tol, "played at 4 times the frame rate");

        // Every node lies on the flight at its own time, from the pose before it; the ends are
        // the first and last poses.
        CameraTrack track;
        track.nodes = CopyNodes(r.nodes);
        track.computeStartTimes();
        EXPECT_EQ(track.nodes.front()->position, poses.front().position);
        EXPECT_EQ(track.nodes.back()->position, poses.back().position);
        EXPECT_NEAR(track.nodes.back()->startTime, poses.back().time, 1e-4f);
        ASSERT_EQ(r.sources.size(), track.nodes.size());
        for (size_t i = 0; i < track.nodes.size(); ++i) {
            const CameraNode& node = *track.nodes[i];
            if (i > 0) {
                EXPECT_LE(r.sources[i - 1], r.sources[i]);
                EXPECT_GT(node.time, 0.0f) << i;
            }
            EXPECT_EQ(node.number, static_cast<int32_t>(i) + 1);
            EXPECT_LE(poses[r.sources[i]].time, node.startTime + 1e-4f) << i;
            if (r.sources[i] + 1 < poses.size()) {
                EXPECT_LT(node.startTime, poses[r.sources[i] + 1].time) << i;
            }
            ReductionError off;
            Widen(off, ViewOf(node.position, node.orientation, node.fov, node.gameSpeed),
                  FlightAt(poses, node.startTime));
            EXPECT_LT(off.position, 1e-3f) << i;
            EXPECT_LT(off.angle, 0.01f) << i;
            EXPECT_LT(off.fov, 1e-3f) << i;
            EXPECT_LT(off.gameSpeed, 1e-3f) << i;
        }
    }
}

// Flights that stray between frames when only the frames are measured. A fast pan of the mouse:
// whole pixels of 0.05 degrees a frame, up to 600 degrees a second, with a hand's unevenness.
std::vector<TrackPoseSample> MousePan(double rate, double seconds) {
    std::mt19937 noise(3);
    std::vector<TrackPoseSample> frames;
    long pixels = 0;
    for (size_t k = 0; k / rate <= seconds; ++k) {
        const double t = k / rate;
        const double degreesPerSecond =
            600.0 * std::pow(std::sin(kPi * t / 1.5), 2) * (std::fmod(t, 3.0) < 1.5 ? 1 : -1);
        pixels += std::lround(degreesPerSecond / rate / 0.05 + 3.0 * Jitter(noise, 0.5f));
        TrackPoseSample pose = Pose({static_cast<float>(2.0 * std::sin(t)), 0.0f, 2.0f},
                                    YawPitchRoll(pixels * 0.05 * kPi / 180.0, -0.1, 0.0));
        pose.time = static_cast<float>(t);
        frames.push_back(pose);
    }
    return frames;
}

// A wide turning flight at 60 frames a second with a 0.25 s frame (a hitch) every second.
std::vector<TrackPoseSample> Hitches(double seconds) {
    std::vector<TrackPoseSample> frames;
    double t = 0.0;
    for (int k = 1; t <= seconds; ++k) {
        TrackPoseSample pose = Pose(
            {static_cast<float>(10.0 * std::cos(t / 2)), static_cast<float>(10.0 * std::sin(t / 2)),
             static_cast<float>(2.0 + 0.5 * std::sin(3.0 * t))},
            YawPitchRoll(1.2 * t + 0.3 * std::sin(2.0 * t), -0.2, 0.0), static_cast<float>(70.0 - 10.0 * std::sin(t)));
        pose.time = static_cast<float>(t);
        frames.push_back(pose);
        t += k % 60 == 0 ? 0.25 : 1.0 / 60.0;
    }
    return frames;
}

// Sharp turns: 90 degrees in a quarter of a second from rest to rest, then a half-second hold.
std::vector<TrackPoseSample> SharpTurns(double seconds) {
    std::vector<TrackPoseSample> frames;
    for (size_t k = 0; k / 60.0 <= seconds; ++k) {
        const double t = k / 60.0, turns = std::floor(t / 0.75);
        const double yaw = (turns + std::min(std::fmod(t, 0.75) / 0.25, 1.0)) * kPi / 2.0;
        TrackPoseSample pose = Pose({static_cast<float>(t), 0.0f, 2.0f}, YawPitchRoll(yaw, -0.1, 0.0));
        pose.time = static_cast<float>(t);
        frames.push_back(pose);
    }
    return frames;
}

TEST(TrackReduction, TheFlightIsMetBetweenFramesToo) {
    ReductionTolerance tight;
    tight.position = 0.005f;
    tight.angle = 0.05f;
    const struct {
        const char* name;
        std::vector<TrackPoseSample> frames;
        ReductionTolerance tolerance;
    } cases[] = {
        {"fast mouse pan at 60 fps", MousePan(60.0, 12.0), kDefaultReductionTolerance},
        {"fast mouse pan at 30 fps", MousePan(30.0, 12.0), kDefaultReductionTolerance},
        {"0.25 s hitches", Hitches(12.0), kDefaultReductionTolerance},
        {"sharp turns at a tight tolerance", SharpTurns(6.0), tight},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ReductionResult r = ReducePoses(c.frames.data(), c.frames.size(), c.tolerance);
        EXPECT_TRUE(r.withinTolerance);
        ExpectWithin(r.largest, c.tolerance, "reported");
        ExpectWithin(FlightError(r.nodes, c.frames, 4.0), c.tolerance, "at 4 times the frame rate");
        // Anywhere between: the reduction measures a span of close nodes at quarters of its
        // samples' steps, which finds the largest error of a cubic to within a few percent.
        ExpectWithin(FlightError(r.nodes, c.frames, 64.0), c.tolerance, "at 64 times the frame rate", 1.05f);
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
        ExpectWithin(FlightError(r.nodes, poses, 4.0), tol, std::to_string(scale));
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
    ExpectWithin(FlightError(r.nodes, poses, 4.0), kDefaultReductionTolerance, "messy");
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

    // With no limit in the way, the same noise is played within the tolerance at every pose (a
    // span still straying has every point of the flight in it as a node); between them no
    // spline follows jumps of units a frame, and the result says so.
    const std::vector<TrackPoseSample> some(noise.begin(), noise.begin() + 300);
    const ReductionResult all = ReducePoses(some.data(), some.size(), kDefaultReductionTolerance);
    EXPECT_FALSE(all.withinTolerance);
    EXPECT_GT(all.largest.position, kDefaultReductionTolerance.position);
    EXPECT_GE(all.largest.position, FlightError(all.nodes, some, 4.0).position);
    CameraTrack played;
    played.nodes = CopyNodes(all.nodes);
    played.computeStartTimes();
    std::vector<float> frames;
    for (const TrackPoseSample& pose : some) frames.push_back(pose.time);
    ExpectWithin(PlayedAgainst(played, frames, [&](float t) { return FlightAt(some, t); }), kDefaultReductionTolerance,
                 "at the poses");
}

// --- reducing a track's own nodes -------------------------------------------------------------

void AddNode(CameraTrack& track, Float3 p, double yaw, float time, NodeEase ease = NodeEase::None) {
    auto node = std::make_unique<CameraNode>();
    node->number = static_cast<int32_t>(track.nodes.size()) + 1;
    node->position = p;
    node->orientation = YawPitchRoll(yaw, -0.1, 0.0);
    node->fov = 60.0f;
    node->time = track.nodes.empty() ? 0.0f : time;
    node->ease = ease;
    track.nodes.push_back(std::move(node));
}

// The track's playback against its reduction's, at every node of the track and at 4 times the
// track's node rate.
ReductionError PlaybackDifference(CameraTrack& input, CameraTrack& output) {
    input.computeStartTimes();
    output.computeStartTimes();
    std::vector<float> at;
    for (const auto& node : input.nodes) at.push_back(node->startTime);
    const double total = at.back();
    uint32_t segment = 0;
    return PlayedAgainst(output, Times(total, 4.0 * static_cast<double>(at.size() - 1) / total, at), [&](float t) {
        const CameraNode p = EvaluateAt(input, t, segment).pose;
        return ViewOf(p.position, p.orientation, p.fov, p.gameSpeed);
    });
}

TEST(TrackReduction, ATrackKeepsItsCutsEasedNodesAndMotionAndPlaysAsBefore) {
    struct Case {
        const char* name;
        CameraTrack track;
        std::vector<size_t> kept;  // nodes that must stay as they are
        bool uniformNodes = true;  // node times all alike: the check's samples are the reduction's
    };
    std::vector<Case> cases(4);
    // Two circles with a jump of 40 units between them: the second one's first node has no time.
    cases[0].name = "a cut";
    for (int k = 0; k < 600; ++k) {
        const double a = 2.0 * kPi * (k % 300) / 300.0;
        const Float3 p =
            k < 300
                ? Float3{static_cast<float>(20.0 * std::cos(a)), static_cast<float>(20.0 * std::sin(a)), 3.0f}
                : Float3{static_cast<float>(40.0 + 10.0 * std::cos(a)), static_cast<float>(10.0 * std::sin(a)), 5.0f};
        AddNode(cases[0].track, p, k < 300 ? a + kPi / 2 : -a, k == 300 ? 0.0f : 1.0f / 60.0f);
    }
    cases[0].kept = {299, 300};
    cases[1].name = "eased nodes";
    for (int k = 0; k <= 300; ++k) {
        const double t = k / 60.0;
        const NodeEase ease = k == 60    ? NodeEase::In
                              : k == 120 ? NodeEase::Out
                              : k == 200 ? NodeEase::InOut
                                         : NodeEase::None;
        AddNode(cases[1].track, {static_cast<float>(5.0 * t), static_cast<float>(std::sin(t)), 2.0f}, 0.2 * t,
                1.0f / 60.0f, ease);
    }
    cases[1].kept = {60, 120, 200};
    cases[2].name = "centripetal curve, smooth turning";
    cases[2].track.motion = {TrackTiming::Node, TrackCurve::Centripetal, TrackTurn::Smooth};
    for (int k = 0; k <= 400; ++k) {
        const double t = k / 60.0;
        AddNode(cases[2].track,
                {static_cast<float>(10.0 * std::cos(t)), static_cast<float>(10.0 * std::sin(1.3 * t)),
                 static_cast<float>(2.0 + std::sin(2.0 * t))},
                1.5 * t + 0.8 * std::sin(3.0 * t), 1.0f / 60.0f);
    }
    // Unevenly spaced nodes at even speed: their own times mean nothing, the curve's length all.
    cases[3].name = "even timing";
    cases[3].track.motion.timing = TrackTiming::Even;
    cases[3].uniformNodes = false;
    std::mt19937 noise(5);
    double x = 0.0;
    for (int k = 0; k < 400; ++k) {
        x += k > 0 ? std::uniform_real_distribution<double>(0.02, 0.4)(noise) : 0.0;
        AddNode(cases[3].track, {static_cast<float>(x), static_cast<float>(3.0 * std::sin(x / 3.0)), 2.0f},
                0.3 * std::sin(x / 5.0), 0.1f);
    }

    const ReductionTolerance tol = kDefaultReductionTolerance;
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        CameraTrack& input = c.track;
        ReductionResult r;
        std::string error;
        ASSERT_TRUE(ReduceTrack(input, tol, r, error)) << error;
        EXPECT_TRUE(r.withinTolerance);
        EXPECT_LT(r.nodes.size(), input.nodes.size() / 3);
        CameraTrack output;
        output.motion = r.motion;
        output.nodes = CopyNodes(r.nodes);
        // The output plays as the input does, and the error printed is the one found here.
        const ReductionError played = PlaybackDifference(input, output);
        ExpectWithin(played, tol, "played");
        ExpectWithin(r.largest, tol, "reported");
        if (c.uniformNodes) {
            // The reduction plays both from single-precision start times; the game adds their
            // rests, half a float step of the time at most, which moves a fast camera a little.
            EXPECT_GE(r.largest.position, played.position * 0.99f);
            EXPECT_GE(r.largest.angle, played.angle * 0.99f - 1e-3f);
        }
        // The motion settings stay, but for even timing, which becomes the node times it gave.
        EXPECT_EQ(r.motion.curve, input.motion.curve);
        EXPECT_EQ(r.motion.turn, input.motion.turn);
        EXPECT_EQ(r.motion.timing, TrackTiming::Node);
        EXPECT_NEAR(output.totalTime(), input.nodes.back()->startTime, 1e-4f);
        ASSERT_EQ(r.sources.size(), r.nodes.size());
        for (size_t i = 0; i < r.nodes.size(); ++i) {
            const CameraNode& from = *input.nodes[r.sources[i]];
            EXPECT_EQ(r.nodes[i]->number, from.number) << i;
            EXPECT_EQ(r.nodes[i]->position, from.position) << i;
            EXPECT_EQ(r.nodes[i]->ease, from.ease) << i;
            EXPECT_NEAR(output.nodes[i]->startTime, from.startTime, 1e-4f) << i;
        }
        for (size_t must : c.kept) {
            const auto it = std::find(r.sources.begin(), r.sources.end(), must);
            ASSERT_NE(it, r.sources.end()) << "node " << must + 1 << " was dropped";
            // A cut's node keeps its time of none.
            EXPECT_EQ(r.nodes[static_cast<size_t>(it - r.sources.begin())]->time == 0.0f,
                      input.nodes[must]->time == 0.0f)
                << must;
        }
    }
}

TEST(TrackReduction, ATrackNothingCanGoFromComesBackAsItWasAndBadTimesAreRefused) {
    CameraTrack track;
    std::mt19937 noise(9);
    for (int k = 0; k < 40; ++k)
        AddNode(track, {Jitter(noise, 5.0f), Jitter(noise, 5.0f), 1.0f}, Jitter(noise, 3.0f), 0.1f + 0.01f * (k % 7),
                k == 20 ? NodeEase::Out : NodeEase::None);
    track.nodes[11]->time = 0.0f;  // a cut
    ReductionResult r;
    std::string error;
    ASSERT_TRUE(ReduceTrack(track, {0.0f, 0.0f, 0.0f, 0.0f}, r, error)) << error;
    ASSERT_EQ(r.nodes.size(), track.nodes.size());
    for (size_t i = 0; i < r.nodes.size(); ++i) {
        const CameraNode &a = *r.nodes[i], &b = *track.nodes[i];
        EXPECT_TRUE(a.number == b.number && a.position == b.position && a.orientation == b.orientation &&
                    a.fov == b.fov && a.time == b.time && a.gameSpeed == b.gameSpeed && a.ease == b.ease)
            << i;
    }
    EXPECT_EQ(r.largest.position, 0.0f);

    track.nodes[30]->time = -0.5f;
    EXPECT_FALSE(ReduceTrack(track, kDefaultReductionTolerance, r, error));
    EXPECT_EQ(error, "node 31 has a negative time: it plays before the node ahead of it");
    CameraTrack one;
    AddNode(one, {0, 0, 0}, 0.0, 1.0f);
    EXPECT_FALSE(ReduceTrack(one, kDefaultReductionTolerance, r, error));
    EXPECT_EQ(error, "the track has fewer than two nodes: nothing to simplify");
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
