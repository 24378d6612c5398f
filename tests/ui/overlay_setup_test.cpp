// Building the overlay: fonts, colours, IO options, a restart of it, and what happens when a font
// resource is missing or damaged (the app's part, the window hook, folders and device reset, is
// tests/app/overlay_setup_test.cpp).
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "host/input_types.h"
#include "logged.h"
#include "platform/simulated/simulated_platform.h"
#include "settings/tool_settings.h"
#include "ui/overlay.h"
#include "ui/overlay_ui.h"
#include "ui_driver.h"

namespace pexaro::testing {
namespace {

using platform::Sim;

class OverlaySetup : public UiTest {};

TEST_F(OverlaySetup, AtlasHoldsTheFiveFontsAtTheScaledSizes) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float uiScale;
        std::vector<float> sizes;
    };
    const Case cases[] = {
        {1.0f, {10, 30, 22, 18, 16}},   {1.5f, {15, 45, 33, 27, 24}}, {0.0f, {10, 30, 22, 18, 16}},
        {-2.0f, {10, 30, 22, 18, 16}},  {nan, {10, 30, 22, 18, 16}},  {inf, {10, 30, 22, 18, 16}},
        {10.0f, {40, 120, 88, 72, 64}}, {0.5f, {5, 15, 11, 9, 8}},    {0.01f, {5, 15, 11, 9, 8}},
        {1e-30f, {5, 15, 11, 9, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.uiScale);
        ShutdownOverlay(overlayState);
        StartOverlay(c.uiScale);
        EXPECT_EQ(FontSizes(), c.sizes);
        EXPECT_EQ(FontSources(), (std::vector<int>{104, 110, 104, 104, 104}));
        const ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
        EXPECT_TRUE(atlas.IsBuilt());
        EXPECT_LE(atlas.TexWidth, 8192);
        EXPECT_LE(atlas.TexHeight, 8192);
        EXPECT_LE(int64_t{atlas.TexWidth} * atlas.TexHeight, int64_t{4096} * 4096);
        EXPECT_EQ(ImGui::GetFont(), atlas.Fonts[0]) << "the 10-pixel face is the library's default";
    }
}

TEST_F(OverlaySetup, FontsUseTheirConfigurationAtNormalScale) {
    StartOverlay(1.0f);
    int merged = 0;
    for (const ImFontConfig& config : ImGui::GetIO().Fonts->ConfigData) {
        // Handed over as not owned, so the atlas copied the bytes rather than taking the module's.
        EXPECT_NE(config.FontData, Sim().resources[kBodyFontResource].data());
        EXPECT_NE(config.FontData, Sim().resources[kBannerFontResource].data());
        EXPECT_FALSE(config.PixelSnapH);
        if (config.MergeMode) {
            // The letters beyond Latin-1, merged into a body face at the library's default.
            ++merged;
            EXPECT_TRUE(HoldsResource(config, kBodyFontResource));
            EXPECT_EQ(config.OversampleH, 2);
            EXPECT_EQ(config.OversampleV, 1);
        } else {
            // Across at 8x; text lines start on whole pixels, so not down.
            EXPECT_EQ(config.OversampleH, 8);
            EXPECT_EQ(config.OversampleV, 1);
        }
    }
    EXPECT_EQ(merged, 4) << "one for each face of the body font";
}

TEST_F(OverlaySetup, BodyFacesDrawTheLettersPlayersNameTracksIn) {
    StartOverlay(1.0f);
    for (OverlayFont face : {OverlayFont::Base, OverlayFont::Tab, OverlayFont::Body, OverlayFont::Caption}) {
        const ImFont* font = Font(face);
        ASSERT_NE(font, nullptr);
        for (ImWchar letter : {0x00E4, 0x0142, 0x03A9, 0x0442, 0x0416, 0x1EA1})  // ä ł Ω т Ж ạ
            EXPECT_NE(font->FindGlyphNoFallback(letter), nullptr)
                << static_cast<int>(face) << " U+" << std::hex << letter;
        EXPECT_EQ(font->FindGlyphNoFallback(0x8F68), nullptr) << "no CJK in this face";
    }
}

TEST_F(OverlaySetup, StyleChangesExactlyTheNineColours) {
    StartOverlay();
    const ImVec4 black(0, 0, 0, 1);
    const ImVec4 hovered(0.7607843f, 0.8470588f, 0.6431373f, 0.6666667f);
    const ImVec4 active(0.7921569f, 0.9450980f, 0.5372549f, 1);
    const ImVec4 grab(0.9882353f, 0.9882353f, 0.9882353f, 1);
    const std::vector<std::pair<ImGuiCol, ImVec4>> changed = {
        {ImGuiCol_FrameBg, black},    {ImGuiCol_FrameBgHovered, hovered}, {ImGuiCol_FrameBgActive, active},
        {ImGuiCol_CheckMark, active}, {ImGuiCol_SliderGrab, grab},        {ImGuiCol_SliderGrabActive, grab},
        {ImGuiCol_Button, black},     {ImGuiCol_ButtonHovered, hovered},  {ImGuiCol_ButtonActive, active},
    };
    const ImGuiStyle library;  // the Dark preset the context starts with
    const ImGuiStyle& style = ImGui::GetStyle();
    for (int slot = 0; slot < ImGuiCol_COUNT; ++slot) {
        SCOPED_TRACE(ImGui::GetStyleColorName(slot));
        ImVec4 expected = library.Colors[slot];
        for (const auto& [col, value] : changed) {
            if (col == slot) expected = value;
        }
        EXPECT_NEAR(style.Colors[slot].x, expected.x, 1e-6f);
        EXPECT_NEAR(style.Colors[slot].y, expected.y, 1e-6f);
        EXPECT_NEAR(style.Colors[slot].z, expected.z, 1e-6f);
        EXPECT_NEAR(style.Colors[slot].w, expected.w, 1e-6f);
    }
    EXPECT_EQ(style.WindowPadding.x, library.WindowPadding.x) << "sizes stay the library's";
}

TEST_F(OverlaySetup, LayoutFileAndCursorOptions) {
    StartOverlay();
    const ImGuiIO& io = ImGui::GetIO();
    ASSERT_NE(io.IniFilename, nullptr);
    EXPECT_STREQ(io.IniFilename, platform::NativePath("scripts\\Pexaro\\imgui.ini").c_str());
    EXPECT_TRUE(io.ConfigFlags & ImGuiConfigFlags_NoMouseCursorChange);
    EXPECT_TRUE(io.MouseDrawCursor);
}

// Rasterising the atlas is nearly all of a set-up's cost: a new context (a restart of the
// overlay, or a new device) must not do it again. A pixel changed by hand survives only if the
// atlas is not built again.
TEST_F(OverlaySetup, NewContextsShareTheRasterisedAtlasUntilTheScaleChanges) {
    StartOverlay(1.0f);
    ImFontAtlas* atlas = ImGui::GetIO().Fonts;
    ASSERT_TRUE(atlas->IsBuilt());
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    atlas->GetTexDataAsAlpha8(&pixels, &width, &height);
    const size_t last = static_cast<size_t>(width) * height - 1;
    const unsigned char marker = static_cast<unsigned char>(pixels[last] ^ 0xFF);
    pixels[last] = marker;

    for (int rebuild = 0; rebuild < 2; ++rebuild) {
        ShutdownOverlay(overlayState);
        Setup(&device);
        ui.Frame();
        ASSERT_EQ(ImGui::GetIO().Fonts, atlas) << "every new context shares the one atlas";
        atlas->GetTexDataAsAlpha8(&pixels, &width, &height);
        EXPECT_EQ(pixels[last], marker) << "the atlas was rasterised again";
        EXPECT_EQ(FontSizes(), (std::vector<float>{10, 30, 22, 18, 16}));
        EXPECT_TRUE(ui.HasText("PEXARO"));
    }

    // A new scale needs new glyphs.
    toolSettings.uiScale = 1.5f;
    ShutdownOverlay(overlayState);
    Setup(&device);
    ui.Frame();
    EXPECT_EQ(FontSizes(), (std::vector<float>{15, 45, 33, 27, 24}));
    EXPECT_TRUE(ui.HasText("PEXARO"));
}

TEST_F(OverlaySetup, ShutdownWithoutAnOverlayIsHarmless) {
    ShutdownOverlay(overlayState);
    EXPECT_EQ(Sim().backendsShutdownCalls, 0);
    DrawOverlayFrame(Context(), ScenePathView{});
    EXPECT_EQ(Sim().backendsNewFrameCalls, 0);
    EXPECT_EQ(ImGui::GetCurrentContext(), nullptr);
}

TEST_F(OverlaySetup, OverlayFrameWrapsTheMainWindowInTheBackendCalls) {
    StartOverlay();
    EXPECT_EQ(Sim().backendsNewFrameCalls, 1);
    EXPECT_EQ(Sim().backendsRenderCalls, 1);
    const ImDrawData* data = ImGui::GetDrawData();
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(data->Valid);
    EXPECT_GT(data->TotalVtxCount, 0);
}

TEST_F(OverlaySetup, MissingOrDamagedFontFallsBackToTheBuiltInFaceForItsSlots) {
    const std::vector<uint8_t> roboto = Sim().resources[kBodyFontResource];
    std::vector<uint8_t> cff = roboto;
    std::memcpy(cff.data(), "OTTO", 4);
    std::vector<uint8_t> noCmap = roboto;  // a sound table directory over an emptied character map
    const size_t tables = (size_t{roboto[4]} << 8) | roboto[5];
    for (size_t i = 0; i < tables; ++i) {
        const uint8_t* record = roboto.data() + 12 + 16 * i;
        if (std::memcmp(record, "cmap", 4) != 0) continue;
        const size_t offset =
            (size_t{record[8]} << 24) | (size_t{record[9]} << 16) | (size_t{record[10]} << 8) | record[11];
        const size_t length =
            (size_t{record[12]} << 24) | (size_t{record[13]} << 16) | (size_t{record[14]} << 8) | record[15];
        std::fill(noCmap.begin() + offset, noCmap.begin() + offset + length, 0);
    }
    struct Case {
        const char* name;
        int resource;
        std::vector<uint8_t> bytes;
        bool remove;
        std::vector<int> sources;
    };
    const Case cases[] = {
        {"banner missing", kBannerFontResource, {}, true, {104, 0, 104, 104, 104}},
        {"text truncated",
         kBodyFontResource,
         std::vector<uint8_t>(roboto.begin(), roboto.begin() + 1000),
         false,
         {0, 110, 0, 0, 0}},
        {"text is CFF", kBodyFontResource, cff, false, {0, 110, 0, 0, 0}},
        {"text has no character map", kBodyFontResource, noCmap, false, {0, 110, 0, 0, 0}},
        {"text is empty", kBodyFontResource, {}, false, {0, 110, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShutdownOverlay(overlayState);
        LoadFontResources(overlayState);
        if (c.remove) {
            Sim().resources.erase(c.resource);
        } else {
            Sim().resources[c.resource] = c.bytes;
        }
        StartOverlay();
        EXPECT_EQ(FontSizes(), (std::vector<float>{10, 30, 22, 18, 16}));
        EXPECT_EQ(FontSources(), c.sources);
        EXPECT_TRUE(ImGui::GetIO().Fonts->IsBuilt());
        // The overlay still draws, readable, in whatever face each slot has.
        EXPECT_TRUE(ui.HasText("PEXARO"));
        EXPECT_TRUE(ui.HasText("Movement speed"));
    }
}

// A restart of the overlay (a new context) finds moved windows where they were left.
TEST_F(OverlaySetup, MovedWindowKeepsItsPlaceAcrossARestartThroughTheLayoutFile) {
    StartOverlay();
    const ImRect before = ui.Get(kMainWindowName).rect;
    // Any blank spot of the window's background drags it (left of the ENABLE row).
    UiItem grip;
    grip.rect = ImRect(before.Min.x + 20, before.Min.y + 125, before.Min.x + 20, before.Min.y + 125);
    ui.Drag(grip, ImVec2(grip.rect.Min.x + 100, grip.rect.Min.y + 50));
    ui.Frame();
    const ImRect moved = ui.Get(kMainWindowName).rect;
    EXPECT_EQ(moved.Min.x, before.Min.x + 100);
    EXPECT_EQ(moved.Min.y, before.Min.y + 50);

    ShutdownOverlay(overlayState);
    std::ifstream layout("scripts/Pexaro/imgui.ini");
    const std::string text((std::istreambuf_iterator<char>(layout)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("[Window][Pexaro v" PEXARO_VERSION "]"), std::string::npos) << text;

    Setup(&device);
    ui.Frame();
    EXPECT_EQ(ui.Get(kMainWindowName).rect.Min.x, moved.Min.x);
    EXPECT_EQ(ui.Get(kMainWindowName).rect.Min.y, moved.Min.y);
}

}  // namespace
}  // namespace pexaro::testing
