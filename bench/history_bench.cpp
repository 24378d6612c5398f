// What an edit of a long track costs the frame: the edit itself and its step in the history
// (the document's Apply, as every button and key runs it), and taking it back.
#include "app/actions.h"
#include "bench_cases.h"
#include "camera/free_camera.h"
#include "tracks/track_history.h"
#include "tracks/track_player.h"

namespace pexaro::bench {
namespace {

// Far enough below the 100,000-node limit for every call of a case to add one more.
constexpr int kLongTrack = 99000;

void PrepareLongTrack() {
    ResetTool();
    tool.cameraState.enabled = true;
    tool.cameraState.freeCamera.Reset(tool.cameraState.mode, tool.cameraState.gameCameraWorld);
    for (int i = 0; i < kLongTrack; ++i) {
        tool.cameraState.freeCamera.Move(1.0f, 0.5f, tool.cameraState.mode);
        tool.trackDocument.tracks.addNode(tool.cameraState);
    }
    RecordTrackEdit(tool.trackDocument.history, tool.trackDocument.tracks);
}

void KeepRoomForTheLongTrack() { KeepRoomForOneMore(kLongTrack); }

void AddHistoryCase(const char* name, void (*call)(), void (*beforeCall)() = nullptr) {
    AddBenchCase({.name = name,
                  .prepare = PrepareLongTrack,
                  .call = call,
                  .beforeCall = beforeCall,
                  .finish = ResetTool,
                  .warmupCalls = 2,
                  .countedCalls = 20,
                  .guarded = true});
}

const bool registered = [] {
    AddHistoryCase(
        "history/ADD NODE on a 99000-node track", [] { RunAction(tool, Action::AddCameraNode, ActionSource::Button); },
        KeepRoomForTheLongTrack);
    // A node in the middle moved, as EDIT or a typed value does, then recorded.
    AddHistoryCase("history/edit of node 49500 of a 99000-node track", [] {
        tool.trackDocument.tracks.current()->editNode(49500).position.z += 1.0f;
        RecordTrackEdit(tool.trackDocument.history, tool.trackDocument.tracks);
    });
    AddHistoryCase(
        "history/UNDO of an ADD NODE on a 99000-node track",
        [] { UndoTrackEdit(tool.trackDocument.history, tool.trackDocument.tracks); },
        [] {
            KeepRoomForTheLongTrack();
            RunAction(tool, Action::AddCameraNode, ActionSource::Button);
        });
    return true;
}();

}  // namespace
}  // namespace pexaro::bench
