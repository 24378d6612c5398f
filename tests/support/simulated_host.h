// A stand-in for the host's memory: every address of HostGame points into one of these.
#pragma once
#include <array>
#include <cstdint>

#include "host/host_game.h"

namespace pexaro::testing {

struct LookAtCall {
    std::array<float, 4> eye{};
    std::array<float, 4> target{};
    std::array<float, 4> up{};
};

struct SimulatedHostMemory {
    void* device = nullptr;
    void* window = nullptr;
    float frameTime = 0.0f;
    uint8_t cursorFlag = 0;
    alignas(16) uint8_t playerCamera[64] = {};
    int16_t fovUnits = 0;
    int32_t gameState = 0;
    alignas(16) uint8_t car[0x100] = {};
    uint8_t* playerCar = car;
    float gameSpeed = 1.0f;
    int32_t lodOverrideA = -1;
    int32_t lodOverrideB = -1;
    uint8_t rainForced = 0;
    float steerAngle = 0.0f;
    uint8_t hudCode[8] = {};

    // What the simulated look-at builder saw last, how often it ran, and what it writes.
    int lookAtCalls = 0;
    LookAtCall lastLookAt;
    std::array<float, 16> lookAtResult{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};

struct SimulatedHost : SimulatedHostMemory {
    SimulatedHost() = default;
    // A copy's car pointer points at its own car wherever the original's pointed at its own.
    SimulatedHost(const SimulatedHost& other) : SimulatedHostMemory(other) { FixCarPointer(other); }
    SimulatedHost& operator=(const SimulatedHost& other) {
        SimulatedHostMemory::operator=(other);
        FixCarPointer(other);
        return *this;
    }

    // Sets the car's three orientation rows and its position as the host lays them out.
    void SetCarPose(const float rows[3][4], float x, float y, float z);

  private:
    void FixCarPointer(const SimulatedHost& other) {
        if (other.playerCar == other.car) playerCar = car;
    }
};

// Points pexaro::host at `sim` (and the simulated look-at builder at it too).
void PointHostAt(SimulatedHost& sim);

// The simulated platform cleared and the host table pointed at `sim`: the start of every fixture,
// which then puts back the records it tests.
void ResetSimulation(SimulatedHost& sim);

}  // namespace pexaro::testing
