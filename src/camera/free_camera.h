// The tool's own camera: pose, field of view and the per-frame control steps.
#pragma once
#include <cstdint>

#include "camera/camera_math.h"
#include "camera/camera_modes.h"

namespace pexaro {

struct FreeCamera {
    Float3 position;
    Quaternion orientation;  // (0, 0, 0, 0) until the first Reset or SetPose
    float fov = kStartFov;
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

// Everything the camera keeps between frames.
struct CameraState {
    FreeCamera freeCamera;
    CameraMode mode = Free;
    // Inverse of the host's latest player-camera view: the host camera's own pose.
    Matrix4 gameCameraWorld;
    // The car's pose as the car-relative modes use it; the identity until the host first shows a
    // car (so a car-relative view then matches the free one), kept while the host names no car.
    Matrix4 carTarget = IdentityMatrix();
    // The player camera's view and field of view (degrees) as the host last rendered with them,
    // the tool's or the host's own: the overlay draws the track into the picture through them.
    Matrix4 renderedView;
    float renderedFov = 0.0f;
    bool renderedViewSeen = false;
    bool enabled = false;            // the tool camera replaces the host's
    bool firstEnablePending = true;  // the first enable starts from the reset pose
};

// The camera's part of the ToolState, and names for its members.
extern CameraState& cameraState;
extern FreeCamera& freeCamera;
extern CameraMode& cameraMode;
extern Matrix4& GameCameraWorld;
extern Matrix4& CarTargetMatrix;

}  // namespace pexaro
