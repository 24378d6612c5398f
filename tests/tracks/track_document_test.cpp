// The track document's one way in: each edit makes its change, tells which nodes it touched and
// leaves at most one undo step; a typed field's edits are one step once it is left.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "track_fixture.h"
#include "tracks/track_document.h"
#include "tracks/track_history.h"

namespace pexaro::testing {
namespace {

// What an undo must bring back, compared field by field (floats by value is enough here: the
// edits write whole new values).
struct Shape {
    // The three lists run in parallel, one entry per track in the player's order, so an added,
    // removed or reordered track shows up as well as an edited one.
    std::vector<std::string> names;
    // Number and ease are turned into floats so that the seven values fit one array. Position z
    // and the orientation are left out, so an edit that moved only those would look like no change
    // here.
    std::vector<std::vector<std::array<float, 7>>> nodes;  // number, time, speed, ease, x, y, fov
    std::vector<TrackMotion> motions;
    // The chosen track is part of the shape, so an undo that restores the nodes but leaves another
    // track current fails the comparison.
    int32_t current = -1;
    // The defaulted operator compares member by member and also gives the != that EXPECT_NE needs.
    // A field added to the struct joins the comparison without more code.
    bool operator==(const Shape&) const = default;
};

// Copies values and keeps no pointers into the player, so a shape taken before an edit can still
// be compared after that edit has freed or replaced nodes.
Shape ShapeOf(const TrackPlayer& player) {
    Shape shape;
    for (const auto& track : player.tracks) {
        shape.names.push_back(track->name);
        shape.motions.push_back(track->motion);
        // A track without nodes still gets its empty list here, which keeps this list in step with
        // names and motions.
        auto& nodes = shape.nodes.emplace_back();
        for (const auto& n : track->nodes) {
            nodes.push_back(
                {float(n->number), n->time, n->gameSpeed, float(n->ease), n->position.x, n->position.y, n->fov});
        }
    }
    shape.current = player.currentTrack;
    return shape;
}

// Starts from ten nodes on one track whose x equals their index, so a removal or a swap of two
// nodes is visible in the shape.
class TrackDocumentTest : public TrackFixture {
  protected:
    void SetUp() override {
        TrackFixture::SetUp();
        for (int i = 0; i < 10; ++i) Push(Current(), {float(i), 0.0f, 0.0f});
        // The order counts: the ten nodes are noted and recorded first, and only then is the undo
        // list emptied. The tests can then count steps from zero, and no undo reaches back past
        // the ten nodes.
        Current().noteNodes(0, 0);
        (void)RecordTrackEdit(trackHistory, trackPlayer);  // the ten nodes are the start
        trackHistory.undo.clear();
    }

  public:
    // Aims at track 0, the one SetUp fills. The default node of -1 stands for no node, which suits
    // edits of the whole track such as its motion or name.
    static TrackEdit Edit(TrackEditKind kind, int32_t node = -1) { return TrackEdit::Of(kind, 0, node); }
};

// Takes each case through apply, undo and redo, and compares whole shapes at each stop, so a side
// effect on another node or track is caught too.
TEST_F(TrackDocumentTest, EachEditIsOneStepThatUndoTakesBackAndReportsTheNodesItTouched) {
    struct Case {
        const char* what;
        // A function rather than a finished edit, so the edit is built when its case runs, after
        // SetUp has made the document afresh.
        std::function<TrackEdit(TrackDocumentTest&)> edit;
        NodeChange touched;  // of the current track (any: the list or the current track changed)
    };
    // Builds the builder for one field of node 4. The captures are by value because the returned
    // function outlives these parameters. Time and game speed are given through value and ease
    // through choice, and the cases leave the other at 0.
    const auto field = [](NodeField f, float value, int32_t choice) {
        return [=](TrackDocumentTest& t) {
            TrackEdit e = t.Edit(TrackEditKind::SetNodeField, 4);
            e.field = f;
            e.value = value;
            e.choice = choice;
            return e;
        };
    };
    // The two numbers count the nodes left alone at the front and at the back. Of ten nodes,
    // removing node 4 leaves 0 to 3 and 5 to 9, so 4 and 5. Swapping it with node 3 leaves 3 and
    // 5, and swapping it with node 5 leaves 4 and 4.
    const Case cases[] = {
        {"remove node 4", [](TrackDocumentTest& t) { return t.Edit(TrackEditKind::RemoveNode, 4); }, {true, 4, 5}},
        {"move node 4 up", [](TrackDocumentTest& t) { return t.Edit(TrackEditKind::MoveNodeUp, 4); }, {true, 3, 5}},
        {"move node 4 down", [](TrackDocumentTest& t) { return t.Edit(TrackEditKind::MoveNodeDown, 4); }, {true, 4, 4}},
        {"node time", field(NodeField::Time, 2.5f, 0), {true, 4, 5}},
        {"node game speed", field(NodeField::GameSpeed, 0.5f, 0), {true, 4, 5}},
        {"node ease", field(NodeField::Ease, 0.0f, static_cast<int32_t>(NodeEase::InOut)), {true, 4, 5}},
        {"node pose (EDIT)",
         [](TrackDocumentTest& t) {
             TrackEdit e = t.Edit(TrackEditKind::SetNodePose, 4);
             // Only x and y of this position reach the shape, so at least one of them has to
             // differ from node 4's own (4, 0).
             e.position = {7.0f, 8.0f, 9.0f};
             e.value = 60.0f;
             return e;
         },
         {true, 4, 5}},
        {"motion: even timing",
         [](TrackDocumentTest& t) {
             TrackEdit e = t.Edit(TrackEditKind::SetMotion);
             e.motion = MotionChoice::Timing;
             // The value has to differ from the timing a new track starts with, or the edit would
             // change nothing and leave no step.
             e.choice = static_cast<int32_t>(TrackTiming::Even);
             return e;
         },
         {false, 0, 0}},
        {"name",
         [](TrackDocumentTest& t) {
             TrackEdit e = t.Edit(TrackEditKind::NameTrack);
             // The name is a fixed array inside the edit. snprintf cuts a longer text to its size
             // and still ends it with a zero.
             std::snprintf(e.name, sizeof e.name, "%s", "Renamed");
             return e;
         },
         {false, 0, 0}},
        {"add track", [](TrackDocumentTest&) { return TrackEdit::Of(TrackEditKind::AddTrack); }, {}},
        {"remove track", [](TrackDocumentTest&) { return TrackEdit::Of(TrackEditKind::RemoveTrack); }, {}},
        {"adopt track",
         [](TrackDocumentTest&) {
             TrackEdit e = TrackEdit::Of(TrackEditKind::AdoptTrack);
             e.adopted = std::make_unique<CameraTrack>();
             e.adopted->name = "Adopted";
             return e;
         },
         {}},
    };
    for (const Case& c : cases) {
        // The framework calls SetUp once per test, not per case. Without this call the steps of
        // earlier cases would pile up and the undo count of 1 would fail from the second case on.
        SetUp();
        const Shape before = ShapeOf(trackPlayer);
        const EditResult result = Apply(trackDocument, c.edit(*this));
        EXPECT_TRUE(result.changed) << c.what;
        EXPECT_TRUE(result.recorded) << c.what;
        EXPECT_NE(ShapeOf(trackPlayer), before) << c.what;
        EXPECT_EQ(trackHistory.undo.size(), 1u) << c.what;
        EXPECT_EQ(result.nodes.any, c.touched.any) << c.what;
        // The two counts are compared only when both sides report touched nodes. A mismatch in the
        // flag itself has already failed on the line above.
        if (c.touched.any && result.nodes.any) {
            EXPECT_EQ(result.nodes.front, c.touched.front) << c.what;
            EXPECT_EQ(result.nodes.back, c.touched.back) << c.what;
        }
        const Shape after = ShapeOf(trackPlayer);
        // An assertion, because the redo below has nothing to bring back if the undo did not
        // happen.
        ASSERT_TRUE(Apply(trackDocument, TrackEdit::Of(TrackEditKind::Undo)).changed) << c.what;
        EXPECT_EQ(ShapeOf(trackPlayer), before) << c.what;
        ASSERT_TRUE(Apply(trackDocument, TrackEdit::Of(TrackEditKind::Redo)).changed) << c.what;
        EXPECT_EQ(ShapeOf(trackPlayer), after) << c.what;
        EXPECT_EQ(trackHistory.undo.size(), 1u) << c.what << ": undo and redo record no step of their own";
    }
}

// The edits run one after another on the same document. As none may change anything, their order
// does not matter and one comparison at the end covers them together.
TEST_F(TrackDocumentTest, AnEditThatChangesNothingOrNamesNoNodeLeavesNoStep) {
    const Shape before = ShapeOf(trackPlayer);
    // The field is left at its default, and the value written is the node's present time. A valid
    // edit that brings no new value must count as no change.
    TrackEdit same = Edit(TrackEditKind::SetNodeField, 2);
    same.value = trackPlayer.current()->nodes[2]->time;
    std::vector<TrackEdit> edits;
    edits.push_back(std::move(same));
    edits.push_back(Edit(TrackEditKind::MoveNodeUp, 0));                // already first
    edits.push_back(Edit(TrackEditKind::MoveNodeDown, 9));              // already last
    edits.push_back(Edit(TrackEditKind::RemoveNode, 10));               // past the end
    edits.push_back(Edit(TrackEditKind::RemoveNode, -1));               // nothing selected
    edits.push_back(TrackEdit::Of(TrackEditKind::SetNodeField, 3, 0));  // no such track
    TrackEdit badEase = Edit(TrackEditKind::SetNodeField, 1);
    badEase.field = NodeField::Ease;
    // The count is one past the last ease, and the -1 for the curve below is one before the first,
    // so the choices are tried beyond both ends of a range.
    badEase.choice = kNodeEaseCount;  // no such value
    edits.push_back(std::move(badEase));
    TrackEdit badCurve = Edit(TrackEditKind::SetMotion);
    badCurve.motion = MotionChoice::Curve;
    badCurve.choice = -1;
    edits.push_back(std::move(badCurve));
    edits.push_back(TrackEdit::Of(TrackEditKind::AdoptTrack));   // no track to adopt
    edits.push_back(TrackEdit::Of(TrackEditKind::Undo));         // nothing to undo
    edits.push_back(TrackEdit::Of(TrackEditKind::CommitField));  // no field open
    for (size_t i = 0; i < edits.size(); ++i) {
        const EditResult result = Apply(trackDocument, std::move(edits[i]));
        EXPECT_FALSE(result.changed) << i;
        EXPECT_FALSE(result.recorded) << i;
    }
    EXPECT_EQ(ShapeOf(trackPlayer), before);
    EXPECT_TRUE(trackHistory.undo.empty());
}

TEST_F(TrackDocumentTest, ATypedFieldIsOneStepWhenLeftAndAnyOtherEditClosesItFirst) {
    // Read before the first keystroke, since the undo has to come back to this value and not to 1
    // or 12, which were typed on the way.
    const float was = trackPlayer.current()->nodes[3]->time;
    for (float typed : {1.0f, 12.0f, 12.5f}) {
        TrackEdit e = Edit(TrackEditKind::SetNodeField, 3);
        e.value = typed;
        // Held means the field still has the typing in it. The node takes the value at once, while
        // the step waits for CommitField or for another edit.
        e.held = true;
        const EditResult result = Apply(trackDocument, std::move(e));
        EXPECT_FALSE(result.recorded) << "the field is still held";
        EXPECT_EQ(trackPlayer.current()->nodes[3]->time, typed) << "yet the node shows what is typed";
    }
    EXPECT_TRUE(trackDocument.fieldOpen);
    EXPECT_TRUE(trackHistory.undo.empty());
    EXPECT_TRUE(Apply(trackDocument, TrackEdit::Of(TrackEditKind::CommitField)).recorded);
    EXPECT_FALSE(trackDocument.fieldOpen);
    EXPECT_EQ(trackHistory.undo.size(), 1u) << "three values typed, one step";
    ASSERT_TRUE(Apply(trackDocument, TrackEdit::Of(TrackEditKind::Undo)).changed);
    EXPECT_EQ(trackPlayer.current()->nodes[3]->time, was) << "back to before the field was entered";

    // Typing, then a button before the field is let go: the typed value is a step of its own.
    TrackEdit typed = Edit(TrackEditKind::SetNodeField, 3);
    typed.value = 9.0f;
    typed.held = true;
    (void)Apply(trackDocument, std::move(typed));
    (void)Apply(trackDocument, Edit(TrackEditKind::RemoveNode, 0));
    // The undo above left the list empty, so both steps are new: the typed 9.0, closed by the
    // removal, and then the removal itself.
    EXPECT_EQ(trackHistory.undo.size(), 2u);
    EXPECT_FALSE(trackDocument.fieldOpen);
    (void)Apply(trackDocument, TrackEdit::Of(TrackEditKind::Undo));
    // Once node 0 is back, index 3 is the typed node again, so the next line reads the right one.
    EXPECT_EQ(trackPlayer.current()->nodes.size(), 10u) << "the removal went first";
    EXPECT_EQ(trackPlayer.current()->nodes[3]->time, 9.0f) << "the typed value stays";
}

TEST_F(TrackDocumentTest, WhileATrackPlaysTheTracksTakeNoEdits) {
    trackPlayer.play(cameraState);
    ASSERT_TRUE(trackPlayer.playing);
    const Shape before = ShapeOf(trackPlayer);
    // Node 5 of the ten could be removed or moved up at any other time, so those edits are refused
    // for the playing alone.
    for (TrackEditKind kind : {TrackEditKind::RemoveNode, TrackEditKind::MoveNodeUp, TrackEditKind::AddTrack,
                               TrackEditKind::RemoveTrack, TrackEditKind::Undo}) {
        const EditResult result = Apply(trackDocument, Edit(kind, 5));
        EXPECT_FALSE(result.changed) << static_cast<int>(kind);
    }
    EXPECT_EQ(ShapeOf(trackPlayer), before);
    EXPECT_TRUE(trackHistory.undo.empty());
}

TEST_F(TrackDocumentTest, ChoosingATrackIsNoStepButAnUndoComesBackToIt) {
    (void)Apply(trackDocument, TrackEdit::Of(TrackEditKind::AddTrack));
    ASSERT_EQ(trackPlayer.currentTrack, 1);
    // Choosing reports a change because the current track differs, but records nothing, so the
    // single step counted below is still the one from AddTrack.
    const EditResult chosen = Apply(trackDocument, TrackEdit::Of(TrackEditKind::SelectTrack, 0));
    EXPECT_TRUE(chosen.changed);
    EXPECT_FALSE(chosen.recorded);
    EXPECT_EQ(trackPlayer.currentTrack, 0);
    EXPECT_EQ(trackHistory.undo.size(), 1u);
    (void)Apply(trackDocument, Edit(TrackEditKind::RemoveNode, 0));
    (void)Apply(trackDocument, TrackEdit::Of(TrackEditKind::Undo));
    // AddTrack had left track 1 current and the later choice made it 0. Undoing the removal must
    // restore the 0 in force when the node was removed, not the 1 of the step before.
    EXPECT_EQ(trackPlayer.currentTrack, 0) << "the track chosen when the edit was made";
    EXPECT_FALSE(Apply(trackDocument, TrackEdit::Of(TrackEditKind::SelectTrack, 5)).changed) << "no such track";
}

}  // namespace
}  // namespace pexaro::testing
