#include "tracks/track_chan.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pexaro {

namespace {

constexpr double kDegrees = 180.0 / std::numbers::pi;

// Below this cosine of the middle angle the first and last angles are treated as one: moving
// the split between them changes the rebuilt rotation by at most twice this, well inside what
// a single-precision quaternion holds.
constexpr double kSingularCos = 3e-7;

// `angle` plus the whole turns that bring it nearest `target`.
double NearestTurn(double angle, double target) { return angle + 360.0 * std::round((target - angle) / 360.0); }

// The angles equivalent to `euler` (degrees) nearest `previous`, by the largest change of any.
void ContinueFrom(double euler[3], const double previous[3], bool singular) {
    if (singular) {
        // Only a - c (middle angle +90) or a + c (-90) is defined, held in euler[0] with c = 0:
        // keep the previous c and carry the rest in a. Both solutions of the order agree here.
        const double b = NearestTurn(euler[1], previous[1]);
        const double c = previous[2];
        const double a = std::sin(b / kDegrees) > 0 ? euler[0] + c : euler[0] - c;
        euler[0] = NearestTurn(a, previous[0]);
        euler[1] = b;
        euler[2] = c;
        return;
    }
    const double solutions[2][3] = {{euler[0], euler[1], euler[2]},
                                    {euler[0] + 180.0, 180.0 - euler[1], euler[2] + 180.0}};
    double best = 0.0;
    for (int s = 0; s < 2; ++s) {
        double candidate[3], change = 0.0;
        for (int i = 0; i < 3; ++i) {
            candidate[i] = NearestTurn(solutions[s][i], previous[i]);
            change = std::max(change, std::fabs(candidate[i] - previous[i]));
        }
        if (s == 0 || change < best) {
            best = change;
            for (int i = 0; i < 3; ++i) euler[i] = candidate[i];
        }
    }
}

}  // namespace

double VerticalFov(double horizontalDegrees, double aspect) {
    return 2.0 * std::atan(std::tan(horizontalDegrees / kDegrees / 2.0) / aspect) * kDegrees;
}

ChanPose ToChanPose(const TrackPoseSample& sample, const ChanOptions& options, const ChanPose* previous) {
    // The game's camera axes in world space are the rows of its rotation: right, down, forward
    // (as CameraWorldMatrix builds them). Normalised again in double precision: a single-precision
    // unit quaternion is off by some 1e-7, which near a quarter turn of the middle angle below
    // would be read as a turn of the other two.
    const Quaternion& q = sample.orientation;
    const double n = std::sqrt(double(q.x) * q.x + double(q.y) * q.y + double(q.z) * q.z + double(q.w) * q.w);
    const double x = q.x / n, y = q.y / n, z = q.z / n, w = q.w / n;
    const double right[3] = {1 - 2 * (y * y + z * z), 2 * (x * y + z * w), 2 * (x * z - y * w)};
    const double down[3] = {2 * (x * y - z * w), 1 - 2 * (x * x + z * z), 2 * (y * z + x * w)};
    const double forward[3] = {2 * (x * z + y * w), 2 * (y * z - x * w), 1 - 2 * (x * x + y * y)};
    double position[3] = {sample.position.x, sample.position.y, sample.position.z};

    // The exported camera's axes as the columns of its rotation: right, up (not down) and back
    // (it looks along -Z).
    double r[3][3];
    for (int i = 0; i < 3; ++i) {
        r[i][0] = right[i];
        r[i][1] = -down[i];
        r[i][2] = -forward[i];
    }
    if (options.yUp) {
        // World (x, y, z) with Z up becomes (x, z, -y) with Y up: a quarter turn about X.
        for (int j = 0; j < 3; ++j) {
            const double ry = r[1][j], rz = r[2][j];
            r[1][j] = rz;
            r[2][j] = -ry;
        }
        const double py = position[1];
        position[1] = position[2];
        position[2] = -py;
    }

    ChanPose pose;
    for (int i = 0; i < 3; ++i) pose.position[i] = position[i];
    // r = Rz(c) * Ry(b) * Rx(a). Where the middle angle is a quarter turn either way, only a
    // difference or sum of the other two is defined: put it all in the first.
    const double cosB = std::hypot(r[0][0], r[1][0]);
    double a, b, c;
    b = std::atan2(-r[2][0], cosB);
    if (cosB > kSingularCos) {
        a = std::atan2(r[2][1], r[2][2]);
        c = std::atan2(r[1][0], r[0][0]);
    } else {
        a = std::atan2(-r[1][2], r[1][1]);
        c = 0.0;
    }
    pose.rotation[0] = a * kDegrees;
    pose.rotation[1] = b * kDegrees;
    pose.rotation[2] = c * kDegrees;
    pose.singular = cosB <= kSingularCos;
    if (previous) ContinueFrom(pose.rotation, previous->rotation, pose.singular);
    pose.verticalFov = VerticalFov(sample.fov, options.aspect);
    return pose;
}

}  // namespace pexaro
