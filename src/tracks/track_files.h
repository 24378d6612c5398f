// Track files in "scripts\Pexaro\Tracks": the listing, saving and loading, and the state the
// Save and Load dialogs share with the Tracks tab.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace pexaro {

inline constexpr const char* kTracksFolder = "scripts\\Pexaro\\Tracks";

// The four messages the dialogs show in red.
inline constexpr const char* kMsgEnterFileName = "Enter the file name";
inline constexpr const char* kMsgUnableToSave = "Unable to save";
inline constexpr const char* kMsgChooseFile = "Choose a file to load";
inline constexpr const char* kMsgUnableToLoad = "Unable to load";

extern char fileNameBuffer[64];
extern std::vector<std::string> trackFileNames;
extern int32_t selectedFileIndex;
extern const char* dialogMessage;

void listTrackFiles();
bool saveCurrentTrack(const char* name);
bool loadTrackFile();

// Dialog bodies (drawn by the main window while their open flags are set).
void drawSaveDialog();
void drawLoadDialog();

}  // namespace pexaro
