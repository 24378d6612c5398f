#include <gtest/gtest.h>

#include <cstdio>

#include "host/input_types.h"
#include "tool_reset.h"

namespace pexaro {
namespace {

TEST(ToolState, StartsWithOnlyFirstEnablePending) {
    ResetToolState();
    EXPECT_TRUE(cameraState.firstEnablePending);
    EXPECT_FALSE(overlayFlags.uiVisible || cameraState.enabled || toolState.windowHooked || overlayFlags.overlayReady ||
                 overlayFlags.loadDialogOpen || overlayFlags.saveDialogOpen || overlayFlags.removeTrackDialogOpen);
    EXPECT_EQ(overlayFlags.currentTab, kCameraTab);
    EXPECT_FALSE(gamepadState.connected);
    EXPECT_EQ(hudVisible, 1);
}

TEST(ToolState, OneAssignmentResetsEveryLayersRecordsInPlace) {
    // The names each layer uses are the one instance's members.
    EXPECT_EQ(&freeCamera, &toolState.camera.freeCamera);
    EXPECT_EQ(&trackPlayer, &toolState.trackDocument.tracks);
    EXPECT_EQ(&overlayFlags, &toolState.overlay.flags);
    EXPECT_EQ(&toolSettings, &toolState.settings);
    // The host keeps testing this byte's address after a reset.
    const uint8_t* hud = &hudVisible;

    keyStates.down['W'] = 1;
    hudVisible = 0;
    toolSettings.moveSpeed = 3.0f;
    hotkeys.PlayTrack = 'P';
    settingsFile.path = "x.ini";
    cameraMode = LookAtCar;
    cameraState.enabled = true;
    cameraState.firstEnablePending = false;
    CarTargetMatrix = Matrix4{};
    trackPlayer.addTrack();
    trackPlayer.playing = true;
    overlayFlags.uiVisible = true;
    overlayFlags.currentTab = kKeysTab;
    selectedFileIndex = 2;
    std::snprintf(fileNameBuffer, sizeof fileNameBuffer, "%s", "demo");
    forceLodIndex = 4;
    selectedNodeIndex = 1;
    frameInput.uiCursorSaved = true;

    ResetToolState();
    EXPECT_EQ(&hudVisible, hud);
    EXPECT_EQ(hudVisible, 1);
    EXPECT_EQ(keyStates.down['W'], 0);
    EXPECT_EQ(toolSettings.moveSpeed, 10.0f);
    EXPECT_EQ(hotkeys.PlayTrack, 0);
    EXPECT_TRUE(settingsFile.path.empty());
    EXPECT_EQ(cameraMode, Free);
    EXPECT_FALSE(cameraState.enabled);
    EXPECT_TRUE(cameraState.firstEnablePending);
    EXPECT_EQ(CarTargetMatrix, IdentityMatrix());
    ASSERT_EQ(trackPlayer.tracks.size(), 1u);
    EXPECT_EQ(trackPlayer.tracks[0]->name, "Track 0");
    EXPECT_EQ(trackPlayer.nameCounter, 1);
    EXPECT_FALSE(trackPlayer.playing);
    EXPECT_FALSE(overlayFlags.uiVisible);
    EXPECT_EQ(overlayFlags.currentTab, kCameraTab);
    EXPECT_EQ(selectedFileIndex, -1);
    EXPECT_STREQ(fileNameBuffer, "");
    EXPECT_EQ(forceLodIndex, 0);
    EXPECT_EQ(selectedNodeIndex, -1);
    EXPECT_FALSE(frameInput.uiCursorSaved);
}

TEST(ToolState, HeldTestOnlyCountsBoundCodesUpTo254) {
    ResetToolState();
    for (int code = 0; code < KeyStates::kCount; ++code) keyStates.down[code] = 1;
    EXPECT_TRUE(IsHeld(1, keyStates, keyCapture));
    EXPECT_TRUE(IsHeld(254, keyStates, keyCapture));
    for (int binding : {255, 256, -1, 0x10000}) EXPECT_FALSE(IsHeld(binding, keyStates, keyCapture)) << binding;
    // Code 0 is never marked down by the window procedure, so an unbound key is never held.
    keyStates.down[0] = 0;
    EXPECT_FALSE(IsHeld(0, keyStates, keyCapture));
    keyStates.down[65] = 0;
    EXPECT_FALSE(IsHeld(65, keyStates, keyCapture));
}

}  // namespace
}  // namespace pexaro
