#include "simulated_host.h"

#include <cstring>

#include "platform/simulated/simulated_platform.h"

namespace pexaro::testing {

namespace {
SimulatedHost* activeHost = nullptr;

void PEXARO_CDECL SimulatedLookAt(float* out, const float* eye, const float* target, const float* up) {
    SimulatedHost& h = *activeHost;
    ++h.lookAtCalls;
    std::memcpy(h.lastLookAt.eye.data(), eye, 16);
    std::memcpy(h.lastLookAt.target.data(), target, 16);
    std::memcpy(h.lastLookAt.up.data(), up, 16);
    std::memcpy(out, h.lookAtResult.data(), 64);
}
}  // namespace

void SimulatedHost::SetCarPose(const float rows[3][4], float x, float y, float z) {
    std::memcpy(car + kGameBuilds[0].carRowsOffset, rows, 48);
    const float pos[3] = {x, y, z};
    std::memcpy(car + kGameBuilds[0].carPositionOffset, pos, 12);
}

void PointHostAt(SimulatedHost& sim) {
    activeHost = &sim;
    HostGame h;
    h.device = &sim.device;
    h.window = &sim.window;
    h.frameTime = &sim.frameTime;
    h.cursorFlag = &sim.cursorFlag;
    h.cameraUpdate = nullptr;
    h.playerCamera = sim.playerCamera;
    h.fovUnits = &sim.fovUnits;
    h.lookAt = &SimulatedLookAt;
    h.gameState = &sim.gameState;
    h.playerCar = &sim.playerCar;
    h.gameSpeed = &sim.gameSpeed;
    h.lodOverrideA = &sim.lodOverrideA;
    h.lodOverrideB = &sim.lodOverrideB;
    h.rainForced = &sim.rainForced;
    h.steerAngle = &sim.steerAngle;
    h.hudFlagOperand = sim.hudCode;
    host = h;
}

void ResetSimulation(SimulatedHost& sim) {
    platform::ResetSim();
    PointHostAt(sim);
}

}  // namespace pexaro::testing
