// Tracks in and out of the game as text: JSON files in the Tracks folder (EXPORT and IMPORT) and
// share codes through the clipboard (COPY CODE and PASTE CODE), with the state their dialogs and
// the Tracks tab share.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "settings/tool_settings.h"
#include "tracks/track_document.h"
#include "tracks/track_player.h"

namespace pexaro {

inline constexpr float kDefaultChanImportRate = 30.0f;

struct TrackExchangeState {
    bool exportDialogOpen = false;
    bool importDialogOpen = false;
    char exportName[64] = {};
    std::vector<std::string> importFileNames;  // the .json and .chan files of the Tracks folder
    int32_t selectedImportIndex = -1;
    // A .chan file holds frame numbers, not times: the Import dialog asks the rate it was made at
    // (30, as the README's export to Blender makes it) and its world's up.
    float chanRate = kDefaultChanImportRate;
    bool chanYUp = false;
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
// Lists the Tracks folder's .json and .chan files into importFileNames.
void listImportFiles(TrackExchangeState& exchange);
bool IsChanFileName(const std::string& fileName);
// Adds the selected .chan file's camera as a track named after the file, made as
// `pexaro-track from-chan` makes it: at the dialog's rate and up, by the game's field-of-view
// rule `fovScale`, thinned within the recording tolerances of `settings`. False with `error` set
// and nothing added otherwise.
bool importChanTrackFile(TrackExchangeState& exchange, TrackDocument& document, const ToolSettings& settings,
                         std::string& error);
// Adds the selected .json file's track (named as the document names it, or after the file when
// it has no name) and makes it current, as LOAD does. False with `error` set and nothing added
// otherwise.
bool importJsonTrackFile(TrackExchangeState& exchange, TrackDocument& document, std::string& error);
// Puts the current track's share code on the clipboard.
bool copyCurrentTrackCode(const TrackPlayer& tracks, std::string& error);
// Adds the track of the share code on the clipboard and makes it current, as LOAD does.
bool pasteTrackCode(TrackDocument& document, std::string& error);

// The file name the Save and Export dialogs offer for a track: its name without a .bin or .json
// ending (a loaded or imported track is named after its file).
std::string FileNameFor(const std::string& trackName);

}  // namespace pexaro
