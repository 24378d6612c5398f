// The main window's tabs and where their buttons sit: the window draws them from this, and the
// Wine stand-in clicks them from it. Plain numbers, no Dear ImGui.
#pragma once
#include <cstdint>

namespace pexaro {

// The main window's tabs, in the order of their buttons: the tab table (ui/main_window.cpp) has
// one row for each, in this order, and checks it. Playback keeps the TRACKS tab in front, leaving
// the KEYS tab cancels its rebinding.
enum OverlayTab : int32_t { kCameraTab, kTracksTab, kMiscTab, kKeysTab, kAboutTab, kOverlayTabCount };

// Before scaling: the main window's width, and the tab bar's top (from the window's top) and height.
inline constexpr float kMainWindowWidth = 700.0f;
inline constexpr float kTabBarTop = 58.0f;
inline constexpr float kTabButtonHeight = 40.0f;

// The tab buttons share the window's width inside its horizontal padding (both in pixels; the
// padding is Dear ImGui's style's, which the UI scale leaves alone).
constexpr float TabButtonWidth(float windowWidth, float padding) {
    return (windowWidth - 2.0f * padding) / static_cast<float>(kOverlayTabCount);
}

struct TabButtonPoint {
    float x;
    float y;
};

// The centre of `tab`'s button in a main window whose top-left corner is at (left, top).
constexpr TabButtonPoint TabButtonCentre(OverlayTab tab, float left, float top, float scale, float padding) {
    return {left + padding + (static_cast<float>(tab) + 0.5f) * TabButtonWidth(kMainWindowWidth * scale, padding),
            top + (kTabBarTop + 0.5f * kTabButtonHeight) * scale};
}

}  // namespace pexaro
