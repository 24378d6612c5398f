// The REC mark in the top right corner of the picture while a recording runs. With the overlay
// shown it goes onto the frame's foreground list; with the overlay hidden no Dear ImGui frame is
// run for it: its quads are kept in a draw list of the mark's own, only the digits that change are
// written again, and the renderer draws that list alone.
#include <cfloat>
#include <cstdint>
#include <memory>

#include "imgui.h"
#include "imgui_internal.h"
#include "platform/platform.h"
#include "tracks/track_recording.h"
#include "ui/overlay.h"
#include "ui/overlay_context.h"
#include "ui/overlay_ui.h"
#include "ui/ui_style.h"

namespace pexaro {

// "REC " then up to three digits of minutes, two of seconds and one of tenths.
inline constexpr int kMarkDigits = 6;

struct RecordingMarkCache {
    ImDrawListSharedData shared;
    ImDrawList list{&shared};
    ImDrawData data;
    // What the list was built for.
    const ImFont* font = nullptr;
    float scale = 0.0f;
    ImVec2 display;
    ImVec2 picture;  // the back buffer's size as last read; none until read, and after a reset
    int minuteDigits = 0;
    int32_t tenths = -1;
    // Each digit's quad: its first vertex, where its pen stands, the digit it shows.
    int digitCount = 0;
    int digitVertex[kMarkDigits] = {};
    ImVec2 digitPen[kMarkDigits];
    char digit[kMarkDigits] = {};
};

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int MinuteDigits(int32_t tenths) { return tenths >= 100 * 600 ? 3 : 2; }

// The clock's characters after "REC ": "MM:SS.T" or "MMM:SS.T".
int ClockText(int32_t tenths, char (&text)[kMarkDigits + 3]) {
    const int32_t minutes = tenths / 600, seconds = tenths / 10 % 60;
    int n = 0;
    if (MinuteDigits(tenths) == 3) text[n++] = static_cast<char>('0' + minutes / 100);
    text[n++] = static_cast<char>('0' + minutes / 10 % 10);
    text[n++] = static_cast<char>('0' + minutes % 10);
    text[n++] = ':';
    text[n++] = static_cast<char>('0' + seconds / 10);
    text[n++] = static_cast<char>('0' + seconds % 10);
    text[n++] = '.';
    text[n++] = static_cast<char>('0' + tenths % 10);
    return n;
}

// One glyph's quad over its four vertices at `v`, in the order and shape ImFont::RenderText
// writes them, so the mark reads back as text like any other.
void WriteGlyph(ImDrawVert* v, const ImFontGlyph& g, ImVec2 pen, ImU32 colour) {
    const float x0 = pen.x + g.X0, y0 = pen.y + g.Y0, x1 = pen.x + g.X1, y1 = pen.y + g.Y1;
    v[0] = {ImVec2(x0, y0), ImVec2(g.U0, g.V0), colour};
    v[1] = {ImVec2(x1, y0), ImVec2(g.U1, g.V0), colour};
    v[2] = {ImVec2(x1, y1), ImVec2(g.U1, g.V1), colour};
    v[3] = {ImVec2(x0, y1), ImVec2(g.U0, g.V1), colour};
}

// Appends one glyph's quad; the index of its first vertex.
int AddGlyph(ImDrawList& list, const ImFontGlyph& g, ImVec2 pen, ImU32 colour) {
    const int first = static_cast<int>(list._VtxCurrentIdx);
    list.PrimReserve(6, 4);
    const ImDrawIdx i = static_cast<ImDrawIdx>(first);
    ImDrawIdx* idx = list._IdxWritePtr;
    idx[0] = i;
    idx[1] = static_cast<ImDrawIdx>(i + 1);
    idx[2] = static_cast<ImDrawIdx>(i + 2);
    idx[3] = i;
    idx[4] = static_cast<ImDrawIdx>(i + 2);
    idx[5] = static_cast<ImDrawIdx>(i + 3);
    WriteGlyph(list._VtxWritePtr, g, pen, colour);
    list._VtxWritePtr += 4;
    list._VtxCurrentIdx += 4;
    list._IdxWritePtr += 6;
    return first;
}

// The mark into `list`: the dark box, the red dot and "REC MM:SS.T" in the Tab face at its own
// size, the box's right edge 12 pixels (scaled) from the picture's. Every digit stands in a cell
// as wide as the widest digit, so the box keeps its width as the clock runs; `cache`, when given,
// learns where each digit's quad is.
void EmitMark(ImDrawList& list, const ImFont& font, float s, ImVec2 display, int32_t tenths,
              RecordingMarkCache* cache) {
    char clock[kMarkDigits + 3] = {};
    const int length = ClockText(tenths, clock);
    float cell = 0.0f;
    for (char c = '0'; c <= '9'; ++c) cell = ImMax(cell, font.FindGlyph(c)->AdvanceX);
    float width = font.CalcTextSizeA(font.FontSize, FLT_MAX, 0.0f, "REC ").x;
    for (int i = 0; i < length; ++i) width += IsDigit(clock[i]) ? cell : font.FindGlyph(clock[i])->AdvanceX;

    const float pad = 8.0f * s, dot = 7.0f * s;
    const ImVec2 max(display.x - 12.0f * s, 12.0f * s + font.FontSize + 2.0f * pad);
    const ImVec2 min(max.x - width - 3.0f * pad - 2.0f * dot, 12.0f * s);
    list.AddRectFilled(min, max, IM_COL32(0, 0, 0, 170), 4.0f * s);
    list.AddCircleFilled(ImVec2(min.x + pad + dot, (min.y + max.y) * 0.5f), dot, kRed);
    // Whole pixels, as ImFont::RenderText puts a line of text.
    ImVec2 pen(ImFloor(min.x + 2.0f * pad + 2.0f * dot), ImFloor(min.y + pad));
    for (const char* c = "REC "; *c; ++c) {
        const ImFontGlyph& g = *font.FindGlyph(*c);
        if (g.Visible) AddGlyph(list, g, pen, kRed);
        pen.x += g.AdvanceX;
    }
    int digits = 0;
    for (int i = 0; i < length; ++i) {
        const ImFontGlyph& g = *font.FindGlyph(clock[i]);
        const int first = AddGlyph(list, g, pen, kRed);
        const bool isDigit = IsDigit(clock[i]);
        if (isDigit && cache) {
            cache->digitVertex[digits] = first;
            cache->digitPen[digits] = pen;
            cache->digit[digits] = clock[i];
        }
        digits += isDigit ? 1 : 0;
        pen.x += isDigit ? cell : g.AdvanceX;
    }
    if (cache) cache->digitCount = digits;
}

// The shared data Dear ImGui's frame would set, for a list drawn without one.
void PrepareSharedData(ImDrawListSharedData& shared, const ImFont& font, ImVec2 display) {
    const ImGuiStyle& style = ImGui::GetStyle();
    const ImFontAtlas& atlas = *font.ContainerAtlas;
    shared.Font = const_cast<ImFont*>(&font);
    shared.FontSize = font.FontSize;
    shared.TexUvWhitePixel = atlas.TexUvWhitePixel;
    shared.TexUvLines = atlas.TexUvLines;
    shared.ClipRectFullscreen = ImVec4(0.0f, 0.0f, display.x, display.y);
    shared.CurveTessellationTol = style.CurveTessellationTol;
    shared.SetCircleTessellationMaxError(style.CircleTessellationMaxError);
    shared.InitialFlags = ImDrawListFlags_None;
    if (style.AntiAliasedLines) shared.InitialFlags |= ImDrawListFlags_AntiAliasedLines;
    if (style.AntiAliasedFill) shared.InitialFlags |= ImDrawListFlags_AntiAliasedFill;
}

void BuildMark(RecordingMarkCache& cache, const ImFont& font, float s, ImVec2 display, int32_t tenths) {
    PrepareSharedData(cache.shared, font, display);
    ImDrawList& list = cache.list;
    list._ResetForNewFrame();
    list.PushClipRectFullScreen();
    list.PushTextureID(font.ContainerAtlas->TexID);
    EmitMark(list, font, s, display, tenths, &cache);
    list._PopUnusedDrawCmd();
    cache.font = &font;
    cache.scale = s;
    cache.display = display;
    cache.minuteDigits = MinuteDigits(tenths);
    cache.tenths = tenths;
    ImDrawData& data = cache.data;
    data.Clear();
    data.Valid = true;
    data.CmdLists.push_back(&list);
    data.CmdListsCount = 1;
    data.TotalVtxCount = list.VtxBuffer.Size;
    data.TotalIdxCount = list.IdxBuffer.Size;
    data.DisplayPos = ImVec2(0.0f, 0.0f);
    data.DisplaySize = display;
    data.FramebufferScale = ImVec2(1.0f, 1.0f);
}

// Only the digits that changed: as a rule the tenth alone.
void UpdateDigits(RecordingMarkCache& cache, int32_t tenths) {
    char clock[kMarkDigits + 3] = {};
    const int length = ClockText(tenths, clock);
    int d = 0;
    for (int i = 0; i < length && d < cache.digitCount; ++i) {
        if (!IsDigit(clock[i])) continue;
        if (clock[i] != cache.digit[d]) {
            WriteGlyph(&cache.list.VtxBuffer[cache.digitVertex[d]], *cache.font->FindGlyph(clock[i]), cache.digitPen[d],
                       kRed);
            cache.digit[d] = clock[i];
        }
        ++d;
    }
    cache.tenths = tenths;
}

}  // namespace

int32_t RecClockTenths(float seconds) {
    // A whisker over the tenth, so a clock summed in single precision shows 12.4 at 12.4 s.
    const float tenths = seconds * 10.0f + 1e-3f;
    if (!(tenths >= 0.0f)) return 0;
    return tenths < static_cast<float>(kMaxRecClockTenths) ? static_cast<int32_t>(tenths) : kMaxRecClockTenths;
}

void DrawRecordingMark(const OverlayContext& ctx) {
    if (!ctx.recorder.active || !ctx.settings.showRecordingMark) return;
    const ImFont* font = Font(OverlayFont::Tab);
    if (!font) return;
    EmitMark(*ImGui::GetForegroundDrawList(), *font, UiScale(ctx), ImGui::GetIO().DisplaySize,
             RecClockTenths(ctx.recorder.elapsed), nullptr);
}

void DrawRecordingMarkAlone(const OverlayContext& ctx) {
    if (!ctx.recorder.active || !ctx.settings.showRecordingMark) return;
    const ImFont* font = Font(OverlayFont::Tab);
    if (!font) return;
    std::shared_ptr<RecordingMarkCache>& held = ctx.overlay.recordingMark;
    if (!held) held = std::make_shared<RecordingMarkCache>();
    RecordingMarkCache& cache = *held;
    // The picture's own size, for the renderer's viewport is the whole back buffer: read from the
    // device once, and again after a reset (the only way it changes).
    if (!(cache.picture.x > 0.0f && cache.picture.y > 0.0f)) {
        const platform::DeviceFrame device = platform::ReadDeviceFrame(ctx.overlay.device);
        cache.picture = ImVec2(static_cast<float>(device.width), static_cast<float>(device.height));
    }
    const ImVec2 display =
        cache.picture.x > 0.0f && cache.picture.y > 0.0f ? cache.picture : ImGui::GetIO().DisplaySize;
    if (!(display.x > 0.0f && display.y > 0.0f)) return;
    const float s = UiScale(ctx);
    const int32_t tenths = RecClockTenths(ctx.recorder.elapsed);
    if (cache.font != font || cache.scale != s || cache.display.x != display.x || cache.display.y != display.y ||
        cache.minuteDigits != MinuteDigits(tenths)) {
        BuildMark(cache, *font, s, display, tenths);
    } else if (tenths != cache.tenths) {
        UpdateDigits(cache, tenths);
    }
    platform::OverlayRenderDrawData(&cache.data);
}

void ForgetRecordingMarkPicture(OverlayState& overlay) {
    if (overlay.recordingMark) overlay.recordingMark->picture = ImVec2(0.0f, 0.0f);
}

}  // namespace pexaro
