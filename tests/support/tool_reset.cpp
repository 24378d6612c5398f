/*
 * Calls the modules' resets one after another, so state left by one test does not reach the next.
 */
#include "tool_reset.h"

#include "camera/free_camera.h"
#include "host/frame_driver.h"
#include "host/tool_state.h"
#include "platform/simulated/simulated_platform.h"
#include "settings/settings_file.h"
#include "settings/tool_settings.h"
#include "tracks/track_exchange.h"
#include "tracks/track_files.h"
#include "tracks/track_player.h"
#include "ui/overlay_ui.h"

namespace pexaro::testing {

void ResetAllToolState(SimulatedHost& sim) {
    ResetToolState();
    platform::ResetSim();
    ResetToolSettings();
    settingsFile = SettingsFile{};
    ResetCameraState();
    ResetTrackPlayer();
    ResetTrackFiles();
    ResetTrackExchange();
    ResetFrameDriver();
    ResetOverlayUi();
    // `sim` keeps its own values; the table stores its addresses, so it must outlive the test's
    // use of them.
    PointHostAt(sim);
}

}  // namespace pexaro::testing
