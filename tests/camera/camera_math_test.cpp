/*
 * Checks the quaternion and matrix functions against hand-worked values, a separate
 * double-precision multiply and properties that must hold for random input. The tests share one
 * convention: rows 0 to 2 of a pose are the images of the three axes, row 3 is the position, and
 * in a product the left factor applies first. The generators have fixed seeds, so a failure
 * repeats on the same build. Tolerances grow with the size of the numbers, while results that need
 * no rounding are compared exactly.
 */
#include "camera/camera_math.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <random>

namespace pexaro {
namespace {

constexpr float kHalfPi = 1.5707964f;

// Takes the row counted from 0 but reports it counted from 1, so a failure traced as "row 4" is
// m[3], the position.
void ExpectRow(const Matrix4& m, int row, float x, float y, float z, float w, float tolerance = 1e-6f) {
    SCOPED_TRACE(::testing::Message() << "row " << row + 1);
    EXPECT_NEAR(m.m[row][0], x, tolerance);
    EXPECT_NEAR(m.m[row][1], y, tolerance);
    EXPECT_NEAR(m.m[row][2], z, tolerance);
    EXPECT_NEAR(m.m[row][3], w, tolerance);
}

void ExpectMatrixNear(const Matrix4& actual, const Matrix4& expected, float tolerance) {
    for (int r = 0; r < 4; ++r) {
        ExpectRow(actual, r, expected.m[r][0], expected.m[r][1], expected.m[r][2], expected.m[r][3], tolerance);
    }
}

// Textbook triple loop, independent of the four-wide code under test.
Matrix4 ReferenceMultiply(const Matrix4& a, const Matrix4& b) {
    Matrix4 r;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            double sum = 0;
            for (int k = 0; k < 4; ++k) {
                // Summing in double keeps the reference's own rounding far below the tolerances
                // used with it.
                sum += double(a.m[i][k]) * b.m[k][j];
            }
            r.m[i][j] = float(sum);
        }
    }
    return r;
}

// Four independent normal draws favour no direction, so after the division by their length they
// cover all rotations evenly. Uniform draws would crowd towards the corners of their cube.
Quaternion RandomUnitQuaternion(std::mt19937& rng) {
    std::normal_distribution<float> n(0.0f, 1.0f);
    Quaternion q{n(rng), n(rng), n(rng), n(rng)};
    const float len = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    return Quaternion{q.x / len, q.y / len, q.z / len, q.w / len};
}

Matrix4 RandomMatrix(std::mt19937& rng) {
    std::uniform_real_distribution<float> u(-10.0f, 10.0f);
    Matrix4 m;
    for (auto& row : m.m) {
        for (float& e : row) {
            e = u(rng);
        }
    }
    return m;
}

// Accepts a single bit pattern, the positive quiet NaN with an empty payload. A NaN with its sign
// bit set or with other payload bits gives false, so use std::isnan where any NaN will do.
bool IsQuietNan(float f) { return std::bit_cast<uint32_t>(f) == 0x7FC00000u; }

// Each factor has components of size sin 45 = cos 45 = 0.7071, so each component of the product is
// 0.7071 * 0.7071 = 0.5 in size. The free camera's Reset is expected to give this same
// orientation.
TEST(CameraMath, StartOrientationFromTwoAxisRotations) {
    const Quaternion a = QuaternionFromAxisAngle({-1, 0, 0}, kHalfPi);
    const Quaternion b = QuaternionFromAxisAngle({0, 0, -1}, kHalfPi);
    const Quaternion q = QuaternionMultiply(a, b);
    EXPECT_NEAR(q.x, -0.5f, 1e-6f);
    EXPECT_NEAR(q.y, 0.5f, 1e-6f);
    EXPECT_NEAR(q.z, -0.5f, 1e-6f);
    EXPECT_NEAR(q.w, 0.5f, 1e-6f);

    const Matrix4 m = CameraWorldMatrix(q, {3, 4, 5});
    ExpectRow(m, 0, 0, -1, 0, 0);
    ExpectRow(m, 1, 0, 0, -1, 0);
    ExpectRow(m, 2, 1, 0, 0, 0);
    // The position is copied, not calculated, hence a tolerance of 0.
    ExpectRow(m, 3, 3, 4, 5, 1, 0);
}

// Compared with ==: products with 0 and 1 are exact, so a neutral factor may not change even the
// last bit.
TEST(CameraMath, IdentityQuaternionIsExactNeutralOnBothSides) {
    std::mt19937 rng(7);
    const Quaternion identity{0, 0, 0, 1};
    for (int i = 0; i < 100; ++i) {
        const Quaternion q = RandomUnitQuaternion(rng);
        EXPECT_EQ(QuaternionMultiply(q, identity), q);
        EXPECT_EQ(QuaternionMultiply(identity, q), q);
    }
}

TEST(CameraMath, QuaternionMultiplyAppliesFirstThenSecond) {
    // The product's matrix must equal doing the first rotation's matrix, then the second's.
    std::mt19937 rng(11);
    for (int i = 0; i < 200; ++i) {
        const Quaternion q1 = RandomUnitQuaternion(rng);
        const Quaternion q2 = RandomUnitQuaternion(rng);
        const Matrix4 combined = CameraWorldMatrix(QuaternionMultiply(q1, q2), {});
        // The reference multiply is used here so that a fault in MatrixMultiply can't affect this
        // result.
        const Matrix4 sequence = ReferenceMultiply(CameraWorldMatrix(q1, {}), CameraWorldMatrix(q2, {}));
        ExpectMatrixNear(combined, sequence, 1e-5f);
    }
}

// The expected terms are Hamilton's product q2 * q1, with the arguments swapped; that is what
// makes the first argument apply first. The inputs aren't of unit length, so the test also shows
// that the function doesn't normalise: x is 8 + 20 + 18 - 14 = 32.
TEST(CameraMath, QuaternionMultiplyMatchesHamiltonFormula) {
    const Quaternion q1{1, 2, 3, 4};
    const Quaternion q2{5, 6, 7, 8};
    const Quaternion r = QuaternionMultiply(q1, q2);
    EXPECT_FLOAT_EQ(r.x, 8 * 1 + 5 * 4 + 6 * 3 - 7 * 2);
    EXPECT_FLOAT_EQ(r.y, 8 * 2 - 5 * 3 + 6 * 4 + 7 * 1);
    EXPECT_FLOAT_EQ(r.z, 8 * 3 + 5 * 2 - 6 * 1 + 7 * 4);
    EXPECT_FLOAT_EQ(r.w, 8 * 4 - 5 * 1 - 6 * 2 - 7 * 3);
}

TEST(CameraMath, QuaternionNormalizeSpecialResults) {
    // A zero length gives back zero instead of dividing by it. Callers that need a rotation must
    // replace this result themselves.
    EXPECT_EQ(QuaternionNormalize({0, 0, 0, 0}), (Quaternion{0, 0, 0, 0}));
    EXPECT_EQ(QuaternionNormalize({-0.0f, 0, -0.0f, 0}), (Quaternion{0, 0, 0, 0}));
    EXPECT_EQ(QuaternionNormalize({0, 0, 0, 2}), (Quaternion{0, 0, 0, 1}));

    // 1e30 squared is 1e60, past the float limit of about 3.4e38, so the squared length is
    // infinite. All four components then become the same NaN, including w, which was an ordinary
    // 1.
    const Quaternion overflow = QuaternionNormalize({1e30f, 0, 0, 1});
    EXPECT_TRUE(IsQuietNan(overflow.x) && IsQuietNan(overflow.y) && IsQuietNan(overflow.z) && IsQuietNan(overflow.w));

    // One NaN component spoils the whole result. Its exact bits aren't fixed here, unlike in the
    // overflow case above.
    const Quaternion withNan = QuaternionNormalize({std::numeric_limits<float>::quiet_NaN(), 1, 0, 0});
    EXPECT_TRUE(std::isnan(withNan.x) && std::isnan(withNan.y) && std::isnan(withNan.z) && std::isnan(withNan.w));

    const Quaternion q = QuaternionNormalize({1, 2, 3, 4});
    const float len = std::sqrt(30.0f);
    EXPECT_FLOAT_EQ(q.x, 1 / len);
    EXPECT_FLOAT_EQ(q.w, 4 / len);
}

TEST(CameraMath, AxisAngleNormalisesTheAxis) {
    const Quaternion unit = QuaternionFromAxisAngle({0, 0, 1}, 0.7f);
    const Quaternion longAxis = QuaternionFromAxisAngle({0, 0, 5}, 0.7f);
    EXPECT_FLOAT_EQ(longAxis.z, unit.z);
    EXPECT_FLOAT_EQ(longAxis.w, unit.w);
    EXPECT_NEAR(unit.z, std::sin(0.35f), 1e-7f);
    EXPECT_NEAR(unit.w, std::cos(0.35f), 1e-7f);

    // A zero axis leaves the vector part zero but keeps w = cos(0.5), about 0.878, so the result
    // isn't a unit quaternion.
    EXPECT_EQ(QuaternionFromAxisAngle({0, 0, 0}, 1.0f), (Quaternion{0, 0, 0, std::cos(0.5f)}));

    const Quaternion huge = QuaternionFromAxisAngle({1e30f, 0, 0}, 1.0f);
    EXPECT_TRUE(std::isnan(huge.x) && std::isnan(huge.y) && std::isnan(huge.z));
}

// The sign of the sine is the point of this test: a transposed matrix or a reversed angle would
// keep the cosines and flip the sines.
TEST(CameraMath, PositiveAnglesFollowTheRightHandRule) {
    const float theta = 0.6f;
    // Row 1 of the pose is the image of (1, 0, 0).
    const Matrix4 aboutZ = CameraWorldMatrix(QuaternionFromAxisAngle({0, 0, 1}, theta), {});
    ExpectRow(aboutZ, 0, std::cos(theta), std::sin(theta), 0, 0);
    // Row 2 is the image of (0, 1, 0): about +X it turns towards +Z.
    const Matrix4 aboutX = CameraWorldMatrix(QuaternionFromAxisAngle({1, 0, 0}, theta), {});
    ExpectRow(aboutX, 1, 0, std::cos(theta), std::sin(theta), 0);
}

// The free camera's orientation is a zero quaternion until its first Reset or SetPose. A pose
// built from one keeps its position and has no turn.
TEST(CameraMath, WorldMatrixOfZeroQuaternionIsIdentityRotation) {
    const Matrix4 m = CameraWorldMatrix({0, 0, 0, 0}, {1, 2, 3});
    Matrix4 expected = IdentityMatrix();
    expected.m[3][0] = 1;
    expected.m[3][1] = 2;
    expected.m[3][2] = 3;
    EXPECT_EQ(m, expected);
}

TEST(CameraMath, MatrixMultiplyMatchesReference) {
    std::mt19937 rng(3);
    for (int i = 0; i < 100; ++i) {
        const Matrix4 a = RandomMatrix(rng);
        const Matrix4 b = RandomMatrix(rng);
        // Elements reach 10, so a sum of four products reaches 400, where neighbouring floats lie
        // about 3e-5 apart. The tolerance of 1e-3 leaves room for several roundings.
        ExpectMatrixNear(MatrixMultiply(a, b), ReferenceMultiply(a, b), 1e-3f);
    }
    const Matrix4 a = RandomMatrix(rng);
    EXPECT_EQ(MatrixMultiply(a, IdentityMatrix()), a);
    EXPECT_EQ(MatrixMultiply(IdentityMatrix(), a), a);
}

TEST(CameraMath, InverseOfPoseIsTransposeAndNegatedRotatedPosition) {
    // The squares add up to 1.02, so the quaternion must be normalised first: the transpose is the
    // inverse only for a pure rotation.
    const Quaternion q = QuaternionNormalize({0.3f, -0.2f, 0.5f, 0.8f});
    const Float3 p{4, -5, 6};
    const Matrix4 pose = CameraWorldMatrix(q, p);
    const Matrix4 inv = MatrixInverse(pose);
    for (int r = 0; r < 3; ++r) {
        ExpectRow(inv, r, pose.m[0][r], pose.m[1][r], pose.m[2][r], 0, 1e-6f);
    }
    // Row 4 = -p * R^T: component j is -(p . row j of R).
    for (int j = 0; j < 3; ++j) {
        const float expected = -(p.x * pose.m[j][0] + p.y * pose.m[j][1] + p.z * pose.m[j][2]);
        EXPECT_NEAR(inv.m[3][j], expected, 1e-5f);
    }
    EXPECT_NEAR(inv.m[3][3], 1.0f, 1e-6f);
}

TEST(CameraMath, InverseOfRandomRigidPosesTimesPoseIsIdentity) {
    std::mt19937 rng(2024);
    std::uniform_real_distribution<float> position(-1000.0f, 1000.0f);
    for (int i = 0; i < 1000; ++i) {
        const Matrix4 pose =
            CameraWorldMatrix(RandomUnitQuaternion(rng), {position(rng), position(rng), position(rng)});
        const Matrix4 inv = MatrixInverse(pose);
        // Translations up to 1000 carry float rounding of about 1e-4 into row 4 of either
        // product, so the rotation part is the sharp test and the position part is relative.
        const Matrix4 product = ReferenceMultiply(inv, pose);
        for (int r = 0; r < 3; ++r) {
            // The comparisons convert to 1 or 0, which gives row r of the identity matrix.
            ExpectRow(product, r, r == 0, r == 1, r == 2, 0, 1e-5f);
        }
        ExpectRow(product, 3, 0, 0, 0, 1, 1e-3f);
    }
    // With positions of unit size the whole product meets 1e-5.
    std::uniform_real_distribution<float> small(-1.0f, 1.0f);
    for (int i = 0; i < 1000; ++i) {
        const Matrix4 pose = CameraWorldMatrix(RandomUnitQuaternion(rng), {small(rng), small(rng), small(rng)});
        ExpectMatrixNear(MatrixMultiply(MatrixInverse(pose), pose), IdentityMatrix(), 1e-5f);
        ExpectMatrixNear(MatrixMultiply(pose, MatrixInverse(pose)), IdentityMatrix(), 1e-5f);
    }
}

TEST(CameraMath, InverseOfGeneralMatrixAndDeterminant) {
    std::mt19937 rng(5);
    for (int i = 0; i < 200; ++i) {
        const Matrix4 m = RandomMatrix(rng);
        Float4 det;
        const Matrix4 inv = MatrixInverse(m, &det);
        // With elements up to 10, determinants typically run into the thousands, so one below 1 is
        // close to singular.
        if (std::fabs(det.x) < 1.0f) {
            continue;  // near-singular draws say nothing about accuracy
        }
        ExpectMatrixNear(ReferenceMultiply(m, inv), IdentityMatrix(), 1e-3f);
        // The determinant is written to all four lanes of the Float4.
        EXPECT_EQ(det.x, det.y);
        EXPECT_EQ(det.x, det.z);
        EXPECT_EQ(det.x, det.w);
    }

    // A permuted diagonal: determinant 2 * 3 * 4 * 5 with one swap, so -120.
    Matrix4 m;
    // The elements not set here count on Matrix4 starting out as zeros.
    m.m[0][1] = 2;
    m.m[1][0] = 3;
    m.m[2][2] = 4;
    m.m[3][3] = 5;
    Float4 det;
    const Matrix4 inv = MatrixInverse(m, &det);
    EXPECT_EQ(det, (Float4{-120, -120, -120, -120}));
    // The inverse of a permuted diagonal has the reciprocals at transposed places: the 2 at [0][1]
    // becomes 0.5 at [1][0].
    EXPECT_FLOAT_EQ(inv.m[1][0], 0.5f);
    EXPECT_FLOAT_EQ(inv.m[0][1], 1.0f / 3.0f);
    EXPECT_FLOAT_EQ(inv.m[2][2], 0.25f);
    EXPECT_FLOAT_EQ(inv.m[3][3], 0.2f);
}

// A singular matrix is not reported as an error; non-finite elements, or the determinant if asked
// for, are the only sign.
TEST(CameraMath, SingularMatrixGivesNonFiniteElements) {
    const Matrix4 zero;
    const Matrix4 inv = MatrixInverse(zero);
    bool anyNonFinite = false;
    for (const auto& row : inv.m) {
        for (float e : row) {
            anyNonFinite |= !std::isfinite(e);
        }
    }
    EXPECT_TRUE(anyNonFinite);

    Matrix4 rankThree = IdentityMatrix();
    rankThree.m[2][2] = 0;
    Float4 det;
    const Matrix4 inv2 = MatrixInverse(rankThree, &det);
    EXPECT_EQ(det.x, 0.0f);
    // The cofactor for this element is 1 * 0 * 1 = 0 and the determinant is 0 too, so the division
    // has no finite result.
    EXPECT_FALSE(std::isfinite(inv2.m[0][0]));
}

}  // namespace
}  // namespace pexaro
