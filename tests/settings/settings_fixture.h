// A scratch folder that stands in for the game's scripts folder: the simulated DLL lives there,
// so the settings file resolves to <folder>/HalvexPexaro.ini.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "platform/simulated/simulated_platform.h"
#include "settings/settings_file.h"
#include "settings/tool_settings.h"

namespace pexaro::testing {

// The settings layer's records, the tests' own: the settings tests link no layer above theirs,
// so they hand these to the steps as the app hands its tool state's.
struct SettingsRecords {
    SettingsFile settingsFile;
    ToolSettings toolSettings;
    HotkeyBindings hotkeys;
    UnknownHotkeyNames unknownHotkeyNames;

    void ResetRecords() { *this = SettingsRecords{}; }
    // The speeds and options a missing file gives, which the shipped file also holds.
    void ExpectDefaultSettings() const;
};

inline void SettingsRecords::ExpectDefaultSettings() const {
    EXPECT_EQ(toolSettings.moveSpeed, 10.0f);
    EXPECT_EQ(toolSettings.rotationSpeed, 10.0f);
    EXPECT_EQ(toolSettings.rollSpeed, 10.0f);
    EXPECT_EQ(toolSettings.fovSpeed, 10.0f);
    EXPECT_TRUE(toolSettings.useMouseToRotate);
    EXPECT_TRUE(toolSettings.gamepadInvert);
    EXPECT_EQ(toolSettings.uiScale, 1.0f);
    EXPECT_TRUE(toolSettings.showScenePath);
    EXPECT_EQ(toolSettings.recordPosition, kDefaultRecordPosition);
    EXPECT_EQ(toolSettings.recordAngle, kDefaultRecordAngle);
    EXPECT_EQ(toolSettings.recordFov, kDefaultRecordFov);
    EXPECT_EQ(toolSettings.fovScale, 1.0f) << "the game's angle taken as the vertical one";
    EXPECT_TRUE(toolSettings.showRecordingMark);
}

class SettingsFolderTest : public ::testing::Test, protected SettingsRecords {
  protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "pexaro-settings-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        ResetAll();
        platform::Sim().modulePath = folder.string() + "\\HalvexPexaro.asi";
    }
    void TearDown() override {
        ResetAll();
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    void ResetAll() {
        platform::ResetSim();
        ResetRecords();
    }

    std::filesystem::path IniPath() const { return folder / kSettingsFileName; }
    void WriteIni(std::string_view bytes) const {
        std::ofstream(IniPath(), std::ios::binary | std::ios::trunc).write(bytes.data(), bytes.size());
    }
    std::string ReadIni() const {
        std::ifstream in(IniPath(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Writes the file, then opens it the way the product does at load.
    void OpenWith(std::string_view bytes) {
        WriteIni(bytes);
        settingsFile = OpenSettingsFile();
    }

    std::filesystem::path folder;
};

}  // namespace pexaro::testing
