#include "tracks/track_sampling.h"

#include <cmath>
#include <cstdio>

namespace pexaro {

uint64_t TrackSampleCount(const CameraTrack& track, double rate) {
    if (track.nodes.size() < 2 || !(rate > 0.0) || !std::isfinite(rate)) return 0;
    // The same sum playback ends at, exact as playback keeps it.
    const double total = track.totalTime();
    if (!(total > 0.0)) return 1;  // the first frame still shows a pose
    // A track made from frames (a recording, an import) ends on its last frame, but each node's
    // single-precision time may be short of its frames by half a step of its own size, so the
    // exact sum of them falls short of the last frame by up to that share of the total: that much
    // short still counts as the frame.
    const double frames = total * rate;
    const double steps = std::floor(frames + frames * 0x1p-23);
    return steps >= static_cast<double>(kMaxTrackSamples) ? kMaxTrackSamples + 1 : static_cast<uint64_t>(steps) + 1;
}

bool SampleTrackPoses(CameraTrack& track, double rate, const std::function<bool(const TrackPoseSample&)>& visit,
                      std::string& error) {
    if (!(rate >= kMinSampleRate && rate <= kMaxSampleRate)) {
        char text[96];
        std::snprintf(text, sizeof text, "the rate must be between %g and %g samples a second", kMinSampleRate,
                      kMaxSampleRate);
        error = text;
        return false;
    }
    if (track.nodes.size() < 2) {
        error = "the track has fewer than two nodes: nothing plays";
        return false;
    }
    const uint64_t count = TrackSampleCount(track, rate);
    if (count > kMaxTrackSamples) {
        error = "the track plays too long for that rate: more than " + std::to_string(kMaxTrackSamples) + " samples";
        return false;
    }
    track.computeStartTimes();
    uint32_t segment = 0;  // the times only grow, so each search resumes where the last ended
    for (uint64_t k = 0; k < count; ++k) {
        TrackPoseSample sample;
        const double time = static_cast<double>(k) / rate;
        sample.time = static_cast<float>(time);
        const PlaybackFrame frame = EvaluateAt(track, time, segment);
        sample.position = frame.pose.position;
        sample.orientation = frame.pose.orientation;
        sample.fov = LimitFov(frame.pose.fov);
        sample.gameSpeed = frame.gameSpeed;
        if (!visit(sample)) break;
    }
    return true;
}

}  // namespace pexaro
