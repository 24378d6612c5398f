// Camera tracks: the track list, its nodes, the editing operations and playback.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "camera/camera_math.h"
#include "camera/camera_modes.h"
#include "camera/free_camera.h"
#include "tracks/track_motion.h"

namespace pexaro {

// The most nodes a track holds. Adding and loading keep to it, so every track can be saved and
// loaded again; it also bounds what a stray file can make the loader hold.
inline constexpr int32_t kMaxTrackNodes = 100000;
// Shown by the Tracks tab while the current track holds kMaxTrackNodes nodes.
inline constexpr const char* kMsgTrackFull = "The track is full: 100000 nodes at most";

struct alignas(16) CameraNode {
    int32_t number = 0;
    Float3 position;
    Quaternion orientation;
    float fov = 0.0f;
    float time = 5.0f;
    float gameSpeed = 1.0f;
    NodeEase ease = NodeEase::None;  // how the camera arrives at and leaves this node
    char label[32] = {};
    float startTime = 0.0f;
    // What the float start time leaves of the exact sum of the node times (StartOf adds them):
    // a long track's late start times stay exact without the record's number growing past 32 bits.
    float startRest = 0.0f;
};

// A clock kept as a float and what that float leaves over: their sum, taken in double, is the
// exact sum of the steps (to a few microseconds over days), where a float sum drifts by seconds
// in minutes. Both halves are 32-bit values written whole, as every number in the shared records
// is; `time` alone is the nearest float to the clock, for whoever shows it.
inline void AdvanceClock(float& time, float& rest, float step) {
    const double now = double(time) + double(rest) + double(step);
    time = static_cast<float>(now);
    rest = static_cast<float>(now - double(time));
}
inline double ClockTime(float time, float rest) { return double(time) + double(rest); }

// A node's start time, exact: the float and its rest.
inline double StartOf(const CameraNode& node) { return ClockTime(node.startTime, node.startRest); }

// What changed in a track's nodes since a mark was taken: nothing, or everything but the first
// `front` and the last `back` nodes, which are as they were, in the same order.
struct NodeChange {
    bool any = true;
    size_t front = 0, back = 0;
};

// Where a track's nodes changed, as each edit reports it, for whoever keeps something made from
// them (the history's copy, the Path view's samples, the start times): with a mark taken when it
// last looked it learns which nodes may differ, instead of comparing every node of a long track.
// Every change of a node's own fields or of the list is reported: CameraTrack's edits do it, and
// code that writes to `nodes` itself calls CameraTrack::noteNodes. What is worked out from the
// nodes (their start times and labels) is not, nor the making of a new track that nobody has
// taken a mark of yet (a file being read). Debug builds check the history's copies and the start
// times against the nodes, so an edit that forgets shows in the tests.
class NodeEdits {
  public:
    NodeEdits();
    // The log moves with the nodes it tells of; the track moved from starts afresh.
    NodeEdits(NodeEdits&& other) noexcept;
    NodeEdits& operator=(NodeEdits&& other) noexcept;

    // A mark of the nodes as they are now. Marks are never given twice, by any track, so a mark
    // of another track's nodes (or of a track since destroyed) tells nothing.
    uint64_t mark() const;
    // What changed since `mark`; everything when it is no mark of these nodes, or one the log
    // has let go (it keeps a few: the oldest, which the history holds longest, and the two newest).
    NodeChange since(uint64_t mark) const;
    // Whether `mark` is a mark of the nodes as they are now (nothing changed since), without
    // taking one.
    bool at(uint64_t mark) const { return mark == current; }
    // An edit that left the first `front` and the last `back` nodes as they were (together no
    // more than the list held before it, nor after).
    void note(size_t front, size_t back);

  private:
    struct Checkpoint {
        uint64_t mark = 0;
        NodeChange change{false, 0, 0};
    };
    static constexpr size_t kCheckpoints = 8;
    uint64_t current;
    // Marks handed out, oldest first, each with what changed since; taken marks only, so a run
    // of edits nobody looked at in between costs one entry.
    mutable std::array<Checkpoint, kCheckpoints> points{};
    mutable size_t used = 0;
    mutable bool taken = false;
};

// What one background build of a track's tables holds (playback.cpp).
struct MotionBuild;
// The most nodes whose tables updateStartTimes builds whole inside the frame: about 5 ms.
inline constexpr size_t kMotionBuildInFrame = 2000;

struct TrackCamera {
    Float4 position;
    Quaternion orientation;
    Matrix4 world;
    float fov = 0.0f;
};

// What one frame of playback computed; the caller applies it to the host and the free camera.
struct PlaybackFrame {
    bool played = false;     // a track was played this frame
    CameraNode pose;         // position, orientation and fov to show
    float gameSpeed = 1.0f;  // the game speed to set
    bool ended = false;      // the track reached its last node and playback stopped
};

// The most bytes of UTF-8 a track's name holds, as the Save dialog takes them: every name that
// comes in (a document, a file name, an autosave) is cut to it at a whole character.
inline constexpr size_t kMaxTrackNameBytes = 63;
// Cuts `name` to kMaxTrackNameBytes at a whole character; true when it was longer.
bool CutTrackName(std::string& name);

// The Tracks-folder file a track was loaded from or last saved to, and a fingerprint of the bytes
// it held then: saving over that file replaces it at once while it still holds them, any other
// file asks first. Kept beside the track, never written into a file.
struct SavedFile {
    std::string name;    // "demo.bin"; empty when no file holds the track
    uint64_t bytes = 0;  // TrackFileFingerprint of the file's bytes
};

struct CameraTrack {
    std::vector<std::unique_ptr<CameraNode>> nodes;
    float elapsed = 0.0f;      // seconds of playback, to the float
    float elapsedRest = 0.0f;  // what `elapsed` leaves of the exact clock (AdvanceClock)
    uint32_t segment = 0;
    int32_t mode = kUnboundMode;  // a CameraMode once the first node binds it
    std::string name;
    int32_t nodeCounter = 0;
    TrackMotion motion;   // timing, curve and turning; the defaults play as tracks always did
    MotionTables tables;  // built from the nodes and `motion` by computeStartTimes
    NodeEdits edits;      // where the nodes changed, for those who keep what they were
    SavedFile saved;      // the file it came from or went to
    // The tables and start times being built whole on the background thread (updateStartTimes),
    // for the nodes' mark and the motion it was handed; null when none is.
    std::shared_ptr<MotionBuild> building;

    // Node `index`, to change its fields: reported as changed.
    CameraNode& editNode(size_t index);
    // Reports a change made to `nodes` directly that left the first `front` and the last `back`
    // nodes as they were (noteNodes(0, 0): any node may have changed).
    void noteNodes(size_t front, size_t back) { edits.note(front, back); }

    void removeNode(uint32_t index);
    void moveNodeUp(uint32_t index);
    void moveNodeDown(uint32_t index);
    // The camera takes the node's pose (SetPose).
    void previewNode(uint32_t index, FreeCamera& camera) const;
    // The node takes the camera's position, orientation and field of view.
    void updateNodeFromCamera(uint32_t index, const FreeCamera& camera);
    // The playback clock, exact: `elapsed` and its rest.
    double clock() const { return ClockTime(elapsed, elapsedRest); }
    // One frame of playback: advances the track's clock by `frameTime` and returns the pose.
    PlaybackFrame evaluate(float frameTime);
    // What playback shows `time` seconds into the track, by the same evaluation, leaving the
    // track's clock alone; `segmentFound` receives the segment's first node. Needs the start
    // times (computeStartTimes or play).
    PlaybackFrame poseAt(double time, uint32_t* segmentFound = nullptr) const;
    // Each node's start time, the sum of the times of the nodes after the first up to it, taken
    // exactly (in even timing, the same total shared out by length along the curve, to the
    // float), and the motion tables.
    // Runs when the track changed (play, the Path view's rebuild), never per frame.
    void computeStartTimes();
    // The same, for the edits reported since the start times were last worked out (edits): in
    // node timing, only from the first node an edit touched, and not past the unchanged nodes
    // where the sum comes out as it was, the tables only about the edit (UpdateMotion); otherwise
    // computeStartTimes. An edit of the middle node's time of a long
    // track walks the nodes after it, a node added at the end only that node.
    // Where the tables would be built whole for more than kMotionBuildInFrame nodes (a motion
    // choice changed, or an undo of one, the first eased node, any edit in even timing with smooth
    // turning), a copy of the nodes goes to the background thread instead and the tables and
    // start times stay as they were, unplayed (TablesOf), until a later call finds the build done
    // and takes it in, if the nodes and the motion are still the ones it was made for (else it
    // hands them again). computeStartTimes always builds at once.
    void updateStartTimes();
    // The start times and tables are those of the nodes and the motion as they are now.
    bool tablesCurrent() const {
        return !building && tables.motion == motion && tables.nodeCount == nodes.size() && edits.at(tables.mark);
    }
    // The tables are being built off the frame: they are not the nodes' and the motion's yet.
    bool motionPending() const {
        return building && !(tables.motion == motion && tables.nodeCount == nodes.size() && edits.at(tables.mark));
    }
    // The last node's start time: how long the track plays (the exact sum of the node times).
    double totalTime() const;
};

// The evaluation both playback and poseAt run: the pose `elapsed` seconds in, searching the
// segments from `segment` on and leaving there the one it found. The time and the start times
// (StartOf) are compared and divided in double, so a day into a track a frame still moves it.
PlaybackFrame EvaluateAt(const std::vector<std::unique_ptr<CameraNode>>& nodes, double elapsed, uint32_t& segment);
// The same, with the track's motion settings as its tables hold them: tables built for another
// node count, or a track of default settings, play by the evaluation above.
PlaybackFrame EvaluateAt(const CameraTrack& track, double elapsed, uint32_t& segment);

// What the same evaluation shows a fraction `t` (0 to 1) of segment `segment`'s time in, from
// its first node to the next: the Path view samples the curve by it. Needs the motion tables
// (computeStartTimes).
CameraNode PoseInSegment(const CameraTrack& track, size_t segment, float t);

// Builds `track.tables` (and, in even timing, the start times) from the nodes and the settings;
// the start times must hold the node-time sums. Called by computeStartTimes.
void PrepareMotion(CameraTrack& track);
// Even timing: each node's start time from the segments' lengths in the tables, the node times'
// total (the last start time on entry) shared out by them.
void ShareEvenTime(CameraTrack& track);
// Brings `track.tables`, made for `tables.nodeCount` nodes, up to date after an edit that left
// the first `front` and the last `back` nodes as they were: a segment's curve, easing, even-speed
// table and smooth turn come from the nodes about it, so only the segments about the edit are
// made again (all of them when the tables come into use); even timing's start times are then
// shared out again (ShareEvenTime). False, with nothing changed, for even timing with smooth
// turning, whose turns follow start times every edit moves: built whole.
// With `wholeAbove`, false too (nothing changed) where it would build them whole for more
// nodes than that.
bool UpdateMotion(CameraTrack& track, size_t front, size_t back, size_t wholeAbove = SIZE_MAX);

// The rule for adding a node, in one place: the track is bound to `mode` or to none yet
// (ModeMatches), it has room (IsFull), the tool camera is on and no track plays. addNode (and so
// the add-node key, the pad and the button's action) keeps to it, and the Tracks tab greys
// ADD NODE and says why by it.
bool ModeMatches(const CameraTrack& track, int32_t mode);
bool IsFull(const CameraTrack& track);
bool CanAddNode(const CameraTrack& track, int32_t mode, bool cameraOn, bool playing);

// The rule for playing, in one place: a track moves from its second node on. play (and so the
// play key, the pad's A and PLAY's action) and each frame of playback keep to it, and the
// timeline scrubs only such a track. PLAY itself is offered from one node on: its press clears
// the node selection even where play refuses the track.
inline bool CanPlay(const CameraTrack& track) { return track.nodes.size() >= 2; }

// How a track is shown, by playback and by the timeline alike: the tool camera on, in the
// track's mode (a track never bound keeps the mode in force).
void UseTrackMode(const CameraTrack& track, CameraState& camera);

struct TrackPlayer {
    std::vector<std::unique_ptr<CameraTrack>> tracks;
    bool playing = false;
    TrackCamera trackCamera;
    int32_t currentTrack = -1;
    int32_t nameCounter = 0;  // the number of the next "Track N"; names are never reused

    TrackPlayer();           // starts with one empty track, Track 0
    CameraTrack* current();  // null when there is no track
    const CameraTrack* current() const;

    void addTrack();
    // Appends `track` to the list and makes it the current track: every track that comes in (a
    // new one, a file, a document or code, a recording) arrives this way.
    void adopt(std::unique_ptr<CameraTrack> track);
    // Adds a node at the free camera's pose when CanAddNode allows it (making Track N first when
    // the list is empty), binding an unbound track to the camera's mode. Its field of view is the
    // one the player sees (ShownFov): the game's own while FOV Override is off.
    void addNode(const CameraState& camera, bool fovOverride = true);
    void removeCurrentTrack();
    // Starts the current track from its first node, with the camera on in the track's mode
    // (UseTrackMode); a track of fewer than two nodes does not play.
    void play(CameraState& camera);
    // Stops playback; the free camera stays where playback showed it last.
    void stop(FreeCamera& camera);
    // One frame of playback of the current track; stops (as stop does) when it has fewer than
    // two nodes.
    PlaybackFrame updatePlayback(float frameTime, FreeCamera& camera);
};

}  // namespace pexaro
