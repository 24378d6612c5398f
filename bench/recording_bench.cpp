// What recording a flight costs each frame: one pose stored (the block it goes into is already
// open; a new block is opened once every kRecordingBlockPoses frames).
#include "bench_cases.h"
#include "camera/free_camera.h"
#include "tracks/track_recording.h"

namespace pexaro::bench {
namespace {

const bool registered = [] {
    AddBenchCase({.name = "recording/store one frame",
                  .prepare =
                      [] {
                          ResetTool();
                          tool.cameraState.enabled = true;
                          tool.cameraState.freeCamera.Reset(tool.cameraState.mode, tool.cameraState.gameCameraWorld);
                          StartRecording(tool.trackRecorder, tool.cameraState, tool.trackDocument.tracks);
                      },
                  .call =
                      [] {
                          StepRecording(tool.trackRecorder, tool.cameraState, tool.trackDocument.tracks,
                                        tool.toolSettings, 1.0f / 144.0f, 1.0f);
                      },
                  .finish = ResetTool,
                  .warmupCalls = 10,
                  .countedCalls = 1000,
                  .guarded = true});
    return true;
}();

}  // namespace
}  // namespace pexaro::bench
