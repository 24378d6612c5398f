/*
 * These tests pin down the state the tool starts from and returns to. ResetToolState must restore
 * the records inside the one global object that Tool() returns, so references and addresses taken
 * earlier stay good. The last test fills the key table and checks which binding codes IsHeld
 * accepts. Every test begins from a reset or performs one, since the state outlives a single test.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "host/input_types.h"
#include "tool_reset.h"

namespace pexaro {
namespace {

TEST(ToolState, StartsWithOnlyFirstEnablePending) {
    ResetToolState();
    const ToolState& tool = Tool();
    EXPECT_TRUE(tool.cameraState.firstEnablePending);
    // One combined condition, so a single flag left on is enough to fail it.
    EXPECT_FALSE(tool.overlayState.flags.uiVisible || tool.cameraState.enabled || tool.windowHooked ||
                 tool.overlayState.flags.overlayReady || tool.overlayState.flags.loadDialogOpen ||
                 tool.overlayState.flags.saveDialogOpen || tool.overlayState.flags.removeTrackDialogOpen);
    EXPECT_EQ(tool.overlayState.flags.currentTab, kCameraTab);
    EXPECT_FALSE(tool.gamepadState.connected);
    EXPECT_EQ(tool.hudVisible, 1);
}

TEST(ToolState, OneAssignmentResetsEveryLayersRecordsInPlace) {
    ToolState& tool = Tool();
    // The host keeps testing this byte's address after a reset.
    const uint8_t* hud = &tool.hudVisible;

    // Values from each layer are moved away from their defaults first, so a field that the reset
    // misses keeps its changed value and fails below.
    tool.keyStates.down['W'] = 1;
    tool.hudVisible = 0;
    tool.toolSettings.moveSpeed = 3.0f;
    tool.hotkeys.PlayTrack = 'P';
    tool.settingsFile.path = "x.ini";
    tool.cameraState.mode = LookAtCar;
    tool.cameraState.enabled = true;
    tool.cameraState.firstEnablePending = false;
    // A zero matrix, which differs from the identity that the reset must bring back.
    tool.cameraState.carTarget = Matrix4{};
    // Makes a second track, so finding just one named "Track 0" afterwards shows that the list was
    // rebuilt and not merely kept.
    tool.trackDocument.tracks.addTrack();
    tool.trackDocument.tracks.playing = true;
    tool.overlayState.flags.uiVisible = true;
    tool.overlayState.flags.currentTab = kKeysTab;
    tool.overlayState.dialogs.selectedFileIndex = 2;
    std::snprintf(tool.overlayState.dialogs.fileNameBuffer, sizeof tool.overlayState.dialogs.fileNameBuffer, "%s",
                  "demo");
    tool.overlayState.forceLodIndex = 4;
    tool.overlayState.selectedNodeIndex = 1;
    tool.frameInput.uiCursorSaved = true;

    ResetToolState();
    EXPECT_EQ(&tool.hudVisible, hud);
    EXPECT_EQ(tool.hudVisible, 1);
    EXPECT_EQ(tool.keyStates.down['W'], 0);
    EXPECT_EQ(tool.toolSettings.moveSpeed, 10.0f);
    EXPECT_EQ(tool.hotkeys.PlayTrack, 0);
    EXPECT_TRUE(tool.settingsFile.path.empty());
    EXPECT_EQ(tool.cameraState.mode, Free);
    EXPECT_FALSE(tool.cameraState.enabled);
    EXPECT_TRUE(tool.cameraState.firstEnablePending);
    EXPECT_EQ(tool.cameraState.carTarget, IdentityMatrix());
    ASSERT_EQ(tool.trackDocument.tracks.tracks.size(), 1u);
    EXPECT_EQ(tool.trackDocument.tracks.tracks[0]->name, "Track 0");
    EXPECT_EQ(tool.trackDocument.tracks.nameCounter, 1);
    EXPECT_FALSE(tool.trackDocument.tracks.playing);
    EXPECT_FALSE(tool.overlayState.flags.uiVisible);
    EXPECT_EQ(tool.overlayState.flags.currentTab, kCameraTab);
    // No file is selected at the start. The index is -1 because 0 would already mean the first
    // entry, and the same holds for the selected node below.
    EXPECT_EQ(tool.overlayState.dialogs.selectedFileIndex, -1);
    EXPECT_STREQ(tool.overlayState.dialogs.fileNameBuffer, "");
    EXPECT_EQ(tool.overlayState.forceLodIndex, 0);
    EXPECT_EQ(tool.overlayState.selectedNodeIndex, -1);
    EXPECT_FALSE(tool.frameInput.uiCursorSaved);
}

TEST(ToolState, HeldTestOnlyCountsBoundCodesUpTo254) {
    ResetToolState();
    ToolState& tool = Tool();
    // Marks the whole table as down, code 0 included, so a refusal below comes from the range
    // check and not from a key that is up.
    for (int code = 0; code < KeyStates::kCount; ++code) tool.keyStates.down[code] = 1;
    EXPECT_TRUE(IsHeld(1, tool.keyStates, tool.keyCapture));
    EXPECT_TRUE(IsHeld(254, tool.keyStates, tool.keyCapture));
    // These must be refused before they are used as an index. Cut down to a byte, 256 and 0x10000
    // would both become code 0, which is marked down at this point, and -1 would become 255.
    for (int binding : {255, 256, -1, 0x10000})
        EXPECT_FALSE(IsHeld(binding, tool.keyStates, tool.keyCapture)) << binding;
    // Code 0 is never marked down by the window procedure, so an unbound key is never held.
    tool.keyStates.down[0] = 0;
    EXPECT_FALSE(IsHeld(0, tool.keyStates, tool.keyCapture));
    // A code inside the range still follows the table: once cleared, it is no longer held.
    tool.keyStates.down[65] = 0;
    EXPECT_FALSE(IsHeld(65, tool.keyStates, tool.keyCapture));
}

}  // namespace
}  // namespace pexaro
