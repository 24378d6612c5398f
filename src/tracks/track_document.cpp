#include "tracks/track_document.h"

#include <bit>
#include <utility>

namespace pexaro {

namespace {

CameraTrack* TrackAt(TrackPlayer& player, int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= player.tracks.size()) return nullptr;
    return player.tracks[static_cast<size_t>(index)].get();
}

bool HasNode(const CameraTrack* track, int32_t node) {
    return track && node >= 0 && static_cast<size_t>(node) < track->nodes.size();
}

bool SameBits(float a, float b) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); }

void SetField(CameraTrack& track, const TrackEdit& edit) {
    const auto index = static_cast<size_t>(edit.node);
    const CameraNode& node = *track.nodes[index];
    switch (edit.field) {
        case NodeField::Time:
            if (!SameBits(node.time, edit.value)) track.editNode(index).time = edit.value;
            break;
        case NodeField::GameSpeed:
            if (!SameBits(node.gameSpeed, edit.value)) track.editNode(index).gameSpeed = edit.value;
            break;
        case NodeField::Ease:
            if (edit.choice >= 0 && edit.choice < kNodeEaseCount && node.ease != static_cast<NodeEase>(edit.choice))
                track.editNode(index).ease = static_cast<NodeEase>(edit.choice);
            break;
    }
}

void SetMotion(TrackMotion& motion, const TrackEdit& edit) {
    if (edit.motion >= MotionChoice::Count) return;
    const MotionOption& option = TrackOption(edit.motion);
    if (edit.choice >= 0 && static_cast<size_t>(edit.choice) < option.values.size()) option.set(motion, edit.choice);
}

// The autosave's offer joins the list; the untouched start-up track alone before it goes.
void Restore(TrackDocument& document, const std::vector<TrackCopy>& offered) {
    TrackPlayer& player = document.tracks;
    auto& tracks = player.tracks;
    if (tracks.size() == 1 && tracks[0]->nodes.empty() && document.history.undo.empty()) tracks.clear();
    const auto first = static_cast<int32_t>(tracks.size());
    for (const TrackCopy& copy : offered) tracks.push_back(TrackFromCopy(copy));
    player.currentTrack = first;
}

// Makes the edit; true when it may have changed what the history keeps (the history then tells
// whether it did).
bool Make(TrackDocument& document, TrackEdit& edit) {
    TrackPlayer& player = document.tracks;
    CameraTrack* track = TrackAt(player, edit.track);
    switch (edit.kind) {
        case TrackEditKind::AddNode:
            if (!edit.camera) return false;
            player.addNode(*edit.camera, edit.fovOverride);
            return true;
        case TrackEditKind::RemoveNode:
            if (!HasNode(track, edit.node)) return false;
            track->removeNode(static_cast<uint32_t>(edit.node));
            return true;
        case TrackEditKind::MoveNodeUp:
            if (!HasNode(track, edit.node)) return false;
            track->moveNodeUp(static_cast<uint32_t>(edit.node));
            return true;
        case TrackEditKind::MoveNodeDown:
            if (!HasNode(track, edit.node)) return false;
            track->moveNodeDown(static_cast<uint32_t>(edit.node));
            return true;
        case TrackEditKind::SetNodeField:
            if (!HasNode(track, edit.node)) return false;
            SetField(*track, edit);
            return true;
        case TrackEditKind::SetNodePose: {
            if (!HasNode(track, edit.node)) return false;
            CameraNode& node = track->editNode(static_cast<size_t>(edit.node));
            node.position = edit.position;
            node.orientation = edit.orientation;
            node.fov = edit.value;
            return true;
        }
        case TrackEditKind::SetMotion:
            if (!track) return false;
            SetMotion(track->motion, edit);
            return true;
        case TrackEditKind::NameTrack:
            if (!track) return false;
            track->name = edit.name;
            return true;
        case TrackEditKind::AddTrack:
            player.addTrack();
            return true;
        case TrackEditKind::RemoveTrack:
            player.removeCurrentTrack();
            return true;
        case TrackEditKind::AdoptTrack:
            if (!edit.adopted) return false;
            player.adopt(std::move(edit.adopted));
            return true;
        case TrackEditKind::SelectTrack:
            if (!track) return false;
            player.currentTrack = edit.track;
            return true;  // records nothing, but the history learns the current track
        case TrackEditKind::Restore:
            if (!edit.restored) return false;
            Restore(document, *edit.restored);
            return true;
        case TrackEditKind::Undo:
        case TrackEditKind::Redo:
        case TrackEditKind::CommitField:
            return false;  // the history's own
    }
    return false;
}

// Whether the edit leaves the tracks alone, and so may come while a track plays.
bool OnlyRecords(TrackEditKind kind) { return kind == TrackEditKind::CommitField; }

}  // namespace

EditResult Apply(TrackDocument& document, TrackEdit edit) {
    TrackPlayer& player = document.tracks;
    TrackHistory& history = document.history;
    EditResult result;
    // An open field's edits are a step of their own, recorded before anything else happens.
    if (document.fieldOpen && !(edit.kind == TrackEditKind::SetNodeField && edit.held)) {
        document.fieldOpen = false;
        result.recorded = RecordTrackEdit(history, player);
        if (edit.kind == TrackEditKind::CommitField) {
            result.changed = result.recorded;
            return result;
        }
    }
    if (player.playing && !OnlyRecords(edit.kind)) return result;

    const int32_t currentBefore = player.currentTrack;
    const CameraTrack* currentTrack = player.current();
    const size_t tracksBefore = player.tracks.size();
    const uint64_t mark = currentTrack ? currentTrack->edits.mark() : 0;

    if (edit.kind == TrackEditKind::Undo || edit.kind == TrackEditKind::Redo) {
        result.changed =
            edit.kind == TrackEditKind::Undo ? UndoTrackEdit(history, player) : RedoTrackEdit(history, player);
        result.recorded = result.recorded || result.changed;
    } else if (Make(document, edit)) {
        if (edit.kind == TrackEditKind::SetNodeField && edit.held) {
            document.fieldOpen = true;
        } else {
            result.recorded = RecordTrackEdit(history, player) || result.recorded;
        }
    }

    const CameraTrack* currentAfter = player.current();
    if (currentAfter != currentTrack || player.currentTrack != currentBefore || player.tracks.size() != tracksBefore) {
        result.nodes = NodeChange{};  // another track or another list: any node
        result.changed = true;
    } else if (currentAfter) {
        result.nodes = currentAfter->edits.since(mark);
    }
    result.changed = result.changed || result.recorded || result.nodes.any;
    return result;
}

}  // namespace pexaro
