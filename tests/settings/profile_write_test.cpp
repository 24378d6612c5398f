// The simulated profile write must edit a file the way Windows does, or the round-trip tests of
// the settings prove nothing.
#include <gtest/gtest.h>

#include <optional>

#include "settings_fixture.h"

namespace pexaro {
namespace {

using testing::SettingsFolderTest;

struct ProfileCase {
    const char* name;
    std::optional<std::string> before;  // no file when empty
    const char* section;
    const char* key;
    const char* value;
    const char* after;
};

TEST_F(SettingsFolderTest, ProfileWriteEditsTheFileLikeWindows) {
    const ProfileCase cases[] = {
        {"creates a missing file", std::nullopt, "S", "k", "v", "[S]\r\nk=v\r\n"},
        {"replaces in place, any case", "[s]\r\nKEY=1\r\nJ=2\r\n", "S", "key", " 9", "[s]\r\nKEY= 9\r\nJ=2\r\n"},
        {"drops blanks and comment of the old line", "[A]\r\n  Key = old ; c\r\n", "A", "key", " 1",
         "[A]\r\nKey= 1\r\n"},
        {"keeps the file's own line ends", "[A]\nx=1\ny=2\n", "A", "y", "5", "[A]\nx=1\ny=5\n"},
        {"adds a key after the section's last line", "[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n", "A", "z", "3",
         "[A]\r\nx=1\r\nz=3\r\n\r\n[B]\r\ny=2\r\n"},
        {"adds a key under a bare header at the end", "[A]", "A", "k", "v", "[A]\r\nk=v\r\n"},
        {"adds a key after a last line without line end", "[A]\r\nx=1", "A", "k", "v", "[A]\r\nx=1\r\nk=v\r\n"},
        {"adds a missing section at the end", "[A]\r\nx=1", "B", "y", "2", "[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n"},
        {"a key of another section is not it", "[A]\r\nk=1\r\n[B]\r\n", "B", "k", "2", "[A]\r\nk=1\r\n[B]\r\nk=2\r\n"},
        {"only the first matching section is used", "[A]\r\nx=1\r\n[a]\r\ny=2\r\n", "A", "y", "5",
         "[A]\r\nx=1\r\ny=5\r\n[a]\r\ny=2\r\n"},
        {"a comment is not a key", "[A]\r\n;x=1\r\n", "A", "x", "2", "[A]\r\n;x=1\r\nx=2\r\n"},
        {"a leading byte-order mark is not part of the header", "\xEF\xBB\xBF[A]\r\nx=1\r\n", "a", "x", "7",
         "\xEF\xBB\xBF[A]\r\nx=7\r\n"},
        {"lines before any header are no section", "x=1\r\n", "A", "x", "2", "x=1\r\n\r\n[A]\r\nx=2\r\n"},
    };
    for (const ProfileCase& c : cases) {
        std::filesystem::remove(IniPath());
        if (c.before) WriteIni(*c.before);
        EXPECT_TRUE(
            platform::WriteIniValue(c.section, c.key, c.value, (folder.string() + "\\HalvexPexaro.ini").c_str()))
            << c.name;
        EXPECT_EQ(ReadIni(), c.after) << c.name;
    }
}

TEST_F(SettingsFolderTest, ProfileWriteIgnoresNullArguments) {
    WriteIni("[A]\r\nx=1\r\n");
    const std::string path = folder.string() + "\\HalvexPexaro.ini";
    EXPECT_FALSE(platform::WriteIniValue("A", nullptr, "2", path.c_str()));
    EXPECT_FALSE(platform::WriteIniValue("A", "x", nullptr, path.c_str()));
    EXPECT_FALSE(platform::WriteIniValue(nullptr, "x", "2", path.c_str()));
    EXPECT_EQ(ReadIni(), "[A]\r\nx=1\r\n");
}

}  // namespace
}  // namespace pexaro
