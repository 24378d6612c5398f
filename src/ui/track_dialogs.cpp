// Placeholder until the Save and Load dialog bodies land: the main window can already call these.
#include "imgui.h"
#include "tracks/track_files.h"

namespace pexaro {

void drawSaveDialog() { ImGui::Text("%s", ""); }
void drawLoadDialog() { ImGui::Text("%s", ""); }

}  // namespace pexaro
