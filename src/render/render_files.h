// The text files beside a render's frames: render.json, which says what the frames are, and
// camera.chan, the camera of exactly the rendered frames for compositing and 3D tools.
#pragma once
#include <cstdint>
#include <string>

#include "render/render_plan.h"
#include "tracks/track_chan.h"

namespace pexaro {

inline constexpr const char* kRenderInfoFileName = "render.json";
inline constexpr const char* kRenderChanFileName = "camera.chan";

// What render.json says beyond the plan.
struct RenderInfo {
    std::string track;               // the track's name as the player sees it
    uint32_t width = 0, height = 0;  // the frames' size in pixels
    double fovScale = 1.0;           // the game's field-of-view rule in force (FovScale, camera/fov_rule.h)
    bool fovScaleMeasured = false;   // measured from the game's projection, or the setting's default
    bool yUp = false;                // camera.chan's axes (ChanOptions::yUp)
};

// render.json: the frame rate as "N/D" and as its two numbers, the frame count and the files'
// pattern, the size, the track and the range's track times, the shutter and samples, and the
// field-of-view convention camera.chan's angles follow. UTF-8, keys in a fixed order.
std::string RenderInfoText(const RenderPlan& plan, const RenderInfo& info);

// camera.chan: one line a rendered frame, numbered from 1 as the frame files are, the pose the
// track plays at frame k's time (PlanFrameTime) by playback's evaluation (EvaluateAt), written by
// the .chan conventions (ToChanPose, each frame's angles continued from the frame before; the
// first from the first pose whose angles are all defined). Needs the track's start times.
std::string RenderChanText(const CameraTrack& track, const RenderPlan& plan, const ChanOptions& options);

}  // namespace pexaro
