// EXPORT, IMPORT, COPY CODE and PASTE CODE in the Tracks tab, driven the way a player does, over
// real files in the fixture's scratch folder and the simulated clipboard.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "camera/free_camera.h"
#include "host/input_types.h"
#include "platform/simulated/simulated_platform.h"
#include "tracks/track_code.h"
#include "tracks/track_codec.h"
#include "tracks/track_edits.h"
#include "tracks/track_exchange.h"
#include "tracks/track_files.h"
#include "tracks/track_player.h"
#include "tracks/track_text.h"
#include "ui/overlay_ui.h"
#include "ui_driver.h"

namespace pexaro::testing {
namespace {

namespace fs = std::filesystem;

// Each test opens the Tracks tab, clicks buttons in the drawn interface, and then checks what came
// of it: the track list, the files, the simulated clipboard and the coloured report line. The
// clicks and the checks meet in shared state, trackPlayer for the tracks and trackExchange for the
// dialogs and messages, which some tests also set directly in place of typing. A click comes
// first, then a frame to draw its outcome, and only then is the drawn text looked up; Press and
// TabMessage run that frame themselves. Round trips are judged on encoded bytes, and refusals on
// the message shown and on the track count staying as it was.
constexpr uint32_t kRed = 0xFF0000FF;
// Colours are packed as alpha, blue, green, red from the high byte down, so 0xFF00C000 is opaque
// green at 192 of 255 and the value above is opaque full red.
constexpr uint32_t kGreen = 0xFF00C000;
// The trailing slash matters, since file names are appended to this directly.
const std::string kTracks = "scripts/Pexaro/Tracks/";

// Binary mode keeps line endings as they are on disk, so a test can match "\n" exactly. A file
// that cannot be opened reads as an empty string, which then fails the caller's comparison.
std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}
// The temporary stream closes at the end of the statement, so the content is on disk before the
// next click. An existing file of that name is replaced.
void WriteText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

class TrackExchange : public UiTest {
  protected:
    void Open() { OpenTab("TRACKS"); }
    // The extra frame lets the interface draw with the new nodes before a test looks at its
    // buttons.
    void AddNodes(int count) {
        RecordNodes(count);
        ui.Frame();
    }
    // Finds the button within the named dialog and clicks it. A failed ASSERT leaves only this
    // helper, not the test that called it, so callers go on to their own checks.
    void Press(const char* dialog, const char* button) {
        const UiItem* item = InDialog(dialog, button);
        ASSERT_NE(item, nullptr) << button;
        // The item is copied first, so the click does not depend on the pointed-to item surviving
        // a redraw.
        ui.Click(UiItem(*item));
        ui.Frame();
    }
    // The tab's report line: its text and colour, or "" when none is drawn.
    std::pair<std::string, uint32_t> TabMessage() {
        // The message set by the last click has to be drawn before its text can be searched for.
        ui.Frame();
        if (trackExchange.tabMessage.empty()) return {"", 0};
        // The first 20 characters are enough to find the message, and still match when a long one
        // is wrapped over several runs.
        const TextRun* run = ui.FindText(trackExchange.tabMessage.substr(0, 20));
        // ASSERT cannot be used in a function that returns a value, so a missing run is reported
        // here and comes back as colour 0 below.
        EXPECT_NE(run, nullptr) << "drawn: " << trackExchange.tabMessage;
        // Every line of it inside the window, clear of every control.
        const ImRect window = ui.Get(kMainWindowName).rect;
        for (const TextRun& line : ui.texts) {
            // Lines of the message are recognised by colour alone, so other text drawn in that
            // colour is held to the same layout checks.
            if (line.colour != (trackExchange.tabMessageIsError ? kRed : kGreen)) continue;
            const ImRect box(line.min, line.max);
            EXPECT_TRUE(window.Contains(box)) << line.text;
            for (const UiItem& item : ui.items) {
                // The window's own item encloses the message and would count as an overlap, so it
                // is skipped along with the table, unlabelled items and those of other windows.
                if (item.window != kMainWindowName || item.label.empty() || item.label == kMainWindowName ||
                    item.label == "TracksTabTable" || item.label.starts_with("Node settings"))
                    continue;
                EXPECT_FALSE(box.Overlaps(item.rect)) << line.text << " covers " << item.label;
            }
        }
        return {trackExchange.tabMessage, run ? run->colour : 0};
    }
    // Comparing floats with == would take -0.0f and 0.0f as equal; comparing encoded tracks does
    // not rest on that.
    std::vector<uint8_t> Bytes(const CameraTrack& track) { return EncodeTrack(track); }
};

TEST_F(TrackExchange, TheFourButtonsSitBesideSaveAndLoadAndFollowTheirStates) {
    Open();
    const ImRect save = ui.Get("SAVE").rect, load = ui.Get("LOAD").rect;
    EXPECT_EQ(ui.Get("EXPORT").rect.Min.y, save.Min.y);
    EXPECT_EQ(ui.Get("IMPORT").rect.Min.y, load.Min.y);
    EXPECT_LT(ui.Get("EXPORT").rect.Max.x, save.Min.x);
    // The code buttons stack under IMPORT, in the same column.
    EXPECT_EQ(ui.Get("COPY CODE").rect.Min.x, ui.Get("EXPORT").rect.Min.x);
    EXPECT_EQ(ui.Get("PASTE CODE").rect.Min.x, ui.Get("EXPORT").rect.Min.x);
    // Screen y grows downwards, so a top edge greater than the bottom edge of the button above
    // means strictly below it, with a gap.
    EXPECT_GT(ui.Get("COPY CODE").rect.Min.y, ui.Get("IMPORT").rect.Max.y);
    EXPECT_GT(ui.Get("PASTE CODE").rect.Min.y, ui.Get("COPY CODE").rect.Max.y);
    const ImRect window = ui.Get(kMainWindowName).rect;
    for (const char* button : {"EXPORT", "IMPORT", "COPY CODE", "PASTE CODE"}) {
        const UiItem item = ui.Get(button);
        EXPECT_EQ(item.rect.GetWidth(), 120.0f) << button;
        EXPECT_TRUE(window.Contains(item.rect)) << button;
        for (const UiItem& other : ui.items) {
            if (other.window != kMainWindowName || other.label == button || other.label == kMainWindowName) continue;
            // The node list and the table are containers laid out around or beside the buttons, so
            // they are left out of the overlap check.
            if (other.label.empty() || other.label.starts_with("##Nodes") || other.label == "TracksTabTable") continue;
            EXPECT_FALSE(item.rect.Overlaps(other.rect)) << button << " overlaps " << other.label;
        }
    }

    // Start-up, no track at all, and playing: EXPORT and COPY CODE as SAVE, IMPORT and PASTE CODE as LOAD.
    const auto expectLikeSaveAndLoad = [&](const char* state) {
        SCOPED_TRACE(state);
        for (const char* button : {"EXPORT", "COPY CODE"})
            EXPECT_EQ(ui.Disabled(button), ui.Disabled("SAVE")) << button;
        for (const char* button : {"IMPORT", "PASTE CODE"})
            EXPECT_EQ(ui.Disabled(button), ui.Disabled("LOAD")) << button;
    };
    expectLikeSaveAndLoad("start-up");
    // The comparison with SAVE would also pass if both were disabled, so the expected state itself
    // is pinned here, and likewise after the other two states.
    EXPECT_FALSE(ui.Disabled("EXPORT"));

    // With no current track there is nothing to save or export, while loading and importing must
    // still work.
    trackPlayer.removeCurrentTrack();
    ui.Frame();
    ASSERT_TRUE(ui.Disabled("SAVE"));
    expectLikeSaveAndLoad("no track");
    EXPECT_FALSE(ui.Disabled("IMPORT"));

    // The removal above left no track, so one is added before nodes can be recorded into it.
    trackPlayer.addTrack();
    AddNodes(2);
    ui.Click("PLAY");
    // Clicking PLAY only queues an action. The test takes it from the queue and then starts
    // playback itself.
    EXPECT_EQ(TakeActions(), std::vector<Action>{Action::PlayTrack});
    Play();  // what the action runs
    ui.Frame();
    ASSERT_TRUE(trackPlayer.playing);
    expectLikeSaveAndLoad("playing");
    EXPECT_TRUE(ui.Disabled("IMPORT"));
}

TEST_F(TrackExchange, CopyCodeAndPasteCodeGoThroughTheClipboard) {
    Open();
    AddNodes(3);
    // Two values that a careless conversion would lose: -0.0f, which equals 0.0f under ==, and
    // 1e-40f, which lies below the smallest normal float, about 1.18e-38. The byte comparison
    // after pasting covers both.
    trackPlayer.current()->editNode(1).time = -0.0f;
    trackPlayer.current()->editNode(2).gameSpeed = 1e-40f;
    ui.Click("COPY CODE");
    ASSERT_TRUE(platform::Sim().clipboard.has_value());
    EXPECT_TRUE(platform::Sim().clipboard->starts_with("PXT1.")) << *platform::Sim().clipboard;
    EXPECT_EQ(TabMessage(), std::make_pair(std::string("Code of Track 0 copied to the clipboard"), kGreen));

    ui.Click("PASTE CODE");
    ASSERT_EQ(trackPlayer.tracks.size(), 2u);
    EXPECT_EQ(trackPlayer.currentTrack, 1) << "the pasted track is current, as a loaded one is";
    EXPECT_EQ(trackPlayer.current()->name, kPastedTrackName);
    EXPECT_EQ(Bytes(*trackPlayer.tracks[1]), Bytes(*trackPlayer.tracks[0]));
    EXPECT_EQ(TabMessage(), std::make_pair(std::string("Pasted a track of 3 nodes"), kGreen));
    std::printf("snapshot: %s\n", ui.SaveSnapshot("tracks_tab_code_pasted").c_str());
}

TEST_F(TrackExchange, PastingAnythingButAGoodCodeAddsNothingAndSaysWhy) {
    Open();
    AddNodes(1);
    // A real code is made directly from the track, so the bad cases below differ from a good one
    // only by the damage named.
    std::string code, error;
    ASSERT_TRUE(TrackToCode(*trackPlayer.current(), code, error));
    // The message need only occur within the report, so the last case gives just its reason. That
    // case swaps the character at index 10, past the five of "PXT1.", for x, or for y if it is x
    // already, so the code always changes. The oversized case appends 20 << 20 = 20,971,520
    // characters to a good code, well over the 16 MB limit.
    const struct {
        const char* what;
        std::optional<std::string> clipboard;
        bool broken;
        const char* message;
    } cases[] = {
        {"empty clipboard", std::nullopt, false, "The clipboard holds no track code"},
        {"clipboard out of reach", code, true, "The clipboard holds no track code"},
        {"ordinary text", "see you at the track", false, "Not pasted: not a track code: it should start with PXT1."},
        {"cut short", code.substr(0, code.size() - 8), false, "Not pasted: the code is incomplete (cut short?)"},
        {"20 MB that begins with a code", code + std::string(20u << 20, 'x'), false,
         "Not pasted: the clipboard holds more text than any track code (over 16 MB)"},
        {"one character changed", code.substr(0, 10) + (code[10] == 'x' ? "y" : "x") + code.substr(11), false,
         "its checksum does not match"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Both settings are written on each pass, so the broken clipboard of one case does not
        // carry over into the next.
        platform::Sim().clipboard = c.clipboard;
        platform::Sim().clipboardBroken = c.broken;
        ui.Click("PASTE CODE");
        EXPECT_EQ(trackPlayer.tracks.size(), 1u);
        EXPECT_EQ(trackPlayer.currentTrack, 0);
        const auto [message, colour] = TabMessage();
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
        EXPECT_EQ(colour, kRed);
    }

    // A clipboard out of reach fails copying too.
    platform::Sim().clipboardBroken = true;
    ui.Click("COPY CODE");
    EXPECT_EQ(TabMessage(), std::make_pair(std::string("Unable to use the clipboard"), kRed));
    // So does a value that no file could hold.
    platform::Sim().clipboardBroken = false;
    // The last case left text on the clipboard. Clearing it lets the check below show that a
    // refused copy writes nothing.
    platform::Sim().clipboard.reset();
    trackPlayer.current()->editNode(0).time = std::numeric_limits<float>::infinity();
    ui.Click("COPY CODE");
    EXPECT_FALSE(platform::Sim().clipboard.has_value());
    EXPECT_EQ(TabMessage().first, "Unable to copy: the track holds a value that is not a finite number");
}

TEST_F(TrackExchange, ExportWritesJsonThatImportBringsBackExactly) {
    Open();
    AddNodes(2);
    // Values that test the decimal text: 0.1f has no exact binary form, -0.0f must keep its sign,
    // and 3.4028235e38f is the largest finite float.
    trackPlayer.current()->editNode(0).position = {0.1f, -0.0f, 3.4028235e38f};
    trackPlayer.current()->name = "demo.bin";  // as a loaded track is named
    ui.Click("EXPORT");
    ASSERT_NE(InDialog("Export", "Export"), nullptr);
    EXPECT_STREQ(trackExchange.exportName, "demo") << "offered without the .bin";
    EXPECT_TRUE(ui.HasText(".json"));
    ui.Frame();
    EXPECT_TRUE(ui.Get("PLAY").disabled) << "the main window waits for the dialog";
    std::printf("snapshot: %s\n", ui.SaveSnapshot("export_dialog").c_str());
    Press("Export", "Export");
    EXPECT_FALSE(trackExchange.exportDialogOpen);
    // The file takes its name from the dialog, while the name inside the document remains
    // "demo.bin", and the import below restores it from there.
    const std::string text = ReadText(kTracks + "demo.json");
    EXPECT_TRUE(text.starts_with("{\n  \"format\": \"pexaro-track\",\n  \"version\": 1,\n  \"name\": \"demo.bin\""))
        << text;
    EXPECT_EQ(TabMessage().first, "Exported demo.json");

    WriteText(kTracks + "other.bin", "not offered");
    ui.Click("IMPORT");
    ASSERT_NE(InDialog("Import", "Import"), nullptr);
    EXPECT_EQ(trackExchange.importFileNames, std::vector<std::string>{"demo.json"})
        << "only .json and .chan files are offered";
    const std::vector<UiItem> entries = ui.ItemsInChild("Import", "##ImportTracksListBox");
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_TRUE(ui.HasText("demo.json"));
    ui.Click(entries[0]);
    std::printf("snapshot: %s\n", ui.SaveSnapshot("import_dialog").c_str());
    Press("Import", "Import");
    EXPECT_FALSE(trackExchange.importDialogOpen);
    ASSERT_EQ(trackPlayer.tracks.size(), 2u);
    EXPECT_EQ(trackPlayer.currentTrack, 1);
    EXPECT_EQ(trackPlayer.current()->name, "demo.bin") << "named as the document names it";
    EXPECT_EQ(Bytes(*trackPlayer.tracks[1]), Bytes(*trackPlayer.tracks[0])) << "bit for bit";
    EXPECT_EQ(TabMessage().first, "Imported demo.bin");
}

// A .chan file from a 3D tool is offered beside the documents; the dialog asks its rate and up,
// the track is thinned within the recording tolerances and drawn by the game's rule, and a bad
// line refuses the file whole, named.
TEST_F(TrackExchange, ImportTakesAChanCameraAtTheRateAndRuleGiven) {
    Open();
    // Four frames at 2 a second along +X (Z up, looking along +X), the picture's vertical angle
    // 30 degrees: a game of rule 0.5 took that as 2 atan(tan(15) / 0.5), some 56.4 degrees.
    WriteText(kTracks + "dolly.chan",
              "1 0 0 2 90 0 -90 30\n2 1 0 2 90 0 -90 30\n3 2 0 2 90 0 -90 30\n4 3 0 2 90 0 -90 30\n");
    // The second line lacks its last value, so it has 7 fields instead of 8, while the first line
    // is good. The refusal must therefore drop a frame already read.
    WriteText(kTracks + "bad.chan", "1 0 0 2 90 0 -90 30\n2 1 0 2 90 0 -90\n");
    toolSettings.fovScale = 0.5f;
    ui.Click("IMPORT");
    ASSERT_NE(InDialog("Import", "Import"), nullptr);
    ASSERT_EQ(trackExchange.importFileNames.size(), 2u);
    EXPECT_EQ(ui.Find("##ChanRate"), nullptr) << "asked only for a .chan file";
    const auto entry = [&](const char* name) {
        // Rows are found by position: the index of the name in importFileNames is taken as the
        // index of the drawn row. For a name not in the list, the index equals the list's size and
        // at() throws rather than letting a wrong row be clicked.
        const auto& names = trackExchange.importFileNames;
        const size_t i = size_t(std::find(names.begin(), names.end(), name) - names.begin());
        return ui.ItemsInChild("Import", "##ImportTracksListBox").at(i);
    };
    ui.Click(entry("bad.chan"));
    ui.Frame();
    ASSERT_NE(ui.Find("##ChanRate"), nullptr);
    EXPECT_EQ(trackExchange.chanRate, 30.0f);
    Press("Import", "Import");
    EXPECT_EQ(trackExchange.dialogMessage,
              "bad.chan: line 2: has 7 fields, a frame needs 8 (frame, position x y z, "
              "rotation x y z, vertical field of view)");
    EXPECT_EQ(trackPlayer.tracks.size(), 1u);

    // The refusal left the dialog open, so the second file is chosen in the same one. The rate
    // must be set before Import is pressed, as it decides the timing of the frames.
    trackExchange.chanRate = 2.0f;
    ui.Click(entry("dolly.chan"));
    Press("Import", "Import");
    EXPECT_FALSE(trackExchange.importDialogOpen) << trackExchange.dialogMessage;
    ASSERT_EQ(trackPlayer.tracks.size(), 2u);
    const CameraTrack& track = *trackPlayer.current();
    EXPECT_EQ(track.name, "dolly");
    EXPECT_EQ(track.mode, Free);
    // Four frames have three gaps between them, and at 2 frames a second that makes 3 / 2 = 1.5
    // seconds.
    EXPECT_NEAR(TrackTotalTime(track), 1.5, 1e-6);
    // Only the end nodes are checked, because thinning may drop the middle frames of a straight
    // move at constant speed.
    EXPECT_NEAR(track.nodes.back()->position.x, 3.0f, 1e-5f);
    EXPECT_NEAR(track.nodes[0]->fov, 2 * std::atan(std::tan(15 * 3.14159265 / 180) / 0.5) * 180 / 3.14159265, 1e-3);
    EXPECT_EQ(TabMessage().first, "Imported dolly");
}

// A document's name of any length comes in held to the Save dialog's 63 bytes, cut at a whole
// character, and the tab says so: a 10 MB name once took gigabytes and seconds a frame to show.
TEST_F(TrackExchange, ImportedNamesAreHeldToTheNameBoundAndTheCutIsShown) {
    Open();
    // With 62 single bytes in front, the first two-byte letter would fill bytes 63 and 64 and so
    // cross the bound. Cutting at a whole character therefore leaves 62 bytes, not 63.
    std::string name(62, 'a');
    for (int i = 0; i < 5'000'000; ++i) name += "\xD0\xA2";  // then 10 MB of two-byte letters
    WriteText(kTracks + "huge.json",
              "{\"format\":\"pexaro-track\",\"version\":1,\"name\":\"" + name + "\",\"mode\":\"any\",\"nodes\":[]}");
    ui.Click("IMPORT");
    ASSERT_NE(InDialog("Import", "Import"), nullptr);
    ui.Click(ui.ItemsInChild("Import", "##ImportTracksListBox").at(0));
    Press("Import", "Import");
    ASSERT_EQ(trackPlayer.tracks.size(), 2u);
    EXPECT_EQ(trackPlayer.current()->name, std::string(62, 'a')) << "the letter across the bound goes whole";
    EXPECT_EQ(TabMessage().first, "Imported; the name was cut to 63 bytes");
}

TEST_F(TrackExchange, ExportAndImportRefusalsKeepTheDialogOpenAndChangeNothing) {
    Open();
    // A folder with the target's name makes the write itself fail, after the name has passed the
    // checks on its characters.
    fs::create_directory(kTracks + "taken.json");
    ui.Click("EXPORT");
    const struct {
        const char* name;
        const char* message;
    } exports[] = {
        {"", "Enter the file name"},    {"a/b", kMsgNameCharacters},
        {"..\\up", kMsgNameCharacters}, {"a:b", kMsgNameCharacters},              // a hidden stream of the file "a"
        {"NUL", kMsgReservedName},      {"taken", "Unable to write taken.json"},  // a folder of that name is in the way
    };
    for (const auto& e : exports) {
        SCOPED_TRACE(e.name);
        // The name is put straight into the dialog's buffer, with the size given so that it stays
        // within bounds and terminated. The dialog stays open from one case to the next.
        std::snprintf(trackExchange.exportName, sizeof trackExchange.exportName, "%s", e.name);
        Press("Export", "Export");
        EXPECT_TRUE(trackExchange.exportDialogOpen);
        const TextRun* run = ui.FindText(e.message);
        ASSERT_NE(run, nullptr) << trackExchange.dialogMessage;
        EXPECT_EQ(run->colour, kRed);
    }
    // The folder made at the start must be the only entry, which rules out both a finished export
    // and a leftover from the failed write.
    std::vector<std::string> onDisk;
    for (const auto& entry : fs::directory_iterator(kTracks)) onDisk.push_back(entry.path().filename().string());
    EXPECT_EQ(onDisk, std::vector<std::string>{"taken.json"}) << "nothing written, no temporary file left";
    // The Export dialog has to be closed first, since the main window's controls are disabled
    // while a dialog is open.
    ui.Click(*InDialog("Export", "X"));
    ui.Frame();
    EXPECT_FALSE(trackExchange.exportDialogOpen);

    // Its only node is an empty object, so the error must name both the node's index and the first
    // field found missing.
    WriteText(kTracks + "bad.json", R"({"format":"pexaro-track","version":1,"name":"b","mode":"free","nodes":[{}]})");
    // The upper-case extension must be listed too. The document also lacks its other fields, yet
    // the version is what must be reported.
    WriteText(kTracks + "newer.JSON", R"({"format":"pexaro-track","version":2})");
    // Removed so that the count of two files below does not depend on how a folder ending in .json
    // is treated.
    fs::remove(kTracks + "taken.json");
    ui.Click("IMPORT");
    ASSERT_NE(InDialog("Import", "Import"), nullptr);
    ASSERT_EQ(trackExchange.importFileNames.size(), 2u);
    // Nothing has been chosen yet, so this press must ask for a file instead of importing one.
    Press("Import", "Import");
    EXPECT_EQ(trackExchange.dialogMessage, "Choose a file to import");
    for (int i = 0; i < 2; ++i) {
        // The expected message is picked by the name on the row, so the test does not rely on the
        // order in which the two files are listed.
        const std::string name = trackExchange.importFileNames[static_cast<size_t>(i)];
        SCOPED_TRACE(name);
        ui.Click(ui.ItemsInChild("Import", "##ImportTracksListBox")[static_cast<size_t>(i)]);
        Press("Import", "Import");
        EXPECT_TRUE(trackExchange.importDialogOpen);
        const std::string message = trackExchange.dialogMessage;
        if (name == "bad.json") {
            EXPECT_EQ(message, "bad.json: nodes[0]: missing field \"number\"");
        } else {
            EXPECT_EQ(message, "newer.JSON: version 2 is not supported (this tool reads version 1)");
        }
        // As with the tab's message, only the beginning is searched for, because the dialog may
        // wrap the rest.
        const TextRun* run = ui.FindText(message.substr(0, 30));
        ASSERT_NE(run, nullptr);
        EXPECT_EQ(run->colour, kRed);
        EXPECT_EQ(trackPlayer.tracks.size(), 1u);
        EXPECT_EQ(trackPlayer.currentTrack, 0);
    }
}

}  // namespace
}  // namespace pexaro::testing
