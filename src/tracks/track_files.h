// Track files in "scripts\Pexaro\Tracks": the listing, saving and loading.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tracks/track_document.h"
#include "tracks/track_player.h"

namespace pexaro {

inline constexpr const char* kTracksFolder = "scripts\\Pexaro\\Tracks";
// The autosave's sub-folder of the Tracks folder (tracks/track_autosave.h).
inline constexpr const char* kAutosaveFolderName = "autosave";

// The messages the file dialogs show in red.
inline constexpr const char* kMsgEnterFileName = "Enter the file name";
inline constexpr const char* kMsgUnableToSave = "Unable to save";
inline constexpr const char* kMsgChooseFile = "Choose a file to load";
inline constexpr const char* kMsgUnableToLoad = "Unable to load";
// Why a name or a file was refused, where the player can do something about it.
inline constexpr const char* kMsgNameCharacters = "A name cannot hold \\ / : * ? \" < > |";
inline constexpr const char* kMsgReservedName = "Windows reserves that name";
inline constexpr const char* kMsgTooManyNodes = "The track has more than 100000 nodes";
// Under the Save dialog's question while saving would replace a file that holds another track.
inline constexpr const char* kMsgHoldsAnotherTrack = "That file holds another track";

// Saving writes here first and replaces the target only once the whole file is on disk.
inline constexpr const char* kSaveTempFileName = "~pexaro-save.tmp";

// A file claiming more nodes than a track may hold is refused (see kMaxTrackNodes).
inline constexpr int32_t kMaxTrackFileNodes = kMaxTrackNodes;

// Writes `bytes` as the file `path` (a tool path) in one step: they go to `tempPath` first,
// which replaces `path` only once it is complete, so `path` is always either its old whole file
// or the new one. On failure the temporary file is removed and `problem` says which step failed.
// Folders missing above the temporary file are made, the whole chain (the player may have deleted
// them while the game runs), and logged. The one writer of whole files: a failure is logged as
// "<logAs>: <problem>"; a null `logAs` leaves the report to the caller (the autosave reports once
// for a run of failures).
bool WriteFileWhole(std::span<const uint8_t> bytes, const std::string& path, const std::string& tempPath,
                    std::string& problem, const char* logAs);

// The names in the Tracks folder, as the file system lists them, the autosave folder left out.
std::vector<std::string> ListTrackFiles();
// Whether two file names name the same file, as Windows compares them (in any case of ASCII letters).
bool SameFileName(std::string_view a, std::string_view b);

// A 64-bit fingerprint (FNV-1a) of a file's bytes, given in pieces: each piece continues from
// the fingerprint of those before it.
inline constexpr uint64_t kFingerprintStart = 0xCBF29CE484222325ull;
uint64_t TrackFileFingerprint(std::span<const uint8_t> bytes, uint64_t before = kFingerprintStart);

// Writes the current track as `name`.bin: null when the file was written whole, else the reason
// of the refusal, one of the dialog messages above. The track remembers the file (SavedFile).
const char* saveCurrentTrack(TrackPlayer& tracks, const char* name);
// Whether saving the current track as `name`.bin would replace a file that holds anything but the
// track's own file (the one it was loaded from or last saved to, still as it was then) or the
// track as it is now: the Save dialog asks before it does. False when there is no such file, no
// current track or the name cannot be saved as (saving then says why).
bool SaveReplacesAnother(const TrackPlayer& tracks, const char* name);
// Why `name` cannot name a file of the Tracks folder (the file is the name plus `extension`),
// or null when it can. SaveNameProblem asks it for ".bin".
const char* FileNameProblem(const char* name, const char* extension);
const char* SaveNameProblem(const char* name);

// Reads `fileName` from the Tracks folder and appends it to the track list as the current track,
// which remembers the file (SavedFile): null when the track was loaded, else (with the list
// unchanged) kMsgUnableToLoad or kMsgTooManyNodes.
const char* loadTrackFile(TrackDocument& document, const std::string& fileName);

}  // namespace pexaro
