// Every global record of the tool back to its start-up value, the simulated platform cleared
// and the host table pointed at `sim`: the common start of every fixture.
#pragma once
#include "simulated_host.h"

namespace pexaro::testing {

void ResetAllToolState(SimulatedHost& sim);

}  // namespace pexaro::testing
