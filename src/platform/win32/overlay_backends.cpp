// ImGui's Win32 and Direct3D 9 backends behind the platform seam.
#include <windows.h>
#include <d3d9.h>

#include "imgui.h"
#include "imgui_impl_dx9.h"
#include "imgui_impl_win32.h"
#include "platform/platform.h"

// ImGui's Win32 backend header leaves this declaration to its user, so it is written out here.
extern IMGUI_IMPL_API LRESULT ImGui_ImplWin32_WndProcHandler(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);

namespace pexaro::platform {

bool OverlayBackendsInit(void* window, void* device) {
    // The result is held rather than tested at once, so the Direct3D 9 backend is set up even if
    // this one fails; success needs both.
    bool ok = ImGui_ImplWin32_Init(window);
    return ImGui_ImplDX9_Init(static_cast<IDirect3DDevice9*>(device)) && ok;
}

void OverlayBackendsNewFrame() {
    ImGui_ImplDX9_NewFrame();
    ImGui_ImplWin32_NewFrame();
}

// GetDrawData has a frame to give only after ImGui::Render().
void OverlayBackendsRender() { ImGui_ImplDX9_RenderDrawData(ImGui::GetDrawData()); }

void OverlayBackendsShutdown() {
    // Taken down in the reverse order of setup.
    ImGui_ImplDX9_Shutdown();
    ImGui_ImplWin32_Shutdown();
}

intptr_t OverlayWndProcHandler(void* window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    return ImGui_ImplWin32_WndProcHandler(static_cast<HWND>(window), message, wParam, lParam);
}

}  // namespace pexaro::platform
