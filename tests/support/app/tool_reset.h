// The tool state back to its start-up value (ResetToolState), the simulated platform cleared
// and the host table pointed at `sim`: the common start of every fixture.
#pragma once
#include "app/camera_update.h"
#include "app/tool_state.h"
#include "simulated_host.h"
#include "ui/overlay_ui.h"
#include "ui/track_dialogs.h"

namespace pexaro::testing {

void ResetAllToolState(SimulatedHost& sim);

}  // namespace pexaro::testing
