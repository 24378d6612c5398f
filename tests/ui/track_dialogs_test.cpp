// The Save and Load dialogs driven the way a player does, over real files in the fixture's
// scratch folder: what lands on disk, what the track list becomes and the four red messages.
#include <bit>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "camera/free_camera.h"
#include "host/input_types.h"
#include "tracks/track_codec.h"
#include "tracks/track_files.h"
#include "tracks/track_player.h"
#include "ui/overlay_ui.h"
#include "ui_driver.h"

namespace pexaro::testing {
namespace {

namespace fs = std::filesystem;

constexpr uint32_t kRed = 0xFF0000FF;
const char* const kMessages[] = {kMsgEnterFileName,  kMsgUnableToSave, kMsgChooseFile,   kMsgUnableToLoad,
                                 kMsgNameCharacters, kMsgReservedName, kMsgTooManyNodes, kMsgHoldsAnotherTrack};
const std::string kTracks = "scripts/Pexaro/Tracks/";

// A track file of `count` nodes in `mode`, node k numbered k + 1 with time k + 1.
void WriteTrackFile(const std::string& name, int32_t count, int32_t mode) {
    std::vector<uint8_t> bytes(8 + 48 * static_cast<size_t>(count), 0);
    auto put = [&bytes](size_t at, uint32_t value) {
        for (int b = 0; b < 4; ++b) bytes[at + b] = static_cast<uint8_t>(value >> (8 * b));
    };
    put(0, static_cast<uint32_t>(count));
    put(4, static_cast<uint32_t>(mode));
    for (int32_t k = 0; k < count; ++k) {
        const size_t record = 8 + 48 * static_cast<size_t>(k);
        put(record, static_cast<uint32_t>(k + 1));
        const float orientationW = 1.0f, time = static_cast<float>(k + 1), speed = 1.0f;
        put(record + 28, std::bit_cast<uint32_t>(orientationW));
        put(record + 36, std::bit_cast<uint32_t>(time));
        put(record + 40, std::bit_cast<uint32_t>(speed));
    }
    std::ofstream(kTracks + name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

class TrackDialogs : public UiTest {
  protected:
    void Open() {
        StartOverlay();
        ASSERT_TRUE(fs::is_directory(kTracks)) << "the overlay creates the Tracks folder";
        ui.Click("TRACKS");
        ui.Frame();
    }

    void Press(const char* dialog, const char* button) {
        const UiItem* item = InDialog(dialog, button);
        ASSERT_NE(item, nullptr) << button;
        ui.Click(UiItem(*item));
    }
    void OpenSave() {
        ui.Click("SAVE");
        ui.WaitFor("##FileName");
    }
    void TypeName(const char* name) {
        ui.Type("##FileName", name);
        ui.MoveMouseAway();
    }
    void ClearName() {
        ui.Click(ui.Get("##FileName"));
        ui.PressKey(ImGuiKey_A, ImGuiMod_Ctrl);
        ui.PressKey(ImGuiKey_Delete);
        ui.PressKey(ImGuiKey_Enter);
    }
    void OpenLoad() {
        ui.Click("LOAD");
        ui.WaitFor("Load", "Load");
        ui.Frame();
    }
    std::vector<UiItem> FileEntries() const { return ui.ItemsInChild("Load", "##LoadTracksListBox"); }
    void Choose(const std::string& fileName) {
        for (size_t i = 0; i < trackFileNames.size(); ++i) {
            if (trackFileNames[i] != fileName) continue;
            const std::vector<UiItem> entries = FileEntries();
            ASSERT_LT(i, entries.size());
            ui.Click(entries[i]);
            ASSERT_EQ(selectedFileIndex, static_cast<int32_t>(i));
            return;
        }
        FAIL() << fileName << " is not listed";
    }
    // The red message line, or "" when none is drawn.
    std::string Message() const {
        for (const char* message : kMessages) {
            if (const TextRun* run = ui.FindText(message)) {
                EXPECT_EQ(run->colour, kRed) << message;
                return run->text;
            }
        }
        return "";
    }
    std::vector<std::string> FilesOnDisk() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(kTracks)) names.push_back(entry.path().filename().string());
        return names;
    }
};

TEST_F(TrackDialogs, SaveWritesTheTrackAndLoadBringsItBackAsANewTrack) {
    Open();
    RecordNodes(2);
    trackPlayer.tracks[0]->editNode(1).time = 2.5f;
    OpenSave();
    EXPECT_STREQ(fileNameBuffer, "Track 0") << "the box starts with the track's name";
    const UiItem box = ui.Get("##FileName");
    const TextRun* before = ui.FindText("File name:");
    const TextRun* after = ui.FindText(".bin");
    ASSERT_TRUE(before && after);
    EXPECT_LT(before->max.x, box.rect.Min.x);
    EXPECT_GT(after->min.x, box.rect.Max.x);
    for (const TextRun* text : {before, after}) {
        EXPECT_GE(text->min.y, box.rect.Min.y) << text->text << " is on the box's line";
        EXPECT_LE(text->max.y, box.rect.Max.y) << text->text << " is on the box's line";
    }
    const UiItem save = *InDialog("Save", "Save");
    EXPECT_EQ(save.rect.GetWidth(), 120.0f);
    EXPECT_EQ(save.rect.GetHeight(), 30.0f);

    TypeName("demo");
    Press("Save", "Save");
    EXPECT_FALSE(overlayFlags.saveDialogOpen);
    EXPECT_EQ(trackPlayer.tracks[0]->name, "demo");
    EXPECT_EQ(ReadFileBytes(kTracks + "demo.bin").size(), 8u + 2 * 48u);
    EXPECT_EQ(FilesOnDisk(), std::vector<std::string>{"demo.bin"});
    EXPECT_EQ(dialogMessage, nullptr);

    selectedNodeIndex = 1;
    for (int copy = 1; copy <= 2; ++copy) {
        SCOPED_TRACE(copy);
        OpenLoad();
        EXPECT_EQ(selectedFileIndex, -1);
        EXPECT_EQ(trackFileNames, std::vector<std::string>{"demo.bin"});
        EXPECT_TRUE(ui.HasText("demo.bin"));
        Choose("demo.bin");
        Press("Load", "Load");
        EXPECT_FALSE(overlayFlags.loadDialogOpen);
        ASSERT_EQ(trackPlayer.tracks.size(), 1u + copy) << "loading the same file again adds another track";
        EXPECT_EQ(trackPlayer.currentTrack, copy);
        const CameraTrack& loaded = *trackPlayer.tracks[copy];
        EXPECT_EQ(loaded.name, "demo.bin");
        ASSERT_EQ(loaded.nodes.size(), 2u);
        EXPECT_EQ(loaded.nodes[1]->number, 2);
        EXPECT_EQ(loaded.nodes[1]->time, 2.5f);
    }
    EXPECT_EQ(selectedNodeIndex, 1) << "the node selection stays a plain position";
    ui.MoveMouseAway();
    EXPECT_TRUE(ui.HasText("2) Time=2.50, Speed=1.00")) << "the loaded track is listed";

    // A loaded track's name carries its file's extension; SAVE offers the name without it, as
    // EXPORT does, so saving it unchanged replaces the file it came from.
    trackPlayer.current()->editNode(1).time = 4.0f;
    OpenSave();
    EXPECT_STREQ(fileNameBuffer, "demo");
    Press("Save", "Save");
    EXPECT_FALSE(overlayFlags.saveDialogOpen);
    EXPECT_EQ(FilesOnDisk(), std::vector<std::string>{"demo.bin"});
    EXPECT_EQ(ReadFileBytes(kTracks + "demo.bin"), EncodeTrack(*trackPlayer.current()));
    EXPECT_EQ(trackPlayer.current()->name, "demo");
}

// Saving onto a file that holds another track (last session's recording) asks first: YES and NO
// in the Save button's place, the reason in the red line. NO and a changed name leave the file;
// YES replaces it, after which it is the track's own and is replaced at once.
TEST_F(TrackDialogs, SavingOverAnotherTracksFileAsksFirst) {
    Open();
    WriteTrackFile("Recording 1.bin", 3, 0);
    const std::vector<uint8_t> lastSession = ReadFileBytes(kTracks + "Recording 1.bin");
    RecordNodes(2);
    trackPlayer.current()->name = "Recording 1";
    // A press's effect shows from the frame after it. The dialog's window is an item named "Save"
    // too: the button is the one of a button's size.
    const auto press = [this](const char* button) {
        Press("Save", button);
        ui.Frame();
    };
    const auto saveButtonShown = [this] {
        const UiItem* item = InDialog("Save", "Save");
        return item && item->rect.GetWidth() == 120.0f && item->rect.GetHeight() == 30.0f;
    };
    const auto asks = [&](const char* question) {
        EXPECT_TRUE(overlayFlags.saveDialogOpen);
        EXPECT_TRUE(ui.HasText(question));
        EXPECT_EQ(Message(), kMsgHoldsAnotherTrack);
        EXPECT_FALSE(saveButtonShown()) << "YES and NO take the Save button's place";
        const UiItem* yes = InDialog("Save", "YES");
        const UiItem* no = InDialog("Save", "NO");
        ASSERT_TRUE(yes && no);
        const UiItem& frame = *InDialog("Save", "X");
        EXPECT_LE(no->rect.Max.x, frame.rect.Max.x) << "both buttons inside the dialog";
        EXPECT_TRUE(yes->visible && no->visible);
    };
    OpenSave();
    EXPECT_STREQ(fileNameBuffer, "Recording 1");
    press("Save");
    EXPECT_EQ(ReadFileBytes(kTracks + "Recording 1.bin"), lastSession) << "nothing replaced without the question";
    asks("Replace Recording 1.bin?");

    press("NO");
    EXPECT_EQ(ReadFileBytes(kTracks + "Recording 1.bin"), lastSession);
    EXPECT_TRUE(overlayFlags.saveDialogOpen);
    EXPECT_EQ(Message(), "");
    EXPECT_TRUE(saveButtonShown());

    // The question is about the name it asked for: another name, and it is gone.
    press("Save");
    asks("Replace Recording 1.bin?");
    TypeName("Recording 1b");
    EXPECT_FALSE(ui.HasText("Replace"));
    EXPECT_TRUE(saveButtonShown());
    EXPECT_EQ(Message(), "");
    TypeName("Recording 1");
    press("Save");
    press("YES");
    EXPECT_FALSE(overlayFlags.saveDialogOpen);
    EXPECT_EQ(ReadFileBytes(kTracks + "Recording 1.bin"), EncodeTrack(*trackPlayer.current()));
    EXPECT_EQ(trackPlayer.current()->name, "Recording 1");

    // Now its own file: replaced at once, as is a file holding this very track.
    trackPlayer.current()->editNode(0).time = 3.0f;
    OpenSave();
    press("Save");
    EXPECT_FALSE(overlayFlags.saveDialogOpen);
    EXPECT_EQ(ReadFileBytes(kTracks + "Recording 1.bin"), EncodeTrack(*trackPlayer.current()));
    fs::copy_file(kTracks + "Recording 1.bin", kTracks + "copy.bin");
    OpenSave();
    TypeName("copy");
    press("Save");
    EXPECT_FALSE(overlayFlags.saveDialogOpen);

    // A name too long for the line is left out of the question.
    const std::string longName(60, 'n');
    WriteTrackFile(longName + ".bin", 1, 0);
    OpenSave();
    TypeName(longName.c_str());
    press("Save");
    asks("Replace that file?");
    press("NO");

    // Closed with X while it asks: the next SAVE starts without the question or its reason.
    press("Save");
    press("X");
    OpenSave();
    EXPECT_TRUE(saveButtonShown());
    EXPECT_EQ(Message(), "");
}

TEST_F(TrackDialogs, SaveMessagesKeepTheDialogOpenAndWriteNothing) {
    Open();
    OpenSave();
    ClearName();
    EXPECT_STREQ(fileNameBuffer, "");
    Press("Save", "Save");
    EXPECT_TRUE(overlayFlags.saveDialogOpen);
    EXPECT_EQ(Message(), kMsgEnterFileName);
    EXPECT_TRUE(FilesOnDisk().empty());

    struct Case {
        const char* name;
        const char* message;
        const char* why;
    };
    const Case cases[] = {
        {"a/b", kMsgNameCharacters, "a path, not a name"},
        {"..\\up", kMsgNameCharacters, "a path, not a name"},
        {"a:b", kMsgNameCharacters, "a hidden stream of the file a"},
        {"con", kMsgReservedName, "a device"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TypeName(c.name);
        Press("Save", "Save");
        EXPECT_TRUE(overlayFlags.saveDialogOpen) << c.why;
        EXPECT_EQ(Message(), c.message) << c.why;
        EXPECT_EQ(trackPlayer.current()->name, "Track 0");
        EXPECT_TRUE(FilesOnDisk().empty());
    }

    // The file cannot be written (a folder holds the temporary file's name): a name that would
    // do otherwise is refused too.
    fs::create_directory(kTracks + kSaveTempFileName);
    TypeName("demo");
    Press("Save", "Save");
    EXPECT_EQ(Message(), kMsgUnableToSave);
    EXPECT_EQ(trackPlayer.current()->name, "Track 0");
    ui.Frames(3);
    EXPECT_EQ(Message(), kMsgUnableToSave) << "the message stays";

    fs::remove(kTracks + kSaveTempFileName);
    Press("Save", "Save");
    EXPECT_FALSE(overlayFlags.saveDialogOpen);
    EXPECT_EQ(dialogMessage, nullptr);
    EXPECT_EQ(FilesOnDisk(), std::vector<std::string>{"demo.bin"});
}

// Windows brings a character beyond 16 bits in two WM_CHAR messages, one surrogate each; the
// overlay pairs them, so an emoji typed in the Save dialog is the file's name, not U+FFFD.
TEST_F(TrackDialogs, EmojiTypedAsTheWindowBringsItIsTheFileName) {
    Open();
    RecordNodes(1);
    OpenSave();
    ui.Click(ui.Get("##FileName"));
    ui.PressKey(ImGuiKey_A, ImGuiMod_Ctrl);
    ImGui::GetIO().AddInputCharacterUTF16(0xD83D);
    ImGui::GetIO().AddInputCharacterUTF16(0xDE97);
    ui.Frame();
    ui.PressKey(ImGuiKey_Enter);
    ui.MoveMouseAway();
    const std::string car = "\xF0\x9F\x9A\x97";  // U+1F697
    EXPECT_EQ(std::string(fileNameBuffer), car);
    Press("Save", "Save");
    EXPECT_EQ(FilesOnDisk(), std::vector<std::string>{car + ".bin"});
}

TEST_F(TrackDialogs, NameTypedInCyrillicIsTheNameOnDiskAndInTheList) {
    Open();
    RecordNodes(1);
    OpenSave();
    const std::string name = "\xD0\xBC\xD0\xBE\xD0\xB9 \xD1\x82\xD1\x80\xD0\xB5\xD0\xBA";  // "мой трек"
    TypeName(name.c_str());
    EXPECT_EQ(std::string(fileNameBuffer), name);
    Press("Save", "Save");
    EXPECT_FALSE(overlayFlags.saveDialogOpen);
    EXPECT_EQ(FilesOnDisk(), std::vector<std::string>{name + ".bin"});
    EXPECT_EQ(trackPlayer.current()->name, name);

    OpenLoad();
    EXPECT_EQ(trackFileNames, std::vector<std::string>{name + ".bin"});
    ui.MoveMouseAway();
    EXPECT_TRUE(ui.HasText(name + ".bin")) << "drawn in its own letters";
    Choose(name + ".bin");
    Press("Load", "Load");
    EXPECT_FALSE(overlayFlags.loadDialogOpen);
    EXPECT_EQ(trackPlayer.current()->name, name + ".bin");
    EXPECT_EQ(trackPlayer.current()->nodes.size(), 1u);
}

TEST_F(TrackDialogs, LoadMessagesAndTheMessageSharedByBothDialogs) {
    Open();
    fs::create_directory(kTracks + "folder.bin");
    WriteTrackFile("gone.bin", 1, 0);
    WriteTrackFile("notes.txt", 0, -1);
    WriteTrackFile("good.bin", 3, 2);

    // A message left by the Save dialog shows in the Load dialog until Load is pressed.
    OpenSave();
    ClearName();
    Press("Save", "Save");
    ui.Click(UiItem(*InDialog("Save", "X")));
    OpenLoad();
    EXPECT_EQ(Message(), kMsgEnterFileName);

    EXPECT_EQ(FileEntries().size(), 4u) << "every entry of any kind is listed";
    for (const char* name : {"folder.bin", "gone.bin", "notes.txt", "good.bin"}) EXPECT_TRUE(ui.HasText(name)) << name;
    Press("Load", "Load");
    EXPECT_EQ(Message(), kMsgChooseFile);
    EXPECT_TRUE(overlayFlags.loadDialogOpen);

    fs::remove(kTracks + "gone.bin");  // after the listing
    for (const char* name : {"folder.bin", "gone.bin"}) {
        SCOPED_TRACE(name);
        dialogMessage = kMsgChooseFile;
        Choose(name);
        Press("Load", "Load");
        EXPECT_EQ(Message(), kMsgUnableToLoad);
        EXPECT_TRUE(overlayFlags.loadDialogOpen);
        EXPECT_EQ(trackPlayer.tracks.size(), 1u) << "no track added";
    }

    // One node more than a track may hold: refused with the reason, nothing added.
    WriteTrackFile("huge.bin", kMaxTrackNodes + 1, 0);
    ui.Click(UiItem(*InDialog("Load", "X")));
    OpenLoad();
    Choose("huge.bin");
    Press("Load", "Load");
    EXPECT_EQ(Message(), kMsgTooManyNodes);
    EXPECT_TRUE(overlayFlags.loadDialogOpen);
    EXPECT_EQ(trackPlayer.tracks.size(), 1u);
    fs::remove(kTracks + "huge.bin");

    Choose("good.bin");
    Press("Load", "Load");
    EXPECT_FALSE(overlayFlags.loadDialogOpen);
    EXPECT_EQ(dialogMessage, nullptr);
    ASSERT_EQ(trackPlayer.tracks.size(), 2u);
    EXPECT_EQ(trackPlayer.current()->name, "good.bin");
    EXPECT_EQ(trackPlayer.current()->mode, CameraMode::LookAtCar);
    EXPECT_EQ(trackPlayer.current()->nodes.size(), 3u);

    // LOAD lists afresh and forgets the last choice.
    fs::remove(kTracks + "notes.txt");
    OpenLoad();
    EXPECT_EQ(selectedFileIndex, -1);
    EXPECT_EQ(FileEntries().size(), 2u);
}

TEST_F(TrackDialogs, ChosenEntryIsHighlighted) {
    Open();
    WriteTrackFile("one.bin", 0, -1);
    WriteTrackFile("two.bin", 0, -1);
    OpenLoad();
    Choose("two.bin");
    ui.MoveMouseAway();
    const Image image = ui.Snapshot();
    const std::vector<UiItem> entries = FileEntries();
    ASSERT_EQ(entries.size(), 2u);
    for (size_t i = 0; i < entries.size(); ++i) {
        const bool lit = image.AtScreen(entries[i].rect.Max.x - 3, entries[i].rect.GetCenter().y) != 0xFF000000u;
        EXPECT_EQ(lit, trackFileNames[i] == "two.bin") << trackFileNames[i];
    }
}

TEST_F(TrackDialogs, LongLoadedNameIsCutForSavingAtAWholeCharacter) {
    Open();
    const std::string a62(62, 'a');
    const std::string longName = a62 + "\xC3\xA9xyz.bin";  // é takes bytes 62 and 63
    WriteTrackFile(longName, 0, 1);
    OpenLoad();
    Choose(longName);
    Press("Load", "Load");
    ASSERT_EQ(trackPlayer.current()->name, a62) << "held to 63 bytes when loaded";
    EXPECT_EQ(trackPlayer.current()->mode, CameraMode::AttachToCar);

    OpenSave();
    EXPECT_EQ(std::string(fileNameBuffer), a62);
    Press("Save", "Save");
    EXPECT_FALSE(overlayFlags.saveDialogOpen);
    EXPECT_TRUE(fs::exists(kTracks + a62 + ".bin"));
    EXPECT_EQ(trackPlayer.current()->name, a62);
}

TEST_F(TrackDialogs, NamesWithHashesAreListedWhole) {
    Open();
    WriteTrackFile("a##b.bin", 1, 0);
    WriteTrackFile("c###d.bin", 2, 0);
    OpenLoad();
    ui.MoveMouseAway();
    EXPECT_TRUE(ui.HasText("a##b.bin"));
    EXPECT_TRUE(ui.HasText("c###d.bin"));
    EXPECT_EQ(FileEntries().size(), 2u);
    Choose("c###d.bin");
    Press("Load", "Load");
    EXPECT_EQ(trackPlayer.current()->name, "c###d.bin");
    EXPECT_EQ(trackPlayer.current()->nodes.size(), 2u);
}

// The track selector draws the names it lists as text, as the Load list does.
TEST_F(TrackDialogs, NamesWithHashesShowWholeInTheTrackSelector) {
    Open();
    WriteTrackFile("a##b.bin", 1, 0);
    OpenLoad();
    Choose("a##b.bin");
    Press("Load", "Load");
    ASSERT_EQ(trackPlayer.currentTrack, 1);
    ui.MoveMouseAway();
    EXPECT_TRUE(ui.HasText("a##b.bin")) << "the closed selector shows the current name whole";

    ui.Click("##CameraTrack");
    ui.Frame();
    EXPECT_TRUE(ui.HasText("Track 0"));
    ui.Click("Track 0");
    EXPECT_EQ(trackPlayer.currentTrack, 0);
    ui.Click("##CameraTrack");
    ui.Frame();
    int shown = 0;
    for (const TextRun& run : ui.texts) shown += run.text == "a##b.bin";
    EXPECT_EQ(shown, 1) << "listed whole in the open selector";
    ui.Click("##entry");
    EXPECT_EQ(trackPlayer.currentTrack, 1);
}

TEST_F(TrackDialogs, LoadWaitsWhileATrackPlays) {
    Open();
    RecordNodes(2);
    WriteTrackFile("good.bin", 2, 0);
    OpenLoad();
    Choose("good.bin");
    trackPlayer.play(cameraState);  // the PlayTrack key, while the dialog is open
    ui.Frame();
    EXPECT_TRUE(InDialog("Load", "Load")->disabled);
    Press("Load", "Load");
    EXPECT_EQ(trackPlayer.tracks.size(), 1u);
    EXPECT_EQ(Message(), "");

    trackPlayer.stop(freeCamera);
    ui.Frame();
    Press("Load", "Load");
    EXPECT_EQ(trackPlayer.tracks.size(), 2u);
}

TEST_F(TrackDialogs, SnapshotsOfTheDialogs) {
    Open();
    RecordNodes(2);
    OpenSave();
    ClearName();
    Press("Save", "Save");
    TypeName("My track");
    ui.MoveMouseAway();
    const ImRect saveDialog = ui.Get("Save", "Save").rect;
    for (const UiItem& item : ui.items) {
        if (item.window == "Save") {
            EXPECT_TRUE(saveDialog.Contains(item.rect)) << item.label;
        }
    }
    EXPECT_TRUE(saveDialog.Contains(ImRect(ui.FindText(kMsgEnterFileName)->min, ui.FindText(kMsgEnterFileName)->max)));
    std::printf("snapshot: %s\n", ui.SaveSnapshot("save_dialog").c_str());
    ui.Click(UiItem(*InDialog("Save", "X")));

    WriteTrackFile("Sunset run.bin", 4, 0);
    WriteTrackFile("Hairpin.bin", 6, 2);
    WriteTrackFile("Start line.bin", 3, 1);
    dialogMessage = nullptr;
    OpenLoad();
    Choose("Hairpin.bin");
    ui.MoveMouseAway();
    std::printf("snapshot: %s\n", ui.SaveSnapshot("load_dialog").c_str());
    const ImRect list = ui.ChildRect("Load", "##LoadTracksListBox");
    EXPECT_EQ(list.GetWidth(), 470.0f);
    EXPECT_EQ(list.GetHeight(), 195.0f);
    const ImRect loadDialog = ui.Get("Load", "Load").rect;
    EXPECT_TRUE(loadDialog.Contains(InDialog("Load", "Load")->rect));
    ui.Click(UiItem(*InDialog("Load", "X")));

    ui.Click("REMOVE TRACK");
    ui.WaitFor("Yes", "Remove track");
    ui.MoveMouseAway();
    std::printf("snapshot: %s\n", ui.SaveSnapshot("remove_track_dialog").c_str());
    const ImRect removeDialog = ui.Get("Remove track", "Remove track").rect;
    for (const char* button : {"Yes", "Cancel"}) {
        const ImRect rect = ui.Get(button, "Remove track").rect;
        EXPECT_TRUE(removeDialog.Contains(rect)) << button;
        EXPECT_EQ(rect.GetWidth(), 120.0f) << button;
    }
    EXPECT_EQ(ui.Get("Cancel", "Remove track").rect.Min.x - ui.Get("Yes", "Remove track").rect.Max.x,
              ImGui::GetStyle().ItemSpacing.x + 100.0f);
}

}  // namespace
}  // namespace pexaro::testing
