#include "render/png_encode.h"

#include <cstring>

// The encoder's code, here once: no stdio (the tool writes files through the platform), its
// symbols local to this file.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#define STBI_WRITE_NO_STDIO
#include "stb_image_write.h"

namespace pexaro {

namespace {

uint32_t Crc32(const uint8_t* bytes, size_t size) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) {
        crc ^= bytes[i];
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void PutBig32(uint8_t* at, uint32_t value) {
    at[0] = uint8_t(value >> 24);
    at[1] = uint8_t(value >> 16);
    at[2] = uint8_t(value >> 8);
    at[3] = uint8_t(value);
}

struct Output {
    std::vector<uint8_t>* png;
};

void Append(void* context, void* data, int size) {
    auto* out = static_cast<Output*>(context);
    const auto* bytes = static_cast<const uint8_t*>(data);
    out->png->insert(out->png->end(), bytes, bytes + size);
}

// The signature (8 bytes) and IHDR (4 length, 4 type, 13 data, 4 CRC) come first.
constexpr size_t kAfterHeader = 8 + 25;

}  // namespace

bool EncodePng(const uint8_t* pixels, uint32_t width, uint32_t height, size_t pitch, PixelLayout layout,
               std::vector<uint8_t>& png, std::vector<uint8_t>& scratch) {
    png.clear();
    if (width == 0 || height == 0 || width > kMaxPngSide || height > kMaxPngSide) return false;
    const int channels = layout == PixelLayout::Bgrx8 ? 3 : 4;
    const uint8_t* rows = pixels;
    size_t rowPitch = pitch;
    if (layout != PixelLayout::Rgba8) {
        // The encoder takes R, G, B(, A): the frame reordered whole.
        rowPitch = size_t(width) * channels;
        scratch.resize(rowPitch * height);
        for (uint32_t y = 0; y < height; ++y) {
            const uint8_t* in = pixels + size_t(y) * pitch;
            uint8_t* out = scratch.data() + size_t(y) * rowPitch;
            for (uint32_t x = 0; x < width; ++x, in += 4, out += channels) {
                out[0] = in[2];
                out[1] = in[1];
                out[2] = in[0];
                if (channels == 4) out[3] = in[3];
            }
        }
        rows = scratch.data();
    }
    Output output{&png};
    if (!stbi_write_png_to_func(Append, &output, int(width), int(height), channels, rows, int(rowPitch)) ||
        png.size() < kAfterHeader || std::memcmp(png.data() + 12, "IHDR", 4) != 0) {
        png.clear();
        return false;
    }
    // The sRGB chunk: the encoder writes none.
    uint8_t chunk[13] = {0, 0, 0, 1, 's', 'R', 'G', 'B', 0};
    PutBig32(chunk + 9, Crc32(chunk + 4, 5));
    png.insert(png.begin() + kAfterHeader, chunk, chunk + sizeof chunk);
    return true;
}

}  // namespace pexaro
