// Share codes: a track as one line of text a player can paste into a chat. "PXT1." followed by
// the track file's bytes and their CRC-32 (4 bytes, little-endian) in URL-safe Base64 without
// padding. The name is not part of a code.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "tracks/track_codec.h"

namespace pexaro {

inline constexpr std::string_view kTrackCodePrefix = "PXT1.";

// The code of a track; false with `error` set when the track cannot be written as a file.
bool TrackToCode(const CameraTrack& track, std::string& code, std::string& error);

// The track a code holds, named `name`. White space anywhere in the text is ignored, since
// chats wrap long lines, and so are no-break and zero-width spaces and byte-order marks, which
// chats and editors add; so is Base64 padding ("=" or "==") at the end. Anything else that is
// not part of a well-formed code refuses it, with the first problem in words.
TrackReadResult TrackFromCode(std::string_view text, const std::string& name);

// CRC-32 (the one of zip and PNG).
uint32_t Crc32(std::span<const uint8_t> bytes);

}  // namespace pexaro
