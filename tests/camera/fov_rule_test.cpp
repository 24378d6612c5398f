// The game's field-of-view rule: the picture's vertical angle from the game's, its inverse, the
// fallback projection drawn by it, and its measurement from the projections a game sets.
#include "camera/fov_rule.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "camera/scene_projection.h"

namespace pexaro::testing {
namespace {

constexpr double kPi = std::numbers::pi;

double TanHalf(double degrees) { return std::tan(degrees * kPi / 360); }
double FromTanHalf(double t) { return 2 * std::atan(t) * 180 / kPi; }

// A perspective projection as a game sets it: vertical angle `vertical`, the w scale `a`.
Matrix4 GameProjection(double vertical, float aspect = 16.0f / 9.0f, float a = 1.0f) {
    Matrix4 p;
    const auto h = static_cast<float>(1 / TanHalf(vertical));
    p.m[0][0] = a * h / aspect;
    p.m[1][1] = -a * h;
    p.m[2][2] = a * 1000.0f / 999.9f;
    p.m[2][3] = a;
    p.m[3][2] = -a * 0.1f * 1000.0f / 999.9f;
    return p;
}

TEST(FovRule, TheVerticalAngleOfEachRuleAndBack) {
    // Vertical (k = 1), horizontal at 16:9 and 21:9 (k = H / W), the horizontal angle of a 4:3
    // picture stretched to 16:9 (k = 3 / 4: its height is the 4:3 picture's), and a wider base.
    struct Case {
        const char* rule;
        double game, scale, vertical;
    } cases[] = {
        {"vertical", 70, 1, 70},
        {"vertical, narrow", 5, 1, 5},
        {"horizontal 16:9", 90, 9.0 / 16, FromTanHalf(9.0 / 16)},
        {"horizontal 16:9, the issue's 70", 70, 9.0 / 16, FromTanHalf(TanHalf(70) * 9 / 16)},
        {"horizontal 21:9", 120, 9.0 / 21, FromTanHalf(TanHalf(120) * 9 / 21)},
        {"4:3 base", 90, 0.75, FromTanHalf(0.75)},
        {"wider than vertical", 100, 1.6, FromTanHalf(TanHalf(100) * 1.6)},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(PictureVerticalFov(c.game, c.scale), c.vertical, 1e-9) << c.rule;
        EXPECT_NEAR(GameFovFromVertical(c.vertical, c.scale), c.game, 1e-9) << c.rule;
    }
}

TEST(FovRule, TheFallbackProjectionDrawsByTheRule) {
    // The case: at 70 degrees on 1920x1080 a point 30 degrees right of the view lands at
    // x = 1405 when 70 is the vertical angle and at 1752 when it is the horizontal one; and the
    // horizontal rule puts a point at half the angle on the picture's right edge.
    const float w = 1920, h = 1080;
    const double right30 = std::tan(30 * kPi / 180);
    struct Case {
        const char* rule;
        float scale;
        Float3 point;
        float x;
    } cases[] = {
        {"vertical", 1.0f, {float(right30) * 10, 0, 10}, 960 + 960 * float(right30 / TanHalf(70) / (w / h))},
        {"horizontal", h / w, {float(right30) * 10, 0, 10}, 960 + 960 * float(right30 / TanHalf(70))},
        {"horizontal, the edge", h / w, {float(TanHalf(70)) * 10, 0, 10}, 1920},
    };
    EXPECT_NEAR(cases[0].x, 1405, 1);
    EXPECT_NEAR(cases[1].x, 1752, 1);
    for (const Case& c : cases) {
        const SceneCamera camera = MakeSceneCamera(IdentityMatrix(), nullptr, 70, w, h, c.scale);
        ASSERT_TRUE(camera.valid) << c.rule;
        ScreenPoint p;
        ASSERT_TRUE(ProjectPoint(camera, c.point, &p)) << c.rule;
        EXPECT_NEAR(p.x, c.x, 0.02f) << c.rule;
        EXPECT_NEAR(p.y, 540, 0.02f) << c.rule;
    }
}

TEST(FovRule, TheMeasurementSettlesOnAConsistentRuleOverFramesAndAngles) {
    for (double scale : {1.0, 9.0 / 16, 0.75, 1.6}) {
        FovScaleMeasurement m;
        // Frames at one angle alone do not settle it: they cannot tell the rule from an offset.
        for (int k = 0; k < 2 * kMeasureFrames; ++k)
            EXPECT_EQ(ObserveFovScale(m, GameProjection(PictureVerticalFov(45, scale)), 45.0f),
                      FovScaleVerdict::Collecting);
        // Another angle, with the w scale a game may choose otherwise.
        EXPECT_EQ(ObserveFovScale(m, GameProjection(PictureVerticalFov(60, scale), 4.0f / 3.0f, 2.0f), 60.0f),
                  FovScaleVerdict::Settled)
            << scale;
        EXPECT_TRUE(m.settled);
        EXPECT_NEAR(m.scale, scale, 1e-5 * scale);
        EXPECT_EQ(m.lowFov, 45.0f);
        EXPECT_EQ(m.highFov, 60.0f);
        // Settled stays settled: a later frame changes nothing.
        EXPECT_EQ(ObserveFovScale(m, GameProjection(30), 90.0f), FovScaleVerdict::Settled);
        EXPECT_NEAR(m.scale, scale, 1e-5 * scale);
    }
}

TEST(FovRule, FramesThatCannotTellTheRuleAreLeftOut) {
    Matrix4 orthographic;  // a HUD's: w stays 1
    orthographic.m[0][0] = 2.0f / 1920;
    orthographic.m[1][1] = -2.0f / 1080;
    orthographic.m[2][2] = 1.0f / 100;
    orthographic.m[3][3] = 1.0f;
    Matrix4 notFinite = GameProjection(50);
    notFinite.m[1][1] = std::numeric_limits<float>::infinity();
    Matrix4 noHeight = GameProjection(50);
    noHeight.m[1][1] = 0.0f;
    const struct {
        const char* what;
        Matrix4 projection;
        float fov;
    } cases[] = {
        {"the identity", IdentityMatrix(), 50},
        {"an orthographic projection", orthographic, 50},
        {"all zero", Matrix4{}, 50},
        {"not finite", notFinite, 50},
        {"no vertical scale", noHeight, 50},
        {"an angle near 0", GameProjection(0.5), 0.5f},
        {"an angle near 180", GameProjection(179.5), 179.5f},
        {"no angle", GameProjection(50), 0.0f},
        {"an angle that is no number", GameProjection(50), std::numeric_limits<float>::quiet_NaN()},
        {"a rule no game has", GameProjection(PictureVerticalFov(10, 40)), 10.0f},
    };
    for (const auto& c : cases) {
        FovScaleMeasurement m;
        ObserveFovScale(m, GameProjection(40), 40.0f);
        EXPECT_EQ(ObserveFovScale(m, c.projection, c.fov), FovScaleVerdict::Skipped) << c.what;
        EXPECT_EQ(m.frames, 1) << c.what << ": the frame before stays";
        double vertical = 0;
        if (c.fov == 50) {
            EXPECT_FALSE(ProjectionVerticalFov(c.projection, &vertical)) << c.what;
        }
    }
}

TEST(FovRule, AFrameOffTheRuleStartsTheMeasurementAgain) {
    // A game whose projection does not follow its angle (a second camera drawn last, a zoom of
    // its own): the frames before are dropped, the disagreement noted once, and the rule settles
    // only on frames that agree.
    FovScaleMeasurement m;
    EXPECT_EQ(ObserveFovScale(m, GameProjection(45), 45.0f), FovScaleVerdict::Collecting);
    EXPECT_EQ(ObserveFovScale(m, GameProjection(50), 50.0f), FovScaleVerdict::Collecting);
    // 0.2% off: past the agreement a measurement keeps to.
    EXPECT_EQ(ObserveFovScale(m, GameProjection(FromTanHalf(TanHalf(55) * 1.002)), 55.0f),
              FovScaleVerdict::Inconsistent);
    EXPECT_EQ(m.frames, 1);
    EXPECT_EQ(m.disagreements, 1);
    EXPECT_NEAR(m.disagreedFrom, 1.0, 1e-5);
    EXPECT_NEAR(m.disagreedTo, 1.002, 1e-5);
    EXPECT_EQ(ObserveFovScale(m, GameProjection(PictureVerticalFov(60, 9.0 / 16)), 60.0f),
              FovScaleVerdict::Inconsistent);
    EXPECT_EQ(m.disagreements, 2);
    EXPECT_NEAR(m.disagreedTo, 1.002, 1e-5) << "the first disagreement is the one kept";
    FovScaleVerdict last = FovScaleVerdict::Skipped;
    for (float fov : {61.0f, 62.0f, 63.0f})
        last = ObserveFovScale(m, GameProjection(PictureVerticalFov(fov, 9.0 / 16)), fov);
    EXPECT_EQ(last, FovScaleVerdict::Settled);
    EXPECT_NEAR(m.scale, 9.0 / 16, 1e-5);
    EXPECT_EQ(m.frames, kMeasureFrames);
}

}  // namespace
}  // namespace pexaro::testing
