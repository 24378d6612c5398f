// Track files in "scripts\Pexaro\Tracks": the listing, saving and loading, and the state the
// Save and Load dialogs share with the Tracks tab.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tracks/track_player.h"

namespace pexaro {

inline constexpr const char* kTracksFolder = "scripts\\Pexaro\\Tracks";

// The four messages the dialogs show in red.
inline constexpr const char* kMsgEnterFileName = "Enter the file name";
inline constexpr const char* kMsgUnableToSave = "Unable to save";
inline constexpr const char* kMsgChooseFile = "Choose a file to load";
inline constexpr const char* kMsgUnableToLoad = "Unable to load";
// Why a name or a file was refused, where the player can do something about it.
inline constexpr const char* kMsgNameCharacters = "A name cannot hold \\ / : * ? \" < > |";
inline constexpr const char* kMsgReservedName = "Windows reserves that name";
inline constexpr const char* kMsgTooManyNodes = "The track has more than 100000 nodes";

extern char fileNameBuffer[64];
extern std::vector<std::string> trackFileNames;
extern int32_t selectedFileIndex;
extern const char* dialogMessage;

// Saving writes here first and replaces the target only once the whole file is on disk.
inline constexpr const char* kSaveTempFileName = "~pexaro-save.tmp";

// A file claiming more nodes than a track may hold is refused (see kMaxTrackNodes).
inline constexpr int32_t kMaxTrackFileNodes = kMaxTrackNodes;

void listTrackFiles();
bool saveCurrentTrack(const char* name);
bool loadTrackFile();

// The same two routines with the reason of a refusal: null when the file was written or loaded,
// else one of the dialog messages above.
const char* SaveCurrentTrackAs(const char* name);
const char* LoadSelectedTrackFile();
// Why `name` cannot name a file of the Tracks folder (the file is the name plus `extension`),
// or null when it can. SaveNameProblem asks it for ".bin".
const char* FileNameProblem(const char* name, const char* extension);
const char* SaveNameProblem(const char* name);

// Dialog bodies (drawn by the main window while their open flags are set).
void drawSaveDialog();
void drawLoadDialog();

// Puts the dialog state back to its start-up values (tests only).
void ResetTrackFiles();

}  // namespace pexaro
