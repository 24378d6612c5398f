// Turns the tool's camera into the view matrix and field of view the host renders with.
#pragma once
#include <cstdint>

#include "camera/camera_math.h"

namespace pexaro {

struct TrackCamera;

// The car's pose as the car-relative modes use it; the identity until the host first shows a car,
// and kept while the host state names no car.
extern Matrix4 CarTargetMatrix;

// Field of view in degrees to the host's 16-bit angle units (65535 per 360 degrees).
int16_t FovUnits(float degrees);

// Applies the current CameraMode to a camera world matrix: carries it along the car in
// AttachToCar, asks the host's look-at builder in LookAtCar, inverts in Free and AttachToCar.
Matrix4 ApplyCameraMode(const Matrix4& world, const Float4& eye, const Matrix4* target);

// A copy of the track camera whose world is replaced by the view under the current mode.
TrackCamera PlaybackView();

// The host's own camera-update function, reached through the trampoline on Windows.
using CameraUpdateFn = void* (*)(void* camera, float* view, float value, void* context);

// The camera-update detour's logic: `callHost(camera, view, value, context)` runs the host's own
// function and its result is returned unchanged.
void* CameraUpdate(void* camera, float* view, float value, CameraUpdateFn callHost, void* context);

}  // namespace pexaro
