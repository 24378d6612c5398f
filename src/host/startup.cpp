#include "host/startup.h"

#include <cstring>

#include "host/host_game.h"
#include "host/tool_state.h"
#include "settings/tool_settings.h"

namespace pexaro {

uint32_t HostEntryPoint(const uint8_t* imageBase) {
    uint32_t peOffset = 0;
    std::memcpy(&peOffset, imageBase + 0x3C, 4);
    uint32_t entryPoint = 0;
    std::memcpy(&entryPoint, imageBase + peOffset + 0x28, 4);
    return entryPoint;
}

bool IsSupportedHost(const uint8_t* imageBase) { return HostEntryPoint(imageBase) == kSupportedEntryPoint; }

void PatchHudOperand(const StartupServices& s) {
    // The operand is an absolute 32-bit address inside the host's code; only the low 32 bits of
    // our address matter there, which is all a 32-bit process has.
    const auto address = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&hudVisible));
    uint8_t bytes[4];
    std::memcpy(bytes, &address, 4);
    s.writeHostCode(host.hudFlagOperand, bytes, 4);
}

void RunStartupWorker(const StartupServices& s) {
    LoadToolSettings();

    // The pointer used is the one read before the last sleep: hooks come one to two seconds
    // after the host first stores its device, never sooner than one second after start.
    void* device = nullptr;
    do {
        device = *host.device;
        s.sleepMs(1000);
    } while (device == nullptr);

    void** vtable = *static_cast<void***>(device);
    s.initializeHooks();
    s.createHook(vtable[kResetSlot], s.resetDetour, s.resetTrampoline);
    s.createHook(vtable[kEndSceneSlot], s.endSceneDetour, s.endSceneTrampoline);
    s.createHook(host.cameraUpdate, s.cameraUpdateDetour, s.cameraUpdateTrampoline);
    s.enableAllHooks();

    PatchHudOperand(s);
}

bool RunStartupWorkerSafely(const StartupServices& s) noexcept {
    try {
        RunStartupWorker(s);
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace pexaro
