// Readings and steps on the overlay's tabs that both overlay suites take: the ui suite over its
// own records, the app suite over the tool's.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "camera/free_camera.h"
#include "settings/settings_file.h"
#include "settings/tool_settings.h"
#include "tracks/track_history.h"
#include "tracks/track_player.h"
#include "tracks/track_recording.h"
#include "ui_driver.h"

namespace pexaro::testing {

// ---- KEYS tab --------------------------------------------------------------------------------

std::string RebindButton(const char* action);
std::string WaitingButton(const char* action);
// The texts drawn on the row of an action, left to right, its label first (fails the test when
// no row has that label), and the same joined by " | ".
std::vector<TextRun> KeyRow(const UiDriver& ui, const char* label);
std::string KeyRowText(const UiDriver& ui, const char* label);
// The shipped settings file written to the settings path and read as at start-up; returns its text.
std::string LoadShippedSettings(SettingsFile& file, ToolSettings& settings, HotkeyBindings& hotkeys,
                                UnknownHotkeyNames& unknownNames);

// ---- Recording -------------------------------------------------------------------------------

// `frames` rendered frames of flight, the camera moving on each, as the recording sees them.
void FlyRecorded(TrackRecorder& recorder, CameraState& camera, const TrackPlayer& tracks, const ToolSettings& settings,
                 int frames, float frameTime);

// ---- TRACKS tab history ----------------------------------------------------------------------

// Every track as its file would hold it, with its name, and which track is current.
struct TracksOnDisk {
    std::vector<std::string> names;
    std::vector<std::vector<uint8_t>> files;
    int32_t current = -1;
    bool operator==(const TracksOnDisk&) const = default;
};
TracksOnDisk TracksOf(const TrackPlayer& player);

// `count` nodes at distinct poses: the camera moved, then `addNode` (the suite's way to add one).
void AddNodesAtDistinctPoses(FreeCamera& camera, int count, const std::function<void()>& addNode);

// The edit just made, from `before`, is one step: UNDO and REDO, Ctrl+Z, Ctrl+Y and Ctrl+Shift+Z
// take the tracks back and forth between the two exact states, and add no steps of their own.
void ExpectOneUndoableStep(UiDriver& ui, const TrackPlayer& player, const TrackHistory& history,
                           const TracksOnDisk& before);

}  // namespace pexaro::testing
