/*
 * Exercises the editable model behind camera playback: a player's list of tracks, the nodes of
 * each track and the log of what an edit changed. The tests work on the fixture's player and set
 * the shared camera state, the free camera and the camera mode by hand, since addNode decides from
 * these whether to add and what to copy. A track takes the camera mode of its first node and from
 * then on accepts nodes in that mode only. Track names and node numbers come from counters that
 * removal does not turn back. The edit log works by marks: one is taken before an edit and later
 * asked how many nodes at the front and the back were left alone.
 */
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "track_fixture.h"

namespace pexaro {
namespace {

// What an index of -1 becomes as a uint32_t. Adding 1 to it gives 0, so a bounds check written as
// index + 1 < size would let it through.
constexpr uint32_t kNothingSelected = std::numeric_limits<uint32_t>::max();

// Returning the whole list lets one comparison check the count, the order and the names together.
std::vector<std::string> TrackNames(const TrackPlayer& player) {
    std::vector<std::string> names;
    for (const auto& track : player.tracks) names.push_back(track->name);
    return names;
}

std::vector<int32_t> NodeNumbers(const CameraTrack& track) {
    std::vector<int32_t> numbers;
    for (const auto& node : track.nodes) numbers.push_back(node->number);
    return numbers;
}

using TrackModel = TrackFixture;

TEST_F(TrackModel, ConstructedPlayerHoldsOneEmptyTrackZero) {
    TrackPlayer player;
    ASSERT_EQ(player.tracks.size(), 1u);
    const CameraTrack& track = *player.tracks[0];
    EXPECT_EQ(track.name, "Track 0");
    EXPECT_TRUE(track.nodes.empty());
    // No camera mode is bound yet; the first node added sets it.
    EXPECT_EQ(track.mode, -1);
    EXPECT_EQ(track.nodeCounter, 0);
    EXPECT_EQ(track.elapsed, 0.0f);
    EXPECT_EQ(track.segment, 0u);
    EXPECT_EQ(player.currentTrack, 0);
    EXPECT_FALSE(player.playing);
    // Already 1, because the constructor's own track used number 0.
    EXPECT_EQ(player.nameCounter, 1);
    const TrackCamera zero{};
    EXPECT_EQ(player.trackCamera.position, zero.position);
    EXPECT_EQ(player.trackCamera.orientation, zero.orientation);
    EXPECT_EQ(player.trackCamera.world, zero.world);
    EXPECT_EQ(player.trackCamera.fov, 0.0f);
}

TEST_F(TrackModel, TrackNamesAreNeverReused) {
    EXPECT_EQ(TrackNames(trackPlayer), std::vector<std::string>{"Track 0"});
    trackPlayer.addTrack();
    EXPECT_EQ(TrackNames(trackPlayer), (std::vector<std::string>{"Track 0", "Track 1"}));
    EXPECT_EQ(trackPlayer.currentTrack, 1);

    trackPlayer.removeCurrentTrack();
    // Number 1 went with the removed track, so the next is 2, although only one track is left.
    trackPlayer.addTrack();
    EXPECT_EQ(TrackNames(trackPlayer), (std::vector<std::string>{"Track 0", "Track 2"}));

    // With every track gone, adding a node first creates a track, named by the counter as usual.
    trackPlayer.removeCurrentTrack();
    trackPlayer.removeCurrentTrack();
    EXPECT_TRUE(trackPlayer.tracks.empty());
    EXPECT_EQ(trackPlayer.currentTrack, -1);
    EXPECT_EQ(trackPlayer.nameCounter, 3);
    // With the camera off addNode would refuse, and no track would be seen to appear.
    cameraState.enabled = true;
    trackPlayer.addNode(cameraState);
    EXPECT_EQ(TrackNames(trackPlayer), std::vector<std::string>{"Track 3"});
    EXPECT_EQ(trackPlayer.currentTrack, 0);
    EXPECT_EQ(Current().nodes.size(), 1u);
    // Track 3 is there already, so nine more take the numbers 4 to 12.
    for (int i = 0; i < 9; ++i) trackPlayer.addTrack();
    EXPECT_EQ(trackPlayer.tracks.back()->name, "Track 12");
}

TEST_F(TrackModel, RemovingTheCurrentTrackMakesTheLastOneCurrent) {
    for (int i = 0; i < 3; ++i) trackPlayer.addTrack();
    // Sets a middle track as current, so that the outcome tells the last track from a neighbour:
    // with one of four gone, index 2 is Track 3.
    trackPlayer.currentTrack = 1;
    trackPlayer.removeCurrentTrack();
    EXPECT_EQ(TrackNames(trackPlayer), (std::vector<std::string>{"Track 0", "Track 2", "Track 3"}));
    EXPECT_EQ(trackPlayer.currentTrack, 2);

    // A fresh player again holds just Track 0, so one removal empties it. The counter stays at 1
    // through both calls.
    trackPlayer = TrackPlayer{};
    trackPlayer.removeCurrentTrack();
    EXPECT_TRUE(trackPlayer.tracks.empty());
    EXPECT_EQ(trackPlayer.currentTrack, -1);
    EXPECT_EQ(trackPlayer.current(), nullptr);
    trackPlayer.removeCurrentTrack();  // nothing left: no change, no crash
    EXPECT_EQ(trackPlayer.currentTrack, -1);
    EXPECT_EQ(trackPlayer.nameCounter, 1);
}

TEST_F(TrackModel, AddNodeCopiesTheFreeCameraWithDefaults) {
    cameraState.enabled = true;
    freeCamera.position = {1.5f, -2.0f, 30.0f};
    // Deliberately not of unit length (the squares add up to 0.95), so the exact comparison below
    // also shows that the node stores the orientation without normalising it.
    freeCamera.orientation = {0.1f, 0.2f, 0.3f, 0.9f};
    freeCamera.fov = 150.0f;
    trackPlayer.addNode(cameraState);
    ASSERT_EQ(Current().nodes.size(), 1u);
    const CameraNode& node = *Current().nodes[0];
    EXPECT_EQ(node.number, 1);
    EXPECT_EQ(node.position, freeCamera.position);
    EXPECT_EQ(node.orientation, freeCamera.orientation);
    // Stored as it is, although 150 is beyond the 120 that previewNode holds the camera to.
    EXPECT_EQ(node.fov, 150.0f);
    EXPECT_EQ(node.time, 5.0f);
    EXPECT_EQ(node.gameSpeed, 1.0f);
    EXPECT_EQ(node.startTime, 0.0f);
    EXPECT_EQ(node.label[0], '\0');
    // Nodes are separate heap objects, so the 16-byte alignment has to hold for the allocation
    // itself, not just inside an array.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(&node) % 16, 0u);
}

TEST_F(TrackModel, AddNodeRefusals) {
    // Tool camera off.
    trackPlayer.addNode(cameraState);
    EXPECT_TRUE(Current().nodes.empty());
    EXPECT_EQ(Current().mode, -1);

    // The first node binds the track to the camera mode in force.
    cameraState.enabled = true;
    cameraMode = LookAtCar;
    trackPlayer.addNode(cameraState);
    EXPECT_EQ(Current().mode, LookAtCar);

    // Another mode is refused until the track's mode is back.
    cameraMode = Free;
    trackPlayer.addNode(cameraState);
    cameraMode = AttachToCar;
    trackPlayer.addNode(cameraState);
    EXPECT_EQ(Current().nodes.size(), 1u);
    // A refused add uses up no number, which is why the next accepted node is 2.
    EXPECT_EQ(Current().nodeCounter, 1);
    cameraMode = LookAtCar;
    trackPlayer.addNode(cameraState);
    EXPECT_EQ(NodeNumbers(Current()), (std::vector<int32_t>{1, 2}));

    // A track playing.
    trackPlayer.playing = true;
    trackPlayer.addNode(cameraState);
    EXPECT_EQ(Current().nodes.size(), 2u);
    trackPlayer.playing = false;

    // Removing every node keeps the binding.
    Current().removeNode(0);
    // Index 0 again: after the first removal the second node has moved up to it.
    Current().removeNode(0);
    EXPECT_TRUE(Current().nodes.empty());
    EXPECT_EQ(Current().mode, LookAtCar);
    cameraMode = Free;
    trackPlayer.addNode(cameraState);
    // The track is empty but still bound to LookAtCar, so a node in Free is turned away.
    EXPECT_TRUE(Current().nodes.empty());
}

// The rule the Tracks tab greys ADD NODE by is the one addNode keeps to, in every state.
TEST_F(TrackModel, CanAddNodeSaysExactlyWhenAddNodeAdds) {
    struct Case {
        const char* name;
        bool cameraOn, playing;
        // Compared with AttachToCar, the mode in force for each case.
        int32_t trackMode;
        size_t nodes;
        bool adds;
    };
    const Case cases[] = {
        {"unbound, camera on", true, false, kUnboundMode, 0, true},
        {"bound to the mode in force", true, false, AttachToCar, 3, true},
        {"bound to another mode", true, false, LookAtCar, 3, false},
        {"camera off", false, false, AttachToCar, 3, false},
        {"a track playing", true, true, AttachToCar, 3, false},
        {"full", true, false, AttachToCar, static_cast<size_t>(kMaxTrackNodes), false},
    };
    for (const Case& c : cases) {
        // Gives each case a fresh track, or the nodes of the case before would be counted in the
        // expected size.
        ResetRecords();
        cameraMode = AttachToCar;
        cameraState.enabled = c.cameraOn;
        trackPlayer.playing = c.playing;
        Current().mode = c.trackMode;
        // Filled directly rather than through addNode, so the starting state does not depend on
        // the rule being tested.
        for (size_t i = 0; i < c.nodes; ++i) Current().nodes.push_back(std::make_unique<CameraNode>());
        // Asked before addNode runs, because a successful add changes the very state the rule
        // looks at.
        EXPECT_EQ(CanAddNode(Current(), cameraMode, cameraState.enabled, trackPlayer.playing), c.adds) << c.name;
        trackPlayer.addNode(cameraState);
        EXPECT_EQ(Current().nodes.size(), c.nodes + (c.adds ? 1 : 0)) << c.name;
    }
}

TEST_F(TrackModel, NodeNumbersSurviveRemovalAndMoves) {
    // Traces one counter through the whole test. The first three adds take 1 to 3, the add after
    // the removal takes 4 and not the freed 2, and the one after all nodes are gone takes 5. Moves
    // carry a node's number along with it.
    cameraState.enabled = true;
    for (int i = 0; i < 3; ++i) trackPlayer.addNode(cameraState);
    EXPECT_EQ(NodeNumbers(Current()), (std::vector<int32_t>{1, 2, 3}));
    Current().removeNode(1);
    EXPECT_EQ(NodeNumbers(Current()), (std::vector<int32_t>{1, 3}));
    trackPlayer.addNode(cameraState);
    EXPECT_EQ(NodeNumbers(Current()), (std::vector<int32_t>{1, 3, 4}));
    Current().moveNodeUp(2);
    // Up means towards the front: index 2 changes places with index 1.
    EXPECT_EQ(NodeNumbers(Current()), (std::vector<int32_t>{1, 4, 3}));
    Current().moveNodeDown(0);
    EXPECT_EQ(NodeNumbers(Current()), (std::vector<int32_t>{4, 1, 3}));
    Current().moveNodeUp(1);
    EXPECT_EQ(NodeNumbers(Current()), (std::vector<int32_t>{1, 4, 3}));
    Current().removeNode(0);
    Current().removeNode(0);
    Current().removeNode(0);
    trackPlayer.addNode(cameraState);
    EXPECT_EQ(NodeNumbers(Current()), std::vector<int32_t>{5});
}

TEST_F(TrackModel, NodeOperationsOutOfRangeChangeNothing) {
    CameraTrack& track = Current();
    // Number, position and field of view all differ from node to node, so any swap, loss or
    // overwrite shows in the checks below.
    for (int i = 0; i < 3; ++i) Push(track, {float(i), 0, 0}, {0, 0, 0, 1}, 30.0f + i);
    // The camera matches no node, so a preview that went through would change the camera and an
    // update would change a node.
    freeCamera.position = {9, 9, 9};
    freeCamera.orientation = {0, 0, 1, 0};
    freeCamera.fov = 77.0f;
    const FreeCamera cameraBefore = freeCamera;

    using Op = std::function<void(CameraTrack&, uint32_t)>;
    const Op removeNode = [](CameraTrack& t, uint32_t i) { t.removeNode(i); };
    const Op moveNodeUp = [](CameraTrack& t, uint32_t i) { t.moveNodeUp(i); };
    const Op moveNodeDown = [](CameraTrack& t, uint32_t i) { t.moveNodeDown(i); };
    const Op previewNode = [this](CameraTrack& t, uint32_t i) { t.previewNode(i, freeCamera); };
    const Op updateNodeFromCamera = [this](CameraTrack& t, uint32_t i) { t.updateNodeFromCamera(i, freeCamera); };
    struct Case {
        const char* what;
        Op op;
        // Bad for a track of three nodes: 3 is one past the end, while 0 for moving up and 2 for
        // moving down are valid nodes with nowhere to go.
        uint32_t index;
    };
    const Case cases[] = {
        {"removeNode -1", removeNode, kNothingSelected},
        {"removeNode past end", removeNode, 3},
        {"moveNodeUp -1", moveNodeUp, kNothingSelected},
        {"moveNodeUp first", moveNodeUp, 0},
        {"moveNodeUp past end", moveNodeUp, 3},
        {"moveNodeDown -1", moveNodeDown, kNothingSelected},
        {"moveNodeDown last", moveNodeDown, 2},
        {"moveNodeDown past end", moveNodeDown, 3},
        {"previewNode -1", previewNode, kNothingSelected},
        {"previewNode past end", previewNode, 3},
        {"updateNodeFromCamera -1", updateNodeFromCamera, kNothingSelected},
        {"updateNodeFromCamera past end", updateNodeFromCamera, 3},
    };
    for (const Case& c : cases) {
        c.op(track, c.index);
        // Stops here if the count is off, because the loop below reads three nodes by index.
        ASSERT_EQ(track.nodes.size(), 3u) << c.what;
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(track.nodes[i]->number, i + 1) << c.what;
            EXPECT_EQ(track.nodes[i]->position.x, float(i)) << c.what;
            EXPECT_EQ(track.nodes[i]->fov, 30.0f + i) << c.what;
        }
        EXPECT_EQ(freeCamera.position, cameraBefore.position) << c.what;
        EXPECT_EQ(freeCamera.orientation, cameraBefore.orientation) << c.what;
        EXPECT_EQ(freeCamera.fov, cameraBefore.fov) << c.what;
    }

    // An empty track refuses every index, including the -1 that would wrap round in index + 1.
    CameraTrack empty;
    for (const Case& c : cases) c.op(empty, c.index);
    // Index 0 is the other trap on an empty track: size() - 1 wraps to a huge value, so a check
    // against it would accept the move.
    empty.moveNodeDown(0);
    EXPECT_TRUE(empty.nodes.empty());
}

// The node's field of view is held to the tool's 5..120 where it becomes the camera's; the node
// itself keeps its value.
TEST_F(TrackModel, PreviewTakesTheNodePoseWithItsFovHeldAndTouchesNothingElse) {
    CameraTrack& track = Current();
    // The track's mode differs from the camera's on purpose: a preview has to work all the same
    // and must not switch the camera to the track's mode.
    track.mode = AttachToCar;
    Push(track, {1, 2, 3}, {0, 0, 0.6f, 0.8f}, 170.0f);
    Push(track, {4, 5, 6}, {0.6f, 0, 0, 0.8f}, 0.5f);
    cameraMode = Free;
    // 170 comes down to the upper limit of 120, and 0.5 goes up to the lower limit of 5.
    const float heldFov[] = {120.0f, 5.0f};
    for (uint32_t i : {0u, 1u}) {
        track.previewNode(i, freeCamera);
        const CameraNode& node = *track.nodes[i];
        EXPECT_EQ(freeCamera.position, node.position);
        EXPECT_EQ(freeCamera.orientation, node.orientation);
        EXPECT_EQ(freeCamera.fov, heldFov[i]);
        // The world matrix has to be rebuilt with the pose; left alone, it would still show the
        // view from before the preview.
        EXPECT_EQ(freeCamera.world, CameraWorldMatrix(node.orientation, node.position));
    }
    EXPECT_EQ(track.nodes[0]->fov, 170.0f);
    EXPECT_EQ(track.nodes[1]->fov, 0.5f);
    EXPECT_EQ(cameraMode, Free);
    EXPECT_FALSE(cameraState.enabled);
    EXPECT_FALSE(trackPlayer.playing);
}

TEST_F(TrackModel, UpdateFromCameraKeepsNumberTimeAndSpeed) {
    CameraTrack& track = Current();
    // None of these is what addNode would give (5 s, speed 1), so an update that reset them would
    // be seen. The reference is read again after the update, which therefore has to write into the
    // same node and not replace it.
    CameraNode& node = Push(track, {1, 2, 3}, {0, 0, 0, 1}, 40.0f, 2.5f, 0.25f);
    node.number = 7;
    freeCamera.position = {-1, -2, -3};
    freeCamera.orientation = {0.5f, 0.5f, 0.5f, 0.5f};
    freeCamera.fov = 90.0f;
    track.updateNodeFromCamera(0, freeCamera);
    EXPECT_EQ(node.position, freeCamera.position);
    EXPECT_EQ(node.orientation, freeCamera.orientation);
    EXPECT_EQ(node.fov, 90.0f);
    EXPECT_EQ(node.number, 7);
    EXPECT_EQ(node.time, 2.5f);
    EXPECT_EQ(node.gameSpeed, 0.25f);
}

TEST_F(TrackModel, NodeCounterDoesNotOverflow) {
    cameraState.enabled = true;
    // Binds the mode by hand; the adds below are accepted only if it is the mode in force.
    Current().mode = Free;
    // One more increment would overflow a signed int, which is undefined in C++. The counter stays
    // at its maximum instead, so both nodes get the same number and numbers are no longer unique
    // from there on.
    Current().nodeCounter = std::numeric_limits<int32_t>::max();
    trackPlayer.addNode(cameraState);
    trackPlayer.addNode(cameraState);
    EXPECT_EQ(NodeNumbers(Current()),
              (std::vector<int32_t>{std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::max()}));
}

// Every edit of a track tells which nodes it left as they were, so that the history and the Path
// view compare only the rest.
TEST_F(TrackModel, EachEditReportsTheNodesItLeftAsTheyWere) {
    struct Case {
        const char* name;
        std::function<void(CameraTrack&)> edit;
        // Holds whether anything changed, then how many nodes at the front and how many at the
        // back were left alone.
        NodeChange expected;
    };
    // All on ten nodes. Moving node 3 up touches 2 and 3, leaving two in front and 4 to 9 behind.
    // Moving it down touches 3 and 4, leaving three and five. Two edits are reported as one range:
    // 7 and 2 give 2 to 7, so nodes 3 to 6 count as changed although nobody touched them.
    const Case cases[] = {
        {"ADD NODE", [this](CameraTrack&) { trackPlayer.addNode(cameraState); }, {true, 10, 0}},
        {"REMOVE NODE", [](CameraTrack& t) { t.removeNode(3); }, {true, 3, 6}},
        {"MOVE UP", [](CameraTrack& t) { t.moveNodeUp(3); }, {true, 2, 6}},
        {"MOVE DOWN", [](CameraTrack& t) { t.moveNodeDown(3); }, {true, 3, 5}},
        {"EDIT", [this](CameraTrack& t) { t.updateNodeFromCamera(3, freeCamera); }, {true, 3, 6}},
        {"a field of the last node", [](CameraTrack& t) { t.editNode(9).time = 2.0f; }, {true, 9, 0}},
        {"two edits", [](CameraTrack& t) { t.editNode(7).fov = 50.0f, t.editNode(2).fov = 50.0f; }, {true, 2, 2}},
        {"nothing in range",
         [this](CameraTrack& t) {
             // Index 10 is one past the end; nodes 0 and 9 exist but cannot move any further.
             t.removeNode(10);
             t.moveNodeUp(0);
             t.moveNodeDown(9);
             t.updateNodeFromCamera(10, freeCamera);
         },
         {false, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetRecords();
        testing::ResetSimulation(sim);
        cameraState.enabled = true;
        CameraTrack& track = Current();
        // Binds the track to the mode in force, without which the ADD NODE case would be refused.
        track.mode = cameraMode;
        for (int i = 0; i < 10; ++i) Push(track, {static_cast<float>(i), 0, 0});
        // Taken after the ten nodes are in, so that building the track does not count as a change.
        const uint64_t mark = track.edits.mark();
        c.edit(track);
        const NodeChange change = track.edits.since(mark);
        EXPECT_EQ(change.any, c.expected.any);
        // The two counts are compared only when there was a change.
        if (change.any) {
            EXPECT_EQ(change.front, c.expected.front);
            EXPECT_EQ(change.back, c.expected.back);
        }
        // Works both ways: a real edit must give a new mark, and a refused one must leave the mark
        // as it was.
        EXPECT_EQ(track.edits.mark() == mark, !c.expected.any) << "a new mark after any edit";
    }
}

TEST_F(TrackModel, AMarkTellsOnlyOfItsOwnNodesAndOutlivesTheReadersThatLookEveryFrame) {
    CameraTrack& track = Current();
    for (int i = 0; i < 100; ++i) Push(track, {static_cast<float>(i), 0, 0});
    trackPlayer.addTrack();
    // Taken from the first track, though the new one is current by now. The reference stays good
    // because the player holds its tracks through pointers, so a longer list does not move them.
    const uint64_t mark = track.edits.mark();
    EXPECT_TRUE(trackPlayer.current()->edits.since(mark).any) << "another track's mark";
    // A mark the log does not know cannot vouch for any node, so none is reported as unchanged.
    EXPECT_EQ(trackPlayer.current()->edits.since(mark).front, 0u);

    // The nodes move to another track with their log; the track left empty starts afresh.
    CameraTrack moved = std::move(track);
    // The log came along with the nodes, so the old mark still holds and nothing counts as edited.
    EXPECT_FALSE(moved.edits.since(mark).any);
    EXPECT_TRUE(track.edits.since(mark).any);
    EXPECT_EQ(track.edits.since(mark).back, 0u);

    // A mark held while readers take a new one after every edit (the history while a field is
    // dragged, the Path view each frame) still tells what changed, and so does the latest.
    const uint64_t held = moved.edits.mark();
    uint64_t latest = held;
    for (size_t k = 0; k < 50; ++k) {
        // Goes backwards from node 90 to node 41, so the range seen from `held` grows at the front
        // with each round, while `latest` sees only the one node just edited.
        moved.editNode(90 - k).time = 2.0f;
        EXPECT_EQ(moved.edits.since(latest).front, 90 - k) << k;
        latest = moved.edits.mark();
    }
    const NodeChange change = moved.edits.since(held);
    EXPECT_TRUE(change.any);
    // Nodes 0 to 40 were never edited, which makes 41 in front, and 91 to 99 make the 9 at the
    // back. The 50 marks taken in between must not push out the older one.
    EXPECT_EQ(change.front, 41u);
    EXPECT_EQ(change.back, 9u);
}

}  // namespace
}  // namespace pexaro
