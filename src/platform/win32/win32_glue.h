// Windows-side entry points the platform layer hands to the system.
#pragma once
#include <windows.h>

namespace pexaro::win32 {

// The window procedure installed on the game window; forwards to the portable routing.
LRESULT CALLBACK ToolWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace pexaro::win32
