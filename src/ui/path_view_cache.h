// What the Path view keeps between frames: the current track's sampled path with its extents and
// thinned lines, worked out again only where the track changed. Held in the overlay's state, so
// a new tool state starts with none.
#pragma once
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "camera/camera_math.h"
#include "camera/scene_polyline.h"
#include "imgui.h"
#include "tracks/track_player.h"
#include "ui/track_view.h"

namespace pexaro {

// A view's line and dots thinned for one zoom: the line keeps points at least a pixel from the
// last one kept, the dots nodes at least a dot's radius from the last one kept. Told apart in
// world units, so panning keeps them and only a zoom or an edit thins again.
struct ThinnedView {
    float lineStep = -1.0f;
    float dotStep = -1.0f;
    std::vector<ImVec2> line;        // world points
    std::vector<uint32_t> lineFrom;  // the sample each of them is
    std::vector<uint32_t> dots;      // node indices
    size_t samplesDone = 0;          // samples and nodes thinned so far
    size_t nodesDone = 0;
    // Samples [movedFrom, movedTo) and nodes [nodesMovedFrom, nodesMovedTo) moved since they
    // were thinned, the others staying where they were: thinned again from there up to where
    // the walk keeps a point it kept before, after which it goes as it went.
    size_t movedFrom = SIZE_MAX, movedTo = 0, nodesMovedFrom = SIZE_MAX, nodesMovedTo = 0;

    // The path changed from sample `sample` (node `node`) on: what was kept before stays.
    void KeepBefore(size_t sample, size_t node) {
        while (!lineFrom.empty() && lineFrom.back() >= sample) {
            lineFrom.pop_back();
            line.pop_back();
        }
        while (!dots.empty() && dots.back() >= node) dots.pop_back();
        samplesDone = samplesDone < sample ? samplesDone : sample;
        nodesDone = nodesDone < node ? nodesDone : node;
        movedTo = movedTo < sample ? movedTo : sample;
        nodesMovedTo = nodesMovedTo < node ? nodesMovedTo : node;
    }
    void Moved(size_t fromSample, size_t toSample, size_t fromNode, size_t toNode) {
        movedFrom = movedFrom < fromSample ? movedFrom : fromSample;
        movedTo = movedTo > toSample ? movedTo : toSample;
        nodesMovedFrom = nodesMovedFrom < fromNode ? nodesMovedFrom : fromNode;
        nodesMovedTo = nodesMovedTo > toNode ? nodesMovedTo : toNode;
    }
};

// Grows `bounds` to hold `p` when it is finite.
inline void Extend(PathBounds& bounds, ImVec2 p) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;
    if (!bounds.any) {
        bounds = PathBounds{p.x, p.y, p.x, p.y, true};
        return;
    }
    bounds.minX = p.x < bounds.minX ? p.x : bounds.minX;
    bounds.maxX = p.x > bounds.maxX ? p.x : bounds.maxX;
    bounds.minY = p.y < bounds.minY ? p.y : bounds.minY;
    bounds.maxY = p.y > bounds.maxY ? p.y : bounds.maxY;
}

// Extents of the path's points by runs of this many, so that a change near the end of a long
// path finds the whole extent again without a walk over every point.
constexpr size_t kBoundsChunk = 256;

struct ChunkedBounds {
    std::vector<PathBounds> chunks;
    PathBounds all;

    void Update(const std::vector<ImVec2>& points, size_t from) {
        chunks.resize(from / kBoundsChunk);
        for (size_t at = chunks.size() * kBoundsChunk; at < points.size(); at += kBoundsChunk) {
            const size_t end = at + kBoundsChunk < points.size() ? at + kBoundsChunk : points.size();
            PathBounds chunk;
            for (size_t i = at; i < end; ++i) Extend(chunk, points[i]);
            chunks.push_back(chunk);
        }
        Total();
    }
    // Points [from, to) moved, their number as it was.
    void UpdateRange(const std::vector<ImVec2>& points, size_t from, size_t to) {
        if (to > points.size()) to = points.size();
        if (from >= to) return;
        for (size_t c = from / kBoundsChunk; c <= (to - 1) / kBoundsChunk && c < chunks.size(); ++c) {
            const size_t at = c * kBoundsChunk,
                         end = at + kBoundsChunk < points.size() ? at + kBoundsChunk : points.size();
            PathBounds chunk;
            for (size_t i = at; i < end; ++i) Extend(chunk, points[i]);
            chunks[c] = chunk;
        }
        Total();
    }
    void Total() {
        all = PathBounds{};
        for (const PathBounds& b : chunks) {
            if (!b.any) continue;
            Extend(all, ImVec2(b.minX, b.minY));
            Extend(all, ImVec2(b.maxX, b.maxY));
        }
    }
};

struct SampledNode {
    Float3 position;
    float time = 0.0f;
    Quaternion orientation;
    NodeEase ease = NodeEase::None;
};

// The current track's path as both views draw it, with the extent each view fits. The samples'
// positions and the plan are always up to date; the samples' times and distances, and with them
// the side view, only up to a point (an edit in the middle of a long track moves every later
// time or distance a little), the rest worked out when something reads them (the Side tab, the
// speed plot).
struct PathCache {
    std::vector<PathSample> samples;
    size_t timesFrom = 0;            // the samples from here on may hold old times (the last one never)
    size_t distancesFrom = 0;        // and old distances
    std::vector<uint8_t> travelled;  // per segment: whether it was sampled as taking time
    std::vector<ImVec2> plan;        // x, y
    std::vector<ImVec2> side;        // distance along the path, height; up to sideFrom
    size_t sideFrom = 0;
    ChunkedBounds planBounds, sideBounds;
    PolylineBounds sceneBounds;  // for drawing the path into the game's picture
    ThinnedView planThin, sideThin;
    // The camera's speed over the track's time, worked out from the samples when the speed plot
    // is drawn (the Side tab), not on every edit.
    std::vector<float> speeds;
    float topSpeed = 0.0f;
    uint64_t speedsGeneration = 0;
    uint64_t generation = 0;  // the sampling it is (PathViewState::generations)
    // What it was sampled from: the track and its nodes' mark (NodeEdits), its motion settings,
    // and each node's position, time, orientation (smooth turning reads them) and easing.
    TrackMotion motion;
    const CameraTrack* track = nullptr;
    std::vector<SampledNode> sampledNodes;
    uint64_t mark = 0;
    bool tablesActive = false;  // whether the track played by its motion tables when sampled
    bool valid = false;
};

// The Path view's cache, the count of its samplings, and the buffers its drawing reuses every
// frame.
struct PathViewState {
    PathCache cache;
    // Counts the samplings, so a generation is never given twice while the state lives (the
    // scene path keeps its projection by it).
    uint64_t generations = 0;
    std::vector<uint32_t> keptScratch;  // a thinning's kept indices and points, between two walks
    std::vector<ImVec2> storedScratch;
    std::vector<ImVec2> screen;                    // the kept line on the canvas
    std::vector<std::pair<int32_t, ImVec2>> dots;  // the dots drawn, by node, for a click to pick
};

}  // namespace pexaro
