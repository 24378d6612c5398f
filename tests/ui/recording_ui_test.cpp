// Recording from the TRACKS tab: the RECORD button's states, the REC mark with the overlay shown
// and hidden, the progress line while the flight is kept, and the tolerance fields.
#include <string>
#include <vector>

#include "camera/free_camera.h"
#include "overlay_tabs.h"
#include "platform/simulated/simulated_platform.h"
#include "settings/tool_settings.h"
#include "tracks/track_player.h"
#include "tracks/track_recording.h"
#include "ui/overlay.h"
#include "ui/overlay_ui.h"
#include "ui/ui_style.h"
#include "ui_driver.h"

namespace pexaro::testing {
namespace {

class RecordingUi : public UiTest {
  protected:
    void Open() {
        StartOverlay();
        overlayFlags.uiVisible = true;
        ui.Click("TRACKS");
        ui.Frame();
    }
    void EnableCamera() {
        UiTest::EnableCamera();
        ui.Frame();
    }
    // A click on `label` posts the recording's action; the recorder then as that action leaves it.
    void ToggleRecordingBy(const char* label) {
        ui.Click(label);
        EXPECT_EQ(TakeActions(), std::vector<Action>{Action::ToggleRecording}) << label;
        if (trackRecorder.active) {
            StopRecording(trackRecorder, toolSettings);
        } else {
            StartRecording(trackRecorder, cameraState, trackPlayer);
        }
    }
    // `frames` rendered frames of flight while the overlay's frames go on.
    void Fly(int frames, float frameTime) {
        FlyRecorded(trackRecorder, cameraState, trackPlayer, toolSettings, frames, frameTime);
        ui.Frame();
    }
};

// The RECORD button's states, the REC mark with the overlay shown and hidden, and the progress
// line while the flight is kept; RECORD and STOP REC post the recording's action (what it does
// with the tool is tests/app/recording_ui_test.cpp).
TEST_F(RecordingUi, RecordStopAndKeepFromTheTracksTab) {
    Open();
    // Without the tool camera there is nothing to record.
    EXPECT_TRUE(ui.Disabled("RECORD"));
    EXPECT_TRUE(ui.HasText("camera off"));
    EXPECT_FALSE(ui.Has("STOP REC"));
    ui.Click("RECORD");
    EXPECT_TRUE(TakeActions().empty()) << "a greyed RECORD posts nothing";
    for (const char* field : {"##recordPosition", "##recordAngle", "##recordFov"}) EXPECT_FALSE(ui.Disabled(field));

    EnableCamera();
    EXPECT_FALSE(ui.Disabled("RECORD"));
    ToggleRecordingBy("RECORD");
    ui.Frame();
    EXPECT_FALSE(ui.Has("RECORD"));
    EXPECT_FALSE(ui.Disabled("STOP REC"));
    for (const char* field : {"##recordPosition", "##recordAngle", "##recordFov"})
        EXPECT_TRUE(ui.Disabled(field)) << field << ": the tolerances hold still while recording";

    // 12.4 seconds in: the tab and the corner mark both say so.
    Fly(745, 1.0f / 60.0f);
    const TextRun* mark = ui.FindText("REC 00:12.4");
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(mark->colour, kRed);

    // Hidden overlay: only the mark is drawn, in the top right corner, and no cursor of its own:
    // no GUI frame at all, its own list drawn alone, at the size of the picture.
    overlayFlags.uiVisible = false;
    const int guiFrames = platform::Sim().backendsNewFrameCalls;
    platform::Sim().deviceFrame.width = 1600;
    platform::Sim().deviceFrame.height = 900;
    Fly(60, 1.0f / 60.0f);
    EXPECT_EQ(platform::Sim().backendsNewFrameCalls, guiFrames);
    EXPECT_FALSE(ui.Has("STOP REC"));
    ASSERT_EQ(ui.texts.size(), 1u);
    mark = ui.FindText("REC 00:13.4");
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(mark->colour, kRed);
    EXPECT_GT(mark->min.x, 1600.0f * 0.75f);
    EXPECT_LT(mark->max.x, 1600.0f);
    EXPECT_LT(mark->min.y, 50.0f);
    EXPECT_EQ(ui.drawn->DisplaySize.x, 1600.0f);
    EXPECT_EQ(ui.drawn->DisplaySize.y, 900.0f);
    // Each frame rewrites only the digits that moved: a minute later it reads the minute's time.
    Fly(3600, 1.0f / 60.0f);
    EXPECT_TRUE(ui.HasText("REC 01:13.4")) << (ui.texts.empty() ? "" : ui.texts[0].text);
    EXPECT_TRUE(ImGui::GetIO().MouseDrawCursor) << "given back for the shown overlay";
    overlayFlags.uiVisible = true;
    ui.Frame();

    // Stopped: the flight goes to the background thread while the tab shows how far it is.
    const size_t tracks = trackPlayer.tracks.size();
    ToggleRecordingBy("STOP REC");
    ui.Frame();
    EXPECT_TRUE(ui.HasText("Keeping the flight... 0%"));
    EXPECT_TRUE(ui.Disabled("RECORD")) << "one recording kept at a time";
    EXPECT_EQ(ui.FindText("REC 00:"), nullptr);
    platform::RunBackgroundJobs();
    FinishRecording(trackRecorder, trackDocument);
    ui.Frame();
    EXPECT_FALSE(ui.HasText("Keeping the flight"));
    EXPECT_EQ(trackPlayer.tracks.size(), tracks + 1);
    EXPECT_TRUE(ui.HasText("Recording 1")) << "the selector shows the new track";
    EXPECT_FALSE(ui.Disabled("RECORD"));

    // Playing a track leaves nothing to record with.
    Play();
    ui.Frame();
    EXPECT_TRUE(ui.Disabled("RECORD"));
}

// The clock shows minutes, seconds and tenths up to 999:59.9; a longer time (absurd frame times
// sum to any float) stays there rather than wrapping into a negative garble.
TEST_F(RecordingUi, TheRecClockHoldsToItsRange) {
    Open();
    EnableCamera();
    ToggleRecordingBy("RECORD");
    const struct {
        float elapsed;
        const char* shown;
    } cases[] = {{0.0f, "REC 00:00.0"},     {59.96f, "REC 00:59.9"},    {5999.9f, "REC 99:59.9"},
                 {6000.0f, "REC 100:00.0"}, {59999.0f, "REC 999:59.0"}, {60000.0f, "REC 999:59.9"},
                 {3.0e9f, "REC 999:59.9"},  {3.4e38f, "REC 999:59.9"},  {INFINITY, "REC 999:59.9"},
                 {-5.0f, "REC 00:00.0"},    {NAN, "REC 00:00.0"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        trackRecorder.elapsed = c.elapsed;
        ui.Frame();
        int shown = 0;
        for (const TextRun& run : ui.texts) {
            if (run.text.starts_with("REC ")) {
                EXPECT_EQ(run.text, c.shown);
                ++shown;
            }
        }
        EXPECT_EQ(shown, 2) << "the tab's clock and the corner mark";
    }
}

// The REC mark can go ([RECORDING] ShowMark, Show REC mark beside RECORD): a screen recorder
// films it. The tab's own clock stays.
TEST_F(RecordingUi, TheRecMarkCanBeSwitchedOffAndIsStoredInTheSettingsFile) {
    Open();
    EnableCamera();
    ToggleRecordingBy("RECORD");
    EXPECT_TRUE(ui.Get("Show REC mark").checked());
    ui.Click("Show REC mark");
    EXPECT_FALSE(toolSettings.showRecordingMark);
    EXPECT_NE(SettingsText().find("ShowMark= 0"), std::string::npos) << SettingsText();
    Fly(61, 1.0f / 60.0f);
    ASSERT_NE(ui.FindText("REC 00:01.0"), nullptr) << "the tab's clock";
    EXPECT_LT(ui.FindText("REC 00:01.0")->min.x, ui.Get(kMainWindowName).rect.Max.x) << "in the tab, not the corner";
    int clocks = 0;
    for (const TextRun& run : ui.texts) clocks += run.text.starts_with("REC ") ? 1 : 0;
    EXPECT_EQ(clocks, 1);
    overlayFlags.uiVisible = false;
    const int alone = platform::Sim().renderDrawDataCalls;
    Fly(60, 1.0f / 60.0f);
    EXPECT_EQ(platform::Sim().renderDrawDataCalls, alone) << "nothing drawn over the game";
    EXPECT_TRUE(ui.texts.empty());
    overlayFlags.uiVisible = true;
    ui.Frame();
    ui.Click("Show REC mark");
    EXPECT_TRUE(toolSettings.showRecordingMark);
    EXPECT_NE(SettingsText().find("ShowMark= 1"), std::string::npos) << SettingsText();
}

TEST_F(RecordingUi, AFullOrShortRecordingIsExplained) {
    Open();
    EnableCamera();
    ToggleRecordingBy("RECORD");
    ToggleRecordingBy("STOP REC");
    ui.Frame();
    EXPECT_TRUE(ui.HasText(kMsgRecordingTooShort));
    ToggleRecordingBy("RECORD");
    ui.Frame();
    EXPECT_FALSE(ui.HasText(kMsgRecordingTooShort)) << "a new recording clears the last word";
    trackRecorder.count = kMaxRecordingPoses;  // as if 20 minutes had been flown
    Fly(1, 1.0f / 240.0f);
    EXPECT_FALSE(trackRecorder.active);
    EXPECT_TRUE(ui.HasText("The recording was full"));
    for (const UiItem& item : ui.items) {
        if (item.window != kMainWindowName || item.label == kMainWindowName) continue;
        EXPECT_TRUE(ui.Get(kMainWindowName).rect.Contains(item.rect)) << item.label << " sticks out of the window";
    }
}

TEST_F(RecordingUi, TheToleranceFieldsAreStoredInTheSettingsFile) {
    Open();
    const struct {
        const char* field;
        float ToolSettings::*value;
        const char* typed;
        float stored;
        const char* line;
    } cases[] = {
        {"##recordPosition", &ToolSettings::recordPosition, "0.2", 0.2f, "PositionTolerance= 0.200000"},
        {"##recordAngle", &ToolSettings::recordAngle, "2", 2.0f, "AngleTolerance= 2.000000"},
        {"##recordFov", &ToolSettings::recordFov, "-1", 0.0f, "FovTolerance= 0.000000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);

        ui.Type(c.field, c.typed);
        EXPECT_EQ(toolSettings.*c.value, c.stored);
        EXPECT_NE(SettingsText().find(c.line), std::string::npos) << SettingsText();
    }
}

}  // namespace
}  // namespace pexaro::testing
