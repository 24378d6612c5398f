#include "app/window_input.h"

#include "camera/free_camera.h"
#include "app/frame_driver.h"
#include "host/host_game.h"
#include "host/input_types.h"
#include "platform/platform.h"
#include "settings/tool_settings.h"
#include "tracks/track_player.h"

namespace pexaro {

namespace {

constexpr float kPausedGameSpeed = 0.01f;

bool IsTrackedKey(uintptr_t code) { return code >= 1 && code <= 254; }

}  // namespace

bool IsFreshPress(int32_t binding, uintptr_t code) {
    if (binding < 0 || static_cast<uintptr_t>(binding) != code) return false;
    return binding > 254 || keyStates.down[binding] == 0;
}

void OnHotkeyDown(uintptr_t code) {
    if (code == 0 || code > 255) return;

    if (IsFreshPress(hotkeys.ToggleUI, code)) {
        overlayFlags.uiVisible = !overlayFlags.uiVisible;
        // Mouse look has been dragging the cursor around; give the overlay back the spot it was
        // left at. Before the overlay was ever shown there is no such spot.
        if (overlayFlags.uiVisible && overlayFlags.cameraEnabled && HasSavedUiCursor()) {
            platform::SetCursor(frameInput.savedUiCursor.x, frameInput.savedUiCursor.y);
        }
    }

    if (!trackPlayer.playing) {
        if (IsFreshPress(hotkeys.ToggleCamera, code)) {
            if (overlayFlags.firstEnablePending) {
                freeCamera.Reset();
                overlayFlags.firstEnablePending = false;
            }
            overlayFlags.cameraEnabled = !overlayFlags.cameraEnabled;
        }
        if (IsFreshPress(hotkeys.PauseGame, code)) {
            // Any speed other than exactly normal (a slow-motion value too) goes back to normal.
            *host.gameSpeed = *host.gameSpeed == 1.0f ? kPausedGameSpeed : 1.0f;
        }
        // With the overlay shown these keys may be typed into its fields.
        if (!overlayFlags.uiVisible) {
            if (IsFreshPress(hotkeys.AddCameraNode, code)) trackPlayer.addNode();
            if (IsFreshPress(hotkeys.PlayTrack, code)) trackPlayer.play();
        }
    }

    if (IsFreshPress(hotkeys.StopTrack, code)) trackPlayer.stop();

    if (IsFreshPress(hotkeys.ToggleMouseInput, code)) {
        toolSettings.useMouseToRotate = !toolSettings.useMouseToRotate;
        SaveUseMouseToRotate();
    }

    if (IsFreshPress(hotkeys.ToggleHUD, code)) hudVisible = hudVisible == 0 ? 1 : 0;

    // Marked last so that every test above still saw the key as up on its first key-down.
    if (IsTrackedKey(code)) keyStates.down[code] = 1;
}

intptr_t ToolWindowMessage(void* window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (overlayFlags.uiVisible && platform::OverlayWndProcHandler(window, message, wParam, lParam) != 0) return 1;
    if (message == kWmKeyDown) {
        OnHotkeyDown(wParam);
    } else if (message == kWmKeyUp && IsTrackedKey(wParam)) {
        keyStates.down[wParam] = 0;
    }
    // The host keeps seeing every key, the tool's hotkeys included.
    return platform::CallPreviousWindowProc(window, message, wParam, lParam);
}

}  // namespace pexaro
