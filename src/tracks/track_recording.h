// Recording a hand-flown camera: while a recording runs, every rendered frame stores the tool
// camera's pose, the field of view the player sees (ShownFov) and the game speed at the host's
// frame time. When it stops, the
// frame hands the poses to the background thread, which reduces them to a short track
// (tracks/track_reduction.h); a later frame adds that as a new track "Recording N", one undoable
// edit that autosave then writes like any other.
//
// The poses go into blocks reserved kRecordingBlockPoses at a time, so a frame allocates only when
// it opens a new block; the list of blocks is reserved whole when the recording starts.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "camera/free_camera.h"
#include "settings/tool_settings.h"
#include "tracks/track_document.h"
#include "tracks/track_history.h"
#include "tracks/track_player.h"
#include "tracks/track_reduction.h"
#include "tracks/track_sampling.h"

namespace pexaro {

inline constexpr size_t kRecordingBlockPoses = 4096;
// The longest recording: 20 minutes at 240 frames a second.
inline constexpr size_t kMaxRecordingPoses = size_t{20} * 60 * 240;
inline constexpr size_t kMaxRecordingBlocks = (kMaxRecordingPoses + kRecordingBlockPoses - 1) / kRecordingBlockPoses;

// What became of a recording, for the Tracks tab. A kept one is told with its name, its nodes
// and how far it strays from the flight (TrackRecorder::message).
inline constexpr const char* kMsgRecordingFull =
    "The recording was full (20 minutes at 240 frames a second): it stopped and is being kept.";
inline constexpr const char* kMsgRecordingStoppedNoMemory = "Out of memory: the recording stopped and is being kept.";
inline constexpr const char* kMsgRecordingTooShort = "The recording was too short to keep: fly for longer.";
inline constexpr const char* kMsgRecordingNotHanded =
    "The recording could not be kept: the background thread is unavailable.";
inline constexpr const char* kMsgRecordingNoMemory = "The recording could not be kept: out of memory.";

using RecordingBlocks = std::vector<std::unique_ptr<TrackPoseSample[]>>;

// A stopped recording on its way through the background thread. The frame hands it over and
// polls `done`; the job writes `result` and then sets `done`.
struct RecordingJob {
    RecordingBlocks blocks;
    size_t count = 0;
    ReductionTolerance tolerance;
    int32_t mode = kUnboundMode;
    std::atomic<float> progress{0.0f};
    std::atomic<bool> done{false};
    ReductionResult result;
    bool outOfMemory = false;  // the reduction could not have the memory it needed: nothing to add
};

struct TrackRecorder {
    bool active = false;
    int32_t mode = kUnboundMode;  // the camera mode the poses are in
    RecordingBlocks blocks;
    size_t count = 0;
    float elapsed = 0.0f;               // seconds since the first pose, on the playback clock
    float elapsedRest = 0.0f;           // what `elapsed` leaves of the exact clock (AdvanceClock)
    std::shared_ptr<RecordingJob> job;  // the recording being kept; null when none
    int32_t nameCounter = 0;            // the number of the last "Recording N"
    // What became of the last recording, for the Tracks tab; empty while none has ended.
    std::string message;
    bool messageWarns = false;  // the message tells of a loss or a track beyond its tolerances
    // Why the recording being kept stopped, when it stopped itself (kMsgRecordingFull...); null
    // when the player stopped it.
    const char* stoppedBecause = nullptr;
};

// Starts a recording: needs the tool camera on, no track playing and no recording being kept.
bool StartRecording(TrackRecorder& recorder, const CameraState& camera, const TrackPlayer& tracks);
// Stops the recording and hands its poses, with the settings' tolerances, to the background thread.
void StopRecording(TrackRecorder& recorder, const ToolSettings& settings);
// Once a frame, after the camera step: ends a recording whose conditions no longer hold
// (camera off, a track playing, another camera mode), else stores this frame's pose.
void StepRecording(TrackRecorder& recorder, const CameraState& camera, const TrackPlayer& tracks,
                   const ToolSettings& settings, float frameTime, float gameSpeed);
// Once a frame: when the background thread has kept the recording and no track plays, adds it
// as a new track (one undoable edit) and makes it current. True when it did. Either way the
// message and the log say what became of it.
bool FinishRecording(TrackRecorder& recorder, TrackDocument& document);
// How far the background thread has come with the recording being kept, 0 to 1; -1 for none.
float RecordingProgress(const TrackRecorder& recorder);

}  // namespace pexaro
