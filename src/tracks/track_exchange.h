// Tracks in and out of the game as text: JSON files in the Tracks folder (EXPORT and IMPORT) and
// share codes through the clipboard (COPY CODE and PASTE CODE), with the state their dialogs and
// the Tracks tab share.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tracks/track_player.h"

namespace pexaro {

struct TrackExchangeState {
    bool exportDialogOpen = false;
    bool importDialogOpen = false;
    char exportName[64] = {};
    std::vector<std::string> jsonFileNames;  // the .json files of the Tracks folder
    int32_t selectedJsonIndex = -1;
    std::string dialogMessage;  // the Export and Import dialogs' red line
    std::string tabMessage;     // the outcome of COPY CODE or PASTE CODE, under the tab's buttons
    bool tabMessageIsError = false;
    bool importNameCut = false;  // the last import's name was cut to kMaxTrackNameBytes
};

// A pasted track is named this.
inline constexpr const char* kPastedTrackName = "Pasted track";

// Writes the current track to "<name>.json" in the Tracks folder, replacing a file of that name
// only once the new one is complete. False with `error` set otherwise.
bool exportCurrentTrack(const TrackPlayer& tracks, const char* name, std::string& error);
// Lists the Tracks folder's .json files into jsonFileNames.
void listJsonTrackFiles(TrackExchangeState& exchange);
// Adds the selected .json file's track (named as the document names it, or after the file when
// it has no name) and makes it current, as LOAD does. False with `error` set and nothing added
// otherwise.
bool importJsonTrackFile(TrackExchangeState& exchange, TrackPlayer& tracks, std::string& error);
// Puts the current track's share code on the clipboard.
bool copyCurrentTrackCode(const TrackPlayer& tracks, std::string& error);
// Adds the track of the share code on the clipboard and makes it current, as LOAD does.
bool pasteTrackCode(TrackPlayer& tracks, std::string& error);

// The file name the Save and Export dialogs offer for a track: its name without a .bin or .json
// ending (a loaded or imported track is named after its file).
std::string FileNameFor(const std::string& trackName);

}  // namespace pexaro
