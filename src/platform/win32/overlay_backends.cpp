// ImGui's Win32 and Direct3D 9 backends behind the platform seam.
// windows.h first: d3d9.h relies on it.
#include <windows.h>
// clang-format off
#include <d3d9.h>
// clang-format on

#include <cstddef>
#include <cstdint>

#include "imgui.h"
#include "imgui_impl_dx9.h"
#include "imgui_impl_win32.h"
#include "platform/platform.h"

// ImGui's Win32 backend header leaves this declaration to its user, so it is written out here.
extern IMGUI_IMPL_API LRESULT ImGui_ImplWin32_WndProcHandler(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);

namespace pexaro::platform {

namespace {

// What the backends' glue keeps between calls, in one record as ImGui's backends keep theirs; each
// entry point below fetches it once (Backend()) and hands it on.
//
// The font atlas's texture is made here rather than by the renderer backend. The backend's own is
// a dynamic 32-bit texture in the default pool: released before every device reset, then
// copied and uploaded whole again. This one sits in the managed pool, which Direct3D refills
// itself after a reset, and takes two bytes a pixel where the device allows: the coverage as
// alpha under full white, which the renderer's modulate with the vertex colour turns into
// exactly what the 32-bit texture gives.
struct OverlayBackendData {
    IDirect3DDevice9* device = nullptr;
    IDirect3DTexture9* fontTexture = nullptr;
    bool fontTextureInDefaultPool = false;  // a device without a managed pool (Direct3D 9Ex) needs this
};

OverlayBackendData& Backend() {
    static OverlayBackendData data;
    return data;
}

void ReleaseFontTexture(OverlayBackendData& bd) {
    if (bd.fontTexture) bd.fontTexture->Release();
    bd.fontTexture = nullptr;
    bd.fontTextureInDefaultPool = false;
    if (ImGui::GetCurrentContext() != nullptr) ImGui::GetIO().Fonts->SetTexID(ImTextureID{});
}

IDirect3DTexture9* CreateFontTexture(IDirect3DDevice9* device, int width, int height, D3DFORMAT& format,
                                     D3DPOOL& pool) {
    for (D3DPOOL p : {D3DPOOL_MANAGED, D3DPOOL_DEFAULT}) {
        for (D3DFORMAT f : {D3DFMT_A8L8, D3DFMT_A8R8G8B8}) {
            IDirect3DTexture9* texture = nullptr;
            const DWORD usage = p == D3DPOOL_DEFAULT ? D3DUSAGE_DYNAMIC : 0;  // lockable there only so
            if (SUCCEEDED(device->CreateTexture(UINT(width), UINT(height), 1, usage, f, p, &texture, nullptr))) {
                format = f;
                pool = p;
                return texture;
            }
        }
    }
    return nullptr;
}

void MakeFontTexture(OverlayBackendData& bd) {
    ImFontAtlas* atlas = ImGui::GetIO().Fonts;
    unsigned char* coverage = nullptr;
    int width = 0, height = 0;
    atlas->GetTexDataAsAlpha8(&coverage, &width, &height);
    if (!bd.device || !coverage) return;
    D3DFORMAT format = D3DFMT_UNKNOWN;
    D3DPOOL pool = D3DPOOL_MANAGED;
    IDirect3DTexture9* texture = CreateFontTexture(bd.device, width, height, format, pool);
    if (!texture) return;
    D3DLOCKED_RECT locked;
    if (FAILED(texture->LockRect(0, &locked, nullptr, 0))) {
        texture->Release();
        return;
    }
    for (int y = 0; y < height; ++y) {
        const unsigned char* from = coverage + size_t(width) * y;
        unsigned char* row = static_cast<unsigned char*>(locked.pBits) + size_t(locked.Pitch) * y;
        if (format == D3DFMT_A8L8) {
            uint16_t* to = reinterpret_cast<uint16_t*>(row);
            for (int x = 0; x < width; ++x) to[x] = uint16_t(from[x] << 8 | 0xFF);
        } else {
            uint32_t* to = reinterpret_cast<uint32_t*>(row);
            for (int x = 0; x < width; ++x) to[x] = uint32_t(from[x]) << 24 | 0x00FFFFFFu;
        }
    }
    texture->UnlockRect(0);
    bd.fontTexture = texture;
    bd.fontTextureInDefaultPool = pool == D3DPOOL_DEFAULT;
    atlas->SetTexID(static_cast<ImTextureID>(texture));
}

}  // namespace

bool OverlayBackendsInit(void* window, void* device) {
    OverlayBackendData& bd = Backend();
    bd.device = static_cast<IDirect3DDevice9*>(device);
    bool ok = ImGui_ImplWin32_Init(window);
    return ImGui_ImplDX9_Init(bd.device) && ok;
}

void OverlayBackendsNewFrame() {
    OverlayBackendData& bd = Backend();
    // Not ImGui_ImplDX9_NewFrame: all it does is make the backend's own font texture.
    if (!bd.fontTexture) MakeFontTexture(bd);
    ImGui_ImplWin32_NewFrame();
}

// GetDrawData has a frame to give only after ImGui::Render().
void OverlayBackendsRender() { ImGui_ImplDX9_RenderDrawData(ImGui::GetDrawData()); }

void OverlayRenderDrawData(ImDrawData* data) {
    OverlayBackendData& bd = Backend();
    if (!bd.fontTexture) MakeFontTexture(bd);
    for (ImDrawList* list : data->CmdLists)
        for (ImDrawCmd& cmd : list->CmdBuffer) cmd.TextureId = static_cast<ImTextureID>(bd.fontTexture);
    ImGui_ImplDX9_RenderDrawData(data);
}

void OverlayReleaseDeviceObjects() {
    ImGui_ImplDX9_InvalidateDeviceObjects();
    OverlayBackendData& bd = Backend();
    if (bd.fontTextureInDefaultPool) ReleaseFontTexture(bd);
}

bool OverlayDeviceReady(void* device) {
    return device && static_cast<IDirect3DDevice9*>(device)->TestCooperativeLevel() == D3D_OK;
}

void OverlayBackendsShutdown() {
    OverlayBackendData& bd = Backend();
    ReleaseFontTexture(bd);
    ImGui_ImplDX9_Shutdown();
    ImGui_ImplWin32_Shutdown();
    bd.device = nullptr;
}

intptr_t OverlayWndProcHandler(void* window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    return ImGui_ImplWin32_WndProcHandler(static_cast<HWND>(window), message, wParam, lParam);
}

}  // namespace pexaro::platform
