// Undo and redo of track edits. The history keeps copies of what an edit can change (every
// track's name, mode, node counter and nodes) and records a step only when that differs from the
// copy taken at the last step, so an edit that changed nothing leaves no entry, and callers need
// not know which operation ran: they call RecordTrackEdit once the edit is complete (a typed value
// once its field is left). Steps share the nodes they hold unchanged (SharedNodes), and the
// copy's mark of its track's edits (NodeEdits) tells which nodes may differ, so an edit of a long
// track costs a comparison and a copy of the nodes it touched, not a walk over the track.
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <iterator>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "tracks/track_player.h"

namespace pexaro {

// How many steps back the history reaches, and how much memory its copies may hold; the oldest
// steps go first when either is exceeded (the latest step is always kept).
inline constexpr size_t kMaxHistorySteps = 100;
inline constexpr size_t kMaxHistoryBytes = size_t{32} * 1024 * 1024;

// A track's nodes as the history keeps them: runs over blocks of nodes that never change once
// made, shared by every copy that holds them (so also safe to read from another thread).
class SharedNodes {
  public:
    using Block = std::vector<CameraNode>;
    struct Run {
        std::shared_ptr<const Block> block;
        uint32_t begin = 0, end = 0;  // the run is (*block)[begin, end), never empty
        size_t size() const { return end - begin; }
    };

    class Iterator {
      public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = CameraNode;
        using difference_type = std::ptrdiff_t;
        using pointer = const CameraNode*;
        using reference = const CameraNode&;
        Iterator() = default;
        Iterator(const Run* run, const Run* last, uint32_t at) : run(run), last(last), at(at) {}
        reference operator*() const { return (*run->block)[at]; }
        pointer operator->() const { return &**this; }
        Iterator& operator++() {
            if (++at == run->end && ++run != last) at = run->begin;
            if (run == last) at = 0;
            return *this;
        }
        Iterator operator++(int) {
            Iterator was = *this;
            ++*this;
            return was;
        }
        bool operator==(const Iterator& other) const { return run == other.run && at == other.at; }

      private:
        const Run* run = nullptr;
        const Run* last = nullptr;
        uint32_t at = 0;
    };

    // Runs past this many in one copy are merged, the shortest neighbours first, so that a long
    // session of edits scattered over a track does not leave its nodes in countless scraps.
    static constexpr size_t kMaxRuns = 256;

    SharedNodes() = default;
    // The nodes of a track, copied into one new block.
    explicit SharedNodes(const std::vector<std::unique_ptr<CameraNode>>& nodes);

    size_t size() const { return count; }
    bool empty() const { return count == 0; }
    const CameraNode& operator[](size_t index) const;
    Iterator begin() const;
    Iterator end() const;
    const std::vector<Run>& runs() const { return parts; }

    // How many nodes from the front and from the back two lists have in common (never more, in
    // all, than the shorter holds).
    struct Common {
        size_t front = 0, back = 0;
    };
    // With a track's nodes, compared by value; `known` are the nodes known to be in common
    // already (NodeChange), which are not read.
    Common CommonWith(const std::vector<std::unique_ptr<CameraNode>>& nodes, Common known) const;
    Common CommonWith(const std::vector<std::unique_ptr<CameraNode>>& nodes) const;
    // With another copy, by the blocks both share (no node is read).
    Common SharedWith(const SharedNodes& other) const;
    // `nodes` as an edit of these: the common front and back (`common`, from CommonWith) share
    // these blocks, only the nodes between them are copied.
    SharedNodes Edited(const std::vector<std::unique_ptr<CameraNode>>& nodes, Common common) const;

  private:
    std::vector<Run> parts;
    size_t count = 0;
};

struct TrackCopy {
    std::string name;
    int32_t mode = kUnboundMode;
    int32_t nodeCounter = 0;
    TrackMotion motion;
    SharedNodes nodes;
    uint64_t mark = 0;  // the track's nodes (NodeEdits) these are a copy of
    // Not an edit (saving records no step), but it goes where the track goes: an undo that puts
    // another track in this place puts back that track's file.
    SavedFile saved;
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
    // Memory held by the copies in `undo` and `redo`, each node block counted once however many
    // steps share it, and how many runs of those steps use each block.
    size_t bytes = 0;
    std::unordered_map<const SharedNodes::Block*, size_t> blockUses;
    // Grows with every recorded step, undo and redo: whoever keeps a copy of the tracks (the
    // autosave) compares it to know whether `latest` has changed since.
    uint64_t revision = 0;

    TrackHistory();  // `latest` is the start-up track list
};

TrackCopy CopyTrack(const CameraTrack& track);
std::unique_ptr<CameraTrack> TrackFromCopy(const TrackCopy& copy);
TracksCopy CopyTracks(const TrackPlayer& player);
// The memory the steps in `undo` and `redo` hold, counted afresh (what `bytes` keeps up to date).
size_t CountHistoryBytes(const TrackHistory& history);

// A step when the tracks differ from the last recorded state (in everything an edit can change,
// floats by their bits); true when one was recorded.
bool RecordTrackEdit(TrackHistory& history, const TrackPlayer& tracks);
bool CanUndo(const TrackHistory& history, const TrackPlayer& tracks);
bool CanRedo(const TrackHistory& history, const TrackPlayer& tracks);
// Both refuse while a track plays; true when the tracks changed.
bool UndoTrackEdit(TrackHistory& history, TrackPlayer& tracks);
bool RedoTrackEdit(TrackHistory& history, TrackPlayer& tracks);

}  // namespace pexaro
