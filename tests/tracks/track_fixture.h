// Shared set-up for the track tests: every global the tracks touch back at its start-up value,
// the host pointed at a simulated one.
#pragma once
#include <gtest/gtest.h>

#include "camera/free_camera.h"
#include "host/input_types.h"
#include "platform/simulated/simulated_platform.h"
#include "simulated_host.h"
#include "tool_reset.h"
#include "tracks/track_files.h"
#include "tracks/track_player.h"

namespace pexaro {

class TrackFixture : public ::testing::Test {
  protected:
    void SetUp() override { testing::ResetAllToolState(sim); }

    CameraTrack& Current() { return *trackPlayer.current(); }

    // Appends a node to `track` directly, as a loaded file would, and reports it.
    static CameraNode& Push(CameraTrack& track, Float3 position, Quaternion orientation = {0, 0, 0, 1},
                            float fov = 45.0f, float time = 1.0f, float gameSpeed = 1.0f) {
        auto node = std::make_unique<CameraNode>();
        node->number = static_cast<int32_t>(track.nodes.size()) + 1;
        node->position = position;
        node->orientation = orientation;
        node->fov = fov;
        node->time = time;
        node->gameSpeed = gameSpeed;
        track.nodes.push_back(std::move(node));
        track.noteNodes(track.nodes.size() - 1, 0);
        return *track.nodes.back();
    }

    // One frame of the frame driver's playback step.
    void Frame(float frameTime) {
        sim.frameTime = frameTime;
        StepPlayback();
    }

    testing::SimulatedHost sim;
};

}  // namespace pexaro
