#include "camera/fov_rule.h"

#include <cmath>
#include <numbers>

#include "camera/scene_projection.h"

namespace pexaro {

namespace {

constexpr double kHalfRadians = std::numbers::pi / 360.0;

}  // namespace

double PictureVerticalFov(double gameDegrees, double fovScale) {
    return std::atan(fovScale * std::tan(gameDegrees * kHalfRadians)) / kHalfRadians;
}

double GameFovFromVertical(double verticalDegrees, double fovScale) {
    return std::atan(std::tan(verticalDegrees * kHalfRadians) / fovScale) / kHalfRadians;
}

bool ProjectionVerticalFov(const Matrix4& p, double* verticalDegrees) {
    if (!IsPerspectiveProjection(p)) return false;
    const double v = std::atan(double(p.m[2][3]) / std::fabs(double(p.m[1][1]))) / kHalfRadians;
    if (!std::isfinite(v)) return false;
    *verticalDegrees = v;
    return true;
}

FovScaleVerdict ObserveFovScale(FovScaleMeasurement& m, const Matrix4& projection, float gameFovDegrees) {
    if (m.settled) return FovScaleVerdict::Settled;
    double vertical = 0.0;
    if (!(gameFovDegrees >= kMeasureFovLow && gameFovDegrees <= kMeasureFovHigh) ||
        !ProjectionVerticalFov(projection, &vertical))
        return FovScaleVerdict::Skipped;
    const double k = std::tan(vertical * kHalfRadians) / std::tan(gameFovDegrees * kHalfRadians);
    if (!(k >= kMinFovScale && k <= kMaxFovScale)) return FovScaleVerdict::Skipped;
    if (m.frames > 0) {
        const double low = std::fmin(m.low, k), high = std::fmax(m.high, k);
        if (high - low > kMeasureAgreement * low) {
            if (m.disagreements++ == 0) {
                m.disagreedFrom = 0.5 * (m.low + m.high);
                m.disagreedTo = k;
            }
            m.frames = 1;
            m.low = m.high = k;
            m.lowFov = m.highFov = gameFovDegrees;
            return FovScaleVerdict::Inconsistent;
        }
        m.low = low;
        m.high = high;
        m.lowFov = std::fmin(m.lowFov, gameFovDegrees);
        m.highFov = std::fmax(m.highFov, gameFovDegrees);
        ++m.frames;
    } else {
        m.frames = 1;
        m.low = m.high = k;
        m.lowFov = m.highFov = gameFovDegrees;
    }
    if (m.frames < kMeasureFrames || m.highFov - m.lowFov < kMeasureFovSpread) return FovScaleVerdict::Collecting;
    m.settled = true;
    m.scale = 0.5 * (m.low + m.high);
    return FovScaleVerdict::Settled;
}

}  // namespace pexaro
