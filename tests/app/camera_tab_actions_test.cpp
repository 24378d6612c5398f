// ENABLE and DISABLE on the CAMERA tab, the camera's toggle run by the frame step: the camera on
// and off, and only the first enable putting it at its start pose. How the button shows each
// state, and that both post the toggle: tests/ui/main_window_test.cpp.
#include "app_ui_fixture.h"
#include "camera/free_camera.h"

namespace pexaro::testing {
namespace {

class CameraTab : public AppUiTest {};

TEST_F(CameraTab, EnableAndDisableToggleTheCameraAndOnlyTheFirstEnableResetsIt) {
    tool.cameraState.gameCameraWorld.m[3][0] = 100;
    tool.cameraState.gameCameraWorld.m[3][1] = 200;
    tool.cameraState.gameCameraWorld.m[3][2] = 300;
    StartOverlay();
    tool.cameraState.freeCamera.position = {1, 2, 3};
    ui.Click("ENABLE");
    EXPECT_TRUE(tool.cameraState.enabled);
    EXPECT_FALSE(tool.cameraState.firstEnablePending);
    EXPECT_EQ(tool.cameraState.freeCamera.position, (Float3{100, 200, 300})) << "the game camera's pose";

    tool.cameraState.freeCamera.position = {5, 6, 7};
    ui.Click("DISABLE");
    EXPECT_FALSE(tool.cameraState.enabled);
    ui.Click("ENABLE");
    EXPECT_TRUE(tool.cameraState.enabled);
    EXPECT_EQ(tool.cameraState.freeCamera.position, (Float3{5, 6, 7})) << "later enables keep the camera where it was";
}

}  // namespace
}  // namespace pexaro::testing
