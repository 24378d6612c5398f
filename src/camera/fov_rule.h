// The game's field of view as a picture: the one rule every picture made from the game's angle
// follows (the scene path's own projection, the .chan camera), and its measurement from the
// projection the game sets on its device.
//
// The game's angle f and the picture's vertical angle v obey tan(v/2) = k * tan(f/2): k = 1 when
// f is the vertical angle, height / width when it is the horizontal one, other values for other
// bases (the horizontal angle of a 4:3 picture stretched to a wider one).
#pragma once
#include <cstdint>

#include "camera/camera_math.h"
#include "settings/tool_settings.h"

namespace pexaro {

// The picture's vertical angle, degrees, for the game's angle `gameDegrees` (0 to 180, open).
double PictureVerticalFov(double gameDegrees, double fovScale);
// The inverse: the game's angle that gives the vertical angle `verticalDegrees`.
double GameFovFromVertical(double verticalDegrees, double fovScale);

// The vertical angle a Direct3D perspective projection draws with: tan(v/2) = a / |m22| (a the
// w scale, m[2][3]). False for a projection that is not a perspective one.
bool ProjectionVerticalFov(const Matrix4& projection, double* verticalDegrees);

// Frames whose angle is not used for the measurement: near 0 or 180 degrees, the tangent says
// little or nothing.
inline constexpr float kMeasureFovLow = 1.0f;
inline constexpr float kMeasureFovHigh = 179.0f;
// The frames a measurement takes, the spread of angles among them, and how closely (a share of k)
// every frame must agree.
inline constexpr int32_t kMeasureFrames = 4;
inline constexpr float kMeasureFovSpread = 1.0f;
inline constexpr double kMeasureAgreement = 1e-3;

enum class FovScaleVerdict : int32_t {
    Skipped,       // the frame says nothing (no perspective projection, an angle near 0 or 180)
    Collecting,    // agrees with the frames before it; not enough frames or angles yet
    Settled,       // k is known: `scale`
    Inconsistent,  // disagrees with the frames before it: they are dropped, this one starts again
};

// The measurement so far, from the frames in which the tool wrote the game's angle.
struct FovScaleMeasurement {
    int32_t frames = 0;  // agreeing frames since the last start
    double low = 0.0;    // the smallest and largest k among them
    double high = 0.0;
    float lowFov = 0.0f;  // the smallest and largest angle among them
    float highFov = 0.0f;
    int32_t disagreements = 0;
    double disagreedFrom = 0.0, disagreedTo = 0.0;  // the k before and after the first disagreement
    bool settled = false;
    double scale = 0.0;  // once settled, the middle of the frames' k
};

// Takes one frame: the projection the game set for it and the game's angle it rendered with.
// Once settled, further frames change nothing.
FovScaleVerdict ObserveFovScale(FovScaleMeasurement& m, const Matrix4& projection, float gameFovDegrees);

}  // namespace pexaro
