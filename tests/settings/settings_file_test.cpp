#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "settings_fixture.h"

namespace pexaro {
namespace {

using testing::SettingsFolderTest;

constexpr const char* kMissing = "<missing>";

SettingsFile Parsed(std::string_view text) {
    SettingsFile file;
    file.Parse(text);
    return file;
}

// --- parsing ---------------------------------------------------------------------------------

struct LookupCase {
    const char* text;
    const char* section;
    const char* key;
    const char* expected;  // kMissing when the look-up must give its default
};

TEST(SettingsParse, LinesBecomeSectionsAndKeys) {
    const LookupCase cases[] = {
        {"[S]\nMoveSpeed = 12 ; fast", "S", "MoveSpeed", "12"},
        {"[S]\nPath=C:\\dir //note", "S", "Path", "C:\\dir"},
        {"[S]\nK=a //b //c", "S", "K", "a //b"},
        {"[S]\nK=a//b", "S", "K", "a//b"},  // a comment needs the blank before "//"
        {"[S]\nK=;all comment", "S", "K", ""},
        {"[S]\nK=a=b=c", "S", "K", "a=b=c"},
        {"[S]\n  Two Words   =   v  w  \t", "S", "Two Words", "v  w"},
        {"[ CAMERA_SETTINGS ]\nMoveSpeed=1", "camera_settings", "MoveSpeed", "1"},
        {"[ CAMERA_SETTINGS ]\nMoveSpeed=1", "CAMERA_SETTINGS", "movespeed", kMissing},
        {"[S]\nToggleUI=112\nToggleUI=113", "S", "ToggleUI", "112"},
        {"[GENERAL]\nA=1\nB=2\n[OTHER]\nA=9\n[GENERAL]\nA=3\nC=4", "GENERAL", "A", "1"},
        {"[GENERAL]\nA=1\nB=2\n[OTHER]\nA=9\n[GENERAL]\nA=3\nC=4", "GENERAL", "C", "4"},
        {"[S]\nFlag", "S", "Flag", ""},
        {"\xEF\xBB\xBF[S]\nK=1", "S", "K", "1"},
        {"\xEF\xBB\xBF\xEF\xBB\xBF  [S]\nK=1", "S", "K", "1"},
        {"Early=1\n[S]\nK=2", "", "Early", "1"},
        {"Early=1\n[S]\nK=2", "S", "Early", kMissing},
        {"[]\nK=1", "", "K", "1"},
        {"[S]\n[]\nK=1", "S", "K", kMissing},
        {"[S\nK=1", "", "[S", ""},  // not a header: a key without '='
        {"[S]\n=5", "S", "", "5"},
        {"[S]\nK=1\n\n   \n\t\nL=2\n", "S", "L", "2"},
        {"[S]\nK=\xA0v\xA0", "S", "K", "\xA0v\xA0"},  // high bytes are never whitespace
        {"[S]\nK=\vv\f", "S", "K", "v"},
    };
    for (const LookupCase& c : cases) {
        const SettingsFile file = Parsed(c.text);
        EXPECT_EQ(file.Lookup(c.section, c.key, kMissing), c.expected)
            << "text: " << c.text << " section: " << c.section << " key: " << c.key;
    }
}

TEST(SettingsParse, SectionsDifferingInCaseStaySeparateAndTheFirstInByteOrderAnswers) {
    const SettingsFile file = Parsed("[General]\nOnlyMixed=1\n[GENERAL]\nOnlyUpper=2\n");
    ASSERT_EQ(file.sections.size(), 2u);
    // "GENERAL" sorts before "General" ('E' < 'e'): every spelling of the name finds it alone.
    EXPECT_EQ(file.Lookup("general", "OnlyUpper", kMissing), "2");
    EXPECT_EQ(file.Lookup("General", "OnlyMixed", kMissing), kMissing);
}

TEST(SettingsParse, LinesEndingInCarriageReturnAloneAreOneLine) {
    SettingsFile file;
    file.Parse(TextModeContent("[A]\rK=1\rL=2\r"));
    EXPECT_EQ(file.Lookup("A", "K", kMissing), kMissing);
    ASSERT_EQ(file.sections.size(), 1u);
    EXPECT_EQ(file.Lookup("", "[A]\rK", kMissing), "1\rL=2");
}

TEST(SettingsParse, NulBytesAreOrdinaryCharacters) {
    using namespace std::string_literals;
    const SettingsFile file = Parsed("[S]\nK\0X=1\nV=7\0junk\n"s);
    EXPECT_EQ(file.Lookup("S", "K\0X"s, kMissing), "1");
    EXPECT_EQ(file.Lookup("S", "K", kMissing), kMissing);
    EXPECT_EQ(file.ReadInteger("S", "V", 0), 7);
}

TEST(SettingsParse, ByteOrderIsUnsignedBytesThenLength) {
    const ByteLess less;
    EXPECT_TRUE(less("ab", "abc"));
    EXPECT_FALSE(less("abc", "ab"));
    EXPECT_TRUE(less("Z", "a"));
    EXPECT_TRUE(less("z", "\x80"));
    EXPECT_TRUE(less("", "\x01"));
    EXPECT_FALSE(less("same", "same"));
}

TEST(SettingsParse, TrimTextDropsEveryLeadingByteOrderMarkWhateverTheFlags) {
    EXPECT_EQ(TrimText("\xEF\xBB\xBF\xEF\xBB\xBF x ", false, false), " x ");
    EXPECT_EQ(TrimText(" \xEF\xBB\xBFx", true, true), "\xEF\xBB\xBFx");  // a mark after blanks stays
    EXPECT_EQ(TrimText("\xEF\xBB", true, true), "\xEF\xBB");
    EXPECT_EQ(TrimText("\t\n\v\f\r x \t\n\v\f\r", true, false), "x \t\n\v\f\r");
    EXPECT_EQ(TrimText("\t\n\v\f\r x \t\n\v\f\r", false, true), "\t\n\v\f\r x");
}

TEST(SettingsParse, TextModeTranslationIsTheSameOnEveryBuild) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"a\r\nb\r\n", "a\nb\n"},
        {"a\rb", "a\rb"},
        {"a\r\r\nb", "a\r\nb"},
        {"a\x1A"
         "b\r\nc",
         "a"},
        {"\x1A", ""},
        {"end\r", "end\r"},
    };
    for (const auto& [raw, text] : cases) EXPECT_EQ(TextModeContent(raw), text) << raw;
}

// --- typed look-ups ----------------------------------------------------------------------------

TEST(SettingsRead, IntegersFollowStrtolWithThirtyTwoBitSaturation) {
    const std::pair<const char*, int32_t> cases[] = {
        {"12abc", 12},
        {"1.9", 1},
        {"0x1B", 27},
        {"0X1b", 27},
        {"1B", 1},
        {"-5", -5},
        {"+7", 7},
        {"007", 7},
        {"abc", 0},
        {"", 0},
        {"0x", 0},
        {"0xg", 0},
        {"-0x10", 0},  // only a leading "0x" selects base 16
        {"2147483647", INT32_MAX},
        {"2147483648", INT32_MAX},
        {"99999999999999999999999999", INT32_MAX},
        {"-2147483648", INT32_MIN},
        {"-2147483649", INT32_MIN},
        {"-99999999999999999999999999", INT32_MIN},
        {"0x7FFFFFFF", INT32_MAX},
        {"0x80000000", INT32_MAX},
        {"0xFFFFFFFFFFFFFFFFFFFF", INT32_MAX},
    };
    for (const auto& [value, expected] : cases) {
        const SettingsFile file = Parsed(std::string("[S]\nK=") + value);
        EXPECT_EQ(file.ReadInteger("S", "K", 555), expected) << value;
    }
}

TEST(SettingsRead, MissingIntegerGivesItsDefault) {
    const SettingsFile file = Parsed("[S]\nK=1");
    for (int32_t value : {0, -42, 1234, INT32_MIN, INT32_MAX}) {
        EXPECT_EQ(file.ReadInteger("S", "Other", value), value);
        EXPECT_EQ(file.ReadInteger("T", "K", value), value);
    }
}

TEST(SettingsRead, FloatsFollowAtofOverPlainDecimalText) {
    const std::pair<const char*, float> cases[] = {
        {"12.5", 12.5f},
        {"12.500000", 12.5f},
        {"fast", 0.0f},
        {"", 0.0f},
        {"1e3", 1000.0f},
        {"2.5E-1x", 0.25f},
        {"1.5e", 1.5f},
        {"1.5e+", 1.5f},
        {"-.5", -0.5f},
        {"+5.", 5.0f},
        {".", 0.0f},
        {"1,5", 1.0f},
        {"1.2.3", 1.2f},
        {"0.1", 0.1f},
        {"inf", 0.0f},
        {"nan", 0.0f},
        {"0x10", 0.0f},  // C libraries disagree on hex floats: never a number here
        {"1e39", FLT_MAX},
        {"-1e400", -FLT_MAX},
        {"0.00000000000000000000001e400", FLT_MAX},
        {"1e-400", 0.0f},
        {"100000000000000000000000000000e-450", 0.0f},
        {"1e99999999999999999999", FLT_MAX},
    };
    for (const auto& [value, expected] : cases) {
        const SettingsFile file = Parsed(std::string("[S]\nK=") + value);
        const float read = file.ReadFloat("S", "K", 10.0f);
        EXPECT_FLOAT_EQ(read, expected) << value;
        EXPECT_TRUE(std::isfinite(read)) << value;
    }
}

TEST(SettingsRead, MissingFloatGivesItsDefaultAsSixDecimals) {
    const SettingsFile file = Parsed("");
    EXPECT_EQ(file.ReadFloat("S", "K", 10.0f), 10.0f);
    EXPECT_EQ(file.ReadFloat("S", "K", -2.5f), -2.5f);
    EXPECT_FLOAT_EQ(file.ReadFloat("S", "K", 0.1234567f), 0.123457f);
}

// --- path resolution ----------------------------------------------------------------------------

TEST(SettingsOpen, PathIsResolvedNextToTheModule) {
    struct Case {
        const char* modulePath;
        const char* name;
        const char* expected;
    };
    const Case cases[] = {
        {"C:\\Games\\Host\\scripts\\HalvexPexaro.asi", "HalvexPexaro.ini",
         "C:\\Games\\Host\\scripts\\HalvexPexaro.ini"},
        {"C:\\Games\\Host\\scripts\\HalvexPexaro.asi", "D:\\elsewhere\\x.ini", "D:\\elsewhere\\x.ini"},
        {"C:\\Games\\Host\\scripts\\HalvexPexaro.asi", "sub\\x.ini", "C:\\Games\\Host\\scripts\\sub\\x.ini"},
        {"HalvexPexaro.asi", "HalvexPexaro.ini", "HalvexPexaro.ini"},
        {"C:\\Games\\Host\\scripts\\HalvexPexaro.asi", "", "C:\\Games\\Host\\scripts\\HalvexPexaro.ini"},
        {"C:\\Games\\NoExtension", "", "C:\\Games\\NoExtension.ini"},
    };
    for (const Case& c : cases) {
        platform::ResetSim();
        platform::Sim().modulePath = c.modulePath;
        SettingsFile file;
        file.Open(c.name);
        EXPECT_EQ(file.path, c.expected) << c.modulePath << " + " << c.name;
    }
    platform::ResetSim();
}

// --- reading real files -------------------------------------------------------------------------

// How many log lines report that the settings file at `path` could not be read.
size_t UnreadableReports(const std::string& path) {
    const std::string prefix = "settings: cannot read " + path + " (";
    size_t count = 0;
    for (const std::string& line : platform::Sim().logLines) count += line.rfind(prefix, 0) == 0;
    return count;
}

TEST_F(SettingsFolderTest, OpenReadsTheFileBesideTheModule) {
    OpenWith("[HOTKEYS]\r\nToggleUI=0x70\r\n");
    EXPECT_EQ(settingsFile.path, folder.string() + "\\HalvexPexaro.ini");
    EXPECT_EQ(settingsFile.ReadInteger("HOTKEYS", "ToggleUI", 0), 0x70);
}

TEST_F(SettingsFolderTest, CtrlZEndsTheFileAndCarriageReturnLineFeedsAreLineEnds) {
    OpenWith("[A]\r\nK=1\r\nL=x\r\r\n\x1AM=2\r\n");
    EXPECT_EQ(settingsFile.Lookup("A", "K", kMissing), "1");
    EXPECT_EQ(settingsFile.Lookup("A", "L", kMissing), "x");
    EXPECT_EQ(settingsFile.Lookup("A", "M", kMissing), kMissing);
}

TEST_F(SettingsFolderTest, OpenAgainStartsFromAnEmptyMap) {
    OpenWith("[A]\nK=1\n");
    OpenWith("[B]\nL=2\n");
    EXPECT_EQ(settingsFile.Lookup("A", "K", kMissing), kMissing);
    EXPECT_EQ(settingsFile.Lookup("B", "L", kMissing), "2");
}

TEST_F(SettingsFolderTest, MissingOrUnreadableFileLeavesEveryLookupAtItsDefault) {
    settingsFile = OpenSettingsFile();  // no file at all
    EXPECT_TRUE(settingsFile.sections.empty());
    EXPECT_EQ(settingsFile.ReadInteger("HOTKEYS", "ToggleUI", 3), 3);
    EXPECT_EQ(UnreadableReports(settingsFile.path), 1u) << "the player learns why the hotkeys are the defaults";

    std::filesystem::create_directory(IniPath());  // a folder where the file should be
    settingsFile = OpenSettingsFile();
    EXPECT_TRUE(settingsFile.sections.empty());
    EXPECT_EQ(settingsFile.ReadFloat("CAMERA_SETTINGS", "MoveSpeed", 10.0f), 10.0f);
    EXPECT_EQ(UnreadableReports(settingsFile.path), 2u);
}

TEST_F(SettingsFolderTest, EmptyOrMarkOnlyFilesHoldNothing) {
    for (std::string_view bytes : {std::string_view(""), std::string_view("\xEF\xBB\xBF"),
                                   std::string_view("\xEF\xBB\xBF\r\n"), std::string_view("\x1A[A]\nK=1")}) {
        OpenWith(bytes);
        EXPECT_TRUE(settingsFile.sections.empty()) << bytes;
    }
}

TEST_F(SettingsFolderTest, BinaryFileParsesWithoutHarmAndGivesDefaults) {
    std::string bytes;
    uint32_t state = 12345;
    for (int i = 0; i < 200000; ++i) {
        state = state * 1664525u + 1013904223u;
        bytes.push_back(static_cast<char>(state >> 24));
    }
    OpenWith(bytes);
    EXPECT_EQ(settingsFile.ReadInteger("HOTKEYS", "ToggleUI", -1), -1);
    EXPECT_EQ(settingsFile.ReadFloat("GENERAL", "UIScale", 1.0f), 1.0f);
}

TEST_F(SettingsFolderTest, LongLinesAreReadWhole) {
    const std::string longValue(500000, 'v');
    OpenWith("[A]\nLong=" + longValue + "\nAfter=5\n" + std::string(300000, ' ') + "Padded=6");
    EXPECT_EQ(settingsFile.Lookup("A", "Long", kMissing), longValue);
    EXPECT_EQ(settingsFile.ReadInteger("A", "After", 0), 5);
    EXPECT_EQ(settingsFile.ReadInteger("A", "Padded", 0), 6);
}

TEST_F(SettingsFolderTest, FileBeyondTheSizeLimitIsIgnoredWhole) {
    const std::string head = "[HOTKEYS]\nToggleUI=112\n";
    std::string atLimit = head + std::string(kSettingsFileMaxBytes - head.size(), '\n');
    OpenWith(atLimit);
    EXPECT_EQ(settingsFile.ReadInteger("HOTKEYS", "ToggleUI", 0), 112);
    EXPECT_EQ(UnreadableReports(settingsFile.path), 0u);

    OpenWith(atLimit + "\n");
    EXPECT_TRUE(settingsFile.sections.empty());
    EXPECT_EQ(settingsFile.ReadInteger("HOTKEYS", "ToggleUI", 0), 0);
    EXPECT_EQ(UnreadableReports(settingsFile.path), 1u);
}

// The text as a UTF-16 file with its byte-order mark, as Notepad saves "Unicode" files.
std::string Utf16File(std::u16string_view text, bool bigEndian) {
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (char16_t unit : text) {
        const char lo = static_cast<char>(unit & 0xFF), hi = static_cast<char>(unit >> 8);
        bytes += bigEndian ? hi : lo;
        bytes += bigEndian ? lo : hi;
    }
    return bytes;
}

TEST_F(SettingsFolderTest, Utf16FilesWithAByteOrderMarkReadAsTheirText) {
    const std::u16string text =
        u"; \u0433\u043E\u0440\u044F\u0447\u0438\u0435 \U0001F697\r\n[HOTKEYS]\r\n"
        u"ToggleUI=0x74\r\nToggleCamera=117 ; F6\r\n[GENERAL]\r\nUIScale=1.5";
    for (bool bigEndian : {false, true}) {
        SCOPED_TRACE(bigEndian ? "big-endian" : "little-endian");
        OpenWith(Utf16File(text, bigEndian));
        EXPECT_EQ(settingsFile.ReadInteger("HOTKEYS", "ToggleUI", 0), 0x74);
        EXPECT_EQ(settingsFile.ReadInteger("HOTKEYS", "ToggleCamera", 0), 117);
        EXPECT_EQ(settingsFile.ReadFloat("GENERAL", "UIScale", 0.0f), 1.5f);

        // A value written back goes in as UTF-16 too, and the comment's letters survive.
        settingsFile.WriteInteger("HOTKEYS", "ToggleUI", 0x70);
        std::u16string expected = text;
        expected.replace(expected.find(u"ToggleUI=0x74"), 13, u"ToggleUI= 112");
        EXPECT_EQ(ReadIni(), Utf16File(expected, bigEndian));
        settingsFile = OpenSettingsFile();
        EXPECT_EQ(settingsFile.ReadInteger("HOTKEYS", "ToggleUI", 0), 0x70);
    }

    // Bytes after the mark that are no text (an unpaired surrogate, an odd last byte) do not
    // stop the rest from reading.
    OpenWith(Utf16File(u"[A]\nK=1\n", false) + std::string("\x00\xD8", 2) + Utf16File(u"L=2\n", false).substr(2) +
             "\x41");
    EXPECT_EQ(settingsFile.ReadInteger("A", "K", 0), 1);
    EXPECT_EQ(settingsFile.Lookup("A", "\xEF\xBF\xBDL", kMissing), "2") << "U+FFFD stands for the surrogate";
}

TEST_F(SettingsFolderTest, GameFolderWithANonAsciiNameIsFound) {
    const std::filesystem::path game = folder / "\xD0\x98\xD0\xB3\xD1\x80\xD0\xB0";  // "Игра"
    std::filesystem::create_directory(game);
    std::ofstream(game / kSettingsFileName, std::ios::binary) << "[HOTKEYS]\r\nToggleUI=0x74\r\n";
    platform::Sim().modulePath = game.string() + "\\HalvexPexaro.asi";
    settingsFile = OpenSettingsFile();
    EXPECT_EQ(settingsFile.ReadInteger("HOTKEYS", "ToggleUI", 0), 0x74);
    settingsFile.WriteInteger("HOTKEYS", "ToggleUI", 0x70);
    settingsFile = OpenSettingsFile();
    EXPECT_EQ(settingsFile.ReadInteger("HOTKEYS", "ToggleUI", 0), 0x70);
}

// --- writing ------------------------------------------------------------------------------------

TEST_F(SettingsFolderTest, WrittenValuesReadBackAtTheNextStart) {
    settingsFile = OpenSettingsFile();  // no file yet: the first write creates it
    settingsFile.WriteFloat("CAMERA_SETTINGS", "MoveSpeed", 12.5f);
    settingsFile.WriteInteger("GENERAL", "UseMouseToRotate", 0);
    settingsFile.WriteInteger("HOTKEYS", "ToggleUI", -7);
    EXPECT_TRUE(settingsFile.sections.empty()) << "writes never touch the loaded map";
    EXPECT_EQ(ReadIni(),
              "[CAMERA_SETTINGS]\r\nMoveSpeed= 12.500000\r\n\r\n"
              "[GENERAL]\r\nUseMouseToRotate= 0\r\n\r\n"
              "[HOTKEYS]\r\nToggleUI= -7\r\n");

    settingsFile = OpenSettingsFile();
    EXPECT_EQ(settingsFile.Lookup("CAMERA_SETTINGS", "MoveSpeed", kMissing), "12.500000");
    EXPECT_EQ(settingsFile.ReadFloat("CAMERA_SETTINGS", "MoveSpeed", 0.0f), 12.5f);
    EXPECT_EQ(settingsFile.ReadInteger("GENERAL", "UseMouseToRotate", 1), 0);
    EXPECT_EQ(settingsFile.ReadInteger("HOTKEYS", "ToggleUI", 0), -7);
}

TEST_F(SettingsFolderTest, WriteReplacesTheExistingLineWhateverItsCase) {
    OpenWith("; options\r\n[camera_settings]\r\nmovespeed = 3 ; slow\r\nRollSpeed=4\r\n");
    settingsFile.WriteFloat("CAMERA_SETTINGS", "MoveSpeed", -1.25f);
    EXPECT_EQ(ReadIni(), "; options\r\n[camera_settings]\r\nmovespeed= -1.250000\r\nRollSpeed=4\r\n");
    EXPECT_EQ(settingsFile.ReadFloat("CAMERA_SETTINGS", "movespeed", 0.0f), 3.0f) << "the map stays as loaded";

    // The write found the line whatever its case; reading keys stays case-sensitive.
    settingsFile = OpenSettingsFile();
    EXPECT_EQ(settingsFile.ReadFloat("CAMERA_SETTINGS", "movespeed", 0.0f), -1.25f);
    EXPECT_EQ(settingsFile.Lookup("CAMERA_SETTINGS", "MoveSpeed", kMissing), kMissing);
    EXPECT_EQ(settingsFile.ReadFloat("CAMERA_SETTINGS", "RollSpeed", 0.0f), 4.0f);
}

TEST_F(SettingsFolderTest, ExtremeValuesSurviveTheRoundTrip) {
    settingsFile = OpenSettingsFile();
    settingsFile.WriteInteger("S", "Min", INT32_MIN);
    settingsFile.WriteInteger("S", "Max", INT32_MAX);
    settingsFile.WriteFloat("S", "Big", FLT_MAX);
    settingsFile.WriteFloat("S", "Small", -FLT_MAX);
    settingsFile = OpenSettingsFile();
    EXPECT_EQ(settingsFile.ReadInteger("S", "Min", 0), INT32_MIN);
    EXPECT_EQ(settingsFile.ReadInteger("S", "Max", 0), INT32_MAX);
    EXPECT_EQ(settingsFile.ReadFloat("S", "Big", 0.0f), FLT_MAX);
    EXPECT_EQ(settingsFile.ReadFloat("S", "Small", 0.0f), -FLT_MAX);
}

TEST_F(SettingsFolderTest, NothingIsWrittenBeforeAPathIsKnown) {
    settingsFile.WriteInteger("S", "K", 1);  // never opened: no path
    settingsFile.WriteFloat("S", "K", 1.0f);
    EXPECT_FALSE(std::filesystem::exists(IniPath()));
    EXPECT_TRUE(std::filesystem::is_empty(folder));
}

}  // namespace
}  // namespace pexaro
