#include "render/frame_blend.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace pexaro {

namespace {

double DecodeSrgb(double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); }

struct SrgbTables {
    std::array<uint16_t, 256> decode{};
    std::array<uint8_t, 65536> encode{};
    SrgbTables() {
        for (int c = 0; c < 256; ++c) decode[c] = static_cast<uint16_t>(std::lround(DecodeSrgb(c / 255.0) * 65535.0));
        // Code c covers the linear light from the middle between it and the code below to the
        // middle between it and the code above, in sRGB terms: (c - 0.5) / 255 to (c + 0.5) / 255.
        std::array<double, 255> above{};  // where code c gives way to c + 1
        for (int c = 0; c < 255; ++c) above[c] = DecodeSrgb((c + 0.5) / 255.0) * 65535.0;
        int code = 0;
        for (int v = 0; v < 65536; ++v) {
            while (code < 255 && v >= above[code]) ++code;
            encode[v] = static_cast<uint8_t>(code);
        }
    }
};

const SrgbTables& Tables() {
    static const SrgbTables tables;
    return tables;
}

}  // namespace

uint16_t SrgbToLinear16(uint8_t code) { return Tables().decode[code]; }
uint8_t Linear16ToSrgb(uint16_t linear16) { return Tables().encode[linear16]; }

void StartBlend(FrameBlend& blend, uint32_t width, uint32_t height) {
    blend.width = width;
    blend.height = height;
    blend.added = 0;
    blend.sums.assign(size_t(width) * height * 4, 0);
}

void AddSubFrame(FrameBlend& blend, const uint8_t* pixels, size_t pitch, PixelLayout layout) {
    const std::array<uint16_t, 256>& decode = Tables().decode;
    const bool opaque = layout == PixelLayout::Bgrx8;
    uint32_t* sum = blend.sums.data();
    for (uint32_t y = 0; y < blend.height; ++y) {
        const uint8_t* p = pixels + size_t(y) * pitch;
        for (uint32_t x = 0; x < blend.width; ++x, p += 4, sum += 4) {
            sum[0] += decode[p[0]];
            sum[1] += decode[p[1]];
            sum[2] += decode[p[2]];
            // Coverage is linear already; kept at 16 bits like the colours.
            sum[3] += opaque ? 65535u : uint32_t(p[3]) * 257u;
        }
    }
    ++blend.added;
}

void FinishBlend(FrameBlend& blend, uint8_t* out, size_t pitch, PixelLayout layout) {
    if (blend.added == 0) return;
    const std::array<uint8_t, 65536>& encode = Tables().encode;
    const uint32_t n = blend.added, half = n / 2;
    const bool opaque = layout == PixelLayout::Bgrx8;
    uint32_t* sum = blend.sums.data();
    for (uint32_t y = 0; y < blend.height; ++y) {
        uint8_t* p = out + size_t(y) * pitch;
        for (uint32_t x = 0; x < blend.width; ++x, p += 4, sum += 4) {
            for (int c = 0; c < 3; ++c) p[c] = encode[(sum[c] + half) / n];
            const uint32_t alpha = (sum[3] + half) / n;
            p[3] = opaque ? 255 : static_cast<uint8_t>((alpha + 128) / 257);
            sum[0] = sum[1] = sum[2] = sum[3] = 0;
        }
    }
    blend.added = 0;
}

}  // namespace pexaro
