// World points to the game's picture: the projection the game renders with (the one it set on
// the device, or one made from the field of view), points and segments clipped at the near plane
// and mapped to pixels. Pure: everything comes in as arguments.
#pragma once
#include <cstdint>

#include "camera/camera_math.h"
#include "settings/tool_settings.h"

namespace pexaro {

// Where a scene camera's projection came from.
enum class ProjectionSource : int32_t { Device, FieldOfView };

// The planes of a projection made from the field of view. The far plane only sets depth, which
// nothing here reads: points past it are still drawn.
inline constexpr float kDerivedNear = 0.1f;
inline constexpr float kDerivedFar = 10000.0f;

// A projection the game set is used when it is a perspective one in Direct3D's form: finite,
// w the view depth scaled (column 4 is (0, 0, a, 0) with a > 0), both axes scaled, and the eye
// behind its near plane. The identity the device starts with, an orthographic one (a HUD's) or
// an all-zero one is not.
bool IsPerspectiveProjection(const Matrix4& projection);

// Direct3D's left-handed perspective over the host's camera axes (X right, Y down, Z forward):
// `verticalDegrees` is the vertical angle across the picture, `aspect` its width over its height;
// depth 0 at the near plane and 1 at the far.
Matrix4 ProjectionFromFov(float verticalDegrees, float aspect, float nearZ = kDerivedNear, float farZ = kDerivedFar);

// A plane in world space: a point p lies on its inner side when Dot(normal, p) + offset >= 0.
struct Plane {
    Float3 normal;
    float offset = 0.0f;
};

struct SceneCamera {
    Matrix4 viewProjection;  // world to clip space, row vectors
    float width = 0.0f;      // the picture in pixels
    float height = 0.0f;
    // The clip-space near plane, (a, b, c, d) . (x, y, z, w) >= 0 in front: z >= 0 for Direct3D's
    // usual depth, z <= w for a reversed one.
    Float4 nearClip;
    // The near plane and the picture's four sides (a little outside them) in world space, and
    // the plane whose value is w, for whole runs of points at once.
    Plane nearPlane;
    Plane sides[4];
    Plane depth;
    // Pixels a world unit spans at w = 1 about the picture's centre, for a run's size on screen.
    float pixelScale = 0.0f;
    ProjectionSource source = ProjectionSource::FieldOfView;
    bool valid = false;
};

// The scene camera of a frame: `view` as the game rendered with it, the device's projection
// when one could be read (null otherwise) and is a perspective one, else one made from the game's
// angle `fovDegrees` (0 to 180, open) by the game's rule `fovScale` (camera/fov_rule.h) and the
// picture's aspect. Invalid when the view or the picture's size is not usable, or neither
// projection is.
SceneCamera MakeSceneCamera(const Matrix4& view, const Matrix4* deviceProjection, float fovDegrees, float width,
                            float height, float fovScale = kDefaultFovScale);
// The same camera for points given in another frame (a car's): `model` applied first.
SceneCamera WithModel(const SceneCamera& camera, const Matrix4& model);

struct ClipPoint {
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 0.0f;
};
struct ScreenPoint {
    float x = 0.0f, y = 0.0f;
};

inline bool IsFinite(ScreenPoint p) { return IsFinite(p.x) && IsFinite(p.y); }

ClipPoint ToClip(const Matrix4& viewProjection, Float3 p);
// On the near plane counts as in front.
bool InFront(const SceneCamera& camera, const ClipPoint& c);
// Pixels from the picture's top-left corner, as the device's viewport maps clip space; only for
// points in front.
ScreenPoint ToScreen(const SceneCamera& camera, const ClipPoint& c);

// Clips the segment from `a` to `b` at the near plane and at a band around the picture
// (kGuardBand times its half size, so no end lies far enough out to lose precision): the part
// kept runs from parameter `t0` to `t1` (0 at a, 1 at b). False when nothing of it is kept.
inline constexpr float kGuardBand = 4.0f;
bool ClipSegment(const SceneCamera& camera, const ClipPoint& a, const ClipPoint& b, float* t0, float* t1);
ClipPoint Lerp(const ClipPoint& a, const ClipPoint& b, float t);

// One world point in pixels; false when it lies behind the near plane.
bool ProjectPoint(const SceneCamera& camera, Float3 p, ScreenPoint* out);
// One world segment in pixels, clipped as ClipSegment clips it; false when nothing is kept.
bool ProjectSegment(const SceneCamera& camera, Float3 a, Float3 b, ScreenPoint* outA, ScreenPoint* outB);

}  // namespace pexaro
