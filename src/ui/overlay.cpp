// Building and tearing down the overlay's GUI context, fonts and style.
#include "ui/overlay.h"

#include <cmath>
#include <span>
#include <string>

#include "app/window_input.h"
#include "host/host_game.h"
#include "host/input_types.h"
#include "imgui.h"
#include "platform/log.h"
#include "platform/platform.h"
#include "settings/tool_settings.h"
#include "tracks/track_files.h"
#include "ui/overlay_ui.h"
#include "ui/ui_style.h"

namespace pexaro {

namespace {

struct FontSlot {
    int resource;
    float size;
};
// Indexed by OverlayFont.
constexpr FontSlot kFontSlots[] = {{kBodyFontResource, 10.0f},
                                   {kBannerFontResource, 30.0f},
                                   {kBodyFontResource, 22.0f},
                                   {kBodyFontResource, 18.0f},
                                   {kBodyFontResource, 16.0f}};

constexpr float kMaxUiScale = 4.0f;

// 8x8 oversampling of the larger faces outgrows what a device can take as one texture (a
// 4096 x 32768 atlas at a scale of 3) and what a 32-bit process can spare; large glyphs gain
// nothing from it anyway. So the atlas is built here and, while it is too big, built again with
// half the oversampling. The renderer backend then uses this build as it is.
constexpr int kMaxAtlasSide = 8192;
constexpr int64_t kMaxAtlasPixels = int64_t{4096} * 4096;

void FitAtlas(ImFontAtlas& atlas, float scale) {
    // The atlas grows with the square of scale x oversampling: start near where it fits.
    int start = 8;
    while (start > 1 && static_cast<float>(start) * scale > 8.0f) start /= 2;
    for (int oversample = start;; oversample /= 2) {
        for (ImFontConfig& config : atlas.ConfigData) {
            config.OversampleH = config.OversampleH < oversample ? config.OversampleH : oversample;
            config.OversampleV = config.OversampleV < oversample ? config.OversampleV : oversample;
        }
        atlas.Build();
        const bool fits = atlas.TexWidth <= kMaxAtlasSide && atlas.TexHeight <= kMaxAtlasSide &&
                          int64_t{atlas.TexWidth} * atlas.TexHeight <= kMaxAtlasPixels;
        if (fits || oversample == 1) return;
    }
}

void ApplyColours() {
    ImVec4* colours = ImGui::GetStyle().Colors;
    colours[ImGuiCol_FrameBg] = kFrameBlack;
    colours[ImGuiCol_FrameBgHovered] = kHoveredGreen;
    colours[ImGuiCol_FrameBgActive] = kActiveGreen;
    colours[ImGuiCol_CheckMark] = kActiveGreen;
    colours[ImGuiCol_SliderGrab] = kGrabWhite;
    colours[ImGuiCol_SliderGrabActive] = kGrabWhite;
    colours[ImGuiCol_Button] = kFrameBlack;
    colours[ImGuiCol_ButtonHovered] = kHoveredGreen;
    colours[ImGuiCol_ButtonActive] = kActiveGreen;
}

void* HostWindow() { return host.window ? *host.window : nullptr; }

}  // namespace

float UiScale() {
    const float scale = toolSettings.uiScale;
    if (!std::isfinite(scale) || scale <= 0.0f) return 1.0f;
    return scale < kMaxUiScale ? scale : kMaxUiScale;
}

ImFont* Font(OverlayFont font) {
    ImFontAtlas* atlas = ImGui::GetIO().Fonts;
    const int index = static_cast<int>(font);
    return index < atlas->Fonts.Size ? atlas->Fonts[index] : nullptr;
}

void LoadOverlayFonts() {
    ImGuiIO& io = ImGui::GetIO();
    io.ConfigFlags |= ImGuiConfigFlags_NoMouseCursorChange;
    // ImGui keeps the pointer, so the text must outlive every context.
    static const std::string layoutFile = platform::NativePath(kLayoutFile);
    io.IniFilename = layoutFile.c_str();

    ImFontConfig config;
    config.FontDataOwnedByAtlas = false;  // the bytes belong to the module's resources
    config.OversampleH = 8;
    config.OversampleV = 8;

    const float scale = UiScale();
    const std::span<const uint8_t> body = platform::LoadResourceBytes(kBodyFontResource);
    const std::span<const uint8_t> banner = platform::LoadResourceBytes(kBannerFontResource);
    const bool bodyUsable = IsUsableTrueType(body);
    const bool bannerUsable = IsUsableTrueType(banner);
    for (const FontSlot& slot : kFontSlots) {
        const float size = slot.size * scale;
        const bool isBody = slot.resource == kBodyFontResource;
        const std::span<const uint8_t> data = isBody ? body : banner;
        if (isBody ? bodyUsable : bannerUsable) {
            io.Fonts->AddFontFromMemoryTTF(const_cast<uint8_t*>(data.data()), static_cast<int>(data.size()), size,
                                           &config);
        } else {
            // The built-in bitmap face keeps the slot, so every index the tabs push stays valid.
            ImFontConfig fallback;
            fallback.SizePixels = size;
            fallback.OversampleH = fallback.OversampleV = 1;
            fallback.PixelSnapH = true;
            io.Fonts->AddFontDefault(&fallback);
        }
    }
    FitAtlas(*io.Fonts, scale);
    io.MouseDrawCursor = true;
}

void DrawFullWidthBar(ImU32 colour, float height) {
    const ImVec2 p = ImGui::GetCursorScreenPos();
    const float width = ImGui::GetWindowWidth() - 2.0f * ImGui::GetStyle().WindowPadding.x;
    ImGui::GetWindowDrawList()->AddRectFilled(p, ImVec2(p.x + width, p.y + height * UiScale()), colour);
}

void SetupOverlay(void* device) {
    if (overlayFlags.overlayReady) return;
    // A context left behind without a shutdown would keep its backends alive; start clean.
    if (ImGui::GetCurrentContext() != nullptr) ShutdownOverlay();

    ImGui::CreateContext();
    LoadOverlayFonts();
    ApplyColours();

    void* window = HostWindow();
    if (!overlayFlags.windowHooked) {
        platform::InstallWindowProc(window, ToolWindowMessage);
        platform::MakeDirectory(kToolFolder);
        platform::MakeDirectory(kTracksFolder);
        overlayFlags.windowHooked = true;
    }

    // Kept as before when it fails (the backends draw nothing), but the log says so.
    if (!platform::OverlayBackendsInit(window, device)) Log("overlay: the Win32 or Direct3D 9 backend did not start");

    // A failed call leaves an empty rectangle; the mouse look keeps the last good size then.
    const platform::WindowRect rect = platform::GetWindowRectangle(window);
    if (rect.right - rect.left > 0 && rect.bottom - rect.top > 0) {
        frameInput.windowWidth = rect.right - rect.left;
        frameInput.windowHeight = rect.bottom - rect.top;
    }
    overlayFlags.overlayReady = true;
}

void DrawOverlayFrame() {
    if (!overlayFlags.overlayReady || ImGui::GetCurrentContext() == nullptr) return;
    platform::OverlayBackendsNewFrame();
    DrawMainWindow();
    ImGui::Render();
    platform::OverlayBackendsRender();
}

void ShutdownOverlay() {
    if (ImGui::GetCurrentContext() != nullptr) {
        platform::OverlayBackendsShutdown();
        ImGui::DestroyContext();
    }
    overlayFlags.overlayReady = false;
}

}  // namespace pexaro
