// Smooth turning measured from its definition, on the poses playback evaluates at 1 kHz of track
// time: a segment between equal orientations holds them, the angular velocity is the same leaving
// a node as arriving at it, nothing snaps between samples, and a segment turns little more than the
// shortest angle between its nodes. The references are geometric (angles between orientations and
// finite differences of the sampled rotation in double), not the tables' own numbers.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "track_fixture.h"
#include "tracks/track_motion.h"

namespace pexaro {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDegree = kPi / 180.0;

struct Q {
    double x = 0, y = 0, z = 0, w = 1;
};
struct V {
    double x = 0, y = 0, z = 0;
};
V operator+(V a, V b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V operator-(V a, V b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V operator*(V a, double k) { return {a.x * k, a.y * k, a.z * k}; }
double Norm(V a) { return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z); }

Q FromFloat(const Quaternion& q) {
    const double l = std::sqrt(double(q.x) * q.x + double(q.y) * q.y + double(q.z) * q.z + double(q.w) * q.w);
    return {q.x / l, q.y / l, q.z / l, q.w / l};
}
Q Mul(Q a, Q b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}
Q Conj(Q q) { return {-q.x, -q.y, -q.z, q.w}; }
// The rotation from a to b as a vector (axis times angle, in a's frame), the short way.
V Between(Q a, Q b) {
    Q r = Mul(Conj(a), b);
    if (r.w < 0) r = {-r.x, -r.y, -r.z, -r.w};
    const double s = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z);
    if (s == 0.0) return {};
    const double angle = 2.0 * std::atan2(s, r.w);
    return V{r.x, r.y, r.z} * (angle / s);
}
double Angle(Q a, Q b) { return Norm(Between(a, b)); }
// `v` given in a's frame, in the world's.
V ToWorld(Q a, V v) {
    const Q r = Mul(Mul(a, Q{v.x, v.y, v.z, 0.0}), Conj(a));
    return {r.x, r.y, r.z};
}

Quaternion About(V axis, double degrees) {
    const double l = Norm(axis), half = degrees * kDegree / 2.0, s = std::sin(half) / l;
    return {float(axis.x * s), float(axis.y * s), float(axis.z * s), float(std::cos(half))};
}
Quaternion Times(Quaternion a, Quaternion b) {
    const Q r = Mul(FromFloat(a), FromFloat(b));
    return {float(r.x), float(r.y), float(r.z), float(r.w)};
}
// Yaw about world z, then pitch about the camera's y, then roll about its x.
Quaternion YawPitchRoll(double yaw, double pitch, double roll = 0.0) {
    return Times(Times(About({0, 0, 1}, yaw), About({0, 1, 0}, pitch)), About({1, 0, 0}, roll));
}

struct TurnCase {
    std::string what;
    std::vector<Quaternion> orientations;
    std::vector<float> times;  // each node's time; node 0's is not played
    std::vector<NodeEase> eases = {};
};

std::vector<TurnCase> Cases() {
    std::vector<TurnCase> cases;
    for (float hold : {1.0f, 2.0f, 6.5f, 10.0f}) {
        const std::string h = std::to_string(hold).substr(0, 4);
        cases.push_back({"90 degree pan in 0.5 s then a hold of " + h + " s",
                         {YawPitchRoll(0, 0), YawPitchRoll(90, 0), YawPitchRoll(90, 0)},
                         {0.0f, 0.5f, hold}});
        cases.push_back({"pan, hold of " + h + " s, pan on",
                         {YawPitchRoll(0, 0), YawPitchRoll(90, 0), YawPitchRoll(90, 0), YawPitchRoll(150, 10)},
                         {0.0f, 0.5f, hold, 1.0f}});
    }
    {
        TurnCase c{"179 degrees a node", {}, {}};
        for (int i = 0; i < 8; ++i) {
            c.orientations.push_back(YawPitchRoll(179.0 * i, 5.0 * (i % 2)));
            c.times.push_back(0.5f + 0.75f * float(i % 3));
        }
        cases.push_back(c);
    }
    {
        TurnCase c{"200 degrees a node (160 the short way)", {}, {}};
        for (int i = 0; i < 8; ++i) {
            c.orientations.push_back(YawPitchRoll(200.0 * i, 0));
            c.times.push_back(1.0f + 0.5f * float(i % 2));
        }
        cases.push_back(c);
    }
    cases.push_back({"pitch near 90 degrees",
                     {YawPitchRoll(0, 60), YawPitchRoll(30, 85), YawPitchRoll(90, 89.9), YawPitchRoll(180, 90),
                      YawPitchRoll(200, 89.5), YawPitchRoll(270, 80), YawPitchRoll(300, -89.9)},
                     {0, 1, 0.5f, 0.25f, 1, 2, 1}});
    cases.push_back({"roll through a full turn",
                     {YawPitchRoll(0, 0, 0), YawPitchRoll(10, 0, 90), YawPitchRoll(20, 5, 180),
                      YawPitchRoll(30, 0, 270), YawPitchRoll(40, 0, 360), YawPitchRoll(40, 0, 360)},
                     {0, 1, 1, 0.5f, 2, 1}});
    cases.push_back({"a cut and a zero-time node",
                     {YawPitchRoll(0, 0), YawPitchRoll(40, 0), YawPitchRoll(80, 20), YawPitchRoll(120, 0),
                      YawPitchRoll(120, 0), YawPitchRoll(200, -30)},
                     {0, 1, 0, 1, 0, 1.5f}});
    // Eased from rest at the first node, through rest at the middle one and to rest at the last:
    // the segments' far ends run at another rate, which the turn's slopes follow.
    cases.push_back({"eased at the ends and through a middle node",
                     {YawPitchRoll(0, 0), YawPitchRoll(60, 10), YawPitchRoll(120, 0), YawPitchRoll(150, -20),
                      YawPitchRoll(200, 0), YawPitchRoll(230, 10)},
                     {0, 1, 1.5f, 1, 2, 1},
                     {NodeEase::Out, NodeEase::None, NodeEase::None, NodeEase::InOut, NodeEase::None, NodeEase::In}});
    cases.push_back({"two nodes", {YawPitchRoll(0, 0), YawPitchRoll(120, 30, 10)}, {0, 2}});
    for (int holds = 0; holds < 2; ++holds) {
        std::mt19937 random(holds ? 77u : 31u);
        std::normal_distribution<double> gauss;
        std::uniform_real_distribution<double> span(0.05, 5.0);
        TurnCase c{holds ? "200 random nodes, every fourth held" : "200 random nodes, random uneven times", {}, {}};
        for (int i = 0; i < 200; ++i) {
            Quaternion q{float(gauss(random)), float(gauss(random)), float(gauss(random)), float(gauss(random))};
            if (holds && i % 4 == 3) q = c.orientations.back();
            c.orientations.push_back(q);
            c.times.push_back(float(span(random)));
        }
        cases.push_back(c);
    }
    return cases;
}

// Measured over one case.
struct Figures {
    double holdDrift = 0;    // largest angle from the held orientation in a segment between equal ones, degrees
    double rateJump = 0;     // largest jump of the angular velocity at a node turning 10 degrees a second
                             // or more, as a fraction of its rate
    double rateJumpDeg = 0;  // the same jump in degrees a second
    double jumpRateIn = 0;   // the rates either side of that node, degrees a second
    double jumpRateOut = 0;
    double excess = 0;     // largest (turn in a segment - shortest angle) / shortest angle
    double excessDeg = 0;  // largest turn beyond the shortest angle, degrees
    double endMiss = 0;    // largest angle between a segment's end and its node, degrees
    int flips = 0;         // samples that turn far more than the samples beside them
    int jumps = 0;         // nodes whose rate jumps by more than 1% and than the sampling resolves
};

constexpr double kStep = 1e-3;  // 1 kHz of track time

class SmoothTurnTest : public TrackFixture {
  protected:
    CameraTrack& Build(const TurnCase& c,
                       TrackMotion motion = {TrackTiming::Node, TrackCurve::Uniform, TrackTurn::Smooth}) {
        CameraTrack& track = Current();
        track.nodes.clear();
        for (size_t i = 0; i < c.orientations.size(); ++i)
            Push(track, {float(i), 0.5f * float(i % 3), 0}, c.orientations[i], 45.0f, c.times[i]).ease =
                i < c.eases.size() ? c.eases[i] : NodeEase::None;
        track.motion = motion;
        track.computeStartTimes();
        return track;
    }

    static Q At(const CameraTrack& track, size_t segment, double fraction) {
        return FromFloat(PoseInSegment(track, segment, static_cast<float>(fraction)).orientation);
    }

    // The angular velocity (world frame, radians a second) arriving at segment k's end or leaving
    // its start, extrapolated to the node from three steps (third order). The steps are a
    // hundredth of the segment, 1 ms at most: what the extrapolation misses stays far below 1%.
    static V EdgeRate(const CameraTrack& track, size_t k, bool atEnd) {
        const double h = double(track.nodes[k + 1]->startTime) - track.nodes[k]->startTime;
        const double step = std::min(kStep, h / 100.0), f = step / h;
        const double a = atEnd ? 1.0 : 0.0, s = atEnd ? -1.0 : 1.0;
        Q q[4];
        V rate[3];
        for (int j = 0; j < 4; ++j) q[j] = At(track, k, a + j * s * f);
        for (int j = 0; j < 3; ++j) rate[j] = ToWorld(q[j], Between(q[j], q[j + 1])) * (s / step);
        // The rates at half, one and a half and two and a half steps out, taken back to the node.
        return rate[0] * 1.875 - rate[1] * 1.25 + rate[2] * 0.375;
    }

    static Figures Measure(const CameraTrack& track) {
        Figures fig;
        const auto& nodes = track.nodes;
        const size_t n = nodes.size();
        const auto span = [&](size_t k) { return double(nodes[k + 1]->startTime) - nodes[k]->startTime; };
        for (size_t k = 0; k + 1 < n; ++k) {
            const Q from = FromFloat(nodes[k]->orientation), to = FromFloat(nodes[k + 1]->orientation);
            const double shortest = Angle(from, to), h = span(k);
            fig.endMiss = std::max(fig.endMiss, Angle(At(track, k, 1.0), to) / kDegree);
            if (!(h > 0.0)) continue;
            const bool held = shortest < 1e-6;
            // Samples from the node on at 1 ms, then the segment's end.
            std::vector<Q> samples;
            for (double t = 0.0; t < h; t += kStep) samples.push_back(At(track, k, t / h));
            samples.push_back(At(track, k, 1.0));
            double turned = 0.0;
            std::vector<double> steps;
            for (size_t j = 0; j < samples.size(); ++j) {
                if (held) fig.holdDrift = std::max(fig.holdDrift, Angle(samples[j], from) / kDegree);
                if (j > 0) {
                    steps.push_back(Angle(samples[j - 1], samples[j]));
                    turned += steps.back();
                }
            }
            // The last step is a part of one; the others are whole and their neighbours' like.
            for (size_t j = 0; j + 1 < steps.size(); ++j) {
                const double before = j > 0 ? steps[j - 1] : 0.0, after = j + 2 < steps.size() ? steps[j + 1] : 0.0;
                if (steps[j] > 2.0 * std::max(before, after) + 1e-5) ++fig.flips;
            }
            if (!held) {
                fig.excess = std::max(fig.excess, (turned - shortest) / shortest);
                fig.excessDeg = std::max(fig.excessDeg, (turned - shortest) / kDegree);
            }
        }
        // Nodes with time on both sides.
        for (size_t i = 1; i + 1 < n; ++i) {
            if (!(span(i - 1) > 0.0) || !(span(i) > 0.0)) continue;
            const V in = EdgeRate(track, i - 1, true), out = EdgeRate(track, i, false);
            const double jump = Norm(out - in), rate = std::max(Norm(in), Norm(out));
            const double relative = rate > 0.0 ? jump / rate : 0.0;
            // A float pose resolves about 1e-7 of the segment's turn: at a node where the camera
            // stops between fast segments that is up to about 0.1% of their mean rate.
            const double mean =
                std::max(Angle(FromFloat(nodes[i - 1]->orientation), FromFloat(nodes[i]->orientation)) / span(i - 1),
                         Angle(FromFloat(nodes[i]->orientation), FromFloat(nodes[i + 1]->orientation)) / span(i));
            const double resolution = 1e-3 * mean + 0.1 * kDegree;
            if (jump > 0.01 * rate && jump > resolution) ++fig.jumps;
            if (rate > 10.0 * kDegree && relative > fig.rateJump) {
                fig.rateJump = relative;
                fig.rateJumpDeg = jump / kDegree;
                fig.jumpRateIn = Norm(in) / kDegree;
                fig.jumpRateOut = Norm(out) / kDegree;
            }
        }
        return fig;
    }
};

// The stated bound on the turn between two nodes: the shortest angle, and at most this fraction of
// it more, which the rates carried through the nodes need where the track bends (none on a pan
// about one axis): 8/27 · 0.5 · (1 + π/2).
constexpr double kExcessBound = 0.381;

TEST_F(SmoothTurnTest, HoldsStayPutRatesCarryThroughNodesAndNothingSnaps) {
    // In node timing, and in even timing, where the spans come from the path's lengths.
    for (const TrackMotion motion : {TrackMotion{TrackTiming::Node, TrackCurve::Uniform, TrackTurn::Smooth},
                                     TrackMotion{TrackTiming::Even, TrackCurve::Centripetal, TrackTurn::Smooth}})
        for (const TurnCase& c : Cases()) {
            SCOPED_TRACE(c.what + (motion.timing == TrackTiming::Even ? ", even timing" : ""));
            const Figures f = Measure(Build(c, motion));
            std::printf(
                "  %-44s hold %.4f deg, rate jump %.4f%% (%.3f deg/s, %.2f to %.2f), %d jumps, %d flips, "
                "excess %.3f (%.3f deg), end %.5f deg%s\n",
                c.what.c_str(), f.holdDrift, 100.0 * f.rateJump, f.rateJumpDeg, f.jumpRateIn, f.jumpRateOut, f.jumps,
                f.flips, f.excess, f.excessDeg, f.endMiss, motion.timing == TrackTiming::Even ? " (even)" : "");
            EXPECT_LE(f.holdDrift, 0.1);
            EXPECT_EQ(f.jumps, 0) << "worst " << 100.0 * f.rateJump << "%: " << f.jumpRateIn << " to " << f.jumpRateOut
                                  << " deg/s";
            EXPECT_EQ(f.flips, 0);
            EXPECT_LE(f.excess, kExcessBound);
            EXPECT_LE(f.endMiss, 1e-3);
        }
}

TEST_F(SmoothTurnTest, APanAboutOneAxisTurnsNoFurtherThanItsNodes) {
    // Pans about z that speed up, slow down and stop: each segment on its own great circle.
    const TurnCase pan{"pan",
                       {YawPitchRoll(0, 0), YawPitchRoll(10, 0), YawPitchRoll(100, 0), YawPitchRoll(110, 0),
                        YawPitchRoll(110, 0), YawPitchRoll(270, 0), YawPitchRoll(280, 0)},
                       {0, 1, 0.5f, 3, 1, 2, 0.25f}};
    const Figures f = Measure(Build(pan));
    EXPECT_LE(f.excessDeg, 1e-3);
    EXPECT_EQ(f.jumps, 0);
}

}  // namespace
}  // namespace pexaro
