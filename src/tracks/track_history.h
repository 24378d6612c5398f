// Undo and redo of track edits. The history keeps whole copies of what an edit can change (every
// track's name, mode, node counter and nodes) and records a step only when that differs from the
// copy taken at the last step, so an edit that changed nothing leaves no entry, and callers need
// not know which operation ran: they call RecordTrackEdit once the edit is complete (a typed value
// once its field is left).
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "tracks/track_player.h"

namespace pexaro {

// How many steps back the history reaches, and how much memory its copies may hold; the oldest
// steps go first when either is exceeded (the latest step is always kept).
inline constexpr size_t kMaxHistorySteps = 100;
inline constexpr size_t kMaxHistoryBytes = size_t{32} * 1024 * 1024;

struct TrackCopy {
    std::string name;
    int32_t mode = kUnboundMode;
    int32_t nodeCounter = 0;
    TrackMotion motion;
    std::vector<CameraNode> nodes;
};

// The edited part of a TrackPlayer. The current track is restored with it but is not an edit:
// choosing another track records nothing.
struct TracksCopy {
    std::vector<TrackCopy> tracks;
    int32_t currentTrack = -1;
    int32_t nameCounter = 0;
};

struct TrackHistory {
    std::deque<TracksCopy> undo;  // oldest first
    std::deque<TracksCopy> redo;  // the next redo last
    TracksCopy latest;            // the tracks as of the last recorded step
    size_t bytes = 0;             // memory held by the copies in `undo` and `redo`
    // Grows with every recorded step, undo and redo: whoever keeps a copy of the tracks (the
    // autosave) compares it to know whether `latest` has changed since.
    uint64_t revision = 0;

    TrackHistory();  // `latest` is the start-up track list
};

TrackCopy CopyTrack(const CameraTrack& track);
std::unique_ptr<CameraTrack> TrackFromCopy(const TrackCopy& copy);
TracksCopy CopyTracks(const TrackPlayer& player);
void RestoreTracks(TrackPlayer& player, const TracksCopy& copy);
size_t CopyBytes(const TracksCopy& copy);

// A step when the tracks differ from the last recorded state (in everything an edit can change,
// floats by their bits); true when one was recorded.
bool RecordTrackEdit();
bool CanUndo();
bool CanRedo();
// Both refuse while a track plays; true when the tracks changed.
bool UndoTrackEdit();
bool RedoTrackEdit();

// The history's part of the ToolState.
extern TrackHistory& trackHistory;

}  // namespace pexaro
