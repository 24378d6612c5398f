// The JSON form of a track, for editing outside the game and for other tools:
//
//   {
//     "format": "pexaro-track",
//     "version": 1,
//     "name": "Track 0",
//     "mode": "free",
//     "timing": "even", "curve": "centripetal", "turn": "smooth",
//     "nodes": [
//       {"number":1,"position":[x,y,z],"orientation":[x,y,z,w],"fov":45.0,"time":5.0,"gameSpeed":1.0},
//       {..., "ease":"in-out"},
//       ...
//     ]
//   }
//
// "mode" is one of "any", "free", "attach-to-car", "look-at-car". The motion settings "timing"
// ("node", "even"), "curve" ("uniform", "centripetal"), "turn" ("blend", "smooth") and a node's
// "ease" ("none", "in", "out", "in-out") may be left out, meaning the first of each, and are
// written only when they differ from it. Numbers are written as the
// shortest text that reads back to the same single-precision value, so text -> track -> text
// and track -> text -> track are exact. Reading is all-or-nothing: the first problem found
// refuses the whole document.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "tracks/track_codec.h"

namespace pexaro {

inline constexpr const char* kTrackTextFormat = "pexaro-track";
inline constexpr int kTrackTextVersion = 1;
// Larger documents are refused before parsing. The largest track a file may hold, with the
// longest numbers, stays well below this.
inline constexpr size_t kMaxTrackTextBytes = 32u << 20;

// The track as a document (ending in a newline); false with `error` set when the track cannot
// be read back (a non-finite value, too many nodes).
bool TrackToText(const CameraTrack& track, std::string& text, std::string& error);

// A track from a document; the track's name is the document's.
TrackReadResult TrackFromText(std::string_view text);

// The mode as the document names it, and back (-2 for an unknown name).
const char* TrackModeName(int32_t mode);
int32_t TrackModeFromName(std::string_view name);

}  // namespace pexaro
