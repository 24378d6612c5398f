#include "camera/scene_projection.h"

#include <cmath>

#include "camera/fov_rule.h"

namespace pexaro {

namespace {

// Column 4 of a perspective projection is (0, 0, a, 0): these stay below this share of a.
constexpr float kZeroShare = 1e-6f;
// The sides of the picture, as the runs of a path are tested against them: a little outside, so a
// node's marker or number just past the edge still shows.
constexpr float kSideMargin = 1.1f;
// A point on the near plane counts as in front, whichever way the rounding of its depth went.
constexpr float kOnNearPlane = 1e-5f;

float Dot4(const Float4& q, const ClipPoint& c) { return q.x * c.x + q.y * c.y + q.z * c.z + q.w * c.w; }

// The world plane whose value at p is q . (p * viewProjection).
Plane WorldPlane(const Matrix4& vp, const Float4& q) {
    const auto column = [&](int i) {
        return vp.m[i][0] * q.x + vp.m[i][1] * q.y + vp.m[i][2] * q.z + vp.m[i][3] * q.w;
    };
    return Plane{{column(0), column(1), column(2)}, column(3)};
}

float ColumnLength(const Matrix4& m, int j) {
    return std::sqrt(m.m[0][j] * m.m[0][j] + m.m[1][j] * m.m[1][j] + m.m[2][j] * m.m[2][j]);
}

// Fills in what follows from the view-projection, the picture and the near plane.
void Derive(SceneCamera& c) {
    const Matrix4& vp = c.viewProjection;
    c.nearPlane = WorldPlane(vp, c.nearClip);
    c.sides[0] = WorldPlane(vp, Float4{1.0f, 0.0f, 0.0f, kSideMargin});
    c.sides[1] = WorldPlane(vp, Float4{-1.0f, 0.0f, 0.0f, kSideMargin});
    c.sides[2] = WorldPlane(vp, Float4{0.0f, 1.0f, 0.0f, kSideMargin});
    c.sides[3] = WorldPlane(vp, Float4{0.0f, -1.0f, 0.0f, kSideMargin});
    c.depth = WorldPlane(vp, Float4{0.0f, 0.0f, 0.0f, 1.0f});
    // How far a pixel's position moves per world unit at w = 1, along either axis, about the
    // picture's centre (towards its edges a wide projection stretches it further).
    const float sx = ColumnLength(vp, 0) * c.width * 0.5f;
    const float sy = ColumnLength(vp, 1) * c.height * 0.5f;
    c.pixelScale = sx > sy ? sx : sy;
    c.valid = IsFinite(vp) && IsFinite(c.pixelScale);
}

}  // namespace

bool IsPerspectiveProjection(const Matrix4& p) {
    if (!IsFinite(p)) return false;
    const float a = p.m[2][3];
    if (!(a > 0.0f)) return false;
    const float limit = a * kZeroShare;
    if (std::fabs(p.m[0][3]) > limit || std::fabs(p.m[1][3]) > limit || std::fabs(p.m[3][3]) > limit) return false;
    if (p.m[0][0] == 0.0f || p.m[1][1] == 0.0f) return false;
    // The eye (the view-space origin) must lie behind the near plane: z < 0 in clip space for the
    // usual depth, z > w = 0 for a reversed one.
    return p.m[2][2] > 0.0f ? p.m[3][2] < 0.0f : p.m[3][2] > 0.0f;
}

Matrix4 ProjectionFromFov(float verticalDegrees, float aspect, float nearZ, float farZ) {
    const float h = 1.0f / std::tan(verticalDegrees * 3.14159265358979f / 360.0f);
    Matrix4 p;
    p.m[0][0] = h / aspect;
    p.m[1][1] = -h;  // the camera's Y points down the picture, clip space's up
    p.m[2][2] = farZ / (farZ - nearZ);
    p.m[2][3] = 1.0f;
    p.m[3][2] = -nearZ * farZ / (farZ - nearZ);
    return p;
}

SceneCamera MakeSceneCamera(const Matrix4& view, const Matrix4* deviceProjection, float fovDegrees, float width,
                            float height, float fovScale) {
    SceneCamera c;
    if (!(width > 0.0f) || !(height > 0.0f) || !IsFinite(width / height) || !IsFinite(view)) return c;
    Matrix4 projection;
    if (deviceProjection && IsPerspectiveProjection(*deviceProjection)) {
        projection = *deviceProjection;
        c.source = ProjectionSource::Device;
    } else if (fovDegrees > 0.0f && fovDegrees < 180.0f) {
        projection = ProjectionFromFov(static_cast<float>(PictureVerticalFov(fovDegrees, fovScale)), width / height);
        c.source = ProjectionSource::FieldOfView;
    } else {
        return c;
    }
    c.width = width;
    c.height = height;
    c.nearClip = projection.m[2][2] > 0.0f ? Float4{0.0f, 0.0f, 1.0f, 0.0f} : Float4{0.0f, 0.0f, -1.0f, 1.0f};
    c.viewProjection = MatrixMultiply(view, projection);
    Derive(c);
    return c;
}

SceneCamera WithModel(const SceneCamera& camera, const Matrix4& model) {
    SceneCamera c = camera;
    if (!camera.valid) return c;
    c.viewProjection = MatrixMultiply(model, camera.viewProjection);
    Derive(c);
    return c;
}

ClipPoint ToClip(const Matrix4& vp, Float3 p) {
    const float(&m)[4][4] = vp.m;
    return ClipPoint{p.x * m[0][0] + p.y * m[1][0] + p.z * m[2][0] + m[3][0],
                     p.x * m[0][1] + p.y * m[1][1] + p.z * m[2][1] + m[3][1],
                     p.x * m[0][2] + p.y * m[1][2] + p.z * m[2][2] + m[3][2],
                     p.x * m[0][3] + p.y * m[1][3] + p.z * m[2][3] + m[3][3]};
}

bool InFront(const SceneCamera& camera, const ClipPoint& c) {
    return c.w > 0.0f && Dot4(camera.nearClip, c) >= -kOnNearPlane * c.w;
}

ScreenPoint ToScreen(const SceneCamera& camera, const ClipPoint& c) {
    const float inverse = 1.0f / c.w;
    return ScreenPoint{(c.x * inverse * 0.5f + 0.5f) * camera.width, (0.5f - c.y * inverse * 0.5f) * camera.height};
}

ClipPoint Lerp(const ClipPoint& a, const ClipPoint& b, float t) {
    return ClipPoint{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
}

bool ClipSegment(const SceneCamera& camera, const ClipPoint& a, const ClipPoint& b, float* t0, float* t1) {
    const float g = kGuardBand;
    const Float4 planes[5] = {
        camera.nearClip, {-1.0f, 0.0f, 0.0f, g}, {1.0f, 0.0f, 0.0f, g}, {0.0f, -1.0f, 0.0f, g}, {0.0f, 1.0f, 0.0f, g}};
    float from = 0.0f, to = 1.0f;
    for (const Float4& q : planes) {
        const float da = Dot4(q, a), db = Dot4(q, b);
        // Written so that a value that is not a number counts as outside.
        const bool aIn = da >= 0.0f, bIn = db >= 0.0f;
        if (!aIn && !bIn) return false;
        if (aIn && bIn) continue;
        const float t = da / (da - db);
        if (!aIn) {
            if (!(t <= from)) from = t;
        } else if (!(t >= to)) {
            to = t;
        }
    }
    if (!(from <= to)) return false;
    *t0 = from;
    *t1 = to;
    return true;
}

bool ProjectPoint(const SceneCamera& camera, Float3 p, ScreenPoint* out) {
    if (!camera.valid) return false;
    const ClipPoint c = ToClip(camera.viewProjection, p);
    if (!InFront(camera, c)) return false;
    *out = ToScreen(camera, c);
    return IsFinite(*out);
}

bool ProjectSegment(const SceneCamera& camera, Float3 a, Float3 b, ScreenPoint* outA, ScreenPoint* outB) {
    if (!camera.valid) return false;
    const ClipPoint ca = ToClip(camera.viewProjection, a), cb = ToClip(camera.viewProjection, b);
    float t0 = 0.0f, t1 = 1.0f;
    if (!ClipSegment(camera, ca, cb, &t0, &t1)) return false;
    *outA = ToScreen(camera, t0 > 0.0f ? Lerp(ca, cb, t0) : ca);
    *outB = ToScreen(camera, t1 < 1.0f ? Lerp(ca, cb, t1) : cb);
    return IsFinite(*outA) && IsFinite(*outB);
}

}  // namespace pexaro
