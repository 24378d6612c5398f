/*
 * Draws the Tracks tab's import and export controls: a column of buttons, a coloured outcome line
 * and two dialogs. The functions share ctx.exchange. EXPORT and IMPORT only prepare its fields and
 * raise an open flag, which DrawTrackExchangeDialogs hands to DrawDialogFrame with the dialog's
 * body; the body does the file work and drops the flag on success. A failure there stays in
 * dialogMessage inside the dialog, while a success, like either outcome of a code button, goes
 * through SetTabMessage to the line in the tab.
 */
#include "ui/track_exchange_ui.h"

#include <cstring>
#include <string>

#include "imgui.h"
#include "tracks/track_exchange.h"
#include "tracks/track_player.h"
#include "ui/overlay_context.h"
#include "ui/overlay_ui.h"
#include "ui/ui_style.h"

namespace pexaro {

namespace {

void SetTabMessage(const OverlayContext& ctx, std::string text, bool isError) {
    ctx.exchange.tabMessage = std::move(text);
    ctx.exchange.tabMessageIsError = isError;
}

void DrawDialogMessage(const OverlayContext& ctx) {
    if (ctx.exchange.dialogMessage.empty()) return;
    ImGui::PushStyleColor(ImGuiCol_Text, kRed);
    ImGui::TextWrapped("%s", ctx.exchange.dialogMessage.c_str());
    ImGui::PopStyleColor();
}

void DrawExportDialog(const OverlayContext& ctx) {
    ImGui::Text("File name:");
    ImGui::SameLine();
    // The field edits exportName in place, and sizeof, the whole array's size, stops typing at its
    // end. The extension is not part of it: typing "lap" gives the message "Exported lap.json".
    ImGui::InputText("##ExportName", ctx.exchange.exportName, sizeof ctx.exchange.exportName, 0);
    ImGui::SameLine();
    ImGui::Text(".json");
    ImGui::SetCursorPosY(ImGui::GetCursorPosY() + 15.0f * UiScale(ctx));
    if (ImGui::Button("Export", ButtonSize(UiScale(ctx)))) {
        // Cleared before each try so an earlier error cannot outlive it. A failure leaves the
        // dialog open with the typed name kept.
        ctx.exchange.dialogMessage.clear();
        if (exportCurrentTrack(ctx.document.tracks, ctx.exchange.exportName, ctx.exchange.dialogMessage)) {
            ctx.exchange.exportDialogOpen = false;
            SetTabMessage(ctx, "Exported " + std::string(ctx.exchange.exportName) + ".json", false);
        }
    }
    DrawDialogMessage(ctx);
}

void DrawImportDialog(const OverlayContext& ctx) {
    const float s = UiScale(ctx);
    const auto& names = ctx.exchange.importFileNames;
    if (ImGui::BeginListBox("##ImportTracksListBox", ImVec2(470.0f * s, 195.0f * s))) {
        for (size_t i = 0; i < names.size(); ++i) {
            const auto index = static_cast<int32_t>(i);
            // Every entry has the same label, so the index pushed here is what gives each its own
            // ImGui ID.
            ImGui::PushID(index);
            // "##entry" keeps names holding "##" whole (drawn beside an unlabelled entry).
            const ImVec2 at = ImGui::GetCursorScreenPos();
            if (ImGui::Selectable("##entry", ctx.exchange.selectedImportIndex == index))
                ctx.exchange.selectedImportIndex = index;
            // The position was read before the Selectable moved the cursor on, so the name lands
            // on its own row, over the highlight.
            ImGui::GetWindowDrawList()->AddText(at, ImGui::GetColorU32(ImGuiCol_Text), names[i].c_str());
            ImGui::PopID();
        }
        ImGui::EndListBox();
    }
    const int32_t selected = ctx.exchange.selectedImportIndex;
    // With nothing picked (-1) this is false: the rate and up fields stay hidden and a press goes
    // to importJsonTrackFile.
    const bool chan = selected >= 0 && static_cast<size_t>(selected) < names.size() &&
                      IsChanFileName(names[static_cast<size_t>(selected)]);
    if (chan) {
        // What a .chan file does not say: the rate its frames were made at, and its world's up.
        ImGui::Text("Frames a second:");
        ImGui::SameLine();
        ImGui::SetNextItemWidth(110.0f * s);
        ImGui::InputFloat("##ChanRate", &ctx.exchange.chanRate, 1.0f, 10.0f, "%.3f");
        ImGui::SameLine();
        ImGui::Checkbox("Y up", &ctx.exchange.chanYUp);
    }
    // While a track plays the button is dimmed and returns false, so no import starts under the
    // running playback.
    ImGui::BeginDisabled(ctx.document.tracks.playing);
    const bool pressed = ImGui::Button("Import", ButtonSize(UiScale(ctx)));
    ImGui::EndDisabled();
    if (pressed) {
        ctx.exchange.dialogMessage.clear();
        if (chan ? importChanTrackFile(ctx.exchange, ctx.document, ctx.settings, ctx.exchange.dialogMessage)
                 : importJsonTrackFile(ctx.exchange, ctx.document, ctx.exchange.dialogMessage)) {
            // A true result has to leave a current track behind, since the message reads its name.
            ctx.exchange.importDialogOpen = false;
            // A cut name is as long as a name gets: the line says what happened without it.
            SetTabMessage(ctx,
                          ctx.exchange.importNameCut
                              ? "Imported; the name was cut to " + std::to_string(kMaxTrackNameBytes) + " bytes"
                              : "Imported " + ctx.document.tracks.current()->name,
                          false);
        }
    }
    DrawDialogMessage(ctx);
}

}  // namespace

// Needs an open table row. hasTrack must be false when there is no current track, because EXPORT
// and COPY CODE dereference current() when pressed.
void DrawTrackExchangeCommands(const OverlayContext& ctx, bool playing, bool hasTrack) {
    ImGui::TableSetColumnIndex(3);
    if (CommandButton("EXPORT", playing || !hasTrack, UiScale(ctx))) {
        CopyNameToField(FileNameFor(ctx.document.tracks.current()->name), ctx.exchange.exportName);
        ctx.exchange.dialogMessage.clear();
        ctx.exchange.exportDialogOpen = true;
    }
    if (CommandButton("IMPORT", playing, UiScale(ctx))) {
        listImportFiles(ctx.exchange);
        // The list was just refilled, so an index kept from the old one could point at a different
        // file.
        ctx.exchange.selectedImportIndex = -1;
        ctx.exchange.dialogMessage.clear();
        ctx.exchange.importDialogOpen = true;
    }
    // The code buttons go on below: the columns to the left are the node buttons' ground.
    if (CommandButton("COPY CODE", playing || !hasTrack, UiScale(ctx))) {
        std::string error;
        if (copyCurrentTrackCode(ctx.document.tracks, error)) {
            SetTabMessage(ctx, "Code of " + ctx.document.tracks.current()->name + " copied to the clipboard", false);
        } else {
            SetTabMessage(ctx, error, true);
        }
    }
    if (CommandButton("PASTE CODE", playing, UiScale(ctx))) {
        std::string error;
        if (pasteTrackCode(ctx.document, error)) {
            SetTabMessage(ctx,
                          "Pasted a track of " + std::to_string(ctx.document.tracks.current()->nodes.size()) + " nodes",
                          false);
        } else {
            SetTabMessage(ctx, error, true);
        }
    }
}

void DrawTrackExchangeMessage(const OverlayContext& ctx) {
    if (ctx.exchange.tabMessage.empty()) return;
    // Under the code buttons, right of the node buttons, wrapped at the window's edge.
    const float s = UiScale(ctx);
    // Window coordinates, before scaling: at a UI scale of 2 the line starts at (740, 704). The
    // wrap position below is in window coordinates too.
    ImGui::SetCursorPos(ImVec2(370.0f * s, 352.0f * s));
    ImGui::PushTextWrapPos(ImGui::GetContentRegionMax().x);
    ImGui::PushStyleColor(ImGuiCol_Text, ctx.exchange.tabMessageIsError ? kRed : kGreen);
    // Unformatted, so a percent sign in a track's name is shown as it is.
    ImGui::TextUnformatted(ctx.exchange.tabMessage.c_str());
    ImGui::PopStyleColor();
    ImGui::PopTextWrapPos();
}

bool TrackExchangeDialogOpen(const OverlayContext& ctx) {
    return ctx.exchange.exportDialogOpen || ctx.exchange.importDialogOpen;
}

void DrawTrackExchangeDialogs(const OverlayContext& ctx) {
    DrawDialogFrame(ctx, "Export", ctx.exchange.exportDialogOpen, DrawExportDialog, 480.0f, 170.0f);
    // Taller than Export to hold the file list and, for a .chan file, the row of extra fields.
    DrawDialogFrame(ctx, "Import", ctx.exchange.importDialogOpen, DrawImportDialog, 480.0f, 330.0f);
}

}  // namespace pexaro
