#include "app/window_input.h"

#include "app/actions.h"
#include "app/frame_driver.h"
#include "host/host_game.h"
#include "host/input_types.h"
#include "platform/platform.h"
#include "settings/tool_settings.h"
#include "tracks/track_player.h"
#include "ui/overlay.h"

namespace pexaro {

namespace {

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
