#include "tracks/track_edits.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace pexaro {

double TrackTotalTime(const CameraTrack& track) {
    double total = 0.0;
    for (size_t i = 1; i < track.nodes.size(); ++i) total += track.nodes[i]->time;
    return total;
}

double TrackPathLength(const CameraTrack& track) {
    double length = 0.0;
    for (size_t i = 1; i < track.nodes.size(); ++i) {
        const Float3& a = track.nodes[i - 1]->position;
        const Float3& b = track.nodes[i]->position;
        const double dx = double(b.x) - a.x, dy = double(b.y) - a.y, dz = double(b.z) - a.z;
        length += std::sqrt(dx * dx + dy * dy + dz * dz);
    }
    return length;
}

bool RetimeTrack(CameraTrack& track, double seconds, std::string& error) {
    if (!std::isfinite(seconds) || seconds <= 0.0) {
        error = "the new total time must be a positive number of seconds";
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
        times.push_back(scaled);
    }
    for (size_t i = 0; i < times.size(); ++i) track.nodes[i]->time = times[i];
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
    }
    track.nodeCounter = static_cast<int32_t>(n);
}

}  // namespace pexaro
