#include "tracks/track_files.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "camera/camera_modes.h"
#include "platform/log.h"
#include "platform/platform.h"
#include "platform/text_encoding.h"
#include "tracks/track_codec.h"
#include "tracks/track_player.h"

namespace pexaro {

namespace {

// The largest file a track can be.
constexpr size_t kMaxTrackFileBytes = kTrackHeaderBytes + kTrackRecordBytes * static_cast<size_t>(kMaxTrackFileNodes);

std::string TrackPath(const std::string& fileName) { return std::string(kTracksFolder) + "\\" + fileName; }

// `problem` says why a file was refused: more nodes than a track may hold, or not a track. A track
// is read to the file's end, so `fingerprint` ends as the whole file's.
std::unique_ptr<CameraTrack> ReadTrack(std::FILE* file, const std::string& name, const char*& problem,
                                       uint64_t& fingerprint) {
    int64_t claimed = -1;
    fingerprint = kFingerprintStart;
    std::unique_ptr<CameraTrack> track = DecodeTrack(
        [file, &claimed, &fingerprint](uint8_t* out, size_t size) {
            const size_t got = std::fread(out, 1, size, file);
            fingerprint = TrackFileFingerprint({out, got}, fingerprint);
            // The first read is the header, whose first word is the node count.
            if (claimed < 0 && got >= 4)
                claimed =
                    static_cast<int32_t>(out[0] | out[1] << 8 | out[2] << 16 | static_cast<uint32_t>(out[3]) << 24);
            return got;
        },
        name);
    if (std::ferror(file)) track.reset();
    problem = track ? nullptr : claimed > kMaxTrackNodes ? kMsgTooManyNodes : kMsgUnableToLoad;
    return track;
}

bool HasAny(const char* text, const char* characters) { return std::strpbrk(text, characters) != nullptr; }

// Makes every missing folder of the chain leading to `filePath`'s folder, outermost first.
void MakeFolderChain(const std::string& filePath) {
    const size_t end = filePath.rfind('\\');
    if (end == std::string::npos) return;
    bool made = false;
    for (size_t at = filePath.find('\\'); at != std::string::npos && at <= end; at = filePath.find('\\', at + 1)) {
        const std::string folder = filePath.substr(0, at);
        const platform::MakeDirectoryResult result = platform::MakeDirectory(folder.c_str());
        if (result == platform::MakeDirectoryResult::Failed) {
            // Every folder inside it would fail the same way; the file's own open reports the rest.
            Log("tracks: could not make the folder %s", folder.c_str());
            return;
        }
        made = result == platform::MakeDirectoryResult::Made || made;
    }
    if (made) Log("tracks: made the missing folder %s", filePath.substr(0, end).c_str());
}

bool WriteWhole(std::span<const uint8_t> bytes, const std::string& path, const std::string& tempPath,
                std::string& problem) {
    std::FILE* file = platform::OpenFileStream(tempPath.c_str(), "wb");
    if (!file) {
        MakeFolderChain(tempPath);
        file = platform::OpenFileStream(tempPath.c_str(), "wb");
    }
    if (!file) {
        problem = "cannot create " + tempPath;
        return false;
    }
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    written = std::fflush(file) == 0 && written;
    written = std::fclose(file) == 0 && written;
    // The old file of that name stays untouched until a complete new one replaces it.
    if (written) written = platform::MoveFileOver(tempPath.c_str(), path.c_str());
    if (!written) {
        problem = "writing " + tempPath + " or replacing " + path + " failed";
        // A leftover does no harm (the next write starts it afresh), but the log says it is there.
        if (!platform::RemoveFile(tempPath.c_str()))
            Log("tracks: could not remove the unfinished %s", tempPath.c_str());
    }
    return written;
}
}  // namespace

bool WriteFileWhole(std::span<const uint8_t> bytes, const std::string& path, const std::string& tempPath,
                    std::string& problem, const char* logAs) {
    const bool written = WriteWhole(bytes, path, tempPath, problem);
    if (!written && logAs) Log("%s: %s", logAs, problem.c_str());
    return written;
}

std::vector<std::string> ListTrackFiles() {
    std::vector<std::string> names = platform::ListFolder(kTracksFolder);
    std::erase(names, std::string(kAutosaveFolderName));
    return names;
}

bool SameFileName(std::string_view a, std::string_view b) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

uint64_t TrackFileFingerprint(std::span<const uint8_t> bytes, uint64_t before) {
    for (const uint8_t byte : bytes) before = (before ^ byte) * 0x100000001B3ull;
    return before;
}

const char* FileNameProblem(const char* name, const char* extension) {
    if (!name || !*name) return kMsgEnterFileName;
    // The file must land in the Tracks folder, where the Load dialog can find it again; on NTFS
    // a ':' would write a hidden stream of another file that no listing shows.
    if (HasAny(name, "\\/:*?\"<>|")) return kMsgNameCharacters;
    const std::string fileName = std::string(name) + extension;
    if (platform::IsDeviceFileName(fileName)) return kMsgReservedName;
    if (!platform::IsWindowsFileName(fileName)) return kMsgUnableToSave;
    return nullptr;
}

const char* SaveNameProblem(const char* name) { return FileNameProblem(name, ".bin"); }

const char* saveCurrentTrack(TrackPlayer& tracks, const char* name) {
    CameraTrack* track = tracks.current();
    if (!track) return kMsgUnableToSave;
    if (const char* problem = SaveNameProblem(name)) {
        Log("tracks: not saved: \"%s\": %s", name ? name : "", problem);
        return problem;
    }
    const std::string path = TrackPath(name) + ".bin";
    if (!FitsInAFile(*track)) {
        Log("tracks: not saved: %s would hold a value that is not a number or too many nodes", path.c_str());
        return kMsgUnableToSave;
    }

    std::string problem;
    const std::vector<uint8_t> bytes = EncodeTrack(*track);
    if (!WriteFileWhole(bytes, path, TrackPath(kSaveTempFileName), problem, "tracks: not saved"))
        return kMsgUnableToSave;
    track->saved = {std::string(name) + ".bin", TrackFileFingerprint(bytes)};
    return nullptr;
}

bool SaveReplacesAnother(const TrackPlayer& tracks, const char* name) {
    const CameraTrack* track = tracks.current();
    if (!track || SaveNameProblem(name)) return false;
    const std::string fileName = std::string(name) + ".bin";
    std::FILE* file = platform::OpenFileStream(TrackPath(fileName).c_str(), "rb");
    if (!file) return false;  // nothing there, or nothing the save could replace either
    const std::vector<uint8_t> mine = EncodeTrack(*track);
    uint64_t fingerprint = kFingerprintStart;
    size_t at = 0;
    bool same = true;
    bool other = false;  // bigger than any track file: something else
    uint8_t block[4096];
    for (size_t n; !other && (n = std::fread(block, 1, sizeof block, file)) > 0; at += n) {
        fingerprint = TrackFileFingerprint({block, n}, fingerprint);
        same = same && at + n <= mine.size() &&
               std::equal(block, block + n, mine.begin() + static_cast<std::ptrdiff_t>(at));
        other = at + n > kMaxTrackFileBytes;
    }
    // What cannot be read cannot be told from another track's file.
    other = other || std::ferror(file);
    std::fclose(file);
    if (other) return true;
    if (same && at == mine.size()) return false;  // it already holds the track as it is
    return !(SameFileName(track->saved.name, fileName) && track->saved.bytes == fingerprint);
}

const char* loadTrackFile(TrackDocument& document, const std::string& fileName) {
    const std::string path = TrackPath(fileName);
    std::FILE* file = platform::OpenFileStream(path.c_str(), "rb");
    if (!file) {
        Log("tracks: not loaded: cannot open %s", path.c_str());
        return kMsgUnableToLoad;
    }
    const char* problem = nullptr;
    uint64_t fingerprint = 0;
    std::unique_ptr<CameraTrack> track = ReadTrack(file, fileName, problem, fingerprint);
    std::fclose(file);
    if (!track) {
        Log("tracks: not loaded: %s: %s", path.c_str(),
            problem == kMsgTooManyNodes ? "more nodes than a track holds" : "not a whole track file");
        return problem;
    }

    if (fileName.size() > kMaxTrackNameBytes)
        Log("tracks: the name of %s was cut to %u bytes", fileName.c_str(), static_cast<unsigned>(kMaxTrackNameBytes));
    track->saved = {fileName, fingerprint};
    TrackEdit adopt = TrackEdit::Of(TrackEditKind::AdoptTrack);
    adopt.adopted = std::move(track);
    (void)Apply(document, std::move(adopt));
    return nullptr;
}

}  // namespace pexaro
