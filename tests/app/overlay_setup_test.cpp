// The app's part of the overlay's set-up: the window procedure installed and the tool's folders
// made once per process before the first set-up, whatever devices follow; the device-reset step.
#include <filesystem>
#include <string>
#include <vector>

#include "app/window_input.h"
#include "app_ui_fixture.h"
#include "logged.h"
#include "platform/simulated/simulated_platform.h"
#include "ui/overlay.h"
#include "ui/overlay_ui.h"

namespace pexaro::testing {
namespace {

using platform::Sim;

class OverlaySetup : public AppUiTest {};

TEST_F(OverlaySetup, FirstSetupHooksTheWindowMakesTheFoldersAndMeasuresTheWindow) {
    Sim().windowRect = {100, 50, 1380, 770};
    StartOverlay();
    EXPECT_EQ(Sim().installWndProcCalls, 1);
    EXPECT_EQ(Sim().installedWindow, sim.window);
    EXPECT_EQ(Sim().installedHandler, &ToolWindowProc);  // messages reach the tool's routing
    EXPECT_EQ(Sim().madeDirectories, (std::vector<std::string>{"scripts\\Pexaro", "scripts\\Pexaro\\Tracks"}));
    EXPECT_TRUE(std::filesystem::is_directory("scripts/Pexaro/Tracks"));
    EXPECT_EQ(Sim().backendsInitCalls, 1);
    EXPECT_EQ(Sim().backendsDevice, &device);
    EXPECT_EQ(tool.frameInput.windowWidth, 1280);
    EXPECT_EQ(tool.frameInput.windowHeight, 720);
    EXPECT_TRUE(tool.overlayState.flags.overlayReady);
    EXPECT_TRUE(tool.windowHooked);

    // Every later EndScene finds the overlay ready and leaves it alone.
    ImGuiContext* context = ImGui::GetCurrentContext();
    SetupToolOverlay(tool, &device);
    EXPECT_EQ(ImGui::GetCurrentContext(), context);
    EXPECT_EQ(Sim().backendsInitCalls, 1);
    EXPECT_EQ(Sim().installWndProcCalls, 1);
}

TEST_F(OverlaySetup, FoldersThatAlreadyExistOrCannotBeMadeChangeNothing) {
    std::filesystem::create_directories("scripts/Pexaro/Tracks");
    StartOverlay();
    EXPECT_EQ(testing::Logged("overlay: could not make the folder"), 0) << "a folder already there is no failure";
    ShutdownOverlay(tool.overlayState);
    tool.windowHooked = false;

    Sim().failMakeDirectory = true;
    StartOverlay();
    EXPECT_TRUE(tool.windowHooked);
    EXPECT_TRUE(tool.overlayState.flags.overlayReady);
    EXPECT_TRUE(ui.Has("CAMERA"));
    EXPECT_EQ(testing::Logged("overlay: could not make the folder scripts\\Pexaro"), 2) << "the tool's and the tracks'";
    EXPECT_EQ(testing::Logged("overlay: could not make the folder scripts\\Pexaro\\Tracks"), 1);
}

// A window whose procedure cannot be replaced leaves the overlay drawn, without keys or mouse;
// the log says so once, and a device reset does not try again.
TEST_F(OverlaySetup, AWindowProcedureThatCannotBeReplacedIsLoggedOnce) {
    Sim().failInstallWindowProc = true;
    StartOverlay();
    EXPECT_TRUE(tool.overlayState.flags.overlayReady);
    EXPECT_EQ(Sim().installedHandler, nullptr);
    ShutdownOverlay(tool.overlayState);
    SetupToolOverlay(tool, &device);
    EXPECT_EQ(Sim().installWndProcCalls, 1);
    EXPECT_EQ(testing::Logged("overlay: the game window's procedure could not be replaced"), 1);
}

// A new device (the host made one instead of resetting the old) gets a new context on new
// backends, with the same fonts and style, in the same window.
TEST_F(OverlaySetup, ANewDeviceRebuildsTheSameOverlayWithoutHookingAgain) {
    Sim().windowRect = {0, 0, 1024, 768};
    StartOverlay();
    const std::vector<float> sizes = FontSizes();
    const std::vector<int> sources = FontSources();
    const std::vector<ImVec4> colours = Colours();
    ImGuiContext* const first = ImGui::GetCurrentContext();

    int newDevice = 0;
    Sim().windowRect = {10, 20, 1930, 1100};
    SetupToolOverlay(tool, &newDevice);
    EXPECT_EQ(Sim().backendsShutdownCalls, 1) << "the old device's backends first";
    EXPECT_NE(ImGui::GetCurrentContext(), first);
    EXPECT_EQ(Sim().backendsDevice, &newDevice);
    EXPECT_TRUE(tool.overlayState.flags.overlayReady);
    EXPECT_TRUE(tool.windowHooked);
    ui.Frame();
    EXPECT_EQ(FontSizes(), sizes);
    EXPECT_EQ(FontSources(), sources);
    const std::vector<ImVec4> after = Colours();
    for (size_t i = 0; i < colours.size(); ++i) EXPECT_TRUE(Same(after[i], colours[i])) << i;
    EXPECT_TRUE(ImGui::GetIO().MouseDrawCursor);
    EXPECT_EQ(Sim().installWndProcCalls, 1) << "the window is subclassed once per process";
    EXPECT_EQ(Sim().madeDirectories.size(), 2u);
    EXPECT_EQ(Sim().backendsInitCalls, 2);
    EXPECT_EQ(tool.frameInput.windowWidth, 1920);
    EXPECT_EQ(tool.frameInput.windowHeight, 1080);
    EXPECT_TRUE(ui.Has("CAMERA"));

    // A failing window-rectangle call keeps the last good size.
    ShutdownOverlay(tool.overlayState);
    EXPECT_EQ(ImGui::GetCurrentContext(), nullptr);
    EXPECT_FALSE(tool.overlayState.flags.overlayReady);
    Sim().windowRect = {};
    SetupToolOverlay(tool, &device);
    EXPECT_EQ(tool.frameInput.windowWidth, 1920);
    EXPECT_EQ(tool.frameInput.windowHeight, 1080);
}

// A device reset keeps the GUI context: what ImGui holds beyond the layout file (here the Path
// view's Side tab) is still there, and nothing is built again. Only the renderer's objects in the
// device's default pool are gone when the host's Reset runs.
TEST_F(OverlaySetup, DeviceResetKeepsTheContextAndWhatItShows) {
    StartOverlay();
    RecordNodes(2);
    ui.Click("Side");
    ui.Frame();
    ASSERT_TRUE(ui.HasText("Speed, up to"));
    ImGuiContext* const context = ImGui::GetCurrentContext();
    const ImRect mainWindow = ui.Get(kMainWindowName).rect;
    ASSERT_TRUE(Sim().deviceObjectsHeld);
    static bool heldAtReset;
    heldAtReset = true;
    auto hostReset = [](void*, void*, void*) {
        heldAtReset = Sim().deviceObjectsHeld;
        return 0;
    };

    for (int reset = 0; reset < 3; ++reset) {
        ResetStep(tool, &device, nullptr, hostReset, nullptr);
        EXPECT_FALSE(heldAtReset);
        SetupToolOverlay(tool, &device);
        ui.Frame();
        EXPECT_EQ(ImGui::GetCurrentContext(), context);
        EXPECT_TRUE(ui.HasText("Speed, up to")) << "the Side tab is still the one shown";
        EXPECT_EQ(ui.Get(kMainWindowName).rect.Min.x, mainWindow.Min.x);
        EXPECT_EQ(ui.Get(kMainWindowName).rect.Min.y, mainWindow.Min.y);
        EXPECT_TRUE(Sim().deviceObjectsHeld) << "made again by the frame after the reset";
    }
    EXPECT_EQ(Sim().backendsInitCalls, 1);
    EXPECT_EQ(Sim().backendsShutdownCalls, 0);
    EXPECT_EQ(Sim().releaseDeviceObjectsCalls, 3);
}

}  // namespace
}  // namespace pexaro::testing
