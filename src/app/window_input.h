// The game window's procedure: messages to the overlay while it is shown, the single-press
// hotkeys, the key-held table, and everything handed on to the host's own procedure. The
// Windows glue wraps ToolWindowMessage in the real window procedure.
#pragma once
#include <cstdint>

namespace pexaro {

inline constexpr uint32_t kWmKeyDown = 0x0100;
inline constexpr uint32_t kWmKeyUp = 0x0101;
inline constexpr uint32_t kWmSysKeyDown = 0x0104;
inline constexpr uint32_t kWmSysKeyUp = 0x0105;

intptr_t ToolWindowMessage(void* window, uint32_t message, uintptr_t wParam, intptr_t lParam);

// The key-down dispatch of every single-press hotkey, for one virtual-key code.
void OnHotkeyDown(uintptr_t code);

// The key-down of a rebinding that waits for its key (the KEYS tab): Escape cancels it, F10
// and Alt, and codes that are no keyboard key (IsKeyboardKey), are refused and it keeps
// waiting, any other key from 1 to 254 becomes the binding and is written to the settings
// file. No hotkey fires for it.
void OnCaptureKeyDown(uintptr_t code);

// The code is the binding and the key was not already down (so auto-repeat does not fire);
// a binding above 254 has no held state and fires on every key-down of its code.
bool IsFreshPress(int32_t binding, uintptr_t code);

}  // namespace pexaro
