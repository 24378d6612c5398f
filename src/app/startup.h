// Start-up: the host build check and the start-up worker's steps. The Windows entry point and
// thread live in win32/; the logic here is portable so tests can drive it with a simulated host.
#pragma once
#include <cstdint>

#include "hook/hook.h"
#include "host/game_builds.h"
#include "host/version.h"

namespace pexaro {

struct ToolState;

inline constexpr const char* kUnsupportedBuildCaption = kToolTitle;

// Virtual-table slots of IDirect3DDevice9 that are detoured.
inline constexpr int kResetSlot = 16;
inline constexpr int kEndSceneSlot = 42;

// AddressOfEntryPoint of the PE image mapped at `imageBase` (e_lfanew at 0x3C, the entry
// point at e_lfanew + 0x28).
uint32_t HostEntryPoint(const uint8_t* imageBase);

// What the worker needs from the outside world; the product fills it with Sleep, the hooking
// kit and the three detours.
struct StartupServices {
    void (*sleepMs)(uint32_t milliseconds) = nullptr;
    hook::Status (*initializeHooks)() = nullptr;
    hook::Status (*createHook)(void* target, void* detour, void** trampoline) = nullptr;
    hook::Status (*enableAllHooks)() = nullptr;
    // Writes into the host's code, lifting the page protection around the store if needed;
    // false when the bytes could not be written.
    bool (*writeHostCode)(uint8_t* at, const uint8_t* bytes, uint32_t count) = nullptr;
    void* resetDetour = nullptr;
    void* endSceneDetour = nullptr;
    void* cameraUpdateDetour = nullptr;
    void** resetTrampoline = nullptr;
    void** endSceneTrampoline = nullptr;
    void** cameraUpdateTrampoline = nullptr;
};

// The start-up worker: settings, wait for the device, the three hooks, the HUD operand patch.
// Every step runs whatever the one before it gave, and each is logged with its status; true
// when all of them succeeded.
[[nodiscard]] bool RunStartupWorker(ToolState& tool, const StartupServices& services);

// The start-up thread's body: RunStartupWorker under a catch-all, as around the detours, so an
// allocation failure ends the worker and leaves the game running. True when every step succeeded.
[[nodiscard]] bool RunStartupWorkerSafely(ToolState& tool, const StartupServices& services) noexcept;

// Points the host's HUD test at `hudVisible` (4-byte little-endian absolute operand).
[[nodiscard]] bool PatchHudOperand(const StartupServices& services, const uint8_t& hudVisible);

// Finds the host image's build in the table and logs the result; null when it is not supported.
[[nodiscard]] const GameBuild* CheckHostBuild(const uint8_t* imageBase);

}  // namespace pexaro
