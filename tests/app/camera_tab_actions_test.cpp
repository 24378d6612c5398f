// The main window (size, banner, tab bar, playback forcing TRACKS, modal dialogs) and the
// CAMERA tab, driven the way a player does.
#include <cmath>
#include <iterator>
#include <string>
#include <vector>

#include "app_ui_fixture.h"
#include "camera/free_camera.h"
#include "host/input_types.h"
#include "settings/tool_settings.h"
#include "tracks/track_player.h"
#include "ui/overlay.h"
#include "ui/overlay_ui.h"

namespace pexaro::testing {
namespace {

constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kBlack = 0xFF000000;
// Left to right; the index of each is the tab index it selects.
// As the player reads them, in the order of OverlayTab.
const char* const kTabs[] = {"CAMERA", "TRACKS", "MISC", "KEYS", "ABOUT"};
constexpr int kTabCount = kOverlayTabCount;
static_assert(std::size(kTabs) == kOverlayTabCount);

class MainWindow : public AppUiTest {
  protected:
    ImRect Window() const { return ui.Get(kMainWindowName).rect; }
    // Items of the main window itself (the window's own entry left out).
    std::vector<UiItem> MainItems() const {
        std::vector<UiItem> found;
        for (const UiItem& item : ui.items) {
            if (item.window == kMainWindowName && item.label != kMainWindowName) found.push_back(item);
        }
        return found;
    }
};

// ---- CAMERA tab ------------------------------------------------------------------------------

class CameraTab : public MainWindow {
  protected:
    void SetUp() override {
        MainWindow::SetUp();
        GameCameraWorld.m[3][0] = 100;
        GameCameraWorld.m[3][1] = 200;
        GameCameraWorld.m[3][2] = 300;
    }
    static constexpr Float3 kResetPosition{100, 200, 300};
};

TEST_F(CameraTab, EnableBecomesDisableAndOnlyTheFirstEnableResetsTheCamera) {
    StartOverlay();
    freeCamera.position = {1, 2, 3};
    const UiItem enable = ui.Get("ENABLE");
    EXPECT_EQ(enable.rect.GetWidth(), 120.0f);
    EXPECT_EQ(enable.rect.GetHeight(), 30.0f);
    EXPECT_EQ(enable.rect.Min.x, Window().Min.x + 350.0f - 120.0f);
    EXPECT_EQ(ui.FindText("ENABLE")->colour, kWhite);

    ui.Click(enable);
    EXPECT_TRUE(cameraState.enabled);
    EXPECT_FALSE(cameraState.firstEnablePending);
    EXPECT_EQ(freeCamera.position, kResetPosition);
    ui.MoveMouseAway();
    ASSERT_TRUE(ui.Has("DISABLE"));
    EXPECT_FALSE(ui.Has("ENABLE"));
    EXPECT_EQ(ui.FindText("DISABLE")->colour, kBlack);
    const UiItem disable = ui.Get("DISABLE");
    EXPECT_EQ(ui.Snapshot().AtScreen(disable.rect.Min.x + 3, disable.rect.Min.y + 3), kWhite);

    freeCamera.position = {5, 6, 7};
    ui.Click("DISABLE");
    EXPECT_FALSE(cameraState.enabled);
    ui.Click("ENABLE");
    EXPECT_TRUE(cameraState.enabled);
    EXPECT_EQ(freeCamera.position, (Float3{5, 6, 7})) << "later enables keep the camera where it was";
}

}  // namespace
}  // namespace pexaro::testing
