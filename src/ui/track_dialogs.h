// The Save and Load dialogs over the track files.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tracks/track_files.h"  // the messages the dialogs show

namespace pexaro {

struct OverlayContext;
struct TrackDialogState;
struct TrackPlayer;

// Fills the dialogs' trackFileNames from the Tracks folder.
void listTrackFiles(TrackDialogState& dialogs);
// Loads the entry selectedFileIndex picks from trackFileNames into `tracks`: null when the track
// was loaded, kMsgChooseFile when no entry is picked, else kMsgUnableToLoad or kMsgTooManyNodes.
const char* LoadSelectedTrackFile(const TrackDialogState& dialogs, TrackDocument& document);

// Dialog bodies (drawn by the main window while their open flags are set).
void drawSaveDialog(const OverlayContext& ctx);
void drawLoadDialog(const OverlayContext& ctx);

}  // namespace pexaro
