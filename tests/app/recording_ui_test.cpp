// RECORD and STOP REC from the TRACKS tab, their actions run by the frame step: the recorder
// started and stopped, and the flight kept as a new track. How the tab and the REC mark show each
// state, and which action the buttons post: tests/ui/recording_ui_test.cpp.
#include <cstddef>

#include "app_ui_fixture.h"
#include "overlay_tabs.h"
#include "platform/simulated/simulated_platform.h"
#include "tracks/track_player.h"
#include "tracks/track_recording.h"

namespace pexaro::testing {
namespace {

class RecordingUi : public AppUiTest {};

TEST_F(RecordingUi, RecordAndStopRecStartAndStopTheRecorderAndTheFlightBecomesATrack) {
    StartOverlay();
    overlayFlags.uiVisible = true;
    ui.Click("TRACKS");
    ui.Click("RECORD");
    EXPECT_FALSE(trackRecorder.active) << "nothing to record without the tool camera";

    EnableCamera();
    ui.Click("RECORD");
    EXPECT_TRUE(trackRecorder.active);
    FlyRecorded(trackRecorder, cameraState, trackPlayer, toolSettings, 745, 1.0f / 60.0f);
    ui.Frame();
    EXPECT_NEAR(trackRecorder.elapsed, 12.4f, 0.01f);

    const size_t tracks = trackPlayer.tracks.size();
    ui.Click("STOP REC");
    EXPECT_FALSE(trackRecorder.active);
    platform::RunBackgroundJobs();
    FinishRecording(trackRecorder, trackPlayer, trackHistory);
    ASSERT_EQ(trackPlayer.tracks.size(), tracks + 1);
    EXPECT_EQ(trackPlayer.current()->name, "Recording 1");
    EXPECT_GE(trackPlayer.current()->nodes.size(), 2u);
}

}  // namespace
}  // namespace pexaro::testing
