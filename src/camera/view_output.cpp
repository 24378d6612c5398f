#include "camera/view_output.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "camera/free_camera.h"
#include "host/host_game.h"

namespace pexaro {

namespace {

// Rows that are not finite or span no volume (an all-zero car before the host fills it in, say)
// form no rotation: the car-relative views would divide by a zero determinant.
bool IsUsableCarPose(const Matrix4& pose) {
    if (!IsFinite(pose)) return false;
    const float(&r)[4][4] = pose.m;
    const float determinant = r[0][0] * (r[1][1] * r[2][2] - r[1][2] * r[2][1]) -
                              r[0][1] * (r[1][0] * r[2][2] - r[1][2] * r[2][0]) +
                              r[0][2] * (r[1][0] * r[2][1] - r[1][1] * r[2][0]);
    return determinant != 0.0f && IsFinite(determinant);
}

}  // namespace

void RefreshCarTarget(Matrix4& carTarget) {
    const int32_t state = *host.gameState;
    if (state == host.stateNoCar) {
        carTarget = IdentityMatrix();
    } else if (state == host.statePlayerCar) {
        const uint8_t* car = *host.playerCar;
        if (car == nullptr) {
            return;  // the host has no car object yet: keep the last pose rather than fault
        }
        Matrix4 pose;
        std::memcpy(pose.m[0], car + host.carRowsOffset, 3 * sizeof pose.m[0]);
        float position[3];
        std::memcpy(position, car + host.carPositionOffset, sizeof position);
        pose.m[3][0] = position[0];
        pose.m[3][1] = position[1];
        pose.m[3][2] = position[2];
        pose.m[3][3] = 1.0f;
        // Like the host without a car object: the last usable pose stays.
        if (IsUsableCarPose(pose)) carTarget = pose;
    }
}

int16_t FovUnits(float degrees) {
    const double units = static_cast<double>(degrees) / 360.0 * 65535.0;
    // Truncation towards zero; out of range and NaN give what the x86 conversion gives
    // (0x80000000) instead of undefined behaviour.
    int32_t whole = INT32_MIN;
    if (units > -2147483649.0 && units < 2147483648.0) {
        whole = static_cast<int32_t>(units);
    }
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(whole)));
}

float FovDegrees(int16_t units) { return static_cast<float>(units) * 360.0f / 65535.0f; }

Matrix4 ApplyCameraMode(const Matrix4& world, const Float4& eye, const Matrix4* target, CameraMode mode) {
    Matrix4 m = world;
    if (target != nullptr) {
        const CameraModeRow& row = ModeRow(mode);
        if (row.carRelative) {
            // The pose is given in the car's frame: carry it into the world.
            m = MatrixMultiply(m, *target);
        } else if (row.looksAtCar) {
            alignas(16) const float eyeVector[4] = {eye.x, eye.y, eye.z, eye.w};
            alignas(16) const float targetVector[4] = {target->m[3][0], target->m[3][1],
                                                       static_cast<float>(static_cast<double>(target->m[3][2]) + 0.75),
                                                       target->m[3][3]};
            alignas(16) const float up[4] = {0.0f, 0.0f, 1.0f, 0.0f};
            Matrix4 lookAt;
            host.lookAt(&lookAt.m[0][0], eyeVector, targetVector, up);
            m = lookAt;
        }
    }
    // The look-at builder already gives a view; the other modes hold a pose to invert.
    if (!ModeRow(mode).looksAtCar) {
        m = MatrixInverse(m);
    }
    return m;
}

Matrix4 FreeCamera::ViewMatrix(CameraMode mode, const Matrix4* target) const {
    return ApplyCameraMode(world, Float4{position.x, position.y, position.z, 0.0f}, target, mode);
}

}  // namespace pexaro
