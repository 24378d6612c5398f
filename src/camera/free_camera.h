// The tool's own camera: pose, field of view and the per-frame control steps.
#pragma once
#include <cstdint>

#include "camera/camera_math.h"
#include "camera/camera_modes.h"
#include "camera/fov_rule.h"
#include "host/input_types.h"
#include "settings/tool_settings.h"

namespace pexaro {

// What the per-frame control steps read besides the camera itself: the settings, the bindings,
// the keys held (none while a rebinding waits), the pad and the mode in force.
struct CameraControls {
    const ToolSettings& settings;
    const HotkeyBindings& bindings;
    const KeyStates& keys;
    const KeyCapture& capture;
    const GamepadState& pad;
    CameraMode mode;
};

struct FreeCamera {
    Float3 position;
    Quaternion orientation;  // (0, 0, 0, 0) until the first Reset or SetPose
    float fov = kStartFov;
    Matrix4 world;

    // Position and orientation stay finite: a step that would leave the finite floats is dropped.
    // Along the camera's own axes, or the world's where the mode looks at the car.
    void Move(float right, float backward, CameraMode mode);
    void Lift(float amount);  // along world (or car) +Z
    // `rotationSpeed` is the setting's: 10000 turns one unit of yaw or pitch into a radian.
    void Rotate(float yaw, float pitch, bool rebuild, float rotationSpeed);
    void Roll(float angle);
    // By the frame's share of `fovSpeed`; the result is held to kMinFov..kMaxFov.
    void StepFov(bool increase, bool decrease, float fovSpeed);
    void RebuildWorld();
    // Takes a track pose: the rotation normalised (PoseRotation), the field of view held to
    // kMinFov..kMaxFov, a position that is not finite ignored.
    void SetPose(Float3 position, const Quaternion& orientation, float fov);
    // The start pose: behind the car in a car-relative mode, at the host camera's place otherwise.
    void Reset(CameraMode mode, const Matrix4& gameCameraWorld);
    void UpdateFromKeyboard(const CameraControls& controls);
    void UpdateFromGamepad(const CameraControls& controls);
    // `target` is the car pose, for the modes that use it (null otherwise).
    Matrix4 ViewMatrix(CameraMode mode, const Matrix4* target) const;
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
    // The tool wrote the host's field of view for the frame last rendered: its projection then
    // shows the game's rule for that angle.
    bool renderedFovWritten = false;
    // The game's rule as this session's frames measure it (camera/fov_rule.h); a device reset
    // (a new resolution, perhaps) starts it again.
    FovScaleMeasurement fovMeasurement;
    bool fovScaleLogged = false;     // the measured rule is in this session's log
    bool enabled = false;            // the tool camera replaces the host's
    bool firstEnablePending = true;  // the first enable starts from the reset pose
};

// The field of view the player sees through the tool camera: the camera's own where the game is
// handed it (FOV Override on), else the one the game last rendered with, held to the tool's range.
float ShownFov(const CameraState& camera, bool fovOverride);

}  // namespace pexaro
