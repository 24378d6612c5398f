// The track drawn into the game's own picture: while the overlay is open and no track plays, the
// current track's path (the Path view's samples of playback's evaluation), its numbered nodes
// with the selected one highlighted, the timeline's current point, and the other tracks
// fainter; a click on a node there selects it. Everything goes to the overlay's background draw
// list, under its windows: the game's device state is never touched.
#pragma once
#include <cstdint>
#include <utility>
#include <vector>

#include "camera/camera_math.h"
#include "camera/scene_polyline.h"
#include "camera/scene_projection.h"
#include "imgui.h"
#include "settings/tool_settings.h"
#include "tracks/track_player.h"
#include "ui/track_view.h"

namespace pexaro {

struct PathViewState;

// The picture as the game drew it this frame.
struct ScenePathView {
    SceneCamera camera;
    Matrix4 carPose = IdentityMatrix();  // a track in Attach to car mode is drawn about it
};

// The track is drawn into the picture while the switch is on and no track plays (so what
// playback shows, and a video of it, carries none of it). The overlay draws it by this, and the
// frame step reads the device by it.
inline bool ScenePathShown(const ToolSettings& settings, const TrackPlayer& tracks) {
    return settings.showScenePath && !tracks.playing;
}

// Colours of their own, so they are told from the Path view's and from the game's.
inline constexpr ImU32 kScenePathColour = IM_COL32(64, 224, 255, 255);
inline constexpr ImU32 kSceneOtherPathColour = IM_COL32(64, 224, 255, 90);
inline constexpr ImU32 kSceneNodeColour = IM_COL32(255, 72, 220, 255);
inline constexpr ImU32 kSceneOtherNodeColour = IM_COL32(255, 72, 220, 90);
inline constexpr ImU32 kSceneSelectedColour = IM_COL32(255, 255, 255, 255);
inline constexpr ImU32 kSceneLabelColour = IM_COL32(255, 255, 200, 255);
inline constexpr ImU32 kSceneCurrentColour = IM_COL32(255, 60, 60, 255);

// What the drawing reads besides the tracks.
struct ScenePathInput {
    int32_t selectedNode = -1;  // of the current track
    float timelineTime = 0.0f;  // the current point, seconds into the current track
    float scale = 1.0f;         // the overlay's
    bool mayPick = false;       // a click in the picture may select a node
};

// One track's path as the picture shows it, and what it was worked out from.
struct ProjectedPath {
    Matrix4 viewProjection;
    float width = 0.0f, height = 0.0f, scale = 0.0f;
    uint64_t generation = 0;
    bool made = false;
    ScenePolyline polyline;
    std::vector<ImVec2> line;                        // the polyline's points on the overlay
    std::vector<std::pair<uint32_t, ImVec2>> nodes;  // node index, centre on the overlay

    // Projects the points again unless the camera, the picture, the scale and the path are as
    // they were.
    void Update(const SceneCamera& camera, const StridedPoints& points, const PolylineBounds& bounds,
                uint64_t pathGeneration, float overlayScale, const ScenePathOptions& options);
    void DrawLine(ImDrawList* draw, ImU32 colour, float thickness) const;
};

// A track other than the current one, sampled as the Path view samples, again only when its
// nodes or motion settings changed: its edits tell (NodeEdits), so a frame that changed nothing
// costs nothing, whatever the tracks' lengths.
struct OtherPath {
    const CameraTrack* track = nullptr;
    uint64_t mark = 0;
    TrackMotion motion;
    uint64_t generation = 0;
    bool sampled = false;
    std::vector<PathSample> samples;
    PolylineBounds bounds;
    ProjectedPath projected;
};

// What the drawing keeps between frames, in the overlay's state: the current track's projected
// path, and each other track's samples and projection by its place in the track list.
struct SceneCache {
    ProjectedPath current;
    std::vector<OtherPath> others;
    uint64_t otherGenerations = 0;  // counts the other tracks' samplings, so none is given twice
};

// Draws the tracks of `tracks` as `view` shows them into `draw`; returns the node of the
// current track that a click in the picture (on none of the overlay's windows) picked, or -1.
// The projected path is kept between frames and worked out again only when the camera, the
// picture or the path changed.
// The current track's path comes from the Path view's cache.
int32_t DrawScenePath(ImDrawList* draw, const ScenePathView& view, TrackPlayer& tracks, SceneCache& cache,
                      PathViewState& pathView, const ScenePathInput& input);

}  // namespace pexaro
