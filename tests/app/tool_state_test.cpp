#include <gtest/gtest.h>

#include "host/input_types.h"

namespace pexaro {
namespace {

TEST(ToolState, StartsWithOnlyFirstEnablePending) {
    ResetToolState();
    EXPECT_TRUE(overlayFlags.firstEnablePending);
    EXPECT_FALSE(overlayFlags.uiVisible || overlayFlags.cameraEnabled || overlayFlags.windowHooked ||
                 overlayFlags.overlayReady || overlayFlags.loadDialogOpen || overlayFlags.saveDialogOpen ||
                 overlayFlags.removeTrackDialogOpen);
    EXPECT_EQ(overlayFlags.currentTab, 0);
    EXPECT_FALSE(gamepadState.connected);
    EXPECT_EQ(hudVisible, 1);
}

TEST(ToolState, HeldTestOnlyCountsBoundCodesUpTo254) {
    ResetToolState();
    for (int code = 0; code < KeyStates::kCount; ++code) keyStates.down[code] = 1;
    EXPECT_TRUE(IsHeld(1));
    EXPECT_TRUE(IsHeld(254));
    for (int binding : {255, 256, -1, 0x10000}) EXPECT_FALSE(IsHeld(binding)) << binding;
    // Code 0 is never marked down by the window procedure, so an unbound key is never held.
    keyStates.down[0] = 0;
    EXPECT_FALSE(IsHeld(0));
    keyStates.down[65] = 0;
    EXPECT_FALSE(IsHeld(65));
}

}  // namespace
}  // namespace pexaro
