// Autosave: the file names, when a copy is handed to the writer, what the writer leaves on disk
// (also when it fails or is killed mid-write) and the restore offer built from it at start.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "logged.h"
#include "platform/simulated/simulated_platform.h"
#include "scratch_dir.h"
#include "track_fixture.h"
#include "tracks/track_autosave.h"
#include "tracks/track_codec.h"
#include "tracks/track_history.h"

namespace pexaro {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using platform::Sim;

const fs::path kAutosaveDir = "scripts/Pexaro/Tracks/autosave";
const fs::path kTracksDir = "scripts/Pexaro/Tracks";

Bytes ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const fs::path& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

std::vector<std::string> Listing(const fs::path& dir) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir, ec)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class Autosave : public TrackFixture {
  protected:
    void SetUp() override {
        TrackFixture::SetUp();
        ASSERT_TRUE(scratch_.Enter("pexaro-autosave"));
        fs::create_directories(kTracksDir);
    }
    void TearDown() override { scratch_.Leave(); }

    // A node added to the current track and recorded, as the overlay's frame does.
    void Edit(float x) {
        Push(Current(), {x, 2.0f * x, 1.0f});
        ASSERT_TRUE(RecordTrackEdit(trackHistory, trackPlayer));
    }

    static Bytes Encoded(const CameraTrack& track) { return EncodeTrack(track); }

    testing::ScratchWorkingDir scratch_;
};

TEST_F(Autosave, FileNamesKeepTheTrackNameAndStayWithinThePathLimit) {
    const std::string cyrillic = "\xD0\xA2\xD1\x80\xD0\xB5\xD0\xBA";  // "Трек"
    struct Case {
        size_t index;
        std::string name;
        std::string file;
    };
    const Case cases[] = {
        {0, "Track 0", "000 Track 0.bin"},
        {12, "flyby.bin", "012 flyby.bin.bin"},
        {3, "a/b\\c:*?\"<>|%", "003 a%2Fb%5Cc%3A%2A%3F%22%3C%3E%7C%25.bin"},
        {1, cyrillic, "001 %D0%A2%D1%80%D0%B5%D0%BA.bin"},
        {1234, "x", "1234 x.bin"},
    };
    for (const Case& c : cases) {
        const std::string file = AutosaveFileName(c.index, c.name);
        EXPECT_EQ(file, c.file);
        EXPECT_EQ(TrackNameFromAutosave(file), c.name) << file;
    }
    // A long name is cut at a whole character, never inside an escape or a UTF-8 sequence.
    std::string longName;
    for (int i = 0; i < 40; ++i) longName += cyrillic;
    const std::string file = AutosaveFileName(7, longName);
    EXPECT_LE(file.size(), kMaxAutosaveNameBytes);
    const std::string back = TrackNameFromAutosave(file);
    EXPECT_FALSE(back.empty());
    EXPECT_LT(back.size(), longName.size()) << "the name was cut";
    EXPECT_EQ(back.size() % 2, 0u) << "whole two-byte characters only";
    EXPECT_EQ(longName.compare(0, back.size(), back), 0);
    // Bytes that look like an escape but are not one come back as they are.
    EXPECT_EQ(TrackNameFromAutosave("002 50%.bin"), "50%");
    EXPECT_EQ(TrackNameFromAutosave("002 %ZZ.bin"), "%ZZ");
}

// Only the frame's copy happens at once; the files appear when the writer runs. Edits closer than
// the interval wait for it, and nothing is handed while nothing changed.
TEST_F(Autosave, HandsACopyAfterAnEditAtMostOnceAnInterval) {
    EXPECT_FALSE(AutosaveTracks(trackAutosave, trackHistory, 0)) << "nothing edited yet";
    Edit(1.0f);
    EXPECT_TRUE(AutosaveTracks(trackAutosave, trackHistory, 10));
    EXPECT_FALSE(fs::exists(kAutosaveDir)) << "the frame itself writes nothing";
    EXPECT_EQ(platform::RunBackgroundJobs(), 1);
    EXPECT_EQ(Listing(kAutosaveDir), std::vector<std::string>{"000 Track 0.bin"});
    EXPECT_EQ(ReadAll(kAutosaveDir / "000 Track 0.bin"), Encoded(Current()));

    EXPECT_FALSE(AutosaveTracks(trackAutosave, trackHistory, 500)) << "nothing changed since";
    Edit(2.0f);
    Edit(3.0f);
    EXPECT_FALSE(AutosaveTracks(trackAutosave, trackHistory, 10 + kAutosaveIntervalMs - 1));
    EXPECT_TRUE(AutosaveTracks(trackAutosave, trackHistory, 10 + kAutosaveIntervalMs));
    // While the writer is busy with that copy, a later edit waits for it.
    Edit(4.0f);
    EXPECT_FALSE(AutosaveTracks(trackAutosave, trackHistory, 10 + 3 * kAutosaveIntervalMs));
    EXPECT_EQ(platform::RunBackgroundJobs(), 1);
    EXPECT_EQ(ReadAll(kAutosaveDir / "000 Track 0.bin").size(), kTrackHeaderBytes + 3 * kTrackRecordBytes);
    EXPECT_TRUE(AutosaveTracks(trackAutosave, trackHistory, 10 + 3 * kAutosaveIntervalMs));
    platform::RunBackgroundJobs();
    EXPECT_EQ(ReadAll(kAutosaveDir / "000 Track 0.bin"), Encoded(Current()));

    // An undo is a change like any other.
    ASSERT_TRUE(UndoTrackEdit(trackHistory, trackPlayer));
    EXPECT_TRUE(AutosaveTracks(trackAutosave, trackHistory, 10 + 4 * kAutosaveIntervalMs));
    platform::RunBackgroundJobs();
    EXPECT_EQ(ReadAll(kAutosaveDir / "000 Track 0.bin"), Encoded(Current()));
}

// The folder mirrors the list: tracks without nodes have no file, a removed track's file goes,
// a track moved up in the list is written under its new place. Stray files stay.
TEST_F(Autosave, TheFolderFollowsTheTrackList) {
    Edit(1.0f);
    trackPlayer.addTrack();  // Track 1, empty
    trackPlayer.addTrack();  // Track 2
    Edit(5.0f);
    uint64_t now = 0;
    ASSERT_TRUE(AutosaveTracks(trackAutosave, trackHistory, now));
    platform::RunBackgroundJobs();
    EXPECT_EQ(Listing(kAutosaveDir), (std::vector<std::string>{"000 Track 0.bin", "002 Track 2.bin"}));
    WriteAll(kAutosaveDir / "notes.txt", {'h', 'i'});

    trackPlayer.currentTrack = 0;
    trackPlayer.removeCurrentTrack();
    ASSERT_TRUE(RecordTrackEdit(trackHistory, trackPlayer));
    ASSERT_TRUE(AutosaveTracks(trackAutosave, trackHistory, now += kAutosaveIntervalMs));
    platform::RunBackgroundJobs();
    EXPECT_EQ(Listing(kAutosaveDir), (std::vector<std::string>{"001 Track 2.bin", "notes.txt"}));
}

// A writer stopped between its complete temporary file and the replace leaves the old whole file;
// the failure is logged once, and once again when writing works again.
TEST_F(Autosave, AFailedReplaceKeepsTheOldFileAndIsLoggedOnce) {
    Edit(1.0f);
    ASSERT_TRUE(AutosaveTracks(trackAutosave, trackHistory, 0));
    platform::RunBackgroundJobs();
    const Bytes before = ReadAll(kAutosaveDir / "000 Track 0.bin");

    Sim().failMoveFileOver = true;
    uint64_t now = 0;
    for (int i = 0; i < 2; ++i) {
        Edit(2.0f + static_cast<float>(i));
        ASSERT_TRUE(AutosaveTracks(trackAutosave, trackHistory, now += kAutosaveIntervalMs));
        platform::RunBackgroundJobs();
        EXPECT_EQ(ReadAll(kAutosaveDir / "000 Track 0.bin"), before);
        EXPECT_EQ(Listing(kAutosaveDir), std::vector<std::string>{"000 Track 0.bin"}) << "no temporary file left";
    }
    const auto failures = std::count_if(Sim().logLines.begin(), Sim().logLines.end(), [](const std::string& line) {
        return line.rfind("autosave: not written: writing scripts\\Pexaro\\Tracks\\autosave\\~pexaro-autosave.tmp",
                          0) == 0;
    });
    EXPECT_EQ(failures, 1);

    Sim().failMoveFileOver = false;
    Edit(9.0f);
    ASSERT_TRUE(AutosaveTracks(trackAutosave, trackHistory, now += kAutosaveIntervalMs));
    platform::RunBackgroundJobs();
    EXPECT_EQ(ReadAll(kAutosaveDir / "000 Track 0.bin"), Encoded(Current()));
    EXPECT_EQ(Sim().logLines.back(), "autosave: writing again");
}

// A track whose file name moves (a track before it was removed) while the disk refuses writes
// keeps its last file: the next start still offers it, and once writing works again the folder
// follows the list.
TEST_F(Autosave, AFailedWriteUnderANewNameKeepsTheTracksLastFile) {
    Edit(1.0f);
    trackPlayer.addTrack();
    Edit(2.0f);
    ASSERT_TRUE(AutosaveTracks(trackAutosave, trackHistory, 0));
    platform::RunBackgroundJobs();
    const Bytes second = ReadAll(kAutosaveDir / "001 Track 1.bin");
    ASSERT_FALSE(second.empty());

    Sim().failMoveFileOver = true;
    trackPlayer.currentTrack = 0;
    trackPlayer.removeCurrentTrack();  // Track 1 is now the first: "000 Track 1.bin"
    ASSERT_TRUE(RecordTrackEdit(trackHistory, trackPlayer));
    uint64_t now = 0;
    ASSERT_TRUE(AutosaveTracks(trackAutosave, trackHistory, now += kAutosaveIntervalMs));
    platform::RunBackgroundJobs();
    EXPECT_EQ(ReadAll(kAutosaveDir / "001 Track 1.bin"), second) << "track B is on disk";

    AutosaveState nextStart;
    FindTracksToRestore(nextStart);
    EXPECT_TRUE(std::any_of(nextStart.offer.tracks.begin(), nextStart.offer.tracks.end(),
                            [&](const TrackCopy& copy) { return EncodeTrack(*TrackFromCopy(copy)) == second; }))
        << "next start: " << nextStart.offer.tracks.size() << " tracks offered";

    Sim().failMoveFileOver = false;
    Edit(3.0f);
    ASSERT_TRUE(AutosaveTracks(trackAutosave, trackHistory, now += kAutosaveIntervalMs));
    platform::RunBackgroundJobs();
    EXPECT_EQ(Listing(kAutosaveDir), std::vector<std::string>{"000 Track 1.bin"});
    EXPECT_EQ(ReadAll(kAutosaveDir / "000 Track 1.bin"), Encoded(Current()));
}

// A background thread that takes no copy: the frame tries again every frame and the log says so
// once, and once more only after a copy was handed in between.
TEST_F(Autosave, ACopyTheThreadRefusesIsTriedAgainAndLoggedOnce) {
    const std::string refused = "autosave: the background thread took no copy";
    Edit(1.0f);
    Sim().failRunInBackground = true;
    for (int frame = 0; frame < 3; ++frame) EXPECT_FALSE(AutosaveTracks(trackAutosave, trackHistory, 0));
    EXPECT_EQ(testing::Logged(refused), 1);
    Sim().failRunInBackground = false;
    ASSERT_TRUE(AutosaveTracks(trackAutosave, trackHistory, 0));
    platform::RunBackgroundJobs();
    EXPECT_EQ(ReadAll(kAutosaveDir / "000 Track 0.bin"), Encoded(Current()));

    Edit(2.0f);
    Sim().failRunInBackground = true;
    EXPECT_FALSE(AutosaveTracks(trackAutosave, trackHistory, kAutosaveIntervalMs));
    EXPECT_FALSE(AutosaveTracks(trackAutosave, trackHistory, kAutosaveIntervalMs + 1));
    EXPECT_EQ(testing::Logged(refused), 2);
}

// The real thing on real files: a child process writes two versions of a large track by turns and
// is killed at a random moment, many times over. The file is always one whole version or the
// other, never a mix or a cut.
TEST_F(Autosave, AWriterKilledMidWriteLeavesAWholeFile) {
    TracksCopy versions[2];
    for (int v = 0; v < 2; ++v) {
        CameraTrack track;
        track.name = "Track 0";
        track.mode = 0;
        for (int i = 0; i < 20000; ++i) {
            auto node = std::make_unique<CameraNode>();
            node->number = i + 1;
            node->position = {static_cast<float>(i), static_cast<float>(v), 0.0f};
            node->orientation = {0, 0, 0, 1};
            node->fov = 45.0f;
            track.nodes.push_back(std::move(node));
        }
        versions[v].tracks.push_back(CopyTrack(track));
    }
    const Bytes expected[2] = {EncodeTrack(*TrackFromCopy(versions[0].tracks[0])),
                               EncodeTrack(*TrackFromCopy(versions[1].tracks[0]))};
    const fs::path file = kAutosaveDir / "000 Track 0.bin";
    std::mt19937 random(14);
    int sawOld = 0, sawNew = 0;
    for (int round = 0; round < 24; ++round) {
        // The child says when its first file is whole, then keeps replacing it with the other
        // version, so the kill lands on a writer at work however slow this machine is.
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(ready[0]);
            AutosaveWriter writer;
            WriteAutosave(versions[round % 2], writer);
            const char one = 1;
            if (write(ready[1], &one, 1) != 1) _exit(1);
            for (int i = round + 1;; ++i) WriteAutosave(versions[i % 2], writer);
        }
        close(ready[1]);
        char got = 0;
        const bool started = read(ready[0], &got, 1) == 1;
        close(ready[0]);
        if (started) usleep(random() % 20000);
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(started) << "round " << round << ": the writer stopped before its first file";
        ASSERT_TRUE(WIFSIGNALED(status));
        const Bytes now = ReadAll(file);
        ASSERT_TRUE(now == expected[0] || now == expected[1]) << "round " << round << ": " << now.size() << " bytes";
        (now == expected[round % 2] ? sawOld : sawNew)++;
    }
    EXPECT_EQ(sawOld + sawNew, 24) << "every round left one whole version";
}

class RestoreOfferTest : public Autosave {
  protected:
    // A file in the autosave folder holding a track of `nodes` nodes along x = `x`.
    Bytes PutAutosaved(const std::string& name, int nodes, float x) {
        CameraTrack track;
        track.mode = 0;
        for (int i = 0; i < nodes; ++i) Push(track, {x, static_cast<float>(i), 0.0f});
        const Bytes bytes = EncodeTrack(track);
        fs::create_directories(kAutosaveDir);
        WriteAll(kAutosaveDir / name, bytes);
        return bytes;
    }
};

// Only tracks with nodes that no hand-saved file holds count; broken, temporary and other files
// are passed over, each bad one named in the log.
TEST_F(RestoreOfferTest, OffersTheAutosavedTracksNotSavedByHand) {
    const Bytes saved = PutAutosaved("000 Track 0.bin", 3, 1.0f);
    WriteAll(kTracksDir / "flyby.bin", saved);
    PutAutosaved("001 Track 1.bin", 2, 2.0f);
    PutAutosaved("002 Empty.bin", 0, 0.0f);
    PutAutosaved("003 %D0%A2.bin", 4, 3.0f);
    WriteAll(kAutosaveDir / "004 Broken.bin", {1, 0, 0, 0, 0, 0, 0, 0, 9});
    WriteAll(kAutosaveDir / "~pexaro-autosave.tmp", {0, 0, 0, 0, 0, 0, 0, 0});

    FindTracksToRestore(trackAutosave);
    const RestoreOffer& offer = trackAutosave.offer;
    ASSERT_TRUE(offer.open);
    ASSERT_EQ(offer.tracks.size(), 2u);
    EXPECT_EQ(offer.tracks[0].name, "Track 1");
    EXPECT_EQ(offer.tracks[0].nodes.size(), 2u);
    EXPECT_EQ(offer.tracks[1].name, "\xD0\xA2");
    EXPECT_EQ(offer.tracks[1].nodes.size(), 4u);
    EXPECT_NE(
        std::find(Sim().logLines.begin(), Sim().logLines.end(), "autosave: 004 Broken.bin is not a whole track file"),
        Sim().logLines.end());

    EXPECT_EQ(ListTrackFiles(), std::vector<std::string>{"flyby.bin"}) << "the Load dialog never lists the folder";

    // Nothing left to offer: no offer at all.
    fs::remove(kAutosaveDir / "001 Track 1.bin");
    fs::remove(kAutosaveDir / "003 %D0%A2.bin");
    FindTracksToRestore(trackAutosave);
    EXPECT_FALSE(trackAutosave.offer.open);
}

// A hand-saved file holds an autosaved track when it decodes to it, whatever the case of its
// extension. (Bytes 44-47 of a node are its motion word: a file that differs there holds another
// track, or one this version cannot read.)
TEST_F(RestoreOfferTest, AHandSavedFileMatchesByTheTrackItHolds) {
    Bytes saved = PutAutosaved("000 Track 0.bin", 3, 1.0f);
    WriteAll(kTracksDir / "FLYBY.BIN", saved);
    WriteAll(kTracksDir / "Second.Bin", PutAutosaved("001 Track 1.bin", 2, 2.0f));
    PutAutosaved("002 Track 2.bin", 2, 3.0f);
    Bytes moved = PutAutosaved("003 Track 3.bin", 2, 4.0f);
    moved[kTrackHeaderBytes + 4] ^= 1;  // a position: another track
    WriteAll(kTracksDir / "moved.bin", moved);

    FindTracksToRestore(trackAutosave);
    const RestoreOffer& offer = trackAutosave.offer;
    ASSERT_EQ(offer.tracks.size(), 2u);
    EXPECT_EQ(offer.tracks[0].name, "Track 2");
    EXPECT_EQ(offer.tracks[1].name, "Track 3");
}

// Accepting puts the tracks in the list as one undoable step, replacing the untouched start-up
// track.
TEST_F(RestoreOfferTest, AcceptingIsOneUndoableStep) {
    const Bytes first = PutAutosaved("000 Track 0.bin", 3, 1.0f);
    PutAutosaved("001 Track 4.bin", 2, 2.0f);
    FindTracksToRestore(trackAutosave);
    ASSERT_TRUE(trackAutosave.offer.open);

    trackPlayer.playing = true;
    EXPECT_FALSE(AcceptRestoreOffer(trackAutosave, trackDocument)) << "not while a track plays";
    trackPlayer.playing = false;
    ASSERT_TRUE(AcceptRestoreOffer(trackAutosave, trackDocument));
    EXPECT_FALSE(trackAutosave.offer.open);
    EXPECT_FALSE(AcceptRestoreOffer(trackAutosave, trackDocument)) << "offered once";
    ASSERT_EQ(trackPlayer.tracks.size(), 2u);
    EXPECT_EQ(trackPlayer.tracks[0]->name, "Track 0");
    EXPECT_EQ(trackPlayer.tracks[1]->name, "Track 4");
    EXPECT_EQ(trackPlayer.currentTrack, 0);
    EXPECT_EQ(EncodeTrack(*trackPlayer.tracks[0]), first);

    ASSERT_TRUE(AutosaveTracks(trackAutosave, trackHistory, 0));
    platform::RunBackgroundJobs();
    EXPECT_EQ(Listing(kAutosaveDir), (std::vector<std::string>{"000 Track 0.bin", "001 Track 4.bin"}));
    EXPECT_EQ(ReadAll(kAutosaveDir / "000 Track 0.bin"), first);

    ASSERT_TRUE(UndoTrackEdit(trackHistory, trackPlayer));
    ASSERT_EQ(trackPlayer.tracks.size(), 1u);
    EXPECT_TRUE(trackPlayer.tracks[0]->nodes.empty()) << "the start-up track is back";
}

// Edits made while the offer waits are autosaved after the offered tracks, which keep their files
// (the first offered track is never in a file another track's write replaces first): a session
// that ends without a choice leaves both for the next start.
TEST_F(RestoreOfferTest, WhileTheOfferWaitsAutosaveKeepsTheOfferedTracks) {
    WriteAll(kTracksDir / "kept.bin", PutAutosaved("000 Saved.bin", 2, 9.0f));
    const Bytes offered = PutAutosaved("001 Track 0.bin", 3, 1.0f);
    FindTracksToRestore(trackAutosave);
    ASSERT_EQ(trackAutosave.offer.tracks.size(), 1u);
    Edit(7.0f);
    ASSERT_TRUE(AutosaveTracks(trackAutosave, trackHistory, 0));
    platform::RunBackgroundJobs();
    EXPECT_EQ(Listing(kAutosaveDir), (std::vector<std::string>{"000 Track 0.bin", "001 Track 0.bin"}));
    EXPECT_EQ(ReadAll(kAutosaveDir / "000 Track 0.bin"), offered);
    EXPECT_EQ(ReadAll(kAutosaveDir / "001 Track 0.bin"), Encoded(Current()));

    ResetRecords();  // the next start
    FindTracksToRestore(trackAutosave);
    ASSERT_EQ(trackAutosave.offer.tracks.size(), 2u);
    EXPECT_EQ(trackAutosave.offer.tracks[0].nodes.size(), 3u);
    EXPECT_EQ(trackAutosave.offer.tracks[1].nodes.size(), 1u);
}

// The offered tracks move up past the files a hand-saved one matched; a write refused then leaves
// each offered track in its old file, shown or dismissed, and the next start offers it again.
TEST_F(RestoreOfferTest, AFailedWriteKeepsTheOfferedTracksFiles) {
    for (const bool dismissed : {false, true}) {
        SCOPED_TRACE(dismissed ? "dismissed" : "shown");
        ResetRecords();
        fs::remove_all(kAutosaveDir);
        WriteAll(kTracksDir / "kept.bin", PutAutosaved("000 Saved.bin", 2, 9.0f));
        const Bytes offered = PutAutosaved("001 Old.bin", 3, 1.0f);
        FindTracksToRestore(trackAutosave);
        ASSERT_EQ(trackAutosave.offer.tracks.size(), 1u);
        if (dismissed) DismissRestoreOffer(trackAutosave);

        Sim().failMoveFileOver = true;
        Edit(7.0f);
        ASSERT_TRUE(AutosaveTracks(trackAutosave, trackHistory, 0));
        platform::RunBackgroundJobs();
        Sim().failMoveFileOver = false;
        EXPECT_EQ(ReadAll(kAutosaveDir / "001 Old.bin"), offered);

        ResetRecords();  // the next start
        FindTracksToRestore(trackAutosave);
        ASSERT_EQ(trackAutosave.offer.tracks.size(), 1u) << "next start: 0 tracks offered";
        EXPECT_EQ(EncodeTrack(*TrackFromCopy(trackAutosave.offer.tracks[0])), offered);
    }
}

// An autosave file's name holds up to 200 bytes of track name; an offered track's name is held
// to the bound every name entering the tool keeps.
TEST_F(RestoreOfferTest, OfferedNamesAreHeldToTheNameBound) {
    PutAutosaved(AutosaveFileName(0, std::string(150, 'n')), 2, 1.0f);
    FindTracksToRestore(trackAutosave);
    ASSERT_EQ(trackAutosave.offer.tracks.size(), 1u);
    EXPECT_EQ(trackAutosave.offer.tracks[0].name, std::string(kMaxTrackNameBytes, 'n'));
}

// Dismissing only hides the offer: the next edit's autosave keeps the offered tracks beside this
// session's, and the next start offers the same tracks again.
TEST_F(RestoreOfferTest, DismissedTracksSurviveTheNextAutosaveAndAreOfferedAgain) {
    const Bytes offered = PutAutosaved("000 Old.bin", 3, 1.0f);
    FindTracksToRestore(trackAutosave);
    DismissRestoreOffer(trackAutosave);
    EXPECT_FALSE(trackAutosave.offer.open);
    Edit(7.0f);
    ASSERT_TRUE(AutosaveTracks(trackAutosave, trackHistory, 0));
    platform::RunBackgroundJobs();
    EXPECT_EQ(ReadAll(kAutosaveDir / "000 Old.bin"), offered);
    EXPECT_EQ(ReadAll(kAutosaveDir / "001 Track 0.bin"), Encoded(Current()));

    ResetRecords();  // the next start
    FindTracksToRestore(trackAutosave);
    ASSERT_TRUE(trackAutosave.offer.open);
    ASSERT_EQ(trackAutosave.offer.tracks.size(), 2u);
    EXPECT_EQ(trackAutosave.offer.tracks[0].name, "Old");
    EXPECT_EQ(EncodeTrack(*TrackFromCopy(trackAutosave.offer.tracks[0])), offered);
}

TEST_F(RestoreOfferTest, AcceptingKeepsTracksAlreadyBuiltAndDismissingLeavesTheList) {
    PutAutosaved("000 Old.bin", 3, 1.0f);
    FindTracksToRestore(trackAutosave);
    Edit(1.0f);
    ASSERT_TRUE(AcceptRestoreOffer(trackAutosave, trackDocument));
    ASSERT_EQ(trackPlayer.tracks.size(), 2u);
    EXPECT_EQ(trackPlayer.tracks[0]->nodes.size(), 1u) << "this session's track stays first";
    EXPECT_EQ(trackPlayer.tracks[1]->name, "Old");
    EXPECT_EQ(trackPlayer.currentTrack, 1);

    ResetRecords();
    FindTracksToRestore(trackAutosave);
    ASSERT_TRUE(trackAutosave.offer.open);
    DismissRestoreOffer(trackAutosave);
    EXPECT_FALSE(trackAutosave.offer.open);
    EXPECT_FALSE(AcceptRestoreOffer(trackAutosave, trackDocument));
    EXPECT_EQ(trackPlayer.tracks.size(), 1u);
    EXPECT_TRUE(fs::exists(kAutosaveDir / "000 Old.bin"));
}

}  // namespace
}  // namespace pexaro
