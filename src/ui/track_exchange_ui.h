// The Tracks tab's EXPORT, IMPORT, COPY CODE and PASTE CODE buttons, the line that reports what
// a code button did, and the bodies of the Export and Import dialogs.
#pragma once

namespace pexaro {

struct OverlayContext;

// Drawn inside the Tracks tab's grid, in the row of SAVE and LOAD: EXPORT and IMPORT in the
// column beside them, COPY CODE and PASTE CODE under those. EXPORT and COPY CODE are disabled
// exactly when SAVE is, IMPORT and PASTE CODE exactly when LOAD is.
void DrawTrackExchangeCommands(const OverlayContext& ctx, bool playing, bool hasTrack);
// The outcome of the last code button, green or red; nothing before the first press.
void DrawTrackExchangeMessage(const OverlayContext& ctx);

bool TrackExchangeDialogOpen(const OverlayContext& ctx);
// Draws whichever of the Export and Import dialogs is open.
void DrawTrackExchangeDialogs(const OverlayContext& ctx);

}  // namespace pexaro
