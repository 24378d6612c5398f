// The scene camera: which projection it takes, where world points land in the picture, and how
// segments and long polylines are clipped at the near plane and thinned for the screen.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "camera/camera_math.h"
#include "camera/scene_polyline.h"
#include "camera/scene_projection.h"
#include "host_views.h"

namespace pexaro::testing {
namespace {

constexpr float kW = 800.0f, kH = 600.0f;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

float Tan(float fovDegrees) { return std::tan(fovDegrees * 3.14159265358979f / 360.0f); }

// A projection as a game would set it: the stand-in game's own form, near and far its own.
Matrix4 GameProjection(float fovDegrees, float aspect, float nearZ, float farZ) {
    Matrix4 p;
    const float h = 1.0f / Tan(fovDegrees);
    p.m[0][0] = h / aspect;
    p.m[1][1] = -h;
    p.m[2][2] = farZ / (farZ - nearZ);
    p.m[2][3] = 1.0f;
    p.m[3][2] = -nearZ * farZ / (farZ - nearZ);
    return p;
}

// Depth 1 at the near plane and 0 at the far one.
Matrix4 ReversedProjection(float fovDegrees, float aspect, float nearZ, float farZ) {
    Matrix4 p = GameProjection(fovDegrees, aspect, nearZ, farZ);
    p.m[2][2] = -nearZ / (farZ - nearZ);
    p.m[3][2] = nearZ * farZ / (farZ - nearZ);
    return p;
}

Matrix4 Orthographic() {
    Matrix4 p = IdentityMatrix();
    p.m[0][0] = 2.0f / kW;
    p.m[1][1] = -2.0f / kH;
    p.m[3][0] = -1.0f;
    p.m[3][1] = 1.0f;
    return p;
}

// `point` lands at (x, y) within `tolerance`, or is not drawn when `visible` is false.
void ExpectProjection(const SceneCamera& camera, Float3 point, bool visible, float x, float y, float tolerance,
                      const char* name) {
    ScreenPoint s;
    ASSERT_EQ(ProjectPoint(camera, point, &s), visible) << name;
    if (!visible) return;
    EXPECT_NEAR(s.x, x, tolerance) << name;
    EXPECT_NEAR(s.y, y, tolerance) << name;
}

TEST(SceneProjection, OnlyAPerspectiveProjectionCountsAsTheGames) {
    Matrix4 nan = GameProjection(60, 4.0f / 3.0f, 0.1f, 500);
    nan.m[1][1] = kNaN;
    Matrix4 eyeInFront = GameProjection(60, 4.0f / 3.0f, 0.1f, 500);
    eyeInFront.m[3][2] = 0.5f;  // the near plane behind the eye
    Matrix4 leaning = GameProjection(60, 4.0f / 3.0f, 0.1f, 500);
    leaning.m[0][3] = 0.2f;  // w no longer the depth alone
    Matrix4 flat = GameProjection(60, 4.0f / 3.0f, 0.1f, 500);
    flat.m[0][0] = 0.0f;
    const struct {
        const char* name;
        Matrix4 projection;
        bool perspective;
    } cases[] = {
        {"the device's identity", IdentityMatrix(), false},
        {"all zero", Matrix4{}, false},
        {"orthographic (a HUD's)", Orthographic(), false},
        {"not finite", nan, false},
        {"eye in front of its near plane", eyeInFront, false},
        {"w leans on x", leaning, false},
        {"no scale across", flat, false},
        {"the game's", GameProjection(60, 4.0f / 3.0f, 0.1f, 500), true},
        {"reversed depth", ReversedProjection(60, 4.0f / 3.0f, 0.1f, 500), true},
        {"the tool's own", ProjectionFromFov(45, 16.0f / 9.0f), true},
    };
    for (const auto& c : cases) EXPECT_EQ(IsPerspectiveProjection(c.projection), c.perspective) << c.name;
}

// Where points land: the picture is 800 x 600, the camera at the origin looking along camera +Z
// (the identity view), so each expectation follows from the angle alone.
TEST(SceneProjection, PointsLandWhereTheFieldOfViewPutsThem) {
    const float t60 = Tan(60), t5 = Tan(5), t120 = Tan(120), a = kW / kH;
    const struct {
        const char* name;
        float fov;
        Float3 point;
        bool visible;
        float x, y;
    } cases[] = {
        {"straight ahead", 60, {0, 0, 10}, true, 400, 300},
        {"top edge", 60, {0, -10 * t60, 10}, true, 400, 0},
        {"bottom edge", 60, {0, 10 * t60, 10}, true, 400, 600},
        {"right edge", 60, {10 * t60 * a, 0, 10}, true, 800, 300},
        {"FOV 120, left edge", 120, {-10 * t120 * a, 0, 10}, true, 0, 300},
        {"FOV 120, top edge", 120, {0, -3 * t120, 3}, true, 400, 0},
        {"FOV 5, top edge", 5, {0, -10 * t5, 10}, true, 400, 0},
        {"FOV 5, bottom right corner", 5, {40 * t5 * a, 40 * t5, 40}, true, 800, 600},
        {"FOV 5, half way up", 5, {0, -5 * t5, 10}, true, 400, 150},
        {"on the near plane", 60, {0, 0, kDerivedNear}, true, 400, 300},
        {"on the near plane, off centre", 60, {0.05f, 0, kDerivedNear}, true, 400 + 0.5f / t60 / a * 400, 300},
        {"just behind the near plane", 60, {0, 0, kDerivedNear * 0.999f}, false, 0, 0},
        {"at the eye", 60, {0, 0, 0}, false, 0, 0},
        {"behind the eye", 60, {1, 1, -5}, false, 0, 0},
        {"past the far plane, still drawn", 60, {0, 0, 2 * kDerivedFar}, true, 400, 300},
    };
    for (const auto& c : cases) {
        const SceneCamera camera = MakeSceneCamera(IdentityMatrix(), nullptr, c.fov, kW, kH);
        ASSERT_TRUE(camera.valid) << c.name;
        EXPECT_EQ(camera.source, ProjectionSource::FieldOfView) << c.name;
        ExpectProjection(camera, c.point, c.visible, c.x, c.y, 0.02f, c.name);
    }
}

// The host's world: +Z up, the camera at (-10, 0, 0) looking along +X.
TEST(SceneProjection, AWorldViewTurnsTheHostsAxesIntoThePicturesAxes) {
    const SceneCamera camera = MakeSceneCamera(HostViewAlongX({-10, 0, 0}), nullptr, 60, kW, kH);
    ScreenPoint centre, right, up, behind;
    ASSERT_TRUE(ProjectPoint(camera, {0, 0, 0}, &centre));
    ASSERT_TRUE(ProjectPoint(camera, {0, -1, 0}, &right));
    ASSERT_TRUE(ProjectPoint(camera, {0, 0, 1}, &up));
    EXPECT_FALSE(ProjectPoint(camera, {-11, 0, 0}, &behind));
    EXPECT_NEAR(centre.x, 400, 1e-3f);
    EXPECT_NEAR(centre.y, 300, 1e-3f);
    EXPECT_NEAR(right.x, 400 + 0.1f / Tan(60) / (kW / kH) * 400, 1e-3f);
    EXPECT_NEAR(right.y, 300, 1e-3f);
    EXPECT_NEAR(up.x, 400, 1e-3f);
    EXPECT_NEAR(up.y, 300 - 0.1f / Tan(60) * 300, 1e-3f);
}

// The device's projection wins whenever it is a perspective one, whatever field of view the
// host holds; anything else falls back to the field of view and the picture's aspect.
TEST(SceneProjection, TheDevicesProjectionIsUsedWhenItIsAPerspectiveOne) {
    Matrix4 shifted = GameProjection(60, kW / kH, 0.5f, 500);
    shifted.m[2][0] = 0.25f;  // an off-centre projection: the picture's centre moves right
    Matrix4 nan = GameProjection(60, kW / kH, 0.5f, 500);
    nan.m[0][0] = kNaN;
    const Matrix4 identity = IdentityMatrix(), ortho = Orthographic(), game = GameProjection(60, kW / kH, 0.5f, 500),
                  reversed = ReversedProjection(60, kW / kH, 1.0f, 500);
    const float t60 = Tan(60), t90 = Tan(90);
    const struct {
        const char* name;
        const Matrix4* device;
        ProjectionSource source;
        Float3 point;
        bool visible;
        float x, y;
    } cases[] = {
        {"the game's, top edge", &game, ProjectionSource::Device, {0, -10 * t60, 10}, true, 400, 0},
        {"the game's, inside its own near plane", &game, ProjectionSource::Device, {0, 0, 0.4f}, false, 0, 0},
        {"the game's, on its near plane", &game, ProjectionSource::Device, {0, 0, 0.5f}, true, 400, 300},
        {"off centre", &shifted, ProjectionSource::Device, {0, 0, 10}, true, 400 + 0.25f * 400, 300},
        {"reversed depth, on its near plane", &reversed, ProjectionSource::Device, {0, 0, 1.0f}, true, 400, 300},
        {"reversed depth, inside its near plane", &reversed, ProjectionSource::Device, {0, 0, 0.9f}, false, 0, 0},
        {"reversed depth, far out", &reversed, ProjectionSource::Device, {0, -1000 * t60, 1000}, true, 400, 0},
        {"identity: the field of view's", &identity, ProjectionSource::FieldOfView, {0, -10 * t90, 10}, true, 400, 0},
        {"orthographic: the field of view's", &ortho, ProjectionSource::FieldOfView, {0, 10 * t90, 10}, true, 400, 600},
        {"not finite: the field of view's", &nan, ProjectionSource::FieldOfView, {0, -10 * t90, 10}, true, 400, 0},
        {"none could be read", nullptr, ProjectionSource::FieldOfView, {10 * t90 * kW / kH, 0, 10}, true, 800, 300},
    };
    for (const auto& c : cases) {
        const SceneCamera camera = MakeSceneCamera(IdentityMatrix(), c.device, 90, kW, kH);
        ASSERT_TRUE(camera.valid) << c.name;
        EXPECT_EQ(camera.source, c.source) << c.name;
        ExpectProjection(camera, c.point, c.visible, c.x, c.y, 0.05f, c.name);
    }
}

TEST(SceneProjection, NoCameraWithoutAPictureAViewOrAFieldOfView) {
    Matrix4 badView = IdentityMatrix();
    badView.m[3][0] = kNaN;
    const Matrix4 identity = IdentityMatrix();
    EXPECT_FALSE(MakeSceneCamera(identity, nullptr, 60, 0, kH).valid);
    EXPECT_FALSE(MakeSceneCamera(identity, nullptr, 60, kW, -1).valid);
    EXPECT_FALSE(MakeSceneCamera(badView, nullptr, 60, kW, kH).valid);
    for (float fov : {0.0f, 180.0f, -30.0f, kNaN}) {
        EXPECT_FALSE(MakeSceneCamera(identity, nullptr, fov, kW, kH).valid) << fov;
        EXPECT_FALSE(MakeSceneCamera(identity, &identity, fov, kW, kH).valid) << fov;
    }
    ScreenPoint s;
    EXPECT_FALSE(ProjectPoint(SceneCamera{}, {0, 0, 10}, &s));
}

TEST(SceneProjection, AModelMovesThePointsIntoTheWorldFirst) {
    const SceneCamera camera = MakeSceneCamera(HostViewAlongX({-10, 0, 2}), nullptr, 70, kW, kH);
    Matrix4 car = IdentityMatrix();
    car.m[0][0] = 0;  // turned a quarter about +Z, then moved
    car.m[0][1] = 1;
    car.m[1][0] = -1;
    car.m[1][1] = 0;
    car.m[3][0] = 3;
    car.m[3][1] = -1;
    car.m[3][2] = 0.5f;
    const SceneCamera carCamera = WithModel(camera, car);
    ScreenPoint inCar, inWorld;
    ASSERT_TRUE(ProjectPoint(carCamera, {2, 1, 1}, &inCar));
    ASSERT_TRUE(ProjectPoint(camera, {3 - 1, -1 + 2, 1.5f}, &inWorld));
    EXPECT_NEAR(inCar.x, inWorld.x, 1e-3f);
    EXPECT_NEAR(inCar.y, inWorld.y, 1e-3f);
}

// A segment with an end behind the camera ends at the near plane on the side where its front end
// is, never thrown across the picture as dividing by the negative w would throw it.
TEST(SceneProjection, SegmentsAreClippedAtTheNearPlaneAndNeverWrap) {
    const SceneCamera camera = MakeSceneCamera(IdentityMatrix(), nullptr, 60, kW, kH);
    const float t60 = Tan(60), a = kW / kH;
    const float belowAtNear = 300 + 0.01f / kDerivedNear / t60 * 300;
    const struct {
        const char* name;
        Float3 from, to;
        bool kept;
        float ax, ay, bx, by;
    } cases[] = {
        {"in front", {0, 0, 10}, {10 * t60 * a, 0, 10}, true, 400, 300, 800, 300},
        {"far end behind", {0, 0.01f, 10}, {0, 0.01f, -10}, true, 400, 300 + 0.001f / t60 * 300, 400, belowAtNear},
        {"near end behind", {0, 0.01f, -10}, {0, 0.01f, 10}, true, 400, belowAtNear, 400, 300 + 0.001f / t60 * 300},
        {"both behind", {0, 0, -1}, {5, 5, -10}, false, 0, 0, 0, 0},
        {"from the near plane", {0, 0, kDerivedNear}, {0, -10 * t60, 10}, true, 400, 300, 400, 0},
        // Out past the picture's side the segment stops at the band around it.
        {"across the picture to far outside",
         {0, 0, 10},
         {100 * t60 * a, 0, 10},
         true,
         400,
         300,
         400 + kGuardBand * 400,
         300},
        {"beside the picture, far out", {100 * t60 * a, 0, 10}, {100 * t60 * a, 5, 10}, false, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        ScreenPoint a0, b0;
        ASSERT_EQ(ProjectSegment(camera, c.from, c.to, &a0, &b0), c.kept) << c.name;
        if (!c.kept) continue;
        EXPECT_NEAR(a0.x, c.ax, 0.05f) << c.name;
        EXPECT_NEAR(a0.y, c.ay, 0.05f) << c.name;
        EXPECT_NEAR(b0.x, c.bx, 0.05f) << c.name;
        EXPECT_NEAR(b0.y, c.by, 0.05f) << c.name;
    }
}

// ---- long polylines ---------------------------------------------------------------------------

StridedPoints Strided(const std::vector<Float3>& points) {
    return {reinterpret_cast<const unsigned char*>(points.data()), sizeof(Float3), points.size()};
}

std::vector<Float3> Spiral(size_t count, float turns, Float3 centre, float radius) {
    std::vector<Float3> points;
    for (size_t i = 0; i < count; ++i) {
        const float f = static_cast<float>(i) / static_cast<float>(count - 1);
        const float angle = f * turns * 6.2831853f;
        points.push_back({centre.x + radius * std::cos(angle) * (0.5f + f), centre.y + radius * std::sin(angle),
                          centre.z + radius * std::sin(angle) * (0.5f + f)});
    }
    return points;
}

ScenePolyline Project(const std::vector<Float3>& points, const SceneCamera& camera, ScenePathOptions options) {
    PolylineBounds bounds;
    bounds.Update(Strided(points), 0);
    ScenePolyline out;
    ProjectPolyline(Strided(points), bounds, camera, options, out);
    return out;
}

float Apart(ScreenPoint a, ScreenPoint b) { return std::fmax(std::fabs(a.x - b.x), std::fabs(a.y - b.y)); }

TEST(ScenePolyline, BoundsBroughtUpToDateFromAPointEqualBoundsMadeAfresh) {
    std::vector<Float3> points = Spiral(5000, 3, {0, 0, 20}, 5);
    PolylineBounds kept;
    kept.Update(Strided(points), 0);
    const struct {
        const char* name;
        size_t count, from;
    } cases[] = {{"a change at the end", 5000, 4990}, {"a change on a run's edge", 5000, 2048},
                 {"grown by a few", 5003, 5000},      {"grown a level", 70000, 4000},
                 {"shrunk by many", 300, 200},        {"down to one point", 1, 0},
                 {"back up from one", 17, 1},         {"a change at the start", 17, 0}};
    for (const auto& c : cases) {
        points.resize(c.count, Float3{1, 2, 3});
        for (size_t i = c.from; i < c.count; ++i) points[i] = {float(i % 97), -float(i % 89), float(i) * 0.01f};
        kept.Update(Strided(points), c.from);
        PolylineBounds fresh;
        fresh.Update(Strided(points), 0);
        ASSERT_EQ(kept.levels.size(), fresh.levels.size()) << c.name;
        EXPECT_EQ(kept.levels.back().size(), 1u) << c.name;
        for (size_t level = 0; level < fresh.levels.size(); ++level) {
            ASSERT_EQ(kept.levels[level].size(), fresh.levels[level].size()) << c.name << " level " << level;
            for (size_t i = 0; i < fresh.levels[level].size(); ++i) {
                EXPECT_EQ(kept.levels[level][i].min, fresh.levels[level][i].min) << c.name << " " << level << "/" << i;
                EXPECT_EQ(kept.levels[level][i].max, fresh.levels[level][i].max) << c.name << " " << level << "/" << i;
            }
        }
    }
}

float ToSegment(ScreenPoint p, ScreenPoint a, ScreenPoint b) {
    const float dx = b.x - a.x, dy = b.y - a.y, l = dx * dx + dy * dy;
    float t = l > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / l : 0.0f;
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    return std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy);
}

// A dense spiral in full view, with the steps the scene draws at: the line keeps only points of
// the path, at least a line step apart (a run's last may be closer), and every point of the path
// lies within a pixel of the line drawn, whether it was left out by the thinning or inside a run
// drawn as one piece.
TEST(ScenePolyline, ThePathIsThinnedForTheScreenWithoutStrayingFromIt) {
    const SceneCamera camera = MakeSceneCamera(IdentityMatrix(), nullptr, 60, kW, kH);
    const std::vector<Float3> points = Spiral(40000, 5, {0, 0, 30}, 6);
    const ScenePolyline line =
        Project(points, camera, {.lineStep = 2.0f, .runStep = 4.0f, .markEvery = 8, .markStep = 10.0f});
    std::vector<ScreenPoint> all;
    for (const Float3& p : points) {
        ScreenPoint s;
        ASSERT_TRUE(ProjectPoint(camera, p, &s));
        all.push_back(s);
    }
    ASSERT_EQ(line.runEnds.size(), 1u) << "in full view the line is one run";
    EXPECT_LT(line.points.size(), all.size() / 8);
    EXPECT_GT(line.points.size(), 500u);
    EXPECT_NEAR(line.points.front().x, all.front().x, 1e-3f);
    EXPECT_NEAR(line.points.back().y, all.back().y, 1e-3f);
    for (size_t i = 1; i + 1 < line.points.size(); ++i) EXPECT_GE(Apart(line.points[i], line.points[i - 1]), 2.0f);
    // The drawn segments by the cells of a grid they touch, so each point looks at its own few.
    constexpr float kCell = 8.0f;
    const size_t columns = size_t(kW / kCell) + 3;
    std::vector<std::vector<size_t>> grid(columns * (size_t(kH / kCell) + 3));
    const auto cell = [&](float x, float y) { return size_t(y / kCell + 1) * columns + size_t(x / kCell + 1); };
    for (size_t i = 1; i < line.points.size(); ++i) {
        const ScreenPoint a = line.points[i - 1], b = line.points[i];
        ASSERT_LT(Apart(a, b), kCell) << "segments are short: the grid finds each from its ends";
        grid[cell(a.x, a.y)].push_back(i);
        grid[cell(b.x, b.y)].push_back(i);
    }
    float worst = 0.0f;
    for (const ScreenPoint& s : all) {
        float best = 1e30f;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                for (size_t k : grid[size_t(int(cell(s.x, s.y)) + dy * int(columns) + dx)])
                    best = std::fmin(best, ToSegment(s, line.points[k - 1], line.points[k]));
        worst = std::fmax(worst, best);
    }
    EXPECT_LT(worst, 1.0f) << "the farthest point of the path from the line drawn";
    // Marks: nodes only, in order, at least their step apart, each where its point lands.
    ASSERT_GT(line.marks.size(), 50u);
    for (size_t i = 0; i < line.marks.size(); ++i) {
        EXPECT_EQ(line.marks[i].index % 8, 0u);
        EXPECT_LT(Apart(line.marks[i].at, all[line.marks[i].index]), 0.01f);
        if (i > 0) {
            EXPECT_GT(line.marks[i].index, line.marks[i - 1].index);
            EXPECT_GE(Apart(line.marks[i].at, line.marks[i - 1].at), 10.0f);
        }
    }
}

// A path that goes behind the camera and comes back: two runs, each ending at the near plane
// on its own side, and no point of either thrown to the other side of the picture.
TEST(ScenePolyline, APathBehindTheCameraBreaksAtTheNearPlane) {
    const SceneCamera camera = MakeSceneCamera(IdentityMatrix(), nullptr, 60, kW, kH);
    std::vector<Float3> points;
    for (int i = 0; i <= 400; ++i) points.push_back({-2.0f, 0.5f, 10.0f - 0.05f * float(i)});  // left, going back
    for (int i = 0; i <= 400; ++i) points.push_back({2.0f, 0.5f, -10.0f + 0.05f * float(i)});  // right, coming back
    const ScenePolyline line = Project(points, camera, {.lineStep = 1.0f, .markEvery = 1, .markStep = 4.0f});
    ASSERT_EQ(line.runEnds.size(), 2u);
    for (uint32_t i = 0; i < line.runEnds[0]; ++i) EXPECT_LT(line.points[i].x, 400.0f);
    for (uint32_t i = line.runEnds[0]; i < line.runEnds[1]; ++i) EXPECT_GT(line.points[i].x, 400.0f);
    for (const ScreenPoint& s : line.points) EXPECT_GT(s.y, 300.0f) << "below the eye throughout";
    for (const ScreenMark& m : line.marks) {
        EXPECT_GE(points[m.index].z, kDerivedNear);
        EXPECT_TRUE(m.at.x >= 0 && m.at.x <= kW && m.at.y >= 0 && m.at.y <= kH) << "marks only inside the picture";
    }
}

// Out of sight, or too far away to span a pixel, a long stretch costs next to nothing: a path
// whose every point lies in one far speck comes out as a single short run with one mark, and one
// wholly behind the camera or beside the picture as nothing.
TEST(ScenePolyline, RunsOutOfSightOrSmallerThanAPixelAreSkippedWhole) {
    const SceneCamera camera = MakeSceneCamera(IdentityMatrix(), nullptr, 60, kW, kH);
    std::vector<Float3> speck = Spiral(100000, 40, {1, 0, 2000}, 0.05f);
    const ScenePolyline far = Project(speck, camera, {.lineStep = 1.0f, .markEvery = 8, .markStep = 4.0f});
    ASSERT_EQ(far.runEnds.size(), 1u);
    EXPECT_LE(far.points.size(), 4u);
    EXPECT_EQ(far.marks.size(), 1u);
    for (const Float3 centre : {Float3{0, 0, -50}, Float3{500, 0, 10}, Float3{0, -900, 30}}) {
        const ScenePolyline hidden =
            Project(Spiral(5000, 3, centre, 2), camera, {.lineStep = 1.0f, .markEvery = 8, .markStep = 4.0f});
        EXPECT_TRUE(hidden.points.empty() && hidden.marks.empty()) << centre.x << " " << centre.y << " " << centre.z;
    }
    // A single node: its mark, and no line.
    const ScenePolyline one = Project({{0, 0, 10}}, camera, {.lineStep = 1.0f, .markEvery = 8, .markStep = 4.0f});
    EXPECT_TRUE(one.points.empty());
    ASSERT_EQ(one.marks.size(), 1u);
    EXPECT_NEAR(one.marks[0].at.x, 400, 1e-3f);
}

TEST(ScenePolyline, PointsThatAreNotFiniteBreakTheLine) {
    const SceneCamera camera = MakeSceneCamera(IdentityMatrix(), nullptr, 60, kW, kH);
    std::vector<Float3> points;
    for (int i = 0; i < 100; ++i) points.push_back({-3.0f + 0.06f * float(i), 0, 10});
    points[50] = {kNaN, 0, 10};
    points[51] = {std::numeric_limits<float>::infinity(), 0, 10};
    const ScenePolyline line = Project(points, camera, {.lineStep = 1.0f});
    ASSERT_EQ(line.runEnds.size(), 2u);
    for (const ScreenPoint& s : line.points) EXPECT_TRUE(std::isfinite(s.x) && std::isfinite(s.y));
}

}  // namespace
}  // namespace pexaro::testing
