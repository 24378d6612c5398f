// Recording from the TRACKS tab: the RECORD button's states, the REC mark with the overlay shown
// and hidden, the progress line while the flight is kept, and the tolerance fields.
#include <string>

#include "app_ui_fixture.h"
#include "camera/free_camera.h"
#include "platform/simulated/simulated_platform.h"
#include "settings/tool_settings.h"
#include "tracks/track_player.h"
#include "tracks/track_recording.h"
#include "ui/overlay.h"
#include "ui/overlay_ui.h"
#include "ui/ui_style.h"

namespace pexaro::testing {
namespace {

class RecordingUi : public AppUiTest {
  protected:
    void Open() {
        StartOverlay();
        overlayFlags.uiVisible = true;
        ui.Click("TRACKS");
        ui.Frame();
    }
    void EnableCamera() {
        ui.Click("CAMERA");
        ui.Click("ENABLE");
        ui.Click("TRACKS");
        ui.Frame();
    }
    // `frames` rendered frames of flight while the overlay's frames go on.
    void Fly(int frames, float frameTime) {
        for (int i = 0; i < frames; ++i) {
            freeCamera.Move(0.2f, -0.5f, cameraMode);
            StepRecording(trackRecorder, cameraState, trackPlayer, toolSettings, frameTime, 1.0f);
        }
        ui.Frame();
    }
    bool Disabled(const char* label) const { return ui.Get(label).disabled; }
};

TEST_F(RecordingUi, RecordStopAndKeepFromTheTracksTab) {
    Open();
    // Without the tool camera there is nothing to record.
    EXPECT_TRUE(Disabled("RECORD"));
    EXPECT_TRUE(ui.HasText("camera off"));
    EXPECT_FALSE(ui.Has("STOP REC"));
    for (const char* field : {"##recordPosition", "##recordAngle", "##recordFov"}) EXPECT_FALSE(Disabled(field));

    EnableCamera();
    EXPECT_FALSE(Disabled("RECORD"));
    ui.Click("RECORD");
    ui.Frame();
    EXPECT_TRUE(trackRecorder.active);
    EXPECT_FALSE(ui.Has("RECORD"));
    EXPECT_FALSE(Disabled("STOP REC"));
    for (const char* field : {"##recordPosition", "##recordAngle", "##recordFov"})
        EXPECT_TRUE(Disabled(field)) << field << ": the tolerances hold still while recording";

    // 12.4 seconds in: the tab and the corner mark both say so.
    Fly(745, 1.0f / 60.0f);
    EXPECT_NEAR(trackRecorder.elapsed, 12.4f, 0.01f);
    const TextRun* mark = ui.FindText("REC 00:12.4");
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(mark->colour, kRed);

    // Hidden overlay: only the mark is drawn, in the top right corner, and no cursor of its own.
    overlayFlags.uiVisible = false;
    Fly(60, 1.0f / 60.0f);
    EXPECT_FALSE(ui.Has("STOP REC"));
    mark = ui.FindText("REC 00:13.4");
    ASSERT_NE(mark, nullptr);
    EXPECT_GT(mark->min.x, ImGui::GetIO().DisplaySize.x * 0.75f);
    EXPECT_LT(mark->min.y, 50.0f);
    EXPECT_TRUE(ImGui::GetIO().MouseDrawCursor) << "given back for the shown overlay";
    overlayFlags.uiVisible = true;
    ui.Frame();

    // Stopped: the flight goes to the background thread while the tab shows how far it is.
    const size_t tracks = trackPlayer.tracks.size();
    ui.Click("STOP REC");
    ui.Frame();
    EXPECT_FALSE(trackRecorder.active);
    EXPECT_TRUE(ui.HasText("Keeping the flight... 0%"));
    EXPECT_TRUE(Disabled("RECORD")) << "one recording kept at a time";
    EXPECT_EQ(ui.FindText("REC 00:"), nullptr);
    platform::RunBackgroundJobs();
    FinishRecording(trackRecorder, trackPlayer, trackHistory);
    ui.Frame();
    EXPECT_FALSE(ui.HasText("Keeping the flight"));
    EXPECT_EQ(trackPlayer.tracks.size(), tracks + 1);
    EXPECT_TRUE(ui.HasText("Recording 1")) << "the selector shows the new track";
    EXPECT_FALSE(Disabled("RECORD"));

    // Playing a track leaves nothing to record with.
    ui.Click("PLAY");
    ui.Frame();
    EXPECT_TRUE(Disabled("RECORD"));
}

TEST_F(RecordingUi, AFullOrShortRecordingIsExplained) {
    Open();
    EnableCamera();
    ui.Click("RECORD");
    ui.Click("STOP REC");
    ui.Frame();
    EXPECT_TRUE(ui.HasText(kMsgRecordingTooShort));
    ui.Click("RECORD");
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

}  // namespace
}  // namespace pexaro::testing
