// Reduction of a dense run of poses (a recorded flight, a dense imported track) to the fewest
// nodes whose playback, by the evaluation playback itself runs, stays within a tolerance of every
// pose. Node times come from the poses' own times. Pure computation, no tool state: it runs on the
// background thread as well as in the command-line tool.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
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
    // The reduced nodes, numbered from 1, with the default per-node settings; the first node's
    // time is the default, every other node's time is its travel time from the one before.
    std::vector<std::unique_ptr<CameraNode>> nodes;
    std::vector<size_t> sources;  // for each node, the index of its pose in the poses given
    size_t posesUsed = 0;         // poses in time order with finite values (the others are skipped)
    ReductionError largest;       // over every pose used
    bool withinTolerance = true;  // false when the node limit (or a pose playback cannot reach) stopped it
};

// Reduces `poses`, taken in order: a pose whose time is not later than the last one used, or that
// holds a value that is not finite, is skipped. The first pose used is time 0 of the track.
// `progress`, when given, grows from 0 to 1 as the reduction settles (read from another thread).
// At most `maxNodes` nodes (at least 2): when the tolerance would need more, the worst poses get
// the nodes there are and withinTolerance is false.
ReductionResult ReducePoses(const TrackPoseSample* poses, size_t count, const ReductionTolerance& tolerance,
                            std::atomic<float>* progress = nullptr, int32_t maxNodes = kMaxTrackNodes);

// The difference between two rotations, in degrees (q and -q are the same rotation).
float RotationAngleDegrees(const Quaternion& a, const Quaternion& b);

// A track's nodes as the poses its playback passes through: each node's values at its start time.
std::vector<TrackPoseSample> TrackNodePoses(CameraTrack& track);

}  // namespace pexaro
