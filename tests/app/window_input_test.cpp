#include "app/window_input.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/actions.h"
#include "host_fixture.h"
#include "settings/key_names.h"
#include "settings/settings_file.h"

namespace pexaro {
namespace {

constexpr int32_t kF1 = 0x70, kF2 = 0x71, kF3 = 0x72, kF4 = 0x73, kF5 = 0x74, kF6 = 0x75, kF7 = 0x76, kF10 = 0x79;
constexpr int32_t kPause = 0x13;

class WindowInputTest : public HostFixture {
  protected:
    void SetUp() override {
        HostFixture::SetUp();
        tool.hotkeys.ToggleUI = kF1;
        tool.hotkeys.ToggleCamera = kF2;
        tool.hotkeys.ToggleHUD = kF3;
        tool.hotkeys.ToggleMouseInput = kF4;
        tool.hotkeys.AddCameraNode = kF5;
        tool.hotkeys.PlayTrack = kF6;
        tool.hotkeys.StopTrack = kF7;
        tool.hotkeys.PauseGame = kPause;
        platform::Sim().previousProcResult = 42;
    }

    intptr_t Send(uint32_t message, uintptr_t code) { return ToolWindowMessage(tool, &window, message, code, 0x1); }
    intptr_t KeyDown(uintptr_t code) { return Send(kWmKeyDown, code); }
    void Press(uintptr_t code) {
        KeyDown(code);
        Send(kWmKeyUp, code);
    }
    size_t HostMessages() { return platform::Sim().previousProcMessages.size(); }

    int window = 0;
};

TEST_F(WindowInputTest, HoldingToggleUiFlipsTheOverlayOncePerPress) {
    for (int repeat = 0; repeat < 4; ++repeat) EXPECT_EQ(KeyDown(kF1), 42);
    EXPECT_TRUE(tool.overlayState.flags.uiVisible);
    Send(kWmKeyUp, kF1);
    KeyDown(kF1);
    EXPECT_FALSE(tool.overlayState.flags.uiVisible);
    // The host saw every message, the tool's own keys included, unchanged.
    ASSERT_EQ(HostMessages(), 6u);
    const auto& last = platform::Sim().previousProcMessages.back();
    EXPECT_EQ(last.window, &window);
    EXPECT_EQ(last.message, kWmKeyDown);
    EXPECT_EQ(last.wParam, uintptr_t(kF1));
    EXPECT_EQ(last.lParam, 0x1);
}

TEST_F(WindowInputTest, KeyStatesFollowKeyDownAndKeyUpOnly) {
    KeyDown('W');
    EXPECT_EQ(tool.keyStates.down['W'], 1);
    Send(kWmSysKeyUp, 'W');  // released while Alt was down: the table does not see it
    EXPECT_EQ(tool.keyStates.down['W'], 1);
    Send(kWmKeyUp, 'W');
    EXPECT_EQ(tool.keyStates.down['W'], 0);
    Send(kWmSysKeyDown, 'W');
    EXPECT_EQ(tool.keyStates.down['W'], 0);

    // Codes outside 1..254 never reach the table.
    for (uintptr_t code : {uintptr_t(0), uintptr_t(255), uintptr_t(256), uintptr_t(0x10041)}) {
        KeyDown(code);
        Send(kWmKeyUp, code);
    }
    EXPECT_EQ(tool.keyStates.down[0], 0);
    EXPECT_EQ(tool.keyStates.down[0x41], 0);
    EXPECT_EQ(HostMessages(), 12u);
}

// Which bindings fire, counted by AddCameraNode: two key-down messages of `code` in a row.
TEST_F(WindowInputTest, BindingsFireOnlyForFreshKeyDownsOfTheirCode) {
    struct Case {
        const char* name;
        int32_t binding;
        uint32_t message;
        uintptr_t code;
        size_t nodes;
    };
    const Case cases[] = {
        {"unbound, key code 0", 0, kWmKeyDown, 0, 0},
        {"unbound, any key", 0, kWmKeyDown, 'A', 0},
        {"255 fires on repeats too", 255, kWmKeyDown, 255, 2},
        {"256 is out of range", 256, kWmKeyDown, 256, 0},
        {"F10 arrives as a system key", kF10, kWmSysKeyDown, kF10, 0},
        {"Alt held", 'A', kWmSysKeyDown, 'A', 0},
        {"ordinary key, auto-repeat", 'A', kWmKeyDown, 'A', 1},
        {"negative binding", -1, kWmKeyDown, 255, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        EnableCamera();
        tool.hotkeys.AddCameraNode = c.binding;
        Send(c.message, c.code);
        Send(c.message, c.code);
        EXPECT_EQ(NodeCount(), c.nodes);
        EXPECT_EQ(HostMessages(), 2u);
    }
}

TEST_F(WindowInputTest, DuringPlaybackOnlyStopAndTheNonTrackKeysWork) {
    MakeTwoNodeTrack();
    tool.trackDocument.tracks.play(tool.cameraState);
    StepPlayback(tool);
    const float elapsed = Elapsed();
    ASSERT_GT(elapsed, 0.0f);
    sim.gameSpeed = 1.0f;

    for (int32_t key : {kF2, kPause, kF5, kF6}) Press(key);
    EXPECT_TRUE(tool.cameraState.enabled);
    EXPECT_EQ(sim.gameSpeed, 1.0f);
    EXPECT_EQ(NodeCount(), 2u);
    EXPECT_EQ(Elapsed(), elapsed);  // not restarted
    ASSERT_TRUE(tool.trackDocument.tracks.playing);

    Press(kF3);
    EXPECT_EQ(tool.hudVisible, 0);
    tool.overlayState.flags.uiVisible = true;
    Press(kF7);
    EXPECT_FALSE(tool.trackDocument.tracks.playing);
}

TEST_F(WindowInputTest, TrackKeysAreIgnoredWhileTheOverlayIsShown) {
    MakeTwoNodeTrack();
    tool.overlayState.flags.uiVisible = true;
    Press(kF5);
    Press(kF6);
    EXPECT_EQ(NodeCount(), 2u);
    EXPECT_FALSE(tool.trackDocument.tracks.playing);
    tool.overlayState.flags.uiVisible = false;
    Press(kF5);
    EXPECT_EQ(NodeCount(), 3u);
    Press(kF6);
    EXPECT_TRUE(tool.trackDocument.tracks.playing);
}

TEST_F(WindowInputTest, SharedKeyActionsSeeTheFlagsEarlierActionsLeft) {
    // ToggleUI and AddCameraNode on one key: hiding the overlay adds the node, showing it does not.
    EnableCamera();
    tool.hotkeys.AddCameraNode = kF1;
    tool.overlayState.flags.uiVisible = true;
    Press(kF1);
    EXPECT_FALSE(tool.overlayState.flags.uiVisible);
    EXPECT_EQ(NodeCount(), 1u);
    Press(kF1);
    EXPECT_TRUE(tool.overlayState.flags.uiVisible);
    EXPECT_EQ(NodeCount(), 1u);

    // ToggleCamera and AddCameraNode on one key: the node is taken from the camera just enabled.
    SetUp();
    tool.hotkeys.AddCameraNode = kF2;
    Press(kF2);
    EXPECT_TRUE(tool.cameraState.enabled);
    EXPECT_EQ(NodeCount(), 1u);
}

// Track actions sharing a key run AddCameraNode, then PlayTrack (both only while no track played
// when the key came), then StopTrack, whatever order the pad runs its buttons in.
TEST_F(WindowInputTest, SharedTrackKeysAddThenPlayThenStop) {
    struct Case {
        const char* keys;
        bool addNode, playTrack, stopTrack;
        bool playingBefore;
        size_t nodesAfter;
        bool playingAfter;
    };
    const Case cases[] = {
        {"add+play, stopped: the node is added, then the track plays", true, true, false, false, 3, true},
        {"stop+add, playing: the track stops, no node", true, false, true, true, 2, false},
        {"add+play+stop, stopped: added, played, stopped", true, true, true, false, 3, false},
        {"add+play+stop, playing: only stopped", true, true, true, true, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        SetUp();
        MakeTwoNodeTrack();
        if (c.playingBefore) tool.trackDocument.tracks.play(tool.cameraState);
        constexpr int32_t kShared = 0x42;
        if (c.addNode) tool.hotkeys.AddCameraNode = kShared;
        if (c.playTrack) tool.hotkeys.PlayTrack = kShared;
        if (c.stopTrack) tool.hotkeys.StopTrack = kShared;
        Press(kShared);
        EXPECT_EQ(NodeCount(), c.nodesAfter);
        EXPECT_EQ(tool.trackDocument.tracks.playing, c.playingAfter);
    }
    // Every action has a place of its own among those of a key-down.
    std::vector<int> places(std::size(kActions), 0);
    for (const ActionRow& row : kActions) {
        ASSERT_GE(row.keyOrder, 0);
        ASSERT_LT(row.keyOrder, static_cast<int32_t>(places.size()));
        EXPECT_EQ(++places[static_cast<size_t>(row.keyOrder)], 1) << "place " << row.keyOrder;
    }
}

TEST_F(WindowInputTest, FirstToggleCameraResetsTheFreeCameraLaterOnesOnlyFlip) {
    tool.cameraState.gameCameraWorld.m[3][0] = 5.0f;
    tool.cameraState.gameCameraWorld.m[3][1] = -6.0f;
    tool.cameraState.gameCameraWorld.m[3][2] = 7.0f;
    Press(kF2);
    EXPECT_TRUE(tool.cameraState.enabled);
    EXPECT_FALSE(tool.cameraState.firstEnablePending);
    EXPECT_EQ(tool.cameraState.freeCamera.position, (Float3{5.0f, -6.0f, 7.0f}));
    EXPECT_NEAR(tool.cameraState.freeCamera.orientation.x, -0.5f, 1e-6f);
    EXPECT_NEAR(tool.cameraState.freeCamera.orientation.w, 0.5f, 1e-6f);

    tool.cameraState.freeCamera.position = {1.0f, 1.0f, 1.0f};
    Press(kF2);
    EXPECT_FALSE(tool.cameraState.enabled);
    Press(kF2);
    EXPECT_TRUE(tool.cameraState.enabled);
    EXPECT_EQ(tool.cameraState.freeCamera.position, (Float3{1.0f, 1.0f, 1.0f}));
}

TEST_F(WindowInputTest, PauseGamePausesOnlyFromNormalSpeed) {
    const std::pair<float, float> cases[] = {{1.0f, 0.01f}, {0.01f, 1.0f}, {0.5f, 1.0f}, {2.0f, 1.0f}};
    for (auto [from, to] : cases) {
        sim.gameSpeed = from;
        Press(kPause);
        EXPECT_EQ(sim.gameSpeed, to) << from;
    }
}

TEST_F(WindowInputTest, ToggleHudFlipsTheHudByte) {
    Press(kF3);
    EXPECT_EQ(tool.hudVisible, 0);
    Press(kF3);
    EXPECT_EQ(tool.hudVisible, 1);
}

// A settings file of its own for one test: a GENERAL section with `key` set to 1 beside a value the
// writes must keep; the tool's settings file points at it until the test ends.
struct ScratchSettingsFile {
    SettingsFile& settingsFile = Tool().settingsFile;
    std::filesystem::path file;
    std::string savedPath;
    explicit ScratchSettingsFile(const char* key)
        : file(std::filesystem::temp_directory_path() /
               (std::string("pexaro_") + key + "_" + std::to_string(::getpid()) + ".ini")),
          savedPath(settingsFile.path) {
        std::ofstream(file) << "[GENERAL]\n" << key << "=1\nUIScale=1.5\n";
        settingsFile.path = file.string();
    }
    ~ScratchSettingsFile() {
        settingsFile.path = savedPath;
        std::filesystem::remove(file);
    }
    // `key` as the file now holds it (-1 when missing); the rest of the file is kept.
    int Stored(const char* key) const {
        std::ifstream in(file);
        std::stringstream text;
        text << in.rdbuf();
        SettingsFile reread;
        reread.Parse(text.str());
        EXPECT_EQ(reread.ReadFloat("GENERAL", "UIScale", 0.0f), 1.5f);
        return reread.ReadInteger("GENERAL", key, -1);
    }
};

TEST_F(WindowInputTest, ToggleMouseInputIsSavedToTheSettingsFile) {
    const ScratchSettingsFile scratch("UseMouseToRotate");
    Press(kF4);
    EXPECT_FALSE(tool.toolSettings.useMouseToRotate);
    EXPECT_EQ(scratch.Stored("UseMouseToRotate"), 0);
    Press(kF4);
    EXPECT_TRUE(tool.toolSettings.useMouseToRotate);
    EXPECT_EQ(scratch.Stored("UseMouseToRotate"), 1);
}

// The path is drawn while the overlay is shown, so its key works then; during playback too.
TEST_F(WindowInputTest, ToggleScenePathWorksOverTheOverlayAndIsSavedToTheSettingsFile) {
    constexpr int32_t kF12 = 0x7B;
    tool.hotkeys.ToggleScenePath = kF12;
    const ScratchSettingsFile scratch("ShowScenePath");
    ASSERT_TRUE(tool.toolSettings.showScenePath);
    tool.overlayState.flags.uiVisible = true;
    Press(kF12);
    EXPECT_FALSE(tool.toolSettings.showScenePath);
    EXPECT_EQ(scratch.Stored("ShowScenePath"), 0);
    tool.trackDocument.tracks.playing = true;
    Press(kF12);
    EXPECT_TRUE(tool.toolSettings.showScenePath);
    EXPECT_EQ(scratch.Stored("ShowScenePath"), 1);
    tool.trackDocument.tracks.playing = false;
}

TEST_F(WindowInputTest, OverlayHandlerIsAskedOnlyWhileShownAndCanSwallowAMessage) {
    auto& s = platform::Sim();
    s.overlayHandler = [](void*, uint32_t message, uintptr_t, intptr_t) -> intptr_t { return message == kWmKeyDown; };

    KeyDown(kF3);  // hidden: the overlay is not asked
    EXPECT_EQ(s.overlayHandlerCalls, 0);
    EXPECT_EQ(tool.hudVisible, 0);

    tool.overlayState.flags.uiVisible = true;
    EXPECT_EQ(KeyDown(kF1), 1);
    EXPECT_EQ(s.overlayHandlerCalls, 1);
    EXPECT_TRUE(tool.overlayState.flags.uiVisible);  // the hotkey did not run
    EXPECT_EQ(tool.keyStates.down[kF1], 0);
    EXPECT_EQ(HostMessages(), 1u);  // nor did the host see it

    // Messages the overlay does not take still reach the hotkeys and the host.
    s.overlayHandler = nullptr;
    EXPECT_EQ(KeyDown(kF1), 42);
    EXPECT_FALSE(tool.overlayState.flags.uiVisible);
    EXPECT_EQ(HostMessages(), 2u);
}

TEST_F(WindowInputTest, ShowingTheOverlayPutsTheCursorBackWhereTheOverlayLeftIt) {
    EnableCamera();
    sim.cursorFlag = 1;
    // Shown with the camera on before any overlay frame: there is no spot to go back to.
    Press(kF1);
    EXPECT_TRUE(platform::Sim().setCursorCalls.empty());
    platform::Sim().cursor = {300, 200};
    Frame();
    Press(kF1);

    // Mouse look drags the cursor around while the overlay is hidden.
    platform::Sim().cursor = {500, 400};
    Frame();
    ASSERT_TRUE(platform::Sim().setCursorCalls.empty());
    Press(kF1);
    ASSERT_EQ(platform::Sim().setCursorCalls.size(), 1u);
    EXPECT_EQ(platform::Sim().setCursorCalls[0], (CursorPoint{300, 200}));

    // With the camera off nothing moves the cursor.
    Press(kF1);
    tool.cameraState.enabled = false;
    Press(kF1);
    EXPECT_EQ(platform::Sim().setCursorCalls.size(), 1u);
}

// The KEYS tab's wait for a new key: whatever is pressed, no hotkey fires and no held key moves
// the camera; the key pressed becomes the binding and its line is written.
TEST_F(WindowInputTest, KeyPressedWhileRebindingFiresNothing) {
    constexpr size_t kToggleCamera = 1;
    ASSERT_STREQ(kHotkeyKeys[kToggleCamera].name, "ToggleCamera");
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("pexaro_rebind_" + std::to_string(::getpid()) + ".ini");
    std::ofstream(file) << "[HOTKEYS]\nToggleCamera=F2\nToggleUI=F1\n";
    tool.settingsFile.path = file.string();
    auto fileText = [&] {
        std::ifstream in(file);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    };

    // Each bound key pressed while waiting: nothing of what it is bound to happens.
    for (int32_t code : {kF1, kF2, kF3, kF4, kF5, kF6, kF7, kPause}) {
        SCOPED_TRACE(code);
        SetUp();
        tool.settingsFile.path = file.string();
        EnableCamera();
        MakeTwoNodeTrack();
        tool.keyCapture.action = kToggleCamera;
        KeyDown(code);
        EXPECT_FALSE(tool.overlayState.flags.uiVisible);
        EXPECT_TRUE(tool.cameraState.enabled);
        EXPECT_EQ(tool.hudVisible, 1);
        EXPECT_TRUE(tool.toolSettings.useMouseToRotate);
        EXPECT_EQ(NodeCount(), 2u);
        EXPECT_FALSE(tool.trackDocument.tracks.playing);
        EXPECT_EQ(sim.gameSpeed, 1.0f);
        EXPECT_EQ(tool.hotkeys.ToggleCamera, code);
        EXPECT_FALSE(tool.keyCapture.waiting());
        EXPECT_EQ(HostMessages(), 1u) << "the host still sees the key";
        // Its auto-repeat is no fresh press of the action it now binds.
        KeyDown(code);
        EXPECT_TRUE(tool.cameraState.enabled);
    }
    EXPECT_NE(fileText().find("ToggleCamera=Pause ; 0x13\n"), std::string::npos) << fileText();
    EXPECT_NE(fileText().find("ToggleUI=F1\n"), std::string::npos);

    // Held movement keys do not count while waiting.
    SetUp();
    tool.settingsFile.path = file.string();
    EnableCamera();
    tool.hotkeys.MoveCameraForward = 'W';
    KeyDown('W');
    tool.keyCapture.action = kToggleCamera;
    const float startX = tool.cameraState.freeCamera.position.x;
    Frame();
    EXPECT_EQ(tool.cameraState.freeCamera.position.x, startX);

    // F10 and Alt combinations are refused and the wait goes on; Escape ends it unchanged.
    Send(kWmSysKeyDown, kF10);
    EXPECT_TRUE(tool.keyCapture.waiting());
    EXPECT_TRUE(tool.keyCapture.refused);
    Send(kWmSysKeyDown, 'A');
    EXPECT_TRUE(tool.keyCapture.waiting());
    // So are key messages of no keyboard key: mouse buttons, characters other programs type
    // (VK_PACKET), gamepad and reserved codes. Keyboard makers' own keys are taken.
    for (const int32_t code : {0x01, 0x02, 0x04, 0x05, 0x06, 0x07, 0x3A, 0x88, 0xC5, 0xE7, 0xE8}) {
        SCOPED_TRACE(code);
        KeyDown(code);
        EXPECT_TRUE(tool.keyCapture.waiting());
        EXPECT_EQ(tool.keyCapture.notAKey, code);
        EXPECT_FALSE(tool.keyCapture.refused);
        EXPECT_EQ(tool.hotkeys.ToggleCamera, kF2);
    }
    for (const int32_t code : {0x92, 0xE6, 0xF6}) EXPECT_TRUE(IsKeyboardKey(code)) << code;
    for (const KeyName& key : KeyNames()) EXPECT_TRUE(IsKeyboardKey(key.code)) << key.name;
    Send(kWmSysKeyDown, kF10);
    EXPECT_EQ(tool.keyCapture.notAKey, 0) << "only the last refusal is told";
    tool.hotkeys.ToggleUI = 0x1B;
    KeyDown(0x1B);
    EXPECT_FALSE(tool.keyCapture.waiting());
    EXPECT_FALSE(tool.overlayState.flags.uiVisible) << "Escape only cancels";
    EXPECT_EQ(tool.hotkeys.ToggleCamera, kF2);
    Frame();
    EXPECT_GT(tool.cameraState.freeCamera.position.x, startX) << "the held key moves the camera again";

    std::filesystem::remove(file);
}

}  // namespace
}  // namespace pexaro
