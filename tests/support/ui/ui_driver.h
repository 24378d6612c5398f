// A headless player for the overlay: runs whole frames through the real Dear ImGui code (font
// atlas built, no renderer), records every item as it is submitted (label, rectangle, disabled
// state, check state), reads the drawn text back out of the draw data, and acts through ImGui's
// input queue: moves the mouse onto an item, clicks, types and presses keys. It can also draw a
// frame into a PNG so the layout can be looked at.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "camera/free_camera.h"
#include "host/input_types.h"
#include "imgui.h"
#include "imgui_internal.h"
#include "settings/settings_file.h"
#include "settings/tool_settings.h"
#include "simulated_host.h"
#include "tracks/track_autosave.h"
#include "tracks/track_exchange.h"
#include "tracks/track_history.h"
#include "tracks/track_player.h"
#include "tracks/track_recording.h"
#include "ui/overlay.h"
#include "ui/overlay_context.h"
#include "ui/scene_path.h"

namespace pexaro::testing {

struct UiItem {
    ImGuiID id = 0;
    std::string label;   // as submitted, "##" part included ("" for anonymous items)
    std::string window;  // name of the window it was submitted in
    ImRect rect;         // screen pixels
    bool disabled = false;
    bool visible = false;  // overlaps its window's clip rectangle, and the window is shown
    ImGuiItemStatusFlags status = 0;
    ImGuiID seed = 0;  // the ID stack top it was submitted under: finds anonymous items by name

    // Whether this is the item a widget submits for `name` (its label, or the name it was
    // hashed from when the widget reports no label, as combo boxes do).
    bool Is(std::string_view name) const;

    bool checked() const { return (status & ImGuiItemStatusFlags_Checked) != 0; }
    ImVec2 center() const { return rect.GetCenter(); }
};

// One line of text as drawn: consecutive glyphs of one font and colour on one baseline.
struct TextRun {
    std::string text;
    ImVec2 min;  // top-left of the line box, screen pixels
    ImVec2 max;  // pen end and line bottom
    ImU32 colour = 0;
    int font = -1;  // index in the font atlas
    float fontSize = 0.0f;
};

struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;  // 0xAABBGGRR, row by row
    ImVec2 origin;                 // the screen position of pixel (0, 0)
    uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    // The pixel covering a screen position (0 outside the image).
    uint32_t AtScreen(float x, float y) const;
};

// Reads the glyph quads of `data` back into text, per draw list in drawing order.
std::vector<TextRun> ReadTexts(const ImDrawData& data, const ImFontAtlas& atlas);
// Draws `data` (textured triangles from the font atlas, vertex colours, clip rectangles) over
// a plain background into an image of the screen area `area`.
Image Rasterize(const ImDrawData& data, const ImFontAtlas& atlas, const ImRect& area, uint32_t background);
bool WritePng(const Image& image, const std::string& path);

// The bytes of the two embedded fonts, read from the files the product embeds.
std::vector<uint8_t> ReadFileBytes(const std::string& path);
// The shared atlas is dropped with them: it knows its source by address and size only.
void LoadFontResources(OverlayState& overlay);

// The current atlas's fonts: their sizes, and which resource each was built from (104, 110, or 0
// for the built-in face); the style's colours, and whether two are the same exactly.
std::vector<float> FontSizes();
bool HoldsResource(const ImFontConfig& config, int resource);
std::vector<int> FontSources();
std::vector<ImVec4> Colours();
bool Same(const ImVec4& a, const ImVec4& b);

// A node's entry in the TRACKS tab's node list, as the tab writes it.
std::string NodeListLabel(int number, float time = 5.0f, float speed = 1.0f);

struct UiDriver {
    const OverlayContext* context = nullptr;  // the records every frame draws and edits
    // Run after each overlay frame, as the frame step runs what follows it (the app's suite runs
    // the requests here, the ui suite the edits; the actions it keeps for TakeActions).
    std::function<void()> afterFrame;
    ImVec2 displaySize{1280.0f, 720.0f};
    ScenePathView scene;                // the game's picture the frames draw the track into; none by default
    std::vector<UiItem> items;          // the last frame's items, in submission order
    std::vector<TextRun> texts;         // the last frame's text
    const ImDrawData* drawn = nullptr;  // what the last frame drew (its GUI frame's, or lists drawn alone)
    int frameCount = 0;

    // One whole overlay frame through DrawOverlayFrame, with the queued input applied.
    void Frame();
    void Frames(int count);

    const UiItem* Find(std::string_view label, std::string_view window = {}) const;
    // The first item labelled `label` submitted after the item labelled `anchor` (for the
    // anonymous "-" and "+" buttons of an input field).
    const UiItem* FindAfter(std::string_view anchor, std::string_view label) const;
    // Find, running up to `frames` more frames until the item is there and visible (a popup
    // shows its entries a frame after it opens, a relabelled button the frame after the press).
    const UiItem* WaitFor(std::string_view label, std::string_view window = {}, int frames = 3);
    // Like Find, but fails the test when the item is missing.
    UiItem Get(std::string_view label, std::string_view window = {}) const;
    bool Has(std::string_view label, std::string_view window = {}) const { return Find(label, window) != nullptr; }
    // Whether the item is drawn greyed; fails the test when it is missing.
    bool Disabled(std::string_view label, std::string_view window = {}) const { return Get(label, window).disabled; }

    // A list box (or a child begun by ID) is a window that ImGui names after its parent and ID,
    // not its label. These find the one labelled `label` in window `parent`: the items drawn in
    // it, and its frame on screen (an empty rectangle when it was not drawn).
    std::vector<UiItem> ItemsInChild(std::string_view parent, std::string_view label) const;
    ImRect ChildRect(std::string_view parent, std::string_view label) const;

    // The TRACKS tab's node list as drawn, top to bottom: its entries, and their labels.
    std::vector<UiItem> NodeEntries() const;
    std::vector<std::string> NodeLabels() const;

    const TextRun* FindText(std::string_view substring) const;
    bool HasText(std::string_view substring) const { return FindText(substring) != nullptr; }

    void MoveMouse(ImVec2 position);  // queued, applied by the next frame
    void MoveMouseAway();             // outside every window, one frame
    // Hover, press, release: three frames. `mods` (ImGuiMod_Ctrl, ...) are held throughout.
    void Click(const UiItem& item, ImGuiKeyChord mods = 0);
    // Waits for the item (WaitFor) and clicks it; fails the test when it never shows.
    void Click(std::string_view label, std::string_view window = {});
    // Clicks into a text field, selects all it holds, types `text` and presses Enter.
    // `mods` are held for the click (Ctrl turns a slider into a text field).
    void Type(const UiItem& item, std::string_view text, ImGuiKeyChord mods = 0);
    void Type(std::string_view label, std::string_view text);
    // Like Type, but one character per frame, as a player types: ImGui applies every prefix.
    void TypeKeyByKey(std::string_view label, std::string_view text);
    void PressKey(ImGuiKey key, ImGuiKeyChord mods = 0);
    // Presses on the item's centre, moves to `to` and lets go there.
    void Drag(const UiItem& item, ImVec2 to);

    // The last frame as an image of the visible windows' area (plus a margin).
    Image Snapshot() const;
    // Writes Snapshot() as <snapshot dir>/<name>.png and returns the path.
    std::string SaveSnapshot(const std::string& name) const;

  private:
    void ApplyMods(ImGuiKeyChord mods, bool down);
};

// Gives every test a fresh working folder (the layout file, the tool's folders, the settings
// file and track files land there), a simulated host and the embedded fonts; the records the
// overlay draws come from Context(), the ui suite's own or the tool's in the app suite.
class UiSession : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    virtual const OverlayContext& Context() const = 0;
    // The overlay set up for `device` as the frame step does it (the app suite's installs the
    // window procedure first).
    virtual void Setup(void* device) { SetupOverlay(Context(), device); }

    // Setup with the given scale, then one frame so every item has a rectangle.
    void StartOverlay(float uiScale = 1.0f);
    // StartOverlay, then the tab clicked and drawn once more.
    void OpenTab(const char* tab, float uiScale = 1.0f);
    // The settings file as text ("" when it does not exist).
    std::string SettingsText() const;
    // A dialog's own control once the dialog is shown (the window itself is an item named like
    // its title): the last item of that label drawn in it, or null.
    const UiItem* InDialog(const char* dialog, const char* label);

    SimulatedHost sim;
    UiDriver ui;
    std::string folder;
    std::string previousFolder;
    int device = 0;  // stands in for the IDirect3DDevice9 the overlay is handed
};

// What the overlay draws and edits, the ui suite's own: it links no layer above the overlay, so
// it hands these to the overlay as the app hands its tool state's.
struct UiRecords {
    SettingsFile settingsFile;
    ToolSettings toolSettings;
    HotkeyBindings hotkeys;
    UnknownHotkeyNames unknownHotkeyNames;
    KeyCapture keyCapture;
    FrameInputState frameInput;
    GamepadState gamepadState;
    uint8_t hudVisible = 1;
    uint32_t skippedHostWrites = 0;
    CameraState cameraState;
    TrackDocument trackDocument;
    AutosaveState trackAutosave;
    TrackRecorder trackRecorder;
    TrackExchangeState trackExchange;
    OverlayState overlayState;

    void ResetRecords() { *this = UiRecords{}; }
};

class UiTest : public UiSession, protected UiRecords {
  protected:
    UiTest() {
        ui.context = &overlay;
        ui.afterFrame = [this] { RunEdits(); };
    }
    void SetUp() override;
    const OverlayContext& Context() const override { return overlay; }

    // The actions the buttons posted since the last call, in order; the queue emptied as the
    // frame step empties it.
    std::vector<Action> TakeActions();
    // What the frame step does with the rest of the queue after each frame: the edits the
    // controls posted go to the document (the actions wait for TakeActions).
    void RunEdits();
    // What ENABLE's and ADD NODE's actions come to, through the steps they run: the camera on (its
    // start pose on the first enable), `count` nodes added and recorded, the TRACKS tab shown.
    void EnableCamera();
    void RecordNodes(int count);
    void AddNode();
    // What PLAY's and STOP's actions run.
    void Play() { trackPlayer.play(cameraState); }
    void Stop() { trackPlayer.stop(freeCamera); }

    // The records' parts by the names the overlay's callers use.
    TrackPlayer& trackPlayer = trackDocument.tracks;
    TrackHistory& trackHistory = trackDocument.history;
    FreeCamera& freeCamera = cameraState.freeCamera;
    CameraMode& cameraMode = cameraState.mode;
    Matrix4& GameCameraWorld = cameraState.gameCameraWorld;
    OverlayFlags& overlayFlags = overlayState.flags;
    char (&fileNameBuffer)[64] = overlayState.dialogs.fileNameBuffer;
    std::vector<std::string>& trackFileNames = overlayState.dialogs.trackFileNames;
    int32_t& selectedFileIndex = overlayState.dialogs.selectedFileIndex;
    const char*& dialogMessage = overlayState.dialogs.dialogMessage;
    int32_t& forceLodIndex = overlayState.forceLodIndex;
    int32_t& selectedNodeIndex = overlayState.selectedNodeIndex;
    const char*& communityLink = overlayState.communityLink;

  private:
    const OverlayContext overlay{
        settingsFile,      toolSettings,  hotkeys,       unknownHotkeyNames,
        keyCapture,        frameInput,    gamepadState,  hudVisible,
        skippedHostWrites, cameraState,   trackDocument, trackAutosave,
        trackRecorder,     trackExchange, overlayState,  {}};  // the pad actions are the app's
                                                               // table; its suite checks their rows
};

}  // namespace pexaro::testing
