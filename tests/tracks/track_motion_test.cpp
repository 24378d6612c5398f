// The motion settings' quality figures, measured on the poses playback evaluates: even speed,
// easing to rest, the total time, progress, the centripetal curve and smooth turning.
#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "alloc_counter.h"
#include "track_fixture.h"
#include "tracks/track_motion.h"

namespace pexaro {
namespace {

// The time is kept as the float handed to the evaluator, not the double it was rounded from, so a
// speed worked out from two samples divides by the gap the evaluator really saw.
struct Sample {
    float time;
    Float3 position;
    Quaternion orientation;
};

// Each coordinate is widened before the subtraction, so the difference of two nearby floats loses
// nothing further. This matters for steps of a millisecond, where the movement is tiny beside the
// coordinates.
double Distance(Float3 a, Float3 b) {
    const double dx = double(b.x) - a.x, dy = double(b.y) - a.y, dz = double(b.z) - a.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The angle turned between two unit orientations, in radians, from the vector part of a⁻¹b
// (the cosine loses small angles to rounding).
double TurnAngle(const Quaternion& a, const Quaternion& b) {
    const double x = double(a.w) * b.x - double(a.x) * b.w - double(a.y) * b.z + double(a.z) * b.y;
    const double y = double(a.w) * b.y + double(a.x) * b.z - double(a.y) * b.w - double(a.z) * b.x;
    const double z = double(a.w) * b.z - double(a.x) * b.y + double(a.y) * b.x - double(a.z) * b.w;
    const double w = double(a.w) * b.w + double(a.x) * b.x + double(a.y) * b.y + double(a.z) * b.z;
    // The absolute value of w makes q and -q count as one orientation, so the result lies between
    // 0 and pi. A length slightly off 1 scales both arguments of atan2 alike and leaves the angle
    // as it is.
    return 2.0 * std::atan2(std::sqrt(x * x + y * y + z * z), std::fabs(w));
}

Quaternion AboutZ(double degrees) {
    // Degrees times pi over 360 is half the angle in radians, as a quaternion needs: 90 degrees
    // gives sine and cosine of 45 degrees, about 0.707 each.
    const double half = degrees * 3.14159265358979 / 360.0;
    return {0.0f, 0.0f, static_cast<float>(std::sin(half)), static_cast<float>(std::cos(half))};
}

class TrackMotionTest : public TrackFixture {
  protected:
    // Refills the fixture's current track, so a reference from an earlier Build sees its nodes
    // replaced. The times are reused in a cycle, so one value serves any number of nodes, and an
    // empty list gives 1 s each. A node's time is that of the way to it from the node before; the
    // first node's does not count towards the total.
    CameraTrack& Build(const std::vector<Float3>& points, TrackMotion motion, const std::vector<float>& times = {}) {
        CameraTrack& track = Current();
        track.nodes.clear();
        for (size_t i = 0; i < points.size(); ++i)
            Push(track, points[i], {0, 0, 0, 1}, 45.0f, times.empty() ? 1.0f : times[i % times.size()]);
        track.motion = motion;
        // Has to follow the nodes and the motion: the tests read the start times and the segment
        // tables straight afterwards, and both depend on them.
        track.computeStartTimes();
        return track;
    }

    // Poses at `rate` samples a second of track time, from 0 to the end, by playback's evaluation.
    static std::vector<Sample> Poses(const CameraTrack& track, double rate, double from = 0.0, double to = -1.0) {
        // A negative `to` stands for the last node's start time, which is only right once
        // computeStartTimes has run.
        const double end = to >= 0.0 ? to : track.nodes.back()->startTime;
        std::vector<Sample> samples;
        uint32_t segment = 0;
        // The time is summed in double and the loop stops at or before the end, so the last sample
        // can fall short of the end by up to one step.
        for (double t = from; t <= end; t += 1.0 / rate) {
            const float time = static_cast<float>(t);
            const PlaybackFrame frame = EvaluateAt(track, time, segment);
            samples.push_back({time, frame.pose.position, frame.pose.orientation});
        }
        return samples;
    }

    // Sums the lengths stored in the segment tables, so it needs a track whose tables were built
    // for its present nodes.
    static double PathLength(const CameraTrack& track) {
        double length = 0.0;
        for (const SegmentMotion& s : track.tables.segments) length += s.length;
        return length;
    }
};

// Both settings turn by Blend, which has no bearing on the speed tests: Build gives each node the
// same orientation and only positions are measured.
constexpr TrackMotion kEvenCentripetal{TrackTiming::Even, TrackCurve::Centripetal, TrackTurn::Blend};
constexpr TrackMotion kEvenUniform{TrackTiming::Even, TrackCurve::Uniform, TrackTurn::Blend};

struct EvenCase {
    const char* what;
    // A function rather than a list, so that a case's points, 100,000 of them in one case, are
    // made only when the loop reaches it.
    std::function<std::vector<Float3>()> points;
    std::vector<float> times;
    TrackMotion motion;
};

std::vector<Float3> Loop() {
    std::vector<Float3> points;
    // Runs to 12 inclusive: 13 nodes, the last at the first one's place up to rounding. Neighbours
    // are 30 degrees apart on a radius of 20, a chord of about 10.35.
    for (int i = 0; i <= 12; ++i) {
        const double a = i * 2.0 * 3.14159265358979 / 12.0;
        points.push_back({static_cast<float>(20.0 * std::cos(a)), static_cast<float>(20.0 * std::sin(a)), 0.0f});
    }
    return points;
}

// 100,000 nodes along a wide helix, spaced 1 to 10 units apart in a repeating uneven pattern.
std::vector<Float3> Long() {
    std::vector<Float3> points;
    double along = 0.0;
    for (int i = 0; i < 100000; ++i) {
        // `along` is arc length in the xy plane, so dividing by the radius of 2000 gives the
        // angle.
        const double a = along / 2000.0;
        points.push_back({static_cast<float>(2000.0 * std::cos(a)), static_cast<float>(2000.0 * std::sin(a)),
                          static_cast<float>(0.001 * along)});
        // The remainder takes each value from 0 to 12 once in 13 nodes, so the steps run 1, 2.5, 4
        // and so on, between 1 and 10 with a mean of 5.5. The largest product, 99,999 * 7919, is
        // about 792 million and still fits a 32-bit int.
        along += 1.0 + 9.0 * ((i * 7919) % 13) / 12.0;
    }
    return points;
}

TEST_F(TrackMotionTest, EvenSpeedHoldsWithinOnePercentOnEveryShapeOfTrack) {
    const std::vector<EvenCase> cases = {
        {"uneven spacing 1:10",
         [] {
             return std::vector<Float3>{{0, 0, 0}, {1, 0, 0}, {11, 0, 0}, {12, 0, 0}, {22, 0, 0}};
         },
         {1, 1, 1, 1},
         kEvenCentripetal},
        {"uneven spacing 1:10 in 3D",
         [] {
             // The four times wrap round to node 4, so the total is 3 + 1 + 0.5 + 0.2 = 4.7 s.
             // They do not match the distances, so even timing has to share the total out anew.
             return std::vector<Float3>{{0, 0, 0}, {1, 0.5f, 0}, {10, 4, 2}, {11, 4, 3}, {20, -2, 3}};
         },
         {0.2f, 3.0f, 1.0f, 0.5f},
         kEvenCentripetal},
        {"S-curve",
         [] {
             return std::vector<Float3>{{0, 0, 0}, {10, 10, 0}, {20, 0, 2}, {30, -10, 4}, {40, 0, 4}};
         },
         {1, 5, 0.5f, 2},
         kEvenUniform},
        {"S-curve, centripetal",
         [] {
             return std::vector<Float3>{{0, 0, 0}, {10, 10, 0}, {20, 0, 2}, {30, -10, 4}, {40, 0, 4}};
         },
         {1, 5, 0.5f, 2},
         kEvenCentripetal},
        {"loop", Loop, {0.5f}, kEvenUniform},
        {"zero-length segment",
         [] {
             // Nodes 1 and 2 coincide. At even speed that segment can take no time, yet node 2's 2
             // s still count in the total of 5 s. A zero distance is also where a centripetal
             // curve's knot step becomes zero.
             return std::vector<Float3>{{0, 0, 0}, {5, 0, 0}, {5, 0, 0}, {10, 3, 0}, {15, 3, 0}};
         },
         {1, 1, 2, 1},
         kEvenCentripetal},
        {"two nodes",
         [] {
             return std::vector<Float3>{{0, 0, 0}, {7, 1, 2}};
         },
         {4.0f},
         kEvenUniform},
        {"100,000 nodes", Long, {0.01f}, kEvenCentripetal},
    };
    for (const EvenCase& c : cases) {
        SCOPED_TRACE(c.what);
        CameraTrack& track = Build(c.points(), c.motion, c.times);
        const float nodeTotal = static_cast<float>(track.totalTime());  // the node times' exact sum
        // Compared exactly: summing 99,999 steps of 0.01 in float would drift visibly in the
        // longest case.
        EXPECT_EQ(track.nodes.back()->startTime, nodeTotal);            // total time kept to the float

        // With even timing this one figure, total length over total time, is what each pair of
        // samples is measured against.
        const double speed = PathLength(track) / nodeTotal;
        const std::vector<Sample> samples = Poses(track, 60.0);
        double worst = 0.0;
        // Only ever moves forward, so all samples together walk the nodes once. The longest case
        // has more nodes than samples, and one step may pass several.
        size_t next = 1;  // the first node not yet passed
        for (size_t k = 1; k < samples.size(); ++k) {
            // Along the path: through any node passed between the two samples, so that a doubled
            // node's corner does not count as a slowdown.
            double along = 0.0;
            Float3 from = samples[k - 1].position;
            for (; next < track.nodes.size() && track.nodes[next]->startTime <= samples[k].time; ++next) {
                // Only the first pair can meet such a node, one that starts at 0 together with
                // node 0; later pairs have already moved `next` beyond it.
                if (track.nodes[next]->startTime <= samples[k - 1].time) continue;
                along += Distance(from, track.nodes[next]->position);
                from = track.nodes[next]->position;
            }
            along += Distance(from, samples[k].position);
            // Near 1000 s neighbouring floats are about 0.00006 s apart, which is some 0.4% of a
            // sixtieth of a second. Dividing by a nominal 1/60 would use up much of the 1%
            // allowed.
            const double measured = along / (double(samples[k].time) - samples[k - 1].time);
            worst = std::max(worst, std::fabs(measured / speed - 1.0));
            if (k >= 2) {  // never backwards: each step goes on the way the last one went
                const Float3 a = samples[k - 2].position, b = samples[k - 1].position, e = samples[k].position;
                const double dot = (double(b.x) - a.x) * (double(e.x) - b.x) +
                                   (double(b.y) - a.y) * (double(e.y) - b.y) +
                                   (double(b.z) - a.z) * (double(e.z) - b.z);
                // Strictly greater, so standing still fails as well as turning back. The assertion
                // ends the test at the first bad sample instead of reporting thousands.
                ASSERT_GT(dot, 0.0) << "at " << samples[k].time << " s";
            }
        }
        EXPECT_LT(worst, 0.01) << "speed " << speed;
        std::printf("  %-28s speed %.4g, largest deviation %.3f%%\n", c.what, speed, 100.0 * worst);
    }
}

TEST_F(TrackMotionTest, EasedNodeComesToRestAndTheRestKeepsItsSpeed) {
    const std::vector<Float3> points = {{0, 0, 0}, {2, 0, 0}, {20, 3, 0}, {23, 3, 1}, {40, 0, 1}};
    struct Case {
        const char* what;
        TrackTiming timing;
        size_t node;
        NodeEase ease;
    };
    for (const Case c : {Case{"even, in at the last node", TrackTiming::Even, 4, NodeEase::In},
                         Case{"even, out at the first node", TrackTiming::Even, 0, NodeEase::Out},
                         Case{"even, in and out at a middle node", TrackTiming::Even, 2, NodeEase::InOut},
                         Case{"node times, in and out at a middle node", TrackTiming::Node, 2, NodeEase::InOut},
                         Case{"node times, in at the last node", TrackTiming::Node, 4, NodeEase::In}}) {
        SCOPED_TRACE(c.what);
        CameraTrack& track = Current();
        track.nodes.clear();
        for (const Float3& p : points) Push(track, p, {0, 0, 0, 1}, 45.0f, 2.0f);
        track.editNode(c.node).ease = c.ease;
        track.motion = {c.timing, TrackCurve::Centripetal, TrackTurn::Blend};
        track.computeStartTimes();
        // Five nodes of 2 s, the first not counted: easing must leave the total at 8 s.
        EXPECT_EQ(track.nodes.back()->startTime, 8.0f);

        // Speed over the last and first millisecond at the node, against the track's speed.
        double chords = 0.0;
        for (size_t i = 1; i < points.size(); ++i) chords += Distance(points[i - 1], points[i]);
        // The chords add up to about 40.7 units, so `full` is about 5.1 units a second and the
        // limit for rest about 0.05. Chords are never longer than the curve through the same
        // points, so this does not loosen the limit, and it does not rely on the tables under
        // test.
        const double at = track.nodes[c.node]->startTime, full = chords / 8.0;
        // Starts from segment 0 on each call, so the calls need not follow the order of time.
        const auto speedOver = [&](double from, double to) {
            uint32_t segment = 0;
            const Float3 a = EvaluateAt(track, static_cast<float>(from), segment).pose.position;
            const Float3 b = EvaluateAt(track, static_cast<float>(to), segment).pose.position;
            return Distance(a, b) / (to - from);
        };
        // In and InOut are checked just before the node, Out and InOut just after. This also keeps
        // the times inside the track: the last node is only eased in, the first only eased out.
        if (c.ease != NodeEase::Out) {
            EXPECT_LT(speedOver(at - 1e-3, at), 0.01 * full);
        }
        if (c.ease != NodeEase::In) {
            EXPECT_LT(speedOver(at, at + 1e-3), 0.01 * full);
        }

        if (c.timing == TrackTiming::Even) {
            // Outside the eased segments the speed is one and the same.
            std::vector<double> speeds;
            for (size_t i = 0; i + 1 < track.nodes.size(); ++i) {
                // Segment i runs from node i to node i + 1, and a non-zero ease means its speed
                // varies on purpose.
                if (track.tables.segments[i].ease != 0) continue;
                const double a = track.nodes[i]->startTime, b = track.nodes[i + 1]->startTime;
                // Each window of 0.01 s lies wholly inside one segment, so none reaches into an
                // eased neighbour.
                for (double t = a + 0.01; t + 0.01 < b; t += 0.02) speeds.push_back(speedOver(t, t + 0.01));
            }
            // The minimum and maximum below are dereferenced, which needs at least one speed.
            ASSERT_FALSE(speeds.empty());
            const auto [low, high] = std::minmax_element(speeds.begin(), speeds.end());
            EXPECT_LT(*high / *low - 1.0, 0.01);
        }
    }
}

TEST_F(TrackMotionTest, CentripetalCurveNeverBacksUpOnUnevenSpacing) {
    for (TrackCurve curve : {TrackCurve::Uniform, TrackCurve::Centripetal}) {
        CameraTrack& track =
            Build({{0, 0, 0}, {1, 0, 0}, {11, 0, 0}, {12, 0, 0}}, {TrackTiming::Node, curve, TrackTurn::Blend});
        // Both start at 0 and only record travel below 0 or backwards, so a curve that never does
        // either leaves them exactly 0, as the centripetal case demands.
        double lowest = 0.0, largestStepBack = 0.0;
        const std::vector<Sample> samples = Poses(track, 1000.0);
        for (size_t k = 1; k < samples.size(); ++k) {
            lowest = std::min(lowest, double(samples[k].position.x));
            largestStepBack = std::max(largestStepBack, double(samples[k - 1].position.x) - samples[k].position.x);
        }
        if (curve == TrackCurve::Uniform) {
            EXPECT_LT(lowest, -0.1);  // the uniform spline's overshoot, for contrast
        } else {
            EXPECT_EQ(lowest, 0.0);
            EXPECT_LE(largestStepBack, 0.0);
            EXPECT_NEAR(samples.back().position.x, 12.0f, 1e-4f);
        }
    }
}

TEST_F(TrackMotionTest, SmoothTurningKeepsItsRateAcrossNodesAndTurnsTheShortWay) {
    // Turns about z of 30, 90 and 30 degrees in 1, 2 and 0.5 s; node 2 stored with the other sign.
    CameraTrack& track = Current();
    const double angles[] = {0, 30, 120, 150};
    // Node 0's second is not used. The segments' mean rates are 30, 45 and 60 degrees a second, so
    // a turn that treats each segment alone has to change its rate at both inner nodes.
    const float times[] = {1, 1, 2, 0.5f};
    for (int i = 0; i < 4; ++i) Push(track, {float(i), 0, 0}, AboutZ(angles[i]), 45.0f, times[i]);
    const Quaternion q = track.nodes[2]->orientation;
    // The negated quaternion is the same orientation, but blending towards it as stored would go
    // 270 degrees round instead of 90.
    track.editNode(2).orientation = {-q.x, -q.y, -q.z, -q.w};
    const auto rate = [&](double from, double to) {
        uint32_t segment = 0;
        const Quaternion a = EvaluateAt(track, static_cast<float>(from), segment).pose.orientation;
        const Quaternion b = EvaluateAt(track, static_cast<float>(to), segment).pose.orientation;
        return TurnAngle(a, b) / (to - from);
    };
    for (TrackTurn turn : {TrackTurn::Blend, TrackTurn::Smooth}) {
        track.motion = {TrackTiming::Node, TrackCurve::Uniform, turn};
        track.computeStartTimes();
        double worstJump = 0.0;
        for (size_t node : {1u, 2u}) {
            const double at = track.nodes[node]->startTime;
            // The windows stay a millisecond clear of the node on either side, so neither mixes
            // the rates of two segments.
            const double before = rate(at - 2e-3, at - 1e-3), after = rate(at + 1e-3, at + 2e-3);
            worstJump = std::max(worstJump, std::fabs(after / before - 1.0));
        }
        if (turn == TrackTurn::Smooth) {
            EXPECT_LT(worstJump, 0.01);
            // Never more than the 150 degrees the nodes ask for, however the signs are stored.
            double turned = 0.0;
            const std::vector<Sample> samples = Poses(track, 240.0);
            for (size_t k = 1; k < samples.size(); ++k)
                turned += TurnAngle(samples[k - 1].orientation, samples[k].orientation);
            // Steps are added without sign, so turning back and forth would raise the sum, and one
            // segment taken the long way would make it 30 + 270 + 30 = 330.
            EXPECT_NEAR(turned * 180.0 / 3.14159265358979, 150.0, 0.5);
            uint32_t segment = 0;
            const Quaternion end = EvaluateAt(track, track.nodes.back()->startTime, segment).pose.orientation;
            EXPECT_NEAR(TurnAngle(end, AboutZ(150)), 0.0, 1e-3);
        } else {
            EXPECT_GT(worstJump, 0.2);  // the component-wise blend's stutter, for contrast
        }
    }
}

TEST_F(TrackMotionTest, EverySettingPlaysWithoutAllocatingAndEndsOnTheLastNode) {
    CameraTrack& track = Current();
    track.mode = Free;
    // The times run 1, 2, 3, 1, 2, 3 and the first is not counted, which leaves 11 s. The squares
    // in x make each gap wider than the last.
    for (int i = 0; i < 6; ++i) Push(track, {float(i * i), float(i % 2), 0}, AboutZ(20.0 * i), 45.0f + i, 1.0f + i % 3);
    track.editNode(3).ease = NodeEase::InOut;
    track.editNode(5).ease = NodeEase::In;
    track.motion = {TrackTiming::Even, TrackCurve::Centripetal, TrackTurn::Smooth};
    trackPlayer.play(cameraState);
    // Counting starts after play, so only the work of the frames is held to no allocations, not
    // the preparation.
    testing::AllocationScope counter;
    int frames = 0;
    PlaybackFrame last;
    // About 660 frames are expected; the cap ends the loop if playback never stops.
    while (trackPlayer.playing && frames < 10000) {
        last = Frame(1.0f / 60.0f);
        ++frames;
    }
    EXPECT_EQ(counter.Count(), 0u);
    EXPECT_FALSE(trackPlayer.playing);
    EXPECT_NEAR(frames / 60.0, 11.0, 0.05);  // the node times' total
    EXPECT_TRUE(last.ended);
    EXPECT_EQ(last.pose.position, track.nodes.back()->position);
}

TEST_F(TrackMotionTest, TablesOfAnotherNodeCountAreNotUsed) {
    // The tables describe three nodes and the track now has four, so reading them would go by
    // segments that no longer match.
    CameraTrack& track = Build({{0, 0, 0}, {10, 0, 0}, {11, 0, 0}}, kEvenCentripetal, {1, 1, 1});
    Push(track, {12, 0, 0});  // added after the tables were built
    uint32_t segment = 0;
    const PlaybackFrame withStale = EvaluateAt(track, 2.5f, segment);
    // Puts both evaluations on the same starting segment. The second takes the bare nodes, so it
    // cannot see the tables or the motion.
    segment = 0;
    EXPECT_EQ(withStale.pose.position, EvaluateAt(track.nodes, 2.5f, segment).pose.position);
}

}  // namespace
}  // namespace pexaro
