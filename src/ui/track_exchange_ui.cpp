#include "ui/track_exchange_ui.h"

#include <cstring>
#include <string>

#include "app/tool_state.h"
#include "imgui.h"
#include "tracks/track_exchange.h"
#include "tracks/track_player.h"
#include "ui/overlay_ui.h"
#include "ui/ui_style.h"

namespace pexaro {

namespace {

void SetTabMessage(std::string text, bool isError) {
    trackExchange.tabMessage = std::move(text);
    trackExchange.tabMessageIsError = isError;
}

void DrawDialogMessage() {
    if (trackExchange.dialogMessage.empty()) return;
    ImGui::PushStyleColor(ImGuiCol_Text, kRed);
    ImGui::TextWrapped("%s", trackExchange.dialogMessage.c_str());
    ImGui::PopStyleColor();
}

void DrawExportDialog() {
    ImGui::Text("File name:");
    ImGui::SameLine();
    ImGui::InputText("##ExportName", trackExchange.exportName, sizeof trackExchange.exportName, 0);
    ImGui::SameLine();
    ImGui::Text(".json");
    ImGui::SetCursorPosY(ImGui::GetCursorPosY() + 15.0f * UiScale());
    if (ImGui::Button("Export", ButtonSize())) {
        trackExchange.dialogMessage.clear();
        if (exportCurrentTrack(trackPlayer, trackExchange.exportName, trackExchange.dialogMessage)) {
            trackExchange.exportDialogOpen = false;
            SetTabMessage("Exported " + std::string(trackExchange.exportName) + ".json", false);
        }
    }
    DrawDialogMessage();
}

void DrawImportDialog() {
    const float s = UiScale();
    const auto& names = trackExchange.jsonFileNames;
    if (ImGui::BeginListBox("##ImportTracksListBox", ImVec2(470.0f * s, 195.0f * s))) {
        for (size_t i = 0; i < names.size(); ++i) {
            const auto index = static_cast<int32_t>(i);
            ImGui::PushID(index);
            // "##entry" keeps names holding "##" whole (drawn beside an unlabelled entry).
            const ImVec2 at = ImGui::GetCursorScreenPos();
            if (ImGui::Selectable("##entry", trackExchange.selectedJsonIndex == index))
                trackExchange.selectedJsonIndex = index;
            ImGui::GetWindowDrawList()->AddText(at, ImGui::GetColorU32(ImGuiCol_Text), names[i].c_str());
            ImGui::PopID();
        }
        ImGui::EndListBox();
    }
    ImGui::BeginDisabled(trackPlayer.playing);
    const bool pressed = ImGui::Button("Import", ButtonSize());
    ImGui::EndDisabled();
    if (pressed) {
        trackExchange.dialogMessage.clear();
        if (importJsonTrackFile(trackExchange, trackPlayer, trackExchange.dialogMessage)) {
            trackExchange.importDialogOpen = false;
            // A cut name is as long as a name gets: the line says what happened without it.
            SetTabMessage(trackExchange.importNameCut
                              ? "Imported; the name was cut to " + std::to_string(kMaxTrackNameBytes) + " bytes"
                              : "Imported " + trackPlayer.current()->name,
                          false);
        }
    }
    DrawDialogMessage();
}

}  // namespace

void DrawTrackExchangeCommands(bool playing, bool hasTrack) {
    ImGui::TableSetColumnIndex(3);
    if (CommandButton("EXPORT", playing || !hasTrack)) {
        CopyNameToField(FileNameFor(trackPlayer.current()->name), trackExchange.exportName);
        trackExchange.dialogMessage.clear();
        trackExchange.exportDialogOpen = true;
    }
    if (CommandButton("IMPORT", playing)) {
        listJsonTrackFiles(trackExchange);
        trackExchange.selectedJsonIndex = -1;
        trackExchange.dialogMessage.clear();
        trackExchange.importDialogOpen = true;
    }
    // The code buttons go on below: the columns to the left are the node buttons' ground.
    if (CommandButton("COPY CODE", playing || !hasTrack)) {
        std::string error;
        if (copyCurrentTrackCode(trackPlayer, error)) {
            SetTabMessage("Code of " + trackPlayer.current()->name + " copied to the clipboard", false);
        } else {
            SetTabMessage(error, true);
        }
    }
    if (CommandButton("PASTE CODE", playing)) {
        std::string error;
        if (pasteTrackCode(trackPlayer, error)) {
            SetTabMessage("Pasted a track of " + std::to_string(trackPlayer.current()->nodes.size()) + " nodes", false);
        } else {
            SetTabMessage(error, true);
        }
    }
}

void DrawTrackExchangeMessage() {
    if (trackExchange.tabMessage.empty()) return;
    // Under the code buttons, right of the node buttons, wrapped at the window's edge.
    const float s = UiScale();
    ImGui::SetCursorPos(ImVec2(370.0f * s, 352.0f * s));
    ImGui::PushTextWrapPos(ImGui::GetContentRegionMax().x);
    ImGui::PushStyleColor(ImGuiCol_Text, trackExchange.tabMessageIsError ? kRed : kGreen);
    ImGui::TextUnformatted(trackExchange.tabMessage.c_str());
    ImGui::PopStyleColor();
    ImGui::PopTextWrapPos();
}

bool TrackExchangeDialogOpen() { return trackExchange.exportDialogOpen || trackExchange.importDialogOpen; }

void DrawTrackExchangeDialogs() {
    DrawDialogFrame("Export", trackExchange.exportDialogOpen, DrawExportDialog, 480.0f, 170.0f);
    DrawDialogFrame("Import", trackExchange.importDialogOpen, DrawImportDialog, 480.0f, 330.0f);
}

}  // namespace pexaro
