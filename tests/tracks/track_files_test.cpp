#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "logged.h"
#include "scratch_dir.h"
#include "track_fixture.h"
#include "tracks/track_autosave.h"
#include "tracks/track_codec.h"
#include "tracks/track_exchange.h"
#include "tracks/track_history.h"

namespace pexaro {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// Little-endian pieces of a track file, written out by hand.
void Le32(Bytes& out, uint32_t v) {
    // Shifting sends the lowest byte out first on any host: 2 becomes 02 00 00 00.
    for (int b = 0; b < 4; ++b) out.push_back(static_cast<uint8_t>(v >> (8 * b)));
}
// The bit pattern is copied, not the value converted, so a NaN, an infinity or negative zero
// reaches the file unchanged.
void LeF(Bytes& out, float v) { Le32(out, std::bit_cast<uint32_t>(v)); }

// Both fields are signed so that tests can write refused values too; the cast wraps, so -1 becomes
// FF FF FF FF. The count is not tied to the records that follow, which lets a header disagree with
// its file.
Bytes Header(int32_t count, int32_t mode) {
    Bytes b;
    Le32(b, static_cast<uint32_t>(count));
    Le32(b, static_cast<uint32_t>(mode));
    return b;
}

// One record is 48 bytes: the number (4), ten floats (40) and the reserved word (4). The floats
// are position x, y, z, four orientation components, fov, time and game speed, in that order.
// Missing floats are filled with zeros, but extra ones are not cut off, so pass at most ten to
// keep the size.
void Record(Bytes& out, int32_t number, std::initializer_list<float> values, uint32_t reserved = 0) {
    Le32(out, static_cast<uint32_t>(number));
    for (float v : values) LeF(out, v);
    for (size_t i = values.size(); i < 10; ++i) LeF(out, 0.0f);
    Le32(out, reserved);
}

class TrackFiles : public TrackFixture {
  protected:
    void SetUp() override {
        TrackFixture::SetUp();
        // This has to succeed before the folder is created: tracks_ is relative, and the fatal
        // assertion returns here so that nothing is made in the real working directory.
        ASSERT_TRUE(scratch_.Enter("pexaro-tracks"));
        fs::create_directories(tracks_);
    }
    void TearDown() override { scratch_.Leave(); }

    // A file that cannot be opened reads as an empty vector, so compare the result with non-empty
    // bytes or assert the save first.
    static Bytes ReadAll(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }
    // Opening truncates, so tests can reuse one file name for many cases. The stream closes on
    // return, and the bytes are in the file before the next load.
    static void WriteAll(const fs::path& path, const Bytes& bytes) {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // Reads the disk directly instead of using listTrackFiles, so leftover temporary files and
    // folders show up as well. Sorted because directory iteration has no fixed order.
    std::vector<std::string> FolderEntries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(tracks_)) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // Lists the folder and loads the entry called `name` if it is listed, as the Load dialog does.
    bool Load(const std::string& name) {
        const std::vector<std::string> listed = ListTrackFiles();
        if (std::find(listed.begin(), listed.end(), name) == listed.end()) return false;
        return loadTrackFile(trackDocument, name) == nullptr;
    }

    const fs::path tracks_ = "scripts/Pexaro/Tracks";
    testing::ScratchWorkingDir scratch_;
};

TEST_F(TrackFiles, EmptyTrackIsEightBytes) {
    ASSERT_EQ(saveCurrentTrack(trackPlayer, "empty"), nullptr);
    EXPECT_EQ(ReadAll(tracks_ / "empty.bin"), (Bytes{0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(Current().name, "Track 0");  // renaming is the dialog's step

    // A track bound to a mode whose nodes were all removed keeps the binding in its file.
    trackPlayer.addTrack();
    Current().mode = LookAtCar;
    ASSERT_EQ(saveCurrentTrack(trackPlayer, "bound"), nullptr);
    EXPECT_EQ(ReadAll(tracks_ / "bound.bin"), (Bytes{0, 0, 0, 0, 2, 0, 0, 0}));

    ASSERT_TRUE(Load("bound.bin"));
    ASSERT_EQ(trackPlayer.tracks.size(), 3u);
    EXPECT_EQ(trackPlayer.currentTrack, 2);
    EXPECT_EQ(Current().name, "bound.bin");
    EXPECT_EQ(Current().mode, LookAtCar);
    EXPECT_TRUE(Current().nodes.empty());
}

TEST_F(TrackFiles, NodeRecordsByteForByte) {
    CameraTrack& track = Current();
    track.mode = AttachToCar;
    CameraNode& a = Push(track, {1.0f, -2.0f, 3.5f}, {0.5f, -0.5f, 0.5f, 0.5f}, 60.0f, 2.5f, 0.25f);
    a.number = 7;
    std::strcpy(a.label, "never saved");
    a.startTime = 99.0f;
    CameraNode& b = Push(track, {0, 0, 0}, {0, 0, 0, 1}, 45.0f, 5.0f, 1.0f);
    b.number = 2;
    track.moveNodeUp(1);  // the file keeps the moved order
    ASSERT_EQ(saveCurrentTrack(trackPlayer, "bytes"), nullptr);

    Bytes expected = Header(2, AttachToCar);
    Record(expected, 2, {0, 0, 0, 0, 0, 0, 1, 45.0f, 5.0f, 1.0f});
    Record(expected, 7, {1.0f, -2.0f, 3.5f, 0.5f, -0.5f, 0.5f, 0.5f, 60.0f, 2.5f, 0.25f});
    const Bytes actual = ReadAll(tracks_ / "bytes.bin");
    EXPECT_EQ(actual, expected);
    ASSERT_EQ(actual.size(), 8u + 2 * 48u);
    // Spot-check the encoding itself: 60.0f is 0x42700000, little-endian at record offset 32.
    EXPECT_EQ((Bytes{actual.begin() + 56 + 32, actual.begin() + 56 + 36}), (Bytes{0x00, 0x00, 0x70, 0x42}));
}

TEST_F(TrackFiles, RoundTripIsBitForBit) {
    CameraTrack& track = Current();
    track.mode = LookAtCar;
    const float odd[] = {-0.0f, 1e-40f, std::numeric_limits<float>::max(), std::nextafter(1.0f, 2.0f), -123.456f};
    const int32_t numbers[] = {1, 4, 9, -3, 2};
    for (int i = 0; i < 5; ++i) {
        CameraNode& node = Push(track, {odd[i], odd[(i + 1) % 5], odd[(i + 2) % 5]},
                                {odd[(i + 3) % 5], odd[(i + 4) % 5], 0.3f * i, -0.7f}, odd[i] + 10.0f, -odd[i], odd[i]);
        node.number = numbers[i];
    }
    ASSERT_EQ(saveCurrentTrack(trackPlayer, "round"), nullptr);
    ASSERT_TRUE(Load("round.bin"));
    const CameraTrack& loaded = Current();
    ASSERT_NE(&loaded, &track);
    EXPECT_EQ(loaded.mode, LookAtCar);
    ASSERT_EQ(loaded.nodes.size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        const CameraNode& in = *track.nodes[i];
        const CameraNode& out = *loaded.nodes[i];
        EXPECT_EQ(out.number, in.number);
        EXPECT_EQ(std::memcmp(&out.position, &in.position, sizeof in.position), 0) << i;
        EXPECT_EQ(std::memcmp(&out.orientation, &in.orientation, sizeof in.orientation), 0) << i;
        for (auto field : {&CameraNode::fov, &CameraNode::time, &CameraNode::gameSpeed})
            EXPECT_EQ(std::bit_cast<uint32_t>(out.*field), std::bit_cast<uint32_t>(in.*field)) << i;
        EXPECT_EQ(out.startTime, 0.0f);
        EXPECT_EQ(out.label[0], '\0');
    }
    // Saving the loaded track gives the same file again.
    ASSERT_EQ(saveCurrentTrack(trackPlayer, "again"), nullptr);
    EXPECT_EQ(ReadAll(tracks_ / "again.bin"), ReadAll(tracks_ / "round.bin"));
}

TEST_F(TrackFiles, LoadedTrackNumbersNewNodesAfterItsHighest) {
    struct Case {
        std::vector<int32_t> numbers;
        int32_t next;
    };
    const Case cases[] = {
        {{3, 12, 5}, 13},
        {{-4, -1}, 1},
        {{}, 1},
        {{std::numeric_limits<int32_t>::max()}, std::numeric_limits<int32_t>::max()},
    };
    cameraState.enabled = true;
    for (const Case& c : cases) {
        Bytes file = Header(static_cast<int32_t>(c.numbers.size()), Free);
        for (int32_t n : c.numbers) Record(file, n, {0, 0, 0, 0, 0, 0, 1, 45, 1, 1});
        WriteAll(tracks_ / "numbers.bin", file);
        ASSERT_TRUE(Load("numbers.bin"));
        trackPlayer.addNode(cameraState);
        ASSERT_EQ(Current().nodes.size(), c.numbers.size() + 1);
        EXPECT_EQ(Current().nodes.back()->number, c.next);
    }
}

TEST_F(TrackFiles, SaveListAndLoadTheSameFileTwice) {
    cameraState.enabled = true;
    trackPlayer.addNode(cameraState);
    trackPlayer.addNode(cameraState);
    ASSERT_EQ(saveCurrentTrack(trackPlayer, "demo"), nullptr);
    fs::create_directory(tracks_ / "folder");
    WriteAll(tracks_ / "notes.txt", {'h', 'i'});
    std::vector<std::string> listed = ListTrackFiles();
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (std::vector<std::string>{"demo.bin", "folder", "notes.txt"}));

    ASSERT_TRUE(Load("demo.bin"));
    ASSERT_TRUE(Load("demo.bin"));
    ASSERT_EQ(trackPlayer.tracks.size(), 3u);
    EXPECT_EQ(trackPlayer.tracks[1]->name, "demo.bin");
    EXPECT_EQ(trackPlayer.tracks[2]->name, "demo.bin");
    EXPECT_EQ(trackPlayer.currentTrack, 2);
    EXPECT_EQ(Current().nodes.size(), 2u);

    // A loaded track's name saved unchanged ends in .bin.bin.
    ASSERT_EQ(saveCurrentTrack(trackPlayer, Current().name.c_str()), nullptr);
    EXPECT_TRUE(fs::exists(tracks_ / "demo.bin.bin"));
}

// Which saves the Save dialog asks about: a file that holds anything but the track's own file as
// it was loaded or last saved, or the track as it is now.
TEST_F(TrackFiles, SavingReplacesAnotherTracksFileOnlyWhereAsked) {
    Push(Current(), {1, 2, 3});
    EXPECT_FALSE(SaveReplacesAnother(trackPlayer, "new")) << "no such file";
    EXPECT_FALSE(SaveReplacesAnother(trackPlayer, "a/b")) << "a name that cannot be saved: the save says why";
    WriteAll(tracks_ / "other.bin", {});
    EXPECT_TRUE(SaveReplacesAnother(trackPlayer, "other"));
    ASSERT_EQ(saveCurrentTrack(trackPlayer, "mine"), nullptr);
    EXPECT_FALSE(SaveReplacesAnother(trackPlayer, "mine")) << "the track's own file";
    EXPECT_FALSE(SaveReplacesAnother(trackPlayer, "MINE")) << "the same file on Windows";
    Push(Current(), {4, 5, 6});
    EXPECT_FALSE(SaveReplacesAnother(trackPlayer, "mine")) << "edited since: still its own";
    fs::copy_file(tracks_ / "mine.bin", tracks_ / "twin.bin");
    EXPECT_TRUE(SaveReplacesAnother(trackPlayer, "twin")) << "what the track was, but not its file";

    // Another track saved over it since: no longer the track's own.
    ASSERT_TRUE(Load("mine.bin"));
    Push(Current(), {7, 8, 9});
    EXPECT_FALSE(SaveReplacesAnother(trackPlayer, "mine")) << "the file it was loaded from";
    ASSERT_EQ(saveCurrentTrack(trackPlayer, "mine"), nullptr);
    trackPlayer.currentTrack = 0;
    EXPECT_TRUE(SaveReplacesAnother(trackPlayer, "mine"));
    ASSERT_EQ(saveCurrentTrack(trackPlayer, "copy"), nullptr);
    fs::copy_file(tracks_ / "copy.bin", tracks_ / "same.bin");
    EXPECT_FALSE(SaveReplacesAnother(trackPlayer, "same")) << "a file holding the track as it is loses nothing";

    // A folder, or a file bigger than any track: never the track's own.
    fs::create_directory(tracks_ / "folder.bin");
    EXPECT_TRUE(SaveReplacesAnother(trackPlayer, "folder"));
    WriteAll(tracks_ / "big.bin", Bytes(kTrackHeaderBytes + kTrackRecordBytes * (kMaxTrackFileNodes + 1)));
    EXPECT_TRUE(SaveReplacesAnother(trackPlayer, "big"));
}

// The file goes where its track goes: an undo that brings a removed track back into the place
// another took gives each its own file again, so neither replaces the other's without asking.
TEST_F(TrackFiles, UndoPutsEachTracksFileBackWithIt) {
    Push(Current(), {1, 0, 0});
    ASSERT_EQ(saveCurrentTrack(trackPlayer, "a"), nullptr);
    trackPlayer.addTrack();
    Push(Current(), {2, 0, 0});
    ASSERT_EQ(saveCurrentTrack(trackPlayer, "b"), nullptr);
    ASSERT_TRUE(RecordTrackEdit(trackHistory, trackPlayer));
    trackPlayer.currentTrack = 0;
    trackPlayer.removeCurrentTrack();  // B takes A's place
    ASSERT_TRUE(RecordTrackEdit(trackHistory, trackPlayer));
    EXPECT_FALSE(SaveReplacesAnother(trackPlayer, "b"));
    ASSERT_TRUE(UndoTrackEdit(trackHistory, trackPlayer));
    ASSERT_EQ(trackPlayer.tracks.size(), 2u);
    for (int32_t i = 0; i < 2; ++i) {
        trackPlayer.currentTrack = i;
        EXPECT_EQ(SaveReplacesAnother(trackPlayer, "a"), i != 0) << i;
        EXPECT_EQ(SaveReplacesAnother(trackPlayer, "b"), i != 1) << i;
    }
}

TEST_F(TrackFiles, ListingAFolderThatIsMissingGivesNothing) {
    fs::remove_all(tracks_);
    EXPECT_TRUE(ListTrackFiles().empty());
}

TEST_F(TrackFiles, LoadRefusesAnythingButAWholeWellFormedFile) {
    const Bytes goodRecord = [] {
        Bytes r;
        Record(r, 1, {0, 0, 0, 0, 0, 0, 1, 45, 1, 1});
        return r;
    }();
    auto withRecords = [&](int32_t count, int32_t mode, int records) {
        Bytes b = Header(count, mode);
        for (int i = 0; i < records; ++i) b.insert(b.end(), goodRecord.begin(), goodRecord.end());
        return b;
    };
    auto withValue = [&](size_t offset, float value) {
        Bytes b = withRecords(2, Free, 2);
        Bytes v;
        LeF(v, value);
        std::copy(v.begin(), v.end(), b.begin() + 8 + 48 + offset);
        return b;
    };
    struct Case {
        const char* what;
        Bytes bytes;
    };
    const Case cases[] = {
        {"empty file", {}},
        {"half a header", {0, 0, 0, 0}},
        {"seven bytes", {0, 0, 0, 0, 0, 0, 0}},
        {"negative count", withRecords(-1, Free, 0)},
        {"count past the end", withRecords(3, Free, 2)},
        {"huge count", withRecords(std::numeric_limits<int32_t>::max(), Free, 1)},
        {"count over the limit", withRecords(kMaxTrackFileNodes + 1, Free, 1)},
        {"record cut short",
         [&] {
             Bytes b = withRecords(1, Free, 1);
             b.pop_back();
             return b;
         }()},
        {"trailing byte",
         [&] {
             Bytes b = withRecords(1, Free, 1);
             b.push_back(0);
             return b;
         }()},
        {"trailing record", withRecords(1, Free, 2)},
        {"bytes after an empty track", withRecords(0, Free, 1)},
        {"a mode past the last", withRecords(1, kCameraModeCount, 1)},
        {"mode -2", withRecords(1, -2, 1)},
        {"NaN position", withValue(4, std::numeric_limits<float>::quiet_NaN())},
        {"infinite orientation", withValue(28, std::numeric_limits<float>::infinity())},
        {"infinite fov", withValue(32, -std::numeric_limits<float>::infinity())},
        {"NaN time", withValue(36, std::numeric_limits<float>::quiet_NaN())},
        {"NaN game speed", withValue(40, std::numeric_limits<float>::signaling_NaN())},
    };
    trackPlayer.addTrack();
    trackPlayer.currentTrack = 0;
    for (const Case& c : cases) {
        WriteAll(tracks_ / "bad.bin", c.bytes);
        EXPECT_FALSE(Load("bad.bin")) << c.what;
        EXPECT_EQ(trackPlayer.tracks.size(), 2u) << c.what;
        EXPECT_EQ(trackPlayer.currentTrack, 0) << c.what;
    }

    // The motion word: what this version defines is read, anything else refuses the file.
    for (uint32_t word : {0xDEADBEEFu, 0x00000010u, 0x00000004u, 0x00020000u, 0x10000000u}) {
        Bytes unknown = Header(1, Free);
        Record(unknown, 5, {0, 0, 0, 0, 0, 0, 1, 45, 1, 1}, word);
        WriteAll(tracks_ / "unknown.bin", unknown);
        EXPECT_FALSE(Load("unknown.bin")) << std::hex << word;
    }
    Bytes later = Header(2, Free);
    Record(later, 5, {0, 0, 0, 0, 0, 0, 1, 45, 1, 1});
    Record(later, 6, {0, 0, 0, 0, 0, 0, 1, 45, 1, 1}, 0x00100000);  // a track-wide field on node 2
    WriteAll(tracks_ / "later.bin", later);
    EXPECT_FALSE(Load("later.bin"));
    EXPECT_EQ(trackPlayer.tracks.size(), 2u);

    Bytes motion = Header(2, Free);
    Record(motion, 5, {0, 0, 0, 0, 0, 0, 1, 45, 1, 1}, 0x01110002);
    Record(motion, 6, {0, 0, 0, 0, 0, 0, 1, 45, 1, 1}, 0x00000001);
    WriteAll(tracks_ / "motion.bin", motion);
    EXPECT_TRUE(Load("motion.bin"));
    ASSERT_EQ(Current().nodes.size(), 2u);
    EXPECT_EQ(Current().motion, (TrackMotion{TrackTiming::Even, TrackCurve::Centripetal, TrackTurn::Smooth}));
    EXPECT_EQ(Current().nodes[0]->ease, NodeEase::Out);
    EXPECT_EQ(Current().nodes[1]->ease, NodeEase::In);
    EXPECT_EQ(EncodeTrack(Current()), motion);
}

TEST_F(TrackFiles, LongNamesSaveListAndLoadWhatever) {
    // No path limit of the tool's own: whatever Windows holds in a folder (255 UTF-16 units)
    // saves, lists and loads; the Windows side reaches long paths in their "\\?\" form.
    const std::string longest(251, 'a');  // 255 units with ".bin"
    ASSERT_EQ(saveCurrentTrack(trackPlayer, longest.c_str()), nullptr);
    EXPECT_TRUE(Load(longest + ".bin"));
    EXPECT_EQ(Current().name, std::string(kMaxTrackNameBytes, 'a')) << "a name is held to the Save dialog's bound";
    const std::string tooLong(252, 'b');
    EXPECT_STREQ(saveCurrentTrack(trackPlayer, tooLong.c_str()), kMsgUnableToSave);
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{longest + ".bin"});

    // A listed name of any length loads: 78 characters were refused once.
    const std::string listed(200, 'd');
    WriteAll(tracks_ / listed, Header(0, Free));
    EXPECT_TRUE(Load(listed));
    EXPECT_EQ(Current().name, listed.substr(0, kMaxTrackNameBytes));

    // Cut at a whole character: 40 two-byte letters keep 31 of them, and the cut is logged.
    std::string cyrillic;
    for (int i = 0; i < 40; ++i) cyrillic += "\xD0\xA2";
    WriteAll(tracks_ / cyrillic, Header(0, Free));
    EXPECT_TRUE(Load(cyrillic));
    EXPECT_EQ(Current().name, cyrillic.substr(0, 62));
    EXPECT_EQ(platform::Sim().logLines.back(), "tracks: the name of " + cyrillic + " was cut to 63 bytes");
}

TEST_F(TrackFiles, PlayersNamesThroughSaveListAndLoad) {
    struct Case {
        const char* name;
        const char* refusal;  // null: saved as name + ".bin", listed and loaded by that name
    };
    const Case cases[] = {
        {"\xD1\x82\xD1\x80\xD0\xB5\xD0\xBA", nullptr},  // Cyrillic
        {"\xE8\xBD\xA8\xE9\x81\x93", nullptr},          // CJK
        {"\xF0\x9F\x9A\x97"
         "car",
         nullptr},  // emoji, outside the BMP
        {"tr\xC3\xA4"
         "ck",
         nullptr},                         // accented Latin
        {"  dots..and blanks.", nullptr},  // "...blanks..bin" is fine
        {"a:b", kMsgNameCharacters},       // an NTFS stream of "a", listed nowhere
        {"a*b", kMsgNameCharacters},
        {"why?", kMsgNameCharacters},
        {"say \"hi\"", kMsgNameCharacters},
        {"<a|b>", kMsgNameCharacters},
        {"CON", kMsgReservedName},
        {"nul", kMsgReservedName},
        {"Com1", kMsgReservedName},
        {"LPT\xC2\xB9", kMsgReservedName},  // LPT and a superscript one
        {"aux.old", kMsgReservedName},      // the extension does not help
        {"PRN .x", kMsgReservedName},       // nor blanks before it
        {"CONOUT$", kMsgReservedName},
        {"\xC3\x28", kMsgUnableToSave},  // not UTF-8: no UTF-16 name to give Windows
    };
    std::vector<std::string> expected;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t tracksBefore = trackPlayer.tracks.size();
        const char* result = saveCurrentTrack(trackPlayer, c.name);
        if (c.refusal) {
            EXPECT_STREQ(result, c.refusal);
            EXPECT_EQ(FolderEntries(), expected) << "nothing written";
            continue;
        }
        ASSERT_EQ(result, nullptr);
        const std::string fileName = std::string(c.name) + ".bin";
        expected.push_back(fileName);
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(FolderEntries(), expected) << "exactly this name on disk";
        ASSERT_TRUE(Load(fileName)) << "listed and loaded";
        EXPECT_EQ(trackPlayer.tracks.size(), tracksBefore + 1);
        EXPECT_EQ(Current().name, fileName);
    }
    std::vector<std::string> listed = ListTrackFiles();
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, expected);
}

TEST_F(TrackFiles, EntriesWithoutAUtf16NameAreLeftOutOfTheList) {
    // On Windows an unpaired surrogate has no UTF-8 form; here bytes that are not UTF-8 stand
    // for it. Such an entry cannot be named to the file functions, so it is not offered.
    WriteAll(tracks_ / "ok.bin", Header(0, Free));
    WriteAll(tracks_ / "bad\xFF.bin", Header(0, Free));
    EXPECT_EQ(ListTrackFiles(), std::vector<std::string>{"ok.bin"});
}

TEST_F(TrackFiles, OneNodeLimitForAddingAndLoading) {
    cameraState.enabled = true;
    CameraTrack& track = Current();
    track.mode = Free;
    for (int32_t i = 0; i < kMaxTrackNodes - 1; ++i) Push(track, {0, 0, 0});
    trackPlayer.addNode(cameraState);
    ASSERT_EQ(track.nodes.size(), static_cast<size_t>(kMaxTrackNodes)) << "the last node that fits";
    trackPlayer.addNode(cameraState);
    EXPECT_EQ(track.nodes.size(), static_cast<size_t>(kMaxTrackNodes)) << "refused past the limit";
    EXPECT_EQ(track.nodeCounter, 1) << "a refused node takes no number";

    // A full track still saves and loads; one node more is refused with its reason.
    ASSERT_EQ(saveCurrentTrack(trackPlayer, "full"), nullptr);
    ASSERT_TRUE(Load("full.bin"));
    EXPECT_EQ(Current().nodes.size(), static_cast<size_t>(kMaxTrackNodes));
    Bytes over = ReadAll(tracks_ / "full.bin");
    over[0] = static_cast<uint8_t>(over[0] + 1);  // the count, little-endian: 100000 = 0x186A0
    Record(over, 1, {0, 0, 0, 0, 0, 0, 1, 45, 1, 1});
    WriteAll(tracks_ / "over.bin", over);
    const std::vector<std::string> listed = ListTrackFiles();
    ASSERT_NE(std::find(listed.begin(), listed.end(), "over.bin"), listed.end());
    const size_t tracks = trackPlayer.tracks.size();
    EXPECT_STREQ(loadTrackFile(trackDocument, "over.bin"), kMsgTooManyNodes);
    EXPECT_EQ(trackPlayer.tracks.size(), tracks);
}

TEST_F(TrackFiles, SaveRefusals) {
    EXPECT_NE(saveCurrentTrack(trackPlayer, ""), nullptr);
    EXPECT_NE(saveCurrentTrack(trackPlayer, nullptr), nullptr);
    // A separator would put the file where the Load dialog never looks.
    EXPECT_NE(saveCurrentTrack(trackPlayer, "..\\escape"), nullptr);
    EXPECT_NE(saveCurrentTrack(trackPlayer, "sub/name"), nullptr);
    trackPlayer.removeCurrentTrack();
    EXPECT_NE(saveCurrentTrack(trackPlayer, "none"), nullptr);
    EXPECT_TRUE(FolderEntries().empty());
    EXPECT_FALSE(fs::exists("scripts/Pexaro/escape.bin"));
}

// A folder that cannot be made is logged once, where it failed: the folders inside it are not tried.
TEST_F(TrackFiles, AFolderThatCannotBeMadeIsLoggedOnce) {
    cameraState.enabled = true;
    trackPlayer.addNode(cameraState);
    fs::remove_all("scripts");
    platform::Sim().failMakeDirectory = true;
    EXPECT_NE(saveCurrentTrack(trackPlayer, "lost"), nullptr);
    EXPECT_EQ(testing::Logged("tracks: could not make the folder "), 1);
    EXPECT_EQ(testing::Logged("tracks: could not make the folder scripts"), 1);
    EXPECT_EQ(platform::Sim().madeDirectories, std::vector<std::string>{"scripts"});
    EXPECT_EQ(testing::Logged("tracks: made the missing folder"), 0);
}

// The folders deleted while the game runs: SAVE, EXPORT and autosave make the whole chain again
// (only its last level was ever made, so saving failed until a restart), and the log says so once.
TEST_F(TrackFiles, WritesMakeTheWholeFolderChainAgain) {
    cameraState.enabled = true;
    trackPlayer.addNode(cameraState);
    fs::remove_all("scripts");
    ASSERT_EQ(saveCurrentTrack(trackPlayer, "again"), nullptr);
    EXPECT_TRUE(fs::exists(tracks_ / "again.bin"));
    ASSERT_EQ(saveCurrentTrack(trackPlayer, "again"), nullptr);
    const auto made = std::count(platform::Sim().logLines.begin(), platform::Sim().logLines.end(),
                                 "tracks: made the missing folder scripts\\Pexaro\\Tracks");
    EXPECT_EQ(made, 1);

    fs::remove_all("scripts");
    std::string error;
    ASSERT_TRUE(exportCurrentTrack(trackPlayer, "again", error)) << error;
    EXPECT_TRUE(fs::exists(tracks_ / "again.json"));

    fs::remove_all("scripts");
    AutosaveWriter writer;
    ASSERT_TRUE(WriteAutosave(CopyTracks(trackPlayer), writer));
    EXPECT_TRUE(fs::exists(tracks_ / "autosave" / "000 Track 0.bin"));
}

TEST_F(TrackFiles, FailedSaveKeepsTheOldFileAndLeavesNoPartialOne) {
    const Bytes old = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    WriteAll(tracks_ / "keep.bin", old);
    cameraState.enabled = true;
    trackPlayer.addNode(cameraState);

    // Every write to the temporary file fails: the disk is full.
    ASSERT_EQ(symlink("/dev/full", (tracks_ / kSaveTempFileName).c_str()), 0);
    EXPECT_NE(saveCurrentTrack(trackPlayer, "keep"), nullptr);
    EXPECT_EQ(ReadAll(tracks_ / "keep.bin"), old);
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"keep.bin"});

    // The target cannot be replaced (a folder holds its name).
    fs::create_directory(tracks_ / "taken.bin");
    EXPECT_NE(saveCurrentTrack(trackPlayer, "taken"), nullptr);
    EXPECT_TRUE(fs::is_directory(tracks_ / "taken.bin"));
    EXPECT_EQ(FolderEntries(), (std::vector<std::string>{"keep.bin", "taken.bin"}));

    // The temporary file cannot be created.
    fs::create_directory(tracks_ / kSaveTempFileName);
    EXPECT_NE(saveCurrentTrack(trackPlayer, "keep"), nullptr);
    EXPECT_EQ(ReadAll(tracks_ / "keep.bin"), old);
    fs::remove(tracks_ / kSaveTempFileName);

    // A good save replaces the old file whole.
    ASSERT_EQ(saveCurrentTrack(trackPlayer, "keep"), nullptr);
    EXPECT_EQ(ReadAll(tracks_ / "keep.bin").size(), 8u + 48u);
    EXPECT_EQ(FolderEntries(), (std::vector<std::string>{"keep.bin", "taken.bin"}));
}

TEST_F(TrackFiles, TracksWithValuesNoFileCouldHoldAreNotSaved) {
    CameraTrack& track = Current();
    track.mode = Free;
    Push(track, {0, 0, 0}).time = std::numeric_limits<float>::infinity();
    WriteAll(tracks_ / "inf.bin", {1});
    EXPECT_NE(saveCurrentTrack(trackPlayer, "inf"), nullptr);
    EXPECT_EQ(ReadAll(tracks_ / "inf.bin"), Bytes{1});
}

}  // namespace
}  // namespace pexaro
