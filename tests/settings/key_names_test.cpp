// Key names in the HOTKEYS section: the table, reading names and numbers, and rebinding, which
// writes one line of the file back.
#include "settings/key_names.h"
#include "text_lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "settings/settings_file.h"
#include "settings/tool_settings.h"
#include "settings_fixture.h"

namespace pexaro::testing {
namespace {

std::string Upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}
std::string Lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// The lines of `after` that differ from `before`, which must have as many lines.
std::vector<std::string> ChangedLines(const std::string& before, const std::string& after) {
    const std::vector<std::string> a = Lines(before), b = Lines(after);
    EXPECT_EQ(a.size(), b.size());
    std::vector<std::string> changed;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (a[i] != b[i]) changed.push_back(b[i]);
    return changed;
}

size_t ActionIndex(const char* name) {
    for (size_t i = 0; i < kHotkeyKeys.size(); ++i)
        if (std::string(kHotkeyKeys[i].name) == name) return i;
    ADD_FAILURE() << name;
    return 0;
}

TEST(KeyNames, EveryNameAndEveryCodeRoundTrips) {
    std::set<int32_t> named;
    int32_t previous = 0;
    for (const KeyName& key : KeyNames()) {
        SCOPED_TRACE(key.name);
        EXPECT_GT(key.code, previous) << "one row per code, in code order";
        previous = key.code;
        named.insert(key.code);
        EXPECT_STREQ(KeyNameOf(key.code), key.name);
        for (const std::string& spelling : {std::string(key.name), Upper(key.name), Lower(key.name)}) {
            EXPECT_EQ(KeyCodeOf(spelling), key.code) << spelling;
            const HotkeyValue value = ParseHotkeyValue(spelling);
            EXPECT_TRUE(value.known);
            EXPECT_EQ(value.code, key.code);
        }
    }
    for (const KeyName& alias : KeyNameAliases()) {
        SCOPED_TRACE(alias.name);
        EXPECT_TRUE(named.count(alias.code)) << "an alias stands for a named key";
        EXPECT_EQ(KeyCodeOf(Upper(alias.name)), alias.code);
    }
    // Every code a key message can carry, named or not, reads back from the label a player sees.
    for (int32_t code = 0; code <= 255; ++code) {
        KeyLabelBuffer buffer;
        const std::string label = KeyLabel(code, buffer);
        const HotkeyValue value = ParseHotkeyValue(label);
        EXPECT_TRUE(value.known) << label;
        EXPECT_EQ(value.code, code) << label;
        EXPECT_EQ(KeyNameOf(code) != nullptr, named.count(code) == 1) << code;
    }
    // The keys the shipped layout and the README speak of are all there.
    for (const char* name : {"F5", "Numpad8", "NumpadPlus", "NumpadMinus", "J", "Home", "Insert", "Digit0", "F24"})
        EXPECT_TRUE(KeyCodeOf(name).has_value()) << name;
}

// The README's table of key names is the players' documentation: every name with its code.
TEST(KeyNames, TheReadmeListsExactlyTheTable) {
    std::ifstream in(std::string(PEXARO_RESOURCES_DIR) + "/../README.md");
    ASSERT_TRUE(in);
    std::set<std::pair<std::string, int32_t>> documented, table;
    bool inSection = false;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("#", 0) == 0) inSection = line == "### Key names";
        if (!inSection || line.rfind("| `", 0) != 0) continue;
        for (size_t at = line.find('`'); at != std::string::npos; at = line.find('`', at)) {
            const size_t close = line.find('`', at + 1);
            const size_t bar = line.find('|', close);
            documented.emplace(line.substr(at + 1, close - at - 1), std::stoi(line.substr(bar + 1), nullptr, 16));
            at = close + 1;
        }
    }
    for (const KeyName& key : KeyNames()) table.emplace(key.name, key.code);
    EXPECT_EQ(documented, table);
}

TEST(KeyNames, ValuesReadAsNamesOrNumbers) {
    struct Case {
        const char* text;
        int32_t code;
        bool known;
    };
    const Case cases[] = {
        {"F5", 0x74, true},       {"numpadplus", 0x6B, true},
        {"  Home  ", 0x24, true}, {"Esc", 0x1B, true},
        {"none", 0, true},        {"", 0, true},
        {"0x68", 0x68, true},     {"104", 104, true},
        {"5", 5, true},           {"-1", -1, true},
        {"F55", 0, false},        {"Numpad 8", 0, false},
        {"F5 F6", 0, false},      {"#", 0, false},
    };
    for (const Case& c : cases) {
        const HotkeyValue value = ParseHotkeyValue(c.text);
        EXPECT_EQ(value.code, c.code) << '"' << c.text << '"';
        EXPECT_EQ(value.known, c.known) << '"' << c.text << '"';
    }
}

TEST_F(SettingsFolderTest, OldNumericFilesReadAsTheyAlwaysDid) {
    // The HOTKEYS lines of the settings file as it shipped before key names, and numbers in
    // every form the integer reader takes.
    const std::string oldFile =
        "[HOTKEYS]\r\n"
        "ToggleUI=0x74            ; F5      show or hide the overlay\r\n"
        "ToggleCamera=0x75        ; F6      switch the tool camera on or off\r\n"
        "ToggleHUD=0x76           ; F7      show or hide the game's HUD\r\n"
        "ToggleMouseInput=0x77    ; F8      mouse turns the camera on or off (saved in UseMouseToRotate)\r\n"
        "PauseGame=0x78           ; F9      pause the game (very slow motion) and resume\r\n"
        "AddCameraNode=0x71       ; F2      add the current camera view as a node to the current track\r\n"
        "PlayTrack=0x72           ; F3      play the current track\r\n"
        "StopTrack=0x73           ; F4      stop playback\r\n"
        "MoveCameraForward=0x68   ; Numpad 8\r\n"
        "MoveCameraBackward=0x65  ; Numpad 5\r\n"
        "MoveCameraLeft=0x64      ; Numpad 4\r\n"
        "MoveCameraRight=0x66     ; Numpad 6\r\n"
        "MoveCameraUp=0x69        ; Numpad 9\r\n"
        "MoveCameraDown=0x67      ; Numpad 7\r\n"
        "RollCameraLeft=0x61      ; Numpad 1\r\n"
        "RollCameraRight=0x63     ; Numpad 3\r\n"
        "IncreaseFOV=0x6B         ; Numpad +   wider view (zoom out)\r\n"
        "DecreaseFOV=0x6D         ; Numpad -   narrower view (zoom in)\r\n"
        "RotateCameraUp=0x49      ; I\r\n"
        "RotateCameraDown=0x4B    ; K\r\n"
        "RotateCameraLeft=0x4A    ; J\r\n"
        "RotateCameraRight=0x4C   ; L\r\n";
    OpenWith(oldFile);
    LoadToolSettings(settingsFile, toolSettings, hotkeys, unknownHotkeyNames);
    for (size_t i = 0; i < kHotkeyKeys.size(); ++i) {
        // Recording, the scene path and whatever came later: a file from before them has no line
        // for them, so they stay unbound.
        const bool named = oldFile.find(std::string("\n") + kHotkeyKeys[i].name + "=") != std::string::npos;
        EXPECT_EQ(hotkeys.*kHotkeyKeys[i].field, named ? kHotkeyKeys[i].defaultCode : 0) << kHotkeyKeys[i].name;
        EXPECT_EQ(unknownHotkeyNames[i], "") << kHotkeyKeys[i].name;
    }

    struct Case {
        const char* text;
        int32_t code;
    };
    const Case numbers[] = {{"112", 112},
                            {"0X7a", 0x7A},
                            {"+12", 12},
                            {"-3", -3},
                            {"12abc", 12},
                            {"0x", 0},
                            {"99999999999", INT32_MAX},
                            {"-99999999999", INT32_MIN},
                            {"0x1FFFFFFFF", INT32_MAX}};
    for (const Case& c : numbers) {
        OpenWith(std::string("[HOTKEYS]\nToggleUI=") + c.text + "\n");
        LoadToolSettings(settingsFile, toolSettings, hotkeys, unknownHotkeyNames);
        EXPECT_EQ(hotkeys.ToggleUI, c.code) << c.text;
        EXPECT_EQ(unknownHotkeyNames[0], "") << c.text;
    }
}

TEST_F(SettingsFolderTest, UnknownNameLeavesTheActionUnboundAndIsRemembered) {
    OpenWith("[HOTKEYS]\nToggleUI=F55 ; a typo\nToggleCamera=f6\nToggleHUD=\n");
    LoadToolSettings(settingsFile, toolSettings, hotkeys, unknownHotkeyNames);
    EXPECT_EQ(hotkeys.ToggleUI, 0);
    EXPECT_EQ(unknownHotkeyNames[ActionIndex("ToggleUI")], "F55");
    EXPECT_EQ(hotkeys.ToggleCamera, 0x75);
    EXPECT_EQ(hotkeys.ToggleHUD, 0);
    EXPECT_EQ(unknownHotkeyNames[ActionIndex("ToggleHUD")], "") << "an empty value is plainly unbound";
    // The player learns which line was not understood from the log.
    const std::vector<std::string>& log = platform::Sim().logLines;
    EXPECT_EQ(std::count(log.begin(), log.end(), "settings: ToggleUI = F55 names no key: the action stays unbound"), 1);
    for (const std::string& line : log) EXPECT_EQ(line.find("ToggleHUD"), std::string::npos) << line;
    ResetRecords();
    EXPECT_EQ(unknownHotkeyNames[ActionIndex("ToggleUI")], "");
}

TEST_F(SettingsFolderTest, RebindingWritesExactlyItsOwnLine) {
    const std::string before =
        "; my settings\r\n[CAMERA_SETTINGS]\r\nMoveSpeed=12.0\r\n\r\n[HOTKEYS]\r\n; the camera\r\n"
        "ToggleCamera=F6          ; 0x75\r\nToggleUI=0x74 ; old style\r\nToggleHUD=F55\r\n";
    OpenWith(before);
    LoadToolSettings(settingsFile, toolSettings, hotkeys, unknownHotkeyNames);

    SetHotkey(settingsFile, hotkeys, unknownHotkeyNames, ActionIndex("ToggleCamera"), 0x7A);
    EXPECT_EQ(hotkeys.ToggleCamera, 0x7A);
    const std::string once = ReadIni();
    EXPECT_EQ(ChangedLines(before, once), std::vector<std::string>{"ToggleCamera=F11 ; 0x7A"});

    // A key without a name is written as its code; an unknown name is replaced and forgotten.
    SetHotkey(settingsFile, hotkeys, unknownHotkeyNames, ActionIndex("ToggleHUD"), 0xE8);
    EXPECT_EQ(ChangedLines(once, ReadIni()), std::vector<std::string>{"ToggleHUD=0xE8"});
    EXPECT_EQ(unknownHotkeyNames[ActionIndex("ToggleHUD")], "");

    // An action without a line gets one at the end of the section.
    SetHotkey(settingsFile, hotkeys, unknownHotkeyNames, ActionIndex("PlayTrack"), 0x4E);
    const std::vector<std::string> lines = Lines(ReadIni());
    EXPECT_EQ(lines.back(), "PlayTrack=N ; 0x4E");
    EXPECT_EQ(lines.size(), Lines(before).size() + 1);

    // What was written reads back as bound.
    ResetRecords();
    settingsFile = OpenSettingsFile();
    LoadToolSettings(settingsFile, toolSettings, hotkeys, unknownHotkeyNames);
    EXPECT_EQ(hotkeys.ToggleCamera, 0x7A);
    EXPECT_EQ(hotkeys.ToggleUI, 0x74);
    EXPECT_EQ(hotkeys.ToggleHUD, 0xE8);
    EXPECT_EQ(hotkeys.PlayTrack, 0x4E);
    EXPECT_EQ(toolSettings.moveSpeed, 12.0f);
}

TEST_F(SettingsFolderTest, RestoringDefaultsRewritesOnlyTheLinesThatDiffer) {
    std::string before = "[HOTKEYS]\r\n";
    for (const HotkeyKey& key : kHotkeyKeys)
        before += std::string(key.name) + "=" + HotkeyValueText(key.defaultCode) + "\r\n";
    OpenWith(before);
    LoadToolSettings(settingsFile, toolSettings, hotkeys, unknownHotkeyNames);
    SetHotkey(settingsFile, hotkeys, unknownHotkeyNames, ActionIndex("ToggleCamera"), 0x7A);
    SetHotkey(settingsFile, hotkeys, unknownHotkeyNames, ActionIndex("IncreaseFOV"), 0x75);
    RestoreDefaultHotkeys(settingsFile, hotkeys, unknownHotkeyNames);
    EXPECT_EQ(ReadIni(), before);
    for (const HotkeyKey& key : kHotkeyKeys) EXPECT_EQ(hotkeys.*key.field, key.defaultCode) << key.name;

    // From no file at all, every action gets its line.
    std::filesystem::remove(IniPath());
    ResetRecords();
    settingsFile = OpenSettingsFile();
    RestoreDefaultHotkeys(settingsFile, hotkeys, unknownHotkeyNames);
    settingsFile = OpenSettingsFile();
    LoadToolSettings(settingsFile, toolSettings, hotkeys, unknownHotkeyNames);
    for (const HotkeyKey& key : kHotkeyKeys) EXPECT_EQ(hotkeys.*key.field, key.defaultCode) << key.name;
}

}  // namespace
}  // namespace pexaro::testing
