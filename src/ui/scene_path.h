// The track drawn into the game's own picture: while the overlay is open and no track plays, the
// current track's path (the Path view's samples of playback's evaluation), its numbered nodes
// with the selected one highlighted, the timeline's current point, and the other tracks
// fainter; a click on a node there selects it. Everything goes to the overlay's background draw
// list, under its windows: the game's device state is never touched.
#pragma once
#include <cstdint>

#include "camera/camera_math.h"
#include "camera/scene_projection.h"
#include "imgui.h"

namespace pexaro {

struct TrackPlayer;

// The picture as the game drew it this frame.
struct ScenePathView {
    SceneCamera camera;
    Matrix4 carPose = IdentityMatrix();  // a track in Attach to car mode is drawn about it
};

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

// Draws the tracks of `tracks` as `view` shows them into `draw`; returns the node of the
// current track that a click in the picture (on none of the overlay's windows) picked, or -1.
// The projected path is kept between frames and worked out again only when the camera, the
// picture or the path changed.
int32_t DrawScenePath(ImDrawList* draw, const ScenePathView& view, TrackPlayer& tracks, const ScenePathInput& input);

}  // namespace pexaro
