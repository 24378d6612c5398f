// The bodies of the Save and Load dialogs, over the track-file routines. Both show their errors
// in one shared red line, which stays until Save or Load is pressed again.
#include <cstdio>
#include <cstring>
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
    const TrackDialogState& d = ctx.overlay.dialogs;
    // The reason of the Save dialog's question goes with the question.
    if (!d.dialogMessage || (d.dialogMessage == kMsgHoldsAnotherTrack && !d.replaceName[0])) return;
    ImGui::PushStyleColor(ImGuiCol_Text, kRed);
    ImGui::Text("%s", ctx.overlay.dialogs.dialogMessage);
    ImGui::PopStyleColor();
}

}  // namespace

void listTrackFiles(TrackDialogState& dialogs) { dialogs.trackFileNames = ListTrackFiles(); }

const char* LoadSelectedTrackFile(const TrackDialogState& dialogs, TrackDocument& document) {
    const int32_t index = dialogs.selectedFileIndex;
    if (index == -1) return kMsgChooseFile;
    if (index < 0 || static_cast<size_t>(index) >= dialogs.trackFileNames.size()) return kMsgUnableToLoad;
    return loadTrackFile(document, dialogs.trackFileNames[static_cast<size_t>(index)]);
}

namespace {

void SaveAsTyped(const OverlayContext& ctx) {
    TrackDialogState& d = ctx.overlay.dialogs;
    d.replaceName[0] = '\0';
    d.dialogMessage = saveCurrentTrack(ctx.document.tracks, d.fileNameBuffer);
    if (!d.dialogMessage) {
        ctx.overlay.flags.saveDialogOpen = false;
        // The track takes the name it was saved as: an edit like any other.
        TrackEdit edit = TrackEdit::Of(TrackEditKind::NameTrack, ctx.document.tracks.currentTrack);
        std::snprintf(edit.name, sizeof edit.name, "%s", d.fileNameBuffer);
        ctx.overlay.requests.post(std::move(edit));
    }
}

// In the Save button's place while saving would replace another track's file: the question, the
// file named when the line has room for it, and YES and NO.
void DrawReplaceQuestion(const OverlayContext& ctx) {
    TrackDialogState& d = ctx.overlay.dialogs;
    const float s = UiScale(ctx);
    const ImVec2 button(80.0f * s, ButtonSize(s).y);
    const float room = ImGui::GetContentRegionAvail().x - 2.0f * (button.x + ImGui::GetStyle().ItemSpacing.x);
    char question[96];
    std::snprintf(question, sizeof question, "Replace %s.bin?", d.replaceName);
    if (ImGui::CalcTextSize(question).x > room) std::snprintf(question, sizeof question, "Replace that file?");
    ImGui::AlignTextToFramePadding();
    ImGui::Text("%s", question);
    ImGui::SameLine();
    if (ImGui::Button("YES", button)) SaveAsTyped(ctx);
    ImGui::SameLine();
    if (ImGui::Button("NO", button)) {
        d.replaceName[0] = '\0';
        d.dialogMessage = nullptr;
    }
}

}  // namespace

void drawSaveDialog(const OverlayContext& ctx) {
    TrackDialogState& d = ctx.overlay.dialogs;
    ImGui::Text("File name:");
    ImGui::SameLine();
    ImGui::InputText("##FileName", d.fileNameBuffer, sizeof d.fileNameBuffer, 0);
    ImGui::SameLine();
    ImGui::Text(".bin");
    ImGui::SetCursorPosY(ImGui::GetCursorPosY() + 15.0f * UiScale(ctx));

    // The question is about the name it was asked for.
    if (d.replaceName[0] && std::strcmp(d.replaceName, d.fileNameBuffer) != 0) {
        d.replaceName[0] = '\0';
        if (d.dialogMessage == kMsgHoldsAnotherTrack) d.dialogMessage = nullptr;
    }
    if (d.replaceName[0]) {
        DrawReplaceQuestion(ctx);
    } else if (ImGui::Button("Save", ButtonSize(UiScale(ctx)))) {
        // Another track's file is replaced only once the player says so; the track's own is at once.
        if (SaveReplacesAnother(ctx.document.tracks, d.fileNameBuffer)) {
            std::snprintf(d.replaceName, sizeof d.replaceName, "%s", d.fileNameBuffer);
            d.dialogMessage = kMsgHoldsAnotherTrack;
        } else {
            SaveAsTyped(ctx);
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
    ImGui::BeginDisabled(ctx.document.tracks.playing);
    const bool pressed = ImGui::Button("Load", ButtonSize(UiScale(ctx)));
    ImGui::EndDisabled();
    if (pressed) {
        ctx.overlay.dialogs.dialogMessage = LoadSelectedTrackFile(ctx.overlay.dialogs, ctx.document);
        if (!ctx.overlay.dialogs.dialogMessage) ctx.overlay.flags.loadDialogOpen = false;
    }
    DrawDialogMessage(ctx);
}

}  // namespace pexaro
