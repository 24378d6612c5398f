// Reduction of a dense run of poses (a recorded flight, a dense imported track) to the fewest
// nodes whose playback, by the evaluation playback itself runs, stays within a tolerance of what
// was flown everywhere: at the frames and between them. Pure computation, no tool state: it runs
// on the background thread as well as in the command-line tool.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "settings/tool_settings.h"
#include "tracks/track_player.h"
#include "tracks/track_sampling.h"

namespace pexaro {

// How far playback of the reduced track may stray from a pose. Position in world units, angle and
// field of view in degrees. The game speed has a small fixed tolerance, so a paused stretch stays
// paused and a slowed one slowed.
struct ReductionTolerance {
    float position = kDefaultRecordPosition;
    float angle = kDefaultRecordAngle;
    float fov = kDefaultRecordFov;
    float gameSpeed = 0.02f;
};
inline constexpr ReductionTolerance kDefaultReductionTolerance{};

// The largest differences found between the poses and the reduced track's playback.
struct ReductionError {
    float position = 0.0f;   // world units
    float angle = 0.0f;      // degrees
    float fov = 0.0f;        // degrees
    float gameSpeed = 0.0f;  // game speed
};

struct ReductionResult {
    // The reduced nodes. From poses: numbered from 1, with the default per-node settings. From a
    // track: its own nodes as they were (number, label, easing). The first node's time is the
    // default, every other node's time is its travel time from the one before.
    std::vector<std::unique_ptr<CameraNode>> nodes;
    // For each node, the index of what it came from: the track's node, or the pose it lies on
    // the flight from (at that pose, or between it and the next one used).
    std::vector<size_t> sources;
    size_t posesUsed = 0;         // poses in time order with finite values (the others are skipped)
    ReductionError largest;       // over every sample measured
    bool withinTolerance = true;  // false when the node limit (or a pose playback cannot reach) stopped it
    TrackMotion motion;           // the settings the nodes play by
};

// Reduces `poses`, taken in order: a pose whose time is not later than the last one used, or that
// holds a value that is not finite, is skipped. The first pose used is time 0 of the track.
// Between two poses the flight is their blend (position, field of view and game speed straight
// from one to the other, the orientation turning evenly); the track is measured against it at
// every pose and at points between them (a quarter of the usual frame at most, finer where the
// flight turns a corner), any of which may become a node.
// `progress`, when given, grows from 0 to 1 as the reduction settles (read from another thread).
// At most `maxNodes` nodes (at least 2): when the tolerance would need more, the worst poses get
// the nodes there are and withinTolerance is false.
ReductionResult ReducePoses(const TrackPoseSample* poses, size_t count, const ReductionTolerance& tolerance,
                            std::atomic<float>* progress = nullptr, int32_t maxNodes = kMaxTrackNodes);

// Reduces a track to the fewest of its own nodes whose playback stays within the tolerance of
// the track's playback, measured at every node and at points between nodes (a quarter of the
// mean node time apart at most), by the track's curve, turning and easing. A cut (a node at the
// time of the one before it, with that one) and an eased node are always kept. The result plays
// in node timing with the times the track plays with: in even timing, the start times its
// even speed gives. False with `error` when the track has fewer than two nodes or a node that
// plays before the one ahead of it (a negative time).
bool ReduceTrack(CameraTrack& track, const ReductionTolerance& tolerance, ReductionResult& result, std::string& error,
                 int32_t maxNodes = kMaxTrackNodes);

// The difference between two rotations, in degrees (q and -q are the same rotation).
float RotationAngleDegrees(const Quaternion& a, const Quaternion& b);

}  // namespace pexaro
