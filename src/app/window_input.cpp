#include "app/window_input.h"

#include "app/actions.h"
#include "app/frame_driver.h"
#include "app/tool_state.h"
#include "host/host_game.h"
#include "host/input_types.h"
#include "platform/platform.h"
#include "settings/key_names.h"
#include "settings/settings_file.h"
#include "settings/tool_settings.h"
#include "tracks/track_player.h"
#include "ui/overlay.h"

namespace pexaro {

namespace {

constexpr uintptr_t kEscape = 0x1B;

bool IsTrackedKey(uintptr_t code) { return code >= 1 && code <= 254; }

}  // namespace

bool IsFreshPress(int32_t binding, uintptr_t code) {
    if (binding < 0 || static_cast<uintptr_t>(binding) != code) return false;
    return binding > 254 || keyStates.down[binding] == 0;
}

void OnHotkeyDown(uintptr_t code) {
    if (code == 0 || code > 255) return;
    RunKeyActions(code);
    // Marked last so that every test above still saw the key as up on its first key-down.
    if (IsTrackedKey(code)) keyStates.down[code] = 1;
}

void OnCaptureKeyDown(uintptr_t code) {
    if (!keyCapture.waiting() || code == 0 || code > 254) return;
    if (code == kEscape) {
        keyCapture = KeyCapture{};
    } else if (IsSystemKey(static_cast<int32_t>(code))) {
        keyCapture.refused = true;
        keyCapture.notAKey = 0;
    } else if (!IsKeyboardKey(static_cast<int32_t>(code))) {
        keyCapture.refused = false;
        keyCapture.notAKey = static_cast<int32_t>(code);
    } else {
        const auto action = static_cast<std::size_t>(keyCapture.action);
        keyCapture = KeyCapture{};
        SetHotkey(settingsFile, hotkeys, unknownHotkeyNames, action, static_cast<int32_t>(code));
    }
    // Marked held, so the auto-repeat of the key just taken is no fresh press of what it now binds.
    keyStates.down[code] = 1;
}

intptr_t ToolWindowMessage(void* window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (overlayFlags.uiVisible && platform::OverlayWndProcHandler(window, message, wParam, lParam) != 0) return 1;
    if (message == kWmKeyDown) {
        if (keyCapture.waiting()) {
            OnCaptureKeyDown(wParam);
        } else {
            OnHotkeyDown(wParam);
        }
    } else if (message == kWmSysKeyDown && keyCapture.waiting()) {
        keyCapture.refused = true;  // F10, or a key with Alt held
        keyCapture.notAKey = 0;
    } else if (message == kWmKeyUp && IsTrackedKey(wParam)) {
        keyStates.down[wParam] = 0;
    }
    // The host keeps seeing every key, the tool's hotkeys included.
    return platform::CallPreviousWindowProc(window, message, wParam, lParam);
}

}  // namespace pexaro
