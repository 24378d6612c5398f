// A frame as an 8-bit sRGB PNG file's bytes, in memory, by stb_image_write (Debian's libstb-dev):
// one header compiled into the tool, no library to link or ship beside it, and deterministic
// output, so two renders of a track give the same file bytes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "render/frame_blend.h"

namespace pexaro {

// Encodes `height` rows of `width` pixels, `pitch` bytes apart, into `png` (replaced): RGBA for
// the layouts with coverage, RGB for Bgrx8, with an sRGB chunk (perceptual intent) after the
// header so readers take the codes as sRGB. `scratch` holds a BGR(A) frame reordered to RGB(A) and
// keeps its room between calls. False for a zero or too large size, or when the encoder fails.
bool EncodePng(const uint8_t* pixels, uint32_t width, uint32_t height, size_t pitch, PixelLayout layout,
               std::vector<uint8_t>& png, std::vector<uint8_t>& scratch);

// The largest side a frame may have.
inline constexpr uint32_t kMaxPngSide = 16384;

}  // namespace pexaro
