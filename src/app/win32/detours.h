// The three detours and their trampolines, as the hooking kit sees them.
#pragma once
#include <atomic>

namespace pexaro::win32 {

// The detours' own record: the trampolines the hooking kit fills in, and one flag per detour so
// the first exception each swallows is logged (LogSwallowedException).
struct DetourState {
    void* endSceneTrampoline = nullptr;
    void* resetTrampoline = nullptr;
    void* cameraUpdateTrampoline = nullptr;
    std::atomic_flag endSceneFault, resetFault, cameraUpdateFault;
};

DetourState& Detours();

void* EndSceneDetourAddress();
void* ResetDetourAddress();
void* CameraUpdateDetourAddress();

}  // namespace pexaro::win32
