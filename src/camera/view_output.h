// Turns the tool's camera into the view matrix and field of view the host renders with.
#pragma once
#include <cstdint>

#include "camera/camera_math.h"
#include "camera/camera_modes.h"

namespace pexaro {

// Reads the player car's pose from the host into `carTarget`: the identity while the host has
// no car, the car's rows and position while it shows the player's car; kept otherwise.
void RefreshCarTarget(Matrix4& carTarget);

// Field of view in degrees to the host's 16-bit angle units (65535 per 360 degrees).
int16_t FovUnits(float degrees);
// The host's angle units back to degrees: what a field of view it holds means.
float FovDegrees(int16_t units);

// Applies `mode` to a camera world matrix: carries it along the car where the mode is
// car-relative, asks the host's look-at builder where it looks at the car, inverts otherwise.
Matrix4 ApplyCameraMode(const Matrix4& world, const Float4& eye, const Matrix4* target, CameraMode mode);

}  // namespace pexaro
