// Autosave: a few seconds after a track edit, a copy of the track list goes to a background
// writer, which writes each track with nodes into scripts\Pexaro\Tracks\autosave\ in the track
// file format, each file replaced whole. At the next start, the autosaved tracks that no hand-saved
// file holds are offered back once.
//
// The frame only copies the history's latest state (a few vectors) and hands it on; reading and
// writing files happens on the platform's background thread, or at start-up on the start-up thread.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tracks/track_document.h"
#include "tracks/track_history.h"

namespace pexaro {

inline constexpr const char* kAutosaveFolder = "scripts\\Pexaro\\Tracks\\autosave";
inline constexpr const char* kAutosaveTempFileName = "~pexaro-autosave.tmp";
// The shortest time between two copies handed to the writer.
inline constexpr uint64_t kAutosaveIntervalMs = 3000;

// What the writer keeps between its jobs; only its thread touches it.
struct AutosaveWriter {
    bool failing = false;  // the last write failed (logged once until one succeeds)
};

// The autosaved tracks of the last session that no hand-saved file holds, offered in the Tracks
// tab until accepted or dismissed. Until they are accepted autosave writes them too, ahead of this
// session's tracks, so a session that ends before the player has chosen, or after a dismissal,
// loses neither and the next start offers them again.
struct RestoreOffer {
    std::vector<TrackCopy> tracks;  // kept until accepted
    bool open = false;              // shown in the Tracks tab
};

struct AutosaveState {
    uint64_t handedRevision = 0;  // the history revision last handed to the writer
    uint64_t handedAtMs = 0;
    bool handedAny = false;
    // The background thread refused the last copy; the log said so once, and says again only after
    // a copy is handed.
    bool handFailing = false;
    // Copies handed and not yet written; shared with the writer's jobs.
    std::shared_ptr<std::atomic<int32_t>> pending = std::make_shared<std::atomic<int32_t>>(0);
    std::shared_ptr<AutosaveWriter> writer = std::make_shared<AutosaveWriter>();
    RestoreOffer offer;
};

// The file a track is autosaved as: its place in the list ("003 ") and its name, every byte that
// is not a plain printable ASCII character, and each of \ / : * ? " < > | %, written as %XX;
// cut at a whole character so the name stays within kMaxAutosaveNameBytes (Windows allows 255
// characters to one name in a path).
inline constexpr size_t kMaxAutosaveNameBytes = 200;
std::string AutosaveFileName(size_t index, const std::string& trackName);
// `name` with those bytes written as %XX, cut at a whole character to at most `maxBytes`; with
// `escapeTrailing`, a dot or space that ends the name too (Windows drops them from a name).
std::string EscapeFileName(const std::string& name, size_t maxBytes, bool escapeTrailing);
// The track name back from such a file name (the part a cut left).
std::string TrackNameFromAutosave(const std::string& fileName);

// Writes every track with nodes into the autosave folder, then, when every one was written,
// removes the files of tracks no longer in the list. A file that cannot be written keeps its last
// version, and while any write fails no file is removed, so a track whose name moved keeps its
// last good file. Failures go to the log, once until a write succeeds again. True when every track
// was written. Runs on the writer.
bool WriteAutosave(const TracksCopy& tracks, AutosaveWriter& writer);

// Called once a frame after the frame's edits are recorded: when the history has changed since the
// last copy, at least kAutosaveIntervalMs after it, and the writer is idle, copies the history's
// latest state (after the offered tracks while they wait, shown or dismissed) and hands it to the
// background writer. True when it did.
bool AutosaveTracks(AutosaveState& state, const TrackHistory& history, uint64_t nowMs);

// At start: fills the restore offer from the autosave folder (the tracks with nodes whose bytes no
// .bin file in the Tracks folder has) and opens it when there are any.
void FindTracksToRestore(AutosaveState& state);
// Adds the offered tracks to the list as one undoable edit (the untouched start-up track, alone
// and empty, gives way to them) and makes the first of them current. Refused while a track plays.
bool AcceptRestoreOffer(AutosaveState& state, TrackDocument& document);
// Hides the offer for this session; autosave keeps its tracks, and the next start offers them again.
void DismissRestoreOffer(AutosaveState& state);

}  // namespace pexaro
