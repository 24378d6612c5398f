// What the frame driver needs of the overlay. The frame driver owns the order of the calls;
// everything ImGui-specific stays behind these four functions.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "settings/tool_settings.h"
#include "tracks/track_document.h"
#include "ui/main_window_layout.h"
#include "ui/path_view_cache.h"
#include "ui/scene_path.h"

namespace pexaro {

struct OverlayContext;
struct RecordingMarkCache;  // ui/recording_mark.cpp

struct OverlayFlags {
    bool uiVisible = false;
    bool overlayReady = false;  // the GUI context and backends are built for the current device
    bool deviceReset = false;   // a device reset came since the last set-up: the window is measured again
    bool loadDialogOpen = false;
    bool saveDialogOpen = false;
    bool removeTrackDialogOpen = false;
    int32_t currentTab = kCameraTab;  // an OverlayTab, the index into the main window's tab table
};

// The Save and Load dialogs' state, shared with the Tracks tab.
struct TrackDialogState {
    char fileNameBuffer[64] = {};
    std::vector<std::string> trackFileNames;  // the Load dialog's listing
    int32_t selectedFileIndex = -1;
    const char* dialogMessage = nullptr;  // the red line under both dialogs
    // The name the Save dialog asks about replacing (its file holds another track); empty while it
    // does not ask. The question goes when the name in the box changes.
    char replaceName[64] = {};
};

// How a track view maps the fitted track to the screen: a zoom about the fitted picture's centre
// and a pan in pixels, both left by the mouse.
struct ViewZoomPan {
    float zoom = 1.0f;
    float panX = 0.0f;
    float panY = 0.0f;
};

// One thing the overlay asked for: an action (as a key or the pad fires it), an edit of the
// track document, or the restore offer put away.
enum class RequestKind : uint8_t { Action, Edit, DismissRestore };
struct OverlayRequest {
    RequestKind kind = RequestKind::Action;
    Action action = {};
    TrackEdit edit;
};

// What the overlay's controls asked for this frame, in the order they asked. The frame step runs
// them once the overlay has drawn, as the keys and the pad run theirs: a control changes nothing
// under the frame that draws it. ImGui presses one button a frame; the room for more keeps a
// field's last value, the press that left it and a key on one frame from being lost.
struct OverlayRequests {
    static constexpr int32_t kCapacity = 8;
    OverlayRequest items[kCapacity];
    int32_t count = 0;

    void post(Action action) {
        if (count == kCapacity) return;
        OverlayRequest& request = items[count++];
        request.kind = RequestKind::Action;
        request.action = action;
    }
    void post(TrackEdit edit) {
        if (count == kCapacity) return;
        OverlayRequest& request = items[count++];
        request.kind = RequestKind::Edit;
        request.edit = std::move(edit);
    }
    void postDismissRestore() {
        if (count == kCapacity) return;
        items[count++].kind = RequestKind::DismissRestore;
    }
};

struct OverlayState {
    OverlayFlags flags;
    TrackDialogState dialogs;
    int32_t forceLodIndex = 0;       // the MISC tab's Force LOD choice: 0 "Default", 1..5 the levels "0".."4"
    int32_t selectedNodeIndex = -1;  // the TRACKS tab's node selection, -1 for none
    const char* communityLink = PEXARO_COMMUNITY_LINK;  // opened by the ABOUT tab's DISCORD button
    bool restoreDefaultsPending = false;                // the KEYS tab asks before it puts back the shipped key layout
    OverlayRequests requests;   // the controls' actions and edits, run by the frame step after the frame
    float timelineTime = 0.0f;  // where the timeline was last moved to, seconds into the track
    ViewZoomPan planView;       // the track seen from above
    ViewZoomPan sideView;       // height against distance along the path
    PathViewState pathView;     // the current track's sampled path, kept between frames
    SceneCache scenePath;       // the tracks as projected into the game's picture
    std::shared_ptr<RecordingMarkCache> recordingMark;  // the REC mark drawn with the overlay hidden
    void* device = nullptr;                             // the IDirect3DDevice9 the backends were started on
};

// Builds the GUI context, fonts, style and backends while the overlay's flags.overlayReady is false
// or the device is another than the one they were built for, and measures the game window. After
// a device reset it only measures the window again.
void SetupOverlay(const OverlayContext& ctx, void* device);

// One overlay frame: backends' new frame, DrawMainWindow, Render, the renderer's draw; while the
// overlay is hidden and a recording runs, only the recording mark, drawn without a GUI frame. `scene` is the picture
// the game drew, which the track is drawn into (an invalid camera draws none).
void DrawOverlayFrame(const OverlayContext& ctx, const ScenePathView& scene);

// Before a device reset: releases what the overlay holds in the device's default pool. The GUI
// context with its windows, fonts and style, the backends and the font texture (managed pool)
// stay, so the frame after the reset draws what the one before it drew.
void ReleaseOverlayDeviceObjects(OverlayState& overlay);

// Shuts the backends down (their device objects and device reference) and destroys the GUI context.
void ShutdownOverlay(OverlayState& overlay);

// The main window with its tabs and dialogs, and the track in the game's picture while the
// scene path is on and no track plays: opens and closes the ImGui frame itself.
void DrawMainWindow(const OverlayContext& ctx, const ScenePathView& scene);

// Runs a request the frame posted that is no action (the frame step runs those): the edit goes
// to the document, and the node selection follows what it did (dropped when the track no longer
// has that node, or when the restore offer brought other tracks). False for an action.
bool RunOverlayRequest(const OverlayContext& ctx, OverlayRequest& request);

}  // namespace pexaro
