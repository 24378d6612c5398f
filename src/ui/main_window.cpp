// The main window: banner, tab bar, the selected tab, and the three modal dialogs.
#include <iterator>
#include "host/input_types.h"
#include "imgui.h"
#include "imgui_internal.h"
#include "settings/tool_settings.h"
#include "tracks/track_player.h"
#include "ui/overlay.h"
#include "ui/overlay_context.h"
#include "ui/overlay_ui.h"
#include "ui/scene_path.h"
#include "ui/track_dialogs.h"
#include "ui/track_exchange_ui.h"
#include "ui/track_view.h"
#include "ui/ui_style.h"

namespace pexaro {

namespace {

// Before scaling: the Path view's usual size.
constexpr float kPathViewWidth = 440.0f;
constexpr float kPathViewHeight = 520.0f;

// The tabs in the order of their buttons; the index is OverlayFlags::currentTab.
struct TabRow {
    OverlayTab id;
    const char* label;
    void (*draw)(const OverlayContext& ctx);
    float windowHeight;  // the main window's height while the tab is shown, before scaling
};
// clang-format off
constexpr TabRow kTabs[] = {
    {kCameraTab, "CAMERA", DrawCameraTab, 380.0f},
    {kTracksTab, "TRACKS", DrawTracksTab, 610.0f},  // the node fields, the motion choices and the recording under the list
    {kMiscTab,   "MISC",   DrawMiscTab,   380.0f},
    {kKeysTab,   "KEYS",   DrawKeysTab,   550.0f},
    {kAboutTab,  "ABOUT",  DrawAboutTab,  380.0f},
};
// clang-format on
constexpr int32_t kTabCount = static_cast<int32_t>(std::size(kTabs));
static_assert(
    kTabCount == kOverlayTabCount &&
        [] {
            for (int32_t i = 0; i < kTabCount; ++i)
                if (kTabs[i].id != i) return false;
            return true;
        }(),
    "one row per OverlayTab, in its order");

// A tab index out of range shows the first tab.
const TabRow& ShownTab(const OverlayContext& ctx) {
    const int32_t tab = ctx.overlay.flags.currentTab;
    return kTabs[tab >= 0 && tab < kTabCount ? tab : 0];
}

// Ctrl+Z and Ctrl+Y (or Ctrl+Shift+Z) while an overlay window has the focus. A text field that is
// being typed in keeps them for its own text.
void HandleHistoryKeys(const OverlayContext& ctx) {
    if (AnyDialogOpen(ctx) || ImGui::IsAnyItemActive() || !ImGui::IsWindowFocused(ImGuiFocusedFlags_AnyWindow)) return;
    const ImGuiIO& io = ImGui::GetIO();
    if (!io.KeyCtrl) return;
    if (ImGui::IsKeyPressed(ImGuiKey_Y, false) || (io.KeyShift && ImGui::IsKeyPressed(ImGuiKey_Z, false))) {
        ctx.overlay.requests.post(TrackEdit::Of(TrackEditKind::Redo));
    } else if (ImGui::IsKeyPressed(ImGuiKey_Z, false)) {
        ctx.overlay.requests.post(TrackEdit::Of(TrackEditKind::Undo));
    }
}

}  // namespace

bool AnyDialogOpen(const OverlayContext& ctx) {
    return ctx.overlay.flags.saveDialogOpen || ctx.overlay.flags.loadDialogOpen ||
           ctx.overlay.flags.removeTrackDialogOpen || TrackExchangeDialogOpen(ctx);
}

void DrawTabButton(const OverlayContext& ctx, const char* label, int32_t index) {
    const float padding = ImGui::GetStyle().WindowPadding.x;
    const float width = TabButtonWidth(ImGui::GetWindowWidth(), padding);
    if (index != 0) ImGui::SameLine(static_cast<float>(index) * width + padding);

    const bool selected = index == ctx.overlay.flags.currentTab;
    ImGui::PushStyleColor(ImGuiCol_Button, selected ? kWhite : kBlack);
    ImGui::PushStyleColor(ImGuiCol_Text, selected ? kBlack : kWhite);
    const bool pressed = ImGui::Button(label, ImVec2(width, kTabButtonHeight * UiScale(ctx)));
    ImGui::PopStyleColor(2);
    if (pressed) ctx.overlay.flags.currentTab = index;
}

void DrawDialogFrame(const OverlayContext& ctx, const char* title, bool& open, DialogBody body, float width,
                     float height) {
    if (!open) return;
    const float s = UiScale(ctx);
    ImGui::SetNextWindowSize(ImVec2(width * s, height * s), ImGuiCond_Always);
    ImGui::Begin(title, &open,
                 ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoScrollbar |
                     ImGuiWindowFlags_NoScrollWithMouse | ImGuiWindowFlags_NoCollapse);

    DrawFullWidthBar(kWhite, 24.0f, s);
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
    body(ctx);
    ImGui::PopFont();
    ImGui::End();
}

ImVec2 InsideDisplay(ImVec2 position, ImVec2 size, ImVec2 display) {
    const auto axis = [](float at, float length, float room) {
        if (at + length > room) at = room - length;
        return at < 0.0f ? 0.0f : at;
    };
    return ImVec2(axis(position.x, size.x, display.x), axis(position.y, size.y, display.y));
}

// A tab taller than the picture is held to the picture's height; the mouse wheel scrolls the rest.
static float MainWindowHeight(float tabHeight, float displayHeight) {
    return displayHeight > 0.0f && tabHeight > displayHeight ? displayHeight : tabHeight;
}

void KeepNextWindowInside(const char* name) {
    const ImGuiWindow* window = ImGui::FindWindowByName(name);
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    if (!window || display.x <= 0.0f || display.y <= 0.0f) return;
    const ImVec2 inside = InsideDisplay(window->Pos, window->Size, display);
    if (inside.x != window->Pos.x || inside.y != window->Pos.y) ImGui::SetNextWindowPos(inside, ImGuiCond_Always);
    // A window larger than the picture is cut to it (the main window sets its own size after).
    if (window->Size.x > display.x || window->Size.y > display.y) {
        ImGui::SetNextWindowSize(ImVec2(window->Size.x < display.x ? window->Size.x : display.x,
                                        window->Size.y < display.y ? window->Size.y : display.y),
                                 ImGuiCond_Always);
    }
}

WindowPlace PathViewFirstPlace(ImVec2 mainPosition, ImVec2 display, float scale) {
    // The main window as the TRACKS tab shows it: the Path view opens with that tab, the frame
    // before the main window takes its height.
    const ImVec2 mainSize(kMainWindowWidth * scale,
                          MainWindowHeight(kTabs[kTracksTab].windowHeight * scale, display.y));
    const ImVec2 usual(kPathViewWidth * scale, kPathViewHeight * scale);
    const float gap = 8.0f * scale;
    const ImVec2 mainEnd(mainPosition.x + mainSize.x, mainPosition.y + mainSize.y);
    const auto fit = [](float usualLength, float room) {
        return room < usualLength ? (room > 0.0f ? room : 0.0f) : usualLength;
    };
    // Right of it, below it, left of it, above it: each as large as that side's room allows.
    const WindowPlace sides[] = {
        {{mainEnd.x + gap, mainPosition.y},
         {fit(usual.x, display.x - mainEnd.x - gap), fit(usual.y, display.y - mainPosition.y)}},
        {{mainPosition.x, mainEnd.y + gap},
         {fit(usual.x, display.x - mainPosition.x), fit(usual.y, display.y - mainEnd.y - gap)}},
        {{0.0f, mainPosition.y}, {fit(usual.x, mainPosition.x - gap), fit(usual.y, display.y - mainPosition.y)}},
        {{mainPosition.x, 0.0f}, {fit(usual.x, display.x - mainPosition.x), fit(usual.y, mainPosition.y - gap)}},
    };
    const WindowPlace* best = &sides[0];
    for (const WindowPlace& side : sides)
        if (side.size.x * side.size.y > best->size.x * best->size.y) best = &side;
    WindowPlace place = *best;
    // Left and above: against the main window, not the picture's edge.
    if (best == &sides[2]) place.position.x = mainPosition.x - gap - place.size.x;
    if (best == &sides[3]) place.position.y = mainPosition.y - gap - place.size.y;
    return place;
}

void DrawMainWindow(const OverlayContext& ctx, const ScenePathView& scene) {
    ImGui::NewFrame();
    const float s = UiScale(ctx);
    // Read before this frame's tab buttons: a tab change shows in the height one frame later.
    const float height = ShownTab(ctx).windowHeight;
    KeepNextWindowInside(kMainWindowName);
    ImGui::SetNextWindowSize(ImVec2(kMainWindowWidth * s, MainWindowHeight(height * s, ImGui::GetIO().DisplaySize.y)),
                             ImGuiCond_Always);
    if (!ImGui::Begin(kMainWindowName, nullptr,
                      ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoScrollbar)) {
        ImGui::End();
        ImGui::EndFrame();
        return;
    }

    // An open dialog makes the whole main window inert, which is what makes the dialogs modal.
    ImGui::BeginDisabled(AnyDialogOpen(ctx));

    DrawFullWidthBar(kWhite, 50.0f, s);
    ImGui::PushStyleColor(ImGuiCol_Text, kBlack);
    ImGui::PushFont(Font(OverlayFont::Banner));
    MoveCursorDown(12.0f * s);
    ImGui::SetCursorPosX((ImGui::GetWindowWidth() - ImGui::CalcTextSize("PEXARO").x) * 0.5f);
    ImGui::Text("PEXARO");
    ImGui::PopFont();
    ImGui::PopStyleColor();

    ImGui::SetCursorPosY(kTabBarTop * s);
    ImGui::PushFont(Font(OverlayFont::Tab));
    for (int32_t i = 0; i < kTabCount; ++i) DrawTabButton(ctx, kTabs[i].label, i);
    ImGui::PopFont();

    // Playback is driven from the Tracks tab, so it stays in front while a track plays.
    if (ctx.document.tracks.playing) ctx.overlay.flags.currentTab = kTracksTab;
    // A rebinding or a restore question left behind on another tab would go on swallowing keys.
    if (ctx.overlay.flags.currentTab != kKeysTab) {
        ctx.keyCapture = KeyCapture{};
        ctx.overlay.restoreDefaultsPending = false;
    }

    ImGui::PushFont(Font(OverlayFont::Body));
    MoveCursorDown(10.0f * s);
    ShownTab(ctx).draw(ctx);
    ImGui::PopFont();
    ImGui::EndDisabled();

    // Begun while the main window is open, yet each is a top-level window of its own and so
    // outside the disabled scope above.
    if (ctx.overlay.flags.currentTab == kTracksTab) DrawTrackViewWindow(ctx);
    DrawDialogFrame(ctx, "Save", ctx.overlay.flags.saveDialogOpen, drawSaveDialog, 480.0f, 150.0f);
    DrawDialogFrame(ctx, "Load", ctx.overlay.flags.loadDialogOpen, drawLoadDialog, 480.0f, 310.0f);
    DrawDialogFrame(ctx, "Remove track", ctx.overlay.flags.removeTrackDialogOpen, DrawRemoveTrackDialog, 365.0f,
                    170.0f);
    DrawTrackExchangeDialogs(ctx);

    if (ScenePathShown(ctx.settings, ctx.document.tracks)) {
        const int32_t picked = DrawScenePath(
            ImGui::GetBackgroundDrawList(), scene, ctx.document.tracks, ctx.overlay.scenePath, ctx.overlay.pathView,
            {ctx.overlay.selectedNodeIndex, ctx.overlay.timelineTime, s, !AnyDialogOpen(ctx)});
        if (picked >= 0) ctx.overlay.selectedNodeIndex = picked;
    }

    HandleHistoryKeys(ctx);
    FinishTrackEdits(ctx);

    ImGui::End();
    DrawRecordingMark(ctx);
    ImGui::EndFrame();
}

}  // namespace pexaro
