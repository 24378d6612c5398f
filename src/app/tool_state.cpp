#include "app/tool_state.h"

#include "app/actions.h"

namespace pexaro {

ToolState toolState;

// The names each layer uses for its part of the one instance.
FrameInputState& frameInput = toolState.frameInput;
GamepadState& gamepadState = toolState.gamepad;
KeyStates& keyStates = toolState.keys;
KeyCapture& keyCapture = toolState.keyCapture;
uint8_t& hudVisible = toolState.hudVisible;
uint32_t& skippedHostWrites = toolState.skippedHostWrites;

SettingsFile& settingsFile = toolState.settingsFile;
ToolSettings& toolSettings = toolState.settings;
HotkeyBindings& hotkeys = toolState.hotkeys;
UnknownHotkeyNames& unknownHotkeyNames = toolState.unknownHotkeyNames;

CameraState& cameraState = toolState.camera;
FreeCamera& freeCamera = toolState.camera.freeCamera;
CameraMode& cameraMode = toolState.camera.mode;
Matrix4& GameCameraWorld = toolState.camera.gameCameraWorld;
Matrix4& CarTargetMatrix = toolState.camera.carTarget;

TrackPlayer& trackPlayer = toolState.tracks;
TrackHistory& trackHistory = toolState.trackHistory;
AutosaveState& trackAutosave = toolState.trackAutosave;
TrackRecorder& trackRecorder = toolState.trackRecorder;

OverlayState& overlayState = toolState.overlay;
OverlayFlags& overlayFlags = toolState.overlay.flags;
char (&fileNameBuffer)[64] = toolState.overlay.dialogs.fileNameBuffer;
std::vector<std::string>& trackFileNames = toolState.overlay.dialogs.trackFileNames;
int32_t& selectedFileIndex = toolState.overlay.dialogs.selectedFileIndex;
const char*& dialogMessage = toolState.overlay.dialogs.dialogMessage;
int32_t& forceLodIndex = toolState.overlay.forceLodIndex;
int32_t& selectedNodeIndex = toolState.overlay.selectedNodeIndex;
const char*& communityLink = toolState.overlay.communityLink;
TrackExchangeState& trackExchange = toolState.trackExchange;

OverlayContext ToolOverlayContext() {
    ToolState& t = toolState;
    return {t.settingsFile, t.settings,     t.hotkeys,       t.unknownHotkeyNames, t.keyCapture,
            t.frameInput,   t.gamepad,      t.hudVisible,    t.skippedHostWrites,  t.camera,
            t.tracks,       t.trackHistory, t.trackAutosave, t.trackRecorder,      t.trackExchange,
            t.overlay,      kPadActions};
}

void ResetToolState() { toolState = ToolState{}; }

}  // namespace pexaro
