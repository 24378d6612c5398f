// The input records every layer shares: cursor, pad and key-held state, as plain types. Their one
// instance is part of the ToolState (app/tool_state.h), which hands them down. The window procedure,
// the frame driver, the camera detour and the overlay all read and write them on the host's
// main thread without locks; every flag is one byte, every number 32 bits.
#pragma once
#include <cstdint>

namespace pexaro {

struct CursorPoint {
    int32_t x = 0;
    int32_t y = 0;
    bool operator==(const CursorPoint&) const = default;
};

struct FrameInputState {
    CursorPoint lastCursor;
    bool lastHostCursorOff = false;
    CursorPoint savedUiCursor;
    int32_t windowWidth = 0;
    int32_t windowHeight = 0;
    bool uiCursorSaved = false;        // savedUiCursor holds a spot recorded with the overlay shown
    uint32_t skippedWritesLogged = 0;  // skippedHostWrites as the log last reported it
};

// Shaped like XINPUT_GAMEPAD / XINPUT_STATE so the Windows side can copy field by field.
struct PadButtons {
    static constexpr uint16_t DpadUp = 0x0001;
    static constexpr uint16_t DpadDown = 0x0002;
    static constexpr uint16_t LeftThumb = 0x0040;
    static constexpr uint16_t RightThumb = 0x0080;
    static constexpr uint16_t LeftShoulder = 0x0100;
    static constexpr uint16_t RightShoulder = 0x0200;
    static constexpr uint16_t A = 0x1000;
    static constexpr uint16_t B = 0x2000;
    static constexpr uint16_t X = 0x4000;
};

struct PadGamepad {
    uint16_t wButtons = 0;
    uint8_t bLeftTrigger = 0;
    uint8_t bRightTrigger = 0;
    int16_t sThumbLX = 0;
    int16_t sThumbLY = 0;
    int16_t sThumbRX = 0;
    int16_t sThumbRY = 0;
};

struct PadState {
    uint32_t dwPacketNumber = 0;
    PadGamepad Gamepad;
};

struct GamepadState {
    PadState current;
    PadState previous;
    bool connected = false;
};

// Key-held table indexed by virtual-key code 0..254; only codes 1..254 are ever set.
struct KeyStates {
    static constexpr int kCount = 255;
    uint8_t down[kCount] = {};
};

// The KEYS tab's rebinding. While `action` (an index of kHotkeyKeys) waits for its new key, the
// window procedure gives the next key press to it instead of to the hotkeys, and no key counts
// as held. `refused` is set when a key that never reaches the tool as a hotkey was pressed,
// `notAKey` holds the code of a key message that came from no keyboard key; the wait goes on.
struct KeyCapture {
    int32_t action = -1;
    bool refused = false;
    int32_t notAKey = 0;
    bool waiting() const { return action >= 0; }
};

// The held test the free camera's keyboard step uses: bound code at most 254 and marked down,
// and no rebinding waiting for a key.
inline bool IsHeld(int32_t binding, const KeyStates& keys, const KeyCapture& capture) {
    return binding >= 0 && binding <= 254 && keys.down[binding] == 1 && !capture.waiting();
}

}  // namespace pexaro
