#include "app/frame_driver.h"

#include "app/actions.h"
#include "app/camera_update.h"
#include "app/tool_state.h"
#include "app/window_input.h"
#include "camera/free_camera.h"
#include "host/host_game.h"
#include "host/input_types.h"
#include "platform/log.h"
#include "platform/platform.h"
#include "settings/tool_settings.h"
#include "tracks/track_autosave.h"
#include "tracks/track_files.h"
#include "tracks/track_player.h"
#include "tracks/track_recording.h"
#include "ui/overlay.h"
#include "ui/overlay_ui.h"

namespace pexaro {

namespace {

bool IsAtWindowEdge(const FrameInputState& input, CursorPoint p) {
    return p.x == 0 || p.x >= input.windowWidth - 1 || p.y == 0 || p.y >= input.windowHeight - 1;
}

float CursorDelta(int32_t from, int32_t to) { return static_cast<float>(static_cast<int64_t>(from) - to); }

// When the host's cursor byte switches between zero and non-zero the host may have moved the
// cursor itself, so the measurement restarts from where the cursor is now.
void MouseLook(ToolState& tool) {
    FrameInputState& input = tool.frameInput;
    const bool off = *host.cursorFlag == 0;
    if (off != input.lastHostCursorOff) {
        input.lastCursor = platform::GetCursor();
        input.lastHostCursorOff = off;
    }
    const CursorPoint cur = platform::GetCursor();
    tool.cameraState.freeCamera.Rotate(CursorDelta(input.lastCursor.x, cur.x), CursorDelta(input.lastCursor.y, cur.y),
                                       true, tool.toolSettings.rotationSpeed);
    input.lastCursor = cur;
    // Keeps the cursor off the edges so the mouse can keep turning. Screen coordinates against the
    // window's size: the centre is the window's own only for a window at the screen origin.
    if (IsAtWindowEdge(input, cur)) {
        const CursorPoint centre{input.windowWidth / 2, input.windowHeight / 2};
        platform::SetCursor(centre.x, centre.y);
        input.lastCursor = centre;
    }
}

}  // namespace

CameraControls ToolCameraControls(ToolState& tool) {
    return {tool.toolSettings, tool.hotkeys, tool.keyStates, tool.keyCapture, tool.gamepadState, tool.cameraState.mode};
}

namespace {

void StepCamera(ToolState& tool) {
    FreeCamera& freeCamera = tool.cameraState.freeCamera;
    const bool uiVisible = tool.overlayState.flags.uiVisible;
    if (!tool.cameraState.enabled) {
        tool.frameInput.lastCursor = platform::GetCursor();
        return;
    }
    const CameraControls controls = ToolCameraControls(tool);
    if (tool.trackDocument.tracks.playing) {
        StepPlayback(tool);
    } else if (!uiVisible) {
        freeCamera.UpdateFromKeyboard(controls);
    }
    // Uses the pad as polled at the end of the previous frame.
    freeCamera.UpdateFromGamepad(controls);
    if (!uiVisible && tool.toolSettings.useMouseToRotate) {
        MouseLook(tool);
    } else {
        // Following the cursor while mouse look is off means switching it on causes no jump.
        tool.frameInput.lastCursor = platform::GetCursor();
    }
}

void PollPad(GamepadState& pad) {
    pad.previous = pad.current;
    pad.current = PadState{};
    pad.connected = platform::PollGamepad(&pad.current);
    if (!pad.connected) pad.current = PadState{};
}

// The skipped host writes reach the log at the 1st, 10th, 100th... so a value stuck at NaN shows
// without flooding it.
void LogSkippedWrites(uint32_t skipped, FrameInputState& input) {
    const uint32_t logged = input.skippedWritesLogged;
    if (skipped == logged) return;
    for (uint64_t mark = 1; mark <= skipped; mark *= 10) {
        if (mark > logged) {
            Log("camera: %u writes to the game skipped so far (a value was not a finite number)",
                static_cast<unsigned>(skipped));
            break;
        }
    }
    input.skippedWritesLogged = skipped;
}

// A frame that draws no track into the picture.
const ScenePathView kNoScene;

// Before the overlay's backends start on the window, so its messages reach the tool from the
// first frame on.
void HookGameWindow(ToolState& tool) {
    if (tool.windowHooked) return;
    void* window = host.window ? *host.window : nullptr;
    if (!platform::InstallWindowProc(window, ToolWindowProc))
        Log("overlay: the game window's procedure could not be replaced: no keys or mouse for the tool");
    for (const char* folder : {kToolFolder, kTracksFolder}) {
        if (platform::MakeDirectory(folder) == platform::MakeDirectoryResult::Failed)
            Log("overlay: could not make the folder %s", folder);
    }
    tool.windowHooked = true;
}

}  // namespace

void SetupToolOverlay(ToolState& tool, void* device) {
    HookGameWindow(tool);
    SetupOverlay(ToolOverlayContext(tool), device);
}

void RunButtonActions(ToolState& tool) {
    OverlayRequests& requests = tool.overlayState.requests;
    const OverlayContext context = ToolOverlayContext(tool);
    // In the order they were posted: an edit after an action sees what the action did.
    for (int32_t i = 0; i < requests.count; ++i) {
        OverlayRequest& request = requests.items[i];
        if (!RunOverlayRequest(context, request)) RunAction(tool, request.action, ActionSource::Button);
        request.edit = TrackEdit{};
    }
    requests.count = 0;
}

int32_t EndSceneStep(ToolState& tool, void* device, EndSceneFn callHost, void* context) {
    // Built once for the frame: the set-up and the drawing take the same records.
    const OverlayContext overlay = ToolOverlayContext(tool);
    HookGameWindow(tool);
    SetupOverlay(overlay, device);
    const OverlayFlags& flags = tool.overlayState.flags;
    const ToolSettings& settings = tool.toolSettings;
    CameraState& camera = tool.cameraState;
    TrackRecorder& recorder = tool.trackRecorder;
    // A set-up that could not build the overlay leaves nothing to draw with, and a lost device
    // (or one whose Reset failed) takes no drawing until the host has reset it.
    // A running recording shows its mark even with the overlay hidden, unless the settings hide it.
    const bool draw = (flags.uiVisible || (recorder.active && settings.showRecordingMark)) && flags.overlayReady &&
                      platform::OverlayDeviceReady(device);
    const bool drawScene = draw && flags.uiVisible && ScenePathShown(settings, tool.trackDocument.tracks);
    // The device is read only for a frame that draws the track into the picture or can tell the
    // game's field-of-view rule.
    const bool measure = WantsFovMeasurement(camera);
    platform::DeviceFrame deviceFrame;
    if (drawScene || measure) deviceFrame = platform::ReadDeviceFrame(device);
    if (measure) MeasureFovScale(camera, deviceFrame, tool.toolSettings, tool.settingsFile);
    if (draw) {
        // A track in Attach to car mode is drawn about the car as the car-relative modes last
        // read it (each frame while the camera is in one): the car is read nowhere else.
        DrawOverlayFrame(overlay, drawScene
                                      ? RenderedSceneView(camera, deviceFrame, camera.carTarget, settings.fovScale)
                                      : kNoScene);
    }
    // What the buttons asked for, before the camera and recording steps, as when they ran mid-draw.
    RunButtonActions(tool);
    StepCamera(tool);
    StepRecording(recorder, camera, tool.trackDocument.tracks, settings, *host.frameTime, *host.gameSpeed);
    PollPad(tool.gamepadState);
    RunPadActions(tool);
    LogSkippedWrites(tool.skippedHostWrites, tool.frameInput);
    FinishRecording(recorder, tool.trackDocument);
    // After every edit of this frame is recorded; the writing happens on the background thread.
    AutosaveTracks(tool.trackAutosave, tool.trackDocument.history, platform::MonotonicMs());
    if (flags.uiVisible) {
        // The camera step has just brought lastCursor to where the cursor is now.
        tool.frameInput.savedUiCursor = tool.frameInput.lastCursor;
        tool.frameInput.uiCursorSaved = true;
    }
    return callHost(device, context);
}

int32_t ResetStep(ToolState& tool, void* device, void* params, ResetFn callHost, void* context) {
    // Nothing of the overlay's may stay in the device's default pool, or the real Reset fails.
    // The rest of the overlay outlives the reset: rebuilding the GUI context would lose every
    // window's state but its place, for no gain.
    ReleaseOverlayDeviceObjects(tool.overlayState);
    // A reset may bring another resolution, and with it another rule for a horizontal angle.
    tool.cameraState.fovMeasurement = {};
    return callHost(device, params, context);
}

}  // namespace pexaro
