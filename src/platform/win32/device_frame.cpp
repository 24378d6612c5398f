// What the overlay reads of the game's device: the projection the game set for the frame and
// the back buffer's size. Reads only; the device's state stays as the game left it.
#include <d3d9.h>
#include <windows.h>

#include <cstring>

#include "platform/platform.h"

namespace pexaro::platform {

DeviceFrame ReadDeviceFrame(void* device) {
    DeviceFrame frame;
    auto* d = static_cast<IDirect3DDevice9*>(device);
    if (!d) return frame;
    D3DMATRIX projection;
    // A pure device keeps no transforms for the asking: the call fails and the caller derives one.
    if (SUCCEEDED(d->GetTransform(D3DTS_PROJECTION, &projection))) {
        std::memcpy(frame.projection, projection.m, sizeof frame.projection);
        frame.hasProjection = true;
    }
    IDirect3DSurface9* back = nullptr;
    if (SUCCEEDED(d->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back)) && back) {
        D3DSURFACE_DESC desc;
        if (SUCCEEDED(back->GetDesc(&desc))) {
            frame.width = static_cast<int32_t>(desc.Width);
            frame.height = static_cast<int32_t>(desc.Height);
        }
        back->Release();
    }
    return frame;
}

}  // namespace pexaro::platform
