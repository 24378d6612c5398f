// The Load dialog's choice of a listed file: only an entry of the latest listing that is a whole
// track file loads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/simulated/simulated_platform.h"
#include "scratch_dir.h"
#include "simulated_host.h"
#include "tracks/track_player.h"
#include "ui/overlay.h"
#include "ui/track_dialogs.h"

namespace pexaro {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// A track file's header, little-endian: the node count and the mode.
Bytes Header(int32_t count, int32_t mode) {
    Bytes b;
    for (uint32_t v : {static_cast<uint32_t>(count), static_cast<uint32_t>(mode)})
        for (int k = 0; k < 4; ++k) b.push_back(static_cast<uint8_t>(v >> (8 * k)));
    return b;
}

// The records the dialog's steps take, the test's own.
struct LoadRecords {
    OverlayState overlayState;
    TrackDocument trackDocument;
    TrackPlayer& trackPlayer = trackDocument.tracks;
};

class LoadDialog : public ::testing::Test, protected LoadRecords {
  protected:
    void SetUp() override {
        testing::ResetSimulation(sim);
        ASSERT_TRUE(scratch_.Enter("pexaro-load"));
        fs::create_directories(tracks_);
    }
    void TearDown() override { scratch_.Leave(); }

    static void WriteAll(const fs::path& path, const Bytes& bytes) {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    // Lists the folder and loads the entry called `name`, as the dialog does.
    bool Load(const std::string& name) {
        listTrackFiles(overlayState.dialogs);
        auto it = std::find(trackFileNames.begin(), trackFileNames.end(), name);
        selectedFileIndex = it == trackFileNames.end() ? -1 : static_cast<int32_t>(it - trackFileNames.begin());
        return LoadSelectedTrackFile(overlayState.dialogs, trackDocument) == nullptr;
    }

    std::vector<std::string>& trackFileNames = overlayState.dialogs.trackFileNames;
    int32_t& selectedFileIndex = overlayState.dialogs.selectedFileIndex;
    const fs::path tracks_ = "scripts/Pexaro/Tracks";
    testing::ScratchWorkingDir scratch_;
    testing::SimulatedHost sim;
};

TEST_F(LoadDialog, LoadWithoutAUsableSelectionChangesNothing) {
    WriteAll(tracks_ / "one.bin", Header(0, Free));
    fs::create_directory(tracks_ / "sub");
    listTrackFiles(overlayState.dialogs);
    for (int32_t index : {-1, 2, 100}) {
        selectedFileIndex = index;
        EXPECT_NE(LoadSelectedTrackFile(overlayState.dialogs, trackDocument), nullptr) << index;
    }
    EXPECT_FALSE(Load("sub"));  // a folder
    fs::remove(tracks_ / "one.bin");
    auto it = std::find(trackFileNames.begin(), trackFileNames.end(), "one.bin");
    selectedFileIndex = static_cast<int32_t>(it - trackFileNames.begin());
    EXPECT_NE(LoadSelectedTrackFile(overlayState.dialogs, trackDocument), nullptr);  // deleted since the listing
    ASSERT_FALSE(platform::Sim().logLines.empty());
    EXPECT_EQ(platform::Sim().logLines.back(), "tracks: not loaded: cannot open scripts\\Pexaro\\Tracks\\one.bin");
    EXPECT_EQ(trackPlayer.tracks.size(), 1u);
    EXPECT_EQ(trackPlayer.currentTrack, 0);
}

// The listing is made afresh: with the folder gone, nothing of an earlier listing is offered.
TEST_F(LoadDialog, AListingOfAMissingFolderReplacesTheOldOne) {
    trackFileNames = {"stale.bin"};
    selectedFileIndex = 0;
    fs::remove_all(tracks_);
    listTrackFiles(overlayState.dialogs);
    EXPECT_TRUE(trackFileNames.empty());
    EXPECT_NE(LoadSelectedTrackFile(overlayState.dialogs, trackDocument), nullptr);
}

}  // namespace
}  // namespace pexaro
