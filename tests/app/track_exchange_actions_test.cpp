// EXPORT, IMPORT, COPY CODE and PASTE CODE in the Tracks tab, driven the way a player does, over
// real files in the fixture's scratch folder and the simulated clipboard.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app_ui_fixture.h"
#include "camera/free_camera.h"
#include "host/input_types.h"
#include "platform/simulated/simulated_platform.h"
#include "tracks/track_code.h"
#include "tracks/track_codec.h"
#include "tracks/track_exchange.h"
#include "tracks/track_files.h"
#include "tracks/track_player.h"
#include "tracks/track_text.h"
#include "ui/overlay_ui.h"

namespace pexaro::testing {
namespace {

namespace fs = std::filesystem;

// Colours as Dear ImGui packs them by default, with alpha in the top byte and red in the lowest:
// this is opaque pure red, and the next has green at 0xC0.
constexpr uint32_t kRed = 0xFF0000FF;
constexpr uint32_t kGreen = 0xFF00C000;
const std::string kTracks = "scripts/Pexaro/Tracks/";

class TrackExchange : public AppUiTest {
  protected:
    // The extra frame draws the Tracks tab after the click, so its controls are there to be looked
    // up.
    void Open() {
        StartOverlay();
        ui.Click("TRACKS");
        ui.Frame();
    }
    void AddNodes(int count) {
        RecordNodes(count);
        ui.Frame();
    }
    // Answers from the frame drawn last, so a change made directly to the player needs a
    // ui.Frame() before it shows here.
    bool Disabled(const char* label) const { return ui.Get(label).disabled; }
    void Press(const char* dialog, const char* button) {
        const UiItem* item = InDialog(dialog, button);
        ASSERT_NE(item, nullptr) << button;
        // Clicks a copy, because the pointer leads into a list of items that drawing new frames
        // may refill.
        ui.Click(UiItem(*item));
        ui.Frame();
    }
    // The tab's report line: its text and colour, or "" when none is drawn.
    std::pair<std::string, uint32_t> TabMessage() {
        ui.Frame();
        if (trackExchange.tabMessage.empty()) return {"", 0};
        // Searches by the first 20 characters, since a long message can be wrapped into several
        // runs of text and would not be found whole.
        const TextRun* run = ui.FindText(trackExchange.tabMessage.substr(0, 20));
        EXPECT_NE(run, nullptr) << "drawn: " << trackExchange.tabMessage;
        // Every line of it inside the window, clear of every control.
        const ImRect window = ui.Get(kMainWindowName).rect;
        for (const TextRun& line : ui.texts) {
            // The wrapped lines have no other link to the message, so they are picked out by its
            // colour, red for an error and green otherwise.
            if (line.colour != (trackExchange.tabMessageIsError ? kRed : kGreen)) continue;
            const ImRect box(line.min, line.max);
            EXPECT_TRUE(window.Contains(box)) << line.text;
            for (const UiItem& item : ui.items) {
                // The window, the table and the node settings area can enclose the message, so
                // overlapping them is no fault.
                if (item.window != kMainWindowName || item.label.empty() || item.label == kMainWindowName ||
                    item.label == "TracksTabTable" || item.label.starts_with("Node settings"))
                    continue;
                EXPECT_FALSE(box.Overlaps(item.rect)) << line.text << " covers " << item.label;
            }
        }
        return {trackExchange.tabMessage, run ? run->colour : 0};
    }
    std::vector<uint8_t> Bytes(const CameraTrack& track) { return EncodeTrack(track); }
};

TEST_F(TrackExchange, TheFourButtonsSitBesideSaveAndLoadAndFollowTheirStates) {
    Open();
    const ImRect save = ui.Get("SAVE").rect, load = ui.Get("LOAD").rect;
    // Equal top edges put EXPORT in SAVE's row and IMPORT in LOAD's, and the right edge below
    // places EXPORT to the left of SAVE.
    EXPECT_EQ(ui.Get("EXPORT").rect.Min.y, save.Min.y);
    EXPECT_EQ(ui.Get("IMPORT").rect.Min.y, load.Min.y);
    EXPECT_LT(ui.Get("EXPORT").rect.Max.x, save.Min.x);
    // The code buttons stack under IMPORT, in the same column.
    EXPECT_EQ(ui.Get("COPY CODE").rect.Min.x, ui.Get("EXPORT").rect.Min.x);
    EXPECT_EQ(ui.Get("PASTE CODE").rect.Min.x, ui.Get("EXPORT").rect.Min.x);
    EXPECT_GT(ui.Get("COPY CODE").rect.Min.y, ui.Get("IMPORT").rect.Max.y);
    EXPECT_GT(ui.Get("PASTE CODE").rect.Min.y, ui.Get("COPY CODE").rect.Max.y);
    const ImRect window = ui.Get(kMainWindowName).rect;
    for (const char* button : {"EXPORT", "IMPORT", "COPY CODE", "PASTE CODE"}) {
        const UiItem item = ui.Get(button);
        EXPECT_EQ(item.rect.GetWidth(), 120.0f) << button;
        EXPECT_TRUE(window.Contains(item.rect)) << button;
        for (const UiItem& other : ui.items) {
            // The button itself, the window and the containers on the next line are left out,
            // because they overlap the button by nature.
            if (other.window != kMainWindowName || other.label == button || other.label == kMainWindowName) continue;
            if (other.label.empty() || other.label.starts_with("##Nodes") || other.label == "TracksTabTable") continue;
            EXPECT_FALSE(item.rect.Overlaps(other.rect)) << button << " overlaps " << other.label;
        }
    }

    // Start-up, no track at all, and playing: EXPORT and COPY CODE as SAVE, IMPORT and PASTE CODE as LOAD.
    const auto expectLikeSaveAndLoad = [&](const char* state) {
        SCOPED_TRACE(state);
        for (const char* button : {"EXPORT", "COPY CODE"}) EXPECT_EQ(Disabled(button), Disabled("SAVE")) << button;
        for (const char* button : {"IMPORT", "PASTE CODE"}) EXPECT_EQ(Disabled(button), Disabled("LOAD")) << button;
    };
    expectLikeSaveAndLoad("start-up");
    // The tool starts with one track, so there is something to export even before a node is added.
    EXPECT_FALSE(Disabled("EXPORT"));

    // Removes the only track. Saving and exporting then have no subject, while importing needs no
    // existing track and stays available.
    trackPlayer.removeCurrentTrack();
    ui.Frame();
    ASSERT_TRUE(Disabled("SAVE"));
    expectLikeSaveAndLoad("no track");
    EXPECT_FALSE(Disabled("IMPORT"));

    // Nodes need a track to go into, and the previous step left none.
    trackPlayer.addTrack();
    AddNodes(2);
    ui.Click("PLAY");
    ui.Frame();
    // Stops the test if playback did not start, since the states compared next would then say
    // nothing about playing.
    ASSERT_TRUE(trackPlayer.playing);
    expectLikeSaveAndLoad("playing");
    EXPECT_TRUE(Disabled("IMPORT"));
}

}  // namespace
}  // namespace pexaro::testing
