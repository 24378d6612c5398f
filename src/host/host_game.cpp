#include "host/host_game.h"

#include <algorithm>
#include <cmath>

#include "host/tool_state.h"

namespace pexaro {

namespace {
template <typename T>
T At(uintptr_t address) {
    return reinterpret_cast<T>(address);
}
}  // namespace

HostGame host;

HostGame FixedHostGame() {
    HostGame h;
    h.device = At<void**>(0x870974);
    h.window = At<void**>(0x870990);
    h.frameTime = At<float*>(0x865198);
    h.cursorFlag = At<uint8_t*>(0x8709E0);
    h.cameraUpdate = At<void*>(0x447280);
    h.playerCamera = At<void*>(0x8760E0);
    h.fovUnits = At<int16_t*>(0x8761A4);
    h.lookAt = At<HostLookAtFn>(0x5BA9A0);
    h.gameState = At<int32_t*>(0x8654A4);
    h.playerCar = At<uint8_t**>(0x89CCF8);
    h.gameSpeed = At<float*>(0x7A5730);
    h.lodOverrideA = At<int32_t*>(0x802728);
    h.lodOverrideB = At<int32_t*>(0x80272C);
    h.rainForced = At<uint8_t*>(0x8A1D38);
    h.steerAngle = At<float*>(0x7F45A4);
    h.hudFlagOperand = At<uint8_t*>(0x5378C1);
    return h;
}

bool WriteGameSpeed(float speed) {
    if (!std::isfinite(speed)) {
        ++skippedHostWrites;
        return false;
    }
    *host.gameSpeed = std::clamp(speed, kMinHostGameSpeed, kMaxHostGameSpeed);
    return true;
}

}  // namespace pexaro
