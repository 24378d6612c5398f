// Even speed and easing measured against a reference written from the curves' definitions: the
// uniform Catmull-Rom basis and the centripetal spline's pyramid of blends (knots a chord's
// square root apart), their arc length integrated by adaptive Simpson in double, and playback's
// poses sampled at 1 kHz of track time.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include "track_fixture.h"
#include "tracks/track_motion.h"

namespace pexaro {
namespace {

struct D3 {
    double x = 0, y = 0, z = 0;
};
D3 operator+(D3 a, D3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
D3 operator-(D3 a, D3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
D3 operator*(D3 a, double k) { return {a.x * k, a.y * k, a.z * k}; }
double Dot(D3 a, D3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double Norm(D3 a) { return std::sqrt(Dot(a, a)); }
D3 Of(Float3 p) { return {p.x, p.y, p.z}; }

// One segment of the reference curve, from p1 to p2, the end nodes doubled; held relative to
// `origin` (p1's place) so that far from the world's origin the differences keep their digits.
struct RefCurve {
    D3 origin, p0, p1, p2, p3;
    bool centripetal = false;
    double t0 = 0, t1 = 0, t2 = 0, t3 = 0;  // centripetal knots

    D3 At(double u) const { return origin + Local(u); }
    D3 Local(double u) const {
        if (!centripetal) {
            return (p1 * 2.0 + (p2 - p0) * u + (p0 * 2.0 - p1 * 5.0 + p2 * 4.0 - p3) * (u * u) +
                    (p1 * 3.0 - p0 - p2 * 3.0 + p3) * (u * u * u)) *
                   0.5;
        }
        if (t2 == t1) return p1;
        const double t = t1 + u * (t2 - t1);
        const auto lerp = [t](D3 a, D3 b, double ta, double tb) {
            return a * ((tb - t) / (tb - ta)) + b * ((t - ta) / (tb - ta));
        };
        const D3 a1 = lerp(p0, p1, t0, t1), a2 = lerp(p1, p2, t1, t2), a3 = lerp(p2, p3, t2, t3);
        return lerp(lerp(a1, a2, t0, t2), lerp(a2, a3, t1, t3), t1, t2);
    }
    // The curve is a cubic in u: its coefficients from four of its points, for the velocity.
    D3 k1, k2, k3;
    void Fit() {
        const D3 f0 = Local(0.0), f1 = Local(1.0 / 3.0), f2 = Local(2.0 / 3.0), f3 = Local(1.0);
        // Newton's divided differences on the nodes 0, 1/3, 2/3, 1.
        const D3 d1 = (f1 - f0) * 3.0, d2 = (f2 - f1) * 3.0, d3 = (f3 - f2) * 3.0;
        const D3 e1 = (d2 - d1) * 1.5, e2 = (d3 - d2) * 1.5, g = e2 - e1;
        // f0 + d1·u + e1·u(u - 1/3) + g·u(u - 1/3)(u - 2/3)
        k3 = g;
        k2 = e1 - g;
        k1 = d1 - e1 * (1.0 / 3.0) + g * (2.0 / 9.0);
    }
    D3 Velocity(double u) const { return k1 + (k2 * 2.0 + k3 * (3.0 * u)) * u; }
    double Speed(double u) const { return Norm(Velocity(u)); }
};

RefCurve Reference(const CameraTrack& track, size_t i) {
    const auto& nodes = track.nodes;
    const size_t last = nodes.size() - 1;
    RefCurve c;
    c.origin = Of(nodes[i]->position);
    c.p0 = Of(nodes[i == 0 ? 0 : i - 1]->position) - c.origin;
    c.p2 = Of(nodes[i + 1]->position) - c.origin;
    c.p3 = Of(nodes[i + 1 == last ? last : i + 2]->position) - c.origin;
    c.centripetal = track.motion.curve == TrackCurve::Centripetal;
    const double d1 = std::sqrt(Norm(c.p2 - c.p1));
    double d0 = std::sqrt(Norm(c.p1 - c.p0)), d2 = std::sqrt(Norm(c.p3 - c.p2));
    // A chord of no length (a doubled end, coincident nodes) takes the segment's own step.
    if (d0 == 0.0) d0 = d1;
    if (d2 == 0.0) d2 = d1;
    c.t1 = d0;
    c.t2 = d0 + d1;
    c.t3 = d0 + d1 + d2;
    c.Fit();
    return c;
}

double Simpson(const RefCurve& c, double a, double b, double fa, double fm, double fb, double whole, double eps,
               int depth) {
    const double m = 0.5 * (a + b), lm = 0.5 * (a + m), rm = 0.5 * (m + b);
    const double flm = c.Speed(lm), frm = c.Speed(rm);
    const double left = (m - a) / 6.0 * (fa + 4.0 * flm + fm), right = (b - m) / 6.0 * (fm + 4.0 * frm + fb);
    if (depth <= 0 || std::fabs(left + right - whole) <= 15.0 * eps)
        return left + right + (left + right - whole) / 15.0;
    return Simpson(c, a, m, fa, flm, fm, left, 0.5 * eps, depth - 1) +
           Simpson(c, m, b, fm, frm, fb, right, 0.5 * eps, depth - 1);
}

double RefLength(const RefCurve& c, double a, double b, double eps) {
    if (!(b > a)) return 0.0;
    const double fa = c.Speed(a), fm = c.Speed(0.5 * (a + b)), fb = c.Speed(b);
    return Simpson(c, a, b, fa, fm, fb, (b - a) / 6.0 * (fa + 4.0 * fm + fb), eps, 30);
}

// A segment's length and its inverse: the parameter at a given length from its start.
struct RefSegment {
    RefCurve curve;
    double length = 0.0, eps = 0.0;
    mutable std::vector<double> cumulative, scales;  // at kSteps equal steps of the parameter, once asked
    static constexpr int kSteps = 8;

    explicit RefSegment(const RefCurve& c) : curve(c) {
        eps = 1e-11 * (Norm(c.p2 - c.p1) + Norm(c.p1 - c.p0) + Norm(c.p3 - c.p2) + 1e-30);
        length = RefLength(c, 0.0, 1.0, eps);
    }
    double ParameterAt(double s) const {
        if (cumulative.empty()) {
            std::vector<double> steps;
            double sum = 0.0;
            for (int m = 0; m < kSteps; ++m) {
                steps.push_back(RefLength(curve, double(m) / kSteps, double(m + 1) / kSteps, eps / kSteps));
                sum += steps.back();
            }
            // The steps' sum and the whole differ by the quadrature's tolerance: the steps scaled.
            cumulative.push_back(0.0);
            for (double step : steps) {
                scales.push_back(sum > 0.0 ? length / sum : 1.0);
                cumulative.push_back(cumulative.back() + step * scales.back());
            }
        }
        int m = 0;
        while (m + 1 < kSteps && cumulative[m + 1] < s) ++m;
        double lo = double(m) / kSteps, hi = double(m + 1) / kSteps, u = 0.5 * (lo + hi);
        for (int it = 0; it < 200 && hi - lo > 1e-15; ++it) {
            const double f = cumulative[m] + scales[m] * RefLength(curve, double(m) / kSteps, u, eps / kSteps) - s;
            if (std::fabs(f) <= 1e-11 * length) break;
            (f < 0.0 ? lo : hi) = u;
            const double next = u - f / (scales[m] * curve.Speed(u));
            u = next > lo && next < hi ? next : 0.5 * (lo + hi);
        }
        return u;
    }
};

// What the samples show against the reference: the largest departure from the one speed, the
// smallest step along the curve against a step at that speed (below 0: backwards), and the largest
// distance from where the reference puts the camera at the sample's time, in steps.
struct EvenFigures {
    double speedError = 0.0, smallestStep = 1e30, offset = 0.0;
};

// Samples `track` at `rate` a second. Each sample's place along the reference curve: where the
// reference is at that fraction of its segment's time (by the track's start times), moved by the
// sample's distance from it along the curve. Windows that touch an eased segment are left out.
EvenFigures MeasureEven(const CameraTrack& track, double rate = 1000.0) {
    const auto& nodes = track.nodes;
    const size_t n = nodes.size();
    std::vector<RefSegment> segments;
    std::vector<double> before(1, 0.0);  // length up to each segment
    for (size_t i = 0; i + 1 < n; ++i) {
        segments.emplace_back(Reference(track, i));
        before.push_back(before.back() + segments.back().length);
    }
    const double total = nodes.back()->startTime, speed = before.back() / total, step = speed / rate;
    EvenFigures figures;
    uint32_t played = 0;
    size_t i = 0;
    double lastAlong = 0.0, lastTime = 0.0;
    bool lastEased = true;
    for (int64_t k = 0;; ++k) {
        const float time = static_cast<float>(double(k) / rate);
        if (time > nodes.back()->startTime) break;
        while (i + 2 < n && double(time) > nodes[i + 1]->startTime) ++i;
        const double start = nodes[i]->startTime, span = double(nodes[i + 1]->startTime) - start;
        const double f = span > 0.0 ? std::clamp((double(time) - start) / span, 0.0, 1.0) : 0.0;
        const RefSegment& ref = segments[i];
        const double u = ref.ParameterAt(f * ref.length);
        const D3 expected = ref.curve.At(u), velocity = ref.curve.Velocity(u);
        const D3 shown = Of(EvaluateAt(track, time, played).pose.position);
        const double vn = Norm(velocity);
        const D3 tangent = vn > 1e-9 * (ref.length + 1e-30) ? velocity * (1.0 / vn) : D3{};
        const double along = before[i] + f * ref.length + Dot(shown - expected, tangent);
        figures.offset = std::max(figures.offset, Norm(shown - expected) / step);
        const bool eased = (track.tables.active && i < track.tables.segments.size() && track.tables.segments[i].ease);
        if (k > 0 && !eased && !lastEased) {
            const double measured = (along - lastAlong) / (double(time) - lastTime);
            figures.speedError = std::max(figures.speedError, std::fabs(measured / speed - 1.0));
            figures.smallestStep = std::min(figures.smallestStep, measured / speed);
        }
        lastAlong = along;
        lastTime = time;
        lastEased = eased;
    }
    return figures;
}

class EvenSpeed : public TrackFixture {
  protected:
    CameraTrack& Build(const std::vector<Float3>& points, TrackCurve curve, float time) {
        CameraTrack& track = Current();
        track.nodes.clear();
        track.noteNodes(0, 0);
        for (const Float3& p : points) Push(track, p, {0, 0, 0, 1}, 45.0f, time);
        track.motion = {TrackTiming::Even, curve, TrackTurn::Blend};
        track.computeStartTimes();
        return track;
    }
};

// Nodes `count` long, each 0.1 to 20 units from the last in a random direction.
std::vector<Float3> RandomWalk(std::mt19937& random, size_t count) {
    std::uniform_real_distribution<double> unit(-1.0, 1.0), spacing(0.1, 20.0);
    std::vector<Float3> points;
    D3 at;
    for (size_t i = 0; i < count; ++i) {
        points.push_back({static_cast<float>(at.x), static_cast<float>(at.y), static_cast<float>(at.z)});
        D3 d{unit(random), unit(random), unit(random)};
        while (Norm(d) < 0.1 || Norm(d) > 1.0) d = {unit(random), unit(random), unit(random)};
        at = at + d * (spacing(random) / Norm(d));
    }
    return points;
}

constexpr TrackCurve kCurves[] = {TrackCurve::Uniform, TrackCurve::Centripetal};

TEST_F(EvenSpeed, HoldsOneSpeedAndNeverBacksUpOnEveryCurve) {
    struct Case {
        const char* what;
        std::vector<Float3> points;
        float time;  // each node's
    };
    const std::vector<Case> cases = {
        {"0, 1, 11, 12 along x", {{0, 0, 0}, {1, 0, 0}, {11, 0, 0}, {12, 0, 0}}, 1.0f},
        {"coincident nodes",
         {{0, 0, 0}, {5, 0, 0}, {5, 0, 0}, {10, 3, 0}, {15, 3, 0}, {15, 3, 0}, {15, 3, 0}, {20, 0, 1}},
         0.5f},
        {"two nodes", {{0, 0, 0}, {7, 1, 2}}, 4.0f},
        // There and back: the uniform curve stops dead at node 1 and turns on the spot.
        {"a cusp: there and back", {{0, 0, 0}, {10, 0, 0}, {0, 0, 0}, {0, 10, 0}}, 1.0f},
        // Nearly so: the uniform curve turns a hairpin a hundredth of a unit wide.
        {"a near cusp", {{0, 0, 0}, {10, 0, 0}, {0, 0.01f, 0}, {-10, 0.01f, 0}}, 1.0f},
    };
    for (const Case& c : cases) {
        for (TrackCurve curve : kCurves) {
            SCOPED_TRACE(std::string(c.what) + ", " + kTrackCurveNames[static_cast<int>(curve)]);
            const EvenFigures f = MeasureEven(Build(c.points, curve, c.time));
            EXPECT_LT(f.speedError, 0.005);
            EXPECT_GT(f.smallestStep, 0.0);
            EXPECT_LT(f.offset, 0.01);
            std::printf("  %-26s %-11s speed within %.4f%%, smallest step %.4f, off by %.2g steps\n", c.what,
                        kTrackCurveNames[static_cast<int>(curve)], 100.0 * f.speedError, f.smallestStep, f.offset);
        }
    }
}

TEST_F(EvenSpeed, HoldsOnRandomUnevenTracks) {
    std::mt19937 random(31);
    for (TrackCurve curve : kCurves) {
        SCOPED_TRACE(kTrackCurveNames[static_cast<int>(curve)]);
        double worst = 0.0, smallest = 1e30;
        int over = 0;
        for (int t = 0; t < 100; ++t) {
            const EvenFigures f = MeasureEven(Build(RandomWalk(random, 8), curve, 0.0625f));
            worst = std::max(worst, f.speedError);
            smallest = std::min(smallest, f.smallestStep);
            over += f.speedError > 0.005 ? 1 : 0;
        }
        EXPECT_EQ(over, 0);
        EXPECT_GT(smallest, 0.0);
        std::printf("  100 random tracks, %-11s: speed within %.4f%%, %d beyond 0.5%%, smallest step %.4f\n",
                    kTrackCurveNames[static_cast<int>(curve)], 100.0 * worst, over, smallest);
    }
}

// 100,000 nodes 0.1 to 20 units apart, ten seconds in all: a sample every thousandth of a
// second passes about ten nodes.
TEST_F(EvenSpeed, HoldsOnAHundredThousandRandomNodes) {
    std::mt19937 random(100000);
    const std::vector<Float3> points = RandomWalk(random, 100000);
    for (TrackCurve curve : kCurves) {
        SCOPED_TRACE(kTrackCurveNames[static_cast<int>(curve)]);
        const EvenFigures f = MeasureEven(Build(points, curve, 1e-4f));
        EXPECT_LT(f.speedError, 0.005);
        EXPECT_GT(f.smallestStep, 0.0);
        std::printf("  100,000 random nodes, %-11s: speed within %.4f%%, smallest step %.4f\n",
                    kTrackCurveNames[static_cast<int>(curve)], 100.0 * f.speedError, f.smallestStep);
    }
}

// Segments far longer than a float's square root (about 1.8e19): the speed arithmetic stays in
// range and the poses finite, and even.
TEST_F(EvenSpeed, HugeSegmentsGiveFinitePoses) {
    for (TrackCurve curve : kCurves) {
        SCOPED_TRACE(kTrackCurveNames[static_cast<int>(curve)]);
        CameraTrack& track = Build({{0, 0, 0}, {1e20f, 0, 0}, {1e20f, 1e20f, 0}, {3e20f, 1e20f, 1e19f}}, curve, 1.0f);
        uint32_t segment = 0;
        for (int k = 0; k <= 3000; ++k) {
            const Float3 p = EvaluateAt(track, k / 1000.0f, segment).pose.position;
            ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << k;
        }
        const EvenFigures f = MeasureEven(track);
        EXPECT_LT(f.speedError, 0.005);
        EXPECT_GT(f.smallestStep, 0.0);
    }
}

class Easing : public TrackFixture {};

// An eased end comes to rest and the other end meets the neighbouring segment's speed at the node
// (node timing keeps the eased segment's time, even timing the track's total).
TEST_F(Easing, RestsAtTheEasedEndAndMeetsTheNeighbourAtTheOther) {
    struct Case {
        const char* what;
        TrackTiming timing;
        std::vector<float> xs, times;
        std::vector<std::pair<size_t, NodeEase>> eases;
        std::vector<size_t> meets;  // the far nodes to check
    };
    const std::vector<Case> cases = {
        {"node, out at the first node", TrackTiming::Node, {0, 10, 20, 30, 40}, {1}, {{0, NodeEase::Out}}, {1}},
        {"node, in at the last node", TrackTiming::Node, {0, 10, 20, 30, 40}, {1}, {{4, NodeEase::In}}, {3}},
        {"node, in and out in the middle",
         TrackTiming::Node,
         {0, 4, 20, 23, 40},
         {1, 2, 0.5f, 1},
         {{2, NodeEase::InOut}},
         {1, 3}},
        {"node, beside a neighbour ten times as fast",
         TrackTiming::Node,
         {0, 1, 11, 21},
         {1},
         {{0, NodeEase::Out}},
         {1}},
        {"node, beside a neighbour a tenth as fast",
         TrackTiming::Node,
         {0, 10, 11, 12},
         {1},
         {{0, NodeEase::Out}},
         {1}},
        {"node, two eased segments meeting",
         TrackTiming::Node,
         {0, 10, 30},
         {1, 1, 2},
         {{0, NodeEase::Out}, {2, NodeEase::In}},
         {1}},
        {"even, out at the first node", TrackTiming::Even, {0, 2, 20, 23, 40}, {2}, {{0, NodeEase::Out}}, {1}},
        {"even, in at the last node", TrackTiming::Even, {0, 2, 20, 23, 40}, {2}, {{4, NodeEase::In}}, {3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CameraTrack& track = Current();
        track.nodes.clear();
        track.noteNodes(0, 0);
        for (size_t i = 0; i < c.xs.size(); ++i)
            Push(track, {c.xs[i], 0, 0}, {0, 0, 0, 1}, 45.0f, c.times[i % c.times.size()]);
        for (const auto& [node, ease] : c.eases) track.editNode(node).ease = ease;
        track.motion = {c.timing, TrackCurve::Centripetal, TrackTurn::Blend};
        track.computeStartTimes();
        float sum = 0.0f;
        for (size_t i = 1; i < track.nodes.size(); ++i) {
            sum += track.nodes[i]->time;
            if (c.timing == TrackTiming::Node) {
                EXPECT_EQ(track.nodes[i]->startTime, sum);  // each time kept
            }
        }
        EXPECT_EQ(track.nodes.back()->startTime, sum);
        const double mean = (c.xs.back() - c.xs.front()) / sum;
        const auto speedOver = [&](double from, double to) {
            uint32_t segment = 0;
            const float a = static_cast<float>(from), b = static_cast<float>(to);
            return std::fabs(double(EvaluateAt(track, b, segment).pose.position.x) -
                             EvaluateAt(track, a, segment).pose.position.x) /
                   (double(b) - a);
        };
        for (const auto& [node, ease] : c.eases) {
            const double at = track.nodes[node]->startTime;
            if (EasesIn(ease)) {
                EXPECT_LT(speedOver(at - 1e-3, at), 0.01 * mean);
            }
            if (EasesOut(ease)) {
                EXPECT_LT(speedOver(at, at + 1e-3), 0.01 * mean);
            }
        }
        for (size_t node : c.meets) {
            const double at = track.nodes[node]->startTime;
            const double before = speedOver(at - 5e-4, at), after = speedOver(at, at + 5e-4);
            EXPECT_NEAR(after / before, 1.0, 0.01) << "at node " << node << ": " << before << " then " << after;
            std::printf("  %-44s node %zu: %.3f then %.3f units/s\n", c.what, node, before, after);
        }
    }
}

}  // namespace
}  // namespace pexaro
