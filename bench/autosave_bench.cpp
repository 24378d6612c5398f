// What autosave costs the frame: the copy of the recorded tracks handed to the background writer
// (the writing itself happens on the writer's thread and is not part of any frame).
#include "bench_cases.h"
#include "camera/free_camera.h"
#include "platform/simulated/simulated_platform.h"
#include "tracks/track_autosave.h"
#include "tracks/track_history.h"
#include "tracks/track_player.h"

namespace pexaro::bench {
namespace {

void PrepareRecordedTrack(int nodes) {
    ResetTool();
    tool.cameraState.enabled = true;
    tool.cameraState.freeCamera.Reset(tool.cameraState.mode, tool.cameraState.gameCameraWorld);
    for (int i = 0; i < nodes; ++i) {
        tool.cameraState.freeCamera.Move(1.0f, 0.5f, tool.cameraState.mode);
        tool.trackDocument.tracks.addNode(tool.cameraState);
    }
    RecordTrackEdit(tool.trackDocument.history, tool.trackDocument.tracks);
}

const bool registered = [] {
    AddBenchCase({.name = "autosave/hand 1000 nodes to the writer",
                  .prepare = [] { PrepareRecordedTrack(1000); },
                  .call = [] { AutosaveTracks(tool.trackAutosave, tool.trackDocument.history, 0); },
                  // Each call sees a fresh edit and an idle writer; the handed copy is dropped
                  // unwritten outside the measurement.
                  .beforeCall =
                      [] {
                          platform::Sim().backgroundJobs.clear();
                          tool.trackAutosave.pending->store(0);
                          tool.trackAutosave.handedAny = false;
                          ++tool.trackDocument.history.revision;
                      },
                  .finish = ResetTool,
                  .warmupCalls = 2,
                  .countedCalls = 20,
                  .guarded = true});
    return true;
}();

}  // namespace
}  // namespace pexaro::bench
