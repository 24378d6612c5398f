#include "ui/scene_path.h"

#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "camera/scene_polyline.h"
#include "tracks/track_player.h"
#include "ui/overlay_ui.h"
#include "ui/track_view.h"

namespace pexaro {

namespace {

// Before the overlay's scale. Nodes are diamonds, as keyframes are drawn: as plain to see as a
// dot of the Path view's, at a third of a round dot's cost to draw.
constexpr float kNodeRadius = 5.0f;
constexpr float kSelectedRadius = 8.0f;
constexpr float kOtherNodeRadius = 3.5f;
constexpr float kLineThickness = 2.0f;
constexpr float kOtherLineThickness = 1.5f;
constexpr float kCurrentRadius = 7.0f;
constexpr float kPickRadius = 9.0f;
constexpr float kLabelGap = 24.0f;
// A node closer than this to the last one drawn is left out: in a picture the path crosses at
// any depth, closer diamonds only run together.
constexpr float kNodeStep = 10.0f;
constexpr float kOtherNodeStep = 14.0f;
// The line on screen, in pixels at any scale: its shortest step, and the largest run drawn as one
// straight piece (a smooth path strays from it by a small part of a pixel).
constexpr float kLineStep = 2.0f;
constexpr float kRunStep = 4.0f;
// Direct3D 9 puts a pixel's centre at whole viewport coordinates, the overlay at the half.
constexpr float kPixelCentre = 0.5f;

ImVec2 OnOverlay(ScreenPoint p) { return ImVec2(p.x + kPixelCentre, p.y + kPixelCentre); }

void AddDiamond(ImDrawList* draw, ImVec2 c, float r, ImU32 colour) {
    draw->AddQuadFilled(ImVec2(c.x, c.y - r), ImVec2(c.x + r, c.y), ImVec2(c.x, c.y + r), ImVec2(c.x - r, c.y), colour);
}

constexpr size_t kRoomForPoints = 8192, kRoomForNodes = 2048, kRoomForRuns = 64;

void BringUpToDate(SceneCache& cache, OtherPath& other, CameraTrack& track) {
    // Marks are never given twice, so a track of an earlier tool state at the same address has
    // another one.
    const uint64_t mark = track.edits.mark();
    if (other.sampled && other.track == &track && other.mark == mark && other.motion == track.motion) return;
    other.track = &track;
    other.mark = mark;
    other.motion = track.motion;
    SampleTrackPath(track, other.samples);
    other.bounds.Update(SamplePositions(other.samples), 0);
    other.generation = ++cache.otherGenerations;
    other.sampled = true;
}

SceneCamera CameraFor(const ScenePathView& view, const CameraTrack& track) {
    return ModeRow(track.mode).carRelative ? WithModel(view.camera, view.carPose) : view.camera;
}

void DrawNumber(ImDrawList* draw, ImVec2 c, const CameraNode& node, ImU32 colour, float s) {
    char number[16];
    std::snprintf(number, sizeof number, "%d", node.number);
    ImFont* font = Font(OverlayFont::Caption);
    draw->AddText(font, font ? font->FontSize : 0.0f, ImVec2(c.x + 7.0f * s, c.y - 18.0f * s), colour, number);
}

}  // namespace

void ProjectedPath::Update(const SceneCamera& camera, const StridedPoints& points, const PolylineBounds& bounds,
                           uint64_t pathGeneration, float overlayScale, const ScenePathOptions& options) {
    if (made && generation == pathGeneration && viewProjection == camera.viewProjection && width == camera.width &&
        height == camera.height && scale == overlayScale)
        return;
    if (!made) {
        // Room for what a picture usually holds, so a turning camera does not grow these
        // frame after frame.
        polyline.points.reserve(kRoomForPoints);
        polyline.marks.reserve(kRoomForNodes);
        polyline.runEnds.reserve(kRoomForRuns);
        line.reserve(kRoomForPoints);
        nodes.reserve(kRoomForNodes);
    }
    ProjectPolyline(points, bounds, camera, options, polyline);
    line.clear();
    for (const ScreenPoint& p : polyline.points) line.push_back(OnOverlay(p));
    nodes.clear();
    for (const ScreenMark& m : polyline.marks)
        nodes.emplace_back(m.index / static_cast<uint32_t>(kPathSamplesPerSegment), OnOverlay(m.at));
    viewProjection = camera.viewProjection;
    width = camera.width;
    height = camera.height;
    scale = overlayScale;
    generation = pathGeneration;
    made = true;
}

void ProjectedPath::DrawLine(ImDrawList* draw, ImU32 colour, float thickness) const {
    uint32_t start = 0;
    for (const uint32_t end : polyline.runEnds) {
        draw->AddPolyline(line.data() + start, static_cast<int>(end - start), colour, ImDrawFlags_None, thickness);
        start = end;
    }
}

int32_t DrawScenePath(ImDrawList* draw, const ScenePathView& view, TrackPlayer& tracks, SceneCache& cache,
                      PathViewState& pathView, const ScenePathInput& input) {
    if (!view.camera.valid) return -1;
    const float s = input.scale;

    // The other tracks first, under the current one.
    cache.others.resize(tracks.tracks.size());
    for (size_t i = 0; i < tracks.tracks.size(); ++i) {
        CameraTrack& track = *tracks.tracks[i];
        if (static_cast<int32_t>(i) == tracks.currentTrack || track.nodes.empty()) continue;
        OtherPath& other = cache.others[i];
        BringUpToDate(cache, other, track);
        const ScenePathOptions options{.lineStep = kLineStep,
                                       .runStep = kRunStep,
                                       .markEvery = static_cast<uint32_t>(kPathSamplesPerSegment),
                                       .markStep = kOtherNodeStep * s,
                                       .markMargin = kOtherNodeRadius * s};
        other.projected.Update(CameraFor(view, track), SamplePositions(other.samples), other.bounds, other.generation,
                               s, options);
        other.projected.DrawLine(draw, kSceneOtherPathColour, kOtherLineThickness * s);
        for (const auto& [node, c] : other.projected.nodes)
            AddDiamond(draw, c, kOtherNodeRadius * s, kSceneOtherNodeColour);
    }

    CameraTrack* track = tracks.current();
    if (!track || track->nodes.empty()) return -1;
    const SampledPath path = CurrentSampledPath(pathView, track);
    const std::vector<PathSample>& samples = *path.samples;
    const SceneCamera camera = CameraFor(view, *track);
    const ScenePathOptions options{.lineStep = kLineStep,
                                   .runStep = kRunStep,
                                   .markEvery = static_cast<uint32_t>(kPathSamplesPerSegment),
                                   .markStep = kNodeStep * s,
                                   .markMargin = kLabelGap * s};
    ProjectedPath& projected = cache.current;
    projected.Update(camera, SamplePositions(samples), *path.bounds, path.generation, s, options);
    projected.DrawLine(draw, kScenePathColour, kLineThickness * s);

    // The nodes, a number beside each clear of the last one written; the selected node last, on
    // top, always with its number.
    const size_t count = track->nodes.size();
    ImVec2 lastLabel(-1e30f, -1e30f);
    for (const auto& [node, c] : projected.nodes) {
        if (static_cast<int32_t>(node) == input.selectedNode || node >= count) continue;
        AddDiamond(draw, c, kNodeRadius * s, kSceneNodeColour);
        if (Apart(lastLabel, c) < kLabelGap * s) continue;
        DrawNumber(draw, c, *track->nodes[node], kSceneLabelColour, s);
        lastLabel = c;
    }
    bool selectedShown = false;
    ImVec2 selected;
    if (input.selectedNode >= 0 && static_cast<size_t>(input.selectedNode) < count) {
        const size_t at = static_cast<size_t>(input.selectedNode) * kPathSamplesPerSegment;
        const Float3 p = at < samples.size() ? samples[at].position : track->nodes[input.selectedNode]->position;
        ScreenPoint screen;
        if (ProjectPoint(camera, p, &screen)) {
            selected = OnOverlay(screen);
            selectedShown = true;
            AddDiamond(draw, selected, kSelectedRadius * s, kSceneSelectedColour);
            DrawNumber(draw, selected, *track->nodes[input.selectedNode], kSceneLabelColour, s);
        }
    }

    // The timeline's current point, where playback would be then.
    if (count >= 2 && samples.size() >= 2 && samples.back().time > 0.0f && IsFinite(samples.back().time)) {
        float time = input.timelineTime;
        time = !(time > 0.0f) ? 0.0f : (time > samples.back().time ? samples.back().time : time);
        const PlaybackFrame frame = track->poseAt(time);
        ScreenPoint screen;
        if (frame.played && ProjectPoint(camera, frame.pose.position, &screen))
            draw->AddCircle(OnOverlay(screen), kCurrentRadius * s, kSceneCurrentColour, 0, 2.0f * s);
    }

    // A press in the picture, on none of the overlay's windows, picks the nearest node in reach.
    if (!input.mayPick || !ImGui::IsMouseClicked(ImGuiMouseButton_Left) ||
        ImGui::IsWindowHovered(ImGuiHoveredFlags_AnyWindow) || ImGui::IsAnyItemActive())
        return -1;
    const ImVec2 mouse = ImGui::GetIO().MousePos;
    const float reach = kPickRadius * s;
    float best = reach * reach;
    int32_t picked = -1;
    const auto consider = [&](int32_t node, ImVec2 c) {
        const float dx = c.x - mouse.x, dy = c.y - mouse.y, d = dx * dx + dy * dy;
        if (d <= best) {
            best = d;
            picked = node;
        }
    };
    for (const auto& [node, c] : projected.nodes)
        if (node < count) consider(static_cast<int32_t>(node), c);
    if (selectedShown) consider(input.selectedNode, selected);
    return picked;
}

}  // namespace pexaro
