// The KEYS tab: restoring the shipped layout (the rebinding through the window procedure's key
// messages and the pad's rows from the app's table are tests/app/keys_tab_test.cpp).
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "camera/free_camera.h"
#include "overlay_tabs.h"
#include "settings/key_names.h"
#include "settings/settings_file.h"
#include "settings/tool_settings.h"
#include "text_lines.h"
#include "ui/overlay.h"
#include "ui/overlay_ui.h"
#include "ui/ui_style.h"
#include "ui_driver.h"

namespace pexaro::testing {
namespace {

class KeysTab : public UiTest {
  protected:
    // The shipped settings file beside the plug-in, read as at start-up; the overlay on KEYS.
    void SetUp() override {
        UiTest::SetUp();
        shipped = LoadShippedSettings(settingsFile, toolSettings, hotkeys, unknownHotkeyNames);
        StartOverlay();
        ui.Click("KEYS");
        ui.MoveMouseAway();
    }
    std::string RowText(const char* label) const { return KeyRowText(ui, label); }

    // The reference for the checks that one line changed or that nothing was written.
    std::string shipped;
};

// The tab's side of a rebinding: REBIND waits for the key, and shows what the window procedure
// made of a refused key and of a code of no key (the capture itself is the app's).
TEST_F(KeysTab, RebindWaitsShowsTheRefusalsAndASecondClickOrLeavingTheTabCancels) {
    EXPECT_EQ(RowText("Toggle UI"), "Toggle UI | F5");
    EXPECT_EQ(RowText("Toggle camera"), "Toggle camera | F6");
    ui.Click(RebindButton("ToggleCamera"));
    ui.Frame();
    EXPECT_TRUE(ui.Has(WaitingButton("ToggleCamera")));
    EXPECT_TRUE(ui.HasText("Press the new key for \"Toggle camera\""));
    EXPECT_EQ(keyCapture.action, 1);

    keyCapture.refused = true;
    ui.Frame();
    const TextRun* refusal = ui.FindText("F10 and Alt combinations never reach the tool");
    ASSERT_NE(refusal, nullptr);
    EXPECT_EQ(refusal->colour, kRed);
    EXPECT_TRUE(ui.Has(WaitingButton("ToggleCamera")));
    std::printf("snapshot: %s\n", ui.SaveSnapshot("keys_tab_refused").c_str());
    keyCapture.refused = false;
    keyCapture.notAKey = 0xE7;
    ui.Frame();
    const TextRun* notAKey = ui.FindText("That was no keyboard key (code 0xE7): press another key.");
    ASSERT_NE(notAKey, nullptr);
    EXPECT_EQ(notAKey->colour, kRed);
    EXPECT_FALSE(ui.HasText("F10 and Alt"));
    EXPECT_TRUE(ui.Has(WaitingButton("ToggleCamera")));

    ui.Click(WaitingButton("ToggleCamera"));
    EXPECT_FALSE(keyCapture.waiting());
    ui.Frame();
    EXPECT_TRUE(ui.Has(RebindButton("ToggleCamera")));
    ui.Click(RebindButton("ToggleUI"));
    ui.Click("CAMERA");
    EXPECT_FALSE(keyCapture.waiting());
    EXPECT_EQ(hotkeys.ToggleCamera, 0x75);
    EXPECT_EQ(SettingsText(), shipped) << "nothing was written";
}

TEST_F(KeysTab, UnknownNamesAndKeysThatNeverReachTheToolAreShownOnTheirRows) {
    unknownHotkeyNames[0] = "F55";
    hotkeys.ToggleUI = 0;
    hotkeys.ToggleCamera = 0x79;
    ui.Frame();
    EXPECT_EQ(RowText("Toggle UI"), "Toggle UI | none | No key is named \"F55\"");
    EXPECT_EQ(KeyRow(ui, "Toggle UI")[2].colour, kRed);
    EXPECT_EQ(RowText("Toggle camera"), "Toggle camera | F10 | Never reaches the tool");
    for (const HotkeyKey& key : kHotkeyKeys) EXPECT_TRUE(ui.Has(RebindButton(key.name))) << key.name;
}

TEST_F(KeysTab, RestoreDefaultsAsksFirst) {
    hotkeys.ToggleUI = 0x70;
    SetHotkey(settingsFile, hotkeys, unknownHotkeyNames, 1, 0x7A);
    ui.Frame();
    ui.Click("RESTORE DEFAULTS");
    ui.Frame();
    EXPECT_TRUE(ui.HasText("Put every key back to the shipped layout?"));
    ui.Click("NO");
    ui.Frame();
    EXPECT_EQ(hotkeys.ToggleUI, 0x70);
    EXPECT_TRUE(ui.Has("RESTORE DEFAULTS"));

    ui.Click("RESTORE DEFAULTS");
    ui.Click("YES");
    for (const HotkeyKey& key : kHotkeyKeys) EXPECT_EQ(hotkeys.*key.field, key.defaultCode) << key.name;
    std::vector<std::string> lines = Lines(SettingsText());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "ToggleCamera=F6 ; 0x75"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "ToggleUI=F5 ; 0x74"), lines.end());
    ui.Frame();
    EXPECT_TRUE(ui.Has("RESTORE DEFAULTS"));
}

}  // namespace
}  // namespace pexaro::testing
