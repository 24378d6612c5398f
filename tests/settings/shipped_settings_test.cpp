// The settings file that ships beside the DLL, read through the product's own parser: without it
// the tool has no hotkeys, so a typo there silently disables an action.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>

#include "platform/simulated/simulated_platform.h"
#include "settings/key_names.h"
#include "settings/settings_file.h"
#include "settings/tool_settings.h"
#include "settings_fixture.h"

namespace pexaro {
namespace {

// From CMake: __FILE__ is relative to the build folder when ccache rewrites paths under its base.
const std::filesystem::path kResources = PEXARO_RESOURCES_DIR;

// Unlike the scratch-folder fixture, this one opens the file in the resource folder itself, so a
// test that calls a save function here would write to the shipped file. Tests should only read.
class ShippedSettings : public ::testing::Test, protected testing::SettingsRecords {
  protected:
    void SetUp() override {
        // A fatal failure in SetUp makes gtest skip the test body, so a wrong resource folder is
        // reported as such and not as a long list of unbound hotkeys.
        ASSERT_TRUE(std::filesystem::exists(kResources / kSettingsFileName)) << kResources;
        platform::ResetSim();
        // Set after the simulator's reset and before OpenSettingsFile, which finds the INI file
        // through the module's folder.
        platform::Sim().modulePath = kResources.string() + "\\HalvexPexaro.asi";
        ResetRecords();
        settingsFile = OpenSettingsFile();
        LoadToolSettings(settingsFile, toolSettings, hotkeys, unknownHotkeyNames);
    }
    void TearDown() override {
        platform::ResetSim();
        ResetRecords();
    }
};

TEST_F(ShippedSettings, HoldsExactlyTheKnownKeysWithTheirDefaults) {
    std::map<std::string, std::set<std::string>> known = {
        {"CAMERA_SETTINGS", {"MoveSpeed", "RotationSpeed", "RollSpeed", "FovSpeed"}},
        {"GENERAL", {"UseMouseToRotate", "GamepadInvert", "UIScale", "ShowScenePath", "FovScale"}},
        {"RECORDING", {"PositionTolerance", "AngleTolerance", "FovTolerance", "ShowMark"}},
        {"HOTKEYS", {}},
    };
    // Taken from the product's table, so a binding added there fails this test until the shipped
    // file has a line for it.
    for (const HotkeyKey& key : kHotkeyKeys) known["HOTKEYS"].insert(key.name);
    // A set drops duplicates: two rows with the same name would leave it one short of the table.
    ASSERT_EQ(known["HOTKEYS"].size(), kHotkeyKeys.size()) << "every binding has a name of its own";

    ASSERT_EQ(settingsFile.sections.size(), known.size());
    for (const auto& [section, keys] : settingsFile.sections) {
        // Has to stop the test here, because known[section] below would quietly insert an empty
        // set for an unknown name.
        ASSERT_TRUE(known.count(section)) << "unknown section " << section;
        std::set<std::string> present;
        for (const auto& [key, value] : keys) {
            EXPECT_TRUE(known[section].count(key)) << "unknown key " << section << "/" << key;
            EXPECT_FALSE(value.empty()) << section << "/" << key;
            present.insert(key);
        }
        // The loop above catches keys too many; comparing the sets also catches keys that are
        // missing.
        EXPECT_EQ(present, known[section]) << section;
    }

    ExpectDefaultSettings();
}

// Each binding is written as a key name with its code in the comment, and is the layout that
// RESTORE DEFAULTS puts back.
TEST_F(ShippedSettings, BindsTheDefaultLayoutByNameWithTheCodeInAComment) {
    // Reads the raw text as well, since the loaded codes say nothing about how a line is spelled
    // or what its comment holds.
    std::ifstream in(kResources / kSettingsFileName, std::ios::binary);
    std::map<std::string, std::string> lines;
    bool inHotkeys = false;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line.front() == '[') inHotkeys = line == "[HOTKEYS]";
        const size_t equals = line.find('=');
        if (inHotkeys && !line.empty() && line.front() != ';' && equals != std::string::npos)
            lines[line.substr(0, equals)] = line.substr(equals + 1);
    }
    for (const HotkeyKey& key : kHotkeyKeys) {
        SCOPED_TRACE(key.name);
        EXPECT_EQ(hotkeys.*key.field, key.defaultCode);
        ASSERT_TRUE(lines.count(key.name));
        const std::string& value = lines[key.name];
        const size_t semicolon = value.find(';');
        ASSERT_NE(semicolon, std::string::npos);
        // A value such as "F2 ; 0x71" splits into the name "F2", once its trailing space is
        // trimmed, and the comment "; 0x71".
        std::string name = value.substr(0, semicolon);
        while (!name.empty() && name.back() == ' ') name.pop_back();
        EXPECT_STREQ(KeyNameOf(key.defaultCode), name.c_str());
        char code[8];
        std::snprintf(code, sizeof code, "0x%02X", static_cast<unsigned>(key.defaultCode));
        EXPECT_EQ(value.substr(semicolon), std::string("; ") + code);
    }
}

// An unbound action has code 0 and so fails the lower bound.
TEST_F(ShippedSettings, EveryActionHasItsOwnUsableKey) {
    constexpr int32_t kF10 = 0x79;
    const std::set<int32_t> altKeys = {0x12, 0xA4, 0xA5};  // arrive as system keys, like F10
    std::map<int32_t, std::string> owner;
    for (const HotkeyKey& key : kHotkeyKeys) {
        const int32_t code = hotkeys.*key.field;
        EXPECT_GE(code, 1) << key.name;
        EXPECT_LE(code, 254) << key.name;
        EXPECT_NE(code, kF10) << key.name;
        EXPECT_FALSE(altKeys.count(code)) << key.name;
        // emplace keeps the first owner when the code is already taken, so the message can name
        // both actions.
        const auto [it, fresh] = owner.emplace(code, key.name);
        EXPECT_TRUE(fresh) << key.name << " shares its key with " << it->second;
    }
}

}  // namespace
}  // namespace pexaro
