// Motion settings wherever a track travels: JSON, share codes, the track-wide figures and edits
// of the command-line tool, and the history.
#include <cmath>
#include <string>
#include <vector>

#include "track_fixture.h"
#include "tracks/track_code.h"
#include "tracks/track_codec.h"
#include "tracks/track_edits.h"
#include "tracks/track_history.h"
#include "tracks/track_motion.h"
#include "tracks/track_text.h"

namespace pexaro {
namespace {

// Sends tracks with timing, curve, turn and easing settings through the JSON text, the share code
// and the binary encoding, and checks that they come back the same or are refused with an exact
// message. The same settings then act on path length, speed changes at nodes, retiming and
// reversing, and are undone and redone in the history. Line builds most of the tracks. A node's
// time is that of the segment leading to it, so the first node's time is not part of the run.
class MotionExchange : public TrackFixture {
  protected:
    // Nodes along x at the given places, every segment taking `times`.
    static std::unique_ptr<CameraTrack> Line(const std::vector<float>& xs, const std::vector<float>& times) {
        auto track = std::make_unique<CameraTrack>();
        track->name = "line";
        track->mode = Free;
        // The times are reused from the start when there are fewer of them than nodes: {2, 1, 3}
        // over four nodes gives 2, 1, 3 and 2. The list must not be empty, as its size is the
        // divisor.
        for (size_t i = 0; i < xs.size(); ++i)
            Push(*track, {xs[i], 0, 0}, {0, 0, 0, 1}, 45.0f, times[i % times.size()]);
        return track;
    }
};

TEST_F(MotionExchange, EverySettingSurvivesJsonCodesAndFiles) {
    auto track = Line({0, 1, 11, 12}, {2, 1, 3});
    track->motion = {TrackTiming::Even, TrackCurve::Centripetal, TrackTurn::Smooth};
    track->editNode(0).ease = NodeEase::Out;
    track->editNode(2).ease = NodeEase::InOut;
    track->editNode(3).ease = NodeEase::In;
    // A failing ASSERT_EQ leaves only this lambda, not the test, and keeps the loop from indexing
    // past the shorter list when the node counts differ.
    const auto expectSame = [&](const CameraTrack& got) {
        EXPECT_EQ(got.motion, track->motion);
        ASSERT_EQ(got.nodes.size(), track->nodes.size());
        for (size_t i = 0; i < got.nodes.size(); ++i) EXPECT_EQ(got.nodes[i]->ease, track->nodes[i]->ease) << i;
    };

    std::string text, error;
    ASSERT_TRUE(TrackToText(*track, text, error)) << error;
    EXPECT_NE(text.find("\"timing\": \"even\",\n  \"curve\": \"centripetal\",\n  \"turn\": \"smooth\",\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("\"gameSpeed\":1.0,\"ease\":\"in-out\"}"), std::string::npos) << text;
    const TrackReadResult fromText = TrackFromText(text);
    ASSERT_TRUE(fromText.track) << fromText.error;
    expectSame(*fromText.track);

    std::string code;
    ASSERT_TRUE(TrackToCode(*track, code, error)) << error;
    const TrackReadResult fromCode = TrackFromCode(code, "x");
    ASSERT_TRUE(fromCode.track) << fromCode.error;
    expectSame(*fromCode.track);

    // The offsets count 8 bytes before the first node and 48 for each node, with the motion word
    // 44 bytes into the node, lowest byte first. Node 0's word is 0x01110002, so offsets 52, 54
    // and 55 hold 02, 11 and 01. The words of nodes 1 and 2 start at 100 and 148.
    const std::vector<uint8_t> bytes = EncodeTrack(*track);
    EXPECT_EQ(bytes[8 + 44 + 2], 0x11);  // node 0: even timing, centripetal curve ...
    EXPECT_EQ(bytes[8 + 44 + 3], 0x01);  // ... smooth turning
    EXPECT_EQ(bytes[8 + 44], 0x02);      // and leaves from rest
    EXPECT_EQ(bytes[8 + 48 + 44], 0x00);
    EXPECT_EQ(bytes[8 + 2 * 48 + 44], 0x03);
    const auto decoded = DecodeTrack(bytes, "x");
    ASSERT_TRUE(decoded);
    expectSame(*decoded);
}

TEST_F(MotionExchange, DefaultsAreWrittenAsBeforeAndAbsentFieldsReadAsDefaults) {
    auto track = Line({0, 5}, {1});
    std::string text, error;
    ASSERT_TRUE(TrackToText(*track, text, error)) << error;
    for (const char* field : {"timing", "curve", "turn", "ease"})
        EXPECT_EQ(text.find(field), std::string::npos) << field << " written for a default track";
    for (size_t at = 8 + 44; at < EncodeTrack(*track).size(); at += 48)
        EXPECT_EQ(EncodeTrack(*track)[at], 0) << "a default track's words are zero";

    // Named explicitly as the defaults, the settings read the same as when left out.
    const std::string named =
        R"({"format":"pexaro-track","version":1,"name":"n","mode":"free","timing":"node","curve":"uniform",)"
        R"("turn":"blend","nodes":[{"number":1,"position":[0,0,0],"orientation":[0,0,0,1],"fov":45,"time":1,)"
        R"("gameSpeed":1,"ease":"none"}]})";
    const TrackReadResult read = TrackFromText(named);
    ASSERT_TRUE(read.track) << read.error;
    EXPECT_EQ(read.track->motion, TrackMotion{});
    EXPECT_EQ(read.track->nodes[0]->ease, NodeEase::None);
}

TEST_F(MotionExchange, UnknownSettingNamesAreRefusedByName) {
    // Both pieces are left open, head without the end of its object and node without its closing
    // brace, so that a case can add the field under test and then close them.
    const std::string head = R"({"format":"pexaro-track","version":1,"name":"n","mode":"free",)";
    const std::string node =
        R"({"number":1,"position":[0,0,0],"orientation":[0,0,0,1],"fov":45,"time":1,"gameSpeed":1)";
    const struct {
        std::string text;
        std::string error;
    } cases[] = {
        {head + R"("timing":"fast","nodes":[]})", R"("timing": "fast" is none of "node", "even")"},
        {head + R"("curve":1,"nodes":[]})", R"("curve": 1 is none of "uniform", "centripetal")"},
        {head + R"("turn":"Smooth","nodes":[]})", R"("turn": "Smooth" is none of "blend", "smooth")"},
        {head + R"("nodes":[)" + node + R"(,"ease":"both"}]})",
         R"(nodes[0]."ease": "both" is none of "none", "in", "out", "in-out")"},
        {head + R"("speed":"even","nodes":[]})", R"(unknown field "speed")"},
    };
    for (const auto& c : cases) {
        const TrackReadResult read = TrackFromText(c.text);
        EXPECT_FALSE(read.track) << c.text;
        EXPECT_EQ(read.error, c.error) << c.text;
    }
}

TEST_F(MotionExchange, MotionWordsRoundTripEveryValueAndNameWhatTheyRefuse) {
    // Every value of every option, each on its own over the defaults: in node 0's word and in the
    // JSON form.
    for (int e = 0; e < kNodeEaseCount; ++e) {
        for (const MotionOption& option : kTrackOptions) {
            for (size_t v = 0; v < option.values.size(); ++v) {
                TrackMotion motion;
                option.set(motion, static_cast<int>(v));
                const uint32_t word = MotionWord(static_cast<NodeEase>(e), motion, 0);
                // The easing sits in the lowest bits and the option's value index at the option's
                // own shift. Easing 3 with timing 1, whose shift is 16, makes 0x00010003.
                EXPECT_EQ(word, static_cast<uint32_t>(e) | static_cast<uint32_t>(v) << option.shift);
                NodeEase ease = NodeEase::None;
                TrackMotion read;
                std::string problem;
                ASSERT_TRUE(ReadMotionWord(word, 0, ease, read, problem)) << problem;
                EXPECT_EQ(ease, static_cast<NodeEase>(e));
                EXPECT_EQ(read, motion) << option.key << " " << option.values[v].word;
                // A later node carries its easing alone.
                EXPECT_EQ(MotionWord(static_cast<NodeEase>(e), motion, 3), static_cast<uint32_t>(e));

                auto track = Line({0, 1, 3}, {1});
                track->motion = motion;
                track->editNode(1).ease = static_cast<NodeEase>(e);
                std::string text, error;
                ASSERT_TRUE(TrackToText(*track, text, error)) << error;
                const TrackReadResult fromText = TrackFromText(text);
                ASSERT_TRUE(fromText.track) << fromText.error << "\n" << text;
                EXPECT_EQ(fromText.track->motion, motion) << text;
                EXPECT_EQ(fromText.track->nodes[1]->ease, static_cast<NodeEase>(e)) << text;
            }
        }
    }

    // The rows also settle which problem is named when a word has several: easing before timing,
    // and timing before curve. On a later node, 0x01100001 holds only known track-wide bits and
    // gets a message of its own, while 0x00010100 also has the unknown bit 0x100, so its timing
    // bit is listed along with that one.
    const struct {
        uint32_t word;
        size_t node;
        const char* problem;
    } refused[] = {
        {0x00000004, 0, "motion word 0x00000004 has unknown easing 4"},
        {0x00020000, 0, "motion word 0x00020000 has unknown timing 2"},
        {0x00200000, 0, "motion word 0x00200000 has unknown curve 2"},
        {0x0f000000, 0, "motion word 0x0f000000 has unknown turning 15"},
        {0x0022000f, 0, "motion word 0x0022000f has unknown easing 15"},  // the easing is named first
        {0x00220000, 0, "motion word 0x00220000 has unknown timing 2"},
        {0x00000100, 0, "motion word 0x00000100 has unknown bits 0x00000100 set (written by a newer version?)"},
        {0x10000000, 0, "motion word 0x10000000 has unknown bits 0x10000000 set (written by a newer version?)"},
        {0x01100001, 2, "motion word 0x01100001 sets track-wide settings, which only the first node holds"},
        {0x00010100, 1, "motion word 0x00010100 has unknown bits 0x00010100 set (written by a newer version?)"},
    };
    for (const auto& c : refused) {
        // Both outputs start at values other than the defaults, so a reader that cleared or partly
        // filled them before refusing the word would be noticed.
        NodeEase ease = NodeEase::Out;
        TrackMotion motion{TrackTiming::Even, TrackCurve::Centripetal, TrackTurn::Smooth};
        std::string problem;
        EXPECT_FALSE(ReadMotionWord(c.word, c.node, ease, motion, problem)) << c.problem;
        EXPECT_EQ(problem, c.problem);
        EXPECT_EQ(ease, NodeEase::Out) << "a refused word sets nothing";
        // The extra parentheses keep the macro from splitting its argument at the commas inside
        // the braces.
        EXPECT_EQ(motion, (TrackMotion{TrackTiming::Even, TrackCurve::Centripetal, TrackTurn::Smooth}));
    }
}

TEST_F(MotionExchange, PathLengthRunsAlongTheCurve) {
    // Checked against a fine polyline through the poses playback shows.
    const auto polyline = [](CameraTrack& track) {
        // This has to come first, because the total below is read from the last node's startTime.
        track.computeStartTimes();
        double length = 0.0;
        uint32_t segment = 0;
        Float3 last = track.nodes[0]->position;
        const double total = track.nodes.back()->startTime;
        for (int k = 1; k <= 200000; ++k) {
            // The product is formed in double and narrowed only at the end, so the last sample, k
            // = 200000, falls exactly on the end of the track.
            const Float3 p = EvaluateAt(track, static_cast<float>(total * k / 200000.0), segment).pose.position;
            length += std::sqrt(double(p.x - last.x) * (p.x - last.x) + double(p.y - last.y) * (p.y - last.y) +
                                double(p.z - last.z) * (p.z - last.z));
            last = p;
        }
        return length;
    };
    auto corner = Line({0, 3, 3}, {1});
    // The path turns a right angle at the second node and leaves the x axis, so y and z count
    // towards the length too.
    corner->editNode(2).position = {3, 4, 12};
    for (TrackCurve curve : {TrackCurve::Uniform, TrackCurve::Centripetal}) {
        corner->motion.curve = curve;
        const double length = TrackPathLength(*corner);
        EXPECT_NEAR(length, polyline(*corner), 1e-4 * length);
        EXPECT_GT(length, 3.0 + 12.4);  // more than the straight lines from node to node
    }
    auto even = Line({0, 10, 20, 30}, {1});  // a straight, evenly spaced line: the chords
    EXPECT_NEAR(TrackPathLength(*even), 30.0, 1e-9);
}

TEST_F(MotionExchange, LargestSpeedChangeAtANodeFollowsTheSettings) {
    // Evenly spaced, times 1, 4 and 1 s: from 10 to 2.5 units a second at the second node.
    auto track = Line({0, 10, 20, 30}, {0, 1, 4, 1});
    NodeSpeedChange change = LargestSpeedChange(*track);
    ASSERT_TRUE(change.found);
    // The third node has the same jump the other way, from 2.5 back to 10. The earlier of the two
    // is the one reported.
    EXPECT_EQ(change.node, 1u);
    EXPECT_NEAR(change.before, 10.0, 1e-9);
    EXPECT_NEAR(change.after, 2.5, 1e-9);

    // Even timing no longer takes the pace from each node's own time, so the times 1, 4 and 1 stop
    // causing a jump.
    track->motion.timing = TrackTiming::Even;
    change = LargestSpeedChange(*track);
    EXPECT_NEAR(change.after - change.before, 0.0, 1e-6);

    // Node timing alone would bring the jump back, but both inner nodes now ease in and out, so
    // the speed is 0 on either side of them.
    track->motion.timing = TrackTiming::Node;
    track->editNode(1).ease = NodeEase::InOut;
    track->editNode(2).ease = NodeEase::InOut;
    change = LargestSpeedChange(*track);
    EXPECT_EQ(change.before, 0.0);
    EXPECT_EQ(change.after, 0.0);

    // With two nodes there is none in between at which the speed could change.
    EXPECT_FALSE(LargestSpeedChange(*Line({0, 10}, {1})).found);
}

TEST_F(MotionExchange, RetimeEvenSharesTheTotalByLengthAlongTheCurve) {
    auto track = Line({0, 1, 11, 12}, {9, 1, 1, 1});
    track->motion.curve = TrackCurve::Centripetal;
    std::string error;
    // The segments are 1, 10 and 1 long, so the total of 3 s is shared out as 0.25, 2.5 and 0.25
    // s. The 9 s of the first node stay out of the total, since no segment leads to it.
    ASSERT_TRUE(RetimeEven(*track, error)) << error;
    EXPECT_EQ(track->nodes[0]->time, 9.0f) << "the first node's own time is not travelled";
    EXPECT_EQ(TrackTotalTime(*track), 3.0);
    EXPECT_EQ(track->motion.timing, TrackTiming::Node) << "the settings stay as they were";
    EXPECT_NEAR(track->nodes[2]->time / track->nodes[1]->time, 10.0, 1e-5);
    EXPECT_NEAR(track->nodes[3]->time, track->nodes[1]->time, 1e-6);

    auto one = Line({0}, {1});
    EXPECT_FALSE(RetimeEven(*one, error));
    EXPECT_EQ(error, "the track has no running time to share out (it needs two nodes and a total time above 0)");
    // This track has a running time of 2 s but its nodes share one place, so it gets past the
    // first refusal and meets the second. Its times must be left alone.
    auto still = Line({4, 4, 4}, {1});
    EXPECT_FALSE(RetimeEven(*still, error));
    EXPECT_EQ(error, "the path has no length to share the time over");
    EXPECT_EQ(still->nodes[1]->time, 1.0f);
}

TEST_F(MotionExchange, ReversingSwapsEasingInAndOut) {
    auto track = Line({0, 1, 2}, {1});
    track->editNode(0).ease = NodeEase::Out;
    track->editNode(1).ease = NodeEase::InOut;
    track->editNode(2).ease = NodeEase::In;
    track->motion.timing = TrackTiming::Even;
    ReverseTrack(*track);
    EXPECT_EQ(track->nodes[0]->ease, NodeEase::Out);  // was the last node, arriving at rest
    EXPECT_EQ(track->nodes[1]->ease, NodeEase::InOut);
    EXPECT_EQ(track->nodes[2]->ease, NodeEase::In);
    EXPECT_EQ(track->motion.timing, TrackTiming::Even);
    // Out, in-out, in reads the same once it is reversed and swapped, so the first round cannot
    // tell a reversal from none at all. A last node without easing breaks the symmetry: None has
    // to arrive at the front, and the first node's Out has to arrive at the back as In.
    track->editNode(2).ease = NodeEase::None;
    ReverseTrack(*track);
    EXPECT_EQ(track->nodes[0]->ease, NodeEase::None);
    EXPECT_EQ(track->nodes[2]->ease, NodeEase::In);
}

TEST_F(MotionExchange, EachSettingIsOneUndoableStep) {
    CameraTrack& track = Current();
    Push(track, {0, 0, 0});
    Push(track, {5, 0, 0});
    ASSERT_TRUE(RecordTrackEdit(trackHistory, trackPlayer));
    track.editNode(1).ease = NodeEase::In;
    EXPECT_TRUE(RecordTrackEdit(trackHistory, trackPlayer));
    // This changes the track itself and no node, and noteNodes is not called, yet the recording
    // must still see a change.
    Current().motion.curve = TrackCurve::Centripetal;
    EXPECT_TRUE(RecordTrackEdit(trackHistory, trackPlayer));
    EXPECT_FALSE(RecordTrackEdit(trackHistory, trackPlayer)) << "nothing changed since";

    // Undo takes the newest step first, so the curve goes back while the easing from the step
    // before it is still set.
    ASSERT_TRUE(UndoTrackEdit(trackHistory, trackPlayer));
    EXPECT_EQ(Current().motion.curve, TrackCurve::Uniform);
    EXPECT_EQ(Current().nodes[1]->ease, NodeEase::In);
    ASSERT_TRUE(UndoTrackEdit(trackHistory, trackPlayer));
    EXPECT_EQ(Current().nodes[1]->ease, NodeEase::None);
    ASSERT_TRUE(RedoTrackEdit(trackHistory, trackPlayer));
    ASSERT_TRUE(RedoTrackEdit(trackHistory, trackPlayer));
    EXPECT_EQ(Current().motion.curve, TrackCurve::Centripetal);
}

}  // namespace
}  // namespace pexaro
