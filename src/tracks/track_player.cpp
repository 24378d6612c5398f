#include "tracks/track_player.h"

#include <algorithm>
#include <atomic>
#include <limits>
#include <utility>

#include "camera/free_camera.h"

namespace pexaro {

bool CutTrackName(std::string& name) {
    if (name.size() <= kMaxTrackNameBytes) return false;
    size_t end = kMaxTrackNameBytes;
    // Back to the first byte of the character the bound falls in.
    while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) --end;
    name.resize(end);
    name.shrink_to_fit();
    return true;
}

namespace {

// Every mark any track gives; tracks are made on the worker threads too (a recording's).
uint64_t NextMark() {
    static std::atomic<uint64_t> marks{0};
    return ++marks;
}

}  // namespace

NodeEdits::NodeEdits() : current(NextMark()) {}

NodeEdits::NodeEdits(NodeEdits&& other) noexcept
    : current(other.current), points(other.points), used(other.used), taken(other.taken) {
    other.current = NextMark();
    other.used = 0;
    other.taken = false;
}

NodeEdits& NodeEdits::operator=(NodeEdits&& other) noexcept {
    if (this == &other) return *this;
    current = other.current;
    points = other.points;
    used = other.used;
    taken = other.taken;
    other.current = NextMark();
    other.used = 0;
    other.taken = false;
    return *this;
}

uint64_t NodeEdits::mark() const {
    if (!taken) {
        // Full: the one before the newest goes. The newest is what the readers that look every
        // frame (the Path view, the start times) hold until they look again, the oldest what a
        // step in the history may hold while a field is being dragged; the ones between were
        // left behind by the readers that look every frame.
        if (used == kCheckpoints) {
            points[used - 2] = points[used - 1];
            --used;
        }
        points[used++] = Checkpoint{current, NodeChange{false, 0, 0}};
        taken = true;
    }
    return current;
}

NodeChange NodeEdits::since(uint64_t mark) const {
    if (mark == current) return NodeChange{false, 0, 0};
    for (size_t i = 0; i < used; ++i)
        if (points[i].mark == mark) return points[i].change;
    return NodeChange{};
}

void NodeEdits::note(size_t front, size_t back) {
    for (size_t i = 0; i < used; ++i) {
        NodeChange& change = points[i].change;
        change.front = change.any ? std::min(change.front, front) : front;
        change.back = change.any ? std::min(change.back, back) : back;
        change.any = true;
    }
    current = NextMark();
    taken = false;
}

CameraNode& CameraTrack::editNode(size_t index) {
    noteNodes(index, nodes.size() - index - 1);
    return *nodes[index];
}

TrackPlayer::TrackPlayer() { addTrack(); }

CameraTrack* TrackPlayer::current() {
    if (currentTrack < 0 || static_cast<size_t>(currentTrack) >= tracks.size()) return nullptr;
    return tracks[static_cast<size_t>(currentTrack)].get();
}

const CameraTrack* TrackPlayer::current() const { return const_cast<TrackPlayer*>(this)->current(); }

bool ModeMatches(const CameraTrack& track, int32_t mode) { return track.mode == kUnboundMode || track.mode == mode; }

bool IsFull(const CameraTrack& track) { return track.nodes.size() >= static_cast<size_t>(kMaxTrackNodes); }

bool CanAddNode(const CameraTrack& track, int32_t mode, bool cameraOn, bool playing) {
    return cameraOn && !playing && ModeMatches(track, mode) && !IsFull(track);
}

void UseTrackMode(const CameraTrack& track, CameraState& camera) {
    if (IsCameraMode(track.mode)) camera.mode = static_cast<CameraMode>(track.mode);
    camera.enabled = true;
}

void TrackPlayer::adopt(std::unique_ptr<CameraTrack> track) {
    tracks.push_back(std::move(track));
    currentTrack = static_cast<int32_t>(tracks.size()) - 1;
}

void TrackPlayer::addTrack() {
    auto track = std::make_unique<CameraTrack>();
    track->name = "Track " + std::to_string(nameCounter);
    ++nameCounter;
    adopt(std::move(track));
}

void TrackPlayer::addNode(const CameraState& camera, bool fovOverride) {
    if (!camera.enabled || playing) return;
    if (tracks.empty()) addTrack();
    CameraTrack* track = current();
    if (!track || !CanAddNode(*track, camera.mode, camera.enabled, playing)) return;  // the Tracks tab says why
    if (track->mode == kUnboundMode) track->mode = camera.mode;
    const FreeCamera& freeCamera = camera.freeCamera;

    // A loaded track can carry any number; the last one is reused rather than overflowing.
    if (track->nodeCounter < std::numeric_limits<int32_t>::max()) ++track->nodeCounter;
    auto node = std::make_unique<CameraNode>();
    node->number = track->nodeCounter;
    node->position = freeCamera.position;
    node->orientation = freeCamera.orientation;
    node->fov = ShownFov(camera, fovOverride);
    track->nodes.push_back(std::move(node));
    track->noteNodes(track->nodes.size() - 1, 0);
}

void TrackPlayer::removeCurrentTrack() {
    if (!current()) return;
    tracks.erase(tracks.begin() + currentTrack);
    currentTrack = static_cast<int32_t>(tracks.size()) - 1;
}

void CameraTrack::removeNode(uint32_t index) {
    if (index >= nodes.size()) return;
    nodes.erase(nodes.begin() + index);
    noteNodes(index, nodes.size() - index);
}

void CameraTrack::moveNodeUp(uint32_t index) {
    if (index < 1 || index >= nodes.size()) return;
    std::swap(nodes[index - 1], nodes[index]);
    noteNodes(index - 1, nodes.size() - index - 1);
}

void CameraTrack::moveNodeDown(uint32_t index) {
    // Written as a subtraction so that index -1 (nothing selected) cannot wrap into range.
    if (nodes.size() < 2 || index > nodes.size() - 2) return;
    std::swap(nodes[index], nodes[index + 1]);
    noteNodes(index, nodes.size() - index - 2);
}

void CameraTrack::previewNode(uint32_t index, FreeCamera& camera) const {
    if (index >= nodes.size()) return;
    const CameraNode& node = *nodes[index];
    camera.SetPose(node.position, node.orientation, node.fov);
}

void CameraTrack::updateNodeFromCamera(uint32_t index, const FreeCamera& camera) {
    if (index >= nodes.size()) return;
    CameraNode& node = editNode(index);
    node.position = camera.position;
    node.orientation = camera.orientation;
    node.fov = camera.fov;
}

}  // namespace pexaro
