// The Path view window beside the TRACKS tab: a timeline that shows the camera at any moment of
// the current track, and the track drawn from above (plan) and from the side (height against
// distance along the path), sampled by playback's own evaluation.
#pragma once
#include <cstdint>
#include <vector>

#include "camera/camera_math.h"
#include "camera/scene_polyline.h"
#include "imgui.h"

namespace pexaro {

struct CameraTrack;
struct OverlayContext;
struct PathViewState;

inline constexpr const char* kTrackViewWindowName = "Path view";
// The timeline's text while the current track's tables are built off the frame.
inline constexpr const char* kMsgBuildingMotion = "Building the track's motion...";
// Points per segment of the drawn path.
inline constexpr int32_t kPathSamplesPerSegment = 8;

// The larger of the horizontal and vertical distance: cheap, and enough to tell pixels apart.
inline float Apart(ImVec2 a, ImVec2 b) {
    const float dx = a.x > b.x ? a.x - b.x : b.x - a.x, dy = a.y > b.y ? a.y - b.y : b.y - a.y;
    return dx > dy ? dx : dy;
}

struct PathSample {
    float time = 0.0f;      // seconds into the track
    Float3 position;        // where playback puts the camera then
    float distance = 0.0f;  // along the sampled path from the first node
};

// The path through every segment at kPathSamplesPerSegment even steps of its time, and the last
// node; node k is sample k * kPathSamplesPerSegment. A sample's position is where playback puts
// the camera that fraction of the way through its segment, so it depends on the four nodes of
// the segment's spline alone. Computes the track's start times first.
void SampleTrackPath(CameraTrack& track, std::vector<PathSample>& samples);
// The samples' positions, for the scene's polyline walk.
inline StridedPoints SamplePositions(const std::vector<PathSample>& samples) {
    return {samples.empty() ? nullptr : reinterpret_cast<const unsigned char*>(&samples[0].position),
            sizeof(PathSample), samples.size()};
}

// The current track's path as the Path view keeps it, for drawing it elsewhere (the game's
// picture): the samples, their bounds by runs, and a number that changes whenever they do and
// is never given twice. The samples' positions and the last one's time are up to date; the
// others' times and distances may lag behind an edit (the Path view's Side tab reads those).
struct SampledPath {
    const std::vector<PathSample>* samples = nullptr;
    const PolylineBounds* bounds = nullptr;
    uint64_t generation = 0;
};
SampledPath CurrentSampledPath(PathViewState& pathView, CameraTrack* track);

// The camera's speed over the track's time, for the Side tab's plot: `bins` even slices of the
// time from the first sample to the last, each the fastest speed (units a second) between two
// samples that overlap it; 0 where no time passes.
std::vector<float> SpeedOverTime(const std::vector<PathSample>& samples, int32_t bins);
inline constexpr int32_t kSpeedPlotBins = 160;

// The plan's mapping from world X/Y (Z is up) to the screen for a canvas, fitted to the samples.
struct PlanMapping {
    ImVec2 canvasMin, canvasMax;
    float centreX = 0.0f, centreY = 0.0f;  // world point at the canvas centre before panning
    float scale = 1.0f;                    // pixels per world unit, zoom included
    float panX = 0.0f, panY = 0.0f;
    ImVec2 ToScreen(float x, float y) const;
};

// The extent of the finite points; all zero when there are none.
struct PathBounds {
    float minX = 0.0f, minY = 0.0f, maxX = 0.0f, maxY = 0.0f;
    bool any = false;
};
PathBounds BoundsOf(const std::vector<ImVec2>& points);
PlanMapping FitBounds(const PathBounds& bounds, ImVec2 canvasMin, ImVec2 canvasMax, float zoom, float panX, float panY);
// Fits `points` (x, y) into the canvas with a margin, then applies the zoom and pan.
PlanMapping FitPlan(const std::vector<ImVec2>& points, ImVec2 canvasMin, ImVec2 canvasMax, float zoom, float panX,
                    float panY);

// Shown while the TRACKS tab is; a window of its own, so its place, size and collapsed state are
// kept in the overlay's layout file.
void DrawTrackViewWindow(const OverlayContext& ctx);

}  // namespace pexaro
