#include "camera/free_camera.h"

#include <bit>
#include <cmath>
#include <cstdint>

#include "camera/view_output.h"
#include "host/host_game.h"
#include "host/input_types.h"
#include "settings/tool_settings.h"

namespace pexaro {

namespace {

// Per-frame amounts scale with the host's frame time, read fresh: it changes every frame.
float FrameTime() { return *host.frameTime; }

// The XInput dead zones and trigger threshold.
constexpr double kLeftStickDeadZone = 7849;
constexpr double kRightStickDeadZone = 8689;
constexpr int kTriggerThreshold = 30;

// Squares summed in single precision, the root taken in double, as the dead-zone test expects.
double StickMagnitude(int16_t x, int16_t y) {
    const float fx = x;
    const float fy = y;
    const float sumSq = fx * fx + fy * fy;
    return std::sqrt(static_cast<double>(sumSq));
}

float TriggerAmount(uint8_t value) { return value > kTriggerThreshold ? static_cast<float>(value) / 10000.0f : 0.0f; }

void AddScaled(Float3& p, float scale, const float axis[4]) {
    p.x += scale * axis[0];
    p.y += scale * axis[1];
    p.z += scale * axis[2];
}

// A step that would take the position or orientation out of the finite floats is not taken:
// the camera stays where it was instead of handing the host a view it cannot recover from.
void MoveIfFinite(Float3& position, Float3 moved) {
    if (IsFinite(moved)) position = moved;
}

void TurnIfFinite(Quaternion& orientation, const Quaternion& turned) {
    if (IsFinite(turned)) orientation = turned;
}

}  // namespace

void FreeCamera::Move(float right, float backward, CameraMode mode) {
    if (right == 0.0f && backward == 0.0f) {
        return;
    }
    Float3 moved = position;
    if (ModeRow(mode).looksAtCar) {
        // The view ignores the orientation here, so movement follows the world axes.
        moved.x += right;
        moved.y += backward;
        MoveIfFinite(position, moved);
        return;
    }
    // Axes from the orientation itself: `world` may be stale between steps.
    const Matrix4 axes = CameraWorldMatrix(orientation, {});
    if (backward != 0.0f) {
        AddScaled(moved, -backward, axes.m[2]);
    }
    if (right != 0.0f) {
        AddScaled(moved, right, axes.m[0]);
    }
    MoveIfFinite(position, moved);
}

void FreeCamera::Lift(float amount) {
    Float3 moved = position;
    moved.z += amount;
    MoveIfFinite(position, moved);
}

void FreeCamera::Rotate(float yaw, float pitch, bool rebuild, float rotationSpeed) {
    const float k = rotationSpeed * 0.0001f;
    const Quaternion p = QuaternionFromAxisAngle({1, 0, 0}, k * pitch);
    const Quaternion y = QuaternionFromAxisAngle({0, 0, 1}, k * yaw);
    // Pitch about the camera's own X axis, yaw about the world (or car) Z axis.
    TurnIfFinite(orientation, QuaternionNormalize(QuaternionMultiply(QuaternionMultiply(p, orientation), y)));
    if (rebuild) {
        RebuildWorld();
    }
}

void FreeCamera::Roll(float angle) {
    // About the viewing axis reversed, so a positive angle raises the camera's right side.
    TurnIfFinite(orientation,
                 QuaternionNormalize(QuaternionMultiply(QuaternionFromAxisAngle({0, 0, -1}, angle), orientation)));
}

void FreeCamera::StepFov(bool increase, bool decrease, float fovSpeed) {
    const float d = FrameTime() * fovSpeed * 10.0f;
    if (increase) {
        fov += d;
    }
    if (decrease) {
        fov -= d;
    }
    fov = LimitFov(fov);  // on every call, so a value put in by SetPose comes back into range
}

void FreeCamera::RebuildWorld() { world = CameraWorldMatrix(orientation, position); }

void FreeCamera::SetPose(Float3 newPosition, const Quaternion& newOrientation, float newFov) {
    // Poses come from track nodes, which a file can fill with any finite value: the camera takes
    // a unit rotation, a field of view in its own range, and keeps its place for a position that
    // is not finite.
    MoveIfFinite(position, newPosition);
    orientation = PoseRotation(newOrientation);
    fov = LimitFov(newFov);
    RebuildWorld();
}

void FreeCamera::Reset(CameraMode mode, const Matrix4& gameCameraWorld) {
    const float halfPi = std::bit_cast<float>(0x3FC90FDBu);
    const Quaternion a = QuaternionFromAxisAngle({-1, 0, 0}, halfPi);
    const Quaternion b = QuaternionFromAxisAngle({0, 0, -1}, halfPi);
    // Looking along +X with world +Z up; stored as computed, without renormalising.
    orientation = QuaternionMultiply(a, b);
    if (ModeRow(mode).carRelative) {
        position = {-7.0f, 0.0f, 1.0f};  // behind the car and a unit above its origin
    } else {
        position = {gameCameraWorld.m[3][0], gameCameraWorld.m[3][1], gameCameraWorld.m[3][2]};
    }
    RebuildWorld();
}

void FreeCamera::UpdateFromKeyboard(const CameraControls& controls) {
    const ToolSettings& settings = controls.settings;
    const HotkeyBindings& hotkeys = controls.bindings;
    const auto held = [&controls](int32_t binding) { return IsHeld(binding, controls.keys, controls.capture); };
    const float s = FrameTime() * settings.moveSpeed;

    // Where both keys of a pair are held, the later test wins.
    float right = 0.0f;
    if (held(hotkeys.MoveCameraLeft)) {
        right = -s;
    }
    if (held(hotkeys.MoveCameraRight)) {
        right = s;
    }
    float backward = 0.0f;
    if (held(hotkeys.MoveCameraForward)) {
        backward = -s;
    }
    if (held(hotkeys.MoveCameraBackward)) {
        backward = s;
    }
    Move(right, backward, controls.mode);

    if (held(hotkeys.MoveCameraUp)) {
        Lift(s);
    }
    if (held(hotkeys.MoveCameraDown)) {
        Lift(-s);
    }

    // Rotation keys turn by a fixed amount per frame, like four pixels of mouse movement.
    float yaw = 0.0f;
    if (held(hotkeys.RotateCameraLeft)) {
        yaw = -4.0f;
    }
    if (held(hotkeys.RotateCameraRight)) {
        yaw += 4.0f;
    }
    float pitch = 0.0f;
    if (held(hotkeys.RotateCameraUp)) {
        pitch = -4.0f;
    }
    if (held(hotkeys.RotateCameraDown)) {
        pitch += 4.0f;
    }
    if (yaw != 0.0f || pitch != 0.0f) {
        Rotate(yaw, pitch, false, settings.rotationSpeed);
    }

    const float r = FrameTime() * settings.rollSpeed / 10.0f;
    float angle = 0.0f;
    if (held(hotkeys.RollCameraLeft)) {
        angle = r;
    }
    if (held(hotkeys.RollCameraRight)) {
        angle = -r;
    }
    if (angle != 0.0f) {
        Roll(angle);
    }

    StepFov(held(hotkeys.IncreaseFOV), held(hotkeys.DecreaseFOV), settings.fovSpeed);
    RebuildWorld();
}

void FreeCamera::UpdateFromGamepad(const CameraControls& controls) {
    const ToolSettings& settings = controls.settings;
    if (!controls.pad.connected || settings.ignoreGamepad) {
        return;
    }
    const PadGamepad& pad = controls.pad.current.Gamepad;
    const float s = FrameTime() * settings.moveSpeed;

    // Radial dead zone; values beyond it are used as they are, not rescaled.
    float right = 0.0f;
    float backward = 0.0f;
    if (StickMagnitude(pad.sThumbLX, pad.sThumbLY) > kLeftStickDeadZone) {
        right = static_cast<float>(pad.sThumbLX) / 100000.0f * s;
        backward = -static_cast<float>(pad.sThumbLY) / 100000.0f * s;
    }
    Move(right, backward, controls.mode);

    Lift((TriggerAmount(pad.bRightTrigger) - TriggerAmount(pad.bLeftTrigger)) * FrameTime() * settings.moveSpeed *
         20.0f);

    float yaw = 0.0f;
    float pitch = 0.0f;
    if (StickMagnitude(pad.sThumbRX, pad.sThumbRY) > kRightStickDeadZone) {
        yaw = -static_cast<float>(pad.sThumbRX) / 3000.0f;
        pitch = static_cast<float>(pad.sThumbRY) / 3000.0f;
        if (settings.gamepadInvert) {
            pitch = -pitch;
        }
    }
    Rotate(yaw, pitch, false, settings.rotationSpeed);

    const float r = FrameTime() * settings.rollSpeed / 10.0f;
    float angle = 0.0f;
    if (pad.wButtons & PadButtons::LeftShoulder) {
        angle = r;
    }
    if (pad.wButtons & PadButtons::RightShoulder) {
        angle = -r;
    }
    if (angle != 0.0f) {
        Roll(angle);
    }

    const bool increase = pad.wButtons & (PadButtons::DpadDown | PadButtons::RightThumb);
    const bool decrease = pad.wButtons & (PadButtons::DpadUp | PadButtons::LeftThumb);
    StepFov(increase, decrease, settings.fovSpeed);
    RebuildWorld();
}

float ShownFov(const CameraState& camera, bool fovOverride) {
    if (fovOverride || !camera.renderedViewSeen) return camera.freeCamera.fov;
    return LimitFov(camera.renderedFov);
}

}  // namespace pexaro
