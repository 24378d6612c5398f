// Library entry point.
#include <windows.h>

#include "host/host_game.h"

namespace pexaro {
HMODULE moduleHandle = nullptr;
}

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason != DLL_PROCESS_ATTACH) return TRUE;
    pexaro::moduleHandle = instance;
    DisableThreadLibraryCalls(instance);
    return TRUE;
}
