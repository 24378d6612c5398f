// The game window's procedure: messages to the overlay while it is shown, the single-press
// hotkeys, the key-held table, and everything handed on to the host's own procedure. The
// platform's window procedure calls ToolWindowProc, which fetches the tool state once.
#pragma once
#include <cstdint>

namespace pexaro {

struct ToolState;

inline constexpr uint32_t kWmKeyDown = 0x0100;
inline constexpr uint32_t kWmKeyUp = 0x0101;
inline constexpr uint32_t kWmSysKeyDown = 0x0104;
inline constexpr uint32_t kWmSysKeyUp = 0x0105;

// The way in from the window: the tool state fetched once and handed to ToolWindowMessage.
intptr_t ToolWindowProc(void* window, uint32_t message, uintptr_t wParam, intptr_t lParam);

intptr_t ToolWindowMessage(ToolState& tool, void* window, uint32_t message, uintptr_t wParam, intptr_t lParam);

// The key-down dispatch of every single-press hotkey, for one virtual-key code.
void OnHotkeyDown(ToolState& tool, uintptr_t code);

// The key-down of a rebinding that waits for its key (the KEYS tab): Escape cancels it, F10
// and Alt, and codes that are no keyboard key (IsKeyboardKey), are refused and it keeps
// waiting, any other key from 1 to 254 becomes the binding and is written to the settings
// file. No hotkey fires for it.
void OnCaptureKeyDown(ToolState& tool, uintptr_t code);

}  // namespace pexaro
