// The pieces of the overlay that its tabs share: fonts, scale, the full-width bar, the tab and
// dialog frames, and every tab's drawing routine. All of it is plain Dear ImGui code.
#pragma once
#include <cstdint>
#include <span>
#include <string_view>

#include "host/version.h"
#include "imgui.h"

namespace pexaro {

struct OverlayContext;
struct OverlayState;
struct ToolSettings;

// The five fonts of the atlas, in the order they are added; the value is the atlas index.
enum class OverlayFont : int32_t { Base = 0, Banner = 1, Tab = 2, Body = 3, Caption = 4 };

inline constexpr int kBodyFontResource = 104;    // Roboto Bold
inline constexpr int kBannerFontResource = 110;  // the heavy, wide banner face

// Relative to the host's working directory, as the host names them (NativePath maps them).
inline constexpr const char* kToolFolder = "scripts\\Pexaro";
inline constexpr const char* kLayoutFile = "scripts\\Pexaro\\imgui.ini";

inline constexpr const char* kMainWindowName = kToolTitle;

// Opened by the ABOUT tab's DISCORD button; set when the tool is built (PEXARO_COMMUNITY_LINK)
// and empty by default, which draws the button disabled. Tests point it elsewhere.
inline constexpr const char* kBuiltCommunityLink = PEXARO_COMMUNITY_LINK;
inline constexpr const char* kNoCommunityLinkTip = "This build has no community link.";

// uiScale as the layout uses it: zero, negative or not finite counts as 1.0; it is held to at
// least kMinUiScale, below which text is no longer readable and the window a speck, and to at
// most 4.0 so the font atlas and windows stay within what a device can hold.
inline constexpr float kMinUiScale = 0.5f;
float UiScale(const ToolSettings& settings);
float UiScale(const OverlayContext& ctx);

// A TrueType (glyf) face that ImGui's rasterizer can build; anything else gets the built-in face.
bool IsUsableTrueType(std::span<const uint8_t> data);

// Adds the five fonts at `scale` to `atlas` and builds it, from the two TrueType resources
// (the built-in face stands in for one that is not usable).
void LoadOverlayFonts(ImFontAtlas& atlas, float scale, std::span<const uint8_t> body, std::span<const uint8_t> banner);
// The atlas every GUI context of the overlay shares: built on first use and again only when the
// scale or the font resources have changed since.
ImFontAtlas* OverlayFontAtlas(float scale);
// Frees the shared atlas (shutting down `overlay` when it still uses it); the next set-up builds
// it again. For tests that change the font resources in place.
void ReleaseOverlayFonts(OverlayState& overlay);
ImFont* Font(OverlayFont font);

// A filled bar from the cursor across the window's content width; moves no cursor, adds no item.
void DrawFullWidthBar(ImU32 colour, float height, float scale);

// Float fields that never store a value that is not finite: a typed "1e39", "inf" or "nan", or
// a step past the largest float, leaves the value the field held before the player began typing
// (ImGui applies each keystroke, so "1e3" would otherwise stay behind). A read-only field takes
// no input at all, whichever item ImGui holds active. Both return whether the value changed.
bool FiniteInputFloat(const char* label, float* value, float step, float stepFast, const char* format,
                      bool readOnly = false);
bool FiniteSliderFloat(const char* label, float* value, float min, float max, const char* format,
                       ImGuiSliderFlags flags);

// A selectable entry that shows `name` whole: ImGui would hide what follows a "##" in a label
// and take a "###" as an identifier.
bool WholeNameSelectable(const char* name, bool selected);
// Puts `name` into a dialog's text field, cut to the field without splitting a UTF-8 character.
void CopyNameToField(std::string_view name, std::span<char> field);

// Where a window of `size` at `position` goes to lie inside the game's picture of `display`:
// moved in as little as it takes, to the top-left corner where it is larger than the picture.
ImVec2 InsideDisplay(ImVec2 position, ImVec2 size, ImVec2 display);
// Moves the named window, as the last frame left it, back inside the game's picture (after the
// game window shrank, or a layout file from a larger screen); before its Begin.
void KeepNextWindowInside(const char* name);
// The Path view's first place beside the main window (at `mainPosition`): on the side with the
// most room, at most its usual size and shrunk to the room that side has, so it covers none of
// the main window.
struct WindowPlace {
    ImVec2 position, size;
};
WindowPlace PathViewFirstPlace(ImVec2 mainPosition, ImVec2 display, float scale);

void DrawTabButton(const OverlayContext& ctx, const char* label, int32_t index);
// A modal dialog is open (Save, Load, Remove track, Export or Import): the main window and the
// Path view are inert under it.
bool AnyDialogOpen(const OverlayContext& ctx);
// A fixed-size dialog window with a white title bar and an "X" that clears `open`.
using DialogBody = void (*)(const OverlayContext& ctx);
void DrawDialogFrame(const OverlayContext& ctx, const char* title, bool& open, DialogBody body, float width,
                     float height);

void DrawCameraTab(const OverlayContext& ctx);
void DrawTracksTab(const OverlayContext& ctx);
// The REC clock's reading for a recording `seconds` long: whole tenths of a second, held to
// 0..kMaxRecClockTenths (999:59.9), so no time a float can hold wraps it; NaN shows 0.
inline constexpr int32_t kMaxRecClockTenths = 999 * 600 + 599;
int32_t RecClockTenths(float seconds);
// The red "REC 00:12.4" in the top right corner of the screen while a recording runs and the
// settings show it ([RECORDING] ShowMark): over everything in the overlay's frame, or with the
// overlay hidden on its own, without a Dear ImGui frame (its quads kept between frames in the
// overlay state, drawn through platform::OverlayRenderDrawData at the picture's size).
void DrawRecordingMark(const OverlayContext& ctx);
void DrawRecordingMarkAlone(const OverlayContext& ctx);
// A device reset may bring another back buffer size: the mark reads it again.
void ForgetRecordingMarkPicture(OverlayState& overlay);
// Ends a typed field's transaction once no control is held: posts its commit. Called at the
// end of the frame's drawing.
void FinishTrackEdits(const OverlayContext& ctx);
void DrawTrackSelector(const OverlayContext& ctx);
void DrawRemoveTrackDialog(const OverlayContext& ctx);
void DrawMiscTab(const OverlayContext& ctx);
void DrawAboutTab(const OverlayContext& ctx);
void DrawKeysTab(const OverlayContext& ctx);

}  // namespace pexaro
