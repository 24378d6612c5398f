// What a render will do, worked out before it starts: the frames of the range at the frame rate,
// the sub-frames of motion blur, or the reason it cannot start; and the names of what it writes.
#pragma once
#include <cstdint>
#include <string>

#include "render/virtual_clock.h"
#include "tracks/track_player.h"

namespace pexaro {

// Where renders go, one folder each, under the game folder.
inline constexpr const char* kRendersFolder = "scripts\\Pexaro\\Renders";
// The most frames one render takes (about 46 hours at 60 fps): frame times stay exact below it.
inline constexpr uint64_t kMaxRenderFrames = 10000000;

enum class RenderRange : int32_t {
    WholeTrack,  // from the first node to the last
    FromTime,    // from `from` seconds into the track to the last node
};

// What the player asked for.
struct RenderRequest {
    FrameRate rate;
    RenderRange range = RenderRange::WholeTrack;
    double from = 0.0;  // seconds into the track, for RenderRange::FromTime
    uint32_t samples = 1;
    uint32_t shutterDegrees = kDefaultShutterDegrees;
};

struct RenderPlan {
    FrameRate rate;    // reduced
    double start = 0;  // track time of the first frame
    double end = 0;    // the track's end: no frame at or past it
    uint64_t frames = 0;
    uint32_t samples = 1;  // 1 when the shutter is closed (0 degrees): every sub-frame would be the same
    uint32_t shutterDegrees = kDefaultShutterDegrees;
};

// The frames of a render are those of track time start + k/fps, k = 0, 1, ..., before the track's
// end: the range is half-open, so 10 s at 30000/1001 is k = 0..299, 300 frames (the 301st would
// fall at 10.01 s), and 10 s at 30 fps is 300 frames, the pose at 10 s being the next range's first.
// An end within a single-precision rounding (2^-23 of it) past a frame's time counts as that
// frame's time, so float node times that sum a hair over 10 s give no extra frame.
//
// False, with `error` for the player, for a track that cannot play (CanPlay), one that plays for no
// time, a rate CheckFrameRate refuses, samples outside 1 to 64, a shutter past 360 degrees, a
// start that leaves no frame, or more than kMaxRenderFrames frames. Needs the track's start times
// (computeStartTimes). A folder that cannot be made is the caller's to report.
bool PlanRender(const CameraTrack& track, const RenderRequest& request, RenderPlan& plan, std::string& error);

// Track time of frame k (0-based) and of its sub-frame i, from k exactly.
double PlanFrameTime(const RenderPlan& plan, uint64_t k);
double PlanSubFrameTime(const RenderPlan& plan, uint64_t k, uint32_t i);

// A track's name as one file-name part, as autosave writes it: every byte that is not plain
// printable ASCII, and each of \ / : * ? " < > | %, as %XX, and a trailing dot or space too (Windows
// drops them); cut at a whole character to `maxBytes`; "Track" for an empty name.
std::string FileSafeName(const std::string& name, size_t maxBytes = 120);
// A render's folder name: the track's file-safe name, a space and the caller's time stamp
// ("2026-01-31 14-05-09"), made file-safe the same way.
std::string RenderFolderName(const std::string& trackName, const std::string& stamp);
// The folder's path under kRendersFolder.
std::string RenderFolderPath(const std::string& trackName, const std::string& stamp);

// Frame k (0-based) as a file: frame_000001.png for k = 0, counted from 1 like camera.chan's
// frames, six digits at least (an image-sequence reader's %06d).
std::string FrameFileName(uint64_t k);
// Where frame k is written before it is renamed to FrameFileName whole: a name no reader of
// frame_*.png takes, so a killed game leaves only whole frames under the frame names.
std::string FrameTempFileName(uint64_t k);

}  // namespace pexaro
