#include "overlay_tabs.h"

#include <cmath>
#include <fstream>
#include <sstream>

#include "tracks/track_codec.h"

namespace pexaro::testing {

std::string RebindButton(const char* action) { return std::string("REBIND###Rebind") + action; }
std::string WaitingButton(const char* action) { return std::string("PRESS A KEY###Rebind") + action; }

std::vector<TextRun> KeyRow(const UiDriver& ui, const char* label) {
    const TextRun* first = nullptr;
    for (const TextRun& run : ui.texts)
        if (run.text == label) first = &run;
    std::vector<TextRun> row;
    if (!first) {
        ADD_FAILURE() << "no row " << label;
        return row;
    }
    for (const TextRun& run : ui.texts)
        if (std::fabs(run.min.y - first->min.y) < 2.0f && run.min.x >= first->min.x) row.push_back(run);
    return row;
}

std::string KeyRowText(const UiDriver& ui, const char* label) {
    std::string text;
    for (const TextRun& run : KeyRow(ui, label)) text += (text.empty() ? "" : " | ") + run.text;
    return text;
}

std::string LoadShippedSettings(SettingsFile& file, ToolSettings& settings, HotkeyBindings& hotkeys,
                                UnknownHotkeyNames& unknownNames) {
    std::ifstream in(std::string(PEXARO_RESOURCES_DIR) + "/" + kSettingsFileName, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string shipped = text.str();
    EXPECT_FALSE(shipped.empty()) << "the shipped settings file is missing";
    std::ofstream(file.path, std::ios::binary) << shipped;
    file.Parse(TextModeContent(shipped));
    LoadToolSettings(file, settings, hotkeys, unknownNames);
    return shipped;
}

void FlyRecorded(TrackRecorder& recorder, CameraState& camera, const TrackPlayer& tracks, const ToolSettings& settings,
                 int frames, float frameTime) {
    for (int i = 0; i < frames; ++i) {
        camera.freeCamera.Move(0.2f, -0.5f, camera.mode);
        StepRecording(recorder, camera, tracks, settings, frameTime, 1.0f);
    }
}

TracksOnDisk TracksOf(const TrackPlayer& player) {
    TracksOnDisk out;
    for (const auto& track : player.tracks) {
        out.names.push_back(track->name);
        out.files.push_back(EncodeTrack(*track));
    }
    out.current = player.currentTrack;
    return out;
}

void AddNodesAtDistinctPoses(FreeCamera& camera, int count, const std::function<void()>& addNode) {
    for (int i = 0; i < count; ++i) {
        camera.position = {10.0f * static_cast<float>(i), 1.0f, -2.0f * static_cast<float>(i)};
        camera.fov = 40.0f + static_cast<float>(i);
        addNode();
    }
}

void ExpectOneUndoableStep(UiDriver& ui, const TrackPlayer& player, const TrackHistory& history,
                           const TracksOnDisk& before) {
    const TracksOnDisk after = TracksOf(player);
    ASSERT_NE(after, before);
    EXPECT_EQ(history.undo.size(), 1u) << "one edit, one step";

    ui.Click("UNDO");
    EXPECT_EQ(TracksOf(player), before);
    EXPECT_EQ(history.undo.size(), 0u);
    ui.Click("REDO");
    EXPECT_EQ(TracksOf(player), after);

    ui.MoveMouseAway();
    ui.PressKey(ImGuiKey_Z, ImGuiMod_Ctrl);
    EXPECT_EQ(TracksOf(player), before) << "Ctrl+Z";
    ui.PressKey(ImGuiKey_Y, ImGuiMod_Ctrl);
    EXPECT_EQ(TracksOf(player), after) << "Ctrl+Y";
    ui.PressKey(ImGuiKey_Z, ImGuiMod_Ctrl);
    ui.PressKey(ImGuiKey_Z, ImGuiMod_Ctrl | ImGuiMod_Shift);
    EXPECT_EQ(TracksOf(player), after) << "Ctrl+Shift+Z";
    EXPECT_EQ(history.undo.size(), 1u) << "undo and redo add no steps of their own";
}

}  // namespace pexaro::testing
