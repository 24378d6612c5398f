// The bodies of the Save and Load dialogs, over the track-file routines. Both show their errors
// in one shared red line, which stays until Save or Load is pressed again.
#include <string>

#include "imgui.h"
#include "tracks/track_files.h"
#include "tracks/track_player.h"
#include "ui/overlay.h"
#include "ui/overlay_context.h"
#include "ui/overlay_ui.h"
#include "ui/track_dialogs.h"
#include "ui/ui_style.h"

namespace pexaro {

namespace {

void DrawDialogMessage(const OverlayContext& ctx) {
    if (!ctx.overlay.dialogs.dialogMessage) return;
    ImGui::PushStyleColor(ImGuiCol_Text, kRed);
    ImGui::Text("%s", ctx.overlay.dialogs.dialogMessage);
    ImGui::PopStyleColor();
}

}  // namespace

void listTrackFiles(TrackDialogState& dialogs) { dialogs.trackFileNames = ListTrackFiles(); }

const char* LoadSelectedTrackFile(const TrackDialogState& dialogs, TrackPlayer& tracks) {
    const int32_t index = dialogs.selectedFileIndex;
    if (index == -1) return kMsgChooseFile;
    if (index < 0 || static_cast<size_t>(index) >= dialogs.trackFileNames.size()) return kMsgUnableToLoad;
    return LoadTrackFileAs(tracks, dialogs.trackFileNames[static_cast<size_t>(index)]);
}

void drawSaveDialog(const OverlayContext& ctx) {
    ImGui::Text("File name:");
    ImGui::SameLine();
    ImGui::InputText("##FileName", ctx.overlay.dialogs.fileNameBuffer, sizeof ctx.overlay.dialogs.fileNameBuffer, 0);
    ImGui::SameLine();
    ImGui::Text(".bin");
    ImGui::SetCursorPosY(ImGui::GetCursorPosY() + 15.0f * UiScale(ctx));

    if (ImGui::Button("Save", ButtonSize(UiScale(ctx)))) {
        ctx.overlay.dialogs.dialogMessage = SaveCurrentTrackAs(ctx.tracks, ctx.overlay.dialogs.fileNameBuffer);
        if (!ctx.overlay.dialogs.dialogMessage) {
            ctx.overlay.flags.saveDialogOpen = false;
            if (CameraTrack* track = ctx.tracks.current()) track->name = ctx.overlay.dialogs.fileNameBuffer;
        }
    }
    DrawDialogMessage(ctx);
}

void drawLoadDialog(const OverlayContext& ctx) {
    const float s = UiScale(ctx);
    if (ImGui::BeginListBox("##LoadTracksListBox", ImVec2(470.0f * s, 195.0f * s))) {
        for (size_t i = 0; i < ctx.overlay.dialogs.trackFileNames.size(); ++i) {
            const int32_t index = static_cast<int32_t>(i);
            ImGui::PushID(index);
            if (WholeNameSelectable(ctx.overlay.dialogs.trackFileNames[i].c_str(),
                                    ctx.overlay.dialogs.selectedFileIndex == index))
                ctx.overlay.dialogs.selectedFileIndex = index;
            ImGui::PopID();
        }
        ImGui::EndListBox();
    }

    // Loading while a track plays would make the new track current under the running playback.
    ImGui::BeginDisabled(ctx.tracks.playing);
    const bool pressed = ImGui::Button("Load", ButtonSize(UiScale(ctx)));
    ImGui::EndDisabled();
    if (pressed) {
        ctx.overlay.dialogs.dialogMessage = LoadSelectedTrackFile(ctx.overlay.dialogs, ctx.tracks);
        if (!ctx.overlay.dialogs.dialogMessage) ctx.overlay.flags.loadDialogOpen = false;
    }
    DrawDialogMessage(ctx);
}

}  // namespace pexaro
