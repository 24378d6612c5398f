// The .bin track format on its own: encoding a track into the file's bytes and decoding them
// back, with no file, folder or player involved. Track files, share codes and the command-line
// tool all go through these.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "tracks/track_player.h"

namespace pexaro {

inline constexpr size_t kTrackHeaderBytes = 8;
inline constexpr size_t kTrackRecordBytes = 48;

// Whether a track can be written: every value finite and no more nodes than a file may claim.
bool FitsInAFile(const CameraTrack& track);

// The file's bytes: an 8-byte header (node count, mode) and one 48-byte record per node.
std::vector<uint8_t> EncodeTrack(const CameraTrack& track);

// Reads up to `size` bytes into `out` and returns how many arrived (fewer only at the end).
using TrackByteReader = std::function<size_t(uint8_t* out, size_t size)>;

// Reads and checks a whole track before handing it out; null when the bytes are not exactly one
// well-formed track. Nodes are held only as records actually arrive, so a claimed count alone
// never costs memory. The track is not owned by any player yet. A record whose motion word
// this version cannot read refuses the track, with the reason in `motionProblem` when given.
std::unique_ptr<CameraTrack> DecodeTrack(const TrackByteReader& read, const std::string& name,
                                         std::string* motionProblem = nullptr);
std::unique_ptr<CameraTrack> DecodeTrack(std::span<const uint8_t> bytes, const std::string& name,
                                         std::string* motionProblem = nullptr);

// What the text and share-code readers give back: a track, or the first problem in words.
struct TrackReadResult {
    std::unique_ptr<CameraTrack> track;
    std::string error;  // empty exactly when `track` is set
};

}  // namespace pexaro
