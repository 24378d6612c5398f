// ENABLE and DISABLE on the CAMERA tab, the camera's toggle run by the frame step: the camera on
// and off, and only the first enable putting it at its start pose. How the button shows each
// state, and that both post the toggle: tests/ui/main_window_test.cpp.
#include "app_ui_fixture.h"
#include "camera/free_camera.h"

namespace pexaro::testing {
namespace {

class CameraTab : public AppUiTest {};

TEST_F(CameraTab, EnableAndDisableToggleTheCameraAndOnlyTheFirstEnableResetsIt) {
    GameCameraWorld.m[3][0] = 100;
    GameCameraWorld.m[3][1] = 200;
    GameCameraWorld.m[3][2] = 300;
    StartOverlay();
    freeCamera.position = {1, 2, 3};
    ui.Click("ENABLE");
    EXPECT_TRUE(cameraState.enabled);
    EXPECT_FALSE(cameraState.firstEnablePending);
    EXPECT_EQ(freeCamera.position, (Float3{100, 200, 300})) << "the game camera's pose";

    freeCamera.position = {5, 6, 7};
    ui.Click("DISABLE");
    EXPECT_FALSE(cameraState.enabled);
    ui.Click("ENABLE");
    EXPECT_TRUE(cameraState.enabled);
    EXPECT_EQ(freeCamera.position, (Float3{5, 6, 7})) << "later enables keep the camera where it was";
}

}  // namespace
}  // namespace pexaro::testing
