#include "ui/track_view.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "camera/free_camera.h"
#include "tracks/track_player.h"
#include "ui/overlay.h"
#include "ui/overlay_ui.h"
#include "ui/track_exchange_ui.h"
#include "ui/ui_style.h"

namespace pexaro {

namespace {

constexpr float kFitMargin = 0.1f;  // of the canvas, on every side
constexpr float kWheelZoomStep = 1.2f;
constexpr float kMinZoom = 0.05f;
constexpr float kMaxZoom = 500.0f;
constexpr float kNodeRadius = 4.0f;  // before the UI scale
constexpr float kPickRadius = 9.0f;

constexpr ImU32 kPathGreen = IM_COL32(202, 241, 137, 255);
constexpr ImU32 kNodeGrey = IM_COL32(200, 200, 200, 255);
constexpr ImU32 kSelectedWhite = IM_COL32(255, 255, 255, 255);
constexpr ImU32 kCameraOrange = IM_COL32(255, 160, 40, 255);
constexpr ImU32 kPlayheadRed = IM_COL32(255, 60, 60, 255);
constexpr ImU32 kCanvasBack = IM_COL32(18, 18, 18, 255);

constexpr float kLineStepPx = 1.0f;  // the drawn line's shortest step
// A node dot closer than its radius to the last one drawn is left out: the dots there already
// run together into one line.
constexpr float kDotStepPx = kNodeRadius;
constexpr float kLabelGapPx = 24.0f;  // node numbers closer than this to the last one written likewise

bool Finite(float v) { return std::isfinite(v); }

// The larger of the horizontal and vertical distance: cheap, and enough to tell pixels apart.
float Apart(ImVec2 a, ImVec2 b) {
    const float dx = a.x > b.x ? a.x - b.x : b.x - a.x, dy = a.y > b.y ? a.y - b.y : b.y - a.y;
    return dx > dy ? dx : dy;
}

// The current track's path as both views draw it, with the extent each view fits.
struct PathCache {
    std::vector<PathSample> samples;
    std::vector<ImVec2> plan;  // x, y
    std::vector<ImVec2> side;  // distance along the path, height
    PathBounds planBounds, sideBounds;
    uint64_t key = 0;
    bool valid = false;
};

// The path through the current track, sampled again only when a node's position or time has
// changed (or the track is another one): sampling evaluates playback's spline at every sample.
const PathCache& CachedPath(CameraTrack* track) {
    static PathCache cache;
    if (!track) {
        cache.samples.clear();
        cache.plan.clear();
        cache.side.clear();
        cache.planBounds = cache.sideBounds = PathBounds{};
        cache.valid = false;
        return cache;
    }
    // FNV-1a over the bits sampling depends on.
    uint64_t key = 0xCBF29CE484222325ull ^ track->nodes.size();
    const auto mix = [&key](float v) {
        uint32_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        key = (key ^ bits) * 0x100000001B3ull;
    };
    for (const auto& node : track->nodes) {
        mix(node->position.x);
        mix(node->position.y);
        mix(node->position.z);
        mix(node->time);
    }
    if (cache.valid && key == cache.key) {
        track->computeStartTimes();  // what poseAt needs, as sampling would have left it
        return cache;
    }
    SampleTrackPath(*track, cache.samples);
    cache.plan.clear();
    cache.side.clear();
    for (const PathSample& sample : cache.samples) {
        cache.plan.emplace_back(sample.position.x, sample.position.y);
        cache.side.emplace_back(sample.distance, sample.position.z);
    }
    cache.planBounds = BoundsOf(cache.plan);
    cache.sideBounds = BoundsOf(cache.side);
    cache.key = key;
    cache.valid = true;
    return cache;
}

// What the timeline can reach: a track of two nodes or more with a positive, finite length.
bool Scrubbable(const CameraTrack* track) {
    if (!track || track->nodes.size() < 2) return false;
    const float total = track->totalTime();
    return Finite(total) && total > 0.0f;
}

// The camera at `time`, as playback would show it: the track's mode, its pose and field of
// view, on the free camera (so letting go leaves the camera there); the game speed is not touched.
void ShowTrackAt(CameraTrack& track, float time) {
    track.computeStartTimes();
    uint32_t segment = 0;
    const PlaybackFrame frame = track.poseAt(time, &segment);
    if (!frame.played) return;
    if (IsCameraMode(track.mode)) cameraMode = static_cast<CameraMode>(track.mode);
    cameraState.enabled = true;
    freeCamera.SetPose(frame.pose.position, frame.pose.orientation, frame.pose.fov);
    selectedNodeIndex = static_cast<int32_t>(segment);
}

void DrawTimeline(CameraTrack* track, bool playing) {
    const bool usable = Scrubbable(track);
    const float total = usable ? track->totalTime() : 0.0f;
    char format[48];
    std::snprintf(format, sizeof format, "%%.2f s of %.2f s", static_cast<double>(total));
    ImGui::Text("Timeline");
    ImGui::SameLine();
    ImGui::SetNextItemWidth(-1.0f);
    if (playing) {
        // Read-only while a track plays: where playback is.
        float shown = track ? track->elapsed : 0.0f;
        shown = shown < 0.0f ? 0.0f : (shown > total ? total : shown);
        ImGui::BeginDisabled();
        ImGui::SliderFloat("##timeline", &shown, 0.0f, total, format);
        ImGui::EndDisabled();
        return;
    }
    float time = overlayState.timelineTime;
    if (!Finite(time) || time < 0.0f) time = 0.0f;
    if (time > total) time = total;
    ImGui::BeginDisabled(!usable);
    const bool changed = ImGui::SliderFloat("##timeline", &time, 0.0f, total, format, ImGuiSliderFlags_AlwaysClamp);
    ImGui::EndDisabled();
    overlayState.timelineTime = time;
    if (usable && (changed || ImGui::IsItemActivated())) ShowTrackAt(*track, time);
}

// The canvas's mouse: the wheel zooms about the pointer, a drag pans, a press picks the nearest
// node within reach of the pointer. Returns the node picked, or -1.
int32_t HandleCanvasMouse(ViewZoomPan& view, const PlanMapping& mapping, const std::vector<ImVec2>& nodeScreens) {
    const ImGuiIO& io = ImGui::GetIO();
    if (ImGui::IsItemHovered() && io.MouseWheel != 0.0f) {
        const float factor = std::pow(kWheelZoomStep, io.MouseWheel);
        float zoom = view.zoom * factor;
        zoom = zoom < kMinZoom ? kMinZoom : (zoom > kMaxZoom ? kMaxZoom : zoom);
        const float applied = zoom / view.zoom;
        // Keep the world point under the pointer where it is.
        const ImVec2 centre((mapping.canvasMin.x + mapping.canvasMax.x) * 0.5f,
                            (mapping.canvasMin.y + mapping.canvasMax.y) * 0.5f);
        view.panX = io.MousePos.x - centre.x - (io.MousePos.x - centre.x - view.panX) * applied;
        view.panY = io.MousePos.y - centre.y - (io.MousePos.y - centre.y - view.panY) * applied;
        view.zoom = zoom;
    }
    if (ImGui::IsItemActive() && ImGui::IsMouseDragging(ImGuiMouseButton_Left, 2.0f)) {
        view.panX += io.MouseDelta.x;
        view.panY += io.MouseDelta.y;
    }
    if (!ImGui::IsItemClicked(ImGuiMouseButton_Left)) return -1;
    const float reach = kPickRadius * UiScale();
    float best = reach * reach;
    int32_t picked = -1;
    for (size_t i = 0; i < nodeScreens.size(); ++i) {
        const float dx = nodeScreens[i].x - io.MousePos.x, dy = nodeScreens[i].y - io.MousePos.y;
        const float d = dx * dx + dy * dy;
        if (d <= best) {
            best = d;
            picked = static_cast<int32_t>(i);
        }
    }
    return picked;
}

// One view: the path, the numbered nodes, the current point and, from above, the camera.
void DrawView(const char* id, CameraTrack* track, bool plan, bool playing, ViewZoomPan& view) {
    const float s = UiScale();
    if (ImGui::Button("FIT", ImVec2(60.0f * s, 0.0f))) view = ViewZoomPan{};
    ImGui::SameLine();
    ImGui::TextDisabled("wheel zooms, drag pans, click picks a node");

    const ImVec2 canvasMin = ImGui::GetCursorScreenPos();
    ImVec2 size = ImGui::GetContentRegionAvail();
    if (size.x < 50.0f * s) size.x = 50.0f * s;
    if (size.y < 50.0f * s) size.y = 50.0f * s;
    const ImVec2 canvasMax(canvasMin.x + size.x, canvasMin.y + size.y);
    ImGui::InvisibleButton(id, size);

    ImDrawList* draw = ImGui::GetWindowDrawList();
    draw->AddRectFilled(canvasMin, canvasMax, kCanvasBack);
    draw->PushClipRect(canvasMin, canvasMax, true);

    const PathCache& path = CachedPath(track);
    const std::vector<PathSample>& samples = path.samples;
    const std::vector<ImVec2>& points = plan ? path.plan : path.side;
    const PlanMapping mapping =
        FitBounds(plan ? path.planBounds : path.sideBounds, canvasMin, canvasMax, view.zoom, view.panX, view.panY);

    // The line leaves out points less than a pixel from the last one kept (told apart in world
    // units, so only kept points are mapped): a long track costs what the picture holds.
    static std::vector<ImVec2> screen;
    screen.clear();
    const float worldStep = mapping.scale > 0.0f ? kLineStepPx / mapping.scale : 0.0f;
    ImVec2 kept;
    for (size_t i = 0; i < points.size(); ++i) {
        if (i > 0 && i + 1 < points.size() && Apart(kept, points[i]) < worldStep) continue;
        kept = points[i];
        screen.push_back(mapping.ToScreen(kept.x, kept.y));
    }
    if (screen.size() >= 2) draw->AddPolyline(screen.data(), static_cast<int>(screen.size()), kPathGreen, 0, 2.0f * s);

    static std::vector<ImVec2> nodeScreens;
    nodeScreens.clear();
    if (track) {
        for (size_t i = 0; i < track->nodes.size(); ++i) {
            const size_t at = i * kPathSamplesPerSegment;
            const CameraNode& node = *track->nodes[i];
            nodeScreens.push_back(at < points.size() ? mapping.ToScreen(points[at].x, points[at].y)
                                                     : mapping.ToScreen(node.position.x, node.position.y));
        }
        // A dot on top of the last one drawn, or out of sight, adds nothing; a number is written
        // only clear of the last one written. The selected node is always drawn, last, on top.
        const float reach = kLabelGapPx * s;
        const auto inSight = [&](ImVec2 p) {
            return p.x >= canvasMin.x - reach && p.x <= canvasMax.x + reach && p.y >= canvasMin.y - reach &&
                   p.y <= canvasMax.y + reach;
        };
        ImVec2 lastDot(-1e30f, -1e30f), lastLabel(-1e30f, -1e30f);
        const auto drawNode = [&](size_t i, bool selected) {
            const ImVec2 c = nodeScreens[i];
            draw->AddCircleFilled(c, (selected ? 1.75f : 1.0f) * kNodeRadius * s,
                                  selected ? kSelectedWhite : kNodeGrey);
            if (!selected && Apart(lastLabel, c) < kLabelGapPx * s) return;
            char number[16];
            std::snprintf(number, sizeof number, "%d", track->nodes[i]->number);
            draw->AddText(ImVec2(c.x + 6.0f * s, c.y - 16.0f * s), selected ? kSelectedWhite : kNodeGrey, number);
            lastLabel = c;
        };
        for (size_t i = 0; i < nodeScreens.size(); ++i) {
            if (static_cast<int32_t>(i) == selectedNodeIndex || !inSight(nodeScreens[i])) continue;
            if (Apart(lastDot, nodeScreens[i]) < kDotStepPx * s) continue;
            drawNode(i, false);
            lastDot = nodeScreens[i];
        }
        if (selectedNodeIndex >= 0 && static_cast<size_t>(selectedNodeIndex) < nodeScreens.size()) {
            drawNode(static_cast<size_t>(selectedNodeIndex), true);
        }
    }

    // The current point: where playback is, or where the timeline was left.
    if (Scrubbable(track)) {
        const float time = playing ? track->elapsed : overlayState.timelineTime;
        for (size_t i = 1; i < samples.size(); ++i) {
            if (samples[i].time < time && i + 1 < samples.size()) continue;
            const PlaybackFrame frame = track->poseAt(time);
            const float f = samples[i].time > samples[i - 1].time
                                ? (time - samples[i - 1].time) / (samples[i].time - samples[i - 1].time)
                                : 1.0f;
            const float distance = samples[i - 1].distance + (samples[i].distance - samples[i - 1].distance) * f;
            const ImVec2 c = plan ? mapping.ToScreen(frame.pose.position.x, frame.pose.position.y)
                                  : mapping.ToScreen(distance, frame.pose.position.z);
            draw->AddCircle(c, 7.0f * s, kPlayheadRed, 0, 2.0f * s);
            break;
        }
    }

    // The tool camera from above: its position and the heading it looks along.
    if (plan && cameraState.enabled) {
        const Float3 p = playing ? Float3{trackPlayer.trackCamera.position.x, trackPlayer.trackCamera.position.y,
                                          trackPlayer.trackCamera.position.z}
                                 : freeCamera.position;
        const Quaternion q = playing ? trackPlayer.trackCamera.orientation : freeCamera.orientation;
        const Matrix4 axes = CameraWorldMatrix(q, {});
        float hx = axes.m[2][0], hy = axes.m[2][1];
        const float length = std::sqrt(hx * hx + hy * hy);
        const ImVec2 c = mapping.ToScreen(p.x, p.y);
        if (length > 1e-6f && Finite(length)) {
            // Screen y grows downwards, world y upwards.
            hx /= length;
            hy = -hy / length;
            const float a = 16.0f * s, w = 6.0f * s;
            const ImVec2 tip(c.x + hx * a, c.y + hy * a);
            const ImVec2 left(c.x - hy * w, c.y + hx * w), right(c.x + hy * w, c.y - hx * w);
            draw->AddTriangleFilled(tip, left, right, kCameraOrange);
        } else {
            draw->AddCircleFilled(c, 5.0f * s, kCameraOrange);
        }
    }
    draw->PopClipRect();

    const int32_t picked = HandleCanvasMouse(view, mapping, nodeScreens);
    if (picked >= 0) selectedNodeIndex = picked;
}

}  // namespace

ImVec2 PlanMapping::ToScreen(float x, float y) const {
    const float cx = (canvasMin.x + canvasMax.x) * 0.5f, cy = (canvasMin.y + canvasMax.y) * 0.5f;
    return ImVec2(cx + (x - centreX) * scale + panX, cy - (y - centreY) * scale + panY);
}

PathBounds BoundsOf(const std::vector<ImVec2>& points) {
    PathBounds bounds;
    for (const ImVec2& p : points) {
        if (!Finite(p.x) || !Finite(p.y)) continue;
        if (!bounds.any) {
            bounds.minX = bounds.maxX = p.x;
            bounds.minY = bounds.maxY = p.y;
            bounds.any = true;
        }
        bounds.minX = p.x < bounds.minX ? p.x : bounds.minX;
        bounds.maxX = p.x > bounds.maxX ? p.x : bounds.maxX;
        bounds.minY = p.y < bounds.minY ? p.y : bounds.minY;
        bounds.maxY = p.y > bounds.maxY ? p.y : bounds.maxY;
    }
    return bounds;
}

PlanMapping FitBounds(const PathBounds& bounds, ImVec2 canvasMin, ImVec2 canvasMax, float zoom, float panX,
                      float panY) {
    PlanMapping mapping;
    mapping.canvasMin = canvasMin;
    mapping.canvasMax = canvasMax;
    mapping.panX = panX;
    mapping.panY = panY;
    mapping.centreX = (bounds.minX + bounds.maxX) * 0.5f;
    mapping.centreY = (bounds.minY + bounds.maxY) * 0.5f;
    // A single point, or a straight line along one axis, still gets a sensible scale.
    const float spanX = bounds.maxX - bounds.minX > 1.0f ? bounds.maxX - bounds.minX : 1.0f;
    const float spanY = bounds.maxY - bounds.minY > 1.0f ? bounds.maxY - bounds.minY : 1.0f;
    const float usable = 1.0f - 2.0f * kFitMargin;
    const float sx = (canvasMax.x - canvasMin.x) * usable / spanX;
    const float sy = (canvasMax.y - canvasMin.y) * usable / spanY;
    mapping.scale = (sx < sy ? sx : sy) * zoom;
    return mapping;
}

PlanMapping FitPlan(const std::vector<ImVec2>& points, ImVec2 canvasMin, ImVec2 canvasMax, float zoom, float panX,
                    float panY) {
    return FitBounds(BoundsOf(points), canvasMin, canvasMax, zoom, panX, panY);
}

void SampleTrackPath(CameraTrack& track, std::vector<PathSample>& samples) {
    samples.clear();
    const size_t n = track.nodes.size();
    if (n == 0) return;
    track.computeStartTimes();
    if (n == 1) {
        samples.push_back({0.0f, track.nodes[0]->position, 0.0f});
        return;
    }
    uint32_t segment = 0;  // carried along: the times only grow, so each search starts where the last ended
    for (size_t i = 0; i + 1 < n; ++i) {
        const float start = track.nodes[i]->startTime, span = track.nodes[i + 1]->startTime - start;
        for (int32_t k = 0; k < kPathSamplesPerSegment; ++k) {
            const float time = start + span * static_cast<float>(k) / static_cast<float>(kPathSamplesPerSegment);
            samples.push_back({time, EvaluateAt(track.nodes, time, segment).pose.position, 0.0f});
        }
    }
    const float end = track.nodes[n - 1]->startTime;
    samples.push_back({end, EvaluateAt(track.nodes, end, segment).pose.position, 0.0f});
    for (size_t i = 1; i < samples.size(); ++i) {
        const Float3 a = samples[i - 1].position, b = samples[i].position;
        const float dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
        const float step = std::sqrt(dx * dx + dy * dy + dz * dz);
        samples[i].distance = samples[i - 1].distance + (Finite(step) ? step : 0.0f);
    }
}

void DrawTrackViewWindow() {
    const float s = UiScale();
    ImGui::SetNextWindowPos(ImVec2(770.0f * s, 60.0f * s), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(440.0f * s, 520.0f * s), ImGuiCond_FirstUseEver);
    if (!ImGui::Begin(kTrackViewWindowName, nullptr,
                      ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse)) {
        ImGui::End();
        return;
    }
    CameraTrack* track = trackPlayer.current();
    const bool playing = trackPlayer.playing;
    ImGui::PushFont(Font(OverlayFont::Caption));
    ImGui::BeginDisabled(overlayFlags.saveDialogOpen || overlayFlags.loadDialogOpen ||
                         overlayFlags.removeTrackDialogOpen || TrackExchangeDialogOpen());
    DrawTimeline(track, playing);
    if (ImGui::BeginTabBar("##TrackViews")) {
        if (ImGui::BeginTabItem("Plan")) {
            DrawView("##plan", track, true, playing, overlayState.planView);
            ImGui::EndTabItem();
        }
        if (ImGui::BeginTabItem("Side")) {
            DrawView("##side", track, false, playing, overlayState.sideView);
            ImGui::EndTabItem();
        }
        ImGui::EndTabBar();
    }
    ImGui::EndDisabled();
    ImGui::PopFont();
    ImGui::End();
}

}  // namespace pexaro
