#include "host/tool_state.h"

namespace pexaro {

OverlayFlags overlayFlags;
FrameInputState frameInput;
GamepadState gamepadState;
KeyStates keyStates;
KeyCapture keyCapture;
uint8_t hudVisible = 1;
uint32_t skippedHostWrites = 0;

bool IsHeld(int32_t binding) {
    return binding >= 0 && binding <= 254 && keyStates.down[binding] == 1 && !keyCapture.waiting();
}

void ResetToolState() {
    overlayFlags = OverlayFlags{};
    frameInput = FrameInputState{};
    gamepadState = GamepadState{};
    keyStates = KeyStates{};
    keyCapture = KeyCapture{};
    hudVisible = 1;
    skippedHostWrites = 0;
}

}  // namespace pexaro
