#include <limits>

#include "camera/view_output.h"
#include "camera_fixture.h"
#include "matrix_expect.h"

namespace pexaro::testing {
namespace {

using ViewOutputTest = CameraTest;

TEST_F(ViewOutputTest, ApplyCameraModeWithoutTarget) {
    const Matrix4 pose = Translation(1, 2, 3);
    cameraMode = AttachToCar;
    ExpectRowNear(ApplyCameraMode(pose, {}, nullptr, cameraMode), 3, -1, -2, -3, 1);
    cameraMode = LookAtCar;  // nothing to look at: the matrix is left as it is
    EXPECT_EQ(ApplyCameraMode(pose, {}, nullptr, cameraMode), pose);
    EXPECT_EQ(sim.lookAtCalls, 0);
}

TEST(FovUnits, TruncatesAndKeepsLowSixteenBits) {
    struct {
        float degrees;
        int16_t units;
    } cases[] = {
        {180, 32767},  // 32767.5, cut
        {5, 910},
        {45, 8191},
        {120, 21845},
        {0, 0},
        {-5, -910},                     // towards zero
        {270, int16_t(49151 - 65536)},  // low 16 bits
        {std::numeric_limits<float>::quiet_NaN(), 0},
        {std::numeric_limits<float>::infinity(), 0},
        {1e30f, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FovUnits(c.degrees), c.units) << c.degrees;
    }
}

}  // namespace
}  // namespace pexaro::testing
