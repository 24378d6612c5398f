// The tool's whole state: one record, one instance for the process. Each layer keeps its own
// records (input, settings, camera, tracks, overlay) and takes them as arguments; this record holds
// them all, so putting the tool back to its start-up state is one assignment. The product's
// start-up and every test fixture do exactly that. The detours, the window procedure and the
// start-up worker fetch it once (Tool()) and hand it down; nothing else names the instance.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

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
#include "ui/overlay_context.h"

namespace pexaro {

struct ToolState {
    // Shared input.
    FrameInputState frameInput;
    GamepadState gamepadState;
    KeyStates keyStates;
    KeyCapture keyCapture;   // the KEYS tab's rebinding, waiting for its key
    uint8_t hudVisible = 1;  // the HUD flag the host tests once its operand is patched
    // Writes into the host (view matrix, field of view, game speed) left out because the value was
    // not finite: the host kept its own value for that frame. Shown on the MISC tab.
    uint32_t skippedHostWrites = 0;
    bool windowHooked = false;  // the window procedure is installed and the folders made
    // Settings.
    SettingsFile settingsFile;
    ToolSettings toolSettings;
    HotkeyBindings hotkeys;
    UnknownHotkeyNames unknownHotkeyNames;  // HOTKEYS values that name no key
    // Camera, tracks, overlay.
    CameraState cameraState;      // the free camera, its mode and the host's camera and car poses
    TrackDocument trackDocument;  // the tracks and their history
    AutosaveState trackAutosave;
    TrackRecorder trackRecorder;
    OverlayState overlayState;         // its flags, dialogs and the action requests its buttons post
    TrackExchangeState trackExchange;  // the Export and Import dialogs and the share-code line
};

// The one instance, fetched once at each way in from the host: the detours, the window procedure
// and the start-up worker; every step below takes it (or the records it touches) as an argument.
ToolState& Tool();

// What the overlay draws and edits, over `tool`.
OverlayContext ToolOverlayContext(ToolState& tool);

// Every record back to its start-up value.
void ResetToolState();

}  // namespace pexaro
