// The track document: the track list, the current track, the history and its revision, and the
// one way a change gets in. Every change is a TrackEdit; Apply makes it, tells which nodes it
// touched and records at most one undo step for it, so no caller records steps or compares the
// tracks with a copy to guess them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "camera/camera_math.h"
#include "camera/free_camera.h"
#include "tracks/track_history.h"
#include "tracks/track_player.h"

namespace pexaro {

struct TrackDocument {
    TrackPlayer tracks;
    TrackHistory history;
    // A typed field's edits not yet recorded: they become one step when the field is left
    // (CommitField) or before any other edit.
    bool fieldOpen = false;
};

// Grows with every recorded step, undo and redo (TrackHistory::revision).
inline uint64_t Revision(const TrackDocument& document) { return document.history.revision; }

enum class TrackEditKind : uint8_t {
    AddNode,       // at the camera's pose (TrackPlayer::addNode); `camera` is read at once
    RemoveNode,    // `node` of `track`
    MoveNodeUp,    // `node` of `track` swaps with the one before it
    MoveNodeDown,  // ... with the one after it
    SetNodeField,  // `field` of `node` of `track` to `value`; `held` keeps the field's transaction open
    SetNodePose,   // `node` of `track` to `position`, `orientation`, `value` (fov): EDIT
    SetMotion,     // `motion` choice of `track` to `choice`
    NameTrack,     // `track` is called `name`
    AddTrack,      // a new empty "Track N", made current
    RemoveTrack,   // the current track
    AdoptTrack,    // `adopted` joins the list as the current track (TrackPlayer::adopt)
    SelectTrack,   // `track` becomes current: no step, an undo comes back to it
    Undo,
    Redo,
    Restore,      // `restored` (the autosave's offer) joins the list as one step
    CommitField,  // the typed field was left: its edits become one step
};

enum class NodeField : uint8_t { Time, GameSpeed, Ease };

struct TrackEdit {
    TrackEditKind kind = TrackEditKind::CommitField;
    int32_t track = -1;  // the track's index in the list
    int32_t node = -1;   // the node's index in the track
    NodeField field = NodeField::Time;
    MotionChoice motion = MotionChoice::Timing;
    bool held = false;
    float value = 0.0f;  // a time, game speed or fov
    int32_t choice = 0;  // an ease, timing, curve or turn value
    Float3 position;
    Quaternion orientation;
    char name[kMaxTrackNameBytes + 1] = {};
    const CameraState* camera = nullptr;               // AddNode
    bool fovOverride = true;                           // AddNode
    std::unique_ptr<CameraTrack> adopted;              // AdoptTrack
    const std::vector<TrackCopy>* restored = nullptr;  // Restore

    static TrackEdit Of(TrackEditKind kind, int32_t track = -1, int32_t node = -1) {
        TrackEdit edit;
        edit.kind = kind;
        edit.track = track;
        edit.node = node;
        return edit;
    }
};

// What an edit did.
struct EditResult {
    bool changed = false;   // the tracks (or the current track) are not as they were
    bool recorded = false;  // an undo step was recorded for it
    // The current track's nodes it touched, as its NodeEdits tell them (nothing when none, all
    // when the edit replaced the list or the current track).
    NodeChange nodes{false, 0, 0};
};

// Makes `edit`, which must not come while a track plays unless it leaves the tracks alone (the
// edits that change them refuse then, as the buttons do). An open field's edits are recorded as
// a step of their own first, so no two edits share a step.
[[nodiscard]] EditResult Apply(TrackDocument& document, TrackEdit edit);

}  // namespace pexaro
