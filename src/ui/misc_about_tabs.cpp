// The MISC tab (game tweaks on host memory) and the ABOUT tab.
#include "host/host_game.h"
#include "host/input_types.h"
#include "imgui.h"
#include "platform/platform.h"
#include "ui/overlay.h"
#include "ui/overlay_context.h"
#include "ui/overlay_ui.h"
#include "ui/ui_style.h"

namespace pexaro {

namespace {

constexpr const char* kLodNames[] = {"Default", "0", "1", "2", "3", "4"};

// The library's own width for a slider in a table cell, narrowed only as far as it takes for
// the label right of it to fit the cell rather than be cut off at the column's edge.
void SliderWidthForLabel(const char* label) {
    const float room =
        ImGui::GetContentRegionAvail().x - ImGui::CalcTextSize(label).x - ImGui::GetStyle().ItemInnerSpacing.x;
    const float width = ImGui::CalcItemWidth();
    ImGui::SetNextItemWidth(room < width ? room : width);
}

// Writes 1 or 0 into the byte only when the box is clicked.
void ByteCheckbox(const char* label, uint8_t* byte) {
    bool ticked = *byte != 0;
    if (ImGui::Checkbox(label, &ticked)) *byte = ticked ? 1 : 0;
}

}  // namespace

void DrawMiscTab(const OverlayContext& ctx) {
    if (!ImGui::BeginTable("MiscTabTable", 3, 0, ImVec2(0.0f, 0.0f), 0.0f)) return;

    ImGui::TableNextRow();
    ImGui::TableSetColumnIndex(0);
    ImGui::PushStyleColor(ImGuiCol_Text, kCaptionGrey);
    ImGui::Text("Force LOD");
    ImGui::PopStyleColor();
    ImGui::PushItemWidth(180.0f);
    // The host's own level of detail stays untouched until the player picks something else.
    if (ImGui::Combo("##ForceLOD", &ctx.overlay.forceLodIndex, kLodNames, 6) && host.lodOverrideA &&
        host.lodOverrideB) {
        *host.lodOverrideA = ctx.overlay.forceLodIndex - 1;
        *host.lodOverrideB = ctx.overlay.forceLodIndex - 1;
    }
    ImGui::PopItemWidth();

    ImGui::TableSetColumnIndex(1);
    ImGui::Text(" ");
    ByteCheckbox("Draw HUD", &ctx.hudVisible);

    ImGui::TableSetColumnIndex(2);
    ImGui::Text(" ");
    ImGui::SetCursorPosX(ImGui::GetCursorPosX() + 20.0f * UiScale(ctx));
    if (host.rainForced) ByteCheckbox("Force rain", host.rainForced);

    // Typed values (Ctrl+click) are held to the same ranges as dragged ones.
    ImGui::TableNextRow();
    ImGui::TableSetColumnIndex(0);
    ImGui::Text("%s", "");
    if (host.steerAngle) {
        SliderWidthForLabel("Steer angle");
        FiniteSliderFloat("Steer angle", host.steerAngle, -60.0f, 60.0f, "%.f", ImGuiSliderFlags_AlwaysClamp);
    }
    ImGui::TableSetColumnIndex(1);
    ImGui::Text("%s", "");
    if (host.gameSpeed) {
        SliderWidthForLabel("Game speed");
        FiniteSliderFloat("Game speed", host.gameSpeed, 0.01f, 1.0f, "%.3f", ImGuiSliderFlags_AlwaysClamp);
    }

    ImGui::EndTable();

    // A fault that would have put a non-finite value into the game shows here, not as a broken view.
    ImGui::SetCursorPosY(ImGui::GetCursorPosY() + 20.0f * UiScale(ctx));
    ImGui::PushFont(Font(OverlayFont::Caption));
    ImGui::Text("Writes skipped (value not finite): %u", static_cast<unsigned>(ctx.skippedHostWrites));
    ImGui::PopFont();
}

void DrawAboutTab(const OverlayContext& ctx) {
    const float s = UiScale(ctx);
    ImGui::Text("%s", kToolTitle);
    ImGui::PushFont(Font(OverlayFont::Caption));
    ImGui::Text("The tool to controll in-game camera and its various features.");
    ImGui::PopFont();

    ImGui::SetCursorPosY(ImGui::GetCursorPosY() + 20.0f * s);
    ImGui::Text("CREDITS");
    ImGui::PushFont(Font(OverlayFont::Caption));
    ImGui::BulletText("Dear ImGui by Omar Cornut - github.com/ocornut/imgui");
    ImGui::BulletText("Roboto by Google - github.com/google/roboto; DejaVu by Stepan Roh and the DejaVu team");
    ImGui::PopFont();

    ImGui::SetCursorPosY(ImGui::GetCursorPosY() + 20.0f * s);
    ImGui::Text("Found a problem? Report it on our Discord server or on the Pexaro project page.");
    ImGui::SetCursorPosY(ImGui::GetCursorPosY() + 20.0f * s);
    ImGui::Text("Pexaro is made by the Pexaro team.");

    ImGui::SetCursorPos(ImVec2(10.0f * s, 340.0f * s));
    const bool hasLink = ctx.overlay.communityLink != nullptr && ctx.overlay.communityLink[0] != '\0';
    ImGui::BeginDisabled(!hasLink);
    if (ImGui::Button("DISCORD", ButtonSize(UiScale(ctx)))) platform::OpenLink(ctx.overlay.communityLink);
    ImGui::EndDisabled();
    if (!hasLink && ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled))
        ImGui::SetTooltip("%s", kNoCommunityLinkTip);
}

}  // namespace pexaro
