// The camera modes: one table with their names and properties, its count and validation. A track
// that has no node yet is bound to none of them.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>

namespace pexaro {

enum CameraMode : int32_t { Free = 0, AttachToCar = 1, LookAtCar = 2 };

// One row per mode, in the enum's order: what the overlay and the documents call it, and how the
// camera steps treat it. A new mode is a row here (and an enumerator above).
struct CameraModeRow {
    CameraMode mode;
    const char* name;  // as the overlay shows it
    const char* key;   // as track documents and share codes spell it
    bool usesCarPose;  // the frame reads the car's pose and hands it to the view as the target
    bool carRelative;  // the camera's pose is given in the car's frame (the reset puts it behind the car)
    bool looksAtCar;   // the host's look-at builder makes the view; movement follows the world axes
};

inline constexpr CameraModeRow kCameraModes[] = {
    {Free, "Free", "free", false, false, false},
    {AttachToCar, "Attach to car", "attach-to-car", true, true, false},
    {LookAtCar, "Look at car", "look-at-car", true, false, true},
};

inline constexpr int32_t kCameraModeCount = static_cast<int32_t>(std::size(kCameraModes));
// A track's mode before its first node binds it (and as track files store that).
inline constexpr int32_t kUnboundMode = -1;

// The names alone, as a list box takes them.
inline constexpr std::array<const char*, kCameraModeCount> kCameraModeNames = [] {
    std::array<const char*, kCameraModeCount> names{};
    for (int32_t i = 0; i < kCameraModeCount; ++i) names[static_cast<size_t>(i)] = kCameraModes[i].name;
    return names;
}();
// As track documents spell an unbound track.
inline constexpr const char* kUnboundModeKey = "any";

constexpr bool IsCameraMode(int32_t value) { return value >= 0 && value < kCameraModeCount; }

// A track's mode: unbound or one of the camera modes.
constexpr bool IsTrackMode(int32_t value) { return value == kUnboundMode || IsCameraMode(value); }

// The mode's name, "Unknown" for anything else.
constexpr const char* CameraModeName(int32_t value) {
    return IsCameraMode(value) ? kCameraModes[value].name : "Unknown";
}

// The row of a mode; Free's for anything that is not one.
constexpr const CameraModeRow& ModeRow(int32_t value) { return kCameraModes[IsCameraMode(value) ? value : Free]; }

static_assert(
    [] {
        for (int32_t i = 0; i < kCameraModeCount; ++i)
            if (kCameraModes[i].mode != i) return false;
        return true;
    }(),
    "the mode table is in the enum's order");

}  // namespace pexaro
