// The overlay's colours and the small layout helpers its tabs and dialogs share.
#pragma once

#include "imgui.h"
#include "ui/overlay_ui.h"

namespace pexaro {

// Packed ABGR, as ImGui takes them.
inline constexpr ImU32 kWhite = 0xFFFFFFFF;
inline constexpr ImU32 kBlack = 0xFF000000;
inline constexpr ImU32 kRed = 0xFF0000FF;
inline constexpr ImU32 kGreen = 0xFF00C000;        // a share code copied or pasted
inline constexpr ImU32 kCaptionGrey = 0xFFE6E6E6;  // captions above the combo boxes
inline constexpr ImU32 kRuleGrey = 0xC8C8C8C8;     // the line under the Camera tab's buttons

// The style colours the overlay sets over ImGui's own.
inline constexpr ImVec4 kFrameBlack(0.0f, 0.0f, 0.0f, 1.0f);
inline constexpr ImVec4 kHoveredGreen(194 / 255.0f, 216 / 255.0f, 164 / 255.0f, 170 / 255.0f);
inline constexpr ImVec4 kActiveGreen(202 / 255.0f, 241 / 255.0f, 137 / 255.0f, 1.0f);
inline constexpr ImVec4 kGrabWhite(252 / 255.0f, 252 / 255.0f, 252 / 255.0f, 1.0f);
inline constexpr ImVec4 kDangerHovered(0.8627451f, 0.01176471f, 0.003921569f, 0.6666667f);
inline constexpr ImVec4 kDangerActive(0.8627451f, 0.01176471f, 0.003921569f, 1.0f);

// The size of every command button, scaled.
inline ImVec2 ButtonSize(float scale) { return ImVec2(120.0f * scale, 30.0f * scale); }

inline void MoveCursorDown(float amount) { ImGui::SetCursorPosY(ImGui::GetCursorPosY() + amount); }

// A command button that is greyed out and inert while `disabled`.
inline bool CommandButton(const char* label, bool disabled, float scale) {
    ImGui::BeginDisabled(disabled);
    const bool pressed = ImGui::Button(label, ButtonSize(scale));
    ImGui::EndDisabled();
    return pressed;
}

}  // namespace pexaro
