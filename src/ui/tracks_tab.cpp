// Placeholder until the TRACKS tab lands: the main window can already call these. Each body
// submits one empty line, since ImGui wants an item after the cursor moves the caller makes.
#include "imgui.h"
#include "ui/overlay_ui.h"

namespace pexaro {

int32_t selectedNodeIndex = -1;

void DrawTracksTab() { ImGui::Text("%s", ""); }
void DrawTrackSelector() {}
void DrawRemoveTrackDialog() { ImGui::Text("%s", ""); }

}  // namespace pexaro
