#include "tracks/track_edits.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

namespace pexaro {

double TrackTotalTime(const CameraTrack& track) { return track.totalTime(); }

double TrackPathLength(const CameraTrack& track) {
    double length = 0.0;
    for (size_t i = 0; i + 1 < track.nodes.size(); ++i)
        length += MeasureSegment(track.nodes, i, track.motion.curve).length;
    return length;
}

namespace {

// The running time of `times` as playback adds them up (the start times' clock, AdvanceClock),
// node after node, the first node's own time left out.
double PlayedTotal(const std::vector<float>& times, size_t end) {
    float sum = 0.0f, rest = 0.0f;
    for (size_t i = 1; i < end; ++i) AdvanceClock(sum, rest, times[i]);
    return ClockTime(sum, rest);
}
double PlayedTotal(const std::vector<float>& times) { return PlayedTotal(times, times.size()); }

// Segment i's easing as the tables play it (none for a track that plays without them).
SegmentMotion SegmentEase(const CameraTrack& track, size_t i) {
    const MotionTables& tables = track.tables;
    return tables.active && i < tables.segments.size() ? tables.segments[i] : SegmentMotion{};
}

}  // namespace

NodeSpeedChange LargestSpeedChange(CameraTrack& track) {
    NodeSpeedChange largest;
    track.computeStartTimes();
    const auto& nodes = track.nodes;
    const bool even = track.motion.timing == TrackTiming::Even;
    for (size_t i = 1; i + 1 < nodes.size(); ++i) {
        const double in = double(nodes[i]->startTime) - nodes[i - 1]->startTime;
        const double out = double(nodes[i + 1]->startTime) - nodes[i]->startTime;
        if (!(in > 0.0) || !(out > 0.0)) continue;
        const SegmentShape a = MeasureSegment(nodes, i - 1, track.motion.curve);
        const SegmentShape b = MeasureSegment(nodes, i, track.motion.curve);
        // Even timing moves along the length at the rate the easing gives; node timing along the
        // curve's parameter.
        const double before = (even ? a.length : a.endSpeed) * EaseRateAtEnd(SegmentEase(track, i - 1)) / in;
        const double after = (even ? b.length : b.startSpeed) * EaseRateAtStart(SegmentEase(track, i)) / out;
        if (!largest.found || std::fabs(after - before) > std::fabs(largest.after - largest.before))
            largest = {true, i, before, after};
    }
    return largest;
}

bool RetimeEven(CameraTrack& track, std::string& error) {
    const size_t n = track.nodes.size();
    const double total = TrackTotalTime(track);
    if (n < 2 || !std::isfinite(total) || total <= 0.0) {
        error = "the track has no running time to share out (it needs two nodes and a total time above 0)";
        return false;
    }
    if (!(TrackPathLength(track) > 0.0)) {
        error = "the path has no length to share the time over";
        return false;
    }
    const TrackMotion kept = track.motion;
    track.motion.timing = TrackTiming::Even;
    track.computeStartTimes();
    track.motion = kept;
    std::vector<float> times(n);
    for (size_t i = 1; i < n; ++i) times[i] = track.nodes[i]->startTime - track.nodes[i - 1]->startTime;
    // Rounding is settled on the last segment so that the total stays what it was.
    times[n - 1] = static_cast<float>(total - PlayedTotal(times, n - 1));
    for (size_t i = 1; i < n; ++i) track.nodes[i]->time = times[i];
    track.noteNodes(0, 0);
    track.computeStartTimes();
    return true;
}

bool RetimeTrack(CameraTrack& track, double seconds, std::string& error) {
    if (!std::isfinite(seconds) || seconds <= 0.0) {
        error = "the new total time must be a positive number of seconds";
        return false;
    }
    // Playback keeps times as floats: a total that is no ordinary float (too small to be held
    // with any precision, or too large) cannot be played.
    const float target = static_cast<float>(seconds);
    if (!std::isnormal(target)) {
        char range[96];
        std::snprintf(range, sizeof range, "the new total time must be between %.9g and %.9g seconds",
                      static_cast<double>(std::numeric_limits<float>::min()),
                      static_cast<double>(std::numeric_limits<float>::max()));
        error = range;
        return false;
    }
    const double total = TrackTotalTime(track);
    if (!std::isfinite(total) || total <= 0.0) {
        error = "the track has no running time to scale (it needs two nodes and a total time above 0)";
        return false;
    }
    const double factor = seconds / total;
    std::vector<float> times;
    for (const auto& node : track.nodes) {
        const float scaled = static_cast<float>(node->time * factor);
        if (!std::isfinite(scaled)) {
            error = "a scaled node time would be out of range";
            return false;
        }
        if (node->time > 0.0f && scaled == 0.0f && !times.empty()) {
            error = "the new total time is too short: node " + std::to_string(times.size() + 1) + "'s time would be 0";
            return false;
        }
        times.push_back(scaled);
    }
    // Each scaled time is rounded to a float: one segment takes up the difference, so the track
    // plays for the total asked, to the float (the exact sum of float times can miss a float
    // total by half a step of the time that lands it). The longest one changes
    // the least; where rounding inside the sum skips the total, the last one, whose addition
    // makes the sum, lands it.
    size_t longest = 1, last = 1;
    for (size_t i = 2; i < times.size(); ++i) {
        if (times[i] > times[longest]) longest = i;
        if (times[i] > 0.0f) last = i;
    }
    std::vector<float> landed = times;
    double landedMiss = std::fabs(PlayedTotal(times) - target);
    for (const size_t taker : {longest, last}) {
        std::vector<float> trial = times;
        for (int step = 0; step < 64 && landedMiss != 0.0; ++step) {
            const double sum = PlayedTotal(trial);
            const float now = trial[taker];
            // The difference at once; where rounding makes that overshoot, one float step at a
            // time (the sum only grows with the time, so the steps close in on the total).
            trial[taker] = static_cast<float>(now + (target - sum));
            if (!(std::fabs(PlayedTotal(trial) - target) < std::fabs(sum - target)))
                trial[taker] = std::nextafter(now, sum < target ? HUGE_VALF : -HUGE_VALF);
            if (!(trial[taker] > 0.0f) || !std::isfinite(trial[taker])) break;
            const double miss = std::fabs(PlayedTotal(trial) - target);
            if (miss < landedMiss) {
                landedMiss = miss;
                landed = trial;
            }
        }
    }
    times = landed;
    for (size_t i = 0; i < times.size(); ++i) track.nodes[i]->time = times[i];
    track.noteNodes(0, 0);
    return true;
}

void ReverseTrack(CameraTrack& track) {
    auto& nodes = track.nodes;
    const size_t n = nodes.size();
    if (n == 0) return;
    // Segment k runs from node k-1 to node k and takes node k's time; backwards, the segment
    // into new node j is the old one out of old node n-1-j, which took old node n-j's time.
    std::vector<float> times(n);
    times[0] = nodes[0]->time;
    for (size_t j = 1; j < n; ++j) times[j] = nodes[n - j]->time;
    std::reverse(nodes.begin(), nodes.end());
    for (size_t j = 0; j < n; ++j) {
        nodes[j]->time = times[j];
        nodes[j]->number = static_cast<int32_t>(j + 1);
        // Arriving at rest becomes leaving from rest.
        const auto ease = static_cast<uint8_t>(nodes[j]->ease);
        nodes[j]->ease = static_cast<NodeEase>(((ease & 1) << 1) | ((ease & 2) >> 1));
    }
    track.nodeCounter = static_cast<int32_t>(n);
    track.noteNodes(0, 0);
}

}  // namespace pexaro
