#include "ui/track_view.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "camera/free_camera.h"
#include "settings/key_names.h"
#include "settings/tool_settings.h"
#include "tracks/track_player.h"
#include "ui/overlay.h"
#include "ui/overlay_context.h"
#include "ui/overlay_ui.h"
#include "ui/path_view_cache.h"
#include "ui/track_exchange_ui.h"
#include "ui/ui_style.h"

namespace pexaro {

namespace {

constexpr float kFitMargin = 0.1f;  // of the canvas, on every side
constexpr float kWheelZoomStep = 1.2f;
constexpr float kMinZoom = 0.05f;
constexpr float kMaxZoom = 500.0f;
constexpr float kNodeRadius = 4.0f;  // before the UI scale
constexpr float kPickRadius = 9.0f;

constexpr ImU32 kPathGreen = IM_COL32(202, 241, 137, 255);
constexpr ImU32 kNodeGrey = IM_COL32(200, 200, 200, 255);
constexpr ImU32 kSelectedWhite = IM_COL32(255, 255, 255, 255);
constexpr ImU32 kCameraOrange = IM_COL32(255, 160, 40, 255);
constexpr ImU32 kPlayheadRed = IM_COL32(255, 60, 60, 255);
constexpr ImU32 kCanvasBack = IM_COL32(18, 18, 18, 255);

constexpr float kLineStepPx = 1.0f;  // the drawn line's shortest step
// A node dot closer than its radius to the last one drawn is left out: the dots there already
// run together into one line.
constexpr float kDotStepPx = kNodeRadius;
constexpr float kLabelGapPx = 24.0f;  // node numbers closer than this to the last one written likewise

bool Finite(float v) { return std::isfinite(v); }

// Thins `kept` (the indices kept of the first `done` points, in order) again for points
// [from, to) moved: `keep(i, last)` tells whether point i is kept after the one kept last (none
// yet: -1), `point(i)` what `stored` holds for it. The walk runs up to the first point kept
// before at or past `to`, which it keeps again whatever its distance from the one before: from
// there on everything is as it was. (Left to themselves, two walks over evenly spaced points
// that start apart may never keep the same point again.)
template <typename Keep, typename Point, typename Stored>
void ThinAgain(std::vector<uint32_t>& kept, std::vector<Stored>* stored, size_t done, size_t from, size_t to, Keep keep,
               Point point, std::vector<uint32_t>& newKept, std::vector<Stored>& newStored) {
    if (from >= to || from >= done) return;
    const auto begin = std::lower_bound(kept.begin(), kept.end(), from);
    const auto resume = std::lower_bound(begin, kept.end(), to);
    const size_t first = static_cast<size_t>(begin - kept.begin()), again = static_cast<size_t>(resume - kept.begin());
    const size_t end = resume == kept.end() ? done : *resume;
    newKept.clear();
    newStored.clear();
    int64_t last = first > 0 ? static_cast<int64_t>(kept[first - 1]) : -1;
    for (size_t i = from; i < end; ++i) {
        if (!keep(i, last)) continue;
        last = static_cast<int64_t>(i);
        newKept.push_back(static_cast<uint32_t>(i));
        if (stored) newStored.push_back(point(i));
    }
    const auto at = static_cast<std::ptrdiff_t>(first), upTo = static_cast<std::ptrdiff_t>(again);
    kept.erase(kept.begin() + at, kept.begin() + upTo);
    kept.insert(kept.begin() + at, newKept.begin(), newKept.end());
    if (stored) {
        stored->erase(stored->begin() + at, stored->begin() + upTo);
        stored->insert(stored->begin() + at, newStored.begin(), newStored.end());
    }
}

bool SameBits(float a, float b) {
    uint32_t x, y;
    std::memcpy(&x, &a, sizeof x);
    std::memcpy(&y, &b, sizeof y);
    return x == y;
}

bool SameNode(const CameraNode& node, const SampledNode& was) {
    return SameBits(node.position.x, was.position.x) && SameBits(node.position.y, was.position.y) &&
           SameBits(node.position.z, was.position.z) && SameBits(node.time, was.time) &&
           SameBits(node.orientation.x, was.orientation.x) && SameBits(node.orientation.y, was.orientation.y) &&
           SameBits(node.orientation.z, was.orientation.z) && SameBits(node.orientation.w, was.orientation.w) &&
           node.ease == was.ease;
}

SampledNode Sampled(const CameraNode& node) { return {node.position, node.time, node.orientation, node.ease}; }

// Whether playback spends time in segment i, by the start times: one it passes in no time is
// drawn as a jump to its end.
bool Travelled(const CameraTrack& track, size_t i) {
    const float span = track.nodes[i + 1]->startTime - track.nodes[i]->startTime;
    return span > 0.0f && Finite(span);
}

// The times of segment i's samples, from the start times.
void SegmentTimes(const CameraTrack& track, size_t i, PathSample* out) {
    const float start = track.nodes[i]->startTime, span = track.nodes[i + 1]->startTime - start;
    const bool travelled = Travelled(track, i);
    for (int32_t k = 0; k < kPathSamplesPerSegment; ++k)
        out[k].time =
            start + (travelled ? span * static_cast<float>(k) / static_cast<float>(kPathSamplesPerSegment) : 0.0f);
}

// Segment i's samples, at even steps of its time: where playback puts the camera a fraction of
// the way through it (the curve of nodes i - 1 to i + 2 alone, whatever the start times), and
// when. Each segment starts at its own node, so node i is sample i * kPathSamplesPerSegment even
// where several nodes share one moment (the spline is there at a segment's start anyway).
// Playback passes a node reached in no time, or less, within one frame: nothing between the two
// is ever shown, so the line jumps straight on. Returns whether the segment takes time.
bool SampleSegment(const CameraTrack& track, size_t i, PathSample* out) {
    const bool travelled = Travelled(track, i);
    const Float3 start = track.nodes[i]->position;
    SegmentTimes(track, i, out);
    for (int32_t k = 0; k < kPathSamplesPerSegment; ++k) {
        const float fraction = static_cast<float>(k) / static_cast<float>(kPathSamplesPerSegment);
        out[k].position = travelled && k > 0 ? PoseInSegment(track, i, fraction).position : start;
    }
    return travelled;
}

// The samples of segments `fromSegment` on made again, and the last node's (the track's start
// times and tables up to date); the samples' distances are left to AddDistances. The samples
// before stay; `travelled` follows.
// Returns the segment it started from (0 where the samples held no more).
size_t SampleFrom(const CameraTrack& track, std::vector<PathSample>& samples, std::vector<uint8_t>& travelled,
                  size_t fromSegment) {
    const size_t n = track.nodes.size();
    if (n < 2) {
        samples.clear();
        travelled.clear();
        if (n == 1) samples.push_back({0.0f, track.nodes[0]->position, 0.0f});
        return 0;
    }
    if (fromSegment > n - 1) fromSegment = n - 1;
    if (fromSegment * kPathSamplesPerSegment > samples.size() || fromSegment > travelled.size()) fromSegment = 0;
    samples.resize(fromSegment * kPathSamplesPerSegment);
    samples.resize((n - 1) * kPathSamplesPerSegment + 1);
    travelled.resize(n - 1);
    for (size_t i = fromSegment; i + 1 < n; ++i)
        travelled[i] = SampleSegment(track, i, &samples[i * kPathSamplesPerSegment]) ? 1 : 0;
    const CameraNode& last = *track.nodes[n - 1];
    samples.back() = {last.startTime, last.position, 0.0f};
    return fromSegment;
}

// Each sample's distance along the path, from sample `from` on (those before hold theirs).
void AddDistances(std::vector<PathSample>& samples, size_t from) {
    if (samples.empty()) return;
    if (from == 0) samples[0].distance = 0.0f;
    for (size_t i = from > 0 ? from : 1; i < samples.size(); ++i) {
        const Float3 a = samples[i - 1].position, b = samples[i].position;
        const float dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
        const float step = std::sqrt(dx * dx + dy * dy + dz * dz);
        samples[i].distance = samples[i - 1].distance + (Finite(step) ? step : 0.0f);
    }
}

// Segments [first, last] of the same number of nodes sampled again (nodes [from, to) of them
// moved, those after kept their place): the plan, the bounds and the thinning follow only there.
void SampleAgain(PathCache& cache, const CameraTrack& track, size_t first, size_t last, size_t from, size_t to) {
    for (size_t i = first; i <= last; ++i)
        cache.travelled[i] = SampleSegment(track, i, &cache.samples[i * kPathSamplesPerSegment]) ? 1 : 0;
    const size_t n = track.nodes.size();
    const size_t begin = first * kPathSamplesPerSegment;
    // Up to the first sample of the segment after, which is the next node's own: the last node
    // is sampled apart from any segment.
    size_t end = (last + 1) * kPathSamplesPerSegment;
    if (last + 2 == n) {
        const CameraNode& node = *track.nodes[n - 1];
        cache.samples.back() = {node.startTime, node.position, 0.0f};
        ++end;
    }
    for (size_t i = begin; i < end; ++i)
        cache.plan[i] = ImVec2(cache.samples[i].position.x, cache.samples[i].position.y);
    cache.planBounds.UpdateRange(cache.plan, begin, end);
    cache.sceneBounds.UpdateRange(SamplePositions(cache.samples), begin, end);
    cache.planThin.Moved(begin, end, from, to);
    cache.distancesFrom = cache.distancesFrom < begin ? cache.distancesFrom : begin;
    cache.sideFrom = cache.sideFrom < begin ? cache.sideFrom : begin;
}

// Segments [first, last] sampled again where the start times moved: those whose time came to
// nothing, or back, elsewhere too (one of a tiny time far from the start of a long track), and
// every other sample's time is left to CompleteSamples. Only the segments from `fromSegment` on
// are looked at, and the times from there on left (in even timing every start time moves).
void TimesMoved(PathCache& cache, const CameraTrack& track, size_t first, size_t last, size_t fromSegment) {
    const size_t n = track.nodes.size();
    const auto walk = [&](size_t begin, size_t end) {  // segments [begin, end)
        if (begin >= end) return;
        float start = track.nodes[begin]->startTime;
        for (size_t i = begin; i < end; ++i) {
            const float next = track.nodes[i + 1]->startTime, span = next - start;
            start = next;
            if ((span > 0.0f && Finite(span) ? 1 : 0) != cache.travelled[i]) SampleAgain(cache, track, i, i, i, i + 1);
        }
    };
    walk(fromSegment, first > fromSegment ? first : fromSegment);
    walk(last + 1 > fromSegment ? last + 1 : fromSegment, n - 1);
    const size_t stale = fromSegment * kPathSamplesPerSegment;
    cache.timesFrom = cache.timesFrom < stale ? cache.timesFrom : stale;
    cache.samples.back().time = track.nodes[n - 1]->startTime;
}

// The segments whose samples a change of nodes [from, to) moves: the curve of a node reaches the
// two segments before it and the one after it (its window is four nodes), and with the motion
// tables a segment's easing rate the curves of the segments on either side, one further each
// way (as the tables follow an edit).
std::pair<size_t, size_t> SegmentsMoved(size_t n, size_t from, size_t to, bool tables) {
    const size_t before = tables ? 3 : 2, after = tables ? 1 : 0;
    return {from >= before ? from - before : 0, to + after < n - 1 ? to + after : n - 2};
}

// A change of nodes [from, to) of a track whose node count stayed: only the segments it moves
// are sampled again. A time moved every start time after it, and even timing every start time
// (it shares the track's time out by length), whose samples keep their places: only their times
// are left to CompleteSamples.
void MoveNodes(PathCache& cache, const CameraTrack& track, size_t from, size_t to, bool timeMoved) {
    const auto [first, last] = SegmentsMoved(track.nodes.size(), from, to, track.tables.active);
    SampleAgain(cache, track, first, last, from, to);
    if (track.motion.timing == TrackTiming::Even)
        TimesMoved(cache, track, first, last, 0);
    else if (timeMoved)
        TimesMoved(cache, track, first, last, last + 1);
    for (size_t i = from; i < to; ++i) cache.sampledNodes[i] = Sampled(*track.nodes[i]);
}

// Every sample from segment `fromSegment` on sampled again (the node count changed there, or
// anything may have). Returns the segment it started from.
size_t SampleOnFrom(PathCache& cache, const CameraTrack& track, size_t fromSegment, bool sameTrack) {
    if (!sameTrack) fromSegment = 0;
    fromSegment = SampleFrom(track, cache.samples, cache.travelled, fromSegment);
    const size_t keep = fromSegment * kPathSamplesPerSegment;
    // The times before stay as old as they were; those sampled now are new.
    if (!sameTrack || cache.timesFrom >= keep) cache.timesFrom = cache.samples.size();
    cache.distancesFrom = cache.distancesFrom < keep ? cache.distancesFrom : keep;
    cache.sideFrom = cache.sideFrom < keep ? cache.sideFrom : keep;
    cache.plan.resize(keep < cache.plan.size() ? keep : cache.plan.size());
    for (size_t i = cache.plan.size(); i < cache.samples.size(); ++i)
        cache.plan.emplace_back(cache.samples[i].position.x, cache.samples[i].position.y);
    cache.planBounds.Update(cache.plan, keep);
    cache.sceneBounds.Update(SamplePositions(cache.samples), keep);
    const size_t keepNodes = fromSegment;
    if (sameTrack) {
        cache.planThin.KeepBefore(keep, keepNodes);
        cache.sideThin.KeepBefore(keep, keepNodes);
    } else {
        cache.planThin = ThinnedView{};
        cache.sideThin = ThinnedView{};
        cache.side.clear();
        cache.sideFrom = 0;
    }
    cache.sampledNodes.resize(keepNodes < cache.sampledNodes.size() ? keepNodes : cache.sampledNodes.size());
    for (size_t i = cache.sampledNodes.size(); i < track.nodes.size(); ++i)
        cache.sampledNodes.push_back(Sampled(*track.nodes[i]));
    return fromSegment;
}

// The path through the current track. Sampling evaluates playback's spline at every sample (and
// brings the track's start times up to date, which the current point needs), so it is done
// again only where the track changed: the track's edits tell which nodes they touched
// (NodeEdits), and of those only the ones whose position, time, orientation or easing differ
// from what was sampled move the path. A frame with nothing touched costs the same whatever the
// track's length, and so does an edit of one node anywhere, but for a walk over the start times
// in even timing.
PathCache& CachedPath(PathViewState& state, CameraTrack* track) {
    PathCache& cache = state.cache;
    if (!track) {
        cache = PathCache{};
        return cache;
    }
    const uint64_t mark = track->edits.mark();
    const bool sameTrack = cache.valid && cache.track == track;
    const bool sameMotion = sameTrack && cache.motion == track->motion;
    // A build on its way for a change since taken back is dropped by the update below.
    if (sameMotion && cache.mark == mark && !track->building) {
#ifndef NDEBUG
        // An edit that wrote to a node without reporting it shows here, in every debug run.
        assert(cache.sampledNodes.size() == track->nodes.size() && "a node was added or removed unreported");
        for (size_t i = 0; i < track->nodes.size(); ++i)
            assert(SameNode(*track->nodes[i], cache.sampledNodes[i]) && "a node changed without noteNodes");
#endif
        return cache;
    }
    track->updateStartTimes();
    if (track->motionPending()) {
        // The tables are built off the frame: the path drawn so far stays until they arrive, or
        // none is drawn where that path had other nodes.
        if (!sameTrack || cache.sampledNodes.size() != track->nodes.size()) {
            cache = PathCache{};
            cache.generation = ++state.generations;
        }
        return cache;
    }
    const size_t n = track->nodes.size();
    const size_t had = cache.sampledNodes.size();
    // A sample's position comes from its segment's own nodes and tables whatever the settings
    // (it is a fraction of the segment's time in), so an edit moves the samples about it alone;
    // in even timing it moves every sample's time too. The first eased node, or the last one's
    // easing taken off, is sampled whole: every segment is then evaluated from the motion tables,
    // or no longer, which rounds differently.
    const bool tablesActive = track->tables.active;
    const bool local = sameMotion && cache.tablesActive == tablesActive;
    const bool even = track->motion.timing == TrackTiming::Even;
    cache.tablesActive = tablesActive;
    const NodeChange change = local ? track->edits.since(cache.mark) : NodeChange{};
    size_t front = change.front < n ? change.front : n;
    const size_t back = change.back < n - front ? change.back : n - front;
    if (local && n == had && n >= 2 && cache.samples.size() == (n - 1) * kPathSamplesPerSegment + 1) {
        // The same number of nodes: only those the edits touched are compared.
        size_t from = n, to = 0;
        bool timeMoved = false;
        for (size_t i = front; i < n - back; ++i) {
            const CameraNode& node = *track->nodes[i];
            if (SameNode(node, cache.sampledNodes[i])) continue;
            from = from < i ? from : i;
            to = i + 1;
            timeMoved = timeMoved || !SameBits(node.time, cache.sampledNodes[i].time);
        }
        cache.mark = mark;
        if (from >= to) return cache;  // a game speed, a field of view, a number: the path stays
        MoveNodes(cache, *track, from, to, timeMoved);
    } else {
        // A node added, removed or moved along the list changes the segments from a few before
        // it to the end; adding one to a long track costs the few at its end.
        size_t changed = 0;
        if (local) {
            const size_t most = n < had ? n : had;
            changed = front < most ? front : most;
            while (changed < most && SameNode(*track->nodes[changed], cache.sampledNodes[changed])) ++changed;
        }
        const size_t fromSegment =
            SampleOnFrom(cache, *track, SegmentsMoved(n > 1 ? n : 2, changed, changed, tablesActive).first, sameTrack);
        if (local && even && n >= 2 && fromSegment > 0) TimesMoved(cache, *track, fromSegment, n - 2, 0);
    }
    cache.motion = track->motion;
    cache.generation = ++state.generations;
    cache.track = track;
    cache.mark = mark;
    cache.valid = true;
    return cache;
}

// The samples' times and distances brought up to date, for what reads them.
void CompleteSamples(PathCache& cache, const CameraTrack* track) {
    if (!track) return;
    const size_t n = track->nodes.size();
    if (cache.timesFrom < cache.samples.size() && n >= 2) {
        for (size_t i = cache.timesFrom / kPathSamplesPerSegment; i + 1 < n; ++i)
            SegmentTimes(*track, i, &cache.samples[i * kPathSamplesPerSegment]);
        cache.samples.back().time = track->nodes[n - 1]->startTime;
    }
    cache.timesFrom = cache.samples.size();
    if (cache.distancesFrom < cache.samples.size()) AddDistances(cache.samples, cache.distancesFrom);
    cache.distancesFrom = cache.samples.size();
}

// The side view's points brought up to date: a change of position moves the distance along the
// path of every sample after it, so this follows the last change to the end.
void CompleteSide(PathCache& cache, const CameraTrack* track) {
    if (cache.sideFrom >= cache.samples.size() && cache.side.size() == cache.samples.size()) return;
    CompleteSamples(cache, track);
    const size_t from = cache.sideFrom < cache.side.size() ? cache.sideFrom : cache.side.size();
    cache.side.resize(from);
    for (size_t i = from; i < cache.samples.size(); ++i)
        cache.side.emplace_back(cache.samples[i].distance, cache.samples[i].position.z);
    cache.sideBounds.Update(cache.side, from);
    cache.sideThin.KeepBefore(from, from / kPathSamplesPerSegment);
    cache.sideFrom = cache.samples.size();
}

// The view's line and dots for a zoom of `scale` pixels per world unit, thinned again only when
// the zoom or the path changed.
// A step rounded up to a power of two: a small change of zoom (the extent growing with a node
// added) keeps the step, and with it what was thinned before. Up, so the picture never holds
// more points than the exact step would keep (the line's are at most two pixels apart).
float WholeStep(float step) {
    return step > 0.0f && std::isfinite(step) ? std::exp2(std::ceil(std::log2(step))) : 0.0f;
}

const ThinnedView& Thinned(const OverlayContext& ctx, ThinnedView& thin, const std::vector<ImVec2>& points,
                           size_t nodeCount, float scale) {
    const float s = UiScale(ctx);
    const float lineStep = WholeStep(scale > 0.0f ? kLineStepPx / scale : 0.0f);
    const float dotStep = WholeStep(scale > 0.0f ? kDotStepPx * s / scale : 0.0f);
    if (thin.lineStep != lineStep) {
        thin.lineStep = lineStep;
        thin.line.clear();
        thin.lineFrom.clear();
        thin.samplesDone = 0;
    }
    ThinAgain(
        thin.lineFrom, &thin.line, thin.samplesDone, thin.movedFrom, thin.movedTo,
        [&](size_t i, int64_t last) {
            return last < 0 || i == 0 || i + 1 >= points.size() ||
                   !(Apart(points[static_cast<size_t>(last)], points[i]) < lineStep);
        },
        [&](size_t i) { return points[i]; }, ctx.overlay.pathView.keptScratch, ctx.overlay.pathView.storedScratch);
    thin.movedFrom = SIZE_MAX;
    thin.movedTo = 0;
    if (thin.samplesDone < points.size()) {
        ImVec2 kept = thin.line.empty() ? ImVec2() : thin.line.back();
        for (size_t i = thin.samplesDone; i < points.size(); ++i) {
            if (i > 0 && i + 1 < points.size() && Apart(kept, points[i]) < lineStep) continue;
            kept = points[i];
            thin.line.push_back(kept);
            thin.lineFrom.push_back(static_cast<uint32_t>(i));
        }
        thin.samplesDone = points.size();
    }
    if (thin.dotStep != dotStep) {
        thin.dotStep = dotStep;
        thin.dots.clear();
        thin.nodesDone = 0;
    }
    const size_t dotsDone = thin.nodesDone < nodeCount ? thin.nodesDone : nodeCount;
    ThinAgain(
        thin.dots, static_cast<std::vector<ImVec2>*>(nullptr), dotsDone, thin.nodesMovedFrom, thin.nodesMovedTo,
        [&](size_t i, int64_t last) {
            const size_t at = i * kPathSamplesPerSegment;
            if (at >= points.size()) return false;
            const ImVec2 before =
                last < 0 ? ImVec2(-1e30f, -1e30f) : points[static_cast<size_t>(last) * kPathSamplesPerSegment];
            return i == 0 || !(Apart(before, points[at]) < dotStep);
        },
        [](size_t) { return ImVec2(); }, ctx.overlay.pathView.keptScratch, ctx.overlay.pathView.storedScratch);
    thin.nodesMovedFrom = SIZE_MAX;
    thin.nodesMovedTo = 0;
    if (thin.nodesDone < nodeCount) {
        ImVec2 last = thin.dots.empty() ? ImVec2(-1e30f, -1e30f) : points[thin.dots.back() * kPathSamplesPerSegment];
        for (size_t i = thin.nodesDone; i < nodeCount; ++i) {
            const size_t at = i * kPathSamplesPerSegment;
            if (at >= points.size()) break;
            if (i > 0 && Apart(last, points[at]) < dotStep) continue;
            last = points[at];
            thin.dots.push_back(static_cast<uint32_t>(i));
        }
        thin.nodesDone = nodeCount;
    }
    return thin;
}

// The track's length in seconds, from its sampled path: the last sample sits at the last node's
// start time, the same sum totalTime() makes, without walking the nodes every frame.
float PathTotal(PathViewState& pathView, CameraTrack* track) {
    const std::vector<PathSample>& samples = CachedPath(pathView, track).samples;
    return samples.size() >= 2 ? samples.back().time : 0.0f;
}

// What the timeline can reach: a track of two nodes or more with a positive, finite length.
bool Scrubbable(PathViewState& pathView, CameraTrack* track) {
    if (!track || !CanPlay(*track)) return false;
    if (track->motionPending()) return false;  // until its tables arrive, it would not play as shown
    const float total = PathTotal(pathView, track);
    return Finite(total) && total > 0.0f;
}

// The camera at `time`, as playback would show it: the track's mode, its pose and field of
// view, on the free camera (so letting go leaves the camera there); the game speed is not touched.
void ShowTrackAt(const OverlayContext& ctx, CameraTrack& track, float time) {
    CachedPath(ctx.overlay.pathView,
               &track);  // brings the start times and motion tables up to date when the track changed
    uint32_t segment = 0;
    const PlaybackFrame frame = track.poseAt(time, &segment);
    if (!frame.played) return;
    UseTrackMode(track, ctx.camera);
    ctx.camera.freeCamera.SetPose(frame.pose.position, frame.pose.orientation, frame.pose.fov);
    ctx.overlay.selectedNodeIndex = static_cast<int32_t>(segment);
}

void DrawTimeline(const OverlayContext& ctx, CameraTrack* track, bool playing) {
    const bool usable = Scrubbable(ctx.overlay.pathView, track);
    const float total = usable ? PathTotal(ctx.overlay.pathView, track) : 0.0f;
    char format[48];
    std::snprintf(format, sizeof format, "%%.2f s of %.2f s", static_cast<double>(total));
    // A long track's tables after a change of its motion come from the background thread.
    if (track && track->motionPending()) std::snprintf(format, sizeof format, "%s", kMsgBuildingMotion);
    ImGui::Text("Timeline");
    ImGui::SameLine();
    ImGui::SetNextItemWidth(-1.0f);
    if (playing) {
        // Read-only while a track plays: where playback is.
        float shown = track ? track->elapsed : 0.0f;
        shown = shown < 0.0f ? 0.0f : (shown > total ? total : shown);
        ImGui::BeginDisabled();
        ImGui::SliderFloat("##timeline", &shown, 0.0f, total, format);
        ImGui::EndDisabled();
        return;
    }
    float time = ctx.overlay.timelineTime;
    if (!Finite(time) || time < 0.0f) time = 0.0f;
    if (time > total) time = total;
    ImGui::BeginDisabled(!usable);
    const bool changed = ImGui::SliderFloat("##timeline", &time, 0.0f, total, format, ImGuiSliderFlags_AlwaysClamp);
    ImGui::EndDisabled();
    ctx.overlay.timelineTime = time;
    if (usable && (changed || ImGui::IsItemActivated())) ShowTrackAt(ctx, *track, time);
}

// The canvas's mouse: the wheel zooms about the pointer, a drag pans, a press picks the nearest
// node within reach of the pointer. Returns the node picked, or -1.
int32_t HandleCanvasMouse(ViewZoomPan& view, const PlanMapping& mapping,
                          const std::vector<std::pair<int32_t, ImVec2>>& dots, float scale) {
    const ImGuiIO& io = ImGui::GetIO();
    if (ImGui::IsItemHovered() && io.MouseWheel != 0.0f) {
        const float factor = std::pow(kWheelZoomStep, io.MouseWheel);
        float zoom = view.zoom * factor;
        zoom = zoom < kMinZoom ? kMinZoom : (zoom > kMaxZoom ? kMaxZoom : zoom);
        const float applied = zoom / view.zoom;
        // Keep the world point under the pointer where it is.
        const ImVec2 centre((mapping.canvasMin.x + mapping.canvasMax.x) * 0.5f,
                            (mapping.canvasMin.y + mapping.canvasMax.y) * 0.5f);
        view.panX = io.MousePos.x - centre.x - (io.MousePos.x - centre.x - view.panX) * applied;
        view.panY = io.MousePos.y - centre.y - (io.MousePos.y - centre.y - view.panY) * applied;
        view.zoom = zoom;
    }
    if (ImGui::IsItemActive() && ImGui::IsMouseDragging(ImGuiMouseButton_Left, 2.0f)) {
        view.panX += io.MouseDelta.x;
        view.panY += io.MouseDelta.y;
    }
    if (!ImGui::IsItemClicked(ImGuiMouseButton_Left)) return -1;
    const float reach = kPickRadius * scale;
    float best = reach * reach;
    int32_t picked = -1;
    for (const auto& [node, c] : dots) {
        const float dx = c.x - io.MousePos.x, dy = c.y - io.MousePos.y;
        const float d = dx * dx + dy * dy;
        if (d <= best) {
            best = d;
            picked = node;
        }
    }
    return picked;
}

// One view: the path, the numbered nodes, the current point and, from above, the camera.
constexpr float kSpeedPlotHeight = 90.0f;

// The camera's speed against time under the Side view: a jump at a node or a swing within a
// segment shows at a glance, and the current point moves along it.
void DrawSpeedPlot(const OverlayContext& ctx, CameraTrack* track, bool playing) {
    const float s = UiScale(ctx);
    PathCache& path = CachedPath(ctx.overlay.pathView, track);
    if (path.speedsGeneration != path.generation) {
        CompleteSamples(path, track);
        path.speeds = SpeedOverTime(path.samples, kSpeedPlotBins);
        path.topSpeed = 0.0f;
        for (float v : path.speeds) path.topSpeed = v > path.topSpeed ? v : path.topSpeed;
        path.speedsGeneration = path.generation;
    }
    const ImVec2 min = ImGui::GetCursorScreenPos();
    const float width = ImGui::GetContentRegionAvail().x > 50.0f * s ? ImGui::GetContentRegionAvail().x : 50.0f * s;
    const ImVec2 max(min.x + width, min.y + kSpeedPlotHeight * s);
    ImGui::Dummy(ImVec2(width, kSpeedPlotHeight * s));
    ImDrawList* draw = ImGui::GetWindowDrawList();
    draw->AddRectFilled(min, max, kCanvasBack);
    char caption[64];
    std::snprintf(caption, sizeof caption, "Speed, up to %.2f units/s", static_cast<double>(path.topSpeed));
    const bool scrubbable = Scrubbable(ctx.overlay.pathView, track);
    draw->AddText(ImVec2(min.x + 4.0f * s, min.y + 2.0f * s), ImGui::GetColorU32(ImGuiCol_TextDisabled),
                  scrubbable ? caption : "Speed");
    if (!scrubbable || !(path.topSpeed > 0.0f) || path.speeds.empty()) return;
    const float top = min.y + 20.0f * s, bottom = max.y - 4.0f * s;
    const float step = (max.x - min.x) / static_cast<float>(path.speeds.size());
    ImVec2 points[2 * kSpeedPlotBins];
    int count = 0;
    for (size_t b = 0; b < path.speeds.size() && count + 2 <= 2 * kSpeedPlotBins; ++b) {
        const float y = bottom - (bottom - top) * path.speeds[b] / path.topSpeed;
        points[count++] = ImVec2(min.x + step * static_cast<float>(b), y);
        points[count++] = ImVec2(min.x + step * static_cast<float>(b + 1), y);
    }
    draw->AddPolyline(points, count, kPathGreen, ImDrawFlags_None, 1.5f * s);
    const float total = PathTotal(ctx.overlay.pathView, track);
    const float time = playing ? track->elapsed : ctx.overlay.timelineTime;
    const float at = total > 0.0f ? (time < 0.0f ? 0.0f : (time > total ? 1.0f : time / total)) : 0.0f;
    const float x = min.x + (max.x - min.x) * at;
    draw->AddLine(ImVec2(x, top), ImVec2(x, bottom), kPlayheadRed, 2.0f * s);
}

void DrawView(const OverlayContext& ctx, const char* id, CameraTrack* track, bool plan, bool playing,
              ViewZoomPan& view) {
    const float s = UiScale(ctx);
    if (ImGui::Button("FIT", ImVec2(60.0f * s, 0.0f))) view = ViewZoomPan{};
    ImGui::SameLine();
    // The box runs the action F1 runs, which turns the setting and saves it.
    bool inScene = ctx.settings.showScenePath;
    if (ImGui::Checkbox("In scene", &inScene)) ctx.overlay.requests.post(Action::ToggleScenePath);
    if (ImGui::IsItemHovered()) {
        KeyLabelBuffer key;
        ImGui::SetTooltip("The track drawn into the game's picture while the overlay is open (%s)",
                          KeyLabel(ctx.hotkeys.ToggleScenePath, key));
    }
    ImGui::SameLine();
    ImGui::TextDisabled("wheel zooms, drag pans, click picks");

    const ImVec2 canvasMin = ImGui::GetCursorScreenPos();
    ImVec2 size = ImGui::GetContentRegionAvail();
    if (!plan) size.y -= kSpeedPlotHeight * s + ImGui::GetStyle().ItemSpacing.y;  // the speed plot below
    if (size.x < 50.0f * s) size.x = 50.0f * s;
    if (size.y < 50.0f * s) size.y = 50.0f * s;
    const ImVec2 canvasMax(canvasMin.x + size.x, canvasMin.y + size.y);
    ImGui::InvisibleButton(id, size);

    ImDrawList* draw = ImGui::GetWindowDrawList();
    draw->AddRectFilled(canvasMin, canvasMax, kCanvasBack);
    draw->PushClipRect(canvasMin, canvasMax, true);

    PathCache& path = CachedPath(ctx.overlay.pathView, track);
    if (!plan) CompleteSide(path, track);  // which also brings the times and distances up to date
    const std::vector<PathSample>& samples = path.samples;
    const std::vector<ImVec2>& points = plan ? path.plan : path.side;
    const PlanMapping mapping = FitBounds(plan ? path.planBounds.all : path.sideBounds.all, canvasMin, canvasMax,
                                          view.zoom, view.panX, view.panY);
    ThinnedView& thinSlot = plan ? path.planThin : path.sideThin;
    const ThinnedView& thin = Thinned(ctx, thinSlot, points, track ? track->nodes.size() : 0, mapping.scale);

    // Only the kept points are mapped: a long track costs what the picture holds.
    std::vector<ImVec2>& screen = ctx.overlay.pathView.screen;
    screen.clear();
    for (const ImVec2& p : thin.line) screen.push_back(mapping.ToScreen(p.x, p.y));
    if (screen.size() >= 2) draw->AddPolyline(screen.data(), static_cast<int>(screen.size()), kPathGreen, 0, 2.0f * s);

    // The dots drawn, by node, for the click that picks one.
    std::vector<std::pair<int32_t, ImVec2>>& dots = ctx.overlay.pathView.dots;
    dots.clear();
    if (track) {
        const auto nodeAt = [&](size_t i) {
            const size_t at = i * kPathSamplesPerSegment;
            return at < points.size() ? mapping.ToScreen(points[at].x, points[at].y)
                                      : mapping.ToScreen(track->nodes[i]->position.x, track->nodes[i]->position.y);
        };
        // A dot out of sight adds nothing; a number is written only clear of the last one
        // written. The selected node is always drawn, last, on top.
        const float reach = kLabelGapPx * s;
        const auto inSight = [&](ImVec2 p) {
            return p.x >= canvasMin.x - reach && p.x <= canvasMax.x + reach && p.y >= canvasMin.y - reach &&
                   p.y <= canvasMax.y + reach;
        };
        ImVec2 lastLabel(-1e30f, -1e30f);
        const auto drawNode = [&](size_t i, ImVec2 c, bool selected) {
            draw->AddCircleFilled(c, (selected ? 1.75f : 1.0f) * kNodeRadius * s,
                                  selected ? kSelectedWhite : kNodeGrey);
            dots.emplace_back(static_cast<int32_t>(i), c);
            if (!selected && Apart(lastLabel, c) < kLabelGapPx * s) return;
            char number[16];
            std::snprintf(number, sizeof number, "%d", track->nodes[i]->number);
            draw->AddText(ImVec2(c.x + 6.0f * s, c.y - 16.0f * s), selected ? kSelectedWhite : kNodeGrey, number);
            lastLabel = c;
        };
        for (const uint32_t i : thin.dots) {
            if (static_cast<int32_t>(i) == ctx.overlay.selectedNodeIndex) continue;
            const ImVec2 c = nodeAt(i);
            if (inSight(c)) drawNode(i, c, false);
        }
        if (ctx.overlay.selectedNodeIndex >= 0 &&
            static_cast<size_t>(ctx.overlay.selectedNodeIndex) < track->nodes.size()) {
            drawNode(static_cast<size_t>(ctx.overlay.selectedNodeIndex),
                     nodeAt(static_cast<size_t>(ctx.overlay.selectedNodeIndex)), true);
        }
    }

    // The current point: where playback is, or where the timeline was left.
    if (Scrubbable(ctx.overlay.pathView, track) && samples.size() >= 2) {
        const float time = playing ? track->elapsed : ctx.overlay.timelineTime;
        const PlaybackFrame frame = track->poseAt(time);
        ImVec2 c = mapping.ToScreen(frame.pose.position.x, frame.pose.position.y);
        if (!plan) {
            // The first sample at or after `time` (the last one past the end).
            const auto after = std::lower_bound(samples.begin() + 1, samples.end() - 1, time,
                                                [](const PathSample& sample, float t) { return sample.time < t; });
            const size_t i = static_cast<size_t>(after - samples.begin());
            const float f = samples[i].time > samples[i - 1].time
                                ? (time - samples[i - 1].time) / (samples[i].time - samples[i - 1].time)
                                : 1.0f;
            const float distance = samples[i - 1].distance + (samples[i].distance - samples[i - 1].distance) * f;
            c = mapping.ToScreen(distance, frame.pose.position.z);
        }
        draw->AddCircle(c, 7.0f * s, kPlayheadRed, 0, 2.0f * s);
    }

    // The tool camera from above: its position and the heading it looks along.
    if (plan && ctx.camera.enabled) {
        const Float3 p =
            playing ? Float3{ctx.document.tracks.trackCamera.position.x, ctx.document.tracks.trackCamera.position.y,
                             ctx.document.tracks.trackCamera.position.z}
                    : ctx.camera.freeCamera.position;
        const Quaternion q = playing ? ctx.document.tracks.trackCamera.orientation : ctx.camera.freeCamera.orientation;
        const Matrix4 axes = CameraWorldMatrix(q, {});
        float hx = axes.m[2][0], hy = axes.m[2][1];
        const float length = std::sqrt(hx * hx + hy * hy);
        const ImVec2 c = mapping.ToScreen(p.x, p.y);
        if (length > 1e-6f && Finite(length)) {
            // Screen y grows downwards, world y upwards.
            hx /= length;
            hy = -hy / length;
            const float a = 16.0f * s, w = 6.0f * s;
            const ImVec2 tip(c.x + hx * a, c.y + hy * a);
            const ImVec2 left(c.x - hy * w, c.y + hx * w), right(c.x + hy * w, c.y - hx * w);
            draw->AddTriangleFilled(tip, left, right, kCameraOrange);
        } else {
            draw->AddCircleFilled(c, 5.0f * s, kCameraOrange);
        }
    }
    draw->PopClipRect();

    // Zoom and pan stay free while a track plays; the selection is held, as the node list holds it.
    const int32_t picked = HandleCanvasMouse(view, mapping, dots, s);
    if (picked >= 0 && !playing) ctx.overlay.selectedNodeIndex = picked;
}

}  // namespace

ImVec2 PlanMapping::ToScreen(float x, float y) const {
    const float cx = (canvasMin.x + canvasMax.x) * 0.5f, cy = (canvasMin.y + canvasMax.y) * 0.5f;
    return ImVec2(cx + (x - centreX) * scale + panX, cy - (y - centreY) * scale + panY);
}

PathBounds BoundsOf(const std::vector<ImVec2>& points) {
    PathBounds bounds;
    for (const ImVec2& p : points) Extend(bounds, p);
    return bounds;
}

PlanMapping FitBounds(const PathBounds& bounds, ImVec2 canvasMin, ImVec2 canvasMax, float zoom, float panX,
                      float panY) {
    PlanMapping mapping;
    mapping.canvasMin = canvasMin;
    mapping.canvasMax = canvasMax;
    mapping.panX = panX;
    mapping.panY = panY;
    mapping.centreX = (bounds.minX + bounds.maxX) * 0.5f;
    mapping.centreY = (bounds.minY + bounds.maxY) * 0.5f;
    // A single point, or a straight line along one axis, still gets a sensible scale.
    const float spanX = bounds.maxX - bounds.minX > 1.0f ? bounds.maxX - bounds.minX : 1.0f;
    const float spanY = bounds.maxY - bounds.minY > 1.0f ? bounds.maxY - bounds.minY : 1.0f;
    const float usable = 1.0f - 2.0f * kFitMargin;
    const float sx = (canvasMax.x - canvasMin.x) * usable / spanX;
    const float sy = (canvasMax.y - canvasMin.y) * usable / spanY;
    mapping.scale = (sx < sy ? sx : sy) * zoom;
    return mapping;
}

PlanMapping FitPlan(const std::vector<ImVec2>& points, ImVec2 canvasMin, ImVec2 canvasMax, float zoom, float panX,
                    float panY) {
    return FitBounds(BoundsOf(points), canvasMin, canvasMax, zoom, panX, panY);
}

std::vector<float> SpeedOverTime(const std::vector<PathSample>& samples, int32_t bins) {
    std::vector<float> speeds(bins > 0 ? static_cast<size_t>(bins) : 0, 0.0f);
    if (samples.size() < 2 || bins <= 0) return speeds;
    const double start = samples.front().time, span = double(samples.back().time) - start;
    if (!(span > 0.0) || !Finite(static_cast<float>(span))) return speeds;
    const auto scaled = [&](double t) { return (t - start) / span * bins; };
    const auto clamp = [&](double at) {
        return at <= 0.0 ? 0 : (at >= bins - 1 ? bins - 1 : static_cast<int32_t>(at));
    };
    for (size_t i = 1; i < samples.size(); ++i) {
        const double dt = double(samples[i].time) - samples[i - 1].time;
        if (!(dt > 0.0)) continue;
        const float speed = static_cast<float>((double(samples[i].distance) - samples[i - 1].distance) / dt);
        if (!Finite(speed)) continue;
        // The slices the pair's time overlaps; one it only touches at its end is not counted.
        const int32_t from = clamp(std::floor(scaled(samples[i - 1].time)));
        const int32_t to = clamp(std::ceil(scaled(samples[i].time)) - 1.0);
        for (int32_t b = from; b <= to; ++b) speeds[b] = speed > speeds[b] ? speed : speeds[b];
    }
    return speeds;
}

void SampleTrackPath(CameraTrack& track, std::vector<PathSample>& samples) {
    track.computeStartTimes();
    std::vector<uint8_t> travelled;
    SampleFrom(track, samples, travelled, 0);
    AddDistances(samples, 0);
}

SampledPath CurrentSampledPath(PathViewState& pathView, CameraTrack* track) {
    const PathCache& path = CachedPath(pathView, track);
    return {&path.samples, &path.sceneBounds, path.generation};
}

void DrawTrackViewWindow(const OverlayContext& ctx) {
    // Begun inside the main window: it is the current window here.
    const WindowPlace first = PathViewFirstPlace(ImGui::GetWindowPos(), ImGui::GetIO().DisplaySize, UiScale(ctx));
    ImGui::SetNextWindowPos(first.position, ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(first.size, ImGuiCond_FirstUseEver);
    KeepNextWindowInside(kTrackViewWindowName);
    if (!ImGui::Begin(kTrackViewWindowName, nullptr,
                      ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse)) {
        ImGui::End();
        return;
    }
    CameraTrack* track = ctx.document.tracks.current();
    const bool playing = ctx.document.tracks.playing;
    ImGui::PushFont(Font(OverlayFont::Caption));
    ImGui::BeginDisabled(AnyDialogOpen(ctx));
    DrawTimeline(ctx, track, playing);
    if (ImGui::BeginTabBar("##TrackViews")) {
        if (ImGui::BeginTabItem("Plan")) {
            DrawView(ctx, "##plan", track, true, playing, ctx.overlay.planView);
            ImGui::EndTabItem();
        }
        if (ImGui::BeginTabItem("Side")) {
            DrawView(ctx, "##side", track, false, playing, ctx.overlay.sideView);
            DrawSpeedPlot(ctx, track, playing);
            ImGui::EndTabItem();
        }
        ImGui::EndTabBar();
    }
    ImGui::EndDisabled();
    ImGui::PopFont();
    ImGui::End();
}

}  // namespace pexaro
