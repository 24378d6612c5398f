// The KEYS tab: every bindable action with its key and a REBIND button, keys shared by two
// actions called out, the shipped layout one confirmation away, and the gamepad's fixed controls.
// The key itself is taken by the window procedure (OnCaptureKeyDown); this tab only starts and
// cancels the wait and shows its outcome.
#include <cstdio>

#include "host/input_types.h"
#include "imgui.h"
#include "settings/key_names.h"
#include "settings/settings_file.h"
#include "settings/tool_settings.h"
#include "ui/overlay.h"
#include "ui/overlay_context.h"
#include "ui/overlay_ui.h"
#include "ui/ui_style.h"

namespace pexaro {

namespace {

struct PadControl {
    const char* control;
    const char* action;
};
// The pad's held controls, which the camera's pad step reads every frame. Its single-press
// buttons follow them, from the action table.
constexpr PadControl kPadHeldControls[] = {
    {"Left stick", "Move camera forward, backward, left, right"},
    {"Right stick", "Rotate camera (up and down as \"Invert Gamepad\" says)"},
    {"Right trigger, left trigger", "Move camera up, down"},
    {"Left shoulder, right shoulder", "Roll camera left, right"},
    {"D-pad down, right stick click", "Increase FOV"},
    {"D-pad up, left stick click", "Decrease FOV"},
};

struct PadButtonName {
    uint16_t bit;
    const char* name;
};
constexpr PadButtonName kPadButtonNames[] = {
    {PadButtons::A, "A"},
    {PadButtons::B, "B"},
    {PadButtons::X, "X"},
    {PadButtons::DpadUp, "D-pad up"},
    {PadButtons::DpadDown, "D-pad down"},
    {PadButtons::LeftShoulder, "Left shoulder"},
    {PadButtons::RightShoulder, "Right shoulder"},
    {PadButtons::LeftThumb, "Left stick click"},
    {PadButtons::RightThumb, "Right stick click"},
};

const char* PadButtonLabel(uint16_t bit) {
    for (const PadButtonName& button : kPadButtonNames)
        if (button.bit == bit) return button.name;
    return "?";
}

// The KEYS tab's name of the action its hotkey binding belongs to.
const char* ActionLabel(int32_t HotkeyBindings::*key) {
    for (const HotkeyKey& row : kHotkeyKeys)
        if (row.field == key) return row.label;
    return "?";
}

int32_t Binding(const OverlayContext& ctx, std::size_t action) { return ctx.hotkeys.*kHotkeyKeys[action].field; }

// "Also " and the labels of the other actions on the same key; empty when the key is the
// action's alone. Drawn every frame, so built in place rather than allocated.
void SharedWith(const OverlayContext& ctx, std::size_t action, char (&text)[256]) {
    text[0] = '\0';
    const int32_t code = Binding(ctx, action);
    if (code == 0) return;
    std::size_t used = 0;
    for (std::size_t other = 0; other < kHotkeyKeys.size(); ++other) {
        if (other == action || Binding(ctx, other) != code) continue;
        const int wrote = std::snprintf(text + used, sizeof text - used, "%s%s", used == 0 ? "Also " : ", ",
                                        kHotkeyKeys[other].label);
        if (wrote < 0) break;
        used += static_cast<std::size_t>(wrote);
        if (used >= sizeof text) break;  // cut short; the row is not that wide anyway
    }
}

void WarningText(const char* text) {
    ImGui::PushStyleColor(ImGuiCol_Text, kRed);
    ImGui::TextUnformatted(text);
    ImGui::PopStyleColor();
}

void DrawStatusLines(const OverlayContext& ctx) {
    if (ctx.keyCapture.waiting()) {
        ImGui::Text("Press the new key for \"%s\" (Escape cancels).", kHotkeyKeys[ctx.keyCapture.action].label);
        if (ctx.keyCapture.refused) {
            WarningText("F10 and Alt combinations never reach the tool: press another key.");
        } else if (ctx.keyCapture.notAKey != 0) {
            ImGui::PushStyleColor(ImGuiCol_Text, kRed);
            ImGui::Text("That was no keyboard key (code 0x%02X): press another key.",
                        static_cast<unsigned>(ctx.keyCapture.notAKey));
            ImGui::PopStyleColor();
        } else {
            ImGui::Text("%s", "");
        }
    } else {
        ImGui::Text("%s", "Click REBIND, then press the new key. It is saved in the settings file at once.");
        ImGui::Text("%s", "");
    }
}

void DrawActionRow(const OverlayContext& ctx, std::size_t action) {
    const HotkeyKey& key = kHotkeyKeys[action];
    const int32_t code = Binding(ctx, action);
    char shared[256];
    SharedWith(ctx, action, shared);

    ImGui::TableNextRow();
    ImGui::TableSetColumnIndex(0);
    ImGui::TextUnformatted(key.label);

    ImGui::TableSetColumnIndex(1);
    KeyLabelBuffer buffer;
    const char* name = KeyLabel(code, buffer);
    if (shared[0] == '\0') {
        ImGui::TextUnformatted(name);
    } else {
        WarningText(name);
    }

    ImGui::TableSetColumnIndex(2);
    if (shared[0] != '\0') {
        WarningText(shared);
    } else if (!ctx.unknownHotkeyNames[action].empty()) {
        ImGui::PushStyleColor(ImGuiCol_Text, kRed);
        ImGui::Text("No key is named \"%s\"", ctx.unknownHotkeyNames[action].c_str());
        ImGui::PopStyleColor();
    } else if (IsSystemKey(code)) {
        WarningText("Never reaches the tool");
    }

    ImGui::TableSetColumnIndex(3);
    const bool waiting = ctx.keyCapture.action == static_cast<int32_t>(action);
    char button[64];
    std::snprintf(button, sizeof button, "%s###Rebind%s", waiting ? "PRESS A KEY" : "REBIND", key.name);
    // The waiting button is white, like the selected tab.
    ImGui::PushStyleColor(ImGuiCol_Button, waiting ? kWhite : ImGui::GetColorU32(ImGuiCol_Button));
    ImGui::PushStyleColor(ImGuiCol_Text, waiting ? kBlack : ImGui::GetColorU32(ImGuiCol_Text));
    const bool pressed = ImGui::Button(button, ImVec2(-1.0f, 0.0f));
    ImGui::PopStyleColor(2);
    if (pressed) {
        // A second click on the waiting button gives up, as Escape does.
        ctx.keyCapture = waiting ? KeyCapture{} : KeyCapture{static_cast<int32_t>(action), false};
        ctx.overlay.restoreDefaultsPending = false;
    }
}

void DrawPadControls(const OverlayContext& ctx) {
    ImGui::Text("%s", "");
    ImGui::PushStyleColor(ImGuiCol_Text, kCaptionGrey);
    ImGui::Text("%s", "Gamepad (fixed)");
    ImGui::PopStyleColor();
    if (!ImGui::BeginTable("PadControlsTable", 2, ImGuiTableFlags_SizingFixedFit)) return;
    const float s = UiScale(ctx);
    ImGui::TableSetupColumn("##PadControl", ImGuiTableColumnFlags_WidthFixed, 230.0f * s);
    ImGui::TableSetupColumn("##PadAction", ImGuiTableColumnFlags_WidthStretch);
    const auto row = [](const char* control, const char* action) {
        ImGui::TableNextRow();
        ImGui::TableSetColumnIndex(0);
        ImGui::TextUnformatted(control);
        ImGui::TableSetColumnIndex(1);
        ImGui::TextUnformatted(action);
    };
    for (const PadControl& held : kPadHeldControls) row(held.control, held.action);
    for (const PadActionButton& action : ctx.padActions) row(PadButtonLabel(action.padButton), ActionLabel(action.key));
    ImGui::EndTable();
}

void DrawRestoreDefaults(const OverlayContext& ctx) {
    const ImVec2 size(180.0f * UiScale(ctx), 30.0f * UiScale(ctx));
    if (!ctx.overlay.restoreDefaultsPending) {
        if (ImGui::Button("RESTORE DEFAULTS", size)) {
            ctx.overlay.restoreDefaultsPending = true;
            ctx.keyCapture = KeyCapture{};
        }
        return;
    }
    ImGui::AlignTextToFramePadding();
    ImGui::Text("%s", "Put every key back to the shipped layout?");
    ImGui::SameLine();
    if (ImGui::Button("YES", ImVec2(80.0f * UiScale(ctx), size.y))) {
        RestoreDefaultHotkeys(ctx.settingsFile, ctx.hotkeys, ctx.unknownHotkeyNames);
        ctx.overlay.restoreDefaultsPending = false;
    }
    ImGui::SameLine();
    if (ImGui::Button("NO", ImVec2(80.0f * UiScale(ctx), size.y))) ctx.overlay.restoreDefaultsPending = false;
}

}  // namespace

void DrawKeysTab(const OverlayContext& ctx) {
    const float s = UiScale(ctx);
    DrawStatusLines(ctx);

    // The list scrolls; the restore row stays below it.
    const float restoreRow = 30.0f * s + ImGui::GetStyle().ItemSpacing.y + ImGui::GetStyle().WindowPadding.y;
    if (ImGui::BeginChild(ImGui::GetID("KeysList"), ImVec2(0.0f, ImGui::GetContentRegionAvail().y - restoreRow),
                          ImGuiChildFlags_None)) {
        if (ImGui::BeginTable("KeysTable", 4, ImGuiTableFlags_SizingFixedFit)) {
            ImGui::TableSetupColumn("##Action", ImGuiTableColumnFlags_WidthFixed, 190.0f * s);
            ImGui::TableSetupColumn("##Key", ImGuiTableColumnFlags_WidthFixed, 120.0f * s);
            ImGui::TableSetupColumn("##Note", ImGuiTableColumnFlags_WidthStretch);
            ImGui::TableSetupColumn("##Rebind", ImGuiTableColumnFlags_WidthFixed, 120.0f * s);
            for (std::size_t action = 0; action < kHotkeyKeys.size(); ++action) DrawActionRow(ctx, action);
            ImGui::EndTable();
        }
        DrawPadControls(ctx);
    }
    ImGui::EndChild();
    DrawRestoreDefaults(ctx);
}

}  // namespace pexaro
