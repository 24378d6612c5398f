// Library entry point and the start-up thread: the thin Windows side of start-up.
#include <windows.h>

#include "app/startup.h"
#include "app/tool_state.h"
#include "app/win32/detours.h"
#include "hook/hook.h"
#include "hook/hook_os.h"
#include "host/host_game.h"
#include "platform/log.h"
#include "platform/platform.h"
#include "settings/settings_file.h"

namespace {

using namespace pexaro;

void SleepMs(uint32_t ms) { Sleep(ms); }
hook::Status InitializeHooks() { return hook::Initialize(); }
hook::Status CreateHookAt(void* target, void* detour, void** trampoline) {
    return hook::CreateHook(target, detour, trampoline);
}
hook::Status EnableHooks() { return hook::EnableAllHooks(); }

// The HUD operand sits in the host's code pages, which are normally not writable: the hooking
// kit's memory layer lifts the protection around the store and flushes the instruction cache.
bool WriteHostCode(uint8_t* at, const uint8_t* bytes, uint32_t count) {
    const hook::MemoryOps memory = hook::NativeMemoryOps();
    const auto address = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(at));
    uint32_t previous = 0;
    const bool lifted = memory.makeWritable(memory.context, address, count, &previous);
    const bool written = memory.write(memory.context, address, bytes, count);
    if (lifted) memory.restoreProtection(memory.context, address, count, previous);
    memory.flush(memory.context, address, count);
    return written;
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
    win32::DetourState& detours = win32::Detours();
    s.resetTrampoline = &detours.resetTrampoline;
    s.endSceneTrampoline = &detours.endSceneTrampoline;
    s.cameraUpdateTrampoline = &detours.cameraUpdateTrampoline;
    return RunStartupWorkerSafely(Tool(), s) ? 0 : 1;
}

BOOL Attach(HINSTANCE instance) {
    const auto* image = reinterpret_cast<const uint8_t*>(GetModuleHandleA(nullptr));
    const GameBuild* build = CheckHostBuild(image);
    if (!build) {
        platform::ShowErrorBox(kUnsupportedBuildText, kUnsupportedBuildCaption);
        return FALSE;
    }

    ResetToolState();
    platform::SetToolModule(instance);
    host = HostGameFor(*build);
    Tool().settingsFile = OpenSettingsFile();
    DisableThreadLibraryCalls(instance);
    if (HANDLE thread = CreateThread(nullptr, 0, StartupThread, nullptr, 0, nullptr)) {
        CloseHandle(thread);
    } else {
        // The game runs on without hooks; the log is all a player has to send.
        Log("start-up: the start-up thread could not be created (error %lu); the tool stays off",
            static_cast<unsigned long>(GetLastError()));
    }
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
