// The main window: banner, tab bar, the selected tab, and the three modal dialogs.
#include <iterator>

#include "host/tool_state.h"
#include "imgui.h"
#include "tracks/track_files.h"
#include "tracks/track_player.h"
#include "ui/overlay.h"
#include "ui/overlay_ui.h"
#include "ui/track_exchange_ui.h"

namespace pexaro {

namespace {

constexpr ImU32 kWhite = 0xFFFFFFFF;
constexpr ImU32 kBlack = 0xFF000000;

void MoveCursorDown(float amount) { ImGui::SetCursorPosY(ImGui::GetCursorPosY() + amount); }

// The tab buttons left to right, by tab index.
constexpr int32_t kTabOrder[] = {0, 1, 2, kKeysTab, 3};
constexpr int32_t kTabCount = static_cast<int32_t>(std::size(kTabOrder));

int32_t TabSlot(int32_t index) {
    for (int32_t slot = 0; slot < kTabCount; ++slot)
        if (kTabOrder[slot] == index) return slot;
    return 0;
}

}  // namespace

void DrawTabButton(const char* label, int32_t index) {
    const float padding = ImGui::GetStyle().WindowPadding.x;
    const float width = (ImGui::GetWindowWidth() - 2.0f * padding) / static_cast<float>(kTabCount);
    const int32_t slot = TabSlot(index);
    if (slot != 0) ImGui::SameLine(static_cast<float>(slot) * width + padding);

    const bool selected = index == overlayFlags.currentTab;
    ImGui::PushStyleColor(ImGuiCol_Button, selected ? kWhite : kBlack);
    ImGui::PushStyleColor(ImGuiCol_Text, selected ? kBlack : kWhite);
    const bool pressed = ImGui::Button(label, ImVec2(width, 40.0f * UiScale()));
    ImGui::PopStyleColor(2);
    if (pressed) overlayFlags.currentTab = index;
}

void DrawDialogFrame(const char* title, bool& open, void (*body)(), float width, float height) {
    if (!open) return;
    const float s = UiScale();
    ImGui::SetNextWindowSize(ImVec2(width * s, height * s), ImGuiCond_Always);
    ImGui::Begin(title, &open,
                 ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoScrollbar |
                     ImGuiWindowFlags_NoScrollWithMouse | ImGuiWindowFlags_NoCollapse);

    DrawFullWidthBar(kWhite, 24.0f);
    MoveCursorDown(2.0f * s);
    ImGui::SetCursorPosX(ImGui::GetCursorPosX() + 2.0f * s);
    ImGui::PushFont(Font(OverlayFont::Caption));
    ImGui::PushStyleColor(ImGuiCol_Text, kBlack);
    ImGui::Text("%s", title);
    ImGui::PopStyleColor();
    ImGui::PopFont();

    ImGui::SameLine(width * s - 30.0f * s);
    // Closing still draws the body once; the dialog is gone from the next frame on.
    if (ImGui::Button("X", ImVec2(20.0f * s, 20.0f * s))) open = false;

    MoveCursorDown(15.0f * s);
    ImGui::PushFont(Font(OverlayFont::Body));
    body();
    ImGui::PopFont();
    ImGui::End();
}

void DrawMainWindow() {
    ImGui::NewFrame();
    const float s = UiScale();
    // Read before this frame's tab buttons: a tab change shows in the height one frame later.
    const float height = overlayFlags.currentTab == 1 || overlayFlags.currentTab == kKeysTab ? 450.0f : 380.0f;
    ImGui::SetNextWindowSize(ImVec2(700.0f * s, height * s), ImGuiCond_Always);
    if (!ImGui::Begin(kMainWindowName, nullptr,
                      ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoScrollbar)) {
        ImGui::End();
        ImGui::EndFrame();
        return;
    }

    // An open dialog makes the whole main window inert, which is what makes the dialogs modal.
    ImGui::BeginDisabled(overlayFlags.saveDialogOpen || overlayFlags.loadDialogOpen ||
                         overlayFlags.removeTrackDialogOpen || TrackExchangeDialogOpen());

    DrawFullWidthBar(kWhite, 50.0f);
    ImGui::PushStyleColor(ImGuiCol_Text, kBlack);
    ImGui::PushFont(Font(OverlayFont::Banner));
    MoveCursorDown(12.0f * s);
    ImGui::SetCursorPosX((ImGui::GetWindowWidth() - ImGui::CalcTextSize("PEXARO").x) * 0.5f);
    ImGui::Text("PEXARO");
    ImGui::PopFont();
    ImGui::PopStyleColor();

    ImGui::SetCursorPosY(58.0f * s);
    ImGui::PushFont(Font(OverlayFont::Tab));
    DrawTabButton("CAMERA", 0);
    DrawTabButton("TRACKS", 1);
    DrawTabButton("MISC", 2);
    DrawTabButton("KEYS", kKeysTab);
    DrawTabButton("ABOUT", 3);
    ImGui::PopFont();

    if (trackPlayer.playing) overlayFlags.currentTab = 1;
    // A rebinding or a restore question left behind on another tab would go on swallowing keys.
    if (overlayFlags.currentTab != kKeysTab) {
        keyCapture = KeyCapture{};
        restoreDefaultsPending = false;
    }

    ImGui::PushFont(Font(OverlayFont::Body));
    MoveCursorDown(10.0f * s);
    switch (overlayFlags.currentTab) {
        case 1:
            DrawTracksTab();
            break;
        case 2:
            DrawMiscTab();
            break;
        case 3:
            DrawAboutTab();
            break;
        case kKeysTab:
            DrawKeysTab();
            break;
        default:
            DrawCameraTab();
            break;
    }
    ImGui::PopFont();
    ImGui::EndDisabled();

    // Begun while the main window is open, yet each is a top-level window of its own and so
    // outside the disabled scope above.
    DrawDialogFrame("Save", overlayFlags.saveDialogOpen, drawSaveDialog, 480.0f, 150.0f);
    DrawDialogFrame("Load", overlayFlags.loadDialogOpen, drawLoadDialog, 480.0f, 310.0f);
    DrawDialogFrame("Remove track", overlayFlags.removeTrackDialogOpen, DrawRemoveTrackDialog, 365.0f, 170.0f);
    DrawTrackExchangeDialogs();

    ImGui::End();
    ImGui::EndFrame();
}

void ResetOverlayUi() {
    forceLodIndex = 0;
    selectedNodeIndex = -1;
    restoreDefaultsPending = false;
    communityLink = kBuiltCommunityLink;
}

}  // namespace pexaro
