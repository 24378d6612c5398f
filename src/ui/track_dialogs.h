// The Save and Load dialogs over the track files, and names for their state in the OverlayState.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tracks/track_files.h"  // the messages the dialogs show

namespace pexaro {

extern char (&fileNameBuffer)[64];
extern std::vector<std::string>& trackFileNames;
extern int32_t& selectedFileIndex;
extern const char*& dialogMessage;

// Fills trackFileNames from the Tracks folder.
void listTrackFiles();
// Loads the entry selectedFileIndex picks from trackFileNames: null when the track was loaded,
// kMsgChooseFile when no entry is picked, else kMsgUnableToLoad or kMsgTooManyNodes.
const char* LoadSelectedTrackFile();

// Dialog bodies (drawn by the main window while their open flags are set).
void drawSaveDialog();
void drawLoadDialog();

}  // namespace pexaro
