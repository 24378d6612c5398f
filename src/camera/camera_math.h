// Vector, quaternion and matrix operations in the host's conventions: row vectors (p' = p * M),
// matrices stored row by row, quaternions (x, y, z, w) with w the scalar part, world +Z up.
// Pure, allocation-free, single precision.
#pragma once
#include <cfloat>

// The camera and playback steps are single-precision (and a few double-precision) operations;
// a build that keeps intermediates in wider x87 registers gives other results.
static_assert(FLT_EVAL_METHOD == 0, "build with SSE floating point (-msse2 -mfpmath=sse on i686)");

namespace pexaro {

struct alignas(16) Float4 {
    float x = 0, y = 0, z = 0, w = 0;
    bool operator==(const Float4&) const = default;
};
using Quaternion = Float4;

struct alignas(16) Matrix4 {
    float m[4][4] = {};
    bool operator==(const Matrix4&) const = default;
};

struct Float3 {
    float x = 0, y = 0, z = 0;
    bool operator==(const Float3&) const = default;
};

Matrix4 IdentityMatrix();
Quaternion QuaternionFromAxisAngle(Float3 axis, float angle);
// The rotation q1 followed by q2 (the Hamilton product q2 * q1).
Quaternion QuaternionMultiply(const Quaternion& q1, const Quaternion& q2);
Quaternion QuaternionNormalize(const Quaternion& q);
// Rotation rows of q (not normalised) with the position (x, y, z, 1) as row 4.
Matrix4 CameraWorldMatrix(const Quaternion& q, Float3 position);
// a * b: applies a first, then b.
Matrix4 MatrixMultiply(const Matrix4& a, const Matrix4& b);
// General 4x4 inverse; a singular matrix gives non-finite elements. When `determinant` is
// given it receives the determinant in all four components.
Matrix4 MatrixInverse(const Matrix4& m, Float4* determinant = nullptr);

// Finite checks and limits for every value on its way into the host: typed, read from a file
// or computed from either.
bool IsFinite(float v);
bool IsFinite(Float3 v);
bool IsFinite(const Float4& v);
bool IsFinite(const Matrix4& m);

// The tool's field-of-view range in degrees, and the field of view the camera starts with.
inline constexpr float kMinFov = 5.0f;
inline constexpr float kMaxFov = 120.0f;
inline constexpr float kStartFov = 45.0f;
// The one limit every field of view goes through: anything outside the range is held to it, and
// a value that is not a number, which lies on neither side, becomes kStartFov.
float LimitFov(float degrees);

// The unit rotation of q for use as a pose. Ordinary quaternions take QuaternionNormalize
// unchanged; one whose squared length would overflow or vanish in single precision is first
// scaled by its largest component. Zero or non-finite q gives the identity rotation.
Quaternion PoseRotation(const Quaternion& q);

}  // namespace pexaro
