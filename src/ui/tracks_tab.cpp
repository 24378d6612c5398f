// Placeholder until the TRACKS tab lands: the main window can already call these.
#include "ui/overlay_ui.h"

namespace pexaro {

int32_t selectedNodeIndex = -1;

void DrawTracksTab() {}
void DrawTrackSelector() {}
void DrawRemoveTrackDialog() {}

}  // namespace pexaro
