// The KEYS tab over the tool: rebinding through real key messages to the window procedure, keys
// shared by two actions, the refusals, and the pad's actions listed from the app's action table.
#include <algorithm>
#include <string>
#include <vector>

#include "app/tool_state.h"
#include "app/window_input.h"
#include "app_ui_fixture.h"
#include "camera/free_camera.h"
#include "overlay_tabs.h"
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

class KeysTab : public AppUiTest {
  protected:
    // The shipped settings file beside the plug-in, read as at start-up; the overlay on KEYS.
    void SetUp() override {
        AppUiTest::SetUp();
        shipped = LoadShippedSettings(tool.settingsFile, tool.toolSettings, tool.hotkeys, tool.unknownHotkeyNames);
        StartOverlay();
        ui.Click("KEYS");
        ui.MoveMouseAway();
    }

    // A key pressed and let go, as the window procedure is sent it, then a frame.
    void Key(uint32_t message, uintptr_t code) {
        ToolWindowMessage(tool, sim.window, message, code, 1);
        ToolWindowMessage(tool, sim.window, message == kWmKeyDown ? kWmKeyUp : kWmSysKeyUp, code, 1);
        ui.Frame();
    }
    std::vector<TextRun> Row(const char* label) const { return KeyRow(ui, label); }
    std::string RowText(const char* label) const { return KeyRowText(ui, label); }

    std::string shipped;
};

TEST_F(KeysTab, RebindTakesTheNextKeyIntoItsLine) {
    ui.Click(RebindButton("ToggleCamera"));
    Key(kWmKeyDown, kF12);
    ui.Frame();
    EXPECT_EQ(tool.hotkeys.ToggleCamera, static_cast<int32_t>(kF12));
    EXPECT_FALSE(tool.keyCapture.waiting());
    EXPECT_FALSE(tool.cameraState.enabled) << "the key is taken, not acted on";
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
    tool.hotkeys.PauseGame = 0x75;
    ui.Frame();
    EXPECT_EQ(RowText("Toggle camera"), "Toggle camera | F6 | Also Toggle HUD, Pause game");
    tool.hotkeys.PauseGame = 0x78;
    ui.Click(RebindButton("ToggleHUD"));
    Key(kWmKeyDown, 0x76);
    ui.Frame();
    EXPECT_EQ(RowText("Toggle camera"), "Toggle camera | F6");
    EXPECT_EQ(RowText("Toggle HUD"), "Toggle HUD | F7");
}

// What the window procedure makes of the keys it cannot bind (how the tab shows each:
// tests/ui/keys_tab_test.cpp).
TEST_F(KeysTab, SystemKeysAndCodesOfNoKeyAreRefusedAndEscapeCancels) {
    ui.Click(RebindButton("ToggleUI"));
    Key(kWmSysKeyDown, kF10);
    EXPECT_TRUE(tool.keyCapture.refused);
    EXPECT_TRUE(tool.keyCapture.waiting());
    Key(kWmKeyDown, 0xE7);
    EXPECT_FALSE(tool.keyCapture.refused) << "the newer refusal replaces it";
    EXPECT_EQ(tool.keyCapture.notAKey, 0xE7);
    EXPECT_TRUE(tool.keyCapture.waiting());

    Key(kWmKeyDown, kEscape);
    ui.Frame();
    EXPECT_FALSE(tool.keyCapture.waiting());
    EXPECT_FALSE(ui.HasText("F10 and Alt"));
    EXPECT_FALSE(ui.HasText("no keyboard key"));
    EXPECT_TRUE(ui.Has(RebindButton("ToggleUI")));
    EXPECT_EQ(tool.hotkeys.ToggleUI, 0x74);
    EXPECT_EQ(SettingsText(), shipped) << "nothing was written";
}

// The pad's rows, listed from the app's action table.
TEST_F(KeysTab, TheGamepadListEndsTheTab) {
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
