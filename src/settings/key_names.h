// Names for the keys a hotkey can be bound to, as the settings file and the KEYS tab write them.
// One name per Windows virtual-key code of a key that reaches the game window as a key message
// (plus F10 and Alt, which never do, so that a file naming them still reads as meant); a few
// common other spellings are accepted when reading. Names are matched without regard to case.
// The punctuation keys are named after what they show on a US keyboard.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace pexaro {

struct KeyName {
    const char* name;
    int32_t code;
};

// Every named key, one row per code, in ascending code order.
std::span<const KeyName> KeyNames();
// The other accepted spellings ("Esc", "PgUp", "Ctrl", ...), each for a code of KeyNames().
std::span<const KeyName> KeyNameAliases();

// The name of a code; nullptr for a code without one.
const char* KeyNameOf(int32_t code);
// The code of a name or alias, any case; nothing for anything else.
std::optional<int32_t> KeyCodeOf(std::string_view name);

// How a binding reads to a player: its name, "0x.." for a code without one, "none" for 0.
// Drawn every frame, so the text goes into the caller's buffer when it is not a name.
struct KeyLabelBuffer {
    char text[16];
};
const char* KeyLabel(int32_t code, KeyLabelBuffer& buffer);

// F10 and the Alt keys arrive as system key messages, which the tool does not take as hotkeys.
bool IsSystemKey(int32_t code);

// Whether a code is one Windows gives keyboard keys: a named key, or one of the few codes that
// keyboard makers assign to keys of their own (which keep no name). Mouse buttons (0x01, 0x02,
// 0x04 to 0x06), VK_PACKET (0xE7, characters typed by other programs), gamepad and reserved
// codes are not.
bool IsKeyboardKey(int32_t code);

}  // namespace pexaro
