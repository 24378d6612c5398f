#include "camera/view_output.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "camera/free_camera.h"
#include "host/host_game.h"
#include "host/tool_state.h"
#include "settings/tool_settings.h"
#include "tracks/track_player.h"

namespace pexaro {

// Starts as the identity rather than zero: a car-relative view asked for before the host has
// shown a car then matches the free view instead of inverting a singular matrix.
Matrix4 CarTargetMatrix = IdentityMatrix();

namespace {

constexpr int32_t kStateNoCar = 3;
constexpr int32_t kStatePlayerCar = 6;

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

void RefreshCarTarget() {
    const int32_t state = *host.gameState;
    if (state == kStateNoCar) {
        CarTargetMatrix = IdentityMatrix();
    } else if (state == kStatePlayerCar) {
        const uint8_t* car = *host.playerCar;
        if (car == nullptr) {
            return;  // the host has no car object yet: keep the last pose rather than fault
        }
        Matrix4 pose;
        std::memcpy(pose.m[0], car + kCarRowsOffset, 3 * sizeof pose.m[0]);
        float position[3];
        std::memcpy(position, car + kCarPositionOffset, sizeof position);
        pose.m[3][0] = position[0];
        pose.m[3][1] = position[1];
        pose.m[3][2] = position[2];
        pose.m[3][3] = 1.0f;
        // Like the host without a car object: the last usable pose stays.
        if (IsUsableCarPose(pose)) CarTargetMatrix = pose;
    }
}

}  // namespace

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

Matrix4 ApplyCameraMode(const Matrix4& world, const Float4& eye, const Matrix4* target) {
    Matrix4 m = world;
    if (target != nullptr) {
        if (cameraMode == AttachToCar) {
            // The pose is given in the car's frame: carry it into the world.
            m = MatrixMultiply(m, *target);
        } else if (cameraMode == LookAtCar) {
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
    if (cameraMode == Free || cameraMode == AttachToCar) {
        m = MatrixInverse(m);
    }
    return m;
}

Matrix4 FreeCamera::ViewMatrix() const {
    return ApplyCameraMode(world, Float4{position.x, position.y, position.z, 0.0f}, target);
}

TrackCamera PlaybackView() {
    TrackCamera view = trackPlayer.trackCamera;
    // The eye comes from the pose before the look-at replaces the matrix.
    const Float4 eye{view.world.m[3][0], view.world.m[3][1], view.world.m[3][2], view.world.m[3][3]};
    view.world = ApplyCameraMode(view.world, eye, trackPlayer.trackCamera.target);
    return view;
}

void* CameraUpdate(void* camera, float* view, float value, CameraUpdateFn callHost, void* context) {
    if (camera != host.playerCamera) {
        return callHost(camera, view, value, context);
    }

    // The host's matrix need not be 16-byte aligned: copy it in and out.
    Matrix4 hostView;
    std::memcpy(hostView.m, view, sizeof hostView.m);
    const Matrix4 hostPose = MatrixInverse(hostView);
    // A degenerate host matrix (a loading screen, say) would put NaN into the next reset's
    // position; keep following the host only while its pose is a real one.
    if (IsFinite(hostPose)) {
        GameCameraWorld = hostPose;
    }

    if (overlayFlags.cameraEnabled) {
        if (cameraMode == AttachToCar || cameraMode == LookAtCar) {
            RefreshCarTarget();
            freeCamera.target = &CarTargetMatrix;
            trackPlayer.trackCamera.target = &CarTargetMatrix;
        }

        Matrix4 toolView;
        float fov = 0.0f;
        bool writeFov = true;
        if (trackPlayer.playing) {
            const TrackCamera playback = PlaybackView();
            toolView = playback.world;
            fov = playback.fov;
        } else {
            toolView = freeCamera.ViewMatrix();
            fov = freeCamera.fov;
            writeFov = toolSettings.fovOverride;
        }
        // The one place the tool's camera reaches the host: a view or field of view that is not
        // finite would stay in the host's camera, so for that frame the host keeps its own.
        if (IsFinite(toolView) && (!writeFov || IsFinite(fov))) {
            if (writeFov) *host.fovUnits = FovUnits(LimitFov(fov));
            std::memcpy(view, toolView.m, sizeof toolView.m);
        } else {
            ++skippedHostWrites;
        }

        freeCamera.target = nullptr;
        trackPlayer.trackCamera.target = nullptr;
    }

    return callHost(camera, view, value, context);
}

}  // namespace pexaro
