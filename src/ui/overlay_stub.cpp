// Placeholder until the overlay lands: the frame driver can already call these.
#include "ui/overlay.h"

namespace pexaro {

void SetupOverlay(void*) {}
void DrawOverlayFrame() {}
void ShutdownOverlay() {}
void DrawMainWindow() {}

}  // namespace pexaro
