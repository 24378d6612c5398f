// Whether a font resource is a TrueType face that ImGui's rasterizer can use. The rasterizer
// trusts the font's table directory and reads no CFF outlines, so a damaged or wrong resource
// has to be caught before it reaches the atlas, where it would take every font down with it.
#include <cstdint>
#include <cstring>
#include <iterator>
#include <span>

#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include "imstb_truetype.h"
#include "ui/overlay_ui.h"

namespace pexaro {

namespace {
uint32_t ReadU32(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}
}  // namespace

bool IsUsableTrueType(std::span<const uint8_t> data) {
    if (data.size() < 12 || data.size() > INT32_MAX) return false;
    const uint32_t version = ReadU32(data.data());
    if (version != 0x00010000u && version != 0x74727565u /* 'true' */) return false;
    const size_t tableCount = (size_t{data[4]} << 8) | data[5];
    if (12 + 16 * tableCount > data.size()) return false;
    static constexpr const char* kRequired[] = {"cmap", "head", "hhea", "hmtx", "loca", "glyf", "maxp"};
    size_t found = 0;
    for (size_t i = 0; i < tableCount; ++i) {
        const uint8_t* record = data.data() + 12 + 16 * i;
        const uint64_t offset = ReadU32(record + 8);
        const uint64_t length = ReadU32(record + 12);
        if (offset + length > data.size()) return false;
        for (size_t r = 0; r < std::size(kRequired); ++r) {
            if (std::memcmp(record, kRequired[r], 4) == 0) found |= size_t{1} << r;
        }
    }
    if (found != (size_t{1} << std::size(kRequired)) - 1) return false;
    // The rasterizer's own parser has the last word (it also wants a usable character map).
    stbtt_fontinfo info;
    return stbtt_InitFont(&info, data.data(), 0) != 0;
}

}  // namespace pexaro
