#include "app/tool_state.h"

#include "app/actions.h"

namespace pexaro {

ToolState toolState;

// The names app/ (and its tests) use for the parts of the one instance.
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

TrackDocument& trackDocument = toolState.trackDocument;
TrackPlayer& trackPlayer = toolState.trackDocument.tracks;
TrackHistory& trackHistory = toolState.trackDocument.history;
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

namespace {
// A reset assigns into the records, so their addresses, and this context, hold for the process.
const OverlayContext toolOverlay{
    toolState.settingsFile,      toolState.settings,      toolState.hotkeys,       toolState.unknownHotkeyNames,
    toolState.keyCapture,        toolState.frameInput,    toolState.gamepad,       toolState.hudVisible,
    toolState.skippedHostWrites, toolState.camera,        toolState.trackDocument, toolState.trackAutosave,
    toolState.trackRecorder,     toolState.trackExchange, toolState.overlay,       kPadActions};
}  // namespace

const OverlayContext& ToolOverlayContext() { return toolOverlay; }

void ResetToolState() { toolState = ToolState{}; }

}  // namespace pexaro
