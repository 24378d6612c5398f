/*
 * Checks how tool settings are loaded from and saved to an INI file, using real files in a
 * temporary folder made for each test. Load tests write the text with OpenWith, run
 * LoadToolSettings and compare the fixture's records; save tests change a record, call a save
 * function and mostly compare the whole file byte for byte. Both directions work on settingsFile,
 * so it has to be opened first. The records last for a whole test, including the rounds of its
 * loops, and are reset between tests.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "logged.h"
#include "settings_fixture.h"

namespace pexaro {
namespace {

using testing::SettingsFolderTest;

// Written out here rather than taken from the product's table, so a mistyped key or a key wired
// to the wrong field shows up.
const std::pair<const char*, int32_t HotkeyBindings::*> kExpectedKeys[] = {
    {"ToggleUI", &HotkeyBindings::ToggleUI},
    {"ToggleCamera", &HotkeyBindings::ToggleCamera},
    {"PauseGame", &HotkeyBindings::PauseGame},
    {"ToggleHUD", &HotkeyBindings::ToggleHUD},
    {"ToggleMouseInput", &HotkeyBindings::ToggleMouseInput},
    {"AddCameraNode", &HotkeyBindings::AddCameraNode},
    {"PlayTrack", &HotkeyBindings::PlayTrack},
    {"StopTrack", &HotkeyBindings::StopTrack},
    {"MoveCameraUp", &HotkeyBindings::MoveCameraUp},
    {"MoveCameraDown", &HotkeyBindings::MoveCameraDown},
    {"MoveCameraLeft", &HotkeyBindings::MoveCameraLeft},
    {"MoveCameraRight", &HotkeyBindings::MoveCameraRight},
    {"MoveCameraForward", &HotkeyBindings::MoveCameraForward},
    {"MoveCameraBackward", &HotkeyBindings::MoveCameraBackward},
    {"RotateCameraLeft", &HotkeyBindings::RotateCameraLeft},
    {"RotateCameraRight", &HotkeyBindings::RotateCameraRight},
    {"RotateCameraUp", &HotkeyBindings::RotateCameraUp},
    {"RotateCameraDown", &HotkeyBindings::RotateCameraDown},
    {"RollCameraLeft", &HotkeyBindings::RollCameraLeft},
    {"RollCameraRight", &HotkeyBindings::RollCameraRight},
    {"IncreaseFOV", &HotkeyBindings::IncreaseFOV},
    {"DecreaseFOV", &HotkeyBindings::DecreaseFOV},
    {"ToggleScenePath", &HotkeyBindings::ToggleScenePath},
};

// The folder starts empty. The three values set first differ from what is expected, so the test
// passes only if the load really overwrites them. Options fall back to their defaults, but a
// hotkey falls back to 0, which means unbound.
TEST_F(SettingsFolderTest, WithoutAFileEverythingHasItsDefaultAndNoKeyIsBound) {
    toolSettings.moveSpeed = -1.0f;
    toolSettings.useMouseToRotate = false;
    hotkeys.ToggleUI = 5;
    settingsFile = OpenSettingsFile();
    LoadToolSettings(settingsFile, toolSettings, hotkeys, unknownHotkeyNames);
    ExpectDefaultSettings();
    for (const auto& [name, field] : kExpectedKeys) EXPECT_EQ(hotkeys.*field, 0) << name;
}

// Each speed gets a number of its own and each option the opposite of its default, so a key that
// is swapped, misspelled or not read at all shows up as a wrong value.
TEST_F(SettingsFolderTest, EveryValueComesFromItsOwnKey) {
    std::string text =
        "[CAMERA_SETTINGS]\nMoveSpeed=1.5\nRotationSpeed=2.5\nRollSpeed=3.5\nFovSpeed=4.5\n"
        "[GENERAL]\nUseMouseToRotate=0\nGamepadInvert=0\nUIScale=1.75\nShowScenePath=0\n[RECORDING]\nShowMark=0\n"
        "[HOTKEYS]\n";
    // The codes run from 1 to 23 in table order, and the check below restarts the same count.
    // Single digits also show that "5" is read as code 5 and not as the name of the 5 key.
    int code = 1;
    for (const auto& [name, field] : kExpectedKeys) text += std::string(name) + "=" + std::to_string(code++) + "\n";
    OpenWith(text);
    LoadToolSettings(settingsFile, toolSettings, hotkeys, unknownHotkeyNames);
    EXPECT_EQ(toolSettings.moveSpeed, 1.5f);
    EXPECT_EQ(toolSettings.rotationSpeed, 2.5f);
    EXPECT_EQ(toolSettings.rollSpeed, 3.5f);
    EXPECT_EQ(toolSettings.fovSpeed, 4.5f);
    EXPECT_FALSE(toolSettings.useMouseToRotate);
    EXPECT_FALSE(toolSettings.gamepadInvert);
    EXPECT_EQ(toolSettings.uiScale, 1.75f);
    EXPECT_FALSE(toolSettings.showScenePath);
    EXPECT_FALSE(toolSettings.showRecordingMark);
    code = 1;
    for (const auto& [name, field] : kExpectedKeys) EXPECT_EQ(hotkeys.*field, code++) << name;
}

// The value is read as a whole number and compared with 1: "1.9" is cut to 1 and switches on,
// while "0x11" is 17 and does not. Text without a number, or nothing after the equals sign,
// switches the option off, although a missing line would leave it at its default of on.
TEST_F(SettingsFolderTest, OnlyExactlyOneSwitchesAnOptionOn) {
    const std::pair<const char*, bool> cases[] = {
        {"1", true},  {"0x1", true}, {"01", true},   {"1.9", true}, {"0", false},
        {"2", false}, {"-1", false}, {"yes", false}, {"", false},   {"0x11", false},
    };
    for (const auto& [value, expected] : cases) {
        // The lower-case section name shows that sections are matched without regard to case.
        OpenWith(std::string("[general]\nUseMouseToRotate=") + value + "\nGamepadInvert=" + value +
                 "\nShowScenePath=" + value + "\n");
        LoadToolSettings(settingsFile, toolSettings, hotkeys, unknownHotkeyNames);
        EXPECT_EQ(toolSettings.useMouseToRotate, expected) << value;
        EXPECT_EQ(toolSettings.gamepadInvert, expected) << value;
        EXPECT_EQ(toolSettings.showScenePath, expected) << value;
    }
}

// 0x71 is 7 * 16 + 1 = 113, so the first two lines give the same code. Loading accepts two actions
// on one key. The hex prefix and digits may be in either case.
TEST_F(SettingsFolderTest, BindingsReadInDecimalOrHex) {
    OpenWith("[HOTKEYS]\nToggleUI=0x71\nToggleCamera=113\nToggleHUD=0X7a\nPauseGame=F5\n");
    LoadToolSettings(settingsFile, toolSettings, hotkeys, unknownHotkeyNames);
    EXPECT_EQ(hotkeys.ToggleUI, 113);
    EXPECT_EQ(hotkeys.ToggleCamera, 113);
    EXPECT_EQ(hotkeys.ToggleHUD, 0x7A);
    EXPECT_EQ(hotkeys.PauseGame, 0x74) << "a key name reads as its code";
}

// A speed line that is present but holds no number gives 0; only a missing line, here
// RotationSpeed, gives the default of 10. Recording tolerances follow another rule, tested further
// down.
TEST_F(SettingsFolderTest, UnreadableSpeedIsZero) {
    OpenWith("[CAMERA_SETTINGS]\nMoveSpeed=fast\nRollSpeed=\n");
    LoadToolSettings(settingsFile, toolSettings, hotkeys, unknownHotkeyNames);
    EXPECT_EQ(toolSettings.moveSpeed, 0.0f);
    EXPECT_EQ(toolSettings.rollSpeed, 0.0f);
    EXPECT_EQ(toolSettings.rotationSpeed, 10.0f);
}

// A finite tolerance outside the range moves to the nearest limit: -1 becomes 0 and 1e9 the
// maximum. "nan" and "inf" have no nearest value to use and give the default.
TEST_F(SettingsFolderTest, RecordingTolerancesAreHeldToTheirRange) {
    const struct {
        const char* text;
        float loaded;
    } cases[] = {{"0.2", 0.2f},
                 {"0", 0.0f},
                 {"-1", 0.0f},
                 {"1e9", kMaxRecordTolerance},
                 {"nan", kDefaultRecordPosition},
                 {"inf", kDefaultRecordPosition}};
    for (const auto& c : cases) {
        OpenWith(std::string("[RECORDING]\r\nPositionTolerance=") + c.text + "\r\nFovTolerance=2\r\n");
        LoadToolSettings(settingsFile, toolSettings, hotkeys, unknownHotkeyNames);
        EXPECT_EQ(toolSettings.recordPosition, c.loaded) << c.text;
        EXPECT_EQ(toolSettings.recordAngle, kDefaultRecordAngle) << "a missing line takes the default";
        EXPECT_EQ(toolSettings.recordFov, 2.0f);
    }
    // Saving holds the values first and writes the three lines.
    OpenWith("[RECORDING]\r\nPositionTolerance=1\r\n");
    // The save corrects the record as well as the file, so the tool goes on with the same values
    // that the next load will give: -5 becomes 0 and NaN the default angle.
    toolSettings.recordPosition = -5.0f;
    toolSettings.recordAngle = std::numeric_limits<float>::quiet_NaN();
    toolSettings.recordFov = 3.0f;
    SaveRecordTolerances(settingsFile, toolSettings);
    EXPECT_EQ(toolSettings.recordPosition, 0.0f);
    EXPECT_EQ(toolSettings.recordAngle, kDefaultRecordAngle);
    // The existing line is rewritten where it stands and the two missing ones are added after it
    // in the same section. Values are written with six decimals and a space after the equals sign.
    EXPECT_EQ(ReadIni(),
              "[RECORDING]\r\nPositionTolerance= 0.000000\r\nAngleTolerance= 0.500000\r\nFovTolerance= "
              "3.000000\r\n");
}

// The limits 0.05 and 20 are themselves accepted. Anything beyond them is not moved to the limit,
// as speeds and tolerances are, but dropped for 1: "0.01" gives 1, not 0.05.
TEST_F(SettingsFolderTest, TheFieldOfViewRuleRoundTripsAndOnlyAGamesRuleIsRead) {
    const struct {
        const char* text;
        float loaded;
    } cases[] = {{"0.5625", 0.5625f},  {"1", 1.0f},    {"0.75", 0.75f}, {"0.05", kMinFovScale},
                 {"20", kMaxFovScale}, {"0.01", 1.0f}, {"21", 1.0f},    {"0", 1.0f},
                 {"-0.5", 1.0f},       {"nan", 1.0f},  {"inf", 1.0f},   {"wide", 1.0f}};
    for (const auto& c : cases) {
        OpenWith(std::string("[GENERAL]\r\nFovScale=") + c.text + "\r\n");
        LoadToolSettings(settingsFile, toolSettings, hotkeys, unknownHotkeyNames);
        EXPECT_EQ(toolSettings.fovScale, c.loaded) << c.text;
    }
    // A measured rule of an odd resolution is written with the digits it needs and read back.
    OpenWith("[GENERAL]\r\nShowScenePath=1\r\n");
    // 768 / 1366 is about 0.56222548. Six decimals would store 0.562225, off by about 5e-7 and
    // outside the 1e-7 allowed below; the seven digits written are off by only about 2e-8.
    toolSettings.fovScale = 768.0f / 1366.0f;
    SaveFovScale(settingsFile, toolSettings);
    EXPECT_EQ(ReadIni(), "[GENERAL]\r\nShowScenePath=1\r\nFovScale=0.5622255\r\n");
    settingsFile = OpenSettingsFile();
    // Clears the value left from the save, so that the comparison below can only pass on what was
    // read from the file.
    toolSettings.fovScale = 1.0f;
    LoadToolSettings(settingsFile, toolSettings, hotkeys, unknownHotkeyNames);
    EXPECT_NEAR(toolSettings.fovScale, 768.0f / 1366.0f, 1e-7f);
}

// Read as 0, such a value would keep every frame of a recording: each keeps its default instead,
// and says so once, naming the line.
TEST_F(SettingsFolderTest, ARecordingToleranceThatIsNoNumberKeepsItsDefaultAndIsLoggedOnce) {
    // Near misses as well as plain words: a decimal comma, hex, an exponent without digits, a lone
    // point and a number followed by text. The whole value has to be a number, so "0.5 units" is
    // not read as 0.5.
    const char* const notNumbers[] = {"abc", "", "0,5", "0x10", "nan", "-inf", "1e", ".", "0.5 units"};
    for (const char* text : notNumbers) {
        SCOPED_TRACE(text);
        // The log builds up over the rounds, so it is emptied before each one to let the counts
        // below apply to this text alone.
        platform::Sim().logLines.clear();
        OpenWith(std::string("[RECORDING]\r\nPositionTolerance=") + text + "\r\nAngleTolerance=" + text +
                 "\r\nFovTolerance=2\r\n");
        LoadToolSettings(settingsFile, toolSettings, hotkeys, unknownHotkeyNames);
        EXPECT_EQ(toolSettings.recordPosition, kDefaultRecordPosition);
        EXPECT_EQ(toolSettings.recordAngle, kDefaultRecordAngle);
        EXPECT_EQ(toolSettings.recordFov, 2.0f);
        EXPECT_EQ(testing::Logged("settings: [RECORDING] PositionTolerance="), 1);
        EXPECT_EQ(testing::Logged("settings: [RECORDING] AngleTolerance="), 1);
        // The shorter text matches a message about any key of the section. Two in total, one for
        // each bad line, leaves none for FovTolerance.
        EXPECT_EQ(testing::Logged("settings: [RECORDING]"), 2) << "nothing said of the good line";
    }
    // Numbers, however written, and a missing line, say nothing.
    platform::Sim().logLines.clear();
    // Spaces around the value, a leading plus sign and a point without digits on one side are all
    // accepted as parts of a number.
    OpenWith("[RECORDING]\r\nPositionTolerance= .25 \r\nAngleTolerance=+2.\r\n");
    LoadToolSettings(settingsFile, toolSettings, hotkeys, unknownHotkeyNames);
    EXPECT_EQ(toolSettings.recordPosition, 0.25f);
    EXPECT_EQ(toolSettings.recordAngle, 2.0f);
    EXPECT_EQ(toolSettings.recordFov, kDefaultRecordFov);
    EXPECT_EQ(testing::Logged("settings: [RECORDING]"), 0);
}

// These two options last only as long as the records. Both are set to the opposite of what fresh
// records hold, so a load that put them back to their starting values would fail here; the lines
// after ResetRecords confirm those starting values.
TEST_F(SettingsFolderTest, LoadLeavesTheUnstoredOptionsAlone) {
    OpenWith("[GENERAL]\nFovOverride=0\nIgnoreGamepad=1\n");
    toolSettings.fovOverride = false;
    toolSettings.ignoreGamepad = true;
    LoadToolSettings(settingsFile, toolSettings, hotkeys, unknownHotkeyNames);
    EXPECT_FALSE(toolSettings.fovOverride);
    EXPECT_TRUE(toolSettings.ignoreGamepad);
    ResetRecords();
    EXPECT_TRUE(toolSettings.fovOverride);
    EXPECT_FALSE(toolSettings.ignoreGamepad);
}

// Only the value of the one key changes. The neighbouring line keeps its exact bytes, including
// the missing space after its equals sign, because it is not rewritten.
TEST_F(SettingsFolderTest, MouseRotationIsSavedAsOneOrZero) {
    OpenWith("[GENERAL]\r\nUseMouseToRotate=1\r\nGamepadInvert=1\r\n");
    toolSettings.useMouseToRotate = false;
    SaveUseMouseToRotate(settingsFile, toolSettings);
    EXPECT_EQ(ReadIni(), "[GENERAL]\r\nUseMouseToRotate= 0\r\nGamepadInvert=1\r\n");
    toolSettings.useMouseToRotate = true;
    SaveUseMouseToRotate(settingsFile, toolSettings);
    EXPECT_EQ(ReadIni(), "[GENERAL]\r\nUseMouseToRotate= 1\r\nGamepadInvert=1\r\n");
}

// A write the file refuses is logged where it failed, once for each write, and changes nothing.
TEST_F(SettingsFolderTest, AFailedWriteIsLoggedOnceForEachWrite) {
    OpenWith("[GENERAL]\r\nUseMouseToRotate=1\r\n");
    // From here on the simulated platform refuses INI writes, until the flag is cleared below.
    platform::Sim().failWriteIniValue = true;
    toolSettings.useMouseToRotate = false;
    SaveUseMouseToRotate(settingsFile, toolSettings);
    EXPECT_EQ(testing::Logged("settings: could not write GENERAL UseMouseToRotate to " + settingsFile.path), 1);
    SetHotkey(settingsFile, hotkeys, unknownHotkeyNames, 0, 0x71);
    // This shorter text matches both failures, the option's and the hotkey's, so 2 means one
    // message for each.
    EXPECT_EQ(testing::Logged("settings: could not write "), 2);
    EXPECT_EQ(ReadIni(), "[GENERAL]\r\nUseMouseToRotate=1\r\n");

    platform::Sim().failWriteIniValue = false;
    SaveUseMouseToRotate(settingsFile, toolSettings);
    // The count stays at 2 because a write that succeeds logs nothing. The option is still false
    // in memory, so this save stores the 0 that was refused before. The refused hotkey does not
    // appear in the file: a later save of another value does not retry it.
    EXPECT_EQ(testing::Logged("settings: could not write "), 2);
    EXPECT_EQ(ReadIni(), "[GENERAL]\r\nUseMouseToRotate= 0\r\n");
}

// Starts without a file, so the first save has to create it along with its section.
TEST_F(SettingsFolderTest, CameraTabWritesReachTheirKeysAndReadBack) {
    settingsFile = OpenSettingsFile();
    toolSettings.moveSpeed = 12.5f;
    toolSettings.rotationSpeed = -2.0f;  // only the movement speed is clamped
    toolSettings.rollSpeed = 0.25f;
    toolSettings.fovSpeed = 30.0f;
    toolSettings.gamepadInvert = false;
    toolSettings.uiScale = 2.0f;
    // Each call writes one key, and new keys are added in the order of the calls, which the
    // expected text below depends on. A new section is set off by a blank line.
    for (CameraSetting setting : {CameraSetting::MoveSpeed, CameraSetting::RotationSpeed, CameraSetting::RollSpeed,
                                  CameraSetting::FovSpeed, CameraSetting::GamepadInvert})
        SaveCameraSetting(settingsFile, toolSettings, setting);
    SaveUseMouseToRotate(settingsFile, toolSettings);
    EXPECT_EQ(ReadIni(),
              "[CAMERA_SETTINGS]\r\nMoveSpeed= 12.500000\r\nRotationSpeed= -2.000000\r\nRollSpeed= 0.250000\r\n"
              "FovSpeed= 30.000000\r\n\r\n[GENERAL]\r\nGamepadInvert= 0\r\nUseMouseToRotate= 1\r\n");

    // Clears the saved values from memory so that they can only come back from the file. It clears
    // settingsFile too, which is why the file is opened again before the load.
    ResetRecords();
    settingsFile = OpenSettingsFile();
    LoadToolSettings(settingsFile, toolSettings, hotkeys, unknownHotkeyNames);
    EXPECT_EQ(toolSettings.moveSpeed, 12.5f);
    EXPECT_EQ(toolSettings.rotationSpeed, -2.0f);
    EXPECT_EQ(toolSettings.rollSpeed, 0.25f);
    EXPECT_EQ(toolSettings.fovSpeed, 30.0f);
    EXPECT_FALSE(toolSettings.gamepadInvert);
    EXPECT_TRUE(toolSettings.useMouseToRotate);
    EXPECT_EQ(toolSettings.uiScale, 1.0f) << "the UI scale is never written";
}

// For the movement speed, NaN and minus infinity are saved as 0 like any negative number. The
// other speeds differ: they may be negative, and NaN gives them the default of 10.
TEST_F(SettingsFolderTest, NegativeOrUndefinedMoveSpeedIsStoredAndWrittenAsZero) {
    for (float speed :
         {-3.0f, -0.0f, std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::infinity()}) {
        OpenWith("[CAMERA_SETTINGS]\r\nMoveSpeed=5\r\n");
        toolSettings.moveSpeed = speed;
        SaveCameraSetting(settingsFile, toolSettings, CameraSetting::MoveSpeed);
        EXPECT_EQ(toolSettings.moveSpeed, 0.0f) << speed;
        settingsFile = OpenSettingsFile();
        // The fallback of 99 tells a stored 0 from a missing line, which would come back as 99.
        // Opening the file again first makes this a check of what reached the disk.
        EXPECT_EQ(settingsFile.ReadFloat("CAMERA_SETTINGS", "MoveSpeed", 99.0f), 0.0f) << speed;
    }
}

// A speed near the float limit lets the camera overflow within seconds, and "inf" is what older
// builds wrote for a speed that was not a number: each speed is held to its range on the way in.
TEST_F(SettingsFolderTest, SpeedsAreHeldToTheirRangeAndTextThatIsNoNumberGivesTheDefault) {
    // MoveSpeed is held to 0 to 10000 and the other three to -1000 to 1000, so "-5" becomes 0 for
    // the first and stays -5 for the rest. "1e39" is too large for a float but is still a number,
    // so it goes to the upper limit, whereas a written "inf" or "nan", in any case and with a sign
    // or leading space, gives the default of 10. A plain word gives 0.
    struct Case {
        const char* text;
        float move;  // as MoveSpeed
        float turn;  // as RotationSpeed, RollSpeed and FovSpeed
    } cases[] = {
        {"12.5", 12.5f, 12.5f},      {"-5", 0.0f, -5.0f},       {"3e38", 10000.0f, 1000.0f},
        {"1e39", 10000.0f, 1000.0f}, {"-1e39", 0.0f, -1000.0f}, {"10000", 10000.0f, 1000.0f},
        {" inf", 10.0f, 10.0f},      {"-INF", 10.0f, 10.0f},    {"nan", 10.0f, 10.0f},
        {"+NaN(1)", 10.0f, 10.0f},   {"fast", 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string v = c.text;
        OpenWith("[CAMERA_SETTINGS]\nMoveSpeed=" + v + "\nRotationSpeed=" + v + "\nRollSpeed=" + v + "\nFovSpeed=" + v +
                 "\n");
        LoadToolSettings(settingsFile, toolSettings, hotkeys, unknownHotkeyNames);
        EXPECT_EQ(toolSettings.moveSpeed, c.move);
        EXPECT_EQ(toolSettings.rotationSpeed, c.turn);
        EXPECT_EQ(toolSettings.rollSpeed, c.turn);
        EXPECT_EQ(toolSettings.fovSpeed, c.turn);
    }
}

// Finite values go to the nearest limit, while infinity and NaN become the default of 10, as they
// do on loading. The record and the file are both checked, since a save corrects the two together.
TEST_F(SettingsFolderTest, SavedSpeedsAreHeldToTheSameRange) {
    settingsFile = OpenSettingsFile();
    toolSettings.moveSpeed = 3e38f;
    toolSettings.rotationSpeed = -3e38f;
    toolSettings.rollSpeed = std::numeric_limits<float>::infinity();
    toolSettings.fovSpeed = std::numeric_limits<float>::quiet_NaN();
    for (CameraSetting setting :
         {CameraSetting::MoveSpeed, CameraSetting::RotationSpeed, CameraSetting::RollSpeed, CameraSetting::FovSpeed})
        SaveCameraSetting(settingsFile, toolSettings, setting);
    EXPECT_EQ(toolSettings.moveSpeed, 10000.0f);
    EXPECT_EQ(toolSettings.rotationSpeed, -1000.0f);
    EXPECT_EQ(toolSettings.rollSpeed, 10.0f);
    EXPECT_EQ(toolSettings.fovSpeed, 10.0f);
    EXPECT_EQ(ReadIni(),
              "[CAMERA_SETTINGS]\r\nMoveSpeed= 10000.000000\r\nRotationSpeed= -1000.000000\r\n"
              "RollSpeed= 10.000000\r\nFovSpeed= 10.000000\r\n");
}

}  // namespace
}  // namespace pexaro
