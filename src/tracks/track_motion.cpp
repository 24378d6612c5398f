// The motion word and the per-track tables that let every motion setting play in constant time
// per frame. Everything here runs when a track changes, never inside a frame.
#include "tracks/track_motion.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "tracks/track_player.h"

namespace pexaro {

namespace {

constexpr uint32_t kNodeFields = kMotionFieldMask << kEaseOption.shift;
constexpr uint32_t kTrackFields = [] {
    uint32_t fields = 0;
    for (const MotionOption& option : kTrackOptions) fields |= kMotionFieldMask << option.shift;
    return fields;
}();
static_assert((kNodeFields & kTrackFields) == 0, "the options' fields of the word do not overlap");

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
Q Neg(Q q) { return {-q.x, -q.y, -q.z, -q.w}; }
Q Conj(Q q) { return {-q.x, -q.y, -q.z, q.w}; }
Q Mul(Q a, Q b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}
// The rotation vector (half-angle times axis) of a unit quaternion.
V3 Log(Q q) {
    const double s = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z);
    if (s < 1e-12) return {q.x, q.y, q.z};
    const double angle = std::atan2(s, q.w);
    return V3{q.x, q.y, q.z} * (angle / s);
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
    switch (curve) {
        case TrackCurve::Centripetal: {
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
            break;
        }
        case TrackCurve::Uniform:
        case TrackCurve::Count:  // no track holds it: the word and the documents refuse it
            m1 = (p2 - p0) * 0.5;
            m2 = (p3 - p1) * 0.5;
            break;
    }
    Cubic cubic;
    cubic.a = p1 * 2.0 + m1 - p2 * 2.0 + m2;
    cubic.b = p2 * 3.0 - p1 * 3.0 - m1 * 2.0 - m2;
    cubic.c = m1;
    cubic.d = p1;
    return cubic;
}

// --- arc length, in double ---

// Five-point Gauss-Legendre over [u0, u1].
double Gauss5(const Cubic& cubic, double u0, double u1) {
    static constexpr double x[] = {0.0, 0.5384693101056831, 0.9061798459386640};
    static constexpr double w[] = {0.5688888888888889, 0.4786286704993665, 0.2369268850561891};
    const double half = 0.5 * (u1 - u0), mid = 0.5 * (u0 + u1);
    return half * (w[0] * cubic.Speed(mid) + w[1] * (cubic.Speed(mid - x[1] * half) + cubic.Speed(mid + x[1] * half)) +
                   w[2] * (cubic.Speed(mid - x[2] * half) + cubic.Speed(mid + x[2] * half)));
}

// Length over a stretch in which the speed only rises or only falls. Near a point where the
// curve (almost) stops the speed bends sharply, which five points miss: halved until the halves
// agree within `tolerance`, which each half shares. Shared so, the work stays bounded where the
// speed has a kink (a curve that doubles back): a relative test of each half alone, there, halves
// to the depth limit all along the stretch.
double StretchLength(const Cubic& cubic, double u0, double u1, double whole, double tolerance, int depth) {
    const double mid = 0.5 * (u0 + u1);
    const double left = Gauss5(cubic, u0, mid), right = Gauss5(cubic, mid, u1);
    if (depth == 0 || std::fabs(left + right - whole) <= tolerance) return left + right;
    return StretchLength(cubic, u0, mid, left, 0.5 * tolerance, depth - 1) +
           StretchLength(cubic, mid, u1, right, 0.5 * tolerance, depth - 1);
}

double StretchLength(const Cubic& cubic, double u0, double u1) {
    const double whole = Gauss5(cubic, u0, u1);
    // Far below a float's step of the length, which is all the tables keep.
    return StretchLength(cubic, u0, u1, whole, 1e-12 * std::fabs(whole), 24);
}

// The parameters in (0, 1) where the curve's speed has a local minimum: where
// d|C'|²/du = 2·C'·C'' changes sign from falling to rising. At most two.
int SlowPoints(const Cubic& cubic, double slow[2]) {
    const auto dot = [](V3 p, V3 q) { return p.x * q.x + p.y * q.y + p.z * q.z; };
    // C'·C'' = 18|a|²u³ + 18(a·b)u² + (4|b|² + 6a·c)u + 2b·c
    const double k3 = 18.0 * dot(cubic.a, cubic.a), k2 = 18.0 * dot(cubic.a, cubic.b);
    const double k1 = 4.0 * dot(cubic.b, cubic.b) + 6.0 * dot(cubic.a, cubic.c), k0 = 2.0 * dot(cubic.b, cubic.c);
    const auto f = [&](double u) { return ((k3 * u + k2) * u + k1) * u + k0; };
    // The cubic's turning points split [0, 1] into stretches where it is monotone.
    double cuts[4] = {0.0, 1.0, 1.0, 1.0};
    int count = 1;
    const double qa = 3.0 * k3, qb = 2.0 * k2, qc = k1;
    if (qa != 0.0) {
        const double disc = qb * qb - 4.0 * qa * qc;
        if (disc > 0.0) {
            const double root = std::sqrt(disc);
            double r1 = (-qb - root) / (2.0 * qa), r2 = (-qb + root) / (2.0 * qa);
            if (r1 > r2) std::swap(r1, r2);
            if (r1 > 0.0 && r1 < 1.0) cuts[count++] = r1;
            if (r2 > 0.0 && r2 < 1.0) cuts[count++] = r2;
        }
    } else if (qb != 0.0) {
        const double r = -qc / qb;
        if (r > 0.0 && r < 1.0) cuts[count++] = r;
    }
    cuts[count++] = 1.0;
    int found = 0;
    for (int k = 0; k + 1 < count && found < 2; ++k) {
        double lo = cuts[k], hi = cuts[k + 1];
        if (!(f(lo) < 0.0 && f(hi) > 0.0)) continue;
        for (int it = 0; it < 60; ++it) {
            const double mid = 0.5 * (lo + hi);
            (f(mid) < 0.0 ? lo : hi) = mid;
        }
        slow[found++] = 0.5 * (lo + hi);
    }
    return found;
}

// The segment's length along the curve.
double SegmentLength(const Cubic& cubic) {
    double slow[2];
    const int count = SlowPoints(cubic, slow);
    double length = 0.0, from = 0.0;
    for (int k = 0; k <= count; ++k) {
        const double to = k < count ? slow[k] : 1.0;
        length += StretchLength(cubic, from, to);
        from = to;
    }
    return length;
}

// Fills the segment's SegmentArc and kArcPoints entries; returns its length.
double BuildArcTable(const Cubic& cubic, SegmentArc& arc, ArcPoint* points) {
    // The stretches between the slowest points, each cut into equal steps of the parameter with
    // the length to each step's end.
    constexpr int kSteps = 16;
    double slow[2];
    const int slowCount = SlowPoints(cubic, slow);
    double us[3 * kSteps + 1], ss[3 * kSteps + 1];
    int fine = 0;
    us[0] = ss[0] = 0.0;
    double from = 0.0;
    for (int k = 0; k <= slowCount; ++k) {
        const double to = k < slowCount ? slow[k] : 1.0;
        for (int m = 1; m <= kSteps; ++m) {
            const double u = m == kSteps ? to : from + (to - from) * m / kSteps;
            ss[fine + 1] = ss[fine] + StretchLength(cubic, us[fine], u);
            us[++fine] = u;
        }
        from = to;
    }
    const double length = ss[fine];
    const bool measurable = length > 0.0 && std::isfinite(length);
    const double unit = measurable ? 1.0 / length : 0.0;
    arc.da = ToFloat3(cubic.a * (3.0 * unit));
    arc.db = ToFloat3(cubic.b * (2.0 * unit));
    arc.dc = ToFloat3(cubic.c * unit);
    arc.slow[0] = arc.slow[1] = 2.0f;

    // The entries: equal steps of length, and the slowest points in their place.
    double pu[kArcPoints], ps[kArcPoints];
    int count = 0, next = 0, m = 0;
    double slowS[2] = {2.0, 2.0};
    for (int k = 0; k < slowCount; ++k) {
        const int at = (k + 1) * kSteps;
        slowS[k] = ss[at] * unit;
    }
    for (int j = 0; j <= kArcSteps; ++j) {
        const double target = double(j) / kArcSteps;
        while (next < slowCount && measurable && slowS[next] <= target) {
            pu[count] = slow[next];
            ps[count++] = slowS[next];
            arc.slow[next] = static_cast<float>(slowS[next]);
            ++next;
        }
        double u = double(j) / kArcSteps;
        if (measurable && j > 0 && j < kArcSteps) {
            // Within the fine step that holds it, the speed taken as changing evenly.
            const double want = target * length;
            while (m + 1 < fine && ss[m + 1] < want) ++m;
            const double h = us[m + 1] - us[m], r = want - ss[m], ds = ss[m + 1] - ss[m];
            const double v0 = cubic.Speed(us[m]), v1 = cubic.Speed(us[m + 1]);
            double x = ds > 0.0 ? h * r / ds : 0.0;
            if (v0 + v1 > 0.0 && ds > 0.0) {
                const double c = 2.0 * ds / (h * (v0 + v1)), a0 = c * v0, slope = c * (v1 - v0) / h;
                const double den = a0 + std::sqrt(std::max(0.0, a0 * a0 + 2.0 * slope * r));
                if (den > 0.0) x = 2.0 * r / den;
            }
            u = us[m] + std::min(std::max(x, 0.0), h);
            ps[count] = (ss[m] + StretchLength(cubic, us[m], u)) * unit;
        } else {
            ps[count] = j == 0 ? 0.0 : 1.0;
        }
        pu[count++] = u;
    }
    while (count < kArcPoints) {  // no slowest point: the end repeated
        pu[count] = 1.0;
        ps[count++] = 1.0;
    }
    for (int k = 0; k < kArcPoints; ++k) {
        ArcPoint& point = points[k];
        point.u = static_cast<float>(pu[k]);
        point.s = static_cast<float>(ps[k]);
        point.speed = static_cast<float>(cubic.Speed(pu[k]) * unit);
        point.scale = 1.0f;
    }
    for (int k = 0; k + 1 < kArcPoints; ++k) {
        const float quadrature = ArcLength(arc, points[k].u, points[k + 1].u);
        const double scale = double(points[k + 1].s - points[k].s) / quadrature;
        if (quadrature > 0.0f && std::isfinite(scale)) points[k].scale = static_cast<float>(scale);
    }
    return length;
}

// --- smooth turning ---
//
// Each node has an angular velocity, and each segment is its first orientation turned by a
// rotation vector that is a cubic Hermite curve in the segment's progress: zero at the start, the
// short way to the next node at the end, its slopes the two nodes' angular velocities. The
// angular velocity is then the same arriving at a node as leaving it, and since a frame
// exponentiates the cubic as it is, nothing wraps or flips inside a segment.
//
// A node's angular velocity is the time-weighted mean of the rates of the segments either side
// (half the one segment's at an end, or beside a segment of no time), limited as a monotone
// spline's slopes are: none where either side turns back against it, at most kRateLimit times a
// side's rate towards its turn (so the turn along the great circle never runs back), and at most
// kSideLimit times it across. A node beside a hold (the neighbour at its orientation) therefore
// stands still, and a pan about one axis stays on its great circle. Where the track bends, the
// rate across a segment's turn takes it off the great circle: with slopes so limited the turn
// within a segment is at most 8/27 · kSideLimit · (1 + π/2) ≈ 0.38 times the shortest angle more
// than it (the Hermite basis' variation bounds the cubic's length off the line, the Jacobian at
// the far end stretches the slope across it by up to π/2, and the rotation's own length is at
// most the rotation vector's).

constexpr double kRateLimit = 1.5, kSideLimit = 0.5;

double Dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V3 Cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

// The rotation from a to b the short way, as axis times angle: in a's frame, which is b's too.
V3 TurnBetween(Q a, Q b) {
    Q r = Mul(Conj(a), b);
    if (r.w < 0.0) r = Neg(r);
    return Log(r) * 2.0;
}

// Segment i's time in seconds: the node's own time in node timing (so that an edit of one time
// leaves the rest of the track's turns as they were), the start times' step otherwise.
double TurnSpan(const CameraTrack& track, size_t i) {
    const auto& nodes = track.nodes;
    const double h = track.motion.timing == TrackTiming::Node
                         ? double(nodes[i + 1]->time)
                         : double(nodes[i + 1]->startTime) - double(nodes[i]->startTime);
    return h > 0.0 && std::isfinite(h) ? h : 0.0;
}

// A node's angular velocity, in its own frame, from the turns of the segments before and after
// it and their times (a time of zero: no segment there).
V3 NodeRate(V3 in, double hIn, V3 out, double hOut) {
    if (!(hIn > 0.0)) return hOut > 0.0 ? out * (0.5 / hOut) : V3{};
    if (!(hOut > 0.0)) return in * (0.5 / hIn);
    const V3 rateIn = in * (1.0 / hIn), rateOut = out * (1.0 / hOut);
    const V3 mean = (rateIn * hOut + rateOut * hIn) * (1.0 / (hIn + hOut));
    const double size = Length(mean);
    if (!(size > 0.0) || !std::isfinite(size)) return V3{};
    double scale = 1.0;
    for (const V3 side : {rateIn, rateOut}) {
        const double speed = Length(side);
        if (!(speed > 0.0)) return V3{};
        const V3 unit = side * (1.0 / speed);
        const double along = Dot(mean, unit);
        if (!(along > 0.0)) return V3{};  // a turn back: the node is where it stops
        scale = std::min(scale, kRateLimit * speed / size);
        const double across = Length(mean - unit * along);
        if (across > 0.0) scale = std::min(scale, kSideLimit * speed / across);
    }
    return mean * scale;
}

// The slope of the rotation vector at `turn` that gives the angular velocity `rate` (in the
// frame the rotation reaches): the inverse of SO(3)'s right Jacobian applied to it.
V3 SlopeForRate(V3 turn, V3 rate) {
    const double theta = Length(turn);
    const V3 once = Cross(turn, rate), twice = Cross(turn, once);
    // (1 - (θ/2)·cot(θ/2)) / θ², by its series near zero.
    const double half = 0.5 * theta;
    const double k = theta < 1e-3 ? 1.0 / 12.0 + theta * theta / 720.0
                                  : (1.0 - half * std::cos(half) / std::sin(half)) / (theta * theta);
    return rate + once * 0.5 + twice * k;
}

// Segment i's turn from its first orientation `from`, its turn `d` and time `h`, and the angular
// velocities of its two nodes.
void MakeTurn(const CameraTrack& track, size_t i, Q from, V3 d, double h, V3 rate0, V3 rate1, SegmentTurn& turn) {
    // An ease changes the rate at which the segment's progress runs at its ends; the slopes
    // follow it, so that the angular velocity in track time is still the node's.
    const SegmentMotion& segment = track.tables.segments[i];
    const double e0 = EaseRateAtStart(segment), e1 = EaseRateAtEnd(segment);
    const V3 m0 = rate0 * (h / (e0 > 0.0 ? e0 : 1.0));
    const V3 m1 = SlopeForRate(d, rate1 * (h / (e1 > 0.0 ? e1 : 1.0)));
    // Hermite from 0 to d with slopes m0 and m1, halved for the quaternion's exponential.
    turn.from = ToQuaternion(from);
    turn.a = ToFloat3((m0 + m1 - d * 2.0) * 0.5);
    turn.b = ToFloat3((d * 3.0 - m0 * 2.0 - m1) * 0.5);
    turn.c = ToFloat3(m0 * 0.5);
}

// Makes turns[i] for the segments i from `from` to `to` (at most the last segment). Each depends
// on its own nodes and their neighbours only, so an edit needs the few about it.
void BuildTurns(const CameraTrack& track, std::vector<SegmentTurn>& turns, size_t from, size_t to) {
    const auto& nodes = track.nodes;
    const size_t n = nodes.size();
    if (from >= to) return;
    Q q0 = ToQ(nodes[from]->orientation), q1 = ToQ(nodes[from + 1]->orientation);
    V3 d = TurnBetween(q0, q1);
    double h = TurnSpan(track, from);
    V3 rate0 = from > 0 ? NodeRate(TurnBetween(ToQ(nodes[from - 1]->orientation), q0), TurnSpan(track, from - 1), d, h)
                        : NodeRate(V3{}, 0.0, d, h);
    for (size_t i = from; i < to; ++i) {
        Q q2 = q1;
        V3 dNext;
        double hNext = 0.0;
        if (i + 2 < n) {
            q2 = ToQ(nodes[i + 2]->orientation);
            dNext = TurnBetween(q1, q2);
            hNext = TurnSpan(track, i + 1);
        }
        const V3 rate1 = NodeRate(d, h, dNext, hNext);
        MakeTurn(track, i, q0, d, h, rate0, rate1, turns[i]);
        q0 = q1;
        q1 = q2;
        d = dNext;
        h = hNext;
        rate0 = rate1;
    }
}

}  // namespace

uint32_t MotionWord(NodeEase ease, const TrackMotion& motion, size_t index) {
    uint32_t word = static_cast<uint32_t>(ease) << kEaseOption.shift;
    if (index == 0)
        for (const MotionOption& option : kTrackOptions)
            word |= static_cast<uint32_t>(option.get(motion)) << option.shift;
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
    // The easing first, then the track-wide options; a later node's are zero.
    const auto defined = [&](const MotionOption& option) {
        if (Field(word, option.shift) < option.values.size()) return true;
        problem = "motion word " + Hex(word) + " has unknown " + option.noun + " " +
                  std::to_string(Field(word, option.shift));
        return false;
    };
    if (!defined(kEaseOption)) return false;
    for (const MotionOption& option : kTrackOptions)
        if (!defined(option)) return false;
    ease = static_cast<NodeEase>(Field(word, kEaseOption.shift));
    if (index == 0)
        for (const MotionOption& option : kTrackOptions)
            option.set(motion, static_cast<int>(Field(word, option.shift)));
    return true;
}

namespace {

// From the far end's rate r to rest: the fraction covered after a fraction s of the time. The
// speed leaves at r times the mean with no jolt and comes to rest with none; up to r = 2.5 a
// quartic speed, (1 - s)²·(r·(1 + 2s) + (30 - 15r)·s²), beyond it (a far faster neighbour) a
// fall that stays above zero however fast it has to start: 1 - (1 - s)³ / (1 + (r - 3)·s).
float ToRest(float r, float s) {
    if (r <= 2.5f) {
        const float s2 = s * s, s3 = s2 * s;
        return r * (s - s3 + 0.5f * s3 * s) + (30.0f - 15.0f * r) * s3 * (0.33333334f + s * (0.2f * s - 0.5f));
    }
    const float w = 1.0f - s;
    return 1.0f - w * w * w / (1.0f + (r - 3.0f) * s);
}

}  // namespace

float EaseWeight(const SegmentMotion& segment) {
    if (segment.ease == 0) return 1.0f;
    // Rest to rest peaks at 1.875 times its mean; one end eased at r times its mean at the other.
    const float far = segment.ease == 3 ? 0.0f : segment.rate;
    return far > 1.875f ? far : 1.875f;
}

float EaseProgress(const SegmentMotion& segment, float s) {
    switch (segment.ease) {
        case 1:  // from rest: the mirror of arriving at rest
            return 1.0f - ToRest(segment.rate, 1.0f - s);
        case 2:
            return ToRest(segment.rate, s);
        case 3:  // from rest to rest
            return s * s * s * (10.0f + s * (6.0f * s - 15.0f));
        default:
            return s;
    }
}

float EaseRateAtStart(const SegmentMotion& segment) {
    return (segment.ease & 1) ? 0.0f : (segment.ease == 2 ? segment.rate : 1.0f);
}
float EaseRateAtEnd(const SegmentMotion& segment) {
    return (segment.ease & 2) ? 0.0f : (segment.ease == 1 ? segment.rate : 1.0f);
}

SegmentShape MeasureSegment(const std::vector<std::unique_ptr<CameraNode>>& nodes, size_t i, TrackCurve curve) {
    const Cubic cubic = SegmentCubic(nodes, i, curve);
    SegmentShape shape;
    shape.length = SegmentLength(cubic);
    shape.startSpeed = cubic.Speed(0.0);
    shape.endSpeed = cubic.Speed(1.0);
    return shape;
}

namespace {

using Nodes = std::vector<std::unique_ptr<CameraNode>>;

uint8_t SegmentEase(const Nodes& nodes, size_t i) {
    return static_cast<uint8_t>((EasesOut(nodes[i]->ease) ? 1 : 0) | (EasesIn(nodes[i + 1]->ease) ? 2 : 0));
}

// Segment i eased at one end only: the rate at its other end, relative to its mean, at which it
// meets the segment across that node. Comes from segments i - 1 to i + 1 alone (nodes i - 2 to
// i + 3), so that an edit makes only the rates about it again.
float FarRate(const Nodes& nodes, size_t i, const TrackMotion& motion) {
    constexpr float kAlone = 2.0f;  // no neighbour there: twice the mean, as an even track meets it
    const uint8_t ease = SegmentEase(nodes, i);
    if (ease != 1 && ease != 2) return kAlone;
    const bool farIsEnd = ease == 1;
    if (farIsEnd ? i + 2 >= nodes.size() : i == 0) return kAlone;
    const size_t j = farIsEnd ? i + 1 : i - 1;
    const uint8_t other = SegmentEase(nodes, j);
    if (other & (farIsEnd ? 1 : 2)) return 0.0f;  // the neighbour is at rest at the node
    // Even timing gives every uneased segment one speed, and an eased one its time by this rate.
    if (motion.timing == TrackTiming::Even) return kAlone;
    // Node timing: speeds at the node, in units a second, as each would pass it uneased.
    const double ti = nodes[i + 1]->time, tj = nodes[j + 1]->time;
    const double vi = SegmentCubic(nodes, i, motion.curve).Speed(farIsEnd ? 1.0 : 0.0);
    const double vj = SegmentCubic(nodes, j, motion.curve).Speed(farIsEnd ? 0.0 : 1.0);
    if (!(ti > 0.0) || !(vi > 0.0)) return kAlone;
    const double own = vi / ti, theirs = tj > 0.0 ? vj / tj : HUGE_VAL;
    // A neighbour eased at its own far end meets this one halfway between the two.
    const double speed = other != 0 ? 0.5 * (own + theirs) : theirs;
    const double rate = speed / own;
    if (!(rate >= 0.0)) return kAlone;
    return rate < kMaxEaseRate ? static_cast<float>(rate) : kMaxEaseRate;
}

// Segment i's curve and easing, as every timing and turning plays them.
void BuildSegment(const Nodes& nodes, size_t i, const TrackMotion& motion, SegmentMotion& segment, Cubic& cubic) {
    cubic = SegmentCubic(nodes, i, motion.curve);
    segment.a = ToFloat3(cubic.a);
    segment.b = ToFloat3(cubic.b);
    segment.c = ToFloat3(cubic.c);
    segment.ease = SegmentEase(nodes, i);
    segment.rate = FarRate(nodes, i, motion);
}

// Even timing: segment i's arc table and length.
void BuildArc(MotionTables& tables, size_t i, const Cubic& cubic) {
    const double length = BuildArcTable(cubic, tables.arcs[i], &tables.arc[i * kArcPoints]);
    constexpr double kMost = 3.4028234663852886e38;
    tables.segments[i].length = static_cast<float>(length < kMost ? length : kMost);
}

// `v` held `had` entries up to some place and is to hold `now` there (the caller writes them):
// the entries after it move only when the two differ.
template <typename T>
void Replace(std::vector<T>& v, size_t had, size_t now) {
    if (had > now) v.erase(v.begin() + static_cast<std::ptrdiff_t>(now), v.begin() + static_cast<std::ptrdiff_t>(had));
    if (now > had) v.insert(v.begin() + static_cast<std::ptrdiff_t>(had), now - had, T{});
}

// Smooth turning's part of UpdateMotion: the turns of the segments from `from` on, which held
// `toHad` - `from` entries there and are to hold `toNow` - `from`.
void UpdateTurns(CameraTrack& track, size_t from, size_t toHad, size_t toNow) {
    std::vector<SegmentTurn>& turns = track.tables.turns;
    Replace(turns, toHad, toNow);
    BuildTurns(track, turns, from, toNow);
}

}  // namespace

bool UpdateMotion(CameraTrack& track, size_t front, size_t back, size_t wholeAbove) {
    MotionTables& tables = track.tables;
    // Even timing with smooth turning: the turns follow the start times, which every edit shares
    // out again over the whole track.
    if (tables.motion != track.motion ||
        (track.motion.timing != TrackTiming::Node && track.motion.turn != TrackTurn::Blend) ||
        tables.eases.size() != tables.nodeCount)
        return false;
    const bool even = track.motion.timing == TrackTiming::Even;
    const auto& nodes = track.nodes;
    const size_t n = nodes.size(), had = tables.nodeCount;
    const size_t endHad = had - back, endNow = n - back;  // the nodes the edit replaced, and its own
    size_t eased = tables.eased;
    for (size_t i = front; i < endHad; ++i) eased -= tables.eases[i] != NodeEase::None ? 1 : 0;
    for (size_t i = front; i < endNow; ++i) eased += nodes[i]->ease != NodeEase::None ? 1 : 0;
    const bool smooth = track.motion.turn == TrackTurn::Smooth;
    const bool wasActive = tables.active && had >= 2 && tables.segments.size() == had - 1 &&
                           (!smooth || tables.turns.size() == had - 1) &&
                           (!even || (tables.arcs.size() == had - 1 && tables.arc.size() == (had - 1) * kArcPoints));
    const bool active = eased > 0 || track.motion != TrackMotion{};
    if (active && !wasActive && n >= 2 && n > wholeAbove) return false;
    Replace(tables.eases, endHad, endNow);
    for (size_t i = front; i < endNow; ++i) tables.eases[i] = nodes[i]->ease;
    tables.eased = eased;
    tables.active = active;
    tables.nodeCount = n;
    if (!tables.active || n < 2) {
        tables.segments.clear();
        tables.turns.clear();
        tables.arcs.clear();
        tables.arc.clear();
        return true;
    }
    Cubic cubic;
    if (!wasActive) {
        tables.segments.assign(n - 1, SegmentMotion{});
        if (even) {
            tables.arcs.assign(n - 1, SegmentArc{});
            tables.arc.assign((n - 1) * kArcPoints, ArcPoint{});
        }
        for (size_t i = 0; i + 1 < n; ++i) {
            BuildSegment(nodes, i, track.motion, tables.segments[i], cubic);
            if (even) BuildArc(tables, i, cubic);
        }
        if (smooth) {
            tables.turns.assign(n - 1, SegmentTurn{});
            BuildTurns(track, tables.turns, 0, n - 1);
        }
        return true;
    }
    // A node's curve reaches the two segments before it and the one after it, and a segment's
    // easing rate the curves of the segments on either side.
    const size_t from = front >= 3 ? front - 3 : 0;
    const size_t toHad = std::max(from, std::min(endHad + 2, had - 1)),
                 toNow = std::max(from, std::min(endNow + 2, n - 1));
    Replace(tables.segments, toHad, toNow);
    if (even) {
        Replace(tables.arcs, toHad, toNow);
        Replace(tables.arc, toHad * kArcPoints, toNow * kArcPoints);
    }
    for (size_t i = from; i < toNow; ++i) {
        BuildSegment(nodes, i, track.motion, tables.segments[i], cubic);
        if (even) BuildArc(tables, i, cubic);
    }
    // A node's turn reaches the same segments: its rate comes from its neighbours.
    if (smooth) UpdateTurns(track, from, toHad, toNow);
    return true;
}

void ShareEvenTime(CameraTrack& track) {
    const auto& nodes = track.nodes;
    const MotionTables& tables = track.tables;
    const size_t n = nodes.size();
    if (!tables.active || n < 2 || tables.segments.size() != n - 1) return;
    // An eased segment takes longer, so that it meets the others' speed.
    const auto weighted = [](const SegmentMotion& segment) {
        return std::isfinite(segment.length) ? double(segment.length) * EaseWeight(segment) : 0.0;
    };
    double weightedTotal = 0.0;
    for (const SegmentMotion& segment : tables.segments) weightedTotal += weighted(segment);
    // Each segment's time in proportion to its (eased) length; the total is the one the node
    // times give, to the float. A path of no length keeps the node times.
    const float total = nodes[n - 1]->startTime;
    if (!(weightedTotal > 0.0) || !std::isfinite(weightedTotal) || !(total > 0.0f) || !std::isfinite(total)) return;
    double sum = 0.0;
    for (size_t i = 0; i + 2 < n; ++i) {
        sum += weighted(tables.segments[i]);
        const float start = static_cast<float>(double(total) * (sum / weightedTotal));
        nodes[i + 1]->startTime = start < total ? start : total;
    }
    nodes[n - 1]->startTime = total;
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
    tables.arcs.clear();
    tables.arc.clear();
    if (!tables.active || n < 2) return;

    const bool even = track.motion.timing == TrackTiming::Even;
    tables.segments.resize(n - 1);
    if (even) {
        tables.arcs.resize(n - 1);
        tables.arc.resize((n - 1) * kArcPoints);
    }
    for (size_t i = 0; i + 1 < n; ++i) {
        Cubic cubic;
        BuildSegment(nodes, i, track.motion, tables.segments[i], cubic);
        if (even) BuildArc(tables, i, cubic);
    }
    // The turns' spans in even timing are the start times shared out by length.
    if (even) ShareEvenTime(track);
    if (track.motion.turn == TrackTurn::Smooth) {
        tables.turns.resize(n - 1);
        BuildTurns(track, tables.turns, 0, n - 1);
    }
}

}  // namespace pexaro
