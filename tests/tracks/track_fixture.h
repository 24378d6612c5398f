// Shared set-up for the track tests: the tracks layer's records the tests' own, at their start-up
// values, and the host pointed at a simulated one.
#pragma once
#include <gtest/gtest.h>

#include "camera/free_camera.h"
#include "host/input_types.h"
#include "platform/simulated/simulated_platform.h"
#include "settings/tool_settings.h"
#include "simulated_host.h"
#include "track_nodes.h"
#include "tracks/track_autosave.h"
#include "tracks/track_document.h"
#include "tracks/track_files.h"
#include "tracks/track_history.h"
#include "tracks/track_player.h"
#include "tracks/track_recording.h"

namespace pexaro {

// What the tracks' steps read and write: the track tests link no layer above theirs, so they hand
// these to the steps as the app hands its tool state's.
struct TrackRecords {
    ToolSettings toolSettings;
    CameraState cameraState;
    TrackDocument trackDocument;
    AutosaveState trackAutosave;
    TrackRecorder trackRecorder;

    void ResetRecords() { *this = TrackRecords{}; }
};

class TrackFixture : public ::testing::Test, protected TrackRecords {
  protected:
    void SetUp() override {
        ResetRecords();
        testing::ResetSimulation(sim);
    }

    CameraTrack& Current() { return *trackPlayer.current(); }

    TrackPlayer& trackPlayer = trackDocument.tracks;
    TrackHistory& trackHistory = trackDocument.history;

    static CameraNode& Push(CameraTrack& track, Float3 position, Quaternion orientation = {0, 0, 0, 1},
                            float fov = 45.0f, float time = 1.0f, float gameSpeed = 1.0f) {
        return testing::PushNode(track, position, orientation, fov, time, gameSpeed);
    }

    // One frame of playback: what the frame step applies to the host and the free camera is
    // returned, not applied (tests/app holds the step that applies it).
    PlaybackFrame Frame(float frameTime) { return trackPlayer.updatePlayback(frameTime, freeCamera); }

    // The camera state's parts by the names the steps' callers use.
    FreeCamera& freeCamera = cameraState.freeCamera;
    CameraMode& cameraMode = cameraState.mode;
    Matrix4& GameCameraWorld = cameraState.gameCameraWorld;

    testing::SimulatedHost sim;
};

}  // namespace pexaro
