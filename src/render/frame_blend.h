// Motion blur's averaging: the sub-frames of one output frame summed in linear light (each colour
// channel's sRGB code decoded, the coverage channel as it is) with equal weights, and the mean
// encoded back to sRGB. Averaging the codes themselves would darken every edge that moves: half
// white over black is sRGB 188, not 128.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace pexaro {

// How a frame's 8-bit pixels lie in memory; Direct3D's back buffers are B, G, R, then A or unused.
enum class PixelLayout : int32_t {
    Rgba8,  // R, G, B, A
    Bgra8,  // B, G, R, A (A8R8G8B8)
    Bgrx8,  // B, G, R, unused (X8R8G8B8): written as opaque
};

// The linear light of an sRGB code, as 16-bit fixed point (65535 = 1.0), rounded.
uint16_t SrgbToLinear16(uint8_t code);
// The sRGB code nearest to the linear light `linear16` (65535 = 1.0): the code whose own encoding
// 255 * sRGB(linear) rounds to. Exact for every 16-bit value, and the inverse of SrgbToLinear16
// for every code.
uint8_t Linear16ToSrgb(uint16_t linear16);

// The sums of one output frame's sub-frames so far. Made for a size once (StartBlend) and reused
// for every frame of a render: adding and finishing allocate nothing.
struct FrameBlend {
    uint32_t width = 0, height = 0;
    uint32_t added = 0;          // sub-frames summed since StartBlend or FinishBlend
    std::vector<uint32_t> sums;  // 4 a pixel, in the pixels' own byte order
};

// Sizes the sums for `width` x `height` pixels and clears them.
void StartBlend(FrameBlend& blend, uint32_t width, uint32_t height);
// Adds one sub-frame: `height` rows of `width` pixels, `pitch` bytes from one row to the next.
void AddSubFrame(FrameBlend& blend, const uint8_t* pixels, size_t pitch, PixelLayout layout);
// Writes the mean of the sub-frames added into `out` (same byte order as they came, `pitch` bytes
// a row; an unused fourth byte comes out 255) and clears the sums for the next frame. Nothing is
// written when none was added.
void FinishBlend(FrameBlend& blend, uint8_t* out, size_t pitch, PixelLayout layout);

}  // namespace pexaro
