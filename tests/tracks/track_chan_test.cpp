#include "tracks/track_chan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>

#include "camera/camera_math.h"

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

TEST(ChanExport, VerticalAngleFollowsTheAspect) {
    struct Case {
        double horizontal, aspect, vertical;
    } cases[] = {
        {90, 16.0 / 9.0, 2 * std::atan(9.0 / 16.0) * 180 / kPi},
        {90, 1.0, 90},
        {60, 4.0 / 3.0, 2 * std::atan(std::tan(kPi / 6) * 0.75) * 180 / kPi},
        {5, 21.0 / 9.0, 2 * std::atan(std::tan(2.5 * kPi / 180) * 9.0 / 21.0) * 180 / kPi},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(VerticalFov(c.horizontal, c.aspect), c.vertical, 1e-9) << c.horizontal << " at " << c.aspect;
        EXPECT_NEAR(ToChanPose(Pose({0, 0, 0, 1}, {}, float(c.horizontal)), {false, c.aspect}).verticalFov, c.vertical,
                    1e-4);
    }
}

}  // namespace
}  // namespace pexaro
