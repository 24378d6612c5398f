#include "tracks/track_recording.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <string>
#include <utility>

#include "camera/free_camera.h"
#include "platform/log.h"
#include "platform/platform.h"
#include "settings/tool_settings.h"
#include "tracks/track_files.h"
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
        job.result = {};
        job.outOfMemory = true;
    }
    job.done.store(true);
}

// "Recording N", numbered on from the last one past every name a track of the list has and every
// file of the Tracks folder: saved with the name it is offered, a new recording replaces no file
// of an earlier session (whose recordings were numbered from 1 too).
std::string NewRecordingName(int32_t& counter, const TrackPlayer& player) {
    const std::vector<std::string> files = ListTrackFiles();
    for (;;) {
        const std::string name = "Recording " + std::to_string(++counter), file = name + ".bin";
        const auto taken = [&](const std::string& other) {
            return SameFileName(other, name) || SameFileName(other, file);
        };
        bool used = std::any_of(files.begin(), files.end(), taken);
        for (const auto& track : player.tracks) used = used || taken(track->name);
        if (!used) return name;
    }
}

// The tab's line and the log's for a kept recording: its name and nodes, and whether playback
// keeps to the tolerances; if not, how far it strays and, only when the node limit stopped the
// reduction, that the track holds all the nodes it can.
void TellKept(TrackRecorder& r, const RecordingJob& job, const CameraTrack& track) {
    const ReductionResult& result = job.result;
    const unsigned nodes = static_cast<unsigned>(track.nodes.size());
    const auto frames = static_cast<unsigned long>(job.count);
    const ReductionError& e = result.largest;
    char strays[160];
    std::snprintf(strays, sizeof strays, "%.2f units, %.2f degrees and %.2f degrees of field of view",
                  static_cast<double>(e.position), static_cast<double>(e.angle), static_cast<double>(e.fov));
    const bool atLimit = track.nodes.size() >= static_cast<size_t>(kMaxTrackNodes);
    char text[400];
    if (result.withinTolerance) {
        std::snprintf(text, sizeof text, "Kept as %s: %u nodes for %lu frames, within the tolerances.",
                      track.name.c_str(), nodes, frames);
    } else {
        std::snprintf(text, sizeof text,
                      "Kept as %s with %u nodes%s: it strays up to %s from the flight, beyond the tolerances.",
                      track.name.c_str(), nodes, atLimit ? ", the most a track holds" : "", strays);
    }
    const char* stopped = r.stoppedBecause == kMsgRecordingFull ? "The recording was full and stopped. "
                          : r.stoppedBecause                    ? "Out of memory, the recording stopped. "
                                                                : "";
    r.message = std::string(stopped) + text;
    r.stoppedBecause = nullptr;
    r.messageWarns = !result.withinTolerance;
    Log("recording: kept as %s, %u nodes for %lu frames, %s the tolerances (%.3g units, %.3g degrees, %.3g degrees "
        "of field of view): up to %s%s",
        track.name.c_str(), nodes, frames, result.withinTolerance ? "within" : "beyond",
        static_cast<double>(job.tolerance.position), static_cast<double>(job.tolerance.angle),
        static_cast<double>(job.tolerance.fov), strays, atLimit ? "; the node limit stopped it" : "");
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
    r.elapsedRest = 0.0f;
    r.mode = camera.mode;
    r.message.clear();
    r.messageWarns = false;
    r.stoppedBecause = nullptr;
    r.active = true;
    return true;
}

void StopRecording(TrackRecorder& r, const ToolSettings& settings) {
    if (!r.active) return;
    r.active = false;
    if (r.count < 2) {
        r.blocks.clear();
        r.message = kMsgRecordingTooShort;
        r.messageWarns = true;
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
        r.messageWarns = true;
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
        if (r.job) r.message = r.stoppedBecause = kMsgRecordingFull;
        r.messageWarns = true;
        return;
    }
    const size_t block = r.count / kRecordingBlockPoses;
    if (block == r.blocks.size()) {
        try {
            // The list was reserved whole at the start: only the block itself is allocated.
            r.blocks.emplace_back(new TrackPoseSample[kRecordingBlockPoses]);
        } catch (const std::bad_alloc&) {  // out of memory: keep what there is
            StopRecording(r, settings);
            if (r.job) r.message = r.stoppedBecause = kMsgRecordingStoppedNoMemory;
            r.messageWarns = true;
            return;
        }
    }
    // The first pose is time 0; each later one is as far on as playback's clock will be, which
    // keeps the exact sum of the frame times as this one does.
    if (r.count > 0) AdvanceClock(r.elapsed, r.elapsedRest, frameTime);
    TrackPoseSample& pose = r.blocks[block][r.count % kRecordingBlockPoses];
    pose.time = r.elapsed;
    pose.position = camera.freeCamera.position;
    pose.orientation = camera.freeCamera.orientation;
    pose.fov = ShownFov(camera, settings.fovOverride);
    pose.gameSpeed = gameSpeed;
    ++r.count;
}

bool FinishRecording(TrackRecorder& r, TrackDocument& document) {
    const TrackPlayer& player = document.tracks;
    if (!r.job || !r.job->done.load() || player.playing) return false;
    const std::shared_ptr<RecordingJob> job = std::move(r.job);
    r.job = nullptr;
    if (job->outOfMemory) {
        r.message = kMsgRecordingNoMemory;
        r.messageWarns = true;
        Log("recording: out of memory while keeping %lu frames; nothing added", static_cast<unsigned long>(job->count));
        return false;
    }
    if (job->result.nodes.size() < 2) {
        r.message = kMsgRecordingTooShort;
        r.messageWarns = true;
        Log("recording: %lu frames hold less than a moment of flight; nothing added",
            static_cast<unsigned long>(job->count));
        return false;
    }
    auto track = std::make_unique<CameraTrack>();
    track->name = NewRecordingName(r.nameCounter, player);
    track->mode = job->mode;
    track->nodes = std::move(job->result.nodes);
    track->nodeCounter = static_cast<int32_t>(track->nodes.size());
    TellKept(r, *job, *track);
    TrackEdit adopt = TrackEdit::Of(TrackEditKind::AdoptTrack);
    adopt.adopted = std::move(track);
    (void)Apply(document, std::move(adopt));
    return true;
}

float RecordingProgress(const TrackRecorder& r) { return r.job ? r.job->progress.load() : -1.0f; }

}  // namespace pexaro
