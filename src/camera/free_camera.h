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

    // Position and orientation stay finite: a step that would leave the finite floats is dropped.
    void Move(float right, float backward);
    void Lift(float amount);  // along world (or car) +Z
    void Rotate(float yaw, float pitch, bool rebuild);
    void Roll(float angle);
    void StepFov(bool increase, bool decrease);
    void RebuildWorld();
    // Takes a track pose: the rotation normalised (PoseRotation), the field of view held to
    // kMinFov..kMaxFov, a position that is not finite ignored.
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
// start-up values (tests and the stand-in host only).
void ResetCameraState();

}  // namespace pexaro
