#include "app/frame_driver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "alloc_counter.h"
#include "host_fixture.h"
#include "imgui.h"
#include "tracks/track_recording.h"

namespace pexaro {
namespace {

class FrameDriverTest : public HostFixture {
  protected:
    void SetUp() override {
        HostFixture::SetUp();
        // Matches lastHostCursorOff's start value, so the byte test does not mask a jump.
        sim.cursorFlag = 1;
    }

    // The free camera's orientation after mouse look turned `before` by this cursor delta
    // (no key held and no pad, so the other steps leave the orientation as it was).
    void ExpectTurnedBy(const FreeCamera& before, float yaw, float pitch) {
        FreeCamera expected = before;
        expected.Rotate(yaw, pitch, true, tool.toolSettings.rotationSpeed);
        EXPECT_NEAR(tool.cameraState.freeCamera.orientation.x, expected.orientation.x, 1e-5f);
        EXPECT_NEAR(tool.cameraState.freeCamera.orientation.y, expected.orientation.y, 1e-5f);
        EXPECT_NEAR(tool.cameraState.freeCamera.orientation.z, expected.orientation.z, 1e-5f);
        EXPECT_NEAR(tool.cameraState.freeCamera.orientation.w, expected.orientation.w, 1e-5f);
    }
    void ExpectNotTurned(const FreeCamera& before) { ExpectTurnedBy(before, 0.0f, 0.0f); }

    void MoveCursor(int32_t x, int32_t y) { platform::Sim().cursor = {x, y}; }
};

TEST_F(FrameDriverTest, HostEndSceneRunsLastWithTheDeviceAndItsResultIsReturned) {
    EnableCamera();
    SetPad(true, PadButtons::X);
    endSceneResult = static_cast<int32_t>(0x88760868u);  // device lost

    EXPECT_EQ(Frame(), static_cast<int32_t>(0x88760868u));
    ASSERT_EQ(endSceneCalls.size(), 1u);
    EXPECT_EQ(endSceneCalls[0].device, &device);
    // The pad was polled and its X press already added a node when the host's EndScene ran.
    EXPECT_EQ(endSceneCalls[0].padPollsSoFar, 1);
    EXPECT_EQ(endSceneCalls[0].nodesSoFar, 1u);

    tool.overlayState.flags.uiVisible = true;
    MoveCursor(123, 45);
    Frame();
    EXPECT_EQ(endSceneCalls[1].savedUiCursor, (CursorPoint{123, 45}));
}

// The track is drawn into the picture only while the overlay is shown, the scene path is on and
// no track plays; only such a frame, or one that can tell the game's field-of-view rule, reads
// the game's device.
TEST_F(FrameDriverTest, TheDeviceIsReadOnlyForAFrameThatDrawsTheTrackIntoThePicture) {
    const struct {
        const char* name;
        bool overlay, pathOn, playing, recording;
        int reads;
    } cases[] = {
        {"overlay shown", true, true, false, false, 1},
        {"overlay hidden", false, true, false, false, 0},
        {"overlay hidden, recording (the REC mark's first frame)", false, true, false, true, 1},
        {"scene path off", true, false, false, false, 0},
        {"a track playing", true, true, true, false, 0},
    };
    platform::Sim().deviceFrame.width = 1280;
    platform::Sim().deviceFrame.height = 720;
    for (const auto& c : cases) {
        tool.overlayState.flags.uiVisible = c.overlay;
        tool.toolSettings.showScenePath = c.pathOn;
        tool.trackDocument.tracks.playing = c.playing;
        tool.trackRecorder.active = c.recording;
        platform::Sim().readDeviceFrameCalls = 0;
        Frame();
        EXPECT_EQ(platform::Sim().readDeviceFrameCalls, c.reads) << c.name;
    }
    tool.trackDocument.tracks.playing = false;
    // The REC mark reads the picture's size once, and again only after a device reset.
    tool.overlayState.flags.uiVisible = false;
    EnableCamera();
    ASSERT_TRUE(StartRecording(tool.trackRecorder, tool.cameraState, tool.trackDocument.tracks));
    for (int reset = 0; reset < 2; ++reset) {
        platform::Sim().readDeviceFrameCalls = 0;
        for (int i = 0; i < 3; ++i) Frame();
        EXPECT_EQ(platform::Sim().readDeviceFrameCalls, reset) << (reset ? "after a reset" : "before");
        ReleaseOverlayDeviceObjects(tool.overlayState);
    }
    EXPECT_TRUE(tool.trackRecorder.active);
    tool.trackRecorder.active = false;

    // A frame rendered with the angle the tool wrote is read for the game's rule, overlay or
    // not, until the rule is known; a device reset measures again.
    tool.overlayState.flags.uiVisible = false;
    for (bool settled : {false, true, false}) {
        tool.cameraState.fovMeasurement.settled = settled;
        tool.cameraState.renderedFovWritten = true;
        platform::Sim().readDeviceFrameCalls = 0;
        Frame();
        EXPECT_EQ(platform::Sim().readDeviceFrameCalls, settled ? 0 : 1) << (settled ? "settled" : "measuring");
        Frame();
        EXPECT_EQ(platform::Sim().readDeviceFrameCalls, settled ? 0 : 1) << "once for each frame the host rendered";
        tool.cameraState.fovMeasurement.settled = true;
        ResetStep(
            tool, &device, nullptr, [](void*, void*, void*) { return 0; }, nullptr);
        EXPECT_FALSE(tool.cameraState.fovMeasurement.settled) << "after a reset";
    }
}

TEST_F(FrameDriverTest, OverlayShownStopsKeyboardAndMouseLookAndHidingItCausesNoJump) {
    EnableCamera();
    tool.hotkeys.MoveCameraForward = 'W';
    tool.keyStates.down['W'] = 1;
    tool.overlayState.flags.uiVisible = true;
    const FreeCamera before = tool.cameraState.freeCamera;

    // The player moves the mouse about the overlay for a few frames.
    for (CursorPoint p : {CursorPoint{100, 100}, CursorPoint{500, 250}, CursorPoint{650, 420}}) {
        MoveCursor(p.x, p.y);
        Frame();
        EXPECT_EQ(tool.frameInput.lastCursor, p);
    }
    EXPECT_EQ(tool.cameraState.freeCamera.position, before.position);
    ExpectNotTurned(before);

    // Hidden again: the keyboard moves the camera, and the mouse turns it only by what it moves now.
    tool.overlayState.flags.uiVisible = false;
    Frame();
    EXPECT_NE(tool.cameraState.freeCamera.position, before.position);
    ExpectNotTurned(before);
    const FreeCamera afterHide = tool.cameraState.freeCamera;
    MoveCursor(640, 420);
    Frame();
    ExpectTurnedBy(afterHide, 10.0f, 0.0f);
}

TEST_F(FrameDriverTest, GamepadMovesTheCameraWithTheOverlayShownFromTheLastFramesPoll) {
    EnableCamera();
    tool.overlayState.flags.uiVisible = true;
    platform::Sim().padConnected = true;
    platform::Sim().pad.Gamepad.sThumbLY = 30000;
    const Float3 start = tool.cameraState.freeCamera.position;

    Frame();  // the stick is first seen by this frame's poll, after the camera step
    EXPECT_EQ(tool.cameraState.freeCamera.position, start);
    Frame();
    EXPECT_NE(tool.cameraState.freeCamera.position, start);
}

// While a track plays, the keyboard does not fly the free camera, but the pad and mouse look
// still do (the track's view is what the host sees meanwhile).
TEST_F(FrameDriverTest, DuringPlaybackOnlyTheKeyboardStepIsSkipped) {
    struct Case {
        const char* name;
        bool key, pad, mouse;
    } cases[] = {
        {"forward key", true, false, false}, {"left stick", false, true, false}, {"mouse", false, false, true}};
    for (const Case& c : cases) {
        for (bool playing : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (playing ? " while playing" : " while idle"));
            SetUp();
            MakeTwoNodeTrack();
            Frame();
            if (playing) tool.trackDocument.tracks.play(tool.cameraState);
            tool.hotkeys.MoveCameraForward = 'W';
            tool.keyStates.down['W'] = c.key ? 1 : 0;
            platform::Sim().padConnected = c.pad;
            platform::Sim().pad.Gamepad.sThumbLY = c.pad ? 30000 : 0;
            Frame();  // polls the pad the next frame uses
            const FreeCamera before = tool.cameraState.freeCamera;
            if (c.mouse) MoveCursor(430, 300);
            Frame();
            ASSERT_EQ(tool.trackDocument.tracks.playing, playing);
            const bool moved = !(tool.cameraState.freeCamera.position == before.position);
            const bool turned = !(tool.cameraState.freeCamera.orientation == before.orientation);
            EXPECT_EQ(moved, (c.key && !playing) || c.pad);
            EXPECT_EQ(turned, c.mouse);
        }
    }
}

TEST_F(FrameDriverTest, CameraOffOrMouseLookOffOnlyFollowsTheCursor) {
    for (bool cameraOn : {false, true}) {
        SCOPED_TRACE(cameraOn ? "mouse look off" : "camera off");
        SetUp();
        EnableCamera();
        tool.cameraState.enabled = cameraOn;
        tool.toolSettings.useMouseToRotate = false;
        const FreeCamera before = tool.cameraState.freeCamera;
        MoveCursor(0, 0);  // even at the edge nothing re-centres it
        Frame();
        MoveCursor(250, 260);
        Frame();
        EXPECT_EQ(tool.frameInput.lastCursor, (CursorPoint{250, 260}));
        EXPECT_TRUE(platform::Sim().setCursorCalls.empty());
        ExpectNotTurned(before);
        // Switching it back on measures from where the cursor already is.
        tool.cameraState.enabled = true;
        tool.toolSettings.useMouseToRotate = true;
        Frame();
        ExpectNotTurned(before);
    }
}

TEST_F(FrameDriverTest, MouseLookTurnsByTheCursorDeltaSinceLastFrame) {
    EnableCamera();
    Frame();
    const FreeCamera before = tool.cameraState.freeCamera;
    MoveCursor(430, 280);  // right and up
    Frame();
    ExpectTurnedBy(before, -30.0f, 20.0f);
    EXPECT_EQ(tool.frameInput.lastCursor, (CursorPoint{430, 280}));
}

TEST_F(FrameDriverTest, CursorAtTheWindowEdgeIsPutAtTheCentreAndMeasuredFromThere) {
    struct Case {
        int32_t width, height;
        CursorPoint cursor;
        bool recentred;
    };
    const Case cases[] = {
        {800, 600, {0, 300}, true}, {800, 600, {799, 300}, true},  {800, 600, {1200, 300}, true},
        {800, 600, {400, 0}, true}, {800, 600, {400, 599}, true},  {801, 601, {0, 10}, true},
        {800, 600, {1, 1}, false},  {800, 600, {798, 598}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height << " at " << c.cursor.x << "," << c.cursor.y);
        SetUp();
        SetWindowSize(c.width, c.height);
        EnableCamera();
        Frame();
        MoveCursor(c.cursor.x, c.cursor.y);
        Frame();
        const CursorPoint centre{c.width / 2, c.height / 2};
        if (c.recentred) {
            ASSERT_EQ(platform::Sim().setCursorCalls.size(), 1u);
            EXPECT_EQ(platform::Sim().setCursorCalls[0], centre);
            EXPECT_EQ(tool.frameInput.lastCursor, centre);
            const FreeCamera atCentre = tool.cameraState.freeCamera;
            MoveCursor(centre.x + 10, centre.y - 5);
            Frame();
            ExpectTurnedBy(atCentre, -10.0f, 5.0f);
        } else {
            EXPECT_TRUE(platform::Sim().setCursorCalls.empty());
            EXPECT_EQ(tool.frameInput.lastCursor, c.cursor);
        }
    }
}

TEST_F(FrameDriverTest, HostCursorByteChangeGivesNoTurnOnThatFrame) {
    for (uint8_t from : {0, 1}) {
        SCOPED_TRACE(::testing::Message() << "byte from " << int(from));
        SetUp();
        EnableCamera();
        sim.cursorFlag = from;
        Frame();
        // The host moved the cursor far while it held the other value.
        sim.cursorFlag = from ? 0 : 7;
        MoveCursor(100, 550);
        const FreeCamera before = tool.cameraState.freeCamera;
        Frame();
        ExpectNotTurned(before);
        EXPECT_EQ(tool.frameInput.lastHostCursorOff, from != 0);
        // The next frame measures normally again.
        const FreeCamera after = tool.cameraState.freeCamera;
        MoveCursor(110, 550);
        Frame();
        ExpectTurnedBy(after, -10.0f, 0.0f);
    }
}

TEST_F(FrameDriverTest, EachFrameStaysWithinTwoCursorReadsOneMoveAndOnePadPoll) {
    struct Case {
        const char* name;
        bool cameraOn, uiVisible, playing, byteFlips, atEdge;
    };
    const Case cases[] = {
        {"camera off, overlay shown", false, true, false, false, false},
        {"overlay shown", true, true, false, false, false},
        {"playback with overlay shown", true, true, true, false, false},
        {"mouse look, byte flips at the edge", true, false, false, true, true},
        {"playback, mouse look, byte flips at the edge", true, false, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        if (c.playing) {
            MakeTwoNodeTrack();
            tool.trackDocument.tracks.play(tool.cameraState);
        }
        if (c.cameraOn) EnableCamera();
        tool.cameraState.enabled = c.cameraOn;
        tool.overlayState.flags.uiVisible = c.uiVisible;
        SetPad(true);
        for (int frame = 0; frame < 4; ++frame) {
            if (c.byteFlips) sim.cursorFlag ^= 1;
            if (c.atEdge) MoveCursor(0, 300);
            auto& s = platform::Sim();
            const int reads = s.getCursorCalls, polls = s.pollGamepadCalls;
            const size_t moves = s.setCursorCalls.size();
            Frame();
            EXPECT_LE(s.getCursorCalls - reads, 2);
            EXPECT_LE(s.setCursorCalls.size() - moves, 1u);
            EXPECT_EQ(s.pollGamepadCalls - polls, 1);
        }
        EXPECT_EQ(tool.trackDocument.tracks.playing, c.playing);
    }
}

TEST_F(FrameDriverTest, HoldingPadAStartsPlaybackOncePerPress) {
    MakeTwoNodeTrack();
    SetPad(true, PadButtons::A);
    Frame();
    ASSERT_TRUE(tool.trackDocument.tracks.playing);
    EXPECT_EQ(Elapsed(), 0.0f);
    for (int i = 0; i < 5; ++i) Frame();
    // Held: playback kept running instead of restarting each frame.
    EXPECT_NEAR(Elapsed(), 5 * 0.01f, 1e-5f);

    SetPad(true, 0);
    Frame();
    EXPECT_GT(Elapsed(), 0.05f);
    SetPad(true, PadButtons::A);
    Frame();
    EXPECT_EQ(Elapsed(), 0.0f);  // a new press restarts the track
}

TEST_F(FrameDriverTest, PadPluggedInWithAHeldCountsAsOnePress) {
    MakeTwoNodeTrack();
    platform::Sim().pad.Gamepad.wButtons = PadButtons::A;
    Frame();
    Frame();
    EXPECT_FALSE(tool.trackDocument.tracks.playing);
    EXPECT_FALSE(tool.gamepadState.connected);
    EXPECT_EQ(tool.gamepadState.current.Gamepad.wButtons, 0);

    platform::Sim().padConnected = true;
    Frame();
    EXPECT_TRUE(tool.gamepadState.connected);
    ASSERT_TRUE(tool.trackDocument.tracks.playing);
    Frame();
    Frame();
    EXPECT_NEAR(Elapsed(), 2 * 0.01f, 1e-5f);
}

TEST_F(FrameDriverTest, PadUnpluggedLeavesNoButtonsBehind) {
    SetPad(true, PadButtons::A | PadButtons::LeftShoulder);
    platform::Sim().pad.Gamepad.sThumbLX = 12000;
    Frame();
    platform::Sim().padConnected = false;
    Frame();
    EXPECT_FALSE(tool.gamepadState.connected);
    EXPECT_EQ(tool.gamepadState.current.Gamepad.wButtons, 0);
    EXPECT_EQ(tool.gamepadState.current.Gamepad.sThumbLX, 0);
    EXPECT_EQ(tool.gamepadState.previous.Gamepad.wButtons, PadButtons::A | PadButtons::LeftShoulder);
}

TEST_F(FrameDriverTest, PadXAddsOneNodePerPressAndBStops) {
    EnableCamera();
    SetPad(true, PadButtons::X);
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_EQ(NodeCount(), 1u);
    SetPad(true, 0);
    Frame();
    SetPad(true, PadButtons::X);
    Frame();
    EXPECT_EQ(NodeCount(), 2u);

    tool.trackDocument.tracks.play(tool.cameraState);
    ASSERT_TRUE(tool.trackDocument.tracks.playing);
    SetPad(true, PadButtons::B);
    Frame();
    EXPECT_FALSE(tool.trackDocument.tracks.playing);

    // A and B on the same frame: play runs first, then stop.
    SetPad(true, 0);
    Frame();
    SetPad(true, PadButtons::A | PadButtons::B);
    Frame();
    EXPECT_FALSE(tool.trackDocument.tracks.playing);
}

TEST_F(FrameDriverTest, IgnoredPadFiresNothingAndReleasingTheOptionWhileHeldIsNoPress) {
    MakeTwoNodeTrack();
    tool.toolSettings.ignoreGamepad = true;
    SetPad(true, PadButtons::A | PadButtons::X);
    Frame();
    Frame();
    EXPECT_FALSE(tool.trackDocument.tracks.playing);
    EXPECT_EQ(NodeCount(), 2u);
    tool.toolSettings.ignoreGamepad = false;
    Frame();
    EXPECT_FALSE(tool.trackDocument.tracks.playing);
    EXPECT_EQ(NodeCount(), 2u);
}

// The overlay's buttons post their actions; the frame runs each once, right after the overlay
// frame and before the camera and recording steps, so RECORD's frame takes the first pose and
// STOP REC's frame takes none, as when the buttons ran mid-draw.
TEST_F(FrameDriverTest, ButtonActionsRunOnceRightAfterTheOverlayFrame) {
    EnableCamera();
    tool.overlayState.flags.uiVisible = true;
    tool.overlayState.requests.post(Action::ToggleRecording);
    Frame();
    EXPECT_EQ(tool.overlayState.requests.count, 0);
    ASSERT_TRUE(tool.trackRecorder.active);
    EXPECT_EQ(tool.trackRecorder.count, 1u) << "the pressing frame records its pose";
    Frame();
    ASSERT_EQ(tool.trackRecorder.count, 2u);

    tool.overlayState.requests.post(Action::ToggleRecording);
    Frame();
    EXPECT_FALSE(tool.trackRecorder.active);
    ASSERT_NE(tool.trackRecorder.job, nullptr);
    EXPECT_EQ(tool.trackRecorder.job->count, 2u) << "the stopping frame adds no pose";

    // Two presses on one frame run in their order, and neither again on the next frame.
    tool.overlayState.requests.post(Action::ToggleCamera);
    tool.overlayState.requests.post(Action::ToggleHud);
    const uint8_t hud = tool.hudVisible;
    Frame();
    Frame();
    EXPECT_FALSE(tool.cameraState.enabled);
    EXPECT_NE(tool.hudVisible, hud);
}

// A device reset takes only the overlay's default-pool objects; the GUI context, its backends
// and every tool record stay. A device that a failed Reset left waiting is not drawn to.
TEST_F(FrameDriverTest, ResetReleasesTheOverlaysDeviceObjectsFirstAndKeepsEverythingElse) {
    EnableCamera();
    tool.overlayState.flags.uiVisible = true;
    tool.overlayState.flags.currentTab = kMiscTab;
    tool.keyStates.down['W'] = 1;
    MakeTwoNodeTrack();
    Frame();
    auto& s = platform::Sim();
    ASSERT_TRUE(tool.overlayState.flags.overlayReady && tool.windowHooked);
    ASSERT_EQ(s.installWndProcCalls, 1);
    ASSERT_TRUE(s.deviceObjectsHeld);
    ImGuiContext* const context = ImGui::GetCurrentContext();
    const int inits = s.backendsInitCalls, drawn = s.backendsRenderCalls, shutdowns = s.backendsShutdownCalls;
    EXPECT_EQ(drawn, 1);
    const FreeCamera camera = tool.cameraState.freeCamera;

    struct ResetCall {
        void* device;
        void* params;
        bool objectsHeld;
    };
    static std::vector<ResetCall> resets;
    resets.clear();
    auto hostReset = [](void* dev, void* p, void*) -> int32_t {
        resets.push_back({dev, p, platform::Sim().deviceObjectsHeld});
        return static_cast<int32_t>(0x8876086Cu);  // invalid call
    };
    int params = 0;

    EXPECT_EQ(ResetStep(tool, &device, &params, hostReset, nullptr), static_cast<int32_t>(0x8876086Cu));
    ASSERT_EQ(resets.size(), 1u);
    EXPECT_EQ(resets[0].device, &device);
    EXPECT_EQ(resets[0].params, &params);
    EXPECT_FALSE(resets[0].objectsHeld) << "released before the device reset";
    EXPECT_EQ(ImGui::GetCurrentContext(), context);
    EXPECT_EQ(s.backendsShutdownCalls, shutdowns);

    // Everything but the overlay's device objects is as it was.
    EXPECT_TRUE(tool.overlayState.flags.overlayReady);
    EXPECT_TRUE(tool.overlayState.flags.uiVisible);
    EXPECT_TRUE(tool.cameraState.enabled);
    EXPECT_TRUE(tool.windowHooked);
    EXPECT_EQ(tool.overlayState.flags.currentTab, kMiscTab);
    EXPECT_EQ(tool.keyStates.down['W'], 1);
    EXPECT_EQ(tool.cameraState.freeCamera.position, camera.position);
    EXPECT_EQ(tool.cameraState.freeCamera.orientation, camera.orientation);
    EXPECT_EQ(NodeCount(), 2u);

    // The Reset failed: until the host resets it again the device takes no drawing, and the
    // overlay makes no new objects on it.
    s.deviceReady = false;
    Frame();
    Frame();
    EXPECT_EQ(s.backendsRenderCalls, drawn);
    EXPECT_EQ(s.backendsNewFrameCalls, drawn);
    EXPECT_FALSE(s.deviceObjectsHeld);
    EXPECT_EQ(ResetStep(tool, &device, &params, hostReset, nullptr), static_cast<int32_t>(0x8876086Cu));
    ASSERT_EQ(resets.size(), 2u);
    EXPECT_FALSE(resets[1].objectsHeld);

    // Reset at last, in a new window size: the same context draws again on the same backends,
    // the window is measured again, and it is not subclassed a second time.
    s.deviceReady = true;
    s.windowRect = {0, 0, 1600, 900};
    Frame();
    EXPECT_EQ(s.backendsRenderCalls, drawn + 1);
    EXPECT_EQ(ImGui::GetCurrentContext(), context);
    EXPECT_EQ(s.backendsInitCalls, inits);
    EXPECT_EQ(s.installWndProcCalls, 1);
    EXPECT_EQ(tool.frameInput.windowWidth, 1600);
    EXPECT_EQ(tool.frameInput.windowHeight, 900);

    // Hidden, the overlay still gives its objects back before every reset.
    tool.overlayState.flags.uiVisible = false;
    Frame();
    EXPECT_EQ(s.backendsRenderCalls, drawn + 1);
    ResetStep(tool, &device, &params, hostReset, nullptr);
    ASSERT_EQ(resets.size(), 3u);
    EXPECT_FALSE(resets[2].objectsHeld);
    EXPECT_EQ(s.releaseDeviceObjectsCalls, 3);
}

// A host that makes a new device instead of resetting the old one gets an overlay built on it;
// the old device's backends are shut down first (their reference on it given back).
TEST_F(FrameDriverTest, AnotherDeviceGetsTheOverlayRebuiltOnIt) {
    tool.overlayState.flags.uiVisible = true;
    Frame();
    auto& s = platform::Sim();
    const int inits = s.backendsInitCalls, shutdowns = s.backendsShutdownCalls;
    int other = 0;
    tool.overlayState.flags.uiVisible = false;  // the fixture's frames prepare the backends' frame for `device` only
    EndSceneStep(
        tool, &other, [](void*, void*) { return 0; }, nullptr);
    EXPECT_EQ(s.backendsShutdownCalls, shutdowns + 1);
    EXPECT_EQ(s.backendsInitCalls, inits + 1);
    EXPECT_EQ(s.backendsDevice, &other);
    EXPECT_EQ(s.installWndProcCalls, 1);
    EXPECT_TRUE(tool.overlayState.flags.overlayReady);
    EndSceneStep(
        tool, &other, [](void*, void*) { return 0; }, nullptr);
    EXPECT_EQ(s.backendsInitCalls, inits + 1) << "built once for it";
}

TEST_F(FrameDriverTest, ThousandFramesWithTheOverlayHiddenAllocateNothing) {
    EnableCamera();
    tool.hotkeys.MoveCameraForward = 'W';
    tool.hotkeys.RollCameraLeft = 'Q';
    tool.keyStates.down['W'] = tool.keyStates.down['Q'] = 1;
    platform::Sim().padConnected = true;
    platform::Sim().pad.Gamepad.sThumbLX = 20000;
    platform::Sim().pad.Gamepad.sThumbRY = -20000;
    Frame();  // the first frame may build the overlay
    // The simulated OS and the stand-in EndScene log each call; those logs must not count.
    platform::Sim().setCursorCalls.reserve(4096);
    endSceneCalls.reserve(4096);

    testing::AllocationScope freeFlight;
    for (int i = 0; i < 1000; ++i) {
        MoveCursor(i % 800, 300 + i % 7);  // crosses both edges
        if (i % 97 == 0) sim.cursorFlag ^= 1;
        Frame();
    }
    EXPECT_EQ(freeFlight.Count(), 0u);

    tool.keyStates = KeyStates{};
    MakeTwoNodeTrack();
    tool.trackDocument.tracks.play(tool.cameraState);
    sim.frameTime = 0.001f;
    testing::AllocationScope playback;
    for (int i = 0; i < 1000; ++i) Frame();
    EXPECT_EQ(playback.Count(), 0u);
    EXPECT_TRUE(tool.trackDocument.tracks.playing);
}

}  // namespace
}  // namespace pexaro

namespace pexaro {
namespace {

TEST_F(FrameDriverTest, SkippedHostWritesReachTheLogAtPowersOfTen) {
    auto logged = [] { return platform::Sim().logLines.size(); };
    const size_t before = logged();
    Frame();
    EXPECT_EQ(logged(), before);  // nothing skipped, nothing logged
    for (const auto& [skipped, lines] : std::vector<std::pair<uint32_t, size_t>>{
             {1, 1}, {2, 1}, {9, 1}, {10, 2}, {99, 2}, {250, 3}, {4000000000u, 4}}) {
        tool.skippedHostWrites = skipped;
        Frame();
        Frame();
        EXPECT_EQ(logged(), before + lines) << skipped;
    }
    EXPECT_NE(platform::Sim().logLines.back().find("4000000000 writes to the game skipped"), std::string::npos);
}

}  // namespace
}  // namespace pexaro
