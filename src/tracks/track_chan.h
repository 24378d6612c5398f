// A track's poses as a camera of 3D and compositing tools (the .chan text format): the camera
// looks along its local -Z with +Y up on screen, rotations are Euler angles in degrees and the
// field of view is the picture's vertical angle.
#pragma once
#include "tracks/track_sampling.h"

namespace pexaro {

// The aspect ratio (width over height) of the picture the vertical angle is derived for.
inline constexpr double kDefaultChanAspect = 16.0 / 9.0;

struct ChanOptions {
    bool yUp = false;  // world +Y up (+Z towards the viewer's right-hand back), as Y-up tools want
    double aspect = kDefaultChanAspect;
};

struct ChanPose {
    double position[3] = {};
    // Rotations about X, then Y, then Z (each about the world axes, the matrix Rz * Ry * Rx),
    // in degrees.
    double rotation[3] = {};
    double verticalFov = 0.0;  // degrees
    // The middle angle a quarter turn: only the sum or difference of the other two is the
    // rotation's, their split is the previous frame's (or all in the first).
    bool singular = false;
};

// The game's field of view is the picture's horizontal angle; the vertical angle for a picture
// of `aspect` follows from tan(v / 2) = tan(h / 2) / aspect.
double VerticalFov(double horizontalDegrees, double aspect);

// The pose of one frame. With the frame before's pose, the angles are the set nearest its angles
// of all that give the same rotation (whole turns added, or the order's other solution
// (a + 180, 180 - b, c + 180)), and where the middle angle is a quarter turn the first and last
// keep the previous frame's split of what only their sum or difference defines: a reader that
// interpolates each angle on its own then turns the camera the short way. Without it, the
// angles are each in (-180, 180] and the middle one in [-90, 90]. A track's first frame is best
// continued from its first frame that is not singular, so that the split it starts with is the
// one the camera leaves the singular pose by.
ChanPose ToChanPose(const TrackPoseSample& sample, const ChanOptions& options, const ChanPose* previous = nullptr);

}  // namespace pexaro
