// A track's poses at a fixed rate of track time, by the same evaluation playback runs: what the
// command-line tool exports for compositing and 3D tools, and what lets a track's motion be
// checked without the game.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "tracks/track_player.h"

namespace pexaro {

// The sampling rates a caller may ask for, in samples a second.
inline constexpr double kMinSampleRate = 0.001;
inline constexpr double kMaxSampleRate = 1000.0;
// The most samples one call produces; a longer track at the rate asked is refused.
inline constexpr uint64_t kMaxTrackSamples = 100000000;

// One sample: the view playback shows at `time` seconds into the track.
struct TrackPoseSample {
    float time = 0.0f;
    Float3 position;
    Quaternion orientation;  // unit length, as the view receives it
    float fov = 0.0f;        // degrees, held to the tool's range as the view is
    float gameSpeed = 1.0f;  // the game speed playback sets
};

// How many samples SampleTrackPoses gives: one at time 0 and one at every further 1/rate
// seconds up to the track's length; 0 for a track of fewer than two nodes (nothing plays).
uint64_t TrackSampleCount(const CameraTrack& track, double rate);

// Calls `visit` for every sample in time order, until it returns false (a writer whose output
// failed). False with `error` set, and nothing visited, when the rate is outside
// kMinSampleRate..kMaxSampleRate, the track has fewer than two nodes or it would take more than
// kMaxTrackSamples samples. Computes the track's start times.
bool SampleTrackPoses(CameraTrack& track, double rate, const std::function<bool(const TrackPoseSample&)>& visit,
                      std::string& error);

}  // namespace pexaro
