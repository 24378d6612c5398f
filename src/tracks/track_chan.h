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
};

// The game's field of view is the picture's horizontal angle; the vertical angle for a picture
// of `aspect` follows from tan(v / 2) = tan(h / 2) / aspect.
double VerticalFov(double horizontalDegrees, double aspect);

ChanPose ToChanPose(const TrackPoseSample& sample, const ChanOptions& options);

}  // namespace pexaro
