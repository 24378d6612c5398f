// The history's bounds: how many steps it keeps, the memory it counts and gives back.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "track_fixture.h"
#include "tracks/track_codec.h"
#include "tracks/track_history.h"
#include "tracks/track_player.h"

namespace pexaro::testing {
namespace {

// Puts the undo history through a full step count, huge tracks, scattered edits and random ones,
// and checks that the steps come back exactly and that the running byte count equals a fresh
// count. Most tests follow one path: change a track, record the edit, then undo and redo.
// noteNodes takes how many nodes at the front and at the back are untouched, and the tests call it
// by hand only where they write to the nodes directly. AddNodes appends, so the old nodes are its
// untouched front and nothing is untouched at the back.
void AddNodes(CameraTrack& track, size_t count) {
    const size_t had = track.nodes.size();
    for (size_t i = 0; i < count; ++i) {
        auto node = std::make_unique<CameraNode>();
        node->number = static_cast<int32_t>(track.nodes.size()) + 1;
        track.nodes.push_back(std::move(node));
    }
    track.noteNodes(had, 0);
}

class TrackHistoryBounds : public TrackFixture {
  protected:
    size_t CountedBytes() const { return CountHistoryBytes(trackHistory); }
};

// The history starts from the empty track, so 105 edits make 105 steps and the first five fall out
// at the limit of 100. Undoing the rest can reach no further back than five nodes, and redoing
// them returns all 105.
TEST_F(TrackHistoryBounds, KeepsTheLatestHundredStepsAndCountsTheirMemory) {
    CameraTrack& track = *trackPlayer.current();
    for (int i = 0; i < 105; ++i) {
        AddNodes(track, 1);
        ASSERT_TRUE(RecordTrackEdit(trackHistory, trackPlayer));
        EXPECT_EQ(trackHistory.bytes, CountedBytes()) << i;
    }
    EXPECT_FALSE(RecordTrackEdit(trackHistory, trackPlayer)) << "nothing changed since";
    EXPECT_EQ(trackHistory.undo.size(), kMaxHistorySteps);

    int undone = 0;
    while (UndoTrackEdit(trackHistory, trackPlayer)) ++undone;
    EXPECT_EQ(undone, 100);
    EXPECT_EQ(trackPlayer.current()->nodes.size(), 5u) << "the oldest five steps were dropped";
    EXPECT_EQ(trackHistory.bytes, CountedBytes());
    while (RedoTrackEdit(trackHistory, trackPlayer)) {
    }
    EXPECT_EQ(trackPlayer.current()->nodes.size(), 105u);
    EXPECT_EQ(trackHistory.bytes, CountedBytes());
}

TEST_F(TrackHistoryBounds, LargeTracksAreHeldToTheMemoryLimitButTheLastStepStays) {
    CameraTrack& track = *trackPlayer.current();
    // Each step changes every node of a track of several megabytes: nothing is shared, and the
    // limit, not the step count, decides.
    const size_t nodes = kMaxHistoryBytes / sizeof(CameraNode) / 6;
    // One copy of the nodes takes about a sixth of the limit, so a few whole copies fit and twelve
    // do not.
    AddNodes(track, nodes);
    RecordTrackEdit(trackHistory, trackPlayer);
    for (int i = 0; i < 12; ++i) {
        for (auto& node : track.nodes) node->fov = static_cast<float>(i + 1);
        track.noteNodes(0, 0);
        ASSERT_TRUE(RecordTrackEdit(trackHistory, trackPlayer));
        EXPECT_LE(trackHistory.bytes, kMaxHistoryBytes);
        EXPECT_EQ(trackHistory.bytes, CountedBytes());
    }
    // Thirteen steps were recorded, counting the one that added the nodes, so fewer than 12 left
    // shows that memory dropped steps long before the count of 100 could.
    EXPECT_LT(trackHistory.undo.size(), 12u);
    EXPECT_GE(trackHistory.undo.size(), 1u);
    ASSERT_TRUE(UndoTrackEdit(trackHistory, trackPlayer));
    EXPECT_EQ(trackPlayer.current()->nodes[0]->fov, 11.0f);
    EXPECT_EQ(trackPlayer.current()->nodes[nodes - 1]->fov, 11.0f);
}

// An edit of a few nodes of a long track holds those few nodes: a hundred steps of a track of
// 100,000 nodes take about one copy of it, not a hundred.
TEST_F(TrackHistoryBounds, StepsShareTheNodesTheyDidNotChange) {
    CameraTrack& track = *trackPlayer.current();
    AddNodes(track, 99000);
    RecordTrackEdit(trackHistory, trackPlayer);
    const size_t oneCopy = track.nodes.size() * sizeof(CameraNode);
    for (int i = 0; i < 100; ++i) {
        if (i % 2 == 0) {
            // The factor spreads the edits over the track. The last one, at i = 98, is node
            // 95,746, still inside the 99,000 nodes it starts with.
            track.editNode(static_cast<size_t>(i) * 977).time = static_cast<float>(i);
        } else {
            AddNodes(track, 1);
        }
        ASSERT_TRUE(RecordTrackEdit(trackHistory, trackPlayer));
    }
    EXPECT_EQ(trackHistory.undo.size(), kMaxHistorySteps);
    EXPECT_EQ(trackHistory.bytes, CountedBytes());
    EXPECT_LT(trackHistory.bytes, oneCopy + oneCopy / 4);
    while (UndoTrackEdit(trackHistory, trackPlayer)) {
    }
    // Of 101 recorded steps the first, which added the 99,000 nodes, was dropped, so undo stops
    // right after it. Node 0 is back at the time it had before the pass at i = 0 set it to 0.
    EXPECT_EQ(track.nodes.size(), 99000u);
    EXPECT_EQ(track.nodes[0]->time, 5.0f);
    EXPECT_EQ(&track, trackPlayer.current()) << "the track is brought back in place";
}

// Any mix of edits, then every step back and forth: the tracks are exactly what they were at
// that step, and the memory count stays right.
TEST_F(TrackHistoryBounds, UndoAndRedoBringBackEveryStepExactly) {
    // The fixed seed and the plain remainder give the same edits on every platform, where a
    // standard distribution could differ between libraries. pick(0) would divide by zero, so the
    // callers below pass at least one.
    std::mt19937 random(22);
    const auto pick = [&random](size_t n) { return static_cast<size_t>(random() % n); };
    const auto snapshot = [this] {
        std::vector<std::pair<std::string, std::vector<uint8_t>>> out;
        for (const auto& t : trackPlayer.tracks) out.emplace_back(t->name, EncodeTrack(*t));
        return out;
    };
    std::vector<decltype(snapshot())> steps{snapshot()};
    AddNodes(*trackPlayer.current(), 3000);
    ASSERT_TRUE(RecordTrackEdit(trackHistory, trackPlayer));
    steps.push_back(snapshot());
    for (int i = 0; i < 60; ++i) {
        CameraTrack& track = *trackPlayer.tracks[pick(trackPlayer.tracks.size())];
        auto& nodes = track.nodes;
        switch (pick(6)) {
            case 0: {  // a node in the middle
                auto node = std::make_unique<CameraNode>();
                node->number = 1000 + i;
                const size_t at = pick(nodes.size() + 1);
                nodes.insert(nodes.begin() + static_cast<std::ptrdiff_t>(at), std::move(node));
                // The size already counts the new node, so size - 1 - at is what follows it:
                // inserting at 3 into 10 nodes leaves 3 untouched in front and 7 behind.
                track.noteNodes(at, nodes.size() - 1 - at);
                break;
            }
            case 1:
                if (!nodes.empty()) track.removeNode(static_cast<uint32_t>(pick(nodes.size())));
                break;
            case 2:
                for (int k = 0; k < 3 && !nodes.empty(); ++k) track.editNode(pick(nodes.size())).position.x += 1.0f;
                break;
            case 3:
                if (nodes.size() > 1) {
                    const size_t a = pick(nodes.size()), b = pick(nodes.size());
                    std::swap(nodes[a], nodes[b]);
                    track.noteNodes(std::min(a, b), nodes.size() - 1 - std::max(a, b));
                }
                break;
            case 4:
                trackPlayer.addTrack();
                AddNodes(*trackPlayer.tracks.back(), pick(50));
                break;
            default:
                if (trackPlayer.tracks.size() > 1) {
                    trackPlayer.currentTrack = static_cast<int32_t>(pick(trackPlayer.tracks.size()));
                    trackPlayer.removeCurrentTrack();
                }
                break;
        }
        // Some passes change nothing, such as a swap of a node with itself. A snapshot is stored
        // only when a step was, which keeps steps[k] matched to the state after the k-th step.
        if (RecordTrackEdit(trackHistory, trackPlayer)) steps.push_back(snapshot());
        ASSERT_EQ(trackHistory.bytes, CountedBytes()) << i;
    }
    ASSERT_GT(steps.size(), 40u);
    // There are at most 62 snapshots, below the limit of 100 steps, so nothing was dropped and
    // undo must reach steps[0]. The last snapshot is the present state, so k starts one below it.
    for (size_t k = steps.size() - 1; k-- > 0;) {
        ASSERT_TRUE(UndoTrackEdit(trackHistory, trackPlayer));
        ASSERT_EQ(snapshot(), steps[k]) << "undo to step " << k;
        ASSERT_EQ(trackHistory.bytes, CountedBytes());
    }
    EXPECT_FALSE(UndoTrackEdit(trackHistory, trackPlayer));
    for (size_t k = 1; k < steps.size(); ++k) {
        ASSERT_TRUE(RedoTrackEdit(trackHistory, trackPlayer));
        ASSERT_EQ(snapshot(), steps[k]) << "redo to step " << k;
    }
    EXPECT_EQ(trackHistory.bytes, CountedBytes());
}

// Edits scattered all over a track cut its copy into ever more runs: past the limit the shortest
// are merged into new blocks, and every step still holds exactly its nodes.
TEST_F(TrackHistoryBounds, ScatteredEditsAreMergedAndStayExact) {
    CameraTrack& track = *trackPlayer.current();
    AddNodes(track, 2000);
    RecordTrackEdit(trackHistory, trackPlayer);
    std::vector<std::vector<uint8_t>> steps;
    size_t mostRuns = 0;
    for (int i = 0; i < 400; ++i) {
        // Steps of 7 leave gaps, so the edited nodes do not join into one run. At i = 287 the
        // index passes the 2,006 nodes there are by then and comes back to node 3, between nodes
        // edited earlier.
        track.editNode(static_cast<size_t>(i) * 7 % track.nodes.size()).fov += 1.0f;
        if (i % 50 == 0) AddNodes(track, 1);
        ASSERT_TRUE(RecordTrackEdit(trackHistory, trackPlayer));
        const SharedNodes& copy = trackHistory.latest.tracks[0].nodes;
        ASSERT_LE(copy.runs().size(), SharedNodes::kMaxRuns);
        mostRuns = std::max(mostRuns, copy.runs().size());
        ASSERT_EQ(EncodeTrack(*TrackFromCopy(trackHistory.latest.tracks[0])), EncodeTrack(track)) << i;
        steps.push_back(EncodeTrack(track));
    }
    EXPECT_EQ(mostRuns, SharedNodes::kMaxRuns) << "merged at the limit";
    // steps[k] is the state after pass k. With 400 passes and 100 kept steps, k runs from 399 down
    // to 300, and the last undo leads to steps[299].
    for (size_t k = steps.size() - 1; k + kMaxHistorySteps >= steps.size(); --k) {
        ASSERT_TRUE(UndoTrackEdit(trackHistory, trackPlayer));
        ASSERT_EQ(EncodeTrack(track), steps[k - 1]) << k;
    }
    EXPECT_EQ(trackHistory.bytes, CountedBytes());
}

TEST_F(TrackHistoryBounds, FloatsCompareByTheirBits) {
    CameraTrack& track = *trackPlayer.current();
    AddNodes(track, 1);
    track.editNode(0).time = 0.0f;
    RecordTrackEdit(trackHistory, trackPlayer);
    track.editNode(0).time = -0.0f;  // equal to 0.0f as a number, yet another file
    EXPECT_TRUE(RecordTrackEdit(trackHistory, trackPlayer));
    // Under == a NaN differs from itself, so a plain float comparison would see a change at each
    // recording and fill the history with steps that change nothing.
    track.editNode(0).gameSpeed = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE(RecordTrackEdit(trackHistory, trackPlayer));
    EXPECT_FALSE(RecordTrackEdit(trackHistory, trackPlayer)) << "a NaN equals itself here";
}

}  // namespace
}  // namespace pexaro::testing
