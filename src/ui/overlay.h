// What the frame driver needs of the overlay. The frame driver owns the order of the calls;
// everything ImGui-specific stays behind these four functions.
#pragma once

namespace pexaro {

// Builds the GUI context, fonts, style and backends while overlayFlags.overlayReady is false;
// on its very first run also installs the window procedure and creates the tool's folders.
void SetupOverlay(void* device);

// One visible overlay frame: backends' new frame, DrawMainWindow, Render, the renderer's draw.
void DrawOverlayFrame();

// Releases the backends' device objects and destroys the GUI context (before a device reset).
void ShutdownOverlay();

// The main window with its tabs and dialogs: opens and closes the ImGui frame itself.
void DrawMainWindow();

}  // namespace pexaro
