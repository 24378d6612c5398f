#include "platform/log.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/simulated/simulated_platform.h"

namespace pexaro {
namespace {

class LogFile : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "pexaro-log-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        path = (folder / "Pexaro.log").string();
        previous = (folder / "Pexaro.log.1").string();
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    static std::string Read(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::filesystem::path folder;
    std::string path, previous;
};

// A detour that throws every frame logs the first exception at each site and no more.
TEST(SwallowedException, IsLoggedOncePerSite) {
    platform::ResetSim();
    std::atomic_flag endScene, windowProc;
    for (int frame = 0; frame < 3; ++frame) LogSwallowedException(endScene, "EndScene detour");
    LogSwallowedException(windowProc, "window procedure");
    ASSERT_EQ(platform::Sim().logLines.size(), 2u);
    EXPECT_EQ(platform::Sim().logLines[0].rfind("EndScene detour: stopped by an error", 0), 0u);
    EXPECT_EQ(platform::Sim().logLines[1].rfind("window procedure: stopped by an error", 0), 0u);
    platform::ResetSim();
}

TEST_F(LogFile, EachRunStartsAFreshFileAndKeepsOnlyThePreviousOne) {
    EXPECT_TRUE(AppendLogLine(path, previous, "run 1 a", true));
    EXPECT_TRUE(AppendLogLine(path, previous, "run 1 b", false));
    EXPECT_EQ(Read(path), "run 1 a\r\nrun 1 b\r\n");
    EXPECT_FALSE(std::filesystem::exists(previous));

    EXPECT_TRUE(AppendLogLine(path, previous, "run 2", true));
    EXPECT_EQ(Read(path), "run 2\r\n");
    EXPECT_EQ(Read(previous), "run 1 a\r\nrun 1 b\r\n");

    EXPECT_TRUE(AppendLogLine(path, previous, "run 3", true));
    EXPECT_EQ(Read(previous), "run 2\r\n");  // run 1 is gone
}

TEST_F(LogFile, StopsAtTheCapWithOneClosingLine) {
    const std::string line(kLogMaxLineBytes, 'x');
    ASSERT_TRUE(AppendLogLine(path, previous, "first", true));
    int written = 1;
    while (AppendLogLine(path, previous, line, false)) ++written;
    const std::string content = Read(path);
    EXPECT_LE(content.size(), kLogMaxBytes);
    EXPECT_GT(content.size(), kLogMaxBytes - 2 * (kLogMaxLineBytes + 2));
    const std::string closing = std::string(kLogFullLine) + "\r\n";
    ASSERT_GE(content.size(), closing.size());
    EXPECT_EQ(content.substr(content.size() - closing.size()), closing);

    // Later lines, short or long, change nothing.
    EXPECT_FALSE(AppendLogLine(path, previous, "short", false));
    EXPECT_FALSE(AppendLogLine(path, previous, line, false));
    EXPECT_EQ(Read(path), content);
    EXPECT_GT(written, 100);
}

TEST_F(LogFile, LongLinesAreCutAndUnwritableFilesReportFailure) {
    ASSERT_TRUE(AppendLogLine(path, previous, std::string(2000, 'y'), true));
    EXPECT_EQ(Read(path), std::string(kLogMaxLineBytes, 'y') + "\r\n");
    const std::string inMissingFolder = (folder / "missing" / "Pexaro.log").string();
    EXPECT_FALSE(AppendLogLine(inMissingFolder, inMissingFolder + ".1", "lost", true));
}

TEST(Log, FormatsOneLineForThePlatform) {
    platform::ResetSim();
    Log("hook %s: %d", "EndScene", 7);
    Log("%s", std::string(600, 'z').c_str());
    ASSERT_EQ(platform::Sim().logLines.size(), 2u);
    EXPECT_EQ(platform::Sim().logLines[0], "hook EndScene: 7");
    EXPECT_EQ(platform::Sim().logLines[1], std::string(kLogMaxLineBytes, 'z'));
}

}  // namespace
}  // namespace pexaro
