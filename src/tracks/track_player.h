// Camera tracks: the track list, its nodes, the editing operations and playback.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "camera/camera_math.h"

namespace pexaro {

struct TrackPlayer;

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
    char label[32] = {};
    float startTime = 0.0f;
};

struct TrackCamera {
    Float4 position;
    Quaternion orientation;
    Matrix4 world;
    float fov = 0.0f;
    const Matrix4* target = nullptr;
};

struct CameraTrack {
    std::vector<std::unique_ptr<CameraNode>> nodes;
    float elapsed = 0.0f;
    uint32_t segment = 0;
    TrackPlayer* owner = nullptr;
    int32_t mode = -1;
    std::string name;
    int32_t nodeCounter = 0;

    void removeNode(uint32_t index);
    void moveNodeUp(uint32_t index);
    void moveNodeDown(uint32_t index);
    void previewNode(uint32_t index);
    void updateNodeFromCamera(uint32_t index);
    // One frame of playback; returns the pose (position, orientation, fov, gameSpeed).
    CameraNode evaluate();
};

struct TrackPlayer {
    std::vector<std::unique_ptr<CameraTrack>> tracks;
    bool playing = false;
    TrackCamera trackCamera;
    int32_t currentTrack = -1;

    TrackPlayer();           // starts with one empty track, Track 0
    CameraTrack* current();  // null when there is no track

    void addTrack();
    void addNode();
    void removeCurrentTrack();
    void play();
    void stop();
    void updatePlayback();
};

extern int32_t trackNameCounter;
extern TrackPlayer trackPlayer;

// Puts the track list back to its start-up state (one empty track, counter 1; tests only).
void ResetTrackPlayer();

}  // namespace pexaro
