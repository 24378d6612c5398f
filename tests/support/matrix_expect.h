// Expectations on the camera math's matrices and vectors, element by element within a tolerance,
// and the small matrices the camera and track tests build.
#pragma once
#include <gtest/gtest.h>

#include <cmath>

#include "camera/camera_math.h"

namespace pexaro::testing {

inline void ExpectRowNear(const Matrix4& m, int row, float x, float y, float z, float w, float tolerance = 1e-5f) {
    SCOPED_TRACE(::testing::Message() << "row " << row + 1);
    EXPECT_NEAR(m.m[row][0], x, tolerance);
    EXPECT_NEAR(m.m[row][1], y, tolerance);
    EXPECT_NEAR(m.m[row][2], z, tolerance);
    EXPECT_NEAR(m.m[row][3], w, tolerance);
}

inline void ExpectFloat3Near(const Float3& v, float x, float y, float z, float tolerance = 1e-5f) {
    EXPECT_NEAR(v.x, x, tolerance);
    EXPECT_NEAR(v.y, y, tolerance);
    EXPECT_NEAR(v.z, z, tolerance);
}

inline void ExpectQuaternionNear(const Quaternion& actual, const Quaternion& expected, float tolerance = 1e-6f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
    EXPECT_NEAR(actual.w, expected.w, tolerance);
}

inline bool AllFinite(const Matrix4& m) {
    for (const auto& row : m.m)
        for (float v : row)
            if (!std::isfinite(v)) return false;
    return true;
}

// A turn of `degrees` about the z axis.
inline Quaternion AboutZ(float degrees) {
    const float half = degrees * 3.14159265f / 360.0f;
    return {0.0f, 0.0f, std::sin(half), std::cos(half)};
}

inline Matrix4 Translation(float x, float y, float z) {
    Matrix4 m = IdentityMatrix();
    m.m[3][0] = x;
    m.m[3][1] = y;
    m.m[3][2] = z;
    return m;
}

}  // namespace pexaro::testing
