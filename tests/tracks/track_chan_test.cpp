#include "tracks/track_chan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "camera/camera_math.h"
#include "camera/camera_modes.h"
#include "tracks/track_reduction.h"

namespace pexaro {
namespace {

constexpr double kPi = std::numbers::pi;

struct Axes {
    double view[3], up[3];
};

// The exported camera rebuilt from its Euler angles as a reader does (Rz * Ry * Rx, column
// vectors), in single precision as most readers work: where it looks (-Z) and its screen's up (+Y).
Axes FromEuler(const ChanPose& pose) {
    const float a = float(pose.rotation[0] * kPi / 180), b = float(pose.rotation[1] * kPi / 180),
                c = float(pose.rotation[2] * kPi / 180);
    const float ca = std::cos(a), sa = std::sin(a), cb = std::cos(b), sb = std::sin(b), cc = std::cos(c),
                sc = std::sin(c);
    const float m[3][3] = {{cc * cb, cc * sb * sa - sc * ca, cc * sb * ca + sc * sa},
                           {sc * cb, sc * sb * sa + cc * ca, sc * sb * ca - cc * sa},
                           {-sb, cb * sa, cb * ca}};
    Axes axes;
    for (int i = 0; i < 3; ++i) {
        axes.view[i] = -m[i][2];
        axes.up[i] = m[i][1];
    }
    return axes;
}

// The game camera's own view direction and screen up, in world space, from its world matrix.
Axes FromGame(const Quaternion& q, bool yUp) {
    const Matrix4 w = CameraWorldMatrix(QuaternionNormalize(q), {});
    Axes axes{{w.m[2][0], w.m[2][1], w.m[2][2]}, {-w.m[1][0], -w.m[1][1], -w.m[1][2]}};
    if (yUp) {
        for (double* v : {axes.view, axes.up}) {
            const double y = v[1];
            v[1] = v[2];
            v[2] = -y;
        }
    }
    return axes;
}

double AngleDegrees(const double* u, const double* v) {
    const double dot = u[0] * v[0] + u[1] * v[1] + u[2] * v[2];
    const double cross[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    return std::atan2(std::hypot(cross[0], cross[1], cross[2]), dot) * 180 / kPi;
}

TrackPoseSample Pose(Quaternion q, Float3 p = {}, float fov = 90.0f) {
    TrackPoseSample s;
    s.position = p;
    s.orientation = q;
    s.fov = fov;
    return s;
}

TEST(ChanExport, KnownViewsGiveTheReadersAngles) {
    // The game's reset view: looking along world +X with +Z up.
    const Quaternion alongX{-0.5f, 0.5f, -0.5f, 0.5f};
    struct Case {
        const char* what;
        Quaternion q;
        bool yUp;
        double rotation[3];
    } cases[] = {
        {"along +X, Z up", alongX, false, {90, 0, -90}},
        // Y up: looking along +X is a quarter turn about +Y the other way, where X and Z meet.
        {"along +X, Y up", alongX, true, {0, -90, 0}},
        // The game's identity: right +X, down +Y, looking along +Z (straight up).
        {"straight up, Z up", {0, 0, 0, 1}, false, {180, 0, 0}},
    };
    for (const Case& c : cases) {
        const ChanPose pose = ToChanPose(Pose(c.q, {1, 2, 3}), {c.yUp});
        // Half a turn either way is the same angle.
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(std::remainder(pose.rotation[i] - c.rotation[i], 360.0), 0.0, 1e-5) << c.what << " axis " << i;
        const double position[3] = {1, c.yUp ? 3.0 : 2.0, c.yUp ? -2.0 : 3.0};
        for (int i = 0; i < 3; ++i) EXPECT_EQ(pose.position[i], position[i]) << c.what;
    }
}

TEST(ChanExport, EulerAnglesRebuildEveryViewAndUp) {
    // Random orientations, and ones at and next to the quarter turns where Euler angles lose an
    // axis (a pitch seen with Y up is one), in both world conventions: the angles a reader rebuilds
    // look and stand as the game did.
    std::mt19937 random(7);
    std::normal_distribution<float> n;
    std::vector<Quaternion> qs;
    for (int k = 0; k < 2000; ++k) qs.push_back(QuaternionNormalize({n(random), n(random), n(random), n(random)}));
    const float h = std::sqrt(0.5f);
    for (float e : {0.0f, 1e-7f, 1e-4f}) {
        qs.push_back(QuaternionNormalize({h + e, 0, 0, h}));
        qs.push_back(QuaternionNormalize({0, h + e, 0, h}));
        qs.push_back(QuaternionNormalize({-0.5f + e, 0.5f, -0.5f, 0.5f}));
        qs.push_back(QuaternionNormalize({0.5f, 0.5f + e, 0.5f, 0.5f}));
    }
    // Pitched views as playback's blend gives them, their right side a rounding away from the
    // world's Y axis.
    qs.push_back({-0.270598054f, 0.270598054f, -0.65328151f, 0.65328151f});
    qs.push_back({0.183012694f, -0.183012694f, -0.683012664f, 0.683012724f});
    qs.push_back({0.353553414f, -0.353553414f, -0.612372458f, 0.612372518f});
    for (float pitch = 0; pitch < 6.3f; pitch += 0.1f) {
        const Quaternion up = QuaternionFromAxisAngle({0, 1, 0}, -pitch);
        qs.push_back(QuaternionMultiply(QuaternionMultiply(QuaternionFromAxisAngle({-1, 0, 0}, 1.5707964f),
                                                           QuaternionFromAxisAngle({0, 0, -1}, 1.5707964f)),
                                        up));
    }
    for (bool yUp : {false, true}) {
        for (const Quaternion& q : qs) {
            const Axes got = FromEuler(ToChanPose(Pose(q), {yUp}));
            const Axes want = FromGame(q, yUp);
            const double off = std::max(AngleDegrees(got.view, want.view), AngleDegrees(got.up, want.up));
            ASSERT_LT(off, 1e-3) << (yUp ? "Y up " : "Z up ") << q.x << ' ' << q.y << ' ' << q.z << ' ' << q.w;
        }
    }
}

TEST(ChanExport, VerticalAngleFollowsTheGamesRule) {
    // The picture's vertical angle, from its definition for each rule: the game's angle as the
    // vertical one, as the horizontal one of a 16:9 picture, and as the horizontal one of a 4:3
    // picture shown at 16:9 (its height is the 4:3 picture's).
    const auto tanHalf = [](double degrees) { return std::tan(degrees * kPi / 360); };
    const auto degrees = [](double tangentOfHalf) { return 2 * std::atan(tangentOfHalf) * 180 / kPi; };
    struct Case {
        double game, scale, vertical;
    } cases[] = {
        {90, 1.0, 90},
        {45, 1.0, 45},
        {90, 9.0 / 16.0, degrees(9.0 / 16.0)},
        {70, 9.0 / 16.0, degrees(tanHalf(70) * 9 / 16)},
        {90, 3.0 / 4.0, degrees(0.75)},
        {5, 9.0 / 21.0, degrees(tanHalf(5) * 9 / 21)},
        {120, 1.5, degrees(tanHalf(120) * 1.5)},
    };
    for (const Case& c : cases) {
        ChanOptions options;
        options.fovScale = c.scale;
        EXPECT_NEAR(ToChanPose(Pose({0, 0, 0, 1}, {}, float(c.game)), options).verticalFov, c.vertical, 1e-4)
            << c.game << " by " << c.scale;
    }
}

// Quaternions in double, [x, y, z, w], with the column-vector convention of the game's rotation:
// its columns (rows of the camera's matrix) are the camera's right, down and forward in the world.
struct Quat {
    double x, y, z, w;
};

Quat Multiply(const Quat& a, const Quat& b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

Quat AboutAxis(double x, double y, double z, double degrees) {
    const double n = std::sqrt(x * x + y * y + z * z), h = degrees * kPi / 360;
    return {x / n * std::sin(h), y / n * std::sin(h), z / n * std::sin(h), std::cos(h)};
}

// The angle of the turn from one orientation to the next: the camera's own turn that frame.
double TurnDegrees(const Quaternion& p, const Quaternion& q) {
    const double dot = double(p.x) * q.x + double(p.y) * q.y + double(p.z) * q.z + double(p.w) * q.w;
    const double np = std::sqrt(double(p.x) * p.x + double(p.y) * p.y + double(p.z) * p.z + double(p.w) * p.w);
    const double nq = std::sqrt(double(q.x) * q.x + double(q.y) * q.y + double(q.z) * q.z + double(q.w) * q.w);
    const double c = std::min(1.0, std::fabs(dot) / (np * nq));
    return 2 * std::atan2(std::sqrt(std::max(0.0, 1 - c * c)), c) * 180 / kPi;
}

// The exported camera's rotation (columns right, up, back in the exported world) from the
// game's quaternion, and the one a reader rebuilds from the angles (Rz * Ry * Rx), both in double.
struct Rotation {
    double m[3][3];
};

Rotation Expected(const Quaternion& f, bool yUp) {
    const double n = std::sqrt(double(f.x) * f.x + double(f.y) * f.y + double(f.z) * f.z + double(f.w) * f.w);
    const double x = f.x / n, y = f.y / n, z = f.z / n, w = f.w / n;
    const double game[3][3] = {{1 - 2 * (y * y + z * z), 2 * (x * y - z * w), 2 * (x * z + y * w)},
                               {2 * (x * y + z * w), 1 - 2 * (x * x + z * z), 2 * (y * z - x * w)},
                               {2 * (x * z - y * w), 2 * (y * z + x * w), 1 - 2 * (x * x + y * y)}};
    Rotation r;
    for (int i = 0; i < 3; ++i) {
        // Y up: the world's (x, y, z) is written (x, z, -y).
        const int from = yUp ? (i == 0 ? 0 : 3 - i) : i;
        const double sign = yUp && i == 2 ? -1 : 1;
        r.m[i][0] = sign * game[from][0];
        r.m[i][1] = -sign * game[from][1];
        r.m[i][2] = -sign * game[from][2];
    }
    return r;
}

Rotation Rebuilt(const ChanPose& pose) {
    const double a = pose.rotation[0] * kPi / 180, b = pose.rotation[1] * kPi / 180, c = pose.rotation[2] * kPi / 180;
    const double ca = std::cos(a), sa = std::sin(a), cb = std::cos(b), sb = std::sin(b), cc = std::cos(c),
                 sc = std::sin(c);
    return {{{cc * cb, cc * sb * sa - sc * ca, cc * sb * ca + sc * sa},
             {sc * cb, sc * sb * sa + cc * ca, sc * sb * ca - cc * sa},
             {-sb, cb * sa, cb * ca}}};
}

struct Motion {
    const char* what;
    std::vector<Quaternion> frames;
    // Turns about no axis of the order: the first and last angles are the directions of the
    // camera's right and of the world's Z around the order's axes, and sweep faster than the
    // turn where those are raised towards the axis (the singular pose, where they meet it).
    bool general = false;
};

// Level, looking along +X with +Z up, turned each frame by a world rotation.
std::vector<Quaternion> Turning(double x, double y, double z, double degreesPerFrame, int frames) {
    const Quat level{-0.5, 0.5, -0.5, 0.5};
    std::vector<Quaternion> out;
    for (int k = 0; k <= frames; ++k) {
        const Quat q = Multiply(AboutAxis(x, y, z, degreesPerFrame * k), level);
        out.push_back({float(q.x), float(q.y), float(q.z), float(q.w)});
    }
    return out;
}

// Each frame turned from the one before by a random angle up to 10 degrees about a random axis.
std::vector<Quaternion> RandomTurns(unsigned seed, int frames) {
    std::mt19937 random(seed);
    std::normal_distribution<double> n;
    std::uniform_real_distribution<double> angle(0, 10);
    Quat q{-0.5, 0.5, -0.5, 0.5};
    std::vector<Quaternion> out;
    for (int k = 0; k <= frames; ++k) {
        out.push_back({float(q.x), float(q.y), float(q.z), float(q.w)});
        q = Multiply(AboutAxis(n(random), n(random), n(random), angle(random)), q);
    }
    return out;
}

// The angle (degrees) between the exported camera's right (its X) and the exported world's Z,
// either way: where it is 0 the order's middle angle is a quarter turn.
double FromSingular(const Rotation& r) { return std::acos(std::min(1.0, std::fabs(r.m[2][0]))) * 180 / kPi; }

TEST(ChanExport, EulerAnglesFollowTheTurnFrameByFrame) {
    // Read as written, frame after frame, each angle moves by no more than the camera turns that
    // frame plus a degree, and the angles still rebuild the rotation.
    const Motion motions[] = {
        {"two yaw turns, 6 degrees a frame", Turning(0, 0, 1, 6, 120)},
        {"yaw, 7 degrees a frame", Turning(0, 0, 1, -7, 110)},
        {"look up over the top and round", Turning(0, -1, 0, 3, 240)},
        {"look up over the top, 7 degrees a frame", Turning(0, -1, 0, 7, 110)},
        // Rolling a level view puts its right side straight up and down: the order's singular pose,
        // on a frame at 3 degrees a frame, between frames at 7.
        {"roll through the singular pose", Turning(1, 0, 0, 3, 240)},
        {"roll, 7 degrees a frame", Turning(1, 0, 0, -7, 110)},
        {"yaw and roll at once", Turning(1, 0, 1, 5, 300), true},
        {"random turns", RandomTurns(3, 3000), true},
        {"random turns", RandomTurns(11, 3000), true},
    };
    for (bool yUp : {false, true}) {
        for (const Motion& m : motions) {
            const char* up = yUp ? " (Y up)" : " (Z up)";
            double worstExcess = -1e9, worstRebuild = 0;
            int over = 0;  // steps beyond the turn and a degree, each within its sweep
            // The first frame continues from the first whose angles are all defined.
            ChanPose previous;
            bool seeded = false;
            for (const Quaternion& q : m.frames)
                if (!seeded && !(previous = ToChanPose(Pose(q), {yUp})).singular) seeded = true;
            for (size_t k = 0; k < m.frames.size(); ++k) {
                const ChanPose pose = ToChanPose(Pose(m.frames[k]), {yUp}, k || seeded ? &previous : nullptr);
                const Rotation want = Expected(m.frames[k], yUp), got = Rebuilt(pose);
                for (int i = 0; i < 3; ++i)
                    for (int j = 0; j < 3; ++j)
                        worstRebuild = std::max(worstRebuild, std::fabs(got.m[i][j] - want.m[i][j]));
                if (k) {
                    const double turn = TurnDegrees(m.frames[k - 1], m.frames[k]);
                    // A direction at d from the axis sweeps round it by at most turn / sin(d),
                    // d the closest it comes on the way (unbounded over the axis itself).
                    double allowed = turn + 1;
                    if (m.general) {
                        const double d =
                            std::min(FromSingular(want), FromSingular(Expected(m.frames[k - 1], yUp))) - turn / 2;
                        if (d <= 0)
                            allowed = 1e9;
                        else
                            allowed = std::max(allowed, turn / std::sin(d * kPi / 180) + 1e-6);
                    }
                    double largest = 0;
                    for (int i = 0; i < 3; ++i) {
                        const double step = std::fabs(pose.rotation[i] - previous.rotation[i]);
                        largest = std::max(largest, step);
                        worstExcess = std::max(worstExcess, step - turn);
                        ASSERT_LE(step, allowed)
                            << m.what << up << " frame " << k << " axis " << i << ": " << previous.rotation[i] << " to "
                            << pose.rotation[i] << " for a turn of " << turn;
                    }
                    over += largest > turn + 1;
                }
                previous = pose;
            }
            EXPECT_LT(worstRebuild, 1e-6) << m.what << up;
            std::printf(
                "%s%s: largest step over the turn %.4f degrees (%d of %zu frames over it by more than "
                "a degree), rebuilt within %.1e\n",
                m.what, up, worstExcess, over, m.frames.size() - 1, worstRebuild);
        }
    }
}

TEST(ChanImport, EveryPoseComesBackFromItsChanCamera) {
    // The import undoes the export: random orientations and the quarter turns where Euler angles
    // lose an axis, positions and angles, in both world conventions and for two rules.
    std::mt19937 random(11);
    std::normal_distribution<float> n;
    std::uniform_real_distribution<float> fov(5, 120);
    std::vector<Quaternion> qs;
    for (int k = 0; k < 2000; ++k) qs.push_back(QuaternionNormalize({n(random), n(random), n(random), n(random)}));
    const float h = std::sqrt(0.5f);
    qs.push_back({h, 0, 0, h});
    qs.push_back({0, h, 0, h});
    qs.push_back({-0.5f, 0.5f, -0.5f, 0.5f});
    qs.push_back({0, 0, 0, 1});
    qs.push_back({1, 0, 0, 0});
    qs.push_back({0, 0, 1, 0});
    for (bool yUp : {false, true}) {
        for (double scale : {1.0, 9.0 / 16.0}) {
            const ChanOptions options{yUp, scale};
            for (const Quaternion& q : qs) {
                const TrackPoseSample pose = Pose(q, {n(random) * 100, n(random) * 100, n(random) * 100}, fov(random));
                const TrackPoseSample back = FromChanPose(ToChanPose(pose, options), options);
                EXPECT_LT(std::hypot(back.position.x - pose.position.x, back.position.y - pose.position.y,
                                     back.position.z - pose.position.z),
                          1e-4);
                const Axes got = FromGame(back.orientation, false), want = FromGame(q, false);
                ASSERT_LT(std::max(AngleDegrees(got.view, want.view), AngleDegrees(got.up, want.up)), 1e-3)
                    << (yUp ? "Y up " : "Z up ") << q.x << ' ' << q.y << ' ' << q.z << ' ' << q.w;
                ASSERT_NEAR(back.fov, pose.fov, 1e-4);
                ASSERT_NEAR(double(back.orientation.x) * back.orientation.x +
                                double(back.orientation.y) * back.orientation.y +
                                double(back.orientation.z) * back.orientation.z +
                                double(back.orientation.w) * back.orientation.w,
                            1.0, 1e-6);
            }
        }
    }
}

TEST(ChanImport, BadFilesAreRefusedWholeWithTheLineNamed) {
    const std::string good = "1 0 0 0 90 0 -90 40\n";
    struct Case {
        const char* what;
        std::string text;
        const char* error;
    } cases[] = {
        {"empty", "", "holds no frames"},
        {"only comments and blank lines", "# made by hand\n\n  \t\n", "holds no frames"},
        {"seven fields", good + "2 0 0 0 90 0 -90\n", "line 2: has 7 fields"},
        {"nine fields", good + "2 0 0 0 90 0 -90 40 1\n", "line 2: has 9 fields"},
        {"a word", good + "2 0 x 0 90 0 -90 40\n", "line 2: position y \"x\" is not a number"},
        {"a number with junk", good + "2 0 0 0 90 0 -90 40deg\n", "line 2: the field of view \"40deg\" is not a"},
        {"not finite", good + "2 0 0 inf 90 0 -90 40\n", "line 2: position z is not a finite number"},
        {"nan", good + "2 0 0 0 nan 0 -90 40\n", "line 2: rotation x is not a finite number"},
        {"repeated frame", good + "1 0 0 0 90 0 -90 40\n", "line 2: frame 1 does not come after frame 1"},
        {"out of order", "5 0 0 0 90 0 -90 40\n# x\n3 0 0 0 90 0 -90 40\n",
         "line 3: frame 3 does not come after frame 5"},
        {"no angle", good + "2 0 0 0 90 0 -90 0\n", "line 2: the field of view must lie between 0 and 180"},
        {"a straight angle", good + "2 0 0 0 90 0 -90 180\n", "line 2: the field of view must lie between"},
    };
    for (const Case& c : cases) {
        std::vector<ChanFrame> frames(3);
        std::string error;
        EXPECT_FALSE(ParseChan(c.text, frames, error)) << c.what;
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.what << ": " << error;
        EXPECT_TRUE(frames.empty()) << c.what;
        const TrackReadResult read = TrackFromChan(c.text, 30, {}, {}, "x");
        EXPECT_FALSE(read.track) << c.what;
    }
    // One frame more than a track holds, named at its own line; the most a track holds is read.
    std::string text;
    for (int32_t k = 1; k <= kMaxTrackNodes; ++k) text += std::to_string(k) + " 0 0 0 90 0 -90 40\n";
    std::vector<ChanFrame> frames;
    std::string error;
    EXPECT_TRUE(ParseChan(text, frames, error)) << error;
    EXPECT_EQ(frames.size(), size_t(kMaxTrackNodes));
    text += std::to_string(kMaxTrackNodes + 1) + " 0 0 0 90 0 -90 40\n";
    EXPECT_FALSE(ParseChan(text, frames, error));
    EXPECT_EQ(error, "line " + std::to_string(kMaxTrackNodes + 1) + ": more than " + std::to_string(kMaxTrackNodes) +
                         " frames, the most a track holds");
}

TEST(ChanImport, WhatOtherWritersPutInAFileIsRead) {
    // Tabs or runs of spaces, Windows line ends, a plus sign, comments, no line end at the end,
    // frame numbers with a fraction or starting past 1.
    const std::string text = "# camera\r\n101\t+1.5\t2\t3\t90\t0\t-90\t40.5\r\n\r\n  102.5   4 5 6 90 0 -90 41";
    std::vector<ChanFrame> frames;
    std::string error;
    ASSERT_TRUE(ParseChan(text, frames, error)) << error;
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].frame, 101);
    EXPECT_EQ(frames[0].pose.position[0], 1.5);
    EXPECT_EQ(frames[1].frame, 102.5);
    EXPECT_EQ(frames[1].pose.verticalFov, 41);
    const std::vector<TrackPoseSample> poses = ChanPoses(frames, 30, {});
    EXPECT_EQ(poses[0].time, 0.0f);
    EXPECT_FLOAT_EQ(poses[1].time, 1.5f / 30);
}

TEST(ChanImport, AFileBecomesATrackThatPlaysItsFramesWithinTheTolerance) {
    // A dolly along a curve with a turn, a roll and a zoom, written frame by frame at 24 Hz as a
    // reader of the format would (Z up, the game's angle horizontal at 16:9), and one angle below
    // the tool's range.
    const double rate = 24, scale = 9.0 / 16.0;
    std::string text;
    struct Frame {
        double t, x, y, z, yaw, roll, fov;
    };
    std::vector<Frame> truth;
    for (int f = 0; f < 240; ++f) {
        const double t = f / rate;
        truth.push_back({t, 10 * t, 3 * std::sin(t), 2 + 0.1 * t, 40 * std::sin(t / 3), 15 * std::sin(t), 30 + 4 * t});
    }
    truth.back().fov = 2;  // below the tool's 5 degrees
    for (size_t f = 0; f < truth.size(); ++f) {
        const Frame& v = truth[f];
        // Looking along +X turned by `yaw` about Z, rolled: X about 90 (level), Z the heading.
        char line[256];
        std::snprintf(line, sizeof line, "%zu\t%.9g\t%.9g\t%.9g\t%.9g\t%.9g\t%.9g\t%.9g\n", f + 1, v.x, v.y, v.z, 90.0,
                      v.roll, v.yaw - 90, 2 * std::atan(scale * std::tan(v.fov * kPi / 360)) * 180 / kPi);
        text += line;
    }
    ChanImportReport report;
    const ReductionTolerance tolerance;
    const TrackReadResult read = TrackFromChan(text, rate, {false, scale}, tolerance, "dolly", &report);
    ASSERT_TRUE(read.track) << read.error;
    CameraTrack& track = *read.track;
    EXPECT_EQ(track.name, "dolly");
    EXPECT_EQ(track.mode, Free);
    EXPECT_EQ(report.frames, 240u);
    EXPECT_EQ(report.heldFov, 1u);
    EXPECT_GE(track.nodes.size(), 3u);
    EXPECT_LT(track.nodes.size(), 120u) << "thinned";
    // Played at every frame's time: the track is where the file's camera was, by the file's own
    // numbers (the view from yaw, the up from the roll about it).
    double worstPosition = 0, worstDirection = 0, worstFov = 0;
    std::vector<TrackPoseSample> played;
    std::string error;
    ASSERT_TRUE(SampleTrackPoses(
        track, rate,
        [&](const TrackPoseSample& s) {
            played.push_back(s);
            return true;
        },
        error))
        << error;
    ASSERT_EQ(played.size(), truth.size());
    for (size_t f = 0; f < truth.size(); ++f) {
        const Frame& v = truth[f];
        const TrackPoseSample& s = played[f];
        worstPosition = std::max(worstPosition, std::hypot(s.position.x - v.x, s.position.y - v.y, s.position.z - v.z));
        const double yaw = v.yaw * kPi / 180, roll = v.roll * kPi / 180;
        const double view[3] = {std::cos(yaw), std::sin(yaw), 0};
        const double right[3] = {std::sin(yaw), -std::cos(yaw), 0};
        // Rolled by `roll` about the view: Ry(roll) after Rx(90) leans the picture's up to the right.
        const double up[3] = {std::sin(roll) * right[0], std::sin(roll) * right[1], std::cos(roll)};
        const Axes got = FromGame(s.orientation, false);
        worstDirection = std::max({worstDirection, AngleDegrees(got.view, view), AngleDegrees(got.up, up)});
        worstFov = std::max(worstFov, std::fabs(s.fov - std::max(v.fov, 5.0)));
    }
    EXPECT_LT(worstPosition, tolerance.position + 1e-4);
    EXPECT_LT(worstDirection, tolerance.angle + 1e-3);
    EXPECT_LT(worstFov, tolerance.fov + 1e-3);
}

}  // namespace
}  // namespace pexaro
