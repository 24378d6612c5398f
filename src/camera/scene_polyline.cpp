#include "camera/scene_polyline.h"

#include <cmath>

namespace pexaro {

namespace {

void Grow(PolylineBounds::Box& box, Float3 p) {
    box.min =
        Float3{p.x < box.min.x ? p.x : box.min.x, p.y < box.min.y ? p.y : box.min.y, p.z < box.min.z ? p.z : box.min.z};
    box.max =
        Float3{p.x > box.max.x ? p.x : box.max.x, p.y > box.max.y ? p.y : box.max.y, p.z > box.max.z ? p.z : box.max.z};
}

// The larger of the horizontal and vertical distance, as the Path view tells points apart.
float Apart(ScreenPoint a, ScreenPoint b) {
    const float dx = std::fabs(a.x - b.x), dy = std::fabs(a.y - b.y);
    return dx > dy ? dx : dy;
}

enum class Sight { Hidden, Small, Open };

constexpr float kUnknown = 3.0e38f;

struct Walk {
    const StridedPoints& points;
    const PolylineBounds& bounds;
    const SceneCamera& camera;
    const ScenePathOptions& options;
    ScenePolyline& out;
    size_t runLength[40] = {};  // points a box of each level spans

    // The line stands at point `lastIndex`, the end of the last run walked. Its last projected
    // point is `clipIndex`; the runs between the two were too small to show and are drawn as one
    // chord once they add up to a run step (`chordSize` is what they add up to so far).
    size_t lastIndex = SIZE_MAX;
    size_t clipIndex = SIZE_MAX;
    ClipPoint lastClip = {};
    float chordSize = 0.0f;
    bool open = false;
    size_t runStart = 0;
    ScreenPoint lastKept = {};
    bool pending = false;  // a point left out by the thinning, kept should the run end there
    ScreenPoint pendingPoint = {};
    bool anyMark = false;
    ScreenPoint lastMark = {};
    // At most how far the line may have gone on screen since the last mark kept: while it is
    // under a mark step, no mark can be kept, and none is projected.
    float sinceMark = kUnknown;

    ClipPoint Clip(size_t i) const { return ToClip(camera.viewProjection, points[i]); }

    // How the box shows, and for a small one how many pixels it spans at most.
    Sight Classify(const PolylineBounds::Box& box, float* size) const {
        const Float3 c{(box.min.x + box.max.x) * 0.5f, (box.min.y + box.max.y) * 0.5f, (box.min.z + box.max.z) * 0.5f};
        const Float3 e{(box.max.x - box.min.x) * 0.5f, (box.max.y - box.min.y) * 0.5f, (box.max.z - box.min.z) * 0.5f};
        const auto at = [&](const Plane& p) {
            return p.normal.x * c.x + p.normal.y * c.y + p.normal.z * c.z + p.offset;
        };
        const auto reach = [&](const Plane& p) {
            return std::fabs(p.normal.x) * e.x + std::fabs(p.normal.y) * e.y + std::fabs(p.normal.z) * e.z;
        };
        const float nearAt = at(camera.nearPlane), nearReach = reach(camera.nearPlane);
        if (nearAt + nearReach < 0.0f) return Sight::Hidden;
        for (const Plane& side : camera.sides)
            if (at(side) + reach(side) < 0.0f) return Sight::Hidden;
        if (nearAt - nearReach >= 0.0f) {
            const float w = at(camera.depth) - reach(camera.depth);
            const float across = 2.0f * std::sqrt(e.x * e.x + e.y * e.y + e.z * e.z) * camera.pixelScale;
            if (w > 0.0f && across <= options.runStep * w) {
                *size = across / w;
                return Sight::Small;
            }
        }
        return Sight::Open;
    }

    void Visit(size_t level, size_t index) {
        float size = 0.0f;
        const Sight sight = Classify(bounds.levels[level][index], &size);
        if (sight == Sight::Hidden) {
            Flush();
            return;
        }
        const size_t first = index * runLength[level];
        const size_t end = first + runLength[level];
        const size_t last = end < points.count - 1 ? end : points.count - 1;
        if (sight == Sight::Small) {
            Small(first, last, size);
        } else if (level == 0) {
            EveryPoint(first, last);
        } else {
            const size_t below = bounds.levels[level - 1].size();
            const size_t to = (index + 1) * kBoundsFanout < below ? (index + 1) * kBoundsFanout : below;
            for (size_t child = index * kBoundsFanout; child < to; ++child) Visit(level - 1, child);
        }
    }

    // Runs were skipped before `first`: the line starts afresh there.
    void Begin(size_t first) {
        Flush();
        Break();
        lastClip = Clip(first);
        lastIndex = clipIndex = first;
        sinceMark = kUnknown;
        Mark(first, lastClip);
    }

    // The chord over the small runs since the last projected point, up to where the line stands.
    void Flush() {
        if (clipIndex != lastIndex && lastIndex != SIZE_MAX) {
            const ClipPoint c = Clip(lastIndex);
            Segment(lastClip, c);
            lastClip = c;
            clipIndex = lastIndex;
        }
        chordSize = 0.0f;
    }

    // A run no larger than a run step on screen: added to the chord, which is drawn once the runs
    // in it would add up to more. Its marks lie within `size` of each other: one stands for them.
    void Small(size_t first, size_t last, float size) {
        if (lastIndex != first) Begin(first);
        if (chordSize > 0.0f && chordSize + size > options.runStep) Flush();
        chordSize += size;
        lastIndex = last;
        sinceMark += size;
        if (!options.markEvery || sinceMark < options.markStep) return;
        const size_t mark = (first / options.markEvery + 1) * options.markEvery;
        if (mark <= last) Mark(mark, Clip(mark));
    }

    void EveryPoint(size_t first, size_t last) {
        if (lastIndex != first) {
            Begin(first);
        } else {
            Flush();
        }
        for (size_t i = first + 1; i <= last; ++i) {
            const ClipPoint c = Clip(i);
            Segment(lastClip, c);
            Mark(i, c);
            lastClip = c;
        }
        lastIndex = clipIndex = last;
        sinceMark = kUnknown;  // the points after its last mark moved on from it
    }

    void Segment(const ClipPoint& a, const ClipPoint& b) {
        float t0 = 0.0f, t1 = 1.0f;
        if (!ClipSegment(camera, a, b, &t0, &t1)) {
            Break();
            return;
        }
        if (!open || t0 > 0.0f) {
            Break();
            Start(ToScreen(camera, t0 > 0.0f ? Lerp(a, b, t0) : a));
        }
        if (t1 < 1.0f) {
            Keep(ToScreen(camera, Lerp(a, b, t1)));
            Break();
        } else {
            Thin(ToScreen(camera, b));
        }
    }

    void Start(ScreenPoint s) {
        if (!IsFinite(s)) return;
        runStart = out.points.size();
        out.points.push_back(s);
        lastKept = s;
        pending = false;
        open = true;
    }

    void Keep(ScreenPoint s) {
        if (!open) return;
        if (!IsFinite(s)) {
            Break();
            return;
        }
        out.points.push_back(s);
        lastKept = s;
        pending = false;
    }

    void Thin(ScreenPoint s) {
        if (!open) return;
        if (Apart(s, lastKept) >= options.lineStep) {
            Keep(s);
        } else {
            pending = true;
            pendingPoint = s;
        }
    }

    void Break() {
        if (!open) return;
        open = false;
        if (pending && IsFinite(pendingPoint)) out.points.push_back(pendingPoint);
        pending = false;
        if (out.points.size() - runStart >= 2) {
            out.runEnds.push_back(static_cast<uint32_t>(out.points.size()));
        } else {
            out.points.resize(runStart);
        }
    }

    void Mark(size_t i, const ClipPoint& c) {
        if (!options.markEvery || i % options.markEvery != 0) return;
        if (!InFront(camera, c)) {
            sinceMark = kUnknown;
            return;
        }
        const ScreenPoint s = ToScreen(camera, c);
        const float m = options.markMargin;
        if (!(s.x >= -m && s.x <= camera.width + m && s.y >= -m && s.y <= camera.height + m)) {
            sinceMark = kUnknown;
            return;
        }
        if (anyMark) {
            const float apart = Apart(s, lastMark);
            if (apart < options.markStep) {
                sinceMark = apart;
                return;
            }
        }
        out.marks.push_back({static_cast<uint32_t>(i), s});
        lastMark = s;
        anyMark = true;
        sinceMark = 0.0f;
    }
};

// Box i of the first level: points i * kBoundsRun to (i + 1) * kBoundsRun of the n there are.
PolylineBounds::Box RunBox(const StridedPoints& points, size_t i) {
    const size_t n = points.count;
    const size_t a = i * kBoundsRun, end = a + kBoundsRun < n - 1 ? a + kBoundsRun : n - 1;
    PolylineBounds::Box box{points[a], points[a]};
    for (size_t k = a + 1; k <= end; ++k) Grow(box, points[k]);
    return box;
}

// Box j of the level above `below`.
PolylineBounds::Box ParentBox(const std::vector<PolylineBounds::Box>& below, size_t j) {
    const size_t size = below.size();
    const size_t a = j * kBoundsFanout, end = a + kBoundsFanout < size ? a + kBoundsFanout : size;
    PolylineBounds::Box box = below[a];
    for (size_t k = a + 1; k < end; ++k) {
        Grow(box, below[k].min);
        Grow(box, below[k].max);
    }
    return box;
}

}  // namespace

void PolylineBounds::Update(const StridedPoints& points, size_t from) {
    const size_t n = points.count;
    if (levels.empty()) from = 0;
    if (from > count) from = count;
    count = n;
    if (n == 0) {
        levels.clear();
        return;
    }
    // Run i holds points i * kBoundsRun to (i + 1) * kBoundsRun: the one before `from` holds it too.
    const size_t runs = n == 1 ? 1 : (n - 2) / kBoundsRun + 1;
    if (levels.empty()) levels.emplace_back();
    size_t dirty = from == 0 ? 0 : (from - 1) / kBoundsRun;
    if (dirty > levels[0].size()) dirty = levels[0].size();
    levels[0].resize(dirty);
    for (size_t i = dirty; i < runs; ++i) levels[0].push_back(RunBox(points, i));
    size_t level = 0;
    while (levels[level].size() > 1) {
        const size_t size = levels[level].size(), parents = (size + kBoundsFanout - 1) / kBoundsFanout;
        if (levels.size() == level + 1) levels.emplace_back();
        std::vector<Box>& below = levels[level];
        std::vector<Box>& above = levels[level + 1];
        dirty /= kBoundsFanout;
        if (dirty > above.size()) dirty = above.size();
        above.resize(dirty);
        for (size_t j = dirty; j < parents; ++j) above.push_back(ParentBox(below, j));
        ++level;
    }
    levels.resize(level + 1);
}

void PolylineBounds::UpdateRange(const StridedPoints& points, size_t from, size_t to) {
    if (points.count != count || levels.empty()) {
        Update(points, from < count ? from : count);
        return;
    }
    if (to > count) to = count;
    if (from >= to) return;
    size_t low = from == 0 ? 0 : (from - 1) / kBoundsRun, high = (to - 1) / kBoundsRun;
    if (high >= levels[0].size()) high = levels[0].size() - 1;
    for (size_t i = low; i <= high; ++i) levels[0][i] = RunBox(points, i);
    for (size_t level = 0; level + 1 < levels.size(); ++level) {
        low /= kBoundsFanout;
        high /= kBoundsFanout;
        for (size_t j = low; j <= high; ++j) levels[level + 1][j] = ParentBox(levels[level], j);
    }
}

void ProjectPolyline(const StridedPoints& points, const PolylineBounds& bounds, const SceneCamera& camera,
                     const ScenePathOptions& options, ScenePolyline& out) {
    out.Clear();
    if (!camera.valid || points.count == 0 || bounds.count != points.count || bounds.levels.empty()) return;
    Walk walk{points, bounds, camera, options, out};
    const size_t top = bounds.levels.size() - 1;
    if (top >= sizeof walk.runLength / sizeof walk.runLength[0]) return;
    walk.runLength[0] = kBoundsRun;
    for (size_t level = 1; level <= top; ++level) walk.runLength[level] = walk.runLength[level - 1] * kBoundsFanout;
    for (size_t i = 0; i < bounds.levels[top].size(); ++i) walk.Visit(top, i);
    walk.Flush();
    walk.Break();
}

}  // namespace pexaro
