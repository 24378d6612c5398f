// The per-frame work done inside the device's EndScene, and the overlay tear-down before a
// device reset. The Windows glue wraps these two in the real detours and hands in the
// trampolines as the host calls.
#pragma once
#include <cstdint>

#include "camera/free_camera.h"

namespace pexaro {

struct ToolState;

// The host's own EndScene and Reset, reached through the trampolines; `context` is passed back.
using EndSceneFn = int32_t (*)(void* device, void* context);
using ResetFn = int32_t (*)(void* device, void* params, void* context);

// Overlay, camera steps, gamepad poll and pad buttons, then the host's EndScene; returns its result.
int32_t EndSceneStep(ToolState& tool, void* device, EndSceneFn callHost, void* context);

// The overlay set up for `device` (SetupOverlay); the first time also installs the window
// procedure and makes the tool's folders, once per process whatever devices follow.
void SetupToolOverlay(ToolState& tool, void* device);

// Runs the actions the overlay's buttons posted this frame, in their order, as buttons do
// (RunAction); the frame step does it right after the overlay frame.
void RunButtonActions(ToolState& tool);

// Releases the overlay's default-pool device objects (the overlay itself stays), then runs
// the host's Reset; returns its result.
int32_t ResetStep(ToolState& tool, void* device, void* params, ResetFn callHost, void* context);

// What the free camera's control steps read, from the tool state: the settings, bindings, keys,
// the KEYS tab's rebinding, the pad and the camera mode.
CameraControls ToolCameraControls(ToolState& tool);

}  // namespace pexaro
