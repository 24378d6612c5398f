#include "tool_reset.h"

#include "app/tool_state.h"
#include "platform/simulated/simulated_platform.h"

namespace pexaro::testing {

void ResetAllToolState(SimulatedHost& sim) {
    ResetToolState();
    platform::ResetSim();
    PointHostAt(sim);
}

}  // namespace pexaro::testing
