// Host view matrices for tests and benchmarks: the game's convention, a camera whose axes (right,
// down, forward in world space) are the view's columns and whose eye the translation row undoes.
#pragma once

#include "camera/camera_math.h"

namespace pexaro {

inline Matrix4 HostViewFromAxes(Float3 eye, const Float3 (&axes)[3]) {
    Matrix4 v = IdentityMatrix();
    for (int c = 0; c < 3; ++c) {
        v.m[0][c] = axes[c].x;
        v.m[1][c] = axes[c].y;
        v.m[2][c] = axes[c].z;
        v.m[3][c] = -(eye.x * axes[c].x + eye.y * axes[c].y + eye.z * axes[c].z);
    }
    return v;
}

// The host's camera at `eye` looking along world +X with +Z up: camera X is world -Y, camera Y
// (down) world -Z.
inline Matrix4 HostViewAlongX(Float3 eye) { return HostViewFromAxes(eye, {{0, -1, 0}, {0, 0, -1}, {1, 0, 0}}); }

}  // namespace pexaro
