#include "tracks/track_recording.h"

#include <new>
#include <string>
#include <utility>

#include "camera/free_camera.h"
#include "platform/log.h"
#include "platform/platform.h"
#include "settings/tool_settings.h"
#include "tracks/track_history.h"

namespace pexaro {

namespace {

ReductionTolerance ToleranceFromSettings(const ToolSettings& settings) {
    ReductionTolerance tolerance;
    tolerance.position = settings.recordPosition;
    tolerance.angle = settings.recordAngle;
    tolerance.fov = settings.recordFov;
    return tolerance;
}

// The poses of `job` in one piece, then the reduction; runs on the background thread.
void KeepRecording(RecordingJob& job) {
    try {
        std::vector<TrackPoseSample> poses;
        poses.reserve(job.count);
        for (size_t k = 0; k < job.count; ++k)
            poses.push_back(job.blocks[k / kRecordingBlockPoses][k % kRecordingBlockPoses]);
        job.blocks.clear();
        job.result = ReducePoses(poses.data(), poses.size(), job.tolerance, &job.progress);
    } catch (const std::bad_alloc&) {
        job.result = {};  // kept as too short: nothing to add
    }
    job.done.store(true);
}

}  // namespace

bool StartRecording(TrackRecorder& r, const CameraState& camera, const TrackPlayer& player) {
    if (r.active || r.job || !camera.enabled || player.playing) return false;
    try {
        r.blocks.clear();
        r.blocks.reserve(kMaxRecordingBlocks);
    } catch (const std::bad_alloc&) {
        return false;
    }
    r.count = 0;
    r.elapsed = 0.0f;
    r.mode = camera.mode;
    r.message = nullptr;
    r.active = true;
    return true;
}

void StopRecording(TrackRecorder& r, const ToolSettings& settings) {
    if (!r.active) return;
    r.active = false;
    if (r.count < 2) {
        r.blocks.clear();
        r.message = kMsgRecordingTooShort;
        return;
    }
    auto job = std::make_shared<RecordingJob>();
    job->blocks = std::move(r.blocks);
    job->count = r.count;
    job->tolerance = ToleranceFromSettings(settings);
    job->mode = r.mode;
    r.blocks = RecordingBlocks();
    r.count = 0;
    if (!platform::RunInBackground([job] { KeepRecording(*job); })) {
        Log("recording: the background thread took no job; %lu poses dropped", static_cast<unsigned long>(job->count));
        r.message = kMsgRecordingNotHanded;
        return;
    }
    r.job = std::move(job);
}

void StepRecording(TrackRecorder& r, const CameraState& camera, const TrackPlayer& player, const ToolSettings& settings,
                   float frameTime, float gameSpeed) {
    if (!r.active) return;
    if (!camera.enabled || player.playing || camera.mode != r.mode) {
        StopRecording(r, settings);
        return;
    }
    if (r.count >= kMaxRecordingPoses) {
        StopRecording(r, settings);
        if (r.job) r.message = kMsgRecordingFull;
        return;
    }
    const size_t block = r.count / kRecordingBlockPoses;
    if (block == r.blocks.size()) {
        try {
            // The list was reserved whole at the start: only the block itself is allocated.
            r.blocks.emplace_back(new TrackPoseSample[kRecordingBlockPoses]);
        } catch (const std::bad_alloc&) {  // out of memory: keep what there is
            StopRecording(r, settings);
            return;
        }
    }
    // The first pose is time 0; each later one is as far on as playback's clock will be.
    if (r.count > 0) r.elapsed += frameTime;
    TrackPoseSample& pose = r.blocks[block][r.count % kRecordingBlockPoses];
    pose.time = r.elapsed;
    pose.position = camera.freeCamera.position;
    pose.orientation = camera.freeCamera.orientation;
    pose.fov = ShownFov(camera, settings.fovOverride);
    pose.gameSpeed = gameSpeed;
    ++r.count;
}

bool FinishRecording(TrackRecorder& r, TrackPlayer& player, TrackHistory& history) {
    if (!r.job || !r.job->done.load() || player.playing) return false;
    const std::shared_ptr<RecordingJob> job = std::move(r.job);
    r.job = nullptr;
    if (job->result.nodes.size() < 2) {
        if (!r.message) r.message = kMsgRecordingTooShort;
        return false;
    }
    if (!job->result.withinTolerance)
        Log("recording: kept with %u nodes, the most a track holds; the tolerances were not met everywhere",
            static_cast<unsigned>(job->result.nodes.size()));
    auto track = std::make_unique<CameraTrack>();
    track->name = "Recording " + std::to_string(++r.nameCounter);
    track->mode = job->mode;
    track->nodes = std::move(job->result.nodes);
    track->nodeCounter = static_cast<int32_t>(track->nodes.size());
    player.adopt(std::move(track));
    RecordTrackEdit(history, player);
    return true;
}

float RecordingProgress(const TrackRecorder& r) { return r.job ? r.job->progress.load() : -1.0f; }

}  // namespace pexaro
