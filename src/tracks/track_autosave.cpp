#include "tracks/track_autosave.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>

#include "platform/log.h"
#include "platform/platform.h"
#include "tracks/track_codec.h"
#include "tracks/track_files.h"

namespace pexaro {

namespace {

constexpr const char* kBinExtension = ".bin";
// The largest file a track can be: bigger ones are not read.
constexpr size_t kMaxTrackFileBytes = kTrackHeaderBytes + kTrackRecordBytes * static_cast<size_t>(kMaxTrackFileNodes);

std::string InFolder(const char* folder, const std::string& name) { return std::string(folder) + "\\" + name; }

// In any case: Windows names "Flyby.BIN" the same file as "Flyby.bin".
bool EndsWithBin(const std::string& name) {
    const size_t n = std::strlen(kBinExtension);
    if (name.size() <= n) return false;
    for (size_t i = 0; i < n; ++i) {
        const char c = name[name.size() - n + i];
        if ((c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c) != kBinExtension[i]) return false;
    }
    return true;
}

bool PlainFileNameByte(unsigned char c) { return c >= 0x20 && c < 0x7F && !std::strchr("\\/:*?\"<>|%", c); }

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The whole file, when it is no bigger than `limit`.
bool ReadWholeFile(const std::string& toolPath, size_t limit, std::vector<uint8_t>& bytes) {
    std::FILE* file = platform::OpenFileStream(toolPath.c_str(), "rb");
    if (!file) return false;
    bytes.clear();
    uint8_t block[4096];
    bool ok = true;
    for (size_t n; (n = std::fread(block, 1, sizeof block, file)) > 0;) {
        if (bytes.size() + n > limit) {
            ok = false;
            break;
        }
        bytes.insert(bytes.end(), block, block + n);
    }
    ok = ok && !std::ferror(file);
    std::fclose(file);
    return ok;
}

// The tracks of the hand-saved track files, each read and decoded once, by what they hold: a
// track's bytes as the tool writes them, so a file that differs only where the format ignores
// what it reads (bytes another writer left in the reserved words) still holds the same track.
struct HandSavedFiles {
    std::vector<std::string> names = ListTrackFiles();
    std::map<std::string, std::vector<uint8_t>> read;

    bool Hold(const CameraTrack& track) {
        const std::vector<uint8_t> wanted = EncodeTrack(track);
        std::vector<uint8_t> bytes;
        for (const std::string& name : names) {
            if (!EndsWithBin(name)) continue;
            auto it = read.find(name);
            if (it == read.end()) {
                std::vector<uint8_t> content;
                if (ReadWholeFile(InFolder(kTracksFolder, name), kMaxTrackFileBytes, bytes)) {
                    if (const auto saved = DecodeTrack(bytes, name)) content = EncodeTrack(*saved);
                }
                it = read.emplace(name, std::move(content)).first;
            }
            if (it->second == wanted) return true;
        }
        return false;
    }
};

// Lowers the writer's count of waiting copies however the job ends.
struct PendingDone {
    std::shared_ptr<std::atomic<int32_t>> pending;
    ~PendingDone() { pending->fetch_sub(1); }
};

}  // namespace

std::string EscapeFileName(const std::string& name, size_t maxBytes, bool escapeTrailing) {
    std::string out;
    for (size_t i = 0; i < name.size();) {
        // One character: a lead byte and its continuation bytes, written whole or not at all.
        size_t end = i + 1;
        while (end < name.size() && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) ++end;
        std::string piece;
        for (size_t k = i; k < end; ++k) {
            const auto c = static_cast<unsigned char>(name[k]);
            const bool trailing = escapeTrailing && end == name.size() && (c == '.' || c == ' ');
            if (PlainFileNameByte(c) && !trailing) {
                piece += static_cast<char>(c);
            } else {
                char escaped[4];
                std::snprintf(escaped, sizeof escaped, "%%%02X", c);
                piece += escaped;
            }
        }
        if (out.size() + piece.size() > maxBytes) break;
        out += piece;
        i = end;
    }
    return out;
}

std::string AutosaveFileName(size_t index, const std::string& trackName) {
    char prefix[24];
    std::snprintf(prefix, sizeof prefix, "%03lu ", static_cast<unsigned long>(index));
    const size_t room = kMaxAutosaveNameBytes - std::strlen(prefix) - std::strlen(kBinExtension);
    return prefix + EscapeFileName(trackName, room, false) + kBinExtension;
}

std::string TrackNameFromAutosave(const std::string& fileName) {
    size_t at = 0;
    while (at < fileName.size() && fileName[at] >= '0' && fileName[at] <= '9') ++at;
    if (at < fileName.size() && fileName[at] == ' ') ++at;
    const size_t end = EndsWithBin(fileName) ? fileName.size() - std::strlen(kBinExtension) : fileName.size();
    std::string name;
    for (size_t i = at; i < end; ++i) {
        if (fileName[i] == '%' && i + 2 < end) {
            const int high = HexValue(fileName[i + 1]), low = HexValue(fileName[i + 2]);
            if (high >= 0 && low >= 0) {
                name += static_cast<char>(high * 16 + low);
                i += 2;
                continue;
            }
        }
        name += fileName[i];
    }
    return name;
}

bool WriteAutosave(const TracksCopy& tracks, AutosaveWriter& writer) {
    const std::string tempPath = InFolder(kAutosaveFolder, kAutosaveTempFileName);
    std::vector<std::string> current;
    std::string problem;
    for (size_t i = 0; i < tracks.tracks.size(); ++i) {
        const TrackCopy& copy = tracks.tracks[i];
        if (copy.nodes.empty()) continue;
        const std::string name = AutosaveFileName(i, copy.name);
        // A file that cannot be written keeps its last version: it is still one of the list's.
        current.push_back(name);
        const std::unique_ptr<CameraTrack> track = TrackFromCopy(copy);
        std::string failed;
        if (!FitsInAFile(*track)) {
            failed = name + " would hold a value that is not a number or too many nodes";
        } else {
            WriteFileWhole(EncodeTrack(*track), InFolder(kAutosaveFolder, name), tempPath, failed, nullptr);
        }
        if (!failed.empty() && problem.empty()) problem = failed;
    }
    // Removed only once every track still in the list is on disk: a track whose write failed may
    // be under another name than its last good file (a track before it was removed, the offered
    // tracks moved up), and which of the other files that is, nothing tells.
    if (problem.empty()) {
        for (const std::string& name : platform::ListFolder(kAutosaveFolder)) {
            if (EndsWithBin(name) && std::find(current.begin(), current.end(), name) == current.end()) {
                if (!platform::RemoveFile(InFolder(kAutosaveFolder, name).c_str()))
                    Log("autosave: could not remove %s", name.c_str());
            }
        }
    }
    if (!problem.empty() && !writer.failing) Log("autosave: not written: %s", problem.c_str());
    if (problem.empty() && writer.failing) Log("autosave: writing again");
    writer.failing = !problem.empty();
    return problem.empty();
}

bool AutosaveTracks(AutosaveState& state, const TrackHistory& history, uint64_t nowMs) {
    const uint64_t revision = history.revision;
    if (revision == state.handedRevision) return false;
    if (state.handedAny && nowMs - state.handedAtMs < kAutosaveIntervalMs) return false;
    if (state.pending->load() > 0) return false;  // the writer is still on the last copy
    try {
        // The one piece of work on this thread: a copy of the recorded state. While the restore
        // offer waits (shown, or dismissed for this session), the offered tracks go first, each at
        // or before the place its file had, so the writer never replaces one of them before it is
        // on disk again.
        TracksCopy tracks;
        if (!state.offer.tracks.empty()) {
            tracks.tracks = state.offer.tracks;
            tracks.tracks.insert(tracks.tracks.end(), history.latest.tracks.begin(), history.latest.tracks.end());
        } else {
            tracks = history.latest;
        }
        auto copy = std::make_shared<const TracksCopy>(std::move(tracks));
        state.pending->fetch_add(1);
        const bool handed = platform::RunInBackground([copy, pending = state.pending, writer = state.writer] {
            const PendingDone done{pending};
            WriteAutosave(*copy, *writer);
        });
        if (!handed) {
            state.pending->fetch_sub(1);
            if (!state.handFailing) Log("autosave: the background thread took no copy; trying again each frame");
            state.handFailing = true;
            return false;
        }
        state.handFailing = false;
    } catch (...) {
        return false;  // out of memory: the next frame tries again
    }
    state.handedRevision = revision;
    state.handedAtMs = nowMs;
    state.handedAny = true;
    return true;
}

void FindTracksToRestore(AutosaveState& state) {
    RestoreOffer& offer = state.offer;
    offer = RestoreOffer{};
    std::vector<std::string> names = platform::ListFolder(kAutosaveFolder);
    // In list order: by the number the name starts with.
    const auto place = [](const std::string& name) {
        unsigned long long number = 0;
        for (size_t i = 0; i < name.size() && name[i] >= '0' && name[i] <= '9' && i < 18; ++i)
            number = number * 10 + static_cast<unsigned>(name[i] - '0');
        return number;
    };
    std::sort(names.begin(), names.end(), [&](const std::string& a, const std::string& b) {
        const auto pa = place(a), pb = place(b);
        return pa != pb ? pa < pb : a < b;
    });
    HandSavedFiles handSaved;
    std::vector<uint8_t> bytes;
    for (const std::string& name : names) {
        if (!EndsWithBin(name)) continue;
        if (!ReadWholeFile(InFolder(kAutosaveFolder, name), kMaxTrackFileBytes, bytes)) {
            Log("autosave: cannot read %s", name.c_str());
            continue;
        }
        const std::string trackName = TrackNameFromAutosave(name);
        const std::unique_ptr<CameraTrack> track = DecodeTrack(bytes, trackName);
        if (!track) {
            Log("autosave: %s is not a whole track file", name.c_str());
            continue;
        }
        if (track->nodes.empty() || handSaved.Hold(*track)) continue;
        if (trackName.size() > kMaxTrackNameBytes)
            Log("autosave: the name of %s was cut to %u bytes", name.c_str(),
                static_cast<unsigned>(kMaxTrackNameBytes));
        offer.tracks.push_back(CopyTrack(*track));
    }
    offer.open = !offer.tracks.empty();
    if (offer.open) {
        Log("autosave: %u track%s of the last session not saved by hand; offered for restoring",
            static_cast<unsigned>(offer.tracks.size()), offer.tracks.size() == 1 ? "" : "s");
    }
}

bool AcceptRestoreOffer(AutosaveState& state, TrackDocument& document) {
    RestoreOffer& offer = state.offer;
    if (!offer.open || document.tracks.playing) return false;
    TrackEdit edit = TrackEdit::Of(TrackEditKind::Restore);
    edit.restored = &offer.tracks;
    (void)Apply(document, std::move(edit));
    offer = RestoreOffer{};
    return true;
}

void DismissRestoreOffer(AutosaveState& state) { state.offer.open = false; }

}  // namespace pexaro
