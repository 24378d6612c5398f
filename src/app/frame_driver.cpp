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

bool IsAtWindowEdge(CursorPoint p) {
    return p.x == 0 || p.x >= frameInput.windowWidth - 1 || p.y == 0 || p.y >= frameInput.windowHeight - 1;
}

float CursorDelta(int32_t from, int32_t to) { return static_cast<float>(static_cast<int64_t>(from) - to); }

// When the host's cursor byte switches between zero and non-zero the host may have moved the
// cursor itself, so the measurement restarts from where the cursor is now.
void MouseLook() {
    const bool off = *host.cursorFlag == 0;
    if (off != frameInput.lastHostCursorOff) {
        frameInput.lastCursor = platform::GetCursor();
        frameInput.lastHostCursorOff = off;
    }
    const CursorPoint cur = platform::GetCursor();
    freeCamera.Rotate(CursorDelta(frameInput.lastCursor.x, cur.x), CursorDelta(frameInput.lastCursor.y, cur.y), true,
                      toolSettings.rotationSpeed);
    frameInput.lastCursor = cur;
    // Keeps the cursor off the edges so the mouse can keep turning. Screen coordinates against the
    // window's size: the centre is the window's own only for a window at the screen origin.
    if (IsAtWindowEdge(cur)) {
        const CursorPoint centre{frameInput.windowWidth / 2, frameInput.windowHeight / 2};
        platform::SetCursor(centre.x, centre.y);
        frameInput.lastCursor = centre;
    }
}

}  // namespace

CameraControls ToolCameraControls() { return {toolSettings, hotkeys, keyStates, keyCapture, gamepadState, cameraMode}; }

namespace {

void StepCamera() {
    if (!cameraState.enabled) {
        frameInput.lastCursor = platform::GetCursor();
        return;
    }
    const CameraControls controls = ToolCameraControls();
    if (trackPlayer.playing) {
        StepPlayback();
    } else if (!overlayFlags.uiVisible) {
        freeCamera.UpdateFromKeyboard(controls);
    }
    // Uses the pad as polled at the end of the previous frame.
    freeCamera.UpdateFromGamepad(controls);
    if (!overlayFlags.uiVisible && toolSettings.useMouseToRotate) {
        MouseLook();
    } else {
        // Following the cursor while mouse look is off means switching it on causes no jump.
        frameInput.lastCursor = platform::GetCursor();
    }
}

void PollPad() {
    gamepadState.previous = gamepadState.current;
    gamepadState.current = PadState{};
    gamepadState.connected = platform::PollGamepad(&gamepadState.current);
    if (!gamepadState.connected) gamepadState.current = PadState{};
}

// The skipped host writes reach the log at the 1st, 10th, 100th... so a value stuck at NaN shows
// without flooding it.
void LogSkippedWrites() {
    const uint32_t skipped = skippedHostWrites;
    const uint32_t logged = frameInput.skippedWritesLogged;
    if (skipped == logged) return;
    for (uint64_t mark = 1; mark <= skipped; mark *= 10) {
        if (mark > logged) {
            Log("camera: %u writes to the game skipped so far (a value was not a finite number)",
                static_cast<unsigned>(skipped));
            break;
        }
    }
    frameInput.skippedWritesLogged = skipped;
}

// A frame that draws no track into the picture.
const ScenePathView kNoScene;

// Before the overlay's backends start on the window, so its messages reach the tool from the
// first frame on.
void HookGameWindow() {
    if (toolState.windowHooked) return;
    void* window = host.window ? *host.window : nullptr;
    if (!platform::InstallWindowProc(window, ToolWindowMessage))
        Log("overlay: the game window's procedure could not be replaced: no keys or mouse for the tool");
    for (const char* folder : {kToolFolder, kTracksFolder}) {
        if (platform::MakeDirectory(folder) == platform::MakeDirectoryResult::Failed)
            Log("overlay: could not make the folder %s", folder);
    }
    toolState.windowHooked = true;
}

}  // namespace

void SetupToolOverlay(void* device) {
    HookGameWindow();
    SetupOverlay(ToolOverlayContext(), device);
}

void RunButtonActions() {
    OverlayRequests& requests = overlayState.requests;
    // In the order they were posted: an edit after an action sees what the action did.
    for (int32_t i = 0; i < requests.count; ++i) {
        OverlayRequest& request = requests.items[i];
        if (!RunOverlayRequest(ToolOverlayContext(), request)) RunAction(request.action, ActionSource::Button);
        request.edit = TrackEdit{};
    }
    requests.count = 0;
}

int32_t EndSceneStep(void* device, EndSceneFn callHost, void* context) {
    SetupToolOverlay(device);
    const OverlayContext& overlay = ToolOverlayContext();
    // A set-up that could not build the overlay leaves nothing to draw with, and a lost device
    // (or one whose Reset failed) takes no drawing until the host has reset it.
    // A running recording shows its mark even with the overlay hidden, unless the settings hide it.
    const bool draw = (overlayFlags.uiVisible || (trackRecorder.active && toolSettings.showRecordingMark)) &&
                      overlayFlags.overlayReady && platform::OverlayDeviceReady(device);
    const bool drawScene = draw && overlayFlags.uiVisible && ScenePathShown(toolSettings, trackPlayer);
    // The device is read only for a frame that draws the track into the picture or can tell the
    // game's field-of-view rule.
    const bool measure = WantsFovMeasurement(cameraState);
    platform::DeviceFrame deviceFrame;
    if (drawScene || measure) deviceFrame = platform::ReadDeviceFrame(device);
    if (measure) MeasureFovScale(cameraState, deviceFrame, toolSettings, settingsFile);
    if (draw) {
        // A track in Attach to car mode is drawn about the car as the car-relative modes last
        // read it (each frame while the camera is in one): the car is read nowhere else.
        DrawOverlayFrame(
            overlay,
            drawScene ? RenderedSceneView(cameraState, deviceFrame, CarTargetMatrix, toolSettings.fovScale) : kNoScene);
    }
    // What the buttons asked for, before the camera and recording steps, as when they ran mid-draw.
    RunButtonActions();
    StepCamera();
    StepRecording(trackRecorder, cameraState, trackPlayer, toolSettings, *host.frameTime, *host.gameSpeed);
    PollPad();
    RunPadActions();
    LogSkippedWrites();
    FinishRecording(trackRecorder, trackDocument);
    // After every edit of this frame is recorded; the writing happens on the background thread.
    AutosaveTracks(trackAutosave, trackHistory, platform::MonotonicMs());
    if (overlayFlags.uiVisible) {
        // The camera step has just brought lastCursor to where the cursor is now.
        frameInput.savedUiCursor = frameInput.lastCursor;
        frameInput.uiCursorSaved = true;
    }
    return callHost(device, context);
}

int32_t ResetStep(void* device, void* params, ResetFn callHost, void* context) {
    // Nothing of the overlay's may stay in the device's default pool, or the real Reset fails.
    // The rest of the overlay outlives the reset: rebuilding the GUI context would lose every
    // window's state but its place, for no gain.
    ReleaseOverlayDeviceObjects(overlayState);
    // A reset may bring another resolution, and with it another rule for a horizontal angle.
    cameraState.fovMeasurement = {};
    return callHost(device, params, context);
}

bool HasSavedUiCursor() { return frameInput.uiCursorSaved; }

}  // namespace pexaro
