// A long track's tables built whole off the frame: the update that would build them hands the
// work to the background thread and builds nothing itself, nothing plays by tables made for
// other nodes or another motion meanwhile, and the build arrives only while it is still wanted.
#include <bit>
#include <cmath>
#include <functional>

#include "track_fixture.h"

namespace pexaro {
namespace {

constexpr TrackMotion kDefault{};
constexpr TrackMotion kEven{TrackTiming::Even, TrackCurve::Uniform, TrackTurn::Blend};
constexpr TrackMotion kEvenSmooth{TrackTiming::Even, TrackCurve::Centripetal, TrackTurn::Smooth};

class MotionBuildTest : public TrackFixture {
  protected:
    // A winding, turning track just past what is built inside the frame, its tables current.
    CameraTrack& LongTrack(size_t nodes = kMotionBuildInFrame + 500, TrackMotion motion = kDefault) {
        CameraTrack& track = Current();
        for (size_t i = 0; i < nodes; ++i) {
            const float a = 0.3f * static_cast<float>(i);
            Push(track, {3.0f * static_cast<float>(i), 8.0f * std::sin(a), 0.0f},
                 {0.0f, 0.0f, std::sin(0.4f * a), std::cos(0.4f * a)}, 45.0f, 1.0f + static_cast<float>(i % 3));
        }
        track.motion = motion;
        track.computeStartTimes();
        return track;
    }

    // The track as a synchronous whole build makes it: same start times to the bit, and the same
    // poses between nodes.
    static void ExpectAsBuiltWhole(const CameraTrack& track) {
        CameraTrack whole;
        whole.motion = track.motion;
        for (const auto& node : track.nodes) whole.nodes.push_back(std::make_unique<CameraNode>(*node));
        whole.computeStartTimes();
        ASSERT_EQ(track.tables.motion, track.motion);
        ASSERT_EQ(track.tables.nodeCount, track.nodes.size());
        for (size_t i = 0; i < track.nodes.size(); ++i) {
            ASSERT_EQ(std::bit_cast<uint32_t>(track.nodes[i]->startTime),
                      std::bit_cast<uint32_t>(whole.nodes[i]->startTime))
                << i;
            ASSERT_EQ(std::bit_cast<uint32_t>(track.nodes[i]->startRest),
                      std::bit_cast<uint32_t>(whole.nodes[i]->startRest))
                << i;
        }
        const double total = whole.totalTime();
        for (double time = 0.37; time < total; time += total / 97.0) {
            const PlaybackFrame a = track.poseAt(time), b = whole.poseAt(time);
            ASSERT_EQ(a.pose.position, b.pose.position) << time;
            ASSERT_EQ(a.pose.orientation, b.pose.orientation) << time;
        }
    }

    // What the track plays now, against the evaluation of its nodes with no tables.
    static bool PlaysWithoutTables(const CameraTrack& track) {
        const double total = StartOf(*track.nodes.back());
        for (double time = 0.5; time < total; time += total / 31.0) {
            uint32_t a = 0, b = 0;
            const PlaybackFrame played = EvaluateAt(track, time, a), plain = EvaluateAt(track.nodes, time, b);
            if (!(played.pose.position == plain.pose.position) || !(played.pose.orientation == plain.pose.orientation))
                return false;
        }
        return true;
    }

    size_t Queued() const { return platform::Sim().backgroundJobs.size(); }
};

// Each change that builds the tables whole: the frame hands one build and builds nothing; asked
// again before it ran it hands none more; the track plays without tables meanwhile; a later
// update takes the build in.
TEST_F(MotionBuildTest, AWholeBuildOfALongTrackArrivesFromTheBackgroundThread) {
    struct Case {
        const char* what;
        TrackMotion from;
        std::function<void(CameraTrack&)> change;
    };
    const Case cases[] = {
        {"even timing set", kDefault, [](CameraTrack& t) { t.motion = kEven; }},
        {"the curve set", kDefault, [](CameraTrack& t) { t.motion.curve = TrackCurve::Centripetal; }},
        {"smooth turning set", kDefault, [](CameraTrack& t) { t.motion.turn = TrackTurn::Smooth; }},
        {"even timing taken off", kEven, [](CameraTrack& t) { t.motion = kDefault; }},
        {"the first eased node", kDefault, [](CameraTrack& t) { t.editNode(700).ease = NodeEase::InOut; }},
        {"a node moved in even timing with smooth turning", kEvenSmooth,
         [](CameraTrack& t) { t.editNode(900).position.y += 2.0f; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetRecords();
        testing::ResetSimulation(sim);
        CameraTrack& track = LongTrack(kMotionBuildInFrame + 500, c.from);
        const MotionTables before = track.tables;
        c.change(track);
        track.updateStartTimes();
        EXPECT_TRUE(track.motionPending());
        EXPECT_EQ(Queued(), 1u);
        // Nothing was built in the frame: the tables are those of before, and are not played.
        EXPECT_EQ(track.tables.motion, before.motion);
        EXPECT_EQ(track.tables.segments.size(), before.segments.size());
        EXPECT_EQ(track.tables.mark, before.mark);
        EXPECT_TRUE(PlaysWithoutTables(track));
        track.updateStartTimes();
        EXPECT_EQ(Queued(), 1u);
        EXPECT_EQ(platform::RunBackgroundJobs(), 1);
        EXPECT_TRUE(track.motionPending());  // until an update takes it in
        track.updateStartTimes();
        EXPECT_FALSE(track.motionPending());
        ExpectAsBuiltWhole(track);
        EXPECT_EQ(Queued(), 0u);
    }
}

// A change made while a build is on its way, before the thread ran it or after: that build is
// dropped and one for the nodes and motion as they are now arrives.
TEST_F(MotionBuildTest, AChangeWhileABuildIsOnItsWayIsNotLost) {
    for (bool ranFirst : {false, true}) {
        for (bool nodeEdit : {false, true}) {
            SCOPED_TRACE(::testing::Message() << "ran first " << ranFirst << ", node edit " << nodeEdit);
            ResetRecords();
            testing::ResetSimulation(sim);
            CameraTrack& track = LongTrack();
            track.motion = kEven;
            track.updateStartTimes();
            ASSERT_TRUE(track.motionPending());
            if (ranFirst) platform::RunBackgroundJobs();
            if (nodeEdit)
                track.editNode(1200).time = 9.0f;
            else
                track.motion.turn = TrackTurn::Smooth;
            track.updateStartTimes();
            EXPECT_TRUE(track.motionPending());
            EXPECT_EQ(track.tables.motion, kDefault);  // the stale build was not taken in
            platform::RunBackgroundJobs();
            track.updateStartTimes();
            EXPECT_FALSE(track.motionPending());
            ExpectAsBuiltWhole(track);
        }
    }
}

// The change taken back before the build arrived (by hand or by undo): the tables of before are
// the track's again at once, and the build's result never replaces them.
TEST_F(MotionBuildTest, AChangeTakenBackKeepsTheTablesOfBefore) {
    for (bool undo : {false, true}) {
        SCOPED_TRACE(undo ? "undo" : "by hand");
        ResetRecords();
        testing::ResetSimulation(sim);
        LongTrack(kMotionBuildInFrame + 500, kEven);
        RecordTrackEdit(trackHistory, trackPlayer);
        Current().motion.timing = TrackTiming::Node;
        if (undo) RecordTrackEdit(trackHistory, trackPlayer);
        Current().updateStartTimes();
        ASSERT_TRUE(Current().motionPending());
        if (undo)
            ASSERT_TRUE(UndoTrackEdit(trackHistory, trackPlayer));
        else
            Current().motion.timing = TrackTiming::Even;
        CameraTrack& track = Current();
        track.updateStartTimes();
        // An undo puts back a copy of the nodes: their mark is new, so the tables are built again.
        if (track.motionPending()) {
            EXPECT_TRUE(PlaysWithoutTables(track));
            platform::RunBackgroundJobs();
            track.updateStartTimes();
        }
        EXPECT_FALSE(track.motionPending());
        EXPECT_EQ(track.tables.motion, kEven);
        platform::RunBackgroundJobs();
        track.updateStartTimes();
        EXPECT_EQ(track.tables.motion, kEven);
        ExpectAsBuiltWhole(track);
    }
}

// Where the thread cannot take the job, and for a track short enough, the update builds at once.
TEST_F(MotionBuildTest, AShortTrackOrNoBackgroundThreadBuildsAtOnce) {
    for (bool shortTrack : {true, false}) {
        ResetRecords();
        testing::ResetSimulation(sim);
        platform::Sim().failRunInBackground = !shortTrack;
        CameraTrack& track = LongTrack(shortTrack ? kMotionBuildInFrame : kMotionBuildInFrame + 1);
        track.motion = kEvenSmooth;
        track.updateStartTimes();
        EXPECT_FALSE(track.motionPending());
        EXPECT_EQ(Queued(), 0u);
        ExpectAsBuiltWhole(track);
    }
}

// play builds at once whatever is on its way, and the late build is dropped.
TEST_F(MotionBuildTest, PlayDoesNotWaitForTheBuild) {
    CameraTrack& track = LongTrack();
    track.motion = kEven;
    track.updateStartTimes();
    ASSERT_TRUE(track.motionPending());
    trackPlayer.play(cameraState);
    EXPECT_FALSE(track.motionPending());
    EXPECT_TRUE(trackPlayer.playing);
    ExpectAsBuiltWhole(track);
    EXPECT_FALSE(PlaysWithoutTables(track));
}

// Tables made for other nodes (the same count, edited since) or another motion are not played.
TEST_F(MotionBuildTest, TablesOfOtherNodesOrAnotherMotionAreNotPlayed) {
    for (bool nodeEdit : {false, true}) {
        ResetRecords();
        testing::ResetSimulation(sim);
        CameraTrack& track = LongTrack(40, kEven);
        ASSERT_FALSE(PlaysWithoutTables(track));
        if (nodeEdit)
            track.editNode(20).position.y += 5.0f;
        else
            track.motion.curve = TrackCurve::Centripetal;
        EXPECT_TRUE(PlaysWithoutTables(track)) << nodeEdit;
        track.updateStartTimes();
        EXPECT_FALSE(PlaysWithoutTables(track)) << nodeEdit;
        ExpectAsBuiltWhole(track);
    }
}

}  // namespace
}  // namespace pexaro
