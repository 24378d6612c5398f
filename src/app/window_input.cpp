#include "app/window_input.h"

#include "app/actions.h"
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

void OnHotkeyDown(ToolState& tool, uintptr_t code) {
    if (code == 0 || code > 255) return;
    RunKeyActions(tool, code);
    // Marked last so that every test above still saw the key as up on its first key-down.
    if (IsTrackedKey(code)) tool.keyStates.down[code] = 1;
}

void OnCaptureKeyDown(ToolState& tool, uintptr_t code) {
    KeyCapture& capture = tool.keyCapture;
    if (!capture.waiting() || code == 0 || code > 254) return;
    if (code == kEscape) {
        capture = KeyCapture{};
    } else if (IsSystemKey(static_cast<int32_t>(code))) {
        capture.refused = true;
        capture.notAKey = 0;
    } else if (!IsKeyboardKey(static_cast<int32_t>(code))) {
        capture.refused = false;
        capture.notAKey = static_cast<int32_t>(code);
    } else {
        const auto action = static_cast<std::size_t>(capture.action);
        capture = KeyCapture{};
        SetHotkey(tool.settingsFile, tool.hotkeys, tool.unknownHotkeyNames, action, static_cast<int32_t>(code));
    }
    // Marked held, so the auto-repeat of the key just taken is no fresh press of what it now binds.
    tool.keyStates.down[code] = 1;
}

intptr_t ToolWindowProc(void* window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    return ToolWindowMessage(Tool(), window, message, wParam, lParam);
}

intptr_t ToolWindowMessage(ToolState& tool, void* window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    KeyCapture& capture = tool.keyCapture;
    if (tool.overlayState.flags.uiVisible && platform::OverlayWndProcHandler(window, message, wParam, lParam) != 0)
        return 1;
    if (message == kWmKeyDown) {
        if (capture.waiting()) {
            OnCaptureKeyDown(tool, wParam);
        } else {
            OnHotkeyDown(tool, wParam);
        }
    } else if (message == kWmSysKeyDown && capture.waiting()) {
        capture.refused = true;  // F10, or a key with Alt held
        capture.notAKey = 0;
    } else if (message == kWmKeyUp && IsTrackedKey(wParam)) {
        tool.keyStates.down[wParam] = 0;
    }
    // The host keeps seeing every key, the tool's hotkeys included.
    return platform::CallPreviousWindowProc(window, message, wParam, lParam);
}

}  // namespace pexaro
