// Track files in "scripts\Pexaro\Tracks": the listing, saving and loading, and the state the
// Save and Load dialogs share with the Tracks tab.
#pragma once
#include <cstddef>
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

// The longest track-file path, folder included; a longer one is refused, never cut.
inline constexpr size_t kMaxTrackPathLength = 99;
// Saving writes here first and replaces the target only once the whole file is on disk.
inline constexpr const char* kSaveTempFileName = "~pexaro-save.tmp";

// A file claiming more nodes than this is refused: it bounds what a stray file can make the
// loader hold, far beyond any track built by hand.
inline constexpr int32_t kMaxTrackFileNodes = 100000;

void listTrackFiles();
bool saveCurrentTrack(const char* name);
bool loadTrackFile();

// Dialog bodies (drawn by the main window while their open flags are set).
void drawSaveDialog();
void drawLoadDialog();

// Puts the dialog state back to its start-up values (tests only).
void ResetTrackFiles();

}  // namespace pexaro
