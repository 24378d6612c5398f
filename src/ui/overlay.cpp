// Building and tearing down the overlay's GUI context, fonts and style.
#include "ui/overlay.h"

#include <cmath>
#include <cstring>
#include <span>
#include <string>

#include "host/host_game.h"
#include "host/input_types.h"
#include "imgui.h"
#include "platform/log.h"
#include "platform/platform.h"
#include "settings/tool_settings.h"
#include "tracks/track_recording.h"
#include "ui/overlay_context.h"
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

// 8x horizontal oversampling of the larger faces outgrows what a device can take as one texture
// (a 4096 x 8192 atlas at a scale of 4) and what a 32-bit process can spare; large glyphs gain
// nothing from it anyway. So the atlas is built here and, while it is too big, built again with
// half the oversampling. The renderer then uses this build as it is.
constexpr int kMaxAtlasSide = 8192;
constexpr int64_t kMaxAtlasPixels = int64_t{4096} * 4096;

void FitAtlas(ImFontAtlas& atlas, float scale) {
    // The atlas grows with the oversampling and the square of the scale; at 8 and a scale of 1
    // it is a quarter of the most it may be: start near where it fits.
    int start = 8;
    while (start > 1 && static_cast<float>(start) * scale * scale > 32.0f) start /= 2;
    for (int oversample = start;; oversample /= 2) {
        for (ImFontConfig& config : atlas.ConfigData) {
            config.OversampleH = config.OversampleH < oversample ? config.OversampleH : oversample;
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

// A failed call leaves an empty rectangle; the mouse look keeps the last good size then.
void MeasureWindow(FrameInputState& frameInput, void* window) {
    const platform::WindowRect rect = platform::GetWindowRectangle(window);
    if (rect.right - rect.left > 0 && rect.bottom - rect.top > 0) {
        frameInput.windowWidth = rect.right - rect.left;
        frameInput.windowHeight = rect.bottom - rect.top;
    }
}

// Set on every new context: the layout file and the cursor handling.
void ApplyIoOptions() {
    ImGuiIO& io = ImGui::GetIO();
    io.ConfigFlags |= ImGuiConfigFlags_NoMouseCursorChange;
    // ImGui keeps the pointer, so the text must outlive every context.
    static const std::string layoutFile = platform::NativePath(kLayoutFile);
    io.IniFilename = layoutFile.c_str();
    io.MouseDrawCursor = true;
}

// Track names are the players' own: the body face also carries the letters it has beyond
// Latin-1 (Latin extended, Greek, Cyrillic), merged in at the library's default oversampling so
// the atlas grows little. Scripts the face lacks draw as ImGui's fallback glyph.
static_assert(sizeof(ImWchar) == 4, "Dear ImGui must be built with IMGUI_USE_WCHAR32: typed emoji come as surrogates");
constexpr ImWchar kPlayersLetters[] = {0x0100, 0x024F, 0x0370, 0x03FF, 0x0400, 0x052F, 0x1E00, 0x1EFF, 0};

// The font atlas outlives the GUI contexts. Rasterising five faces at 8x oversampling is by far
// the costliest step of the set-up, and a device reset changes nothing the atlas is made from, so
// each new context takes this one as a shared atlas and the renderer backend only uploads its
// kept pixels to a new texture. It is built again only when the scale or the font bytes differ.
struct AtlasSource {
    float scale = 0.0f;
    std::span<const uint8_t> body;
    std::span<const uint8_t> banner;
};

bool SameBytes(std::span<const uint8_t> a, std::span<const uint8_t> b) {
    return a.data() == b.data() && a.size() == b.size();
}
bool SameSource(const AtlasSource& a, const AtlasSource& b) {
    return a.scale == b.scale && SameBytes(a.body, b.body) && SameBytes(a.banner, b.banner);
}

ImFontAtlas* sharedAtlas = nullptr;
AtlasSource sharedAtlasSource;

// Frees the shared atlas; the caller has shut down any context that still used it.
void ReleaseOverlayFontAtlas() {
    if (!sharedAtlas) return;
    sharedAtlas->Locked = false;  // left set by a context destroyed inside a frame
    IM_DELETE(sharedAtlas);
    sharedAtlas = nullptr;
}

}  // namespace

float UiScale(const ToolSettings& settings) {
    const float scale = settings.uiScale;
    if (!std::isfinite(scale) || scale <= 0.0f) return 1.0f;
    if (scale < kMinUiScale) return kMinUiScale;
    return scale < kMaxUiScale ? scale : kMaxUiScale;
}

ImFont* Font(OverlayFont font) {
    ImFontAtlas* atlas = ImGui::GetIO().Fonts;
    const int index = static_cast<int>(font);
    return index < atlas->Fonts.Size ? atlas->Fonts[index] : nullptr;
}

void LoadOverlayFonts(ImFontAtlas& atlas, float scale, std::span<const uint8_t> body, std::span<const uint8_t> banner) {
    ImFontConfig config;
    config.FontDataOwnedByAtlas = false;  // the bytes belong to the module's resources
    // Glyphs land at fractions of a pixel across a line, which the 8x horizontal oversampling
    // draws finely. Lines themselves start on whole pixels (ImGui snaps text to them), so
    // oversampling the height as well would only give the texture four times the pixels (4096 x
    // 4096 instead of 2048 x 2048 at a scale of 1), all uploaded again after every device reset.
    config.OversampleH = 8;
    config.OversampleV = 1;

    const bool bodyUsable = IsUsableTrueType(body);
    const bool bannerUsable = IsUsableTrueType(banner);
    for (const FontSlot& slot : kFontSlots) {
        const float size = slot.size * scale;
        const bool isBody = slot.resource == kBodyFontResource;
        const std::span<const uint8_t> data = isBody ? body : banner;
        if (isBody ? bodyUsable : bannerUsable) {
            atlas.AddFontFromMemoryTTF(const_cast<uint8_t*>(data.data()), static_cast<int>(data.size()), size, &config);
            if (isBody) {
                ImFontConfig letters = config;
                letters.MergeMode = true;
                letters.OversampleH = 2;
                letters.OversampleV = 1;
                atlas.AddFontFromMemoryTTF(const_cast<uint8_t*>(data.data()), static_cast<int>(data.size()), size,
                                           &letters, kPlayersLetters);
            }
        } else {
            // The built-in bitmap face keeps the slot, so every index the tabs push stays valid.
            ImFontConfig fallback;
            fallback.SizePixels = size;
            fallback.OversampleH = fallback.OversampleV = 1;
            fallback.PixelSnapH = true;
            atlas.AddFontDefault(&fallback);
        }
    }
    FitAtlas(atlas, scale);
}

float UiScale(const OverlayContext& ctx) { return UiScale(ctx.settings); }

ImFontAtlas* OverlayFontAtlas(float scale) {
    const AtlasSource source{scale, platform::LoadResourceBytes(kBodyFontResource),
                             platform::LoadResourceBytes(kBannerFontResource)};
    if (sharedAtlas && SameSource(source, sharedAtlasSource)) return sharedAtlas;
    ReleaseOverlayFontAtlas();
    sharedAtlas = IM_NEW(ImFontAtlas)();
    LoadOverlayFonts(*sharedAtlas, source.scale, source.body, source.banner);
    sharedAtlasSource = source;
    return sharedAtlas;
}

void ReleaseOverlayFonts(OverlayState& overlay) {
    if (sharedAtlas && ImGui::GetCurrentContext() != nullptr && ImGui::GetIO().Fonts == sharedAtlas)
        ShutdownOverlay(overlay);
    ReleaseOverlayFontAtlas();
}

void DrawFullWidthBar(ImU32 colour, float height, float scale) {
    const ImVec2 p = ImGui::GetCursorScreenPos();
    const float width = ImGui::GetWindowWidth() - 2.0f * ImGui::GetStyle().WindowPadding.x;
    ImGui::GetWindowDrawList()->AddRectFilled(p, ImVec2(p.x + width, p.y + height * scale), colour);
}

bool FiniteInputFloat(const char* label, float* value, float step, float stepFast, const char* format, bool readOnly) {
    // ImGui writes what it parsed straight into the value it is given: edit a copy.
    const float before = *value;
    float edited = before;
    const ImGuiInputTextFlags flags = readOnly ? ImGuiInputTextFlags_ReadOnly : ImGuiInputTextFlags_None;
    const bool changed = ImGui::InputFloat(label, &edited, step, stepFast, format, flags);

    // ImGui applies the text after every keystroke, so typing "1e39" stores 1 and then 1000 on
    // the way. What the field held when the player began is kept per field (the window's state
    // storage, under a key beside the field's own) so that is what a refused value restores.
    const bool activated = ImGui::IsItemActivated();
    const bool active = ImGui::IsItemActive();
    ImGui::PushID(label);
    const ImGuiID startKey = ImGui::GetID("##valueAtStart");
    ImGui::PopID();
    ImGuiStorage* storage = ImGui::GetStateStorage();
    if (activated) storage->SetFloat(startKey, before);
    if (!changed || readOnly) return false;
    if (std::isfinite(edited)) {
        *value = edited;
        return true;
    }
    const float start = active ? storage->GetFloat(startKey, before) : before;
    if (!std::isfinite(start) || start == before) return false;
    *value = start;
    return true;
}

bool FiniteSliderFloat(const char* label, float* value, float min, float max, const char* format,
                       ImGuiSliderFlags flags) {
    // Clamping keeps a typed infinity in range, but not a typed "nan".
    float edited = *value;
    if (!ImGui::SliderFloat(label, &edited, min, max, format, flags) || !std::isfinite(edited)) return false;
    *value = edited;
    return true;
}

void CopyNameToField(std::string_view name, std::span<char> field) {
    if (field.empty()) return;
    size_t length = name.size();
    if (length >= field.size()) {
        length = field.size() - 1;
        while (length > 0 && (static_cast<unsigned char>(name[length]) & 0xC0) == 0x80) --length;
    }
    std::memcpy(field.data(), name.data(), length);
    field[length] = '\0';
}

bool WholeNameSelectable(const char* name, bool selected) {
    if (std::strstr(name, "##") == nullptr) return ImGui::Selectable(name, selected);
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const bool pressed = ImGui::Selectable("##entry", selected);
    ImGui::GetWindowDrawList()->AddText(at, ImGui::GetColorU32(ImGuiCol_Text), name);
    return pressed;
}

void SetupOverlay(const OverlayContext& ctx, void* device) {
    if (ctx.overlay.flags.overlayReady && device == ctx.overlay.device) {
        // The context outlived the reset; the reset may have come with a new window size.
        if (ctx.overlay.flags.deviceReset) MeasureWindow(ctx.frameInput, HostWindow());
        ctx.overlay.flags.deviceReset = false;
        return;
    }
    // A context left behind, or built on another device, would keep its backends alive there.
    if (ImGui::GetCurrentContext() != nullptr) ShutdownOverlay(ctx.overlay);

    ImGui::CreateContext(OverlayFontAtlas(UiScale(ctx)));
    ApplyIoOptions();
    ApplyColours();

    void* window = HostWindow();

    // Kept as before when it fails (the backends draw nothing), but the log says so.
    if (!platform::OverlayBackendsInit(window, device)) Log("overlay: the Win32 or Direct3D 9 backend did not start");
    ctx.overlay.device = device;
    MeasureWindow(ctx.frameInput, window);
    ctx.overlay.flags.deviceReset = false;
    ctx.overlay.flags.overlayReady = true;
}

void DrawOverlayFrame(const OverlayContext& ctx, const ScenePathView& scene) {
    if (!ctx.overlay.flags.overlayReady || ImGui::GetCurrentContext() == nullptr) return;
    if (!ctx.overlay.flags.uiVisible && ctx.recorder.active) {
        // A whole GUI frame for the mark alone would cost the frame more than the recording does.
        DrawRecordingMarkAlone(ctx);
        return;
    }
    platform::OverlayBackendsNewFrame();
    DrawMainWindow(ctx, scene);
    ImGui::Render();
    platform::OverlayBackendsRender();
}

void ReleaseOverlayDeviceObjects(OverlayState& overlay) {
    if (overlay.flags.overlayReady && ImGui::GetCurrentContext() != nullptr) platform::OverlayReleaseDeviceObjects();
    ForgetRecordingMarkPicture(overlay);
    overlay.flags.deviceReset = true;
}

void ShutdownOverlay(OverlayState& overlay) {
    if (ImGui::GetCurrentContext() != nullptr) {
        platform::OverlayBackendsShutdown();
        ImGui::DestroyContext();
    }
    overlay.device = nullptr;
    overlay.recordingMark.reset();  // built on the context's fonts
    overlay.flags.overlayReady = false;
}

}  // namespace pexaro
