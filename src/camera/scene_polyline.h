// A long polyline (a track's sampled path) through a scene camera, without visiting every point
// each time: the bounds of its points by runs, in levels, let the walk skip runs that are out of
// sight and draw a run smaller on screen than a pixel as one straight piece; the points it does
// visit are thinned for the screen as the Path view thins its line.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "camera/camera_math.h"
#include "camera/scene_projection.h"

namespace pexaro {

// Points a run of the first level spans (each run also holds the first point of the next, so
// the runs share their ends; 8 is a track's segment), and runs of one level grouped into a run
// of the next. Pairs make the runs a walk stops at come within a factor of two of the size it
// looks for, so a path costs what its picture holds whatever its number of points.
inline constexpr size_t kBoundsRun = 8;
inline constexpr size_t kBoundsFanout = 2;

// Positions inside records of another kind: the first one's address and the records' size.
struct StridedPoints {
    const unsigned char* first = nullptr;
    size_t stride = sizeof(Float3);
    size_t count = 0;
    Float3 operator[](size_t i) const {
        Float3 p;
        std::memcpy(&p, first + i * stride, sizeof p);
        return p;
    }
};

struct PolylineBounds {
    struct Box {
        Float3 min, max;
    };
    // levels[0][i] holds points i * kBoundsRun up to (i + 1) * kBoundsRun; every box above holds
    // kBoundsFanout boxes of the level below. The top level has one box.
    std::vector<std::vector<Box>> levels;
    size_t count = 0;  // points held

    // Brings the bounds up to date with `points`, of which those before `from` are as they were
    // at the last update: only the runs from there on are worked out again.
    void Update(const StridedPoints& points, size_t from);
    // The same for points [from, to) moved, the number of points as it was: only the runs that
    // hold them and the boxes above those are worked out again.
    void UpdateRange(const StridedPoints& points, size_t from, size_t to);
};

struct ScenePathOptions {
    // Pixels: a point closer than this to the last one kept is left out (the last of a run is
    // always kept).
    float lineStep = 1.0f;
    // Pixels: a run of points no larger than this on screen is drawn as one straight piece from
    // its first point to its last (a smooth path strays from such a chord by far less).
    float runStep = 2.0f;
    uint32_t markEvery = 0;   // every markEvery-th point is a mark (a node); 0 for none
    float markStep = 4.0f;    // a mark closer than this to the last one kept is left out
    float markMargin = 0.0f;  // how far outside the picture a mark is still kept
};

struct ScreenMark {
    uint32_t index = 0;  // the point's
    ScreenPoint at;
};

struct ScenePolyline {
    std::vector<ScreenPoint> points;
    std::vector<uint32_t> runEnds;  // the line's unbroken runs: points [runEnds[k - 1], runEnds[k])
    std::vector<ScreenMark> marks;  // in the points' order
    void Clear() {
        points.clear();
        runEnds.clear();
        marks.clear();
    }
};

// `out` becomes the polyline through `points` as `camera` shows it: runs broken where the line
// passes behind the near plane or leaves the picture by far, each at least two points. `bounds`
// must be up to date with `points`. Keeps the capacity `out` already has.
void ProjectPolyline(const StridedPoints& points, const PolylineBounds& bounds, const SceneCamera& camera,
                     const ScenePathOptions& options, ScenePolyline& out);

}  // namespace pexaro
