#include "tool_reset.h"

#include "app/tool_state.h"

namespace pexaro::testing {

void ResetAllToolState(SimulatedHost& sim) {
    ResetToolState();
    ResetSimulation(sim);
}

}  // namespace pexaro::testing
