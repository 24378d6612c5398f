// The bodies of the Save and Load dialogs, over the track-file routines. Both show their errors
// in one shared red line, which stays until Save or Load is pressed again.
#include <string>

#include "app/tool_state.h"
#include "imgui.h"
#include "tracks/track_files.h"
#include "tracks/track_player.h"
#include "ui/overlay.h"
#include "ui/overlay_ui.h"
#include "ui/track_dialogs.h"
#include "ui/ui_style.h"

namespace pexaro {

namespace {

void DrawDialogMessage() {
    if (!dialogMessage) return;
    ImGui::PushStyleColor(ImGuiCol_Text, kRed);
    ImGui::Text("%s", dialogMessage);
    ImGui::PopStyleColor();
}

}  // namespace

void listTrackFiles() { trackFileNames = ListTrackFiles(); }

const char* LoadSelectedTrackFile() {
    if (selectedFileIndex == -1) return kMsgChooseFile;
    if (selectedFileIndex < 0 || static_cast<size_t>(selectedFileIndex) >= trackFileNames.size())
        return kMsgUnableToLoad;
    return LoadTrackFileAs(trackPlayer, trackFileNames[static_cast<size_t>(selectedFileIndex)]);
}

void drawSaveDialog() {
    ImGui::Text("File name:");
    ImGui::SameLine();
    ImGui::InputText("##FileName", fileNameBuffer, sizeof fileNameBuffer, 0);
    ImGui::SameLine();
    ImGui::Text(".bin");
    ImGui::SetCursorPosY(ImGui::GetCursorPosY() + 15.0f * UiScale());

    if (ImGui::Button("Save", ButtonSize())) {
        dialogMessage = SaveCurrentTrackAs(trackPlayer, fileNameBuffer);
        if (!dialogMessage) {
            overlayFlags.saveDialogOpen = false;
            if (CameraTrack* track = trackPlayer.current()) track->name = fileNameBuffer;
        }
    }
    DrawDialogMessage();
}

void drawLoadDialog() {
    const float s = UiScale();
    if (ImGui::BeginListBox("##LoadTracksListBox", ImVec2(470.0f * s, 195.0f * s))) {
        for (size_t i = 0; i < trackFileNames.size(); ++i) {
            const int32_t index = static_cast<int32_t>(i);
            ImGui::PushID(index);
            if (WholeNameSelectable(trackFileNames[i].c_str(), selectedFileIndex == index)) selectedFileIndex = index;
            ImGui::PopID();
        }
        ImGui::EndListBox();
    }

    // Loading while a track plays would make the new track current under the running playback.
    ImGui::BeginDisabled(trackPlayer.playing);
    const bool pressed = ImGui::Button("Load", ButtonSize());
    ImGui::EndDisabled();
    if (pressed) {
        dialogMessage = LoadSelectedTrackFile();
        if (!dialogMessage) overlayFlags.loadDialogOpen = false;
    }
    DrawDialogMessage();
}

}  // namespace pexaro
