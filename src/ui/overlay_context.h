// What the overlay draws and edits, handed to every step of it: the records it shows, const where
// it only shows them. The app builds one over its tool state each frame (ToolOverlayContext); the
// overlay names no record of its own accord.
#pragma once
#include <cstdint>
#include <span>

#include "camera/free_camera.h"
#include "host/input_types.h"
#include "settings/settings_file.h"
#include "settings/tool_settings.h"
#include "tracks/track_autosave.h"
#include "tracks/track_document.h"
#include "tracks/track_exchange.h"
#include "tracks/track_history.h"
#include "tracks/track_player.h"
#include "tracks/track_recording.h"
#include "ui/overlay.h"

namespace pexaro {

// A pad button that fires a single-press action, and the binding whose label names that action:
// the KEYS tab lists them under the pad's held controls. Taken from the app's action table.
struct PadActionButton {
    uint16_t padButton;  // a PadButtons bit
    int32_t HotkeyBindings::*key;
};

struct OverlayContext {
    SettingsFile& settingsFile;
    ToolSettings& settings;
    HotkeyBindings& hotkeys;
    UnknownHotkeyNames& unknownHotkeyNames;  // the KEYS tab's warnings; its RESTORE DEFAULTS clears them
    KeyCapture& keyCapture;                  // the KEYS tab's rebinding
    FrameInputState& frameInput;             // the window's size, measured at set-up
    const GamepadState& gamepad;             // the pad's options show only while one is connected
    uint8_t& hudVisible;                     // the MISC tab's Draw HUD
    const uint32_t& skippedHostWrites;
    CameraState& camera;
    TrackDocument& document;  // changed only through the edits the overlay posts
    AutosaveState& autosave;
    const TrackRecorder& recorder;  // started and stopped through the action requests
    TrackExchangeState& exchange;
    OverlayState& overlay;
    std::span<const PadActionButton> padActions;  // in the order a pad frame runs them
};

}  // namespace pexaro
