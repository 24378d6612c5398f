// The Tracks tab's EXPORT, IMPORT, COPY CODE and PASTE CODE buttons, the line that reports what
// a code button did, and the bodies of the Export and Import dialogs.
#pragma once

namespace pexaro {

// Drawn inside the Tracks tab's grid, in the row of SAVE and LOAD: EXPORT and IMPORT in the
// column beside them, COPY CODE and PASTE CODE in the one before. Disabled exactly as SAVE and
// LOAD are.
void DrawTrackExchangeCommands(bool playing, bool hasTrack);
// The outcome of the last code button, green or red; nothing before the first press.
void DrawTrackExchangeMessage();

bool TrackExchangeDialogOpen();
// Draws whichever of the Export and Import dialogs is open.
void DrawTrackExchangeDialogs();

}  // namespace pexaro
