// The real detours: each adapts the host's calling convention to the portable step and hands
// the trampoline in as "the host's own function". Each fetches the tool state once and hands it
// to its step. No exception may leave a detour.
#include "app/win32/detours.h"

// windows.h first: d3d9.h relies on it.
#include <windows.h>
// clang-format off
#include <d3d9.h>
// clang-format on

#include "app/camera_update.h"
#include "app/frame_driver.h"
#include "app/tool_state.h"
#include "platform/log.h"
#include "platform/platform.h"

namespace pexaro::win32 {

namespace {

DetourState detours;

using EndSceneFnPtr = HRESULT(STDMETHODCALLTYPE*)(IDirect3DDevice9*);
using ResetFnPtr = HRESULT(STDMETHODCALLTYPE*)(IDirect3DDevice9*, D3DPRESENT_PARAMETERS*);

int32_t CallHostEndScene(void* device, void*) {
    return reinterpret_cast<EndSceneFnPtr>(detours.endSceneTrampoline)(static_cast<IDirect3DDevice9*>(device));
}

int32_t CallHostReset(void* device, void* params, void*) {
    return reinterpret_cast<ResetFnPtr>(detours.resetTrampoline)(static_cast<IDirect3DDevice9*>(device),
                                                                 static_cast<D3DPRESENT_PARAMETERS*>(params));
}

HRESULT STDMETHODCALLTYPE EndSceneDetour(IDirect3DDevice9* device) {
    try {
        return EndSceneStep(Tool(), device, CallHostEndScene, nullptr);
    } catch (...) {
        LogSwallowedException(detours.endSceneFault, "EndScene detour");
        return CallHostEndScene(device, nullptr);
    }
}

HRESULT STDMETHODCALLTYPE ResetDetour(IDirect3DDevice9* device, D3DPRESENT_PARAMETERS* params) {
    try {
        return ResetStep(Tool(), device, params, CallHostReset, nullptr);
    } catch (...) {
        LogSwallowedException(detours.resetFault, "Reset detour");
        return CallHostReset(device, params, nullptr);
    }
}

// The host's camera-update function is a member function: `this` in ecx on 32-bit x86, callee
// cleans. A fastcall detour with an unused edx argument has the same shape.
#if defined(__i386__)
using CameraUpdateFnPtr = void*(__attribute__((thiscall)) *)(void* camera, float* view, float value);
#define PEXARO_MEMBER_DETOUR __attribute__((fastcall))
#define PEXARO_EDX_ARG void*,
#else
using CameraUpdateFnPtr = void* (*)(void* camera, float* view, float value);
#define PEXARO_MEMBER_DETOUR
#define PEXARO_EDX_ARG
#endif

void* CallHostCameraUpdate(void* camera, float* view, float value, void*) {
    return reinterpret_cast<CameraUpdateFnPtr>(detours.cameraUpdateTrampoline)(camera, view, value);
}

void* PEXARO_MEMBER_DETOUR CameraUpdateDetour(void* camera, PEXARO_EDX_ARG float* view, float value) {
    try {
        return CameraUpdate(Tool(), camera, view, value, CallHostCameraUpdate, nullptr);
    } catch (...) {
        LogSwallowedException(detours.cameraUpdateFault, "camera-update detour");
        return CallHostCameraUpdate(camera, view, value, nullptr);
    }
}

}  // namespace

DetourState& Detours() { return detours; }

void* EndSceneDetourAddress() { return reinterpret_cast<void*>(&EndSceneDetour); }
void* ResetDetourAddress() { return reinterpret_cast<void*>(&ResetDetour); }
void* CameraUpdateDetourAddress() { return reinterpret_cast<void*>(&CameraUpdateDetour); }

}  // namespace pexaro::win32
