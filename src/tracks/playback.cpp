// Playback along the current track: by default a uniform Catmull-Rom spline through the nodes,
// advanced by the host's frame time; a track's motion settings play from the tables built when it
// changed (track_motion.cpp). Runs inside the host's frame, so nothing here allocates.
#include <atomic>
#include <bit>
#include <cassert>
#include <cmath>
#include <cstring>

#include "camera/free_camera.h"
#include "platform/platform.h"
#include "tracks/track_player.h"

namespace pexaro {

namespace {

float Dot(const Quaternion& a, const Quaternion& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }

Quaternion Negated(const Quaternion& q) { return {-q.x, -q.y, -q.z, -q.w}; }

// The same cubic as the pose, through the node values, in double precision.
float CatmullRom(float a, float b, float c, float d, float t) {
    const double A = a, B = b, C = c, D = d, T = t;
    const double a3 = 1.5 * B - 0.5 * A - 1.5 * C + 0.5 * D;
    const double a2 = A - 2.5 * B + 2.0 * C - 0.5 * D;
    const double a1 = 0.5 * C - 0.5 * A;
    return static_cast<float>(a3 * T * T * T + a2 * T * T + a1 * T + B);
}

CameraNode ZeroPose() {
    CameraNode pose;
    pose.time = 0.0f;
    pose.gameSpeed = 0.0f;
    return pose;
}

// The pose at t = 0 of the first segment: what the first frame of playback shows.
CameraNode StartPose(const CameraNode& first) {
    CameraNode pose = ZeroPose();
    pose.position = first.position;
    pose.orientation = PoseRotation(first.orientation);
    pose.fov = first.fov;
    pose.gameSpeed = first.gameSpeed;
    return pose;
}

// A node's field of view is held to the tool's own range where it becomes the view; the node
// itself keeps what it holds, so a file saves back byte for byte.
void StoreInTrackCamera(TrackCamera& camera, const CameraNode& pose) {
    camera.position = Float4{pose.position.x, pose.position.y, pose.position.z, 0.0f};
    camera.orientation = pose.orientation;
    camera.world = CameraWorldMatrix(pose.orientation, pose.position);
    camera.fov = LimitFov(pose.fov);
}

}  // namespace

void TrackPlayer::play(CameraState& camera) {
    CameraTrack* track = current();
    if (!track) return;
    auto& nodes = track->nodes;
    // Played again unchanged, a track keeps the tables it has.
    if (!track->tablesCurrent()) track->computeStartTimes();
    track->elapsed = 0.0f;
    track->elapsedRest = 0.0f;
    track->segment = 0;
    if (!CanPlay(*track)) return;

    // A track that was never bound (only possible from a file) plays in the mode in force.
    UseTrackMode(*track, camera);
    playing = true;
    // The view output may read trackCamera before the first updatePlayback of this run.
    StoreInTrackCamera(trackCamera, StartPose(*nodes[0]));
}

void TrackPlayer::stop(FreeCamera& camera) {
    if (playing) {
        const Float3 position{trackCamera.position.x, trackCamera.position.y, trackCamera.position.z};
        camera.SetPose(position, trackCamera.orientation, trackCamera.fov);
    }
    playing = false;
}

PlaybackFrame TrackPlayer::updatePlayback(float frameTime, FreeCamera& camera) {
    if (!playing) return {};
    CameraTrack* track = current();
    if (!track || !CanPlay(*track)) {
        stop(camera);
        return {};
    }
    PlaybackFrame frame = track->evaluate(frameTime);
    StoreInTrackCamera(trackCamera, frame.pose);
    if (frame.ended) playing = false;
    return frame;
}

PlaybackFrame CameraTrack::evaluate(float frameTime) {
    // A track too short to play keeps its clock.
    if (nodes.size() >= 2) AdvanceClock(elapsed, elapsedRest, frameTime);
    return EvaluateAt(*this, clock(), segment);
}

PlaybackFrame CameraTrack::poseAt(double time, uint32_t* segmentFound) const {
    uint32_t from = 0;
    const PlaybackFrame frame = EvaluateAt(*this, time, from);
    if (segmentFound) *segmentFound = from;
    return frame;
}

double CameraTrack::totalTime() const {
    double sum = 0.0;
    for (size_t i = 1; i < nodes.size(); ++i) sum += nodes[i]->time;
    return sum;
}

namespace {

// A float sum of node times drifts: 100,000 nodes of 0.7 s end seconds off. Each start time is
// the one before plus the node's time, kept as the playback clock keeps its frames (AdvanceClock),
// so a sum taken up from any node comes out as the whole track's does.
void SetStart(CameraNode& node, float time, float rest) {
    node.startTime = time;
    node.startRest = rest;
}

}  // namespace

// Tables being built whole off the frame: a copy of the nodes and the motion they are built for,
// and, once `done`, the tables and each node's start time and rest.
struct MotionBuild {
    std::vector<CameraNode> nodes;
    TrackMotion motion;
    uint64_t mark = 0;
    MotionTables tables;
    std::vector<float> start, rest;
    std::atomic<bool> cancelled{false}, done{false};
};

namespace {

// The background thread's part: what computeStartTimes makes of the copy.
void BuildWhole(MotionBuild& job) {
    if (job.cancelled.load(std::memory_order_relaxed)) return;
    CameraTrack whole;
    whole.motion = job.motion;
    whole.nodes.reserve(job.nodes.size());
    for (const CameraNode& node : job.nodes) whole.nodes.push_back(std::make_unique<CameraNode>(node));
    job.nodes = {};
    whole.computeStartTimes();
    job.start.reserve(whole.nodes.size());
    job.rest.reserve(whole.nodes.size());
    for (const auto& node : whole.nodes) {
        job.start.push_back(node->startTime);
        job.rest.push_back(node->startRest);
    }
    job.tables = std::move(whole.tables);
    job.done.store(true, std::memory_order_release);
}

// A build handed earlier is no longer wanted: the thread skips it if it has not begun, and
// whatever it makes is dropped.
void DropBuild(CameraTrack& track) {
    if (!track.building) return;
    track.building->cancelled.store(true, std::memory_order_relaxed);
    track.building.reset();
}

// Hands the background thread a build for the nodes and the motion as they are now, unless one
// is on its way for them; false when it cannot be handed.
bool BuildOffFrame(CameraTrack& track) {
    const uint64_t mark = track.edits.mark();
    if (track.building && track.building->mark == mark && track.building->motion == track.motion) return true;
    DropBuild(track);
    auto job = std::make_shared<MotionBuild>();
    job->nodes.reserve(track.nodes.size());
    for (const auto& node : track.nodes) job->nodes.push_back(*node);
    job->motion = track.motion;
    job->mark = mark;
    if (!platform::RunInBackground([job] { BuildWhole(*job); })) return false;
    track.building = std::move(job);
    return true;
}

// The build handed for these nodes and this motion, once done, as the tables and start times;
// false (and a build made for others dropped) when there is none.
bool TakeBuild(CameraTrack& track) {
    if (!track.building || !track.building->done.load(std::memory_order_acquire)) return false;
    const std::shared_ptr<MotionBuild> job = std::move(track.building);
    const size_t n = track.nodes.size();
    if (job->motion != track.motion || !track.edits.at(job->mark) || job->start.size() != n) return false;
    track.tables = std::move(job->tables);
    track.tables.mark = job->mark;
    for (size_t i = 0; i < n; ++i) SetStart(*track.nodes[i], job->start[i], job->rest[i]);
    return true;
}

// Debug builds: the tables and start times as a whole build makes them. An edit that wrote to a
// node without reporting it shows here, in every debug run.
void CheckAgainstWhole([[maybe_unused]] const CameraTrack& track) {
#ifndef NDEBUG
    const auto same = [](float a, float b) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); };
    const size_t n = track.nodes.size();
    CameraTrack whole;
    whole.motion = track.motion;
    for (const auto& node : track.nodes) whole.nodes.push_back(std::make_unique<CameraNode>(*node));
    whole.computeStartTimes();
    const auto sameSegment = [&same](const SegmentMotion& a, const SegmentMotion& b) {
        return same(a.a.x, b.a.x) && same(a.a.y, b.a.y) && same(a.a.z, b.a.z) && same(a.b.x, b.b.x) &&
               same(a.b.y, b.b.y) && same(a.b.z, b.b.z) && same(a.c.x, b.c.x) && same(a.c.y, b.c.y) &&
               same(a.c.z, b.c.z) && same(a.length, b.length) && a.ease == b.ease && same(a.rate, b.rate);
    };
    const auto sameArc = [&same](const ArcPoint& a, const ArcPoint& b) {
        return same(a.u, b.u) && same(a.s, b.s) && same(a.speed, b.speed) && same(a.scale, b.scale);
    };
    const auto sameTurn = [&same](const SegmentTurn& a, const SegmentTurn& b) {
        return same(a.from.x, b.from.x) && same(a.from.y, b.from.y) && same(a.from.z, b.from.z) &&
               same(a.from.w, b.from.w) && same(a.a.x, b.a.x) && same(a.a.y, b.a.y) && same(a.a.z, b.a.z) &&
               same(a.b.x, b.b.x) && same(a.b.y, b.b.y) && same(a.b.z, b.b.z) && same(a.c.x, b.c.x) &&
               same(a.c.y, b.c.y) && same(a.c.z, b.c.z);
    };
    assert(track.tables.active == whole.tables.active && track.tables.eased == whole.tables.eased &&
           track.tables.segments.size() == whole.tables.segments.size() &&
           track.tables.turns.size() == whole.tables.turns.size() &&
           track.tables.arc.size() == whole.tables.arc.size() && track.tables.arcs.size() == whole.tables.arcs.size() &&
           "a node changed without noteNodes");
    for (size_t i = 0; i < track.tables.arc.size(); ++i)
        assert(sameArc(track.tables.arc[i], whole.tables.arc[i]) && "the arc tables differ from whole ones");
    for (size_t i = 0; i < track.tables.arcs.size(); ++i)
        assert(std::memcmp(&track.tables.arcs[i], &whole.tables.arcs[i], sizeof(SegmentArc)) == 0 &&
               "the arc tables differ from whole ones");
    for (size_t i = 0; i < n; ++i)
        assert(same(track.nodes[i]->startTime, whole.nodes[i]->startTime) &&
               same(track.nodes[i]->startRest, whole.nodes[i]->startRest) && "a node changed without noteNodes");
    for (size_t i = 0; i < track.tables.segments.size(); ++i)
        assert(sameSegment(track.tables.segments[i], whole.tables.segments[i]) && "the tables differ from whole ones");
    for (size_t i = 0; i < track.tables.turns.size(); ++i)
        assert(sameTurn(track.tables.turns[i], whole.tables.turns[i]) && "the turns differ from whole ones");
#endif
}

}  // namespace

void CameraTrack::computeStartTimes() {
    DropBuild(*this);
    float time = 0.0f, rest = 0.0f;
    for (size_t i = 0; i < nodes.size(); ++i) {
        if (i > 0) AdvanceClock(time, rest, nodes[i]->time);
        SetStart(*nodes[i], time, rest);
    }
    PrepareMotion(*this);
    // Even timing shares the total out as floats of its own: no rest of the node-time sums.
    if (tables.active && motion.timing == TrackTiming::Even)
        for (const auto& node : nodes) node->startRest = 0.0f;
    tables.mark = edits.mark();
}

void CameraTrack::updateStartTimes() {
    const size_t n = nodes.size();
    if (TakeBuild(*this)) {
        CheckAgainstWhole(*this);
        return;
    }
    const NodeChange change = edits.since(tables.mark);
    if (!change.any && tables.motion == motion && tables.nodeCount == n) {
        DropBuild(*this);
        return;
    }
    // Even timing shares the time out by length over the whole track (ShareEvenTime); even timing
    // with smooth turning, whose turns follow those times, is built whole.
    const size_t had = tables.nodeCount, most = n < had ? n : had;
    const size_t front = change.front < most ? change.front : most;
    const size_t back = change.back < most - front ? change.back : most - front;
    if (!change.any || !UpdateMotion(*this, front, back, kMotionBuildInFrame)) {
        // A long track's whole build would hold up the frame.
        if (n > kMotionBuildInFrame && BuildOffFrame(*this)) return;
        computeStartTimes();
        return;
    }
    const auto same = [](float a, float b) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); };
    float time = front > 0 ? nodes[front - 1]->startTime : 0.0f, rest = front > 0 ? nodes[front - 1]->startRest : 0.0f;
    if (tables.active && motion.timing == TrackTiming::Even) {
        // Every start time follows the lengths over the whole track: one pass of additions, then
        // shared out as computeStartTimes shares it, with no rest of the node-time sums.
        time = rest = 0.0f;
        for (size_t i = 0; i < n; ++i) {
            if (i > 0) AdvanceClock(time, rest, nodes[i]->time);
            SetStart(*nodes[i], time, rest);
        }
        ShareEvenTime(*this);
        for (const auto& node : nodes) node->startRest = 0.0f;
    } else {
        for (size_t i = front; i < n - back; ++i) {
            if (i > 0) AdvanceClock(time, rest, nodes[i]->time);
            SetStart(*nodes[i], time, rest);
        }
        // Among the nodes no edit touched, one whose sum comes out as it was ends the walk: every
        // node after it adds its own unchanged time to the same sum.
        for (size_t i = n - back; i < n; ++i) {
            if (i > 0) AdvanceClock(time, rest, nodes[i]->time);
            if (same(nodes[i]->startTime, time) && same(nodes[i]->startRest, rest)) break;
            SetStart(*nodes[i], time, rest);
        }
    }
    tables.mark = edits.mark();
    DropBuild(*this);
    CheckAgainstWhole(*this);
}

namespace {

// The component-wise blend of the four orientations with the spline's weights.
Quaternion BlendOrientation(const CameraNode& p0, const CameraNode& p1, const CameraNode& p2, const CameraNode& p3,
                            float w0, float w1, float w2, float w3) {
    // q and -q are the same rotation; blending opposite signs turns the long way and can pass
    // through the zero quaternion. Align each point with its neighbour towards P1 first.
    const Quaternion q1 = p1.orientation;
    const Quaternion q0 = Dot(p0.orientation, q1) < 0.0f ? Negated(p0.orientation) : p0.orientation;
    const Quaternion q2 = Dot(p2.orientation, q1) < 0.0f ? Negated(p2.orientation) : p2.orientation;
    const Quaternion q3 = Dot(p3.orientation, q2) < 0.0f ? Negated(p3.orientation) : p3.orientation;
    return {(w0 * q0.x + w1 * q1.x) + (w3 * q3.x + w2 * q2.x), (w0 * q0.y + w1 * q1.y) + (w3 * q3.y + w2 * q2.y),
            (w0 * q0.z + w1 * q1.z) + (w3 * q3.z + w2 * q2.z), (w0 * q0.w + w1 * q1.w) + (w3 * q3.w + w2 * q2.w)};
}

// The curve parameter at a fraction `p` of the segment's length. The table's entries bracket
// it; between them the speed only rises or only falls, so the length measured from the bracket's
// slower end (where the speed bends), scaled to meet the other end, is exact to the float and
// only grows with the distance: a Newton step on it, kept inside the bracket by halving, cannot
// run backwards. The first guess takes the speed as changing evenly across the bracket, exact
// where the curve stops.
float ArcParameter(const SegmentArc& arc, const ArcPoint* points, float p) {
    int k = static_cast<int>(p * static_cast<float>(kArcSteps));
    k = k < 0 ? 0 : (k > kArcSteps - 1 ? kArcSteps - 1 : k);
    k += (p >= arc.slow[0] ? 1 : 0) + (p >= arc.slow[1] ? 1 : 0);
    while (k > 0 && p < points[k].s) --k;
    while (k + 2 < kArcPoints && p >= points[k + 1].s) ++k;
    const ArcPoint& from = points[k];
    const ArcPoint& to = points[k + 1];
    const float h = to.u - from.u, ds = to.s - from.s;
    float r = p - from.s;
    r = r < ds ? r : ds;
    if (!(r > 0.0f) || !(h > 0.0f)) return from.u;
    // Measured from the slower end, backwards when that is the bracket's end.
    const bool back = to.speed < from.speed;
    const float origin = back ? to.u : from.u, sign = back ? -1.0f : 1.0f, want = back ? ds - r : r;
    const float v0 = back ? to.speed : from.speed, v1 = back ? from.speed : to.speed;
    float x = h * (want / ds);
    const float c = 2.0f * ds / (h * (v0 + v1));
    if (c > 0.0f && c < 1e30f) {
        const float a0 = c * v0, slope = c * (v1 - v0) / h;
        const float d = a0 * a0 + 2.0f * slope * want;
        const float den = a0 + std::sqrt(d > 0.0f ? d : 0.0f);
        if (den > 0.0f) x = 2.0f * want / den;
    }
    // Newton from that guess; a first correction below a thousandth of the bracket leaves an
    // error of its square, well below the float's, and the second step is skipped.
    x = x < h ? x : h;
    float lo = 0.0f, hi = h;
    for (int step = 0; step < 2; ++step) {
        const float u = origin + sign * x;
        const float f = from.scale * sign * ArcLength(arc, origin, u) - want;
        (f < 0.0f ? lo : hi) = x;
        const float next = x - f / (from.scale * ArcSpeed(arc, u));
        const bool inside = next >= lo && next <= hi;
        const float moved = next - x;
        x = inside ? next : 0.5f * (lo + hi);
        if (inside && moved * moved < 1e-6f * h * h) break;
    }
    return origin + sign * x;
}

// The pose in segment i at its time fraction t, by the track's motion settings.
void MotionPose(const MotionTables& tables, const CameraNode& p0, const CameraNode& p1, const CameraNode& p2,
                const CameraNode& p3, size_t i, float t, CameraNode& result) {
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    const SegmentMotion& segment = tables.segments[i];
    // Orientation, field of view and game speed follow the eased time; the position follows it
    // along the curve's length in even timing.
    const float p = EaseProgress(segment, t);
    float u = p;
    if (tables.motion.timing == TrackTiming::Even && segment.length > 0.0f)
        u = ArcParameter(tables.arcs[i], &tables.arc[i * kArcPoints], p);
    result.position.x = ((segment.a.x * u + segment.b.x) * u + segment.c.x) * u + p1.position.x;
    result.position.y = ((segment.a.y * u + segment.b.y) * u + segment.c.y) * u + p1.position.y;
    result.position.z = ((segment.a.z * u + segment.b.z) * u + segment.c.z) * u + p1.position.z;
    result.fov = CatmullRom(p0.fov, p1.fov, p2.fov, p3.fov, p);
    result.gameSpeed = CatmullRom(p0.gameSpeed, p1.gameSpeed, p2.gameSpeed, p3.gameSpeed, p);
    if (tables.motion.turn == TrackTurn::Smooth) {
        // The first node's orientation turned by the cubic's rotation vector, exponentiated as is.
        const SegmentTurn& turn = tables.turns[i];
        const float x = ((turn.a.x * p + turn.b.x) * p + turn.c.x) * p;
        const float y = ((turn.a.y * p + turn.b.y) * p + turn.c.y) * p;
        const float z = ((turn.a.z * p + turn.b.z) * p + turn.c.z) * p;
        const float angle = std::sqrt(x * x + y * y + z * z);
        // Sine and cosine of one angle, both taken, so the compiler makes them one call.
        const float sine = std::sin(angle), cosine = std::cos(angle);
        const float k = angle > 1e-3f ? sine / angle : 1.0f - angle * angle * (1.0f / 6.0f);
        const Quaternion step{x * k, y * k, z * k, cosine};
        result.orientation = PoseRotation(QuaternionMultiply(step, turn.from));  // turn.from · step
        return;
    }
    const float p2w = p * p, p3w = p2w * p;
    result.orientation = PoseRotation(BlendOrientation(p0, p1, p2, p3, 0.5f * (2.0f * p2w - p3w - p),
                                                       0.5f * (3.0f * p3w - 5.0f * p2w + 2.0f),
                                                       0.5f * (4.0f * p2w - 3.0f * p3w + p), 0.5f * (p3w - p2w)));
}

// The pose a fraction `t` of segment i's time in (nodes i and i + 1 of two or more).
void SegmentPose(const std::vector<std::unique_ptr<CameraNode>>& nodes, const MotionTables* tables, size_t i, float t,
                 CameraNode& result) {
    const size_t last = nodes.size() - 1;
    const CameraNode& p0 = *nodes[i == 0 ? 0 : i - 1];
    const CameraNode& p1 = *nodes[i];
    const CameraNode& p2 = *nodes[i + 1];
    const CameraNode& p3 = *nodes[i + 1 == last ? last : i + 2];

    if (tables) {
        MotionPose(*tables, p0, p1, p2, p3, i, t, result);
        return;
    }

    result.fov = CatmullRom(p0.fov, p1.fov, p2.fov, p3.fov, t);
    result.gameSpeed = CatmullRom(p0.gameSpeed, p1.gameSpeed, p2.gameSpeed, p3.gameSpeed, t);

    const float t2 = t * t;
    const float t3 = t2 * t;
    const float w0 = 0.5f * (2.0f * t2 - t3 - t);
    const float w1 = 0.5f * (3.0f * t3 - 5.0f * t2 + 2.0f);
    const float w2 = 0.5f * (4.0f * t2 - 3.0f * t3 + t);
    const float w3 = 0.5f * (t3 - t2);

    result.position.x = (w0 * p0.position.x + w1 * p1.position.x) + (w3 * p3.position.x + w2 * p2.position.x);
    result.position.y = (w0 * p0.position.y + w1 * p1.position.y) + (w3 * p3.position.y + w2 * p2.position.y);
    result.position.z = (w0 * p0.position.z + w1 * p1.position.z) + (w3 * p3.position.z + w2 * p2.position.z);
    result.orientation = PoseRotation(BlendOrientation(p0, p1, p2, p3, w0, w1, w2, w3));
}

PlaybackFrame Evaluate(const std::vector<std::unique_ptr<CameraNode>>& nodes, const MotionTables* tables,
                       double elapsed, uint32_t& segment) {
    PlaybackFrame frame;
    CameraNode& result = frame.pose;
    result = ZeroPose();
    const size_t n = nodes.size();
    if (n < 2) return frame;
    const size_t last = n - 1;
    frame.played = true;

    size_t i = segment;
    if (i > last - 1) i = last - 1;
    segment = static_cast<uint32_t>(i);
    // Strictly greater: a node with no travel time is passed in the frame that reaches it.
    while (elapsed > StartOf(*nodes[i + 1])) {
        if (i + 1 >= last) {
            const CameraNode& end = *nodes[last];
            result.position = end.position;
            result.orientation = PoseRotation(end.orientation);
            result.fov = end.fov;
            result.gameSpeed = end.gameSpeed;
            // A track that ends on a frozen frame keeps the game frozen; any other hands the
            // game back at normal speed.
            frame.gameSpeed = end.gameSpeed == 0.0f ? 0.0f : 1.0f;
            frame.ended = true;
            return frame;
        }
        ++i;
        segment = static_cast<uint32_t>(i);
    }

    // A zero-length first segment with no time elapsed yet would divide 0 by 0. In double: at a
    // day's start times a float difference moves in steps of frames.
    const double start = StartOf(*nodes[i]), span = StartOf(*nodes[i + 1]) - start;
    float t = span != 0.0 ? static_cast<float>((elapsed - start) / span) : 0.0f;
    if (!std::isfinite(t)) t = 0.0f;
    SegmentPose(nodes, tables, i, t, result);
    frame.gameSpeed = result.gameSpeed;
    return frame;
}

// The tables a track plays by: none for one of default settings, or one whose tables were built
// for other nodes (another count, or since edited) or another motion.
const MotionTables* TablesOf(const CameraTrack& track) {
    const MotionTables& tables = track.tables;
    const bool motion = tables.active && tables.nodeCount == track.nodes.size() && track.nodes.size() >= 2 &&
                        tables.motion == track.motion && track.edits.at(tables.mark);
    return motion ? &tables : nullptr;
}

}  // namespace

PlaybackFrame EvaluateAt(const std::vector<std::unique_ptr<CameraNode>>& nodes, double elapsed, uint32_t& segment) {
    return Evaluate(nodes, nullptr, elapsed, segment);
}

PlaybackFrame EvaluateAt(const CameraTrack& track, double elapsed, uint32_t& segment) {
    return Evaluate(track.nodes, TablesOf(track), elapsed, segment);
}

CameraNode PoseInSegment(const CameraTrack& track, size_t segment, float t) {
    CameraNode pose = ZeroPose();
    if (segment + 1 < track.nodes.size()) SegmentPose(track.nodes, TablesOf(track), segment, t, pose);
    return pose;
}

}  // namespace pexaro
