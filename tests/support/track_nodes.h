// A node appended to a track as a loaded file leaves it, for the track tests of every layer.
#pragma once
#include <cstdint>
#include <memory>

#include "tracks/track_player.h"

namespace pexaro::testing {

// Appends a node to `track` directly, as a loaded file would, and reports it.
inline CameraNode& PushNode(CameraTrack& track, Float3 position, Quaternion orientation = {0, 0, 0, 1},
                            float fov = 45.0f, float time = 1.0f, float gameSpeed = 1.0f) {
    auto node = std::make_unique<CameraNode>();
    node->number = static_cast<int32_t>(track.nodes.size()) + 1;
    node->position = position;
    node->orientation = orientation;
    node->fov = fov;
    node->time = time;
    node->gameSpeed = gameSpeed;
    track.nodes.push_back(std::move(node));
    track.noteNodes(track.nodes.size() - 1, 0);
    return *track.nodes.back();
}

// Appends `count` nodes as they are made (the default time and speed), numbered on from the last.
inline void PushDefaultNodes(CameraTrack& track, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        auto node = std::make_unique<CameraNode>();
        node->number = static_cast<int32_t>(track.nodes.size()) + 1;
        track.nodes.push_back(std::move(node));
    }
    track.noteNodes(0, 0);
}

}  // namespace pexaro::testing
