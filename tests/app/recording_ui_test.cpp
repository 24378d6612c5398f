// RECORD and STOP REC from the TRACKS tab, their actions run by the frame step: the recorder
// started and stopped, and the flight kept as a new track. How the tab and the REC mark show each
// state, and which action the buttons post: tests/ui/recording_ui_test.cpp.
#include <cstddef>
#include <string>
#include <vector>

#include "app_ui_fixture.h"
#include "overlay_tabs.h"
#include "platform/simulated/simulated_platform.h"
#include "tracks/track_codec.h"
#include "tracks/track_player.h"
#include "tracks/track_recording.h"

namespace pexaro::testing {
namespace {

class RecordingUi : public AppUiTest {};

TEST_F(RecordingUi, RecordAndStopRecStartAndStopTheRecorderAndTheFlightBecomesATrack) {
    StartOverlay();
    tool.overlayState.flags.uiVisible = true;
    ui.Click("TRACKS");
    ui.Click("RECORD");
    EXPECT_FALSE(tool.trackRecorder.active) << "nothing to record without the tool camera";

    EnableCamera();
    ui.Click("RECORD");
    EXPECT_TRUE(tool.trackRecorder.active);
    FlyRecorded(tool.trackRecorder, tool.cameraState, tool.trackDocument.tracks, tool.toolSettings, 745, 1.0f / 60.0f);
    ui.Frame();
    EXPECT_NEAR(tool.trackRecorder.elapsed, 12.4f, 0.01f);

    const size_t tracks = tool.trackDocument.tracks.tracks.size();
    ui.Click("STOP REC");
    EXPECT_FALSE(tool.trackRecorder.active);
    platform::RunBackgroundJobs();
    FinishRecording(tool.trackRecorder, tool.trackDocument);
    ASSERT_EQ(tool.trackDocument.tracks.tracks.size(), tracks + 1);
    EXPECT_EQ(tool.trackDocument.tracks.current()->name, "Recording 1");
    EXPECT_GE(tool.trackDocument.tracks.current()->nodes.size(), 2u);
}

// Two sessions, each recording a flight and saving it with the name it is offered: the second
// session's recording lands beside the first's, and saving it over the first asks.
TEST_F(RecordingUi, ARecordingSavedWithItsOfferedNameReplacesNothingOfTheLastSession) {
    const std::string tracks = "scripts/Pexaro/Tracks/";
    const auto session = [&](int frames) {
        StartOverlay();
        tool.overlayState.flags.uiVisible = true;
        EnableCamera();
        ui.Click("RECORD");
        FlyRecorded(tool.trackRecorder, tool.cameraState, tool.trackDocument.tracks, tool.toolSettings, frames,
                    1.0f / 60.0f);
        ui.Click("STOP REC");
        platform::RunBackgroundJobs();
        EXPECT_TRUE(FinishRecording(tool.trackRecorder, tool.trackDocument));
        ui.Click("SAVE");
        ui.WaitFor("##FileName");
        ui.Click(UiItem(*InDialog("Save", "Save")));
        ui.Frame();
        return tool.trackDocument.tracks.current()->name;
    };
    EXPECT_EQ(session(300), "Recording 1");
    EXPECT_FALSE(tool.overlayState.flags.saveDialogOpen);
    const std::vector<uint8_t> first = ReadFileBytes(tracks + "Recording 1.bin");
    ASSERT_FALSE(first.empty());

    ShutdownOverlay(tool.overlayState);
    ResetToolState();  // the next start
    EXPECT_EQ(session(150), "Recording 2");
    EXPECT_FALSE(tool.overlayState.flags.saveDialogOpen) << "saved without a question";
    EXPECT_EQ(ReadFileBytes(tracks + "Recording 1.bin"), first);
    EXPECT_EQ(ReadFileBytes(tracks + "Recording 2.bin"), EncodeTrack(*tool.trackDocument.tracks.current()));

    ui.Click("SAVE");
    ui.Type("##FileName", "Recording 1");
    ui.Click(UiItem(*InDialog("Save", "Save")));
    ui.Frame();
    EXPECT_TRUE(ui.HasText("Replace Recording 1.bin?"));
    EXPECT_EQ(ReadFileBytes(tracks + "Recording 1.bin"), first);
}

}  // namespace
}  // namespace pexaro::testing
