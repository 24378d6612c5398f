// Expectations on the camera math's matrices and vectors, element by element within a tolerance.
#pragma once
#include <gtest/gtest.h>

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

}  // namespace pexaro::testing
