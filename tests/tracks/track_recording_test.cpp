#include "tracks/track_recording.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "alloc_counter.h"
#include "logged.h"
#include "platform/simulated/simulated_platform.h"
#include "scratch_dir.h"
#include "track_fixture.h"
#include "tracks/track_history.h"

namespace pexaro {
namespace {

class TrackRecording : public TrackFixture {
  protected:
    void SetUp() override {
        TrackFixture::SetUp();
        cameraState.enabled = true;
        freeCamera.Reset(cameraMode, GameCameraWorld);
    }
    // One rendered frame of a hand flight: the camera moves and turns as far as the frame's time
    // takes it, then the frame records.
    void Fly(float frameTime, float gameSpeed = 1.0f) {
        clock += frameTime;
        freeCamera.Move(12.0f * std::sin(clock * 0.8f) * frameTime, -20.0f * frameTime, cameraMode);
        freeCamera.Rotate(400.0f * frameTime, 150.0f * std::cos(clock * 1.3f) * frameTime, true,
                          toolSettings.rotationSpeed);
        StepRecording(trackRecorder, cameraState, trackPlayer, toolSettings, frameTime, gameSpeed);
    }
    // Recording the poses and their times as the frames record them.
    struct Seen {
        float time;
        Float3 position;
        Quaternion orientation;
    };
    std::vector<Seen> FlyAndRemember(int frames) {
        std::vector<Seen> seen;
        float time = 0.0f;
        for (int i = 0; i < frames; ++i) {
            const float frameTime = i % 3 == 0 ? 1.0f / 50.0f : 1.0f / 70.0f;  // an uneven frame rate
            if (i > 0) time += frameTime;
            Fly(frameTime);
            seen.push_back({time, freeCamera.position, freeCamera.orientation});
        }
        return seen;
    }
    float clock = 0.0f;
};

TEST_F(TrackRecording, AStoppedRecordingBecomesOneUndoableTrackThatPlaysTheFlightBack) {
    const size_t before = trackPlayer.tracks.size();
    ASSERT_TRUE(StartRecording(trackRecorder, cameraState, trackPlayer));
    const std::vector<Seen> seen = FlyAndRemember(600);
    EXPECT_EQ(trackRecorder.count, 600u);
    StopRecording(trackRecorder, toolSettings);
    EXPECT_FALSE(trackRecorder.active);
    ASSERT_TRUE(trackRecorder.job);
    EXPECT_EQ(RecordingProgress(trackRecorder), 0.0f);
    EXPECT_FALSE(FinishRecording(trackRecorder, trackDocument)) << "the background thread has not run yet";
    EXPECT_EQ(platform::Sim().backgroundJobs.size(), 1u);
    EXPECT_EQ(platform::RunBackgroundJobs(), 1);
    EXPECT_EQ(RecordingProgress(trackRecorder), 1.0f);
    ASSERT_TRUE(FinishRecording(trackRecorder, trackDocument));
    EXPECT_FALSE(trackRecorder.job);
    EXPECT_EQ(RecordingProgress(trackRecorder), -1.0f);

    ASSERT_EQ(trackPlayer.tracks.size(), before + 1);
    CameraTrack& track = Current();
    EXPECT_EQ(track.name, "Recording 1");
    EXPECT_EQ(track.mode, Free);
    EXPECT_GE(track.nodes.size(), 2u);
    EXPECT_LT(track.nodes.size() * 4, seen.size()) << "a smooth flight keeps a fraction of its frames";
    EXPECT_EQ(track.nodeCounter, static_cast<int32_t>(track.nodes.size()));
    const size_t kept = track.nodes.size();

    // Played with the same frame times, the track shows the flight within the tolerances.
    trackPlayer.play(cameraState);
    for (size_t k = 1; k < seen.size(); ++k) {
        Frame(seen[k].time - seen[k - 1].time);
        const TrackCamera& view = trackPlayer.trackCamera;
        const float dx = view.position.x - seen[k].position.x, dy = view.position.y - seen[k].position.y,
                    dz = view.position.z - seen[k].position.z;
        ASSERT_LE(std::sqrt(dx * dx + dy * dy + dz * dz), kDefaultRecordPosition * 1.01f) << k;
        ASSERT_LE(RotationAngleDegrees(view.orientation, seen[k].orientation), kDefaultRecordAngle * 1.01f) << k;
    }
    trackPlayer.stop(freeCamera);

    // One step: undo takes the whole track away, redo brings it back.
    ASSERT_TRUE(UndoTrackEdit(trackHistory, trackPlayer));
    EXPECT_EQ(trackPlayer.tracks.size(), before);
    ASSERT_TRUE(RedoTrackEdit(trackHistory, trackPlayer));
    EXPECT_EQ(Current().name, "Recording 1");

    // The next one is "Recording 2", with the tolerances of the settings.
    toolSettings.recordPosition = 5.0f;
    toolSettings.recordAngle = 20.0f;
    ASSERT_TRUE(StartRecording(trackRecorder, cameraState, trackPlayer));
    FlyAndRemember(600);
    StopRecording(trackRecorder, toolSettings);
    EXPECT_EQ(trackRecorder.job->tolerance.position, 5.0f);
    platform::RunBackgroundJobs();
    ASSERT_TRUE(FinishRecording(trackRecorder, trackDocument));
    EXPECT_EQ(Current().name, "Recording 2");
    EXPECT_LT(Current().nodes.size(), kept) << "looser tolerances keep fewer nodes";
}

// Recordings of every session are numbered from 1: a new one takes the first number no track of
// the list and no file of the Tracks folder has (in any case), so saving it with the name it is
// offered replaces nothing of an earlier session.
TEST_F(TrackRecording, ANewRecordingIsNamedAfterNoTrackAndNoFileOfTheTracksFolder) {
    testing::ScratchWorkingDir scratch;
    ASSERT_TRUE(scratch.Enter("pexaro-recording"));
    std::filesystem::create_directories("scripts/Pexaro/Tracks/autosave");
    for (const char* file : {"Recording 1.bin", "RECORDING 3.BIN", "Recording 5", "autosave/000 Recording 6.bin"})
        std::ofstream("scripts/Pexaro/Tracks/" + std::string(file)) << "x";
    trackPlayer.tracks[0]->name = "recording 2";
    const auto record = [this] {
        EXPECT_TRUE(StartRecording(trackRecorder, cameraState, trackPlayer));
        FlyAndRemember(60);
        StopRecording(trackRecorder, toolSettings);
        platform::RunBackgroundJobs();
        EXPECT_TRUE(FinishRecording(trackRecorder, trackDocument));
        return Current().name;
    };
    EXPECT_EQ(record(), "Recording 4");
    EXPECT_EQ(record(), "Recording 6") << "a file named without .bin is the name too; the autosave's is not";
    EXPECT_EQ(record(), "Recording 7");
    scratch.Leave();
}

// A recording keeps what the player saw: with FOV Override off the game renders at its own field
// of view, which the poses and so the kept track hold, not the tool camera's unused one.
TEST_F(TrackRecording, KeepsTheFieldOfViewTheGameRenderedWith) {
    const struct {
        bool fovOverride;
        float expected[2];  // the field of view kept before and after the game's changes
    } cases[] = {{false, {80.0f, 60.0f}}, {true, {45.0f, 45.0f}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fovOverride ? "FOV Override on" : "FOV Override off");
        SetUp();
        toolSettings.fovOverride = c.fovOverride;
        freeCamera.fov = 45.0f;
        cameraState.renderedViewSeen = true;
        cameraState.renderedFov = 80.0f;
        ASSERT_TRUE(StartRecording(trackRecorder, cameraState, trackPlayer));
        for (int i = 0; i < 200; ++i) {
            if (i == 100) cameraState.renderedFov = 60.0f;
            Fly(1.0f / 60.0f);
        }
        for (size_t k = 0; k < trackRecorder.count; ++k)
            ASSERT_EQ(trackRecorder.blocks[0][k].fov, c.expected[k < 100 ? 0 : 1]) << k;
        StopRecording(trackRecorder, toolSettings);
        platform::RunBackgroundJobs();
        ASSERT_TRUE(FinishRecording(trackRecorder, trackDocument));
        const CameraTrack& track = Current();
        EXPECT_EQ(track.nodes.front()->fov, c.expected[0]);
        EXPECT_EQ(track.nodes.back()->fov, c.expected[1]);
    }
}

// What became of a recording, in the tab's line and one log line, in words that are true: kept
// within the tolerances or beyond them (and only at the node limit "the most a track holds"), or
// lost for want of memory, which is not a flight too short.
TEST_F(TrackRecording, SaysWhatBecameOfTheRecordingInTheTabAndTheLog) {
    struct Case {
        const char* name;
        float tolerance;   // every tolerance; 0 cannot be met between the frames of a turning flight
        bool outOfMemory;  // the background thread cannot have the memory for the poses
        const char* said;  // what the tab says, from the start
        const char* logged;
        const char* notSaid;
    };
    const Case cases[] = {
        {"met", kDefaultRecordPosition, false, "Kept as Recording 1: ", "recording: kept as Recording 1, ", "beyond"},
        {"not met", 0.0f, false, "Kept as Recording 1 with ", "recording: kept as Recording 1, ",
         "the most a track holds"},
        {"out of memory", kDefaultRecordPosition, true, "The recording could not be kept: out of memory",
         "recording: out of memory", "too short"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        platform::Sim().logLines.clear();
        toolSettings.recordPosition = toolSettings.recordAngle = toolSettings.recordFov = c.tolerance;
        const size_t before = trackPlayer.tracks.size();
        ASSERT_TRUE(StartRecording(trackRecorder, cameraState, trackPlayer));
        FlyAndRemember(600);
        StopRecording(trackRecorder, toolSettings);
        if (c.outOfMemory) {
            testing::RefuseLargeAllocations refuse(16384);
            platform::RunBackgroundJobs();
        } else {
            platform::RunBackgroundJobs();
        }
        const bool kept = FinishRecording(trackRecorder, trackDocument);
        EXPECT_EQ(trackPlayer.tracks.size(), before + (kept ? 1 : 0));
        const std::string message = trackRecorder.message;
        EXPECT_TRUE(message.starts_with(c.said)) << message;
        EXPECT_EQ(message.find(c.notSaid), std::string::npos) << message;
        EXPECT_EQ(testing::Logged(c.logged), 1);
        if (c.tolerance == 0.0f) {
            EXPECT_NE(message.find("beyond the tolerances"), std::string::npos) << message;
            EXPECT_NE(message.find("strays"), std::string::npos) << "by how much: " << message;
        }
    }
}

// At the node limit the track is kept with what the limit allows, and the line says so with the
// errors it was left with.
TEST_F(TrackRecording, AKeptRecordingAtTheNodeLimitSaysSo) {
    ASSERT_TRUE(StartRecording(trackRecorder, cameraState, trackPlayer));
    FlyAndRemember(20);
    StopRecording(trackRecorder, toolSettings);
    ASSERT_TRUE(trackRecorder.job);
    // The reduction as it ends at the limit: every node it may have, the worst errors left.
    platform::Sim().backgroundJobs.clear();
    RecordingJob& job = *trackRecorder.job;
    for (int32_t i = 0; i < kMaxTrackNodes; ++i) job.result.nodes.push_back(std::make_unique<CameraNode>());
    job.result.withinTolerance = false;
    job.result.largest = {13.7f, 2.5f, 0.25f, 0.0f};
    job.done = true;
    ASSERT_TRUE(FinishRecording(trackRecorder, trackDocument));
    const std::string message = trackRecorder.message;
    for (const char* part : {"Kept as Recording 1 with 100000 nodes, the most a track holds", "13.70 units",
                             "2.50 degrees", "beyond the tolerances"})
        EXPECT_NE(message.find(part), std::string::npos) << part << " in: " << message;
    EXPECT_TRUE(trackRecorder.messageWarns);
    EXPECT_EQ(testing::Logged("recording: kept as Recording 1, 100000 nodes"), 1);
}

TEST_F(TrackRecording, NeedsTheCameraOnAndNoPlaybackAndEndsWhenEitherChanges) {
    struct Case {
        const char* name;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"camera off", [this] { cameraState.enabled = false; }},
        {"playback", [this] { trackPlayer.playing = true; }},
        {"another camera mode", [this] { cameraMode = AttachToCar; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        ASSERT_TRUE(StartRecording(trackRecorder, cameraState, trackPlayer));
        for (int i = 0; i < 30; ++i) Fly(1.0f / 60.0f);
        c.change();
        Fly(1.0f / 60.0f);
        EXPECT_FALSE(trackRecorder.active);
        EXPECT_EQ(trackRecorder.count, 0u) << "handed over";
        ASSERT_TRUE(trackRecorder.job);
        EXPECT_EQ(trackRecorder.job->count, 30u) << "the frame that ended it records nothing";
        EXPECT_FALSE(StartRecording(trackRecorder, cameraState, trackPlayer)) << "not while the last one is being kept";
    }

    SetUp();
    cameraState.enabled = false;
    EXPECT_FALSE(StartRecording(trackRecorder, cameraState, trackPlayer));
    cameraState.enabled = true;
    trackPlayer.playing = true;
    EXPECT_FALSE(StartRecording(trackRecorder, cameraState, trackPlayer));
    trackPlayer.playing = false;
    EXPECT_TRUE(StartRecording(trackRecorder, cameraState, trackPlayer));
    EXPECT_FALSE(StartRecording(trackRecorder, cameraState, trackPlayer)) << "already running";
}

TEST_F(TrackRecording, ATooShortRecordingIsSaidSoAndAddsNothing) {
    const size_t before = trackPlayer.tracks.size();
    ASSERT_TRUE(StartRecording(trackRecorder, cameraState, trackPlayer));
    Fly(1.0f / 60.0f);
    StopRecording(trackRecorder, toolSettings);
    EXPECT_FALSE(trackRecorder.job);
    EXPECT_EQ(trackRecorder.message, kMsgRecordingTooShort);
    // Frames with no time between them are one pose: nothing plays.
    ASSERT_TRUE(StartRecording(trackRecorder, cameraState, trackPlayer));
    EXPECT_EQ(trackRecorder.message, "");
    for (int i = 0; i < 10; ++i) StepRecording(trackRecorder, cameraState, trackPlayer, toolSettings, 0.0f, 1.0f);
    StopRecording(trackRecorder, toolSettings);
    platform::RunBackgroundJobs();
    EXPECT_FALSE(FinishRecording(trackRecorder, trackDocument));
    EXPECT_EQ(trackRecorder.message, kMsgRecordingTooShort);
    EXPECT_EQ(trackPlayer.tracks.size(), before);
    EXPECT_FALSE(CanUndo(trackHistory, trackPlayer));
}

TEST_F(TrackRecording, ARecordingTheThreadRefusesIsSaidSoAndLoggedOnce) {
    const size_t before = trackPlayer.tracks.size();
    ASSERT_TRUE(StartRecording(trackRecorder, cameraState, trackPlayer));
    for (int i = 0; i < 30; ++i) Fly(1.0f / 60.0f);
    platform::Sim().failRunInBackground = true;
    StopRecording(trackRecorder, toolSettings);
    EXPECT_FALSE(trackRecorder.job);
    EXPECT_EQ(trackRecorder.message, kMsgRecordingNotHanded);
    EXPECT_EQ(testing::Logged("recording: the background thread took no job; 30 poses dropped"), 1);
    EXPECT_FALSE(FinishRecording(trackRecorder, trackDocument));
    EXPECT_EQ(trackPlayer.tracks.size(), before);
}

TEST_F(TrackRecording, WaitsForPlaybackToEndBeforeAddingTheTrack) {
    ASSERT_TRUE(StartRecording(trackRecorder, cameraState, trackPlayer));
    for (int i = 0; i < 100; ++i) Fly(1.0f / 60.0f);
    StopRecording(trackRecorder, toolSettings);
    platform::RunBackgroundJobs();
    trackPlayer.playing = true;
    EXPECT_FALSE(FinishRecording(trackRecorder, trackDocument)) << "the playing track stays current";
    trackPlayer.playing = false;
    EXPECT_TRUE(FinishRecording(trackRecorder, trackDocument));
}

TEST_F(TrackRecording, StoresFramesWithoutAllocatingOutsideBlockGrowthAndStopsWhenFull) {
    ASSERT_TRUE(StartRecording(trackRecorder, cameraState, trackPlayer));
    const size_t frames = 3 * kRecordingBlockPoses + 10;
    testing::AllocationScope scope;
    for (size_t i = 0; i < frames; ++i)
        StepRecording(trackRecorder, cameraState, trackPlayer, toolSettings, 1.0f / 240.0f, 1.0f);
    EXPECT_EQ(scope.Count(), 4u) << "one allocation a block, none a frame";
    EXPECT_EQ(trackRecorder.count, frames);
    EXPECT_NEAR(trackRecorder.elapsed, (frames - 1) / 240.0f, 0.01f);

    // 20 minutes at 240 frames a second, then it stops and says so.
    while (trackRecorder.active && trackRecorder.count < kMaxRecordingPoses)
        StepRecording(trackRecorder, cameraState, trackPlayer, toolSettings, 1.0f / 240.0f, 1.0f);
    ASSERT_TRUE(trackRecorder.active);
    StepRecording(trackRecorder, cameraState, trackPlayer, toolSettings, 1.0f / 240.0f, 1.0f);
    EXPECT_FALSE(trackRecorder.active);
    ASSERT_TRUE(trackRecorder.job);
    EXPECT_EQ(trackRecorder.job->count, kMaxRecordingPoses);
    EXPECT_EQ(trackRecorder.message, kMsgRecordingFull);
    // Once kept, the line says why it stopped and what was kept, no longer that it "is being kept".
    platform::RunBackgroundJobs();
    ASSERT_TRUE(FinishRecording(trackRecorder, trackDocument));
    EXPECT_TRUE(trackRecorder.message.starts_with("The recording was full and stopped. Kept as Recording 1: "))
        << trackRecorder.message;
}

}  // namespace
}  // namespace pexaro
