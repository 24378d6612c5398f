// Library entry point and the start-up thread: the thin Windows side of start-up.
#include <windows.h>

#include "hook/hook.h"
#include "hook/hook_os.h"
#include "host/host_game.h"
#include "host/startup.h"
#include "host/win32/detours.h"
#include "platform/platform.h"
#include "settings/settings_file.h"

namespace pexaro {
HMODULE moduleHandle = nullptr;
}

namespace {

using namespace pexaro;

void SleepMs(uint32_t ms) { Sleep(ms); }
void InitializeHooks() { hook::Initialize(); }
void CreateHookAt(void* target, void* detour, void** trampoline) { hook::CreateHook(target, detour, trampoline); }
void EnableHooks() { hook::EnableAllHooks(); }

// The HUD operand sits in the host's code pages, which are normally not writable: the hooking
// kit's memory layer lifts the protection around the store and flushes the instruction cache.
void WriteHostCode(uint8_t* at, const uint8_t* bytes, uint32_t count) {
    const hook::MemoryOps memory = hook::NativeMemoryOps();
    const auto address = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(at));
    uint32_t previous = 0;
    const bool lifted = memory.makeWritable(memory.context, address, count, &previous);
    memory.write(memory.context, address, bytes, count);
    if (lifted) memory.restoreProtection(memory.context, address, count, previous);
    memory.flush(memory.context, address, count);
}

DWORD WINAPI StartupThread(LPVOID) {
    StartupServices s;
    s.sleepMs = SleepMs;
    s.initializeHooks = InitializeHooks;
    s.createHook = CreateHookAt;
    s.enableAllHooks = EnableHooks;
    s.writeHostCode = WriteHostCode;
    s.resetDetour = win32::ResetDetourAddress();
    s.endSceneDetour = win32::EndSceneDetourAddress();
    s.cameraUpdateDetour = win32::CameraUpdateDetourAddress();
    s.resetTrampoline = &win32::ResetTrampoline;
    s.endSceneTrampoline = &win32::EndSceneTrampoline;
    s.cameraUpdateTrampoline = &win32::CameraUpdateTrampoline;
    return RunStartupWorkerSafely(s) ? 0 : 1;
}

BOOL Attach(HINSTANCE instance) {
    const auto* image = reinterpret_cast<const uint8_t*>(GetModuleHandleA(nullptr));
    if (!IsSupportedHost(image)) {
        platform::ShowErrorBox(kUnsupportedBuildText, kUnsupportedBuildCaption);
        return FALSE;
    }

    moduleHandle = instance;
    host = FixedHostGame();
    OpenSettingsFile();
    DisableThreadLibraryCalls(instance);
    if (HANDLE thread = CreateThread(nullptr, 0, StartupThread, nullptr, 0, nullptr)) CloseHandle(thread);
    return TRUE;
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason != DLL_PROCESS_ATTACH) return TRUE;
    // Reading the settings file allocates, and no exception may leave DllMain: on one the tool
    // declines to load (no thread has started yet) and the game runs without it.
    try {
        return Attach(instance);
    } catch (...) {
        return FALSE;
    }
}
