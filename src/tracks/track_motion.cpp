// The motion word and the per-track tables that let every motion setting play in constant time
// per frame. Everything here runs when a track changes, never inside a frame.
#include "tracks/track_motion.h"

#include <cmath>
#include <cstdio>

#include "tracks/track_player.h"

namespace pexaro {

const char* const kNodeEaseNames[kNodeEaseCount] = {"none", "in", "out", "in-out"};
const char* const kTrackTimingNames[kTrackTimingCount] = {"node", "even"};
const char* const kTrackCurveNames[kTrackCurveCount] = {"uniform", "centripetal"};
const char* const kTrackTurnNames[kTrackTurnCount] = {"blend", "smooth"};

namespace {

constexpr uint32_t kNodeFields = kMotionFieldMask << kEaseShift;
constexpr uint32_t kTrackFields =
    (kMotionFieldMask << kTimingShift) | (kMotionFieldMask << kCurveShift) | (kMotionFieldMask << kTurnShift);

uint32_t Field(uint32_t word, uint32_t shift) { return (word >> shift) & kMotionFieldMask; }

std::string Hex(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08x", value);
    return text;
}

// --- double-precision vectors and quaternions for building the tables ---

struct V3 {
    double x = 0, y = 0, z = 0;
};
V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 operator*(V3 a, double k) { return {a.x * k, a.y * k, a.z * k}; }
double Length(V3 a) { return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z); }
V3 ToV3(Float3 p) { return {p.x, p.y, p.z}; }
Float3 ToFloat3(V3 v) { return {static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z)}; }

struct Q {
    double x = 0, y = 0, z = 0, w = 1;
};
Q ToQ(const Quaternion& q) {
    const Quaternion unit = PoseRotation(q);
    return {unit.x, unit.y, unit.z, unit.w};
}
Quaternion ToQuaternion(Q q) {
    return {static_cast<float>(q.x), static_cast<float>(q.y), static_cast<float>(q.z), static_cast<float>(q.w)};
}
double Dot(Q a, Q b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
Q Neg(Q q) { return {-q.x, -q.y, -q.z, -q.w}; }
Q Conj(Q q) { return {-q.x, -q.y, -q.z, q.w}; }
Q Mul(Q a, Q b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}
Q Aligned(Q q, Q to) { return Dot(q, to) < 0.0 ? Neg(q) : q; }
// The rotation vector (half-angle times axis) of a unit quaternion, and back.
V3 Log(Q q) {
    const double s = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z);
    if (s < 1e-12) return {q.x, q.y, q.z};
    const double angle = std::atan2(s, q.w);
    return V3{q.x, q.y, q.z} * (angle / s);
}
Q Exp(V3 v) {
    const double angle = Length(v);
    if (angle < 1e-12) return {v.x, v.y, v.z, 1.0};
    const double k = std::sin(angle) / angle;
    return {v.x * k, v.y * k, v.z * k, std::cos(angle)};
}

// --- the curve of one segment ---

struct Cubic {
    V3 a, b, c, d;  // position(u) = ((a·u + b)·u + c)·u + d
    V3 At(double u) const { return ((a * u + b) * u + c) * u + d; }
    double Speed(double u) const { return Length((a * (3.0 * u) + b * 2.0) * u + c); }
};

// The segment from node i to i + 1 as a cubic Hermite curve, the neighbours doubled at the ends
// as the original spline doubles them.
Cubic SegmentCubic(const std::vector<std::unique_ptr<CameraNode>>& nodes, size_t i, TrackCurve curve) {
    const size_t last = nodes.size() - 1;
    const V3 p0 = ToV3(nodes[i == 0 ? 0 : i - 1]->position), p1 = ToV3(nodes[i]->position);
    const V3 p2 = ToV3(nodes[i + 1]->position), p3 = ToV3(nodes[i + 1 == last ? last : i + 2]->position);
    V3 m1, m2;
    if (curve == TrackCurve::Centripetal) {
        // Knot steps by the square root of each chord. A chord of no length borrows this
        // segment's step, which at a doubled end gives the uniform spline's end tangent.
        const double d1 = std::sqrt(Length(p2 - p1));
        if (d1 > 0.0) {
            double d0 = std::sqrt(Length(p1 - p0)), d2 = std::sqrt(Length(p3 - p2));
            if (!(d0 > 0.0)) d0 = d1;
            if (!(d2 > 0.0)) d2 = d1;
            m1 = ((p1 - p0) * (1.0 / d0) - (p2 - p0) * (1.0 / (d0 + d1)) + (p2 - p1) * (1.0 / d1)) * d1;
            m2 = ((p2 - p1) * (1.0 / d1) - (p3 - p1) * (1.0 / (d1 + d2)) + (p3 - p2) * (1.0 / d2)) * d1;
        }
    } else {
        m1 = (p2 - p0) * 0.5;
        m2 = (p3 - p1) * 0.5;
    }
    Cubic cubic;
    cubic.a = p1 * 2.0 + m1 - p2 * 2.0 + m2;
    cubic.b = p2 * 3.0 - p1 * 3.0 - m1 * 2.0 - m2;
    cubic.c = m1;
    cubic.d = p1;
    return cubic;
}

// Length of the curve between u0 and u1 (three-point Gauss-Legendre).
double ArcLength(const Cubic& cubic, double u0, double u1) {
    const double half = 0.5 * (u1 - u0), mid = 0.5 * (u0 + u1), k = 0.7745966692414834;
    return half * (5.0 / 9.0 * cubic.Speed(mid - k * half) + 8.0 / 9.0 * cubic.Speed(mid) +
                   5.0 / 9.0 * cubic.Speed(mid + k * half));
}

constexpr int kFineSteps = 32;

// Fills kArcSamples + 1 pairs (parameter, its change per table step) at equal steps of length;
// returns the segment's length.
double BuildArcTable(const Cubic& cubic, float* table) {
    double fine[kFineSteps + 1];
    fine[0] = 0.0;
    for (int m = 0; m < kFineSteps; ++m)
        fine[m + 1] = fine[m] + ArcLength(cubic, double(m) / kFineSteps, double(m + 1) / kFineSteps);
    const double length = fine[kFineSteps];
    const double step = length / kArcSamples;
    int m = 0;
    for (int j = 0; j <= kArcSamples; ++j) {
        double u = double(j) / kArcSamples;
        if (length > 0.0 && std::isfinite(length) && j > 0 && j < kArcSamples) {
            const double target = step * j;
            while (m + 1 < kFineSteps && fine[m + 1] < target) ++m;
            const double lo = double(m) / kFineSteps, hi = double(m + 1) / kFineSteps;
            const double span = fine[m + 1] - fine[m];
            u = span > 0.0 ? lo + (target - fine[m]) / span * (hi - lo) : lo;
            for (int k = 0; k < 4; ++k) {
                const double speed = cubic.Speed(u);
                if (!(speed > 0.0)) break;
                u -= (fine[m] + ArcLength(cubic, lo, u) - target) / speed;
                u = u < lo ? lo : (u > hi ? hi : u);
            }
        }
        const double speed = cubic.Speed(u);
        // Where the curve stands still the rate is unbounded: the secant is used instead.
        const double rate = speed > 0.0 ? step / speed : -1.0;
        table[2 * j] = static_cast<float>(u);
        table[2 * j + 1] = std::isfinite(rate) && rate < 1e6 ? static_cast<float>(rate) : -1.0f;
    }
    return length;
}

// Spherical slerp data between two aligned unit quaternions.
void Angles(Q a, Q b, float& angle, float& inverseSin) {
    const double d = Dot(a, b);
    const double theta = std::acos(d > 1.0 ? 1.0 : (d < -1.0 ? -1.0 : d));
    angle = static_cast<float>(theta);
    inverseSin = theta > 1e-4 ? static_cast<float>(1.0 / std::sin(theta)) : 0.0f;
}

// Smooth turning: a spherical spline through the node orientations whose rate of turn, in
// seconds of track time, is the same leaving a node as arriving at it. Works through the nodes
// with a window of three, so that building again (play after play) allocates nothing.
void BuildTurns(CameraTrack& track, std::vector<SegmentTurn>& turns) {
    const auto& nodes = track.nodes;
    const size_t n = nodes.size();
    const auto duration = [&](size_t i) {  // of segment i
        const double h = double(nodes[i + 1]->startTime) - double(nodes[i]->startTime);
        return h > 0.0 ? h : 0.0;
    };
    // Each orientation aligned with the one before: the shortest way round.
    const auto next = [&](size_t i, Q before) { return Aligned(ToQ(nodes[i]->orientation), before); };
    // Turn rate at node i, in its own frame: the time-weighted mean of the rates of the segments
    // on either side (half the one segment's at an end, as the position's spline does).
    const auto rateAt = [&](size_t i, Q before, Q at, Q after) {
        const double hIn = i > 0 ? duration(i - 1) : 0.0, hOut = i + 1 < n ? duration(i) : 0.0;
        const V3 in = hIn > 0.0 ? Log(Mul(Conj(at), before)) * (-1.0 / hIn) : V3{};
        const V3 out = hOut > 0.0 ? Log(Mul(Conj(at), after)) * (1.0 / hOut) : V3{};
        if (hIn > 0.0 && hOut > 0.0) return (in * hOut + out * hIn) * (1.0 / (hIn + hOut));
        return (hIn > 0.0 ? in : out) * (i == 0 || i + 1 == n ? 0.5 : 1.0);
    };
    turns.resize(n - 1);
    Q q0 = ToQ(nodes[0]->orientation), q1 = next(1, q0);
    V3 rate0 = rateAt(0, q0, q0, q1);
    for (size_t i = 0; i + 1 < n; ++i) {
        const Q q2 = i + 2 < n ? next(i + 2, q1) : q1;
        const V3 rate1 = rateAt(i + 1, q0, q1, q2);
        const double span = duration(i);
        const V3 forward = Log(Mul(Conj(q0), q1)), backward = Log(Mul(Conj(q1), q0));
        // Squad leaves q0 with the tangent forward + 2·log(q0⁻¹s1) and reaches q1 with
        // -backward - 2·log(q1⁻¹s2) (per unit of the segment's parameter).
        const Q s1 = Aligned(Mul(q0, Exp((rate0 * span - forward) * 0.5)), q0);
        const Q s2 = Aligned(Mul(q1, Exp((backward * -1.0 - rate1 * span) * 0.5)), s1);
        SegmentTurn& turn = turns[i];
        turn.q1 = ToQuaternion(q0);
        turn.q2 = ToQuaternion(q1);
        turn.s1 = ToQuaternion(s1);
        turn.s2 = ToQuaternion(s2);
        Angles(q0, q1, turn.angleQ, turn.inverseSinQ);
        Angles(s1, s2, turn.angleS, turn.inverseSinS);
        q0 = q1;
        q1 = q2;
        rate0 = rate1;
    }
}

}  // namespace

uint32_t MotionWord(NodeEase ease, const TrackMotion& motion, size_t index) {
    uint32_t word = static_cast<uint32_t>(ease) << kEaseShift;
    if (index == 0) {
        word |= static_cast<uint32_t>(motion.timing) << kTimingShift;
        word |= static_cast<uint32_t>(motion.curve) << kCurveShift;
        word |= static_cast<uint32_t>(motion.turn) << kTurnShift;
    }
    return word;
}

bool ReadMotionWord(uint32_t word, size_t index, NodeEase& ease, TrackMotion& motion, std::string& problem) {
    const uint32_t known = kNodeFields | (index == 0 ? kTrackFields : 0u);
    if (word & ~known) {
        problem = (index > 0 && (word & ~known & kTrackFields) && !(word & ~(known | kTrackFields)))
                      ? "motion word " + Hex(word) + " sets track-wide settings, which only the first node holds"
                      : "motion word " + Hex(word) + " has unknown bits " + Hex(word & ~known) +
                            " set (written by a newer version?)";
        return false;
    }
    struct Check {
        uint32_t shift;
        int count;
        const char* what;
    };
    for (const Check& c :
         {Check{kEaseShift, kNodeEaseCount, "easing"}, Check{kTimingShift, kTrackTimingCount, "timing"},
          Check{kCurveShift, kTrackCurveCount, "curve"}, Check{kTurnShift, kTrackTurnCount, "turning"}}) {
        if (Field(word, c.shift) >= static_cast<uint32_t>(c.count)) {
            problem =
                "motion word " + Hex(word) + " has unknown " + c.what + " " + std::to_string(Field(word, c.shift));
            return false;
        }
    }
    ease = static_cast<NodeEase>(Field(word, kEaseShift));
    if (index == 0) {
        motion.timing = static_cast<TrackTiming>(Field(word, kTimingShift));
        motion.curve = static_cast<TrackCurve>(Field(word, kCurveShift));
        motion.turn = static_cast<TrackTurn>(Field(word, kTurnShift));
    }
    return true;
}

float EasePeakSpeed(uint8_t ease) { return ease == 0 ? 1.0f : (ease == 3 ? 1.875f : 2.0f); }

float EaseProgress(uint8_t ease, float s) {
    switch (ease) {
        case 1: {  // from rest: the mirror of arriving at rest
            const float r = 1.0f - s;
            return 1.0f - r * (2.0f + r * r * (r - 2.0f));
        }
        case 2:  // to rest: speed falls smoothly from twice the mean to zero
            return s * (2.0f + s * s * (s - 2.0f));
        case 3:  // from rest to rest
            return s * s * s * (10.0f + s * (6.0f * s - 15.0f));
        default:
            return s;
    }
}

float EaseRateAtStart(uint8_t ease) { return (ease & 1) ? 0.0f : ((ease & 2) ? 2.0f : 1.0f); }
float EaseRateAtEnd(uint8_t ease) { return (ease & 2) ? 0.0f : ((ease & 1) ? 2.0f : 1.0f); }

SegmentShape MeasureSegment(const std::vector<std::unique_ptr<CameraNode>>& nodes, size_t i, TrackCurve curve) {
    const Cubic cubic = SegmentCubic(nodes, i, curve);
    SegmentShape shape;
    for (int m = 0; m < kFineSteps; ++m)
        shape.length += ArcLength(cubic, double(m) / kFineSteps, double(m + 1) / kFineSteps);
    shape.startSpeed = cubic.Speed(0.0);
    shape.endSpeed = cubic.Speed(1.0);
    return shape;
}

namespace {

// Segment i's curve and easing, as every timing and turning plays them.
void BuildSegment(const std::vector<std::unique_ptr<CameraNode>>& nodes, size_t i, TrackCurve curve,
                  SegmentMotion& segment, Cubic& cubic) {
    cubic = SegmentCubic(nodes, i, curve);
    segment.a = ToFloat3(cubic.a);
    segment.b = ToFloat3(cubic.b);
    segment.c = ToFloat3(cubic.c);
    segment.ease = static_cast<uint8_t>((EasesOut(nodes[i]->ease) ? 1 : 0) | (EasesIn(nodes[i + 1]->ease) ? 2 : 0));
}

// `v` held `had` entries up to some place and is to hold `now` there (the caller writes them):
// the entries after it move only when the two differ.
template <typename T>
void Replace(std::vector<T>& v, size_t had, size_t now) {
    if (had > now) v.erase(v.begin() + static_cast<std::ptrdiff_t>(now), v.begin() + static_cast<std::ptrdiff_t>(had));
    if (now > had) v.insert(v.begin() + static_cast<std::ptrdiff_t>(had), now - had, T{});
}

}  // namespace

bool UpdateMotion(CameraTrack& track, size_t front, size_t back) {
    MotionTables& tables = track.tables;
    if (tables.motion != track.motion || track.motion.timing != TrackTiming::Node ||
        track.motion.turn != TrackTurn::Blend || tables.eases.size() != tables.nodeCount)
        return false;
    const auto& nodes = track.nodes;
    const size_t n = nodes.size(), had = tables.nodeCount;
    const size_t endHad = had - back, endNow = n - back;  // the nodes the edit replaced, and its own
    for (size_t i = front; i < endHad; ++i) tables.eased -= tables.eases[i] != NodeEase::None ? 1 : 0;
    Replace(tables.eases, endHad, endNow);
    for (size_t i = front; i < endNow; ++i) {
        tables.eases[i] = nodes[i]->ease;
        tables.eased += nodes[i]->ease != NodeEase::None ? 1 : 0;
    }
    const bool wasActive = tables.active && had >= 2 && tables.segments.size() == had - 1;
    tables.active = tables.eased > 0 || track.motion != TrackMotion{};
    tables.nodeCount = n;
    if (!tables.active || n < 2) {
        tables.segments.clear();
        return true;
    }
    Cubic cubic;
    if (!wasActive) {
        tables.segments.assign(n - 1, SegmentMotion{});
        for (size_t i = 0; i + 1 < n; ++i) BuildSegment(nodes, i, track.motion.curve, tables.segments[i], cubic);
        return true;
    }
    // A node's curve reaches the two segments before it and the one after it.
    const size_t from = front >= 2 ? front - 2 : 0;
    const size_t toHad = std::max(from, std::min(endHad + 1, had - 1)),
                 toNow = std::max(from, std::min(endNow + 1, n - 1));
    Replace(tables.segments, toHad, toNow);
    for (size_t i = from; i < toNow; ++i) BuildSegment(nodes, i, track.motion.curve, tables.segments[i], cubic);
    return true;
}

void PrepareMotion(CameraTrack& track) {
    MotionTables& tables = track.tables;
    const auto& nodes = track.nodes;
    const size_t n = nodes.size();
    tables.eases.resize(n);
    tables.eased = 0;
    for (size_t i = 0; i < n; ++i) {
        tables.eases[i] = nodes[i]->ease;
        tables.eased += nodes[i]->ease != NodeEase::None ? 1 : 0;
    }
    tables.active = tables.eased > 0 || track.motion != TrackMotion{};
    tables.nodeCount = n;
    tables.motion = track.motion;
    tables.segments.clear();
    tables.turns.clear();
    tables.arc.clear();
    if (!tables.active || n < 2) return;

    const bool even = track.motion.timing == TrackTiming::Even;
    tables.segments.resize(n - 1);
    if (even) tables.arc.resize((n - 1) * (kArcSamples + 1) * 2);
    double weightedTotal = 0.0;
    // An eased segment takes longer, so that its fastest point matches the others' speed.
    const auto weighted = [&](const SegmentMotion& segment) {
        return std::isfinite(segment.length) ? double(segment.length) * EasePeakSpeed(segment.ease) : 0.0;
    };
    for (size_t i = 0; i + 1 < n; ++i) {
        Cubic cubic;
        SegmentMotion& segment = tables.segments[i];
        BuildSegment(nodes, i, track.motion.curve, segment, cubic);
        if (even) {
            const double length = BuildArcTable(cubic, &tables.arc[i * (kArcSamples + 1) * 2]);
            segment.length = static_cast<float>(length);
            weightedTotal += weighted(segment);
        }
    }

    // Even speed: each segment's time in proportion to its (eased) length; the total is the
    // one the node times give, to the float. A path of no length keeps the node times.
    const float total = nodes[n - 1]->startTime;
    if (even && weightedTotal > 0.0 && std::isfinite(weightedTotal) && total > 0.0f && std::isfinite(total)) {
        double sum = 0.0;
        for (size_t i = 0; i + 2 < n; ++i) {
            sum += weighted(tables.segments[i]);
            const float start = static_cast<float>(double(total) * (sum / weightedTotal));
            nodes[i + 1]->startTime = start < total ? start : total;
        }
        nodes[n - 1]->startTime = total;
    }
    if (track.motion.turn == TrackTurn::Smooth) BuildTurns(track, tables.turns);
}

}  // namespace pexaro
