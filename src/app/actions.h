// Every single-press action of the tool (Action, settings/tool_settings.h), once: its hotkey, its
// pad button and when it may run. The keyboard, the pad and the overlay's buttons all go through
// RunAction.
#pragma once
#include <cstdint>
#include <span>

#include "settings/tool_settings.h"
#include "ui/overlay_context.h"

namespace pexaro {

struct ToolState;

enum class ActionSource { Key, Pad, Button };

struct ActionRow {
    Action action;
    int32_t HotkeyBindings::*key;  // the binding that fires it, or null
    uint16_t padButton;            // the PadButtons bit that fires it, or 0
    bool keyWaitsForPlayback;      // its key does nothing while a track plays
    bool keyTypedInOverlay;        // its key does nothing while the overlay is shown: it may be typed there
    int32_t keyOrder;              // its place among the actions one key-down fires (0 first)
    void (*run)(ToolState& tool);
};

// In the order a pad frame runs them when one poll fires several; a key-down runs them by keyOrder.
extern const std::span<const ActionRow> kActions;
// The rows the pad fires, in that order: what the KEYS tab lists for the pad.
extern const std::span<const PadActionButton> kPadActions;

// Runs `action` as `source` asks for it, after that source's rules; false when they held it back.
bool RunAction(ToolState& tool, Action action, ActionSource source);

// Key-down of `code`: every action whose binding this is, as a fresh press.
void RunKeyActions(ToolState& tool, uintptr_t code);

// Every pad button pressed since the previous poll (nothing while the pad is ignored).
void RunPadActions(ToolState& tool);

// The code is the binding and the key was not already down in `keys` (so auto-repeat does not
// fire); a binding above 254 has no held state and fires on every key-down of its code.
bool IsFreshPress(int32_t binding, uintptr_t code, const KeyStates& keys);

}  // namespace pexaro
