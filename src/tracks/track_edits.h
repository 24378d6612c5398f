// Figures and whole-track edits for tools outside the game: the running time, the length of
// the path, rescaling the times and reversing the path.
#pragma once
#include <string>

#include "tracks/track_player.h"

namespace pexaro {

// How long the track plays: every node's time but the first's (a node's time is the time taken
// to reach it from the one before), added up as playback adds them.
double TrackTotalTime(const CameraTrack& track);
// The length of the path along the curve the track's setting gives.
double TrackPathLength(const CameraTrack& track);

// The largest jump in the camera's speed (units a second) where playback passes a node: the
// speed arriving and leaving by the track's settings, over the nodes between two segments that
// take time. `found` is false for a track with no such node.
struct NodeSpeedChange {
    bool found = false;
    size_t node = 0;  // index
    double before = 0.0, after = 0.0;
};
NodeSpeedChange LargestSpeedChange(CameraTrack& track);

// Node times for even speed along the curve, the total kept (easing included): what even timing
// plays, written into the nodes so that it plays the same in node timing too, less the
// changes of speed within segments. False with `error` set when there is no time to share or
// no length to share it over.
bool RetimeEven(CameraTrack& track, std::string& error);

// Scales every node's time by one factor so the track plays for `seconds`, exactly as a float
// (the longest segment takes up what rounding leaves). False, with the track untouched and
// `error` set, when `seconds` is not a positive number a float holds in full, the track has no
// running time to scale, or a scaled time would not be finite or would drop a travelled
// segment's time to 0.
bool RetimeTrack(CameraTrack& track, double seconds, std::string& error);

// The same path flown backwards: the nodes in reverse order, each segment keeping its travel
// time, numbered 1, 2, ... again, easing in becoming easing out. The first node's own time
// stays with the first slot.
void ReverseTrack(CameraTrack& track);

}  // namespace pexaro
