// Frames encoded to PNG and decoded back by another library (libpng): the same pixels in every
// layout, the sRGB chunk, the same bytes for the same frame.
#include "render/png_encode.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstring>

namespace pexaro {
namespace {

struct Decoded {
    bool ok = false;
    uint32_t width = 0, height = 0;
    int channels = 0;
    bool srgb = false;
    int intent = -1;
    std::vector<uint8_t> pixels;  // RGB or RGBA rows, packed
};

Decoded Decode(const std::vector<uint8_t>& png) {
    Decoded out;
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) return out;
    out.width = image.width;
    out.height = image.height;
    out.channels = PNG_IMAGE_SAMPLE_CHANNELS(image.format);
    image.format = out.channels == 4 ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    out.pixels.resize(PNG_IMAGE_SIZE(image));
    out.ok = png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr) != 0;
    // The sRGB chunk, read through the full reader.
    png_structp read = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(read);
    struct Source {
        const std::vector<uint8_t>* bytes;
        size_t at;
    } source{&png, 0};
    png_set_read_fn(read, &source, [](png_structp p, png_bytep data, png_size_t size) {
        auto* s = static_cast<Source*>(png_get_io_ptr(p));
        if (s->at + size > s->bytes->size()) png_error(p, "short");
        std::memcpy(data, s->bytes->data() + s->at, size);
        s->at += size;
    });
    if (setjmp(png_jmpbuf(read)) == 0) {
        png_read_info(read, info);
        out.srgb = png_get_sRGB(read, info, &out.intent) != 0;
    }
    png_destroy_read_struct(&read, &info, nullptr);
    return out;
}

// A frame with every byte different, `pitch` past the row's end filled with junk.
std::vector<uint8_t> Frame(uint32_t w, uint32_t h, size_t pitch) {
    std::vector<uint8_t> pixels(pitch * h, 0xCD);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t i = 0; i < w * 4; ++i) pixels[y * pitch + i] = uint8_t(y * 31 + i * 7 + (i % 4) * 50);
    return pixels;
}

TEST(PngEncodeTest, DecodesToTheSamePixelsInEveryLayout) {
    const uint32_t w = 37, h = 11;
    const size_t pitch = w * 4 + 12;
    const std::vector<uint8_t> frame = Frame(w, h, pitch);
    for (PixelLayout layout : {PixelLayout::Rgba8, PixelLayout::Bgra8, PixelLayout::Bgrx8}) {
        std::vector<uint8_t> png, scratch;
        ASSERT_TRUE(EncodePng(frame.data(), w, h, pitch, layout, png, scratch));
        const Decoded d = Decode(png);
        ASSERT_TRUE(d.ok) << int(layout);
        EXPECT_EQ(d.width, w);
        EXPECT_EQ(d.height, h);
        EXPECT_TRUE(d.srgb);
        EXPECT_EQ(d.intent, PNG_sRGB_INTENT_PERCEPTUAL);
        const int channels = layout == PixelLayout::Bgrx8 ? 3 : 4;
        ASSERT_EQ(d.channels, channels);
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x) {
                const uint8_t* in = &frame[y * pitch + x * 4];
                const uint8_t* out = &d.pixels[(size_t(y) * w + x) * channels];
                const bool bgr = layout != PixelLayout::Rgba8;
                ASSERT_EQ(out[0], bgr ? in[2] : in[0]) << x << "," << y;
                ASSERT_EQ(out[1], in[1]);
                ASSERT_EQ(out[2], bgr ? in[0] : in[2]);
                if (channels == 4) {
                    ASSERT_EQ(out[3], in[3]);
                }
            }
        // The same frame, the same bytes.
        std::vector<uint8_t> again;
        ASSERT_TRUE(EncodePng(frame.data(), w, h, pitch, layout, again, scratch));
        EXPECT_EQ(again, png);
    }
}

TEST(PngEncodeTest, RefusesSizesItCannotWrite) {
    const std::vector<uint8_t> frame = Frame(4, 4, 16);
    std::vector<uint8_t> png{1, 2, 3}, scratch;
    for (auto [w, h] : {std::pair{0u, 4u}, std::pair{4u, 0u}, std::pair{kMaxPngSide + 1, 1u}}) {
        EXPECT_FALSE(EncodePng(frame.data(), w, h, 16, PixelLayout::Bgra8, png, scratch)) << w << "x" << h;
        EXPECT_TRUE(png.empty());
    }
}

}  // namespace
}  // namespace pexaro
