// The main window (size, banner, tab bar, playback forcing TRACKS, modal dialogs) and the
// CAMERA tab, driven the way a player does.
#include <cmath>
#include <iterator>
#include <string>
#include <vector>

#include "camera/free_camera.h"
#include "host/input_types.h"
#include "settings/tool_settings.h"
#include "tracks/track_player.h"
#include "ui/overlay.h"
#include "ui/overlay_ui.h"
#include "ui_driver.h"

namespace pexaro::testing {
namespace {

constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kBlack = 0xFF000000;
// Left to right; the index of each is the tab index it selects.
// As the player reads them, in the order of OverlayTab.
const char* const kTabs[] = {"CAMERA", "TRACKS", "MISC", "KEYS", "ABOUT"};
constexpr int kTabCount = kOverlayTabCount;
static_assert(std::size(kTabs) == kOverlayTabCount);

bool HasLine(const std::string& text, const std::string& line) {
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string candidate = text.substr(start, end - start);
        if (!candidate.empty() && candidate.back() == '\r') candidate.pop_back();
        if (candidate == line) return true;
        start = end + 1;
    }
    return false;
}

class MainWindow : public UiTest {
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

TEST_F(MainWindow, IsFixedSizeAndTallerOnTheTracksTab) {
    struct Case {
        float uiScale, width, height, tracksHeight, keysHeight;
    };
    // A scale below the readable minimum is held at half size, not shrunk to a speck. A tab taller
    // than the picture (720 high here) is held to its height.
    for (const Case& c :
         {Case{1.0f, 700, 380, 610, 550}, Case{1.5f, 1050, 570, 720, 720}, Case{0.01f, 350, 190, 305, 275}}) {
        SCOPED_TRACE(c.uiScale);
        ShutdownOverlay(overlayState);
        ResetRecords();
        StartOverlay(c.uiScale);
        EXPECT_EQ(Window().GetWidth(), c.width);
        EXPECT_EQ(Window().GetHeight(), c.height);

        ui.Click("TRACKS");
        EXPECT_EQ(overlayFlags.currentTab, kTracksTab);
        EXPECT_EQ(Window().GetHeight(), c.height) << "the height follows the tab one frame later";
        ui.Frame();
        EXPECT_EQ(Window().GetHeight(), c.tracksHeight);
        EXPECT_EQ(Window().GetWidth(), c.width);
        // A window grown past the picture's bottom edge is moved back inside on the next frame.
        ui.Frame();
        EXPECT_LE(Window().Max.y, 720.0f);

        for (const char* tab : {"MISC", "ABOUT", "CAMERA"}) {
            ui.Click(tab);
            ui.Frame();
            EXPECT_EQ(Window().GetHeight(), c.height) << tab;
        }
        ui.Click("KEYS");
        ui.Frame();
        EXPECT_EQ(Window().GetHeight(), c.keysHeight) << "the KEYS tab";
    }
}

TEST_F(MainWindow, TabButtonsShareTheContentWidthEdgeToEdge) {
    StartOverlay();
    const float padding = ImGui::GetStyle().WindowPadding.x;
    const ImRect window = Window();
    std::vector<ImRect> buttons;
    for (const char* tab : kTabs) buttons.push_back(ui.Get(tab).rect);
    EXPECT_EQ(buttons[0].Min.x, window.Min.x + padding);
    EXPECT_EQ(buttons[0].Min.y, window.Min.y + 58.0f);
    for (size_t i = 0; i < buttons.size(); ++i) {
        EXPECT_FLOAT_EQ(buttons[i].GetWidth(), (700.0f - 2 * padding) / kTabCount) << kTabs[i];
        EXPECT_EQ(buttons[i].GetHeight(), 40.0f) << kTabs[i];
        EXPECT_EQ(buttons[i].Min.y, buttons[0].Min.y) << kTabs[i];
        if (i > 0) {
            EXPECT_FLOAT_EQ(buttons[i].Min.x, buttons[i - 1].Max.x) << kTabs[i];
        }
    }
    EXPECT_FLOAT_EQ(buttons.back().Max.x, window.Max.x - padding);
}

TEST_F(MainWindow, BannerIsAWhiteBarAcrossTheContentWithTheNameCentred) {
    StartOverlay();
    ui.MoveMouseAway();
    const ImRect window = Window();
    const float padding = ImGui::GetStyle().WindowPadding.x;
    const Image image = ui.Snapshot();
    const float y = window.Min.y + padding + 3;
    EXPECT_EQ(image.AtScreen(window.Min.x + padding + 0.5f, y), kWhite);
    EXPECT_EQ(image.AtScreen(window.Max.x - padding - 0.5f, y), kWhite);
    EXPECT_NE(image.AtScreen(window.Min.x + padding - 0.5f, y), kWhite) << "the bar stops at the content edge";
    EXPECT_NE(image.AtScreen(window.Max.x - padding + 0.5f, y), kWhite);
    EXPECT_EQ(image.AtScreen(window.Min.x + padding + 0.5f, window.Min.y + padding + 49.5f), kWhite);

    const TextRun* name = ui.FindText("PEXARO");
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text, "PEXARO");
    EXPECT_EQ(name->colour, kBlack);
    EXPECT_EQ(name->font, static_cast<int>(OverlayFont::Banner));
    EXPECT_NEAR((name->min.x + name->max.x) / 2, window.GetCenter().x, 1.0f);
}

TEST_F(MainWindow, SelectedTabIsWhiteWithBlackTextAndTheOthersBlackWithWhite) {
    StartOverlay();
    for (int selected = 0; selected < kTabCount; ++selected) {
        ui.Click(kTabs[selected]);
        ui.MoveMouseAway();
        EXPECT_EQ(overlayFlags.currentTab, selected);
        const Image image = ui.Snapshot();
        for (int tab = 0; tab < kTabCount; ++tab) {
            SCOPED_TRACE(std::string(kTabs[selected]) + " selected, looking at " + kTabs[tab]);
            const TextRun* text = ui.FindText(kTabs[tab]);
            ASSERT_NE(text, nullptr);
            EXPECT_EQ(text->colour, tab == selected ? kBlack : kWhite);
            EXPECT_EQ(text->font, static_cast<int>(OverlayFont::Tab));
            const ImRect button = ui.Get(kTabs[tab]).rect;
            EXPECT_EQ(image.AtScreen(button.Min.x + 3, button.Min.y + 3), tab == selected ? kWhite : kBlack);
        }
    }
}

TEST_F(MainWindow, OutOfRangeTabShowsTheCameraTab) {
    overlayFlags.currentTab = 7;
    StartOverlay();
    EXPECT_TRUE(ui.Has("ENABLE"));
    for (const char* tab : kTabs) EXPECT_EQ(ui.FindText(tab)->colour, kWhite) << tab;
}

TEST_F(MainWindow, PlayingTrackForcesTheTracksTab) {
    StartOverlay();
    ui.Click("MISC");
    trackPlayer.playing = true;
    ui.Frame();
    EXPECT_EQ(overlayFlags.currentTab, kTracksTab);
    EXPECT_FALSE(ui.Has("##ForceLOD"));

    ui.Click("ABOUT");
    ui.Frame();
    EXPECT_EQ(overlayFlags.currentTab, kTracksTab) << "another tab cannot be shown during playback";
    EXPECT_EQ(ui.FindText("TRACKS")->colour, kBlack);
    EXPECT_EQ(ui.FindText("ABOUT")->colour, kWhite);
    EXPECT_FALSE(ui.Has("DISCORD"));

    trackPlayer.playing = false;
    ui.Frames(2);
    EXPECT_EQ(overlayFlags.currentTab, kTracksTab) << "the tab clicked during playback is not restored";
}

TEST_F(MainWindow, OpenDialogDisablesTheMainWindowAndItsXRestoresIt) {
    struct Case {
        const char* title;
        bool OverlayFlags::*flag;
        float width, height;
    };
    const Case cases[] = {
        {"Save", &OverlayFlags::saveDialogOpen, 480, 150},
        {"Load", &OverlayFlags::loadDialogOpen, 480, 310},
        {"Remove track", &OverlayFlags::removeTrackDialogOpen, 365, 170},
    };
    StartOverlay();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        overlayFlags.*c.flag = true;
        ui.Frame();
        for (const UiItem& item : MainItems()) EXPECT_TRUE(item.disabled) << item.label;
        EXPECT_LT(ui.FindText("CAMERA")->colour >> 24, 0xFFu) << "texts are greyed";
        EXPECT_LT(ui.FindText("Movement speed")->colour >> 24, 0xFFu);

        const UiItem dialog = ui.Get(c.title, c.title);
        EXPECT_EQ(dialog.rect.GetWidth(), c.width);
        EXPECT_EQ(dialog.rect.GetHeight(), c.height);
        const UiItem close = ui.Get("X", c.title);
        EXPECT_FALSE(close.disabled);
        EXPECT_EQ(close.rect.GetWidth(), 20.0f);
        EXPECT_EQ(close.rect.Min.x, dialog.rect.Min.x + c.width - 30.0f);
        const TextRun* title = ui.FindText(c.title);
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->colour, kBlack);
        EXPECT_EQ(title->font, static_cast<int>(OverlayFont::Caption));

        // The greyed controls ignore the mouse.
        ui.Click(ui.Get("MISC"));
        EXPECT_EQ(overlayFlags.currentTab, kCameraTab);
        ui.Click(ui.Get("ENABLE"));
        EXPECT_TRUE(TakeActions().empty()) << "a greyed ENABLE posts nothing";

        ui.Click(ui.Get("X", c.title));
        EXPECT_FALSE(overlayFlags.*c.flag);
        ui.Frame();
        EXPECT_FALSE(ui.Has(c.title, c.title));
        for (const UiItem& item : MainItems()) EXPECT_FALSE(item.disabled) << item.label;
        EXPECT_EQ(ui.FindText("CAMERA")->colour, kBlack);
    }
}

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

// ENABLE and DISABLE post the camera's toggle and follow the camera's state (what the toggle does
// to the camera: tests/app/camera_tab_actions_test.cpp).
TEST_F(CameraTab, EnableBecomesDisableAndBothPostTheCamerasToggle) {
    StartOverlay();
    const UiItem enable = ui.Get("ENABLE");
    EXPECT_EQ(enable.rect.GetWidth(), 120.0f);
    EXPECT_EQ(enable.rect.GetHeight(), 30.0f);
    EXPECT_EQ(enable.rect.Min.x, Window().Min.x + 350.0f - 120.0f);
    EXPECT_EQ(ui.FindText("ENABLE")->colour, kWhite);

    ui.Click(enable);
    EXPECT_EQ(TakeActions(), std::vector<Action>{Action::ToggleCamera});
    EXPECT_FALSE(cameraState.enabled) << "the toggle is the action's";
    EnableCamera();
    ui.MoveMouseAway();
    ASSERT_TRUE(ui.Has("DISABLE"));
    EXPECT_FALSE(ui.Has("ENABLE"));
    EXPECT_EQ(ui.FindText("DISABLE")->colour, kBlack);
    const UiItem disable = ui.Get("DISABLE");
    EXPECT_EQ(ui.Snapshot().AtScreen(disable.rect.Min.x + 3, disable.rect.Min.y + 3), kWhite);

    ui.Click("DISABLE");
    EXPECT_EQ(TakeActions(), std::vector<Action>{Action::ToggleCamera});
    cameraState.enabled = false;
    ui.Frame();
    EXPECT_TRUE(ui.Has("ENABLE"));
    EXPECT_FALSE(ui.Has("DISABLE"));
}

TEST_F(CameraTab, ResetPutsTheCameraAtItsStartPose) {
    StartOverlay();
    freeCamera.position = {5, 6, 7};
    ui.Click("RESET");
    EXPECT_EQ(freeCamera.position, kResetPosition);
    EXPECT_FALSE(cameraState.enabled);
    EXPECT_TRUE(cameraState.firstEnablePending);
}

TEST_F(CameraTab, SpeedFieldsStoreAndWriteWhatIsTyped) {
    struct Case {
        const char* field;
        float ToolSettings::*value;
        const char* typed;
        float stored;
        const char* line;
    };
    const Case cases[] = {
        {"##CameraMovementSpeed", &ToolSettings::moveSpeed, "-5", 0.0f, "MoveSpeed= 0.000000"},
        {"##CameraMovementSpeed", &ToolSettings::moveSpeed, "2.5", 2.5f, "MoveSpeed= 2.500000"},
        {"##CameraRotationSpeed", &ToolSettings::rotationSpeed, "-5", -5.0f, "RotationSpeed= -5.000000"},
        {"##CameraRollSpeed", &ToolSettings::rollSpeed, "-5", -5.0f, "RollSpeed= -5.000000"},
        {"##CameraFovSpeed", &ToolSettings::fovSpeed, "0.25", 0.25f, "FovSpeed= 0.250000"},
    };
    StartOverlay();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " <- " + c.typed);
        const UiItem field = ui.Get(c.field);
        EXPECT_EQ(field.rect.GetWidth(), 200.0f - 2 * (field.rect.GetHeight() + ImGui::GetStyle().ItemInnerSpacing.x));
        ui.Type(field, c.typed);
        EXPECT_EQ(toolSettings.*c.value, c.stored);
        const std::string file = SettingsText();
        EXPECT_NE(file.find("[CAMERA_SETTINGS]"), std::string::npos) << file;
        EXPECT_TRUE(HasLine(file, c.line)) << file;
    }
    ui.MoveMouseAway();
    EXPECT_TRUE(ui.HasText("2.500")) << "the field shows the stored value once left";
}

TEST_F(CameraTab, StepButtonsMoveByTheStepAndCtrlByTheFastStep) {
    StartOverlay();
    ui.Click(*ui.FindAfter("##CameraMovementSpeed", "+"));
    EXPECT_EQ(toolSettings.moveSpeed, 11.0f);
    ui.Click(*ui.FindAfter("##CameraMovementSpeed", "+"), ImGuiMod_Ctrl);
    EXPECT_EQ(toolSettings.moveSpeed, 14.0f);
    EXPECT_TRUE(HasLine(SettingsText(), "MoveSpeed= 14.000000"));

    // Only the movement speed is kept from going below zero.
    toolSettings.moveSpeed = 0.5f;
    toolSettings.rollSpeed = 0.5f;
    ui.Frame();
    ui.Click(*ui.FindAfter("##CameraMovementSpeed", "-"));
    EXPECT_EQ(toolSettings.moveSpeed, 0.0f);
    ui.Click(*ui.FindAfter("##CameraRollSpeed", "-"));
    EXPECT_EQ(toolSettings.rollSpeed, -0.5f);
    EXPECT_TRUE(HasLine(SettingsText(), "RollSpeed= -0.500000"));
}

TEST_F(CameraTab, FieldOfViewIsLimitedToFiveThroughOneHundredTwenty) {
    StartOverlay();
    struct Case {
        const char* typed;
        float fov;
    };
    for (const Case& c : {Case{"200", 120}, Case{"1", 5}, Case{"60", 60}, Case{"-3", 5}, Case{"1e9", 120}}) {
        SCOPED_TRACE(c.typed);
        ui.Type("##CameraFov", c.typed);
        EXPECT_EQ(freeCamera.fov, c.fov);
    }
    EXPECT_EQ(SettingsText(), "") << "the field of view is not stored";

    // The field shows the live value, including one outside the limits set by other means.
    freeCamera.fov = 150.0f;
    ui.MoveMouseAway();
    EXPECT_TRUE(ui.HasText("150.000"));
}

// ImGui's float fields read exponents and "nan": none of it may become the camera's value.
TEST_F(CameraTab, TypedValuesThatAreNotFiniteLeaveEveryFieldAsItWas) {
    float* const fields[] = {&toolSettings.moveSpeed, &toolSettings.rotationSpeed, &toolSettings.rollSpeed,
                             &toolSettings.fovSpeed, &freeCamera.fov};
    const char* const labels[] = {"##CameraMovementSpeed", "##CameraRotationSpeed", "##CameraRollSpeed",
                                  "##CameraFovSpeed", "##CameraFov"};
    StartOverlay();
    for (int i = 0; i < 5; ++i) *fields[i] = 20.0f + static_cast<float>(i);
    for (int i = 0; i < 5; ++i) {
        for (const char* typed : {"1e39", "-1e39", "nan", "inf", "-inf"}) {
            SCOPED_TRACE(std::string(labels[i]) + " <- " + typed);
            ui.Type(labels[i], typed);
            EXPECT_EQ(*fields[i], 20.0f + static_cast<float>(i));
        }
    }
    EXPECT_EQ(SettingsText(), "") << "nothing was stored, so nothing was written";

    // Key by key ImGui stores "1" and "1e3" on the way; "1e39" then puts back what the field
    // held before the player began, in memory and in the file.
    ui.TypeKeyByKey("##CameraMovementSpeed", "1e39");
    EXPECT_EQ(toolSettings.moveSpeed, 20.0f);
    EXPECT_TRUE(HasLine(SettingsText(), "MoveSpeed= 20.000000"));
    ui.TypeKeyByKey("##CameraFov", "-1e39");
    EXPECT_EQ(freeCamera.fov, 24.0f);

    // A finite value beyond a speed's range is held to it, in memory and in the file.
    ui.Type("##CameraMovementSpeed", "3e38");
    EXPECT_EQ(toolSettings.moveSpeed, 10000.0f);
    EXPECT_TRUE(HasLine(SettingsText(), "MoveSpeed= 10000.000000"));
    ui.Type("##CameraRotationSpeed", "-5e6");
    EXPECT_EQ(toolSettings.rotationSpeed, -1000.0f);
}

// The two combo boxes keep their fixed width at every scale, unlike the fields around them.
TEST_F(CameraTab, ModeAndLodCombosStayAtOneHundredEightyPixelsWhenScaled) {
    StartOverlay(1.5f);
    EXPECT_EQ(ui.Get("##CameraMode").rect.GetWidth(), 180.0f);
    EXPECT_EQ(ui.Get("RESET").rect.GetWidth(), 180.0f) << "120 scaled by 1.5, for comparison";
    ui.Click("MISC");
    ui.Frame();
    EXPECT_EQ(ui.Get("##ForceLOD").rect.GetWidth(), 180.0f);
}

TEST_F(CameraTab, GamepadBoxesAppearOnlyWhileAPadAnswers) {
    StartOverlay();
    EXPECT_FALSE(ui.Has("Invert Gamepad"));
    EXPECT_FALSE(ui.Has("Gamepad Input"));

    gamepadState.connected = true;
    ui.Frame();
    ASSERT_TRUE(ui.Has("Invert Gamepad"));
    ASSERT_TRUE(ui.Has("Gamepad Input"));
    EXPECT_TRUE(ui.Get("Invert Gamepad").checked());
    EXPECT_FALSE(ui.Get("Gamepad Input").checked());

    ui.Click("Invert Gamepad");
    EXPECT_FALSE(toolSettings.gamepadInvert);
    EXPECT_TRUE(HasLine(SettingsText(), "[GENERAL]")) << SettingsText();
    EXPECT_TRUE(HasLine(SettingsText(), "GamepadInvert= 0")) << SettingsText();

    const std::string before = SettingsText();
    ui.Click("Gamepad Input");
    EXPECT_TRUE(toolSettings.ignoreGamepad) << "the box is bound to ignoring the pad";
    EXPECT_EQ(SettingsText(), before) << "not stored";

    gamepadState.connected = false;
    ui.Frame();
    EXPECT_FALSE(ui.Has("Invert Gamepad"));
    EXPECT_FALSE(ui.Has("Gamepad Input"));
}

TEST_F(CameraTab, ChoosingACameraModeResetsTheCameraAtOnce) {
    StartOverlay();
    EXPECT_EQ(ui.Get("##CameraMode").rect.GetWidth(), 180.0f);
    EXPECT_EQ(ui.FindText("Camera mode")->colour, 0xFFE6E6E6u);
    freeCamera.position = {5, 6, 7};
    ui.Click("##CameraMode");
    ui.Click("Look at car");
    EXPECT_EQ(cameraMode, CameraMode::LookAtCar);
    EXPECT_EQ(freeCamera.position, kResetPosition) << "also while the camera is disabled";
    EXPECT_FALSE(cameraState.enabled);
    ui.Frame();
    EXPECT_TRUE(ui.HasText("Look at car"));
}

TEST_F(CameraTab, OptionBoxes) {
    StartOverlay();
    ui.Click("Use mouse to rotate");
    EXPECT_FALSE(toolSettings.useMouseToRotate);
    EXPECT_TRUE(HasLine(SettingsText(), "UseMouseToRotate= 0"));

    const std::string before = SettingsText();
    ui.Click("FOV Override");
    EXPECT_FALSE(toolSettings.fovOverride);
    EXPECT_EQ(SettingsText(), before) << "not stored";
    ui.Frame();
    EXPECT_FALSE(ui.Get("FOV Override").checked());
}

TEST_F(CameraTab, ContentUsesTheBodyFontAndFitsTheWindow) {
    gamepadState.connected = true;
    StartOverlay(1.5f);
    const ImRect window = Window();
    for (const char* caption : {"Movement speed", "Rotation speed", "Roll speed", "FOV speed", "Field of view"}) {
        const TextRun* text = ui.FindText(caption);
        ASSERT_NE(text, nullptr) << caption;
        EXPECT_EQ(text->font, static_cast<int>(OverlayFont::Body));
        EXPECT_EQ(text->fontSize, 27.0f);
    }
    for (const UiItem& item : MainItems()) {
        EXPECT_TRUE(window.Contains(item.rect)) << item.label << " sticks out of the window";
    }
}

TEST_F(MainWindow, SnapshotsOfTheTabs) {
    gamepadState.connected = true;
    sim.steerAngle = 45.0f;
    StartOverlay();
    const std::vector<std::pair<const char*, const char*>> tabs = {
        {"CAMERA", "camera_tab"}, {"MISC", "misc_tab"}, {"ABOUT", "about_tab"}};
    for (const auto& [tab, name] : tabs) {
        ui.Click(tab);
        ui.MoveMouseAway();
        const Image image = ui.Snapshot();
        EXPECT_GE(image.width, 700);
        EXPECT_GE(image.height, 380);
        const std::string path = ui.SaveSnapshot(name);
        std::printf("snapshot: %s\n", path.c_str());
    }
}

}  // namespace
}  // namespace pexaro::testing
