#include "app/actions.h"

#include <array>
#include <iterator>

#include "app/tool_state.h"
#include "camera/free_camera.h"
#include "host/host_game.h"
#include "host/input_types.h"
#include "platform/platform.h"
#include "settings/settings_file.h"
#include "tracks/track_document.h"
#include "tracks/track_history.h"
#include "tracks/track_player.h"
#include "tracks/track_recording.h"
#include "ui/overlay.h"

namespace pexaro {

namespace {

constexpr float kPausedGameSpeed = 0.01f;

void ToggleOverlay(ToolState& tool) {
    OverlayFlags& flags = tool.overlayState.flags;
    flags.uiVisible = !flags.uiVisible;
    // Mouse look has been dragging the cursor around; give the overlay back the spot it was
    // left at. Before the overlay was ever shown there is no such spot.
    if (flags.uiVisible && tool.cameraState.enabled && tool.frameInput.uiCursorSaved) {
        platform::SetCursor(tool.frameInput.savedUiCursor.x, tool.frameInput.savedUiCursor.y);
    }
}

void ToggleCamera(ToolState& tool) {
    CameraState& camera = tool.cameraState;
    // Only the very first enable starts from the reset pose; later ones resume where it was.
    if (camera.firstEnablePending) {
        camera.freeCamera.Reset(camera.mode, camera.gameCameraWorld);
        camera.firstEnablePending = false;
    }
    camera.enabled = !camera.enabled;
}

void PauseGame(ToolState&) {
    // Any speed other than exactly normal (a slow-motion value too) goes back to normal.
    *host.gameSpeed = *host.gameSpeed == 1.0f ? kPausedGameSpeed : 1.0f;
}

void PlayTrack(ToolState& tool) { tool.trackDocument.tracks.play(tool.cameraState); }
void StopTrack(ToolState& tool) { tool.trackDocument.tracks.stop(tool.cameraState.freeCamera); }
void AddCameraNode(ToolState& tool) {
    TrackEdit edit = TrackEdit::Of(TrackEditKind::AddNode);
    edit.camera = &tool.cameraState;
    edit.fovOverride = tool.toolSettings.fovOverride;
    (void)Apply(tool.trackDocument, std::move(edit));
}

void ToggleMouseLook(ToolState& tool) {
    tool.toolSettings.useMouseToRotate = !tool.toolSettings.useMouseToRotate;
    SaveUseMouseToRotate(tool.settingsFile, tool.toolSettings);
}

void ToggleHud(ToolState& tool) { tool.hudVisible = tool.hudVisible == 0 ? 1 : 0; }

void ToggleRecording(ToolState& tool) {
    if (tool.trackRecorder.active) {
        StopRecording(tool.trackRecorder, tool.toolSettings);
    } else {
        StartRecording(tool.trackRecorder, tool.cameraState, tool.trackDocument.tracks);
    }
}

void ToggleScenePath(ToolState& tool) {
    tool.toolSettings.showScenePath = !tool.toolSettings.showScenePath;
    SaveShowScenePath(tool.settingsFile, tool.toolSettings);
}

const ActionRow* Find(Action action) {
    for (const ActionRow& row : kActions)
        if (row.action == action) return &row;
    return nullptr;
}

bool KeyMayRun(const ToolState& tool, const ActionRow& row) {
    if (row.keyWaitsForPlayback && tool.trackDocument.tracks.playing) return false;
    return !(row.keyTypedInOverlay && tool.overlayState.flags.uiVisible);
}

}  // namespace

// Pad: Play runs before Stop, so A and B on one pad frame leave the track stopped. Keys: a key
// that adds a node and plays adds the node first, and one that also stops stops last; adding and
// playing both wait for no track to play, and neither starts one before the other is tested.
constexpr ActionRow kActionRows[] = {
    {Action::ToggleOverlay, &HotkeyBindings::ToggleUI, 0, false, false, 0, ToggleOverlay},
    {Action::ToggleCamera, &HotkeyBindings::ToggleCamera, 0, true, false, 1, ToggleCamera},
    {Action::PauseGame, &HotkeyBindings::PauseGame, 0, true, false, 2, PauseGame},
    {Action::PlayTrack, &HotkeyBindings::PlayTrack, PadButtons::A, true, true, 4, PlayTrack},
    {Action::StopTrack, &HotkeyBindings::StopTrack, PadButtons::B, false, false, 5, StopTrack},
    {Action::AddCameraNode, &HotkeyBindings::AddCameraNode, PadButtons::X, true, true, 3, AddCameraNode},
    {Action::ToggleMouseLook, &HotkeyBindings::ToggleMouseInput, 0, false, false, 6, ToggleMouseLook},
    {Action::ToggleHud, &HotkeyBindings::ToggleHUD, 0, false, false, 7, ToggleHud},
    {Action::ToggleRecording, &HotkeyBindings::ToggleRecording, 0, true, false, 8, ToggleRecording},
    // While the overlay is shown, which is when the path is drawn; a function key is typed nowhere.
    {Action::ToggleScenePath, &HotkeyBindings::ToggleScenePath, 0, false, false, 9, ToggleScenePath},
};
const std::span<const ActionRow> kActions = kActionRows;

namespace {
constexpr size_t kPadActionCount = [] {
    size_t count = 0;
    for (const ActionRow& row : kActionRows) count += row.padButton != 0 ? 1 : 0;
    return count;
}();
constexpr auto kPadActionRows = [] {
    std::array<PadActionButton, kPadActionCount> rows{};
    size_t at = 0;
    for (const ActionRow& row : kActionRows)
        if (row.padButton != 0) rows[at++] = {row.padButton, row.key};
    return rows;
}();
}  // namespace
const std::span<const PadActionButton> kPadActions = kPadActionRows;

bool RunAction(ToolState& tool, Action action, ActionSource source) {
    const ActionRow* row = Find(action);
    if (!row) return false;
    if (source == ActionSource::Key && !KeyMayRun(tool, *row)) return false;
    if (source == ActionSource::Pad && tool.toolSettings.ignoreGamepad) return false;
    row->run(tool);
    return true;
}

bool IsFreshPress(int32_t binding, uintptr_t code, const KeyStates& keys) {
    if (binding < 0 || static_cast<uintptr_t>(binding) != code) return false;
    return binding > 254 || keys.down[binding] == 0;
}

void RunKeyActions(ToolState& tool, uintptr_t code) {
    // The fresh-press test reads key states no action changes, so each row may take it in turn.
    for (int32_t place = 0; place < static_cast<int32_t>(std::size(kActions)); ++place) {
        for (const ActionRow& row : kActions) {
            if (row.keyOrder == place && row.key && IsFreshPress(tool.hotkeys.*row.key, code, tool.keyStates))
                RunAction(tool, row.action, ActionSource::Key);
        }
    }
}

void RunPadActions(ToolState& tool) {
    // Buttons down now and up the poll before; most frames have none, and walk no table.
    const GamepadState& pad = tool.gamepadState;
    const uint16_t fresh = pad.current.Gamepad.wButtons & ~pad.previous.Gamepad.wButtons;
    if (fresh == 0) return;
    for (const ActionRow& row : kActions)
        if ((fresh & row.padButton) != 0) RunAction(tool, row.action, ActionSource::Pad);
}

}  // namespace pexaro
