// The tool's own camera: pose, field of view and the per-frame control steps.
#pragma once
#include <cstdint>

#include "camera/camera_math.h"

namespace pexaro {

enum CameraMode : int32_t { Free = 0, AttachToCar = 1, LookAtCar = 2 };

struct FreeCamera {
    Float3 position;
    Quaternion orientation;  // (0, 0, 0, 0) until the first Reset or SetPose
    float fov = 45.0f;
    const Matrix4* target = nullptr;  // car pose, set only during one view computation
    Matrix4 world;

    void Move(float right, float backward);
    void Rotate(float yaw, float pitch, bool rebuild);
    void Roll(float angle);
    void StepFov(bool increase, bool decrease);
    void RebuildWorld();
    void SetPose(Float3 position, const Quaternion& orientation, float fov);
    void Reset();
    void UpdateFromKeyboard();
    void UpdateFromGamepad();
    Matrix4 ViewMatrix() const;
};

extern FreeCamera freeCamera;
extern CameraMode cameraMode;
// Inverse of the host's latest player-camera view: the host camera's own pose.
extern Matrix4 GameCameraWorld;

// Puts the free camera, the camera mode, GameCameraWorld and CarTargetMatrix back to their
// start-up values (tests only).
void ResetCameraState();

}  // namespace pexaro
