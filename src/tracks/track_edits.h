// Figures and whole-track edits for tools outside the game: the running time, the length of
// the path, rescaling the times and reversing the path.
#pragma once
#include <string>

#include "tracks/track_player.h"

namespace pexaro {

// How long the track plays: every node's time but the first's (a node's time is the time taken
// to reach it from the one before), added up as playback adds them.
double TrackTotalTime(const CameraTrack& track);
// The length of the straight lines from node to node.
double TrackPathLength(const CameraTrack& track);

// Scales every node's time by one factor so the track plays for `seconds`, exactly as a float
// (the longest segment takes up what rounding leaves). False, with the track untouched and
// `error` set, when `seconds` is not a positive number a float holds in full, the track has no
// running time to scale, or a scaled time would not be finite or would drop a travelled
// segment's time to 0.
bool RetimeTrack(CameraTrack& track, double seconds, std::string& error);

// The same path flown backwards: the nodes in reverse order, each segment keeping its travel
// time, numbered 1, 2, ... again. The first node's own time stays with the first slot.
void ReverseTrack(CameraTrack& track);

}  // namespace pexaro
