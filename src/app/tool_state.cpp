#include "host/input_types.h"

namespace pexaro {

OverlayFlags overlayFlags;
FrameInputState frameInput;
GamepadState gamepadState;
KeyStates keyStates;
uint8_t hudVisible = 1;

bool IsHeld(int32_t binding) {
    return binding >= 0 && binding <= 254 && keyStates.down[binding] == 1;
}

void ResetToolState() {
    overlayFlags = OverlayFlags{};
    frameInput = FrameInputState{};
    gamepadState = GamepadState{};
    keyStates = KeyStates{};
    hudVisible = 1;
}

}  // namespace pexaro
