#include "host/host_game.h"

#include <algorithm>
#include <cmath>

namespace pexaro {

namespace {
template <typename T>
T At(uintptr_t address) {
    return reinterpret_cast<T>(address);
}
}  // namespace

HostGame host;

HostGame HostGameFor(const GameBuild& b) {
    HostGame h;
    h.device = At<void**>(b.device);
    h.window = At<void**>(b.window);
    h.frameTime = At<float*>(b.frameTime);
    h.cursorFlag = At<uint8_t*>(b.cursorFlag);
    h.cameraUpdate = At<void*>(b.cameraUpdate);
    h.playerCamera = At<void*>(b.playerCamera);
    h.fovUnits = At<int16_t*>(b.fovUnits);
    h.lookAt = At<HostLookAtFn>(b.lookAt);
    h.gameState = At<int32_t*>(b.gameState);
    h.playerCar = At<uint8_t**>(b.playerCar);
    h.gameSpeed = At<float*>(b.gameSpeed);
    h.lodOverrideA = At<int32_t*>(b.lodOverrideA);
    h.lodOverrideB = At<int32_t*>(b.lodOverrideB);
    h.rainForced = At<uint8_t*>(b.rainForced);
    h.steerAngle = At<float*>(b.steerAngle);
    h.hudFlagOperand = At<uint8_t*>(b.hudFlagOperand);
    h.stateNoCar = b.stateNoCar;
    h.statePlayerCar = b.statePlayerCar;
    h.carPositionOffset = b.carPositionOffset;
    h.carRowsOffset = b.carRowsOffset;
    return h;
}

bool WriteGameSpeed(float speed) {
    if (!std::isfinite(speed)) return false;
    *host.gameSpeed = std::clamp(speed, kMinHostGameSpeed, kMaxHostGameSpeed);
    return true;
}

}  // namespace pexaro
