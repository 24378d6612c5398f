#include "tracks/track_player.h"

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

TrackPlayer::TrackPlayer() { addTrack(); }

CameraTrack* TrackPlayer::current() {
    if (currentTrack < 0 || static_cast<size_t>(currentTrack) >= tracks.size()) return nullptr;
    return tracks[static_cast<size_t>(currentTrack)].get();
}

void TrackPlayer::addTrack() {
    auto track = std::make_unique<CameraTrack>();
    track->name = "Track " + std::to_string(nameCounter);
    tracks.push_back(std::move(track));
    ++nameCounter;
    currentTrack = static_cast<int32_t>(tracks.size()) - 1;
}

void TrackPlayer::addNode() {
    if (!cameraState.enabled || playing) return;
    if (tracks.empty()) addTrack();
    CameraTrack* track = current();
    if (!track) return;
    if (track->mode == kUnboundMode) track->mode = cameraMode;
    if (track->mode != cameraMode) return;
    if (track->nodes.size() >= static_cast<size_t>(kMaxTrackNodes)) return;  // the Tracks tab says why

    // A loaded track can carry any number; the last one is reused rather than overflowing.
    if (track->nodeCounter < std::numeric_limits<int32_t>::max()) ++track->nodeCounter;
    auto node = std::make_unique<CameraNode>();
    node->number = track->nodeCounter;
    node->position = freeCamera.position;
    node->orientation = freeCamera.orientation;
    node->fov = freeCamera.fov;
    track->nodes.push_back(std::move(node));
}

void TrackPlayer::removeCurrentTrack() {
    if (!current()) return;
    tracks.erase(tracks.begin() + currentTrack);
    currentTrack = static_cast<int32_t>(tracks.size()) - 1;
}

void CameraTrack::removeNode(uint32_t index) {
    if (index >= nodes.size()) return;
    nodes.erase(nodes.begin() + index);
}

void CameraTrack::moveNodeUp(uint32_t index) {
    if (index < 1 || index >= nodes.size()) return;
    std::swap(nodes[index - 1], nodes[index]);
}

void CameraTrack::moveNodeDown(uint32_t index) {
    // Written as a subtraction so that index -1 (nothing selected) cannot wrap into range.
    if (nodes.size() < 2 || index > nodes.size() - 2) return;
    std::swap(nodes[index], nodes[index + 1]);
}

void CameraTrack::previewNode(uint32_t index) {
    if (index >= nodes.size()) return;
    const CameraNode& node = *nodes[index];
    freeCamera.SetPose(node.position, node.orientation, node.fov);
}

void CameraTrack::updateNodeFromCamera(uint32_t index) {
    if (index >= nodes.size()) return;
    CameraNode& node = *nodes[index];
    node.position = freeCamera.position;
    node.orientation = freeCamera.orientation;
    node.fov = freeCamera.fov;
}

}  // namespace pexaro
