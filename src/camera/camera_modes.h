// The camera modes: one list with its count, names and validation. A track that has no node yet
// is bound to none of them.
#pragma once
#include <cstdint>

namespace pexaro {

enum CameraMode : int32_t { Free = 0, AttachToCar = 1, LookAtCar = 2 };

inline constexpr int32_t kCameraModeCount = 3;
// A track's mode before its first node binds it (and as track files store that).
inline constexpr int32_t kUnboundMode = -1;

// As the overlay shows them.
inline constexpr const char* kCameraModeNames[kCameraModeCount] = {"Free", "Attach to car", "Look at car"};
// As track documents and share codes spell them; an unbound track is "any".
inline constexpr const char* kCameraModeKeys[kCameraModeCount] = {"free", "attach-to-car", "look-at-car"};
inline constexpr const char* kUnboundModeKey = "any";

constexpr bool IsCameraMode(int32_t value) { return value >= 0 && value < kCameraModeCount; }

// A track's mode: unbound or one of the camera modes.
constexpr bool IsTrackMode(int32_t value) { return value == kUnboundMode || IsCameraMode(value); }

// The mode's name, "Unknown" for anything else.
constexpr const char* CameraModeName(int32_t value) {
    return IsCameraMode(value) ? kCameraModeNames[value] : "Unknown";
}

}  // namespace pexaro
