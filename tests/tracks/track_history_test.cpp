// The history's bounds: how many steps it keeps, the memory it counts and gives back.
#include <gtest/gtest.h>

#include <limits>

#include "app/tool_state.h"
#include "tracks/track_history.h"
#include "tracks/track_player.h"

namespace pexaro::testing {
namespace {

// Recounts both stacks from scratch, so a test can see whether the running total in
// trackHistory.bytes has drifted after a record, a dropped step, an undo or a redo.
size_t CountedBytes() {
    size_t bytes = 0;
    for (const TracksCopy& step : trackHistory.undo) bytes += CopyBytes(step);
    for (const TracksCopy& step : trackHistory.redo) bytes += CopyBytes(step);
    return bytes;
}

// Nodes go straight into the list, numbered by their place, with nodeCounter left alone. Nothing
// enters the history until the caller runs RecordTrackEdit.
void AddNodes(CameraTrack& track, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        auto node = std::make_unique<CameraNode>();
        node->number = static_cast<int32_t>(track.nodes.size()) + 1;
        track.nodes.push_back(std::move(node));
    }
}

// The history and the player are globals, so the state is reset on both sides of a test: steps
// left here would otherwise count in the next one.
class TrackHistoryBounds : public ::testing::Test {
  protected:
    void SetUp() override { ResetToolState(); }
    void TearDown() override { ResetToolState(); }
};

TEST_F(TrackHistoryBounds, KeepsTheLatestHundredStepsAndCountsTheirMemory) {
    CameraTrack& track = *trackPlayer.current();
    // One step per added node, five more than the history is expected to hold.
    for (int i = 0; i < 105; ++i) {
        AddNodes(track, 1);
        ASSERT_TRUE(RecordTrackEdit());
        EXPECT_EQ(trackHistory.bytes, CountedBytes()) << i;
    }
    EXPECT_FALSE(RecordTrackEdit()) << "nothing changed since";
    EXPECT_EQ(trackHistory.undo.size(), kMaxHistorySteps);

    // Each undo takes back one node, so 100 undos lead from 105 nodes to 5.
    int undone = 0;
    while (UndoTrackEdit()) ++undone;
    EXPECT_EQ(undone, 100);
    EXPECT_EQ(trackPlayer.current()->nodes.size(), 5u) << "the oldest five steps were dropped";
    EXPECT_EQ(trackHistory.bytes, CountedBytes());
    while (RedoTrackEdit()) {
    }
    EXPECT_EQ(trackPlayer.current()->nodes.size(), 105u);
    EXPECT_EQ(trackHistory.bytes, CountedBytes());
}

TEST_F(TrackHistoryBounds, LargeTracksAreHeldToTheMemoryLimitButTheLastStepStays) {
    CameraTrack& track = *trackPlayer.current();
    // Each copy of this track is several megabytes: the limit, not the step count, decides.
    const size_t nodes = kMaxHistoryBytes / sizeof(CameraNode) / 6;
    // The nodes of one copy take about a sixth of the limit, so twelve further edits would need
    // about twice the limit and old steps have to go.
    AddNodes(track, nodes);
    RecordTrackEdit();
    for (int i = 0; i < 12; ++i) {
        // A new value on each pass, 1 to 12, or RecordTrackEdit would find nothing changed and
        // return false.
        track.nodes[0]->fov = static_cast<float>(i + 1);
        ASSERT_TRUE(RecordTrackEdit());
        EXPECT_LE(trackHistory.bytes, kMaxHistoryBytes);
        EXPECT_EQ(trackHistory.bytes, CountedBytes());
    }
    EXPECT_LT(trackHistory.undo.size(), 12u);
    EXPECT_GE(trackHistory.undo.size(), 1u);
    ASSERT_TRUE(UndoTrackEdit());
    // The last edit set 12, so one undo must give 11, however many older steps were dropped.
    EXPECT_EQ(trackPlayer.current()->nodes[0]->fov, 11.0f);
}

TEST_F(TrackHistoryBounds, FloatsCompareByTheirBits) {
    CameraTrack& track = *trackPlayer.current();
    AddNodes(track, 1);
    track.nodes[0]->time = 0.0f;
    RecordTrackEdit();
    track.nodes[0]->time = -0.0f;  // equal to 0.0f as a number, yet another file
    EXPECT_TRUE(RecordTrackEdit());
    // Compared with ==, a NaN differs from itself, and an untouched track would count as edited on
    // every call. By bits, the second call below finds nothing new.
    track.nodes[0]->gameSpeed = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE(RecordTrackEdit());
    EXPECT_FALSE(RecordTrackEdit()) << "a NaN equals itself here";
}

}  // namespace
}  // namespace pexaro::testing
