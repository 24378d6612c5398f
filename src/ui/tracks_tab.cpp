// The TRACKS tab: the command grid, the node list with its node buttons and settings, the track
// selector and the body of the Remove-track dialog. Every change of the tracks is an edit posted
// to the overlay's requests, which the document makes once the frame has drawn; the tab itself
// keeps only the node selection.
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "camera/free_camera.h"
#include "host/input_types.h"
#include "imgui.h"
#include "settings/settings_file.h"
#include "tracks/track_autosave.h"
#include "tracks/track_exchange.h"
#include "tracks/track_history.h"
#include "tracks/track_player.h"
#include "tracks/track_recording.h"
#include "ui/overlay.h"
#include "ui/overlay_context.h"
#include "ui/overlay_ui.h"
#include "ui/track_dialogs.h"
#include "ui/track_exchange_ui.h"
#include "ui/ui_style.h"

namespace pexaro {

namespace {

// A time or speed with many digits does not fit the node's label field; the cut is marked.
void WriteNodeLabel(CameraNode& node) {
    const int length = std::snprintf(node.label, sizeof node.label, "%d) Time=%.2f, Speed=%.2f", node.number,
                                     static_cast<double>(node.time), static_cast<double>(node.gameSpeed));
    if (length >= static_cast<int>(sizeof node.label)) std::memcpy(node.label + sizeof node.label - 4, "...", 4);
}

// An edit of the current track (or of its node `node`), posted for after the frame.
TrackEdit CurrentEdit(const OverlayContext& ctx, TrackEditKind kind, int32_t node = -1) {
    return TrackEdit::Of(kind, ctx.document.tracks.currentTrack, node);
}
void Post(const OverlayContext& ctx, TrackEdit edit) { ctx.overlay.requests.post(std::move(edit)); }

const char* TrackName(const OverlayContext& ctx, int index) {
    const auto& tracks = ctx.document.tracks.tracks;
    return index >= 0 && static_cast<size_t>(index) < tracks.size() ? tracks[static_cast<size_t>(index)]->name.c_str()
                                                                    : "";
}

// Row 1 of the grid, the commands that act on the current track and its nodes.
void DrawTrackCommands(const OverlayContext& ctx, bool playing, bool hasNodes) {
    CameraTrack* track = ctx.document.tracks.current();
    ImGui::TableNextRow();
    ImGui::TableSetColumnIndex(0);
    // Offered from one node on, though play keeps to CanPlay: the press clears the selection either way.
    if (CommandButton("PLAY", playing || !hasNodes, UiScale(ctx))) {
        ctx.overlay.requests.post(Action::PlayTrack);
        ctx.overlay.selectedNodeIndex = -1;
    }
    ImGui::TableSetColumnIndex(1);
    if (CommandButton("STOP", !playing, UiScale(ctx))) ctx.overlay.requests.post(Action::StopTrack);
    ImGui::TableSetColumnIndex(2);
    if (CommandButton("ADD NODE", !track || !CanAddNode(*track, ctx.camera.mode, ctx.camera.enabled, playing),
                      UiScale(ctx))) {
        ctx.overlay.requests.post(Action::AddCameraNode);
    }
    ImGui::TableSetColumnIndex(3);
    if (CommandButton("REMOVE NODE", playing || ctx.overlay.selectedNodeIndex < 0, UiScale(ctx))) {
        if (track) Post(ctx, CurrentEdit(ctx, TrackEditKind::RemoveNode, ctx.overlay.selectedNodeIndex));
        ctx.overlay.selectedNodeIndex = -1;
    }
    ImGui::TableSetColumnIndex(4);
    if (CommandButton("ADD TRACK", playing, UiScale(ctx))) Post(ctx, TrackEdit::Of(TrackEditKind::AddTrack));
}

// A selection past the end of the track an undo or redo brought back selects nothing.
void KeepSelectionInTrack(const OverlayContext& ctx) {
    const CameraTrack* track = ctx.document.tracks.current();
    if (!track || ctx.overlay.selectedNodeIndex >= static_cast<int32_t>(track->nodes.size()))
        ctx.overlay.selectedNodeIndex = -1;
}

// Column 3 of row 2, clear of the node list and its buttons: undo and redo side by side, each
// telling on hover what the history holds.
void DrawHistoryButtons(const OverlayContext& ctx) {
    ImGui::TableSetColumnIndex(3);
    const ImVec2 full = ButtonSize(UiScale(ctx));
    const ImVec2 half((full.x - ImGui::GetStyle().ItemSpacing.x) * 0.5f, full.y);
    const int steps = static_cast<int>(ctx.document.history.undo.size());
    const auto explain = [&ctx, steps] {
        if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) {
            ImGui::SetTooltip("%d step%s back, %d forward; %.1f KB kept (Ctrl+Z, Ctrl+Y)", steps, steps == 1 ? "" : "s",
                              static_cast<int>(ctx.document.history.redo.size()),
                              static_cast<double>(ctx.document.history.bytes) / 1024.0);
        }
    };
    ImGui::PushFont(Font(OverlayFont::Caption));
    ImGui::BeginDisabled(!CanUndo(ctx.document.history, ctx.document.tracks));
    if (ImGui::Button("UNDO", half)) Post(ctx, TrackEdit::Of(TrackEditKind::Undo));
    ImGui::EndDisabled();
    explain();
    ImGui::SameLine();
    ImGui::BeginDisabled(!CanRedo(ctx.document.history, ctx.document.tracks));
    if (ImGui::Button("REDO", half)) Post(ctx, TrackEdit::Of(TrackEditKind::Redo));
    ImGui::EndDisabled();
    explain();
    ImGui::PopFont();
}

// Column 4 of rows 2 and 3: removing, saving, loading and choosing tracks.
void DrawTrackListCommands(const OverlayContext& ctx, bool playing) {
    ImGui::TableNextRow();
    DrawHistoryButtons(ctx);
    ImGui::TableSetColumnIndex(4);
    ImGui::PushStyleColor(ImGuiCol_ButtonHovered, kDangerHovered);
    ImGui::PushStyleColor(ImGuiCol_ButtonActive, kDangerActive);
    if (CommandButton("REMOVE TRACK", playing || ctx.document.tracks.tracks.empty(), UiScale(ctx)))
        ctx.overlay.flags.removeTrackDialogOpen = true;
    ImGui::PopStyleColor(2);

    ImGui::TableNextRow();
    ImGui::TableSetColumnIndex(4);
    const CameraTrack* track = ctx.document.tracks.current();
    if (CommandButton("SAVE", playing || !track, UiScale(ctx))) {
        // Without a loaded file's extension: saving a loaded track unchanged replaces its file.
        CopyNameToField(FileNameFor(track->name), ctx.overlay.dialogs.fileNameBuffer);
        ctx.overlay.dialogs.replaceName[0] = '\0';
        ctx.overlay.flags.saveDialogOpen = true;
    }
    ImGui::BeginDisabled(playing);
    if (ImGui::Button("LOAD", ButtonSize(UiScale(ctx)))) {
        listTrackFiles(ctx.overlay.dialogs);
        ctx.overlay.dialogs.selectedFileIndex = -1;
        ctx.overlay.flags.loadDialogOpen = true;
    }
    DrawTrackSelector(ctx);
    ImGui::EndDisabled();

    DrawTrackExchangeCommands(ctx, playing, track != nullptr);
}

// Returns how many nodes the list showed.
int32_t DrawNodeList(const OverlayContext& ctx, CameraTrack* track) {
    const float s = UiScale(ctx);
    ImGui::SetCursorPos(ImVec2(ImGui::GetStyle().WindowPadding.x * s, 180.0f * s));
    if (!ImGui::BeginListBox("##NodesListBox", ImVec2(200.0f * s, 200.0f * s))) return 0;
    int32_t count = 0;
    if (track) {
        // Only the rows in view are labelled and drawn, so a track of any length costs the same
        // per frame; the clipper spaces out the rest. Every row is one line of the same height.
        count = static_cast<int32_t>(track->nodes.size());
        ImGuiListClipper clipper;
        clipper.Begin(count);
        while (clipper.Step()) {
            for (int32_t i = clipper.DisplayStart; i < clipper.DisplayEnd; ++i) {
                CameraNode& node = *track->nodes[static_cast<size_t>(i)];
                WriteNodeLabel(node);
                // Loaded tracks can repeat a node number, and with it a label: the position keeps
                // the entries apart.
                ImGui::PushID(i);
                if (ImGui::Selectable(node.label, i == ctx.overlay.selectedNodeIndex))
                    ctx.overlay.selectedNodeIndex = i;
                ImGui::PopID();
            }
        }
    }
    ImGui::EndListBox();
    return count;
}

void DrawNodeButtons(const OverlayContext& ctx, CameraTrack* track, int32_t count, bool playing, bool modeMatches) {
    const float s = UiScale(ctx);
    // Each button reads the selection as it is when drawn: after MOVE UP the buttons below
    // already follow the moved node on the same frame.
    const auto index = [&ctx] { return ctx.overlay.selectedNodeIndex; };

    ImGui::SetCursorPos(ImVec2(220.0f * s, 180.0f * s));
    if (CommandButton("MOVE UP", playing || ctx.overlay.selectedNodeIndex < 0 || ctx.overlay.selectedNodeIndex == 0,
                      UiScale(ctx))) {
        if (track) Post(ctx, CurrentEdit(ctx, TrackEditKind::MoveNodeUp, index()));
        --ctx.overlay.selectedNodeIndex;  // the selection moves with the node
    }
    ImGui::SetCursorPos(ImVec2(220.0f * s, 220.0f * s));
    if (CommandButton("MOVE DOWN",
                      playing || ctx.overlay.selectedNodeIndex < 0 || ctx.overlay.selectedNodeIndex == count - 1,
                      UiScale(ctx))) {
        if (track) Post(ctx, CurrentEdit(ctx, TrackEditKind::MoveNodeDown, index()));
        ++ctx.overlay.selectedNodeIndex;
    }

    ImGui::BeginDisabled(playing || ctx.overlay.selectedNodeIndex < 0 || !ctx.camera.enabled ||
                         (track && !modeMatches));
    ImGui::SetCursorPos(ImVec2(220.0f * s, 260.0f * s));
    if (ImGui::Button("PREVIEW", ButtonSize(UiScale(ctx))) && track)
        track->previewNode(static_cast<uint32_t>(index()), ctx.camera.freeCamera);
    ImGui::SetCursorPos(ImVec2(220.0f * s, 300.0f * s));
    if (ImGui::Button("EDIT", ButtonSize(UiScale(ctx))) && track) {
        // The node takes the camera's pose as the frame shows it (updateNodeFromCamera's fields).
        const FreeCamera& camera = ctx.camera.freeCamera;
        TrackEdit edit = CurrentEdit(ctx, TrackEditKind::SetNodePose, index());
        edit.position = camera.position;
        edit.orientation = camera.orientation;
        edit.value = camera.fov;
        Post(ctx, std::move(edit));
    }
    ImGui::EndDisabled();
}

// A combo over the option's values, shown by their labels; true when a different entry was
// chosen. Read-only while a track plays.
bool MotionCombo(const MotionOption& option, int* value, bool readOnly) {
    const auto count = static_cast<int>(option.values.size());
    bool changed = false;
    if (ImGui::BeginCombo(option.combo, option.values[*value < 0 || *value >= count ? 0 : *value].label)) {
        for (int i = 0; i < count; ++i) {
            if (ImGui::Selectable(option.values[static_cast<size_t>(i)].label, i == *value) && !readOnly &&
                i != *value) {
                *value = i;
                changed = true;
            }
        }
        ImGui::EndCombo();
    }
    return changed;
}

void DrawNodeSettings(const OverlayContext& ctx, CameraTrack* track, bool playing) {
    const float s = UiScale(ctx);
    // The fields edit copies, posted as edits of the node when they change; without a selected
    // node the copies are thrown away, so the fields still show 0. A typed value keeps its
    // field's transaction open while the field is held: the field left, it is one step.
    const bool selected = track && ctx.overlay.selectedNodeIndex >= 0 &&
                          static_cast<size_t>(ctx.overlay.selectedNodeIndex) < track->nodes.size();
    const size_t index = selected ? static_cast<size_t>(ctx.overlay.selectedNodeIndex) : 0;
    float time = selected ? track->nodes[index]->time : 0.0f;
    float gameSpeed = selected ? track->nodes[index]->gameSpeed : 0.0f;

    MoveCursorDown(50.0f * s);
    if (!ImGui::BeginTable("Node settings", 3, 0, ImVec2(0.0f, 0.0f), 0.0f)) return;
    // Disabled alone does not stop a field that was already active when playback started (ImGui
    // lets go of it only under the mouse): read-only does, and it follows the playback of now,
    // not of the start of the frame.
    const bool readOnly = playing || ctx.document.tracks.playing;
    const auto PostField = [&ctx, index](NodeField field, float value, int32_t choice) {
        TrackEdit edit = CurrentEdit(ctx, TrackEditKind::SetNodeField, static_cast<int32_t>(index));
        edit.field = field;
        edit.value = value;
        edit.choice = choice;
        edit.held = ImGui::IsItemActive();
        Post(ctx, std::move(edit));
    };
    ImGui::TableNextRow();
    ImGui::BeginDisabled(playing || ctx.overlay.selectedNodeIndex < 0);
    ImGui::TableSetColumnIndex(0);
    ImGui::Text("Node time");
    ImGui::PushItemWidth(200.0f * s);
    if (FiniteInputFloat("##nodeTime", &time, 0.5f, 1.5f, "%.3f", readOnly) && selected)
        PostField(NodeField::Time, time, 0);
    ImGui::PopItemWidth();
    ImGui::TableSetColumnIndex(1);
    ImGui::Text("Game speed");
    ImGui::PushItemWidth(200.0f * s);
    if (FiniteInputFloat("##nodeSpeed", &gameSpeed, 0.1f, 0.3f, "%.3f", readOnly) && selected)
        PostField(NodeField::GameSpeed, gameSpeed, 0);
    ImGui::PopItemWidth();
    ImGui::TableSetColumnIndex(2);
    ImGui::Text("%s", kEaseOption.caption);
    ImGui::PushItemWidth(150.0f * s);
    int ease = selected ? static_cast<int>(track->nodes[index]->ease) : 0;
    if (MotionCombo(kEaseOption, &ease, readOnly) && selected) PostField(NodeField::Ease, 0.0f, ease);
    ImGui::PopItemWidth();
    ImGui::EndDisabled();

    // The track's own choices: they need no selected node, only a track that is not playing.
    // A row of the table per three options, as the node's fields above.
    ImGui::BeginDisabled(playing || !track);
    const TrackMotion motion = track ? track->motion : TrackMotion{};
    for (size_t i = 0; i < std::size(kTrackOptions); ++i) {
        const MotionOption& option = kTrackOptions[i];
        const int column = static_cast<int>(i % 3);
        if (column == 0) ImGui::TableNextRow();
        ImGui::TableSetColumnIndex(column);
        ImGui::Text("%s", option.caption);
        ImGui::PushItemWidth(column == 2 ? 150.0f * s : 200.0f * s);
        int value = option.get(motion);
        if (MotionCombo(option, &value, readOnly) && track) {
            TrackEdit edit = CurrentEdit(ctx, TrackEditKind::SetMotion);
            edit.motion = static_cast<MotionChoice>(i);
            edit.choice = value;
            Post(ctx, std::move(edit));
        }
        ImGui::PopItemWidth();
    }
    ImGui::EndDisabled();
    ImGui::EndTable();
}

// "REC 01:02.3" for a recording `seconds` long.
void FormatRecordingTime(char (&text)[32], float seconds) {
    const int32_t tenths = RecClockTenths(seconds);
    std::snprintf(text, sizeof text, "REC %02d:%02d.%d", static_cast<int>(tenths / 600),
                  static_cast<int>(tenths / 10 % 60), static_cast<int>(tenths % 10));
}

// Under the node settings: RECORD (STOP REC while recording), what the recording is doing and
// the tolerances the kept track is held to, stored in the settings file.
void DrawRecordingControls(const OverlayContext& ctx, bool playing) {
    const float s = UiScale(ctx);
    const TrackRecorder& r = ctx.recorder;
    const bool keeping = r.job != nullptr;
    MoveCursorDown(8.0f * s);
    if (r.active) {
        if (CommandButton("STOP REC", false, UiScale(ctx))) ctx.overlay.requests.post(Action::ToggleRecording);
    } else if (CommandButton("RECORD", playing || !ctx.camera.enabled || keeping, UiScale(ctx))) {
        ctx.overlay.requests.post(Action::ToggleRecording);
    }
    ImGui::SameLine();
    ImGui::SetCursorPosY(ImGui::GetCursorPosY() + 6.0f * s);
    if (r.active) {
        char text[32];
        FormatRecordingTime(text, r.elapsed);
        ImGui::PushStyleColor(ImGuiCol_Text, kRed);
        ImGui::Text("%s", text);
        ImGui::PopStyleColor();
    } else if (keeping) {
        ImGui::Text("Keeping the flight... %d%%",
                    static_cast<int>(std::lround(RecordingProgress(ctx.recorder) * 100.0f)));
    } else if (!ctx.camera.enabled) {
        ImGui::TextDisabled("camera off");
    } else {
        ImGui::TextDisabled("flies a new track from the tool camera");
    }
    // At the line's right end. A screen recorder films the mark: it can go, even while recording.
    const ImGuiStyle& style = ImGui::GetStyle();
    const float markWidth = ImGui::GetFrameHeight() + style.ItemInnerSpacing.x + ImGui::CalcTextSize("Show REC mark").x;
    ImGui::SameLine(ImGui::GetContentRegionMax().x - markWidth);
    ImGui::SetCursorPosY(ImGui::GetCursorPosY() - style.FramePadding.y);
    if (ImGui::Checkbox("Show REC mark", &ctx.settings.showRecordingMark))
        SaveShowRecordingMark(ctx.settingsFile, ctx.settings);
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("The REC mark in the corner of the picture while recording.");

    ImGui::BeginDisabled(r.active || keeping);
    const struct {
        const char* caption;
        const char* id;
        float* value;
    } tolerances[] = {{"Position", "##recordPosition", &ctx.settings.recordPosition},
                      {"Angle", "##recordAngle", &ctx.settings.recordAngle},
                      {"FOV", "##recordFov", &ctx.settings.recordFov}};
    MoveCursorDown(4.0f * s);
    for (const auto& t : tolerances) {
        if (&t != &tolerances[0]) ImGui::SameLine(0.0f, 20.0f * s);
        ImGui::AlignTextToFramePadding();
        ImGui::Text("%s", t.caption);
        ImGui::SameLine();
        ImGui::PushItemWidth(140.0f * s);
        if (FiniteInputFloat(t.id, t.value, 0.01f, 0.1f, "%.3f")) SaveRecordTolerances(ctx.settingsFile, ctx.settings);
        ImGui::PopItemWidth();
    }
    ImGui::EndDisabled();
    // What became of the last recording, until the next one starts.
    if (!r.message.empty() && !r.active) {
        if (r.messageWarns) ImGui::PushStyleColor(ImGuiCol_Text, kRed);
        ImGui::TextWrapped("%s", r.message.c_str());
        if (r.messageWarns) ImGui::PopStyleColor();
    }
}

}  // namespace

namespace {

// The first line while the last session's autosave is on offer: the offer itself is the button
// that takes it, small enough to keep the line's height. Disabled with the node list.
void DrawRestoreOffer(const OverlayContext& ctx, bool playing) {
    const int count = static_cast<int>(ctx.autosave.offer.tracks.size());
    char label[96];
    std::snprintf(label, sizeof label, "Restore %d track%s from the last session", count, count == 1 ? "" : "s");
    ImGui::BeginDisabled(playing);
    if (ImGui::SmallButton(label)) Post(ctx, TrackEdit::Of(TrackEditKind::Restore));
    if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) {
        ImGui::SetTooltip(
            "Autosaved tracks that were never saved by hand; they stay in the autosave until you choose.");
    }
    ImGui::SameLine();
    if (ImGui::SmallButton("Dismiss")) ctx.overlay.requests.postDismissRestore();
    ImGui::EndDisabled();
}

}  // namespace

void FinishTrackEdits(const OverlayContext& ctx) {
    // A field left without a last change (a click elsewhere, the tab changed) still ends its
    // transaction.
    if (ctx.document.fieldOpen && !ImGui::IsAnyItemActive()) Post(ctx, TrackEdit::Of(TrackEditKind::CommitField));
}

bool RunOverlayRequest(const OverlayContext& ctx, OverlayRequest& request) {
    switch (request.kind) {
        case RequestKind::Action:
            return false;
        case RequestKind::DismissRestore:
            DismissRestoreOffer(ctx.autosave);
            return true;
        case RequestKind::Edit:
            break;
    }
    TrackEdit& edit = request.edit;
    if (edit.kind == TrackEditKind::Restore) {
        if (AcceptRestoreOffer(ctx.autosave, ctx.document)) ctx.overlay.selectedNodeIndex = -1;
        return true;
    }
    const TrackEditKind kind = edit.kind;
    const EditResult result = Apply(ctx.document, std::move(edit));
    if (result.changed && (kind == TrackEditKind::Undo || kind == TrackEditKind::Redo)) KeepSelectionInTrack(ctx);
    return true;
}

void DrawTracksTab(const OverlayContext& ctx) {
    // Fixed for the whole frame: a PLAY or STOP press changes the model, not what this frame shows.
    CameraTrack* track = ctx.document.tracks.current();
    const bool playing = ctx.document.tracks.playing;
    const bool hasNodes = track && !track->nodes.empty();
    const bool modeMatches = track && ModeMatches(*track, ctx.camera.mode);

    // The first line: the restore offer, and why ADD NODE (with the add-node key and the pad) is
    // disabled. Both on one line in the smaller face when both show.
    const bool modeWarning = track && !modeMatches;
    const bool full = track && IsFull(*track);
    const bool offer = ctx.autosave.offer.open;
    const bool both = offer && (modeWarning || full);
    const float nextLine = ImGui::GetCursorPosY() + ImGui::GetTextLineHeightWithSpacing();
    if (both) ImGui::PushFont(Font(OverlayFont::Caption));
    if (offer) {
        DrawRestoreOffer(ctx, playing);
        if (both) ImGui::SameLine(0.0f, 2.0f * ImGui::GetStyle().ItemSpacing.x);
    }
    if (modeWarning) {
        ImGui::PushStyleColor(ImGuiCol_Text, kRed);
        ImGui::Text("Camera mode does not match! Intended mode:");
        ImGui::SameLine();
        ImGui::Text("%s", CameraModeName(track->mode));
        ImGui::PopStyleColor();
    } else if (full) {
        ImGui::PushStyleColor(ImGuiCol_Text, kRed);
        ImGui::Text("%s", kMsgTrackFull);
        ImGui::PopStyleColor();
    } else if (!offer) {
        ImGui::Text("%s", "");  // keeps the grid below at the same height
    }
    if (both) {
        ImGui::PopFont();
        ImGui::SetCursorPosY(nextLine);  // the grid stays where the larger face puts it
    }

    if (ImGui::BeginTable("TracksTabTable", 5, 0, ImVec2(0.0f, 0.0f), 0.0f)) {
        DrawTrackCommands(ctx, playing, hasNodes);
        DrawTrackListCommands(ctx, playing);
        ImGui::EndTable();
    }

    // Still the track fixed above when a command changed the current one: no command of this
    // tab destroys a track, and the next frame shows the new one.
    const int32_t count = DrawNodeList(ctx, track);
    DrawNodeButtons(ctx, track, count, playing, modeMatches);
    DrawNodeSettings(ctx, track, playing);
    DrawRecordingControls(ctx, playing);
    DrawTrackExchangeMessage(ctx);
}

void DrawTrackSelector(const OverlayContext& ctx) {
    const float s = UiScale(ctx);
    ImGui::PushItemWidth(120.0f * s);
    // Names are drawn as text, never parsed as labels, so a name with "##" shows whole.
    const char* name = TrackName(ctx, ctx.document.tracks.currentTrack);
    const bool hiddenInLabel = std::strstr(name, "##") != nullptr;
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const bool open = ImGui::BeginCombo("##CameraTrack", hiddenInLabel ? "" : name);
    if (hiddenInLabel) {
        // The preview area: the combo's frame less its arrow button, inside the frame padding.
        const ImGuiStyle& style = ImGui::GetStyle();
        const float height = ImGui::GetFrameHeight();
        const ImVec4 clip(at.x + style.FramePadding.x, at.y, at.x + 120.0f * s - height, at.y + height);
        drawList->AddText(ImGui::GetFont(), ImGui::GetFontSize(), ImVec2(clip.x, at.y + style.FramePadding.y),
                          ImGui::GetColorU32(ImGuiCol_Text), name, nullptr, 0.0f, &clip);
    }
    if (open) {
        for (int i = 0; i < static_cast<int>(ctx.document.tracks.tracks.size()); ++i) {
            ImGui::PushID(i);
            if (WholeNameSelectable(TrackName(ctx, i), i == ctx.document.tracks.currentTrack))
                Post(ctx, TrackEdit::Of(TrackEditKind::SelectTrack, i));
            if (i == ctx.document.tracks.currentTrack) ImGui::SetItemDefaultFocus();
            ImGui::PopID();
        }
        ImGui::EndCombo();
    }
    ImGui::PopItemWidth();
}

void DrawRemoveTrackDialog(const OverlayContext& ctx) {
    const float s = UiScale(ctx);
    ImGui::Text("Are you sure you want to remove the current track?");
    MoveCursorDown(25.0f * s);
    // A track that is playing stays: playback would go on over whichever track became current.
    ImGui::BeginDisabled(ctx.document.tracks.playing);
    if (ImGui::Button("Yes", ButtonSize(UiScale(ctx)))) {
        Post(ctx, TrackEdit::Of(TrackEditKind::RemoveTrack));
        ctx.overlay.flags.removeTrackDialogOpen = false;
    }
    ImGui::EndDisabled();
    ImGui::SameLine();
    ImGui::SetCursorPosX(ImGui::GetCursorPosX() + 100.0f * s);
    if (ImGui::Button("Cancel", ButtonSize(UiScale(ctx)))) ctx.overlay.flags.removeTrackDialogOpen = false;
}

}  // namespace pexaro
