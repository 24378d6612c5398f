// Motion blur's averaging against the sRGB definition, computed here in double.
#include "render/frame_blend.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace pexaro {
namespace {

double Decode(double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); }
double Encode(double l) { return l <= 0.0031308 ? l * 12.92 : 1.055 * std::pow(l, 1 / 2.4) - 0.055; }

TEST(SrgbTest, TablesFollowTheDefinition) {
    for (int c = 0; c < 256; ++c) {
        EXPECT_NEAR(SrgbToLinear16(uint8_t(c)) / 65535.0, Decode(c / 255.0), 0.5 / 65535 + 1e-12) << c;
        EXPECT_EQ(Linear16ToSrgb(SrgbToLinear16(uint8_t(c))), c) << "round trip of " << c;
    }
    // Every 16-bit linear value encodes to the code nearest its exact encoding (ties aside).
    for (int v = 0; v < 65536; ++v) {
        const double exact = Encode(v / 65535.0) * 255.0;
        EXPECT_LE(std::fabs(Linear16ToSrgb(uint16_t(v)) - exact), 0.5 + 1e-9) << v;
    }
}

std::vector<uint8_t> Solid(uint32_t w, uint32_t h, uint8_t r, uint8_t g, uint8_t b, uint8_t a, size_t pitch) {
    std::vector<uint8_t> pixels(pitch * h, 0xEE);  // the padding past each row is never read
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            uint8_t* p = &pixels[y * pitch + x * 4];
            p[0] = r, p[1] = g, p[2] = b, p[3] = a;
        }
    return pixels;
}

// The means of sub-frames, each pixel's colour channel against the definition: decode, average
// with equal weights, encode.
TEST(FrameBlendTest, AveragesInLinearLight) {
    const struct {
        std::vector<uint8_t> codes;  // one channel's code in each sub-frame
        int expected;
    } cases[] = {
        {{255, 0}, 188},  // half white coverage: not 128
        {{255, 0, 0, 0}, 137},
        {{255, 255, 255, 0}, 225},
        {{128, 128, 128}, 128},  // one colour stays itself
        {{0}, 0},
        {{255}, 255},
        {{10, 200}, 147},
    };
    for (const auto& c : cases) {
        double sum = 0;
        for (uint8_t code : c.codes) sum += Decode(code / 255.0);
        const double reference = Encode(sum / c.codes.size()) * 255.0;
        EXPECT_NEAR(c.expected, reference, 0.5) << "the table's expectation itself";
        FrameBlend blend;
        StartBlend(blend, 3, 2);
        for (uint8_t code : c.codes) {
            const std::vector<uint8_t> frame = Solid(3, 2, code, code, code, 255, 16);
            AddSubFrame(blend, frame.data(), 16, PixelLayout::Bgra8);
        }
        std::vector<uint8_t> out(3 * 2 * 4 + 8, 0x77);
        FinishBlend(blend, out.data(), 12, PixelLayout::Bgra8);
        for (size_t px = 0; px < 6; ++px) {
            for (int ch = 0; ch < 3; ++ch) EXPECT_EQ(out[px * 4 + ch], c.expected) << "pixel " << px;
            EXPECT_EQ(out[px * 4 + 3], 255);
        }
        EXPECT_EQ(out[24], 0x77) << "nothing written past the frame";
        EXPECT_EQ(blend.added, 0u);
    }
}

TEST(FrameBlendTest, ChannelsStayApartCoverageIsLinearAndSumsClear) {
    FrameBlend blend;
    StartBlend(blend, 2, 1);
    // Pixel 0 moves from red to blue, pixel 1 from transparent to opaque.
    const uint8_t first[8] = {255, 0, 0, 255, 50, 60, 70, 0};
    const uint8_t second[8] = {0, 0, 255, 255, 50, 60, 70, 255};
    AddSubFrame(blend, first, 8, PixelLayout::Rgba8);
    AddSubFrame(blend, second, 8, PixelLayout::Rgba8);
    uint8_t out[8] = {};
    FinishBlend(blend, out, 8, PixelLayout::Rgba8);
    const uint8_t expected[8] = {188, 0, 188, 255, 50, 60, 70, 128};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(out[i], expected[i]) << i;
    // The next frame starts from nothing; an unused fourth byte comes out opaque.
    const uint8_t third[8] = {1, 2, 3, 0, 4, 5, 6, 9};
    AddSubFrame(blend, third, 8, PixelLayout::Bgrx8);
    FinishBlend(blend, out, 8, PixelLayout::Bgrx8);
    const uint8_t alone[8] = {1, 2, 3, 255, 4, 5, 6, 255};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(out[i], alone[i]) << i;
    // Finishing with nothing added leaves the output alone.
    uint8_t untouched[8] = {9, 9, 9, 9, 9, 9, 9, 9};
    FinishBlend(blend, untouched, 8, PixelLayout::Rgba8);
    EXPECT_EQ(untouched[0], 9);
}

// 64 sub-frames of the brightest white fit the sums and average back to white.
TEST(FrameBlendTest, SixtyFourWhiteSubFramesStayWhite) {
    FrameBlend blend;
    StartBlend(blend, 1, 1);
    const uint8_t white[4] = {255, 255, 255, 255};
    for (int i = 0; i < 64; ++i) AddSubFrame(blend, white, 4, PixelLayout::Rgba8);
    uint8_t out[4] = {};
    FinishBlend(blend, out, 4, PixelLayout::Rgba8);
    for (uint8_t v : out) EXPECT_EQ(v, 255);
}

}  // namespace
}  // namespace pexaro
