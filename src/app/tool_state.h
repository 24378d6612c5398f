// The tool's whole state: one record, one instance for the process. Each layer keeps its own
// records (input, settings, camera, tracks, overlay); app/ names them, the layers below take them
// as arguments. This record holds them all, so putting the tool back to its start-up state is one assignment. The
// product's start-up and every test fixture do exactly that.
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
    GamepadState gamepad;
    KeyStates keys;
    KeyCapture keyCapture;  // the KEYS tab's rebinding, waiting for its key
    uint8_t hudVisible = 1;
    uint32_t skippedHostWrites = 0;
    bool windowHooked = false;  // the window procedure is installed and the folders made
    // Settings.
    SettingsFile settingsFile;
    ToolSettings settings;
    HotkeyBindings hotkeys;
    UnknownHotkeyNames unknownHotkeyNames;  // HOTKEYS values that name no key
    // Camera, tracks, overlay.
    CameraState camera;
    TrackDocument trackDocument;  // the tracks and their history
    AutosaveState trackAutosave;
    TrackRecorder trackRecorder;
    OverlayState overlay;
    TrackExchangeState trackExchange;  // the Export and Import dialogs and the share-code line
};

extern ToolState toolState;

// Names for its records, for app/: the layers below, the overlay included, take the records they
// read as arguments (the overlay in its OverlayContext) and name none of them.
extern FrameInputState& frameInput;
extern GamepadState& gamepadState;
extern KeyStates& keyStates;
extern KeyCapture& keyCapture;
// The HUD flag the host tests once its operand is patched.
extern uint8_t& hudVisible;
// Writes into the host (view matrix, field of view, game speed) left out because the value was
// not finite: the host kept its own value for that frame. Shown on the MISC tab.
extern uint32_t& skippedHostWrites;

extern SettingsFile& settingsFile;
extern ToolSettings& toolSettings;
extern HotkeyBindings& hotkeys;
extern UnknownHotkeyNames& unknownHotkeyNames;

extern CameraState& cameraState;
extern FreeCamera& freeCamera;
extern CameraMode& cameraMode;
extern Matrix4& GameCameraWorld;
extern Matrix4& CarTargetMatrix;

extern TrackDocument& trackDocument;
extern TrackPlayer& trackPlayer;
extern TrackHistory& trackHistory;
extern AutosaveState& trackAutosave;
extern TrackRecorder& trackRecorder;
extern TrackExchangeState& trackExchange;

extern OverlayState& overlayState;
extern OverlayFlags& overlayFlags;
extern char (&fileNameBuffer)[64];
extern std::vector<std::string>& trackFileNames;
extern int32_t& selectedFileIndex;
extern const char*& dialogMessage;
extern int32_t& forceLodIndex;
extern int32_t& selectedNodeIndex;
extern const char*& communityLink;  // tests may clear it

// What the overlay draws and edits, from the one instance.
const OverlayContext& ToolOverlayContext();

// Every record back to its start-up value.
void ResetToolState();

}  // namespace pexaro
