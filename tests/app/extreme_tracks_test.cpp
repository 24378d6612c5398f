// Track files the loader accepts (every value finite) but with values far outside what the tool
// records, loaded and played through the real frame step and camera detour, to their end and
// past it with mouse look and the pad in use: the host only ever receives finite values.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "camera/view_output.h"
#include "host_fixture.h"
#include "scratch_dir.h"
#include "tracks/track_files.h"

namespace pexaro {
namespace {

namespace fs = std::filesystem;

struct NodeValues {
    Float3 position;
    Quaternion orientation{0, 0, 0, 1};
    float fov = 45.0f;
    float time = 1.0f;
    float gameSpeed = 1.0f;
};

// A track file as the loader reads it: count and mode, then 48-byte little-endian records.
std::vector<uint8_t> TrackFile(const std::vector<NodeValues>& nodes) {
    std::vector<uint8_t> bytes;
    auto put = [&bytes](uint32_t v) {
        for (int b = 0; b < 4; ++b) bytes.push_back(static_cast<uint8_t>(v >> (8 * b)));
    };
    auto putF = [&put](float v) { put(std::bit_cast<uint32_t>(v)); };
    put(static_cast<uint32_t>(nodes.size()));
    put(0);  // Free
    int32_t number = 0;
    for (const NodeValues& n : nodes) {
        put(static_cast<uint32_t>(++number));
        for (float v : {n.position.x, n.position.y, n.position.z, n.orientation.x, n.orientation.y, n.orientation.z,
                        n.orientation.w, n.fov, n.time, n.gameSpeed})
            putF(v);
        put(0);
    }
    return bytes;
}

void* HostCameraUpdate(void*, float*, float, void*) { return nullptr; }

class ExtremeTracks : public HostFixture {
  protected:
    void SetUp() override {
        HostFixture::SetUp();
        ASSERT_TRUE(scratch_.Enter("pexaro-extreme"));
        fs::create_directories("scripts/Pexaro/Tracks");
    }
    void TearDown() override { scratch_.Leave(); }

    bool Load(const std::vector<NodeValues>& nodes) {
        const std::vector<uint8_t> bytes = TrackFile(nodes);
        std::ofstream("scripts/Pexaro/Tracks/extreme.bin", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        listTrackFiles(tool.overlayState.dialogs);
        tool.overlayState.dialogs.selectedFileIndex = 0;
        return tool.overlayState.dialogs.trackFileNames.size() == 1 &&
               LoadSelectedTrackFile(tool.overlayState.dialogs, tool.trackDocument) == nullptr;
    }

    // One host frame: the frame step, then the host's camera update with its own view and
    // field of view, as the host computes them before the detour runs.
    void HostFrame() {
        Frame();
        hostView = IdentityMatrix();
        hostView.m[3][0] = -5.0f;
        sim.fovUnits = FovUnits(60.0f);
        CameraUpdate(tool, host.playerCamera, &hostView.m[0][0], 1.0f, &HostCameraUpdate, nullptr);
    }

    Matrix4 hostView;
    testing::ScratchWorkingDir scratch_;
};

TEST_F(ExtremeTracks, PlayedToTheEndAndPastItTheHostOnlyGetsFiniteValues) {
    constexpr float big = 3e38f;
    struct Case {
        const char* name;
        std::vector<NodeValues> nodes;
        bool ends;
    } cases[] = {
        {"orientations of magnitude 1e19",
         {{{0, 0, 0}, {0, 0, 1e19f, 1e19f}}, {{10, 0, 0}, {1e19f, 0, 0, -1e19f}}, {{20, 0, 0}, {0, 1e19f, 0, 1e19f}}},
         true},
        {"orientations at the float limit", {{{0, 0, 0}, {big, big, 0, big}}, {{10, 0, 0}, {0, -big, big, 0}}}, true},
        {"positions near the float limit", {{{big, -big, big}}, {{-big, big, -big}}, {{big, big, big}}}, true},
        {"fields of view 0, 720 and -1e30",
         {{{0, 0, 0}, {0, 0, 0, 1}, 0.0f}, {{1, 0, 0}, {0, 0, 0, 1}, 720.0f}, {{2, 0, 0}, {0, 0, 0, 1}, -1e30f}},
         true},
        {"game speeds near the float limit",
         {{{0, 0, 0}, {0, 0, 0, 1}, 45, 1, -big},
          {{1, 0, 0}, {0, 0, 0, 1}, 45, 1, big},
          {{2, 0, 0}, {0, 0, 0, 1}, 45, 1, big},
          {{3, 0, 0}, {0, 0, 0, 1}, 45, 1, -big}},
         true},
        // The files players met: a field of view of 0, -45 or 720 degrees, a game speed of 1e30
        // or -5. The host gets 5 to 120 degrees and 0 to ten times normal speed.
        {"fields of view 0, -45 and 720",
         {{{0, 0, 0}, {0, 0, 0, 1}, 0.0f}, {{1, 0, 0}, {0, 0, 0, 1}, -45.0f}, {{2, 0, 0}, {0, 0, 0, 1}, 720.0f}},
         true},
        {"game speeds 1e30 and -5",
         {{{0, 0, 0}, {0, 0, 0, 1}, 45, 1, 1e30f},
          {{1, 0, 0}, {0, 0, 0, 1}, 45, 1, -5.0f},
          {{2, 0, 0}, {0, 0, 0, 1}, 45, 1, 1e30f}},
         true},
        {"node times near the float limit",
         {{{0, 0, 0}, {0, 0, 0, 1}, 45, big}, {{1, 0, 0}, {0, 0, 0, 1}, 45, big}, {{2, 0, 0}, {0, 0, 0, 1}, 45, big}},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HostFixture::SetUp();
        ASSERT_TRUE(Load(c.nodes)) << "the loader accepts every finite value";
        EnableCamera();
        tool.toolSettings.useMouseToRotate = true;
        sim.cursorFlag = 1;
        platform::Sim().padConnected = true;
        PadGamepad& pad = platform::Sim().pad.Gamepad;
        pad.sThumbLY = 20000;
        pad.sThumbRX = 20000;
        pad.bRightTrigger = 200;
        sim.frameTime = 0.25f;
        HostFrame();
        tool.trackDocument.tracks.play(tool.cameraState);
        ASSERT_TRUE(tool.trackDocument.tracks.playing);
        for (int frame = 0; frame < 40; ++frame) {
            SCOPED_TRACE(frame);
            platform::Sim().cursor.x += frame % 2 ? -7 : 9;  // mouse look every frame
            HostFrame();
            for (const auto& row : hostView.m)
                for (float e : row) ASSERT_TRUE(std::isfinite(e));
            ASSERT_GE(sim.fovUnits, FovUnits(5.0f));
            ASSERT_LE(sim.fovUnits, FovUnits(120.0f));
            ASSERT_GE(sim.gameSpeed, kMinHostGameSpeed);
            ASSERT_LE(sim.gameSpeed, kMaxHostGameSpeed);
            ASSERT_TRUE(IsFinite(tool.cameraState.freeCamera.position));
            ASSERT_TRUE(IsFinite(tool.cameraState.freeCamera.orientation));
        }
        EXPECT_EQ(tool.trackDocument.tracks.playing, !c.ends);
        if (c.ends) {
            // Past the end the free camera is driven by mouse and pad from the last node's pose:
            // its view reaches the host unless the position alone is beyond what a view can hold.
            const uint32_t skipped = tool.skippedHostWrites;
            HostFrame();
            if (std::string(c.name).find("positions") == std::string::npos) {
                EXPECT_EQ(tool.skippedHostWrites, skipped);
                EXPECT_NE(hostView.m[3][0], -5.0f);
            }
        }
    }
}

}  // namespace
}  // namespace pexaro
