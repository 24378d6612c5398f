#include "ui_driver.h"

#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "camera/free_camera.h"
#include "host/input_types.h"
#include "platform/simulated/simulated_platform.h"
#include "settings/settings_file.h"
#include "settings/tool_settings.h"
#include "tracks/track_files.h"
#include "tracks/track_player.h"
#include "ui/overlay.h"
#include "ui/overlay_ui.h"

// ---- ImGui's item hooks (compiled in for native builds) --------------------------------------

namespace {
std::vector<pexaro::testing::UiItem>* recording = nullptr;

pexaro::testing::UiItem* LatestWithId(ImGuiID id) {
    if (!recording) return nullptr;
    for (auto it = recording->rbegin(); it != recording->rend(); ++it) {
        if (it->id == id) return &*it;
    }
    return nullptr;
}
}  // namespace

void ImGuiTestEngineHook_ItemAdd(ImGuiContext* ctx, ImGuiID id, const ImRect& bb, const ImGuiLastItemData* item) {
    if (!recording || id == 0) return;
    pexaro::testing::UiItem entry;
    entry.id = id;
    entry.rect = item ? item->Rect : bb;
    const ImGuiItemFlags flags = item ? item->InFlags : ctx->CurrentItemFlags;
    entry.disabled = (flags & ImGuiItemFlags_Disabled) != 0;
    if (ImGuiWindow* window = ctx->CurrentWindow) {
        entry.window = window->Name;
        // A window's first frame (popups, auto-fit) is laid out hidden, at a place it then leaves.
        entry.visible = !window->Hidden && entry.rect.Overlaps(window->ClipRect);
        if (!window->IDStack.empty()) entry.seed = window->IDStack.back();
    }
    recording->push_back(std::move(entry));
}

void ImGuiTestEngineHook_ItemInfo(ImGuiContext*, ImGuiID id, const char* label, ImGuiItemStatusFlags flags) {
    pexaro::testing::UiItem* entry = LatestWithId(id);
    if (!entry) return;
    // Composite widgets report their inner field once anonymously, then under the outer label.
    if (label && (label[0] != '\0' || entry->label.empty())) entry->label = label;
    entry->status = flags;
}

void ImGuiTestEngineHook_Log(ImGuiContext*, const char*, ...) {}

const char* ImGuiTestEngine_FindItemDebugLabel(ImGuiContext*, ImGuiID id) {
    const pexaro::testing::UiItem* entry = LatestWithId(id);
    return entry ? entry->label.c_str() : nullptr;
}

namespace pexaro::testing {

bool UiItem::Is(std::string_view name) const {
    if (label == name) return true;
    return label.empty() && id == ImHashStr(name.data(), name.size(), seed);
}

// ---- text read back from the draw data -----------------------------------------------------

namespace {

struct GlyphRef {
    int font;
    const ImFontGlyph* glyph;
};

uint64_t UvKey(ImVec2 uv) {
    uint32_t u, v;
    std::memcpy(&u, &uv.x, 4);
    std::memcpy(&v, &uv.y, 4);
    return (uint64_t{u} << 32) | v;
}

std::map<uint64_t, GlyphRef> GlyphsByUv(const ImFontAtlas& atlas) {
    std::map<uint64_t, GlyphRef> map;
    for (int f = 0; f < atlas.Fonts.Size; ++f) {
        const ImFont* font = atlas.Fonts[f];
        for (const ImFontGlyph& glyph : font->Glyphs) {
            if (glyph.Visible) map.emplace(UvKey(ImVec2(glyph.U0, glyph.V0)), GlyphRef{f, &glyph});
        }
    }
    return map;
}

}  // namespace

std::vector<TextRun> ReadTexts(const ImDrawData& data, const ImFontAtlas& atlas) {
    const std::map<uint64_t, GlyphRef> glyphs = GlyphsByUv(atlas);
    std::vector<TextRun> runs;
    for (const ImDrawList* list : data.CmdLists) {
        bool open = false;
        float penEnd = 0.0f;  // where the next glyph of the current run would start
        for (const ImDrawCmd& cmd : list->CmdBuffer) {
            if (cmd.UserCallback) continue;
            const ImDrawIdx* idx = list->IdxBuffer.Data + cmd.IdxOffset;
            const ImDrawVert* vtx = list->VtxBuffer.Data + cmd.VtxOffset;
            for (unsigned i = 0; i + 6 <= cmd.ElemCount;) {
                // ImFont::RenderText writes each glyph as one quad: a, a+1, a+2, a, a+2, a+3.
                const unsigned a = idx[i];
                const bool quad = idx[i + 1] == a + 1 && idx[i + 2] == a + 2 && idx[i + 3] == a &&
                                  idx[i + 4] == a + 2 && idx[i + 5] == a + 3;
                auto found = quad ? glyphs.find(UvKey(vtx[a].uv)) : glyphs.end();
                if (found == glyphs.end() || vtx[a + 2].uv.x != found->second.glyph->U1 ||
                    vtx[a + 2].uv.y != found->second.glyph->V1) {
                    i += 3;
                    continue;
                }
                i += 6;
                const ImFontGlyph& glyph = *found->second.glyph;
                const ImFont& font = *atlas.Fonts[found->second.font];
                const float penX = vtx[a].pos.x - glyph.X0;
                const float top = vtx[a].pos.y - glyph.Y0;
                const ImU32 colour = vtx[a].col;
                const float space = font.FindGlyph(' ') ? font.FindGlyph(' ')->AdvanceX : font.FontSize * 0.25f;
                TextRun* run = open ? &runs.back() : nullptr;
                const bool sameLine = run && run->font == found->second.font && run->colour == colour &&
                                      std::fabs(run->min.y - top) < 0.5f && penX >= penEnd - 0.5f &&
                                      penX - penEnd < 3.0f * space;
                if (!sameLine) {
                    runs.push_back({});
                    run = &runs.back();
                    run->min = ImVec2(penX, top);
                    run->colour = colour;
                    run->font = found->second.font;
                    run->fontSize = font.FontSize;
                    open = true;
                } else {
                    const int gaps = static_cast<int>(std::lround((penX - penEnd) / space));
                    run->text.append(static_cast<size_t>(std::max(0, gaps)), ' ');
                }
                char utf8[5] = {};
                ImTextCharToUtf8(utf8, glyph.Codepoint);
                run->text += utf8;
                penEnd = penX + glyph.AdvanceX;
                run->max = ImVec2(penEnd, top + font.FontSize);
            }
        }
    }
    return runs;
}

// ---- software rasterizer ---------------------------------------------------------------------

uint32_t Image::AtScreen(float x, float y) const {
    const int ix = static_cast<int>(std::floor(x - origin.x)), iy = static_cast<int>(std::floor(y - origin.y));
    return ix >= 0 && iy >= 0 && ix < width && iy < height ? at(ix, iy) : 0;
}

namespace {

struct Rgba {
    float r, g, b, a;
};

Rgba Unpack(ImU32 c) {
    return {float(c & 0xFF), float((c >> 8) & 0xFF), float((c >> 16) & 0xFF), float((c >> 24) & 0xFF) / 255.0f};
}

float Edge(ImVec2 a, ImVec2 b, ImVec2 p) { return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x); }

struct Atlas {
    const unsigned char* alpha = nullptr;
    int width = 0, height = 0;
    float Sample(ImVec2 uv) const {
        if (!alpha) return 1.0f;
        const int x = std::clamp(static_cast<int>(uv.x * width), 0, width - 1);
        const int y = std::clamp(static_cast<int>(uv.y * height), 0, height - 1);
        return alpha[static_cast<size_t>(y) * width + x] / 255.0f;
    }
};

void DrawTriangle(Image& image, const ImRect& area, const ImRect& clip, const Atlas& atlas, const ImDrawVert& v0,
                  const ImDrawVert& v1, const ImDrawVert& v2) {
    const float total = Edge(v0.pos, v1.pos, v2.pos);
    if (std::fabs(total) < 1e-6f) return;
    ImRect box(ImMin(ImMin(v0.pos, v1.pos), v2.pos), ImMax(ImMax(v0.pos, v1.pos), v2.pos));
    box.ClipWithFull(clip);
    box.ClipWithFull(area);
    const int x0 = static_cast<int>(std::floor(box.Min.x)), x1 = static_cast<int>(std::ceil(box.Max.x));
    const int y0 = static_cast<int>(std::floor(box.Min.y)), y1 = static_cast<int>(std::ceil(box.Max.y));
    const Rgba c0 = Unpack(v0.col), c1 = Unpack(v1.col), c2 = Unpack(v2.col);
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const ImVec2 p(x + 0.5f, y + 0.5f);
            if (!clip.Contains(p) || !area.Contains(p)) continue;
            const float w0 = Edge(v1.pos, v2.pos, p) / total;
            const float w1 = Edge(v2.pos, v0.pos, p) / total;
            const float w2 = 1.0f - w0 - w1;
            if (w0 < 0.0f || w1 < 0.0f || w2 < 0.0f) continue;
            const ImVec2 uv(v0.uv.x * w0 + v1.uv.x * w1 + v2.uv.x * w2, v0.uv.y * w0 + v1.uv.y * w1 + v2.uv.y * w2);
            const float alpha = (c0.a * w0 + c1.a * w1 + c2.a * w2) * atlas.Sample(uv);
            if (alpha <= 0.0f) continue;
            const float r = c0.r * w0 + c1.r * w1 + c2.r * w2;
            const float g = c0.g * w0 + c1.g * w1 + c2.g * w2;
            const float b = c0.b * w0 + c1.b * w1 + c2.b * w2;
            const int ix = x - static_cast<int>(area.Min.x), iy = y - static_cast<int>(area.Min.y);
            uint32_t& dst = image.pixels[static_cast<size_t>(iy) * image.width + ix];
            const Rgba d = Unpack(dst);
            auto mix = [alpha](float src, float under) {
                return static_cast<uint32_t>(
                    std::lround(std::clamp(src * alpha + under * (1.0f - alpha), 0.0f, 255.0f)));
            };
            dst = mix(r, d.r) | (mix(g, d.g) << 8) | (mix(b, d.b) << 16) | 0xFF000000u;
        }
    }
}

}  // namespace

Image Rasterize(const ImDrawData& data, const ImFontAtlas& atlas, const ImRect& area, uint32_t background) {
    Image image;
    image.width = std::max(1, static_cast<int>(area.GetWidth()));
    image.height = std::max(1, static_cast<int>(area.GetHeight()));
    image.pixels.assign(static_cast<size_t>(image.width) * image.height, background);
    image.origin = area.Min;
    const ImRect pixelArea(area.Min.x, area.Min.y, area.Min.x + float(image.width), area.Min.y + float(image.height));
    Atlas texture;
    texture.alpha = atlas.TexPixelsAlpha8;
    texture.width = atlas.TexWidth;
    texture.height = atlas.TexHeight;
    for (const ImDrawList* list : data.CmdLists) {
        for (const ImDrawCmd& cmd : list->CmdBuffer) {
            if (cmd.UserCallback) continue;
            const ImRect clip(cmd.ClipRect.x, cmd.ClipRect.y, cmd.ClipRect.z, cmd.ClipRect.w);
            const ImDrawIdx* idx = list->IdxBuffer.Data + cmd.IdxOffset;
            const ImDrawVert* vtx = list->VtxBuffer.Data + cmd.VtxOffset;
            for (unsigned i = 0; i + 3 <= cmd.ElemCount; i += 3) {
                DrawTriangle(image, pixelArea, clip, texture, vtx[idx[i]], vtx[idx[i + 1]], vtx[idx[i + 2]]);
            }
        }
    }
    return image;
}

bool WritePng(const Image& image, const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
                 PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // 0xAABBGGRR in memory on a little-endian machine is R, G, B, A byte order: PNG's own.
    for (int y = 0; y < image.height; ++y) {
        png_write_row(png,
                      reinterpret_cast<png_const_bytep>(image.pixels.data() + static_cast<size_t>(y) * image.width));
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0;
}

// ---- fonts -----------------------------------------------------------------------------------

std::vector<uint8_t> ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return {};
    std::vector<uint8_t> bytes(static_cast<size_t>(in.tellg()));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

void LoadFontResources(OverlayState& overlay) {
    platform::Sim().resources[kBodyFontResource] = ReadFileBytes(PEXARO_FONT_TEXT);
    platform::Sim().resources[kBannerFontResource] = ReadFileBytes(PEXARO_FONT_BANNER);
    // The shared atlas knows its source by address and size only; new bytes mean a new atlas.
    ReleaseOverlayFonts(overlay);
}

// ---- the atlas and the style ---------------------------------------------------------------

std::vector<float> FontSizes() {
    std::vector<float> sizes;
    for (const ImFont* font : ImGui::GetIO().Fonts->Fonts) sizes.push_back(font->FontSize);
    return sizes;
}

bool HoldsResource(const ImFontConfig& config, int resource) {
    const std::vector<uint8_t>& bytes = platform::Sim().resources[resource];
    return !bytes.empty() && config.FontDataSize == static_cast<int>(bytes.size()) &&
           std::memcmp(config.FontData, bytes.data(), bytes.size()) == 0;
}

// Which resource each atlas font was built from (the atlas keeps its own copy of the bytes):
// 104, 110, or 0 for the built-in face.
std::vector<int> FontSources() {
    std::vector<int> sources;
    for (const ImFont* font : ImGui::GetIO().Fonts->Fonts) {
        if (HoldsResource(*font->ConfigData, kBodyFontResource)) {
            sources.push_back(kBodyFontResource);
        } else if (HoldsResource(*font->ConfigData, kBannerFontResource)) {
            sources.push_back(kBannerFontResource);
        } else {
            sources.push_back(0);
        }
    }
    return sources;
}

std::vector<ImVec4> Colours() {
    const ImGuiStyle& style = ImGui::GetStyle();
    return std::vector<ImVec4>(std::begin(style.Colors), std::end(style.Colors));
}

bool Same(const ImVec4& a, const ImVec4& b) { return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w; }

// ---- the driver ------------------------------------------------------------------------------

void UiDriver::Frame() {
    ImGuiContext* ctx = ImGui::GetCurrentContext();
    ASSERT_NE(ctx, nullptr) << "no overlay context: SetupOverlay has not run";
    ASSERT_NE(context, nullptr) << "no records to draw";
    ImGuiIO& io = ImGui::GetIO();
    // What the Win32 and DX9 backends would do at their new-frame calls.
    io.DisplaySize = displaySize;
    io.DeltaTime = 1.0f / 60.0f;
    io.MouseDoubleClickTime = 0.0f;  // every click is a single click, however quick
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    io.Fonts->GetTexDataAsAlpha8(&pixels, &width, &height);

    std::vector<UiItem> frameItems;
    ctx->TestEngineHookItems = true;
    recording = &frameItems;
    const int guiFrames = platform::Sim().backendsRenderCalls, listsAlone = platform::Sim().renderDrawDataCalls;
    DrawOverlayFrame(*context, scene);
    recording = nullptr;
    ctx->TestEngineHookItems = false;
    if (afterFrame) afterFrame();
    items = std::move(frameItems);
    ++frameCount;
    // What this frame drew: its GUI frame, or the lists drawn without one, or nothing.
    const ImDrawData* data = platform::Sim().renderDrawDataCalls != listsAlone  ? platform::Sim().renderedDrawData
                             : platform::Sim().backendsRenderCalls != guiFrames ? ImGui::GetDrawData()
                                                                                : nullptr;
    drawn = data;
    texts = data && data->Valid ? ReadTexts(*data, *io.Fonts) : std::vector<TextRun>{};
}

void UiDriver::Frames(int count) {
    for (int i = 0; i < count; ++i) Frame();
}

const UiItem* UiDriver::Find(std::string_view label, std::string_view window) const {
    for (const UiItem& item : items) {
        if (item.Is(label) && (window.empty() || item.window == window)) return &item;
    }
    return nullptr;
}

const UiItem* UiDriver::FindAfter(std::string_view anchor, std::string_view label) const {
    bool seen = false;
    for (const UiItem& item : items) {
        if (seen && item.Is(label)) return &item;
        if (item.Is(anchor)) seen = true;
    }
    return nullptr;
}

const UiItem* UiDriver::WaitFor(std::string_view label, std::string_view window, int frames) {
    for (int waited = 0;; ++waited) {
        const UiItem* item = Find(label, window);
        if ((item && item->visible) || waited == frames) return item;
        Frame();
    }
}

UiItem UiDriver::Get(std::string_view label, std::string_view window) const {
    const UiItem* item = Find(label, window);
    if (!item) {
        ADD_FAILURE() << "no item \"" << label << "\" on frame " << frameCount;
        return {};
    }
    return *item;
}

namespace {

ImGuiWindow* ChildWindow(std::string_view parent, std::string_view label) {
    ImGuiWindow* window = ImGui::FindWindowByName(std::string(parent).c_str());
    if (!window) return nullptr;
    // Hashed under the parent's own ID, the ID stack's base at the child's Begin.
    const ImGuiID id = ImHashStr(label.data(), label.size(), window->ID);
    char name[512];
    std::snprintf(name, sizeof name, "%s/%08X", window->Name, id);
    return ImGui::FindWindowByName(name);
}

}  // namespace

std::vector<UiItem> UiDriver::ItemsInChild(std::string_view parent, std::string_view label) const {
    std::vector<UiItem> found;
    const ImGuiWindow* child = ChildWindow(parent, label);
    if (!child) return found;
    for (const UiItem& item : items) {
        if (item.window == child->Name && item.label != child->Name) found.push_back(item);
    }
    return found;
}

ImRect UiDriver::ChildRect(std::string_view parent, std::string_view label) const {
    const ImGuiWindow* child = ChildWindow(parent, label);
    return child && child->Active ? child->Rect() : ImRect();
}

const TextRun* UiDriver::FindText(std::string_view substring) const {
    for (const TextRun& run : texts) {
        if (run.text.find(substring) != std::string::npos) return &run;
    }
    return nullptr;
}

void UiDriver::MoveMouse(ImVec2 position) { ImGui::GetIO().AddMousePosEvent(position.x, position.y); }

void UiDriver::MoveMouseAway() {
    MoveMouse(ImVec2(displaySize.x - 2.0f, displaySize.y - 2.0f));
    Frame();
}

void UiDriver::ApplyMods(ImGuiKeyChord mods, bool down) {
    ImGuiIO& io = ImGui::GetIO();
    if (mods & ImGuiMod_Ctrl) io.AddKeyEvent(ImGuiMod_Ctrl, down);
    if (mods & ImGuiMod_Shift) io.AddKeyEvent(ImGuiMod_Shift, down);
    if (mods & ImGuiMod_Alt) io.AddKeyEvent(ImGuiMod_Alt, down);
}

void UiDriver::Click(const UiItem& item, ImGuiKeyChord mods) {
    const ImVec2 target = item.center();  // `item` may live in `items`, which each frame replaces
    ApplyMods(mods, true);
    MoveMouse(target);
    Frame();
    ImGui::GetIO().AddMouseButtonEvent(ImGuiMouseButton_Left, true);
    Frame();
    ImGui::GetIO().AddMouseButtonEvent(ImGuiMouseButton_Left, false);
    Frame();
    if (mods) {
        ApplyMods(mods, false);
        Frame();
    }
}

void UiDriver::Click(std::string_view label, std::string_view window) {
    const UiItem* item = WaitFor(label, window);
    if (!item) {
        ADD_FAILURE() << "nothing to click: no item \"" << label << "\" on frame " << frameCount;
        return;
    }
    Click(UiItem(*item));
}

void UiDriver::PressKey(ImGuiKey key, ImGuiKeyChord mods) {
    ApplyMods(mods, true);
    ImGui::GetIO().AddKeyEvent(key, true);
    Frame();
    ImGui::GetIO().AddKeyEvent(key, false);
    ApplyMods(mods, false);
    Frame();
}

void UiDriver::Drag(const UiItem& item, ImVec2 to) {
    const ImVec2 from = item.center();
    MoveMouse(from);
    Frame();
    ImGui::GetIO().AddMouseButtonEvent(ImGuiMouseButton_Left, true);
    Frame();
    MoveMouse(to);
    Frame();
    ImGui::GetIO().AddMouseButtonEvent(ImGuiMouseButton_Left, false);
    Frame();
}

void UiDriver::Type(const UiItem& item, std::string_view text, ImGuiKeyChord mods) {
    Click(item, mods);
    PressKey(ImGuiKey_A, ImGuiMod_Ctrl);
    ImGui::GetIO().AddInputCharactersUTF8(std::string(text).c_str());
    Frame();
    PressKey(ImGuiKey_Enter);
}

void UiDriver::Type(std::string_view label, std::string_view text) {
    const UiItem* item = WaitFor(label);
    if (!item) {
        ADD_FAILURE() << "nowhere to type: no item \"" << label << "\" on frame " << frameCount;
        return;
    }
    Type(UiItem(*item), text);
}

void UiDriver::TypeKeyByKey(std::string_view label, std::string_view text) {
    const UiItem* item = WaitFor(label);
    if (!item) {
        ADD_FAILURE() << "nowhere to type: no item \"" << label << "\" on frame " << frameCount;
        return;
    }
    Click(UiItem(*item));
    PressKey(ImGuiKey_A, ImGuiMod_Ctrl);
    for (char c : text) {
        const char one[2] = {c, '\0'};
        ImGui::GetIO().AddInputCharactersUTF8(one);
        Frame();
    }
    PressKey(ImGuiKey_Enter);
}

Image UiDriver::Snapshot() const {
    const ImDrawData* data = ImGui::GetDrawData();
    if (!data || !data->Valid) return {};
    ImRect area(FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX);
    for (ImGuiWindow* window : GImGui->Windows) {
        if (window->WasActive && !window->Hidden && !(window->Flags & ImGuiWindowFlags_ChildWindow) &&
            window->Rect().GetArea() > 0 && std::string_view(window->Name).rfind("Debug##", 0) != 0) {
            area.Add(window->Rect());
        }
    }
    if (area.Min.x > area.Max.x) area = ImRect(ImVec2(0, 0), displaySize);
    area.Expand(12.0f);
    area.ClipWithFull(ImRect(ImVec2(0, 0), displaySize));
    area.Floor();
    return Rasterize(*data, *ImGui::GetIO().Fonts, area, 0xFF503C28);  // a dark blue "game" behind
}

std::string UiDriver::SaveSnapshot(const std::string& name) const {
    std::filesystem::create_directories(PEXARO_UI_SNAPSHOT_DIR);
    const std::string path = std::string(PEXARO_UI_SNAPSHOT_DIR) + "/" + name + ".png";
    EXPECT_TRUE(WritePng(Snapshot(), path)) << path;
    return path;
}

// ---- the fixtures ----------------------------------------------------------------------------

void UiSession::SetUp() {
    previousFolder = std::filesystem::current_path().string();
    char pattern[] = "/tmp/pexaro-ui-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder = pattern;
    std::filesystem::current_path(folder);
    std::filesystem::create_directory("scripts");  // the game folder's, where the plug-in lives

    ResetSimulation(sim);
    Context().settingsFile.path = folder + "/" + kSettingsFileName;
    sim.window = &sim;  // any non-null handle
    LoadFontResources(Context().overlay);
}

void UiSession::TearDown() {
    ShutdownOverlay(Context().overlay);
    std::filesystem::current_path(previousFolder);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

const UiItem* UiSession::InDialog(const char* dialog, const char* label) {
    ui.WaitFor(dialog, dialog);
    const UiItem* found = nullptr;
    for (const UiItem& item : ui.items)
        if (item.window == dialog && item.label == label) found = &item;
    return found;
}

void UiSession::StartOverlay(float uiScale) {
    Context().settings.uiScale = uiScale;
    Setup(&device);
    ui.Frame();
}

void UiSession::OpenTab(const char* tab, float uiScale) {
    StartOverlay(uiScale);
    ui.Click(tab);
    ui.Frame();
}

std::string UiSession::SettingsText() const {
    const std::vector<uint8_t> bytes = ReadFileBytes(Context().settingsFile.path);
    return std::string(bytes.begin(), bytes.end());
}

void UiTest::SetUp() {
    ResetRecords();
    UiSession::SetUp();
    // The folders the app makes before the overlay's first set-up (the layout file and the
    // track files go there).
    std::filesystem::create_directories("scripts/Pexaro/Tracks");
}

std::vector<Action> UiTest::TakeActions() {
    OverlayRequests& requests = overlayState.requests;
    std::vector<Action> posted;
    for (int32_t i = 0; i < requests.count; ++i)
        if (requests.items[i].kind == RequestKind::Action) posted.push_back(requests.items[i].action);
    requests.count = 0;
    return posted;
}

void UiTest::RunEdits() {
    OverlayRequests& requests = overlayState.requests;
    int32_t kept = 0;
    for (int32_t i = 0; i < requests.count; ++i) {
        OverlayRequest& request = requests.items[i];
        if (request.kind == RequestKind::Action) {
            requests.items[kept++].action = request.action;
            continue;
        }
        RunOverlayRequest(overlay, request);
        request.edit = TrackEdit{};
    }
    for (int32_t i = 0; i < kept; ++i) requests.items[i].kind = RequestKind::Action;
    requests.count = kept;
}

void UiTest::EnableCamera() {
    if (cameraState.firstEnablePending) {
        freeCamera.Reset(cameraMode, GameCameraWorld);
        cameraState.firstEnablePending = false;
    }
    cameraState.enabled = true;
}

void UiTest::AddNode() {
    TrackEdit edit = TrackEdit::Of(TrackEditKind::AddNode);
    edit.camera = &cameraState;
    (void)Apply(trackDocument, std::move(edit));
}

void UiTest::RecordNodes(int count) {
    EnableCamera();
    ui.Click("TRACKS");
    for (int i = 0; i < count; ++i) AddNode();
    ui.Frame();
}

std::vector<UiItem> UiDriver::NodeEntries() const {
    std::vector<UiItem> entries;
    for (const UiItem& item : ItemsInChild(kMainWindowName, "##NodesListBox")) {
        if (!item.label.empty()) entries.push_back(item);
    }
    return entries;
}

std::vector<std::string> UiDriver::NodeLabels() const {
    std::vector<std::string> labels;
    for (const UiItem& item : NodeEntries()) labels.push_back(item.label);
    return labels;
}

std::string NodeListLabel(int number, float time, float speed) {
    char text[64];
    std::snprintf(text, sizeof text, "%d) Time=%.2f, Speed=%.2f", number, static_cast<double>(time),
                  static_cast<double>(speed));
    return text;
}

}  // namespace pexaro::testing
