#include "tracks/track_history.h"

#include <bit>
#include <memory>

namespace pexaro {

namespace {

bool SameBits(float a, float b) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); }

bool SameNode(const CameraNode& a, const CameraNode& b) {
    return a.number == b.number && SameBits(a.position.x, b.position.x) && SameBits(a.position.y, b.position.y) &&
           SameBits(a.position.z, b.position.z) && SameBits(a.orientation.x, b.orientation.x) &&
           SameBits(a.orientation.y, b.orientation.y) && SameBits(a.orientation.z, b.orientation.z) &&
           SameBits(a.orientation.w, b.orientation.w) && SameBits(a.fov, b.fov) && SameBits(a.time, b.time) &&
           SameBits(a.gameSpeed, b.gameSpeed) && a.ease == b.ease;
}

bool SameTrack(const TrackCopy& a, const CameraTrack& b) {
    if (a.name != b.name || a.mode != b.mode || a.nodeCounter != b.nodeCounter || a.motion != b.motion ||
        a.nodes.size() != b.nodes.size())
        return false;
    for (size_t i = 0; i < a.nodes.size(); ++i)
        if (!SameNode(a.nodes[i], *b.nodes[i])) return false;
    return true;
}

// Compares in place, so a frame with nothing changed copies nothing.
bool Unchanged(const TracksCopy& copy, const TrackPlayer& player) {
    if (copy.nameCounter != player.nameCounter || copy.tracks.size() != player.tracks.size()) return false;
    for (size_t i = 0; i < copy.tracks.size(); ++i)
        if (!SameTrack(copy.tracks[i], *player.tracks[i])) return false;
    return true;
}

void DropOldest(TrackHistory& history) {
    while (!history.undo.empty() &&
           (history.undo.size() > kMaxHistorySteps || (history.bytes > kMaxHistoryBytes && history.undo.size() > 1))) {
        history.bytes -= CopyBytes(history.undo.front());
        history.undo.pop_front();
    }
}

}  // namespace

TrackHistory::TrackHistory() { latest = CopyTracks(TrackPlayer{}); }

TrackCopy CopyTrack(const CameraTrack& track) {
    TrackCopy out;
    out.name = track.name;
    out.mode = track.mode;
    out.nodeCounter = track.nodeCounter;
    out.motion = track.motion;
    out.nodes.reserve(track.nodes.size());
    for (const auto& node : track.nodes) out.nodes.push_back(*node);
    return out;
}

std::unique_ptr<CameraTrack> TrackFromCopy(const TrackCopy& copy) {
    auto track = std::make_unique<CameraTrack>();
    track->name = copy.name;
    track->mode = copy.mode;
    track->nodeCounter = copy.nodeCounter;
    track->motion = copy.motion;
    track->nodes.reserve(copy.nodes.size());
    for (const CameraNode& node : copy.nodes) track->nodes.push_back(std::make_unique<CameraNode>(node));
    return track;
}

TracksCopy CopyTracks(const TrackPlayer& player) {
    TracksCopy copy;
    copy.currentTrack = player.currentTrack;
    copy.nameCounter = player.nameCounter;
    copy.tracks.reserve(player.tracks.size());
    for (const auto& track : player.tracks) copy.tracks.push_back(CopyTrack(*track));
    return copy;
}

void RestoreTracks(TrackPlayer& player, const TracksCopy& copy) {
    player.tracks.clear();
    for (const TrackCopy& in : copy.tracks) player.tracks.push_back(TrackFromCopy(in));
    player.nameCounter = copy.nameCounter;
    player.currentTrack = copy.currentTrack;
    if (player.currentTrack >= static_cast<int32_t>(player.tracks.size()))
        player.currentTrack = static_cast<int32_t>(player.tracks.size()) - 1;
}

size_t CopyBytes(const TracksCopy& copy) {
    size_t bytes = sizeof copy + copy.tracks.capacity() * sizeof(TrackCopy);
    for (const TrackCopy& track : copy.tracks) {
        bytes += track.nodes.capacity() * sizeof(CameraNode);
        if (track.name.capacity() > sizeof track.name) bytes += track.name.capacity() + 1;
    }
    return bytes;
}

bool RecordTrackEdit() {
    TrackHistory& history = trackHistory;
    if (Unchanged(history.latest, trackPlayer)) {
        // Choosing another track is no step, but an undo returns to the one then current.
        history.latest.currentTrack = trackPlayer.currentTrack;
        return false;
    }
    history.bytes += CopyBytes(history.latest);
    history.undo.push_back(std::move(history.latest));
    history.latest = CopyTracks(trackPlayer);
    for (const TracksCopy& step : history.redo) history.bytes -= CopyBytes(step);
    history.redo.clear();
    DropOldest(history);
    ++history.revision;
    return true;
}

bool CanUndo() { return !trackPlayer.playing && !trackHistory.undo.empty(); }
bool CanRedo() { return !trackPlayer.playing && !trackHistory.redo.empty(); }

namespace {

// Moves one step from `from` to the tracks, and the tracks as they were onto `to`: an undo takes
// from the undo list and keeps what it replaced for redo, a redo the other way round.
bool StepHistory(std::deque<TracksCopy>& from, std::deque<TracksCopy>& to) {
    // An edit not yet recorded (a field still being typed in) becomes a step of its own first.
    RecordTrackEdit();
    if (trackPlayer.playing || from.empty()) return false;
    TrackHistory& history = trackHistory;
    TracksCopy step = std::move(from.back());
    from.pop_back();
    history.bytes -= CopyBytes(step);
    history.latest.currentTrack = trackPlayer.currentTrack;
    history.bytes += CopyBytes(history.latest);
    to.push_back(std::move(history.latest));
    RestoreTracks(trackPlayer, step);
    history.latest = std::move(step);
    ++history.revision;
    return true;
}

}  // namespace

bool UndoTrackEdit() { return StepHistory(trackHistory.undo, trackHistory.redo); }
bool RedoTrackEdit() { return StepHistory(trackHistory.redo, trackHistory.undo); }

}  // namespace pexaro
