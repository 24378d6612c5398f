// Placeholder until the Save and Load dialog bodies land: the main window can already call these.
#include "tracks/track_files.h"

namespace pexaro {

void drawSaveDialog() {}
void drawLoadDialog() {}

}  // namespace pexaro
