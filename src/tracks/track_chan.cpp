#include "tracks/track_chan.h"

#include <cmath>
#include <numbers>

namespace pexaro {

namespace {

constexpr double kDegrees = 180.0 / std::numbers::pi;

}  // namespace

double VerticalFov(double horizontalDegrees, double aspect) {
    return 2.0 * std::atan(std::tan(horizontalDegrees / kDegrees / 2.0) / aspect) * kDegrees;
}

ChanPose ToChanPose(const TrackPoseSample& sample, const ChanOptions& options) {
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
    if (cosB > 1e-9) {
        a = std::atan2(r[2][1], r[2][2]);
        c = std::atan2(r[1][0], r[0][0]);
    } else {
        a = std::atan2(-r[1][2], r[1][1]);
        c = 0.0;
    }
    pose.rotation[0] = a * kDegrees;
    pose.rotation[1] = b * kDegrees;
    pose.rotation[2] = c * kDegrees;
    pose.verticalFov = VerticalFov(sample.fov, options.aspect);
    return pose;
}

}  // namespace pexaro
