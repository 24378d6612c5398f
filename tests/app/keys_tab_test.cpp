// The KEYS tab over the tool: rebinding through real key messages to the window procedure, keys
// shared by two actions, the refusals, and the pad's actions listed from the app's action table.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/tool_state.h"
#include "app/window_input.h"
#include "app_ui_fixture.h"
#include "camera/free_camera.h"
#include "settings/key_names.h"
#include "settings/settings_file.h"
#include "settings/tool_settings.h"
#include "text_lines.h"
#include "ui/overlay.h"
#include "ui/overlay_ui.h"
#include "ui/ui_style.h"

namespace pexaro::testing {
namespace {

constexpr uintptr_t kF10 = 0x79, kF12 = 0x7B, kEscape = 0x1B;

std::string RebindButton(const char* action) { return std::string("REBIND###Rebind") + action; }
std::string WaitingButton(const char* action) { return std::string("PRESS A KEY###Rebind") + action; }

class KeysTab : public AppUiTest {
  protected:
    // The shipped settings file beside the plug-in, read as at start-up; the overlay on KEYS.
    void SetUp() override {
        AppUiTest::SetUp();
        std::ifstream in(std::string(PEXARO_RESOURCES_DIR) + "/" + kSettingsFileName, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        shipped = text.str();
        std::ofstream(settingsFile.path, std::ios::binary) << shipped;
        settingsFile.Parse(TextModeContent(shipped));
        LoadToolSettings(settingsFile, toolSettings, hotkeys, unknownHotkeyNames);
        StartOverlay();
        ui.Click("KEYS");
        ui.MoveMouseAway();
    }

    void Key(uint32_t message, uintptr_t code) {
        ToolWindowMessage(sim.window, message, code, 1);
        ToolWindowMessage(sim.window, message == kWmKeyDown ? kWmKeyUp : kWmSysKeyUp, code, 1);
        ui.Frame();
    }

    // The texts drawn on the row of an action, left to right, its label first.
    std::vector<TextRun> Row(const char* label) const {
        const TextRun* first = nullptr;
        for (const TextRun& run : ui.texts)
            if (run.text == label) first = &run;
        std::vector<TextRun> row;
        if (!first) {
            ADD_FAILURE() << "no row " << label;
            return row;
        }
        for (const TextRun& run : ui.texts)
            if (std::fabs(run.min.y - first->min.y) < 2.0f && run.min.x >= first->min.x) row.push_back(run);
        return row;
    }
    std::string RowText(const char* label) const {
        std::string text;
        for (const TextRun& run : Row(label)) text += (text.empty() ? "" : " | ") + run.text;
        return text;
    }

    std::string shipped;
};

TEST_F(KeysTab, OneRowPerActionAndRebindTakesTheNextKeyIntoItsLine) {
    for (const HotkeyKey& key : kHotkeyKeys) EXPECT_TRUE(ui.Has(RebindButton(key.name))) << key.name;
    EXPECT_EQ(RowText("Toggle UI"), "Toggle UI | F5");
    EXPECT_EQ(RowText("Toggle camera"), "Toggle camera | F6");

    ui.Click(RebindButton("ToggleCamera"));
    ui.Frame();
    EXPECT_TRUE(ui.Has(WaitingButton("ToggleCamera")));
    EXPECT_TRUE(ui.HasText("Press the new key for \"Toggle camera\""));
    EXPECT_EQ(keyCapture.action, 1);

    Key(kWmKeyDown, kF12);
    ui.Frame();
    EXPECT_EQ(hotkeys.ToggleCamera, static_cast<int32_t>(kF12));
    EXPECT_FALSE(cameraState.enabled);
    EXPECT_TRUE(ui.Has(RebindButton("ToggleCamera")));
    EXPECT_EQ(RowText("Toggle camera"), "Toggle camera | F12");

    // Exactly the one line changed, comments and every other line as they were.
    const std::vector<std::string> before = Lines(shipped), after = Lines(SettingsText());
    ASSERT_EQ(before.size(), after.size());
    std::vector<std::string> changed;
    for (size_t i = 0; i < before.size(); ++i)
        if (before[i] != after[i]) changed.push_back(after[i]);
    EXPECT_EQ(changed, std::vector<std::string>{"ToggleCamera=F12 ; 0x7B"});
}

TEST_F(KeysTab, AKeyOnTwoActionsIsShownInRedOnBothRowsNamingTheOther) {
    ui.Click(RebindButton("ToggleHUD"));
    Key(kWmKeyDown, 0x75);  // F6, ToggleCamera's key
    ui.Frame();
    EXPECT_EQ(RowText("Toggle camera"), "Toggle camera | F6 | Also Toggle HUD");
    EXPECT_EQ(RowText("Toggle HUD"), "Toggle HUD | F6 | Also Toggle camera");
    for (const char* label : {"Toggle camera", "Toggle HUD"}) {
        const std::vector<TextRun> row = Row(label);
        ASSERT_EQ(row.size(), 3u);
        EXPECT_NE(row[0].colour, kRed) << label;
        EXPECT_EQ(row[1].colour, kRed) << label;
        EXPECT_EQ(row[2].colour, kRed) << label;
    }
    EXPECT_NE(Row("Toggle UI")[1].colour, kRed);
    EXPECT_EQ(RowText("Toggle mouse input"), "Toggle mouse input | F8");
    std::printf("snapshot: %s\n", ui.SaveSnapshot("keys_tab_conflict").c_str());

    // A third action on the key names both others; moving one away clears its warning.
    hotkeys.PauseGame = 0x75;
    ui.Frame();
    EXPECT_EQ(RowText("Toggle camera"), "Toggle camera | F6 | Also Toggle HUD, Pause game");
    hotkeys.PauseGame = 0x78;
    ui.Click(RebindButton("ToggleHUD"));
    Key(kWmKeyDown, 0x76);
    ui.Frame();
    EXPECT_EQ(RowText("Toggle camera"), "Toggle camera | F6");
    EXPECT_EQ(RowText("Toggle HUD"), "Toggle HUD | F7");
}

TEST_F(KeysTab, SystemKeysAreRefusedAndEscapeOrASecondClickCancels) {
    ui.Click(RebindButton("ToggleUI"));
    Key(kWmSysKeyDown, kF10);
    ui.Frame();
    const TextRun* refusal = ui.FindText("F10 and Alt combinations never reach the tool");
    ASSERT_NE(refusal, nullptr);
    EXPECT_EQ(refusal->colour, kRed);
    EXPECT_TRUE(ui.Has(WaitingButton("ToggleUI")));
    std::printf("snapshot: %s\n", ui.SaveSnapshot("keys_tab_refused").c_str());
    // A key message of no keyboard key is refused the same way, and named.
    Key(kWmKeyDown, 0xE7);
    ui.Frame();
    const TextRun* notAKey = ui.FindText("That was no keyboard key (code 0xE7): press another key.");
    ASSERT_NE(notAKey, nullptr);
    EXPECT_EQ(notAKey->colour, kRed);
    EXPECT_FALSE(ui.HasText("F10 and Alt"));
    EXPECT_TRUE(ui.Has(WaitingButton("ToggleUI")));

    Key(kWmKeyDown, kEscape);
    ui.Frame();
    EXPECT_FALSE(keyCapture.waiting());
    EXPECT_FALSE(ui.HasText("F10 and Alt"));
    EXPECT_TRUE(ui.Has(RebindButton("ToggleUI")));
    EXPECT_EQ(hotkeys.ToggleUI, 0x74);

    ui.Click(RebindButton("ToggleUI"));
    ui.Click(WaitingButton("ToggleUI"));
    EXPECT_FALSE(keyCapture.waiting());

    // Leaving the tab gives up the wait, so the hotkeys work again.
    ui.Click(RebindButton("ToggleUI"));
    ui.Click("CAMERA");
    EXPECT_FALSE(keyCapture.waiting());
    EXPECT_EQ(SettingsText(), shipped) << "nothing was written";
}

TEST_F(KeysTab, UnknownNamesAndTheGamepadListAreShown) {
    unknownHotkeyNames[0] = "F55";
    hotkeys.ToggleUI = 0;
    hotkeys.ToggleCamera = 0x79;
    ui.Frame();
    EXPECT_EQ(RowText("Toggle UI"), "Toggle UI | none | No key is named \"F55\"");
    EXPECT_EQ(Row("Toggle UI")[2].colour, kRed);
    EXPECT_EQ(RowText("Toggle camera"), "Toggle camera | F10 | Never reaches the tool");

    // Scrolled to the end, the gamepad's fixed controls: text only, nothing to click.
    const ImRect list = ui.ChildRect(kMainWindowName, "KeysList");
    ASSERT_GT(list.GetHeight(), 100.0f);
    ui.MoveMouse(list.GetCenter());
    ui.Frame();
    ImGui::GetIO().AddMouseWheelEvent(0.0f, -100.0f);
    ui.Frames(3);
    ui.MoveMouseAway();
    std::printf("snapshot: %s\n", ui.SaveSnapshot("keys_tab_gamepad").c_str());
    EXPECT_TRUE(ui.HasText("Gamepad (fixed)"));
    EXPECT_EQ(RowText("Left stick"), "Left stick | Move camera forward, backward, left, right");
    EXPECT_EQ(RowText("A"), "A | Play track");
    EXPECT_EQ(RowText("X"), "X | Add camera node");
    const float scrollbar = list.Max.x - ImGui::GetStyle().ScrollbarSize;
    size_t buttons = 0;
    for (const UiItem& item : ui.ItemsInChild(kMainWindowName, "KeysList")) {
        if (item.rect.Min.x >= scrollbar) continue;
        bool isRebind = false;
        for (const HotkeyKey& key : kHotkeyKeys) isRebind = isRebind || item.Is(RebindButton(key.name));
        EXPECT_TRUE(isRebind) << item.label << " at y " << item.rect.Min.y;
        buttons += isRebind;
    }
    EXPECT_EQ(buttons, kHotkeyKeys.size());
}

}  // namespace
}  // namespace pexaro::testing
