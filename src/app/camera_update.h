// The camera step of each frame, which chooses between the free camera and track playback:
// the camera-update detour's logic and the playback step that applies what playback computed.
#pragma once

#include "camera/free_camera.h"
#include "platform/platform.h"
#include "tracks/track_player.h"
#include "ui/scene_path.h"

namespace pexaro {

struct ToolState;

// A copy of the track camera whose world is replaced by the view under `mode`, about the car pose
// `target` for the modes that use it.
TrackCamera PlaybackView(const TrackPlayer& player, CameraMode mode, const Matrix4* target);

// The host's own camera-update function, reached through the trampoline on Windows.
using CameraUpdateFn = void* (*)(void* camera, float* view, float value, void* context);

// The camera-update detour's logic: `callHost(camera, view, value, context)` runs the host's own
// function and its result is returned unchanged.
void* CameraUpdate(ToolState& tool, void* camera, float* view, float value, CameraUpdateFn callHost, void* context);

// One frame of playback over the host's frame time: the game speed playback asks for goes to
// the host, and the free camera takes the last pose when the track ends.
void StepPlayback(ToolState& tool);

// The picture the game drew this frame, for the track drawn into it: the view and field of view
// the host rendered with (`camera`), the projection the game set on the device and the back
// buffer's size (`device`), the car's pose `carPose` and the game's field-of-view rule
// `fovScale` for the tool's own projection. Invalid until the host has rendered.
ScenePathView RenderedSceneView(const CameraState& camera, const platform::DeviceFrame& device, const Matrix4& carPose,
                                float fovScale);

// Whether the frame just drawn can tell the game's field-of-view rule: the tool wrote the angle
// it rendered with, and the rule is not known yet this session.
bool WantsFovMeasurement(const CameraState& camera);
// Takes that frame's projection into the measurement; once it settles, the rule goes to
// Pexaro.log and, when it differs from what `settings` holds, into them and the settings file.
void MeasureFovScale(CameraState& camera, const platform::DeviceFrame& device, ToolSettings& settings,
                     const SettingsFile& settingsFile);

}  // namespace pexaro
