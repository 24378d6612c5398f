#include "tracks/track_files.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "camera/camera_modes.h"
#include "platform/log.h"
#include "platform/platform.h"
#include "tracks/track_codec.h"
#include "tracks/track_player.h"

namespace pexaro {

namespace {

std::string TrackPath(const std::string& fileName) { return std::string(kTracksFolder) + "\\" + fileName; }

std::unique_ptr<CameraTrack> ReadTrack(std::FILE* file, const std::string& name) {
    std::unique_ptr<CameraTrack> track =
        DecodeTrack([file](uint8_t* out, size_t size) { return std::fread(out, 1, size, file); }, name);
    return std::ferror(file) ? nullptr : std::move(track);
}

}  // namespace

bool WriteFileWhole(const std::vector<uint8_t>& bytes, const std::string& path, const std::string& tempPath,
                    std::string& problem) {
    const std::string nativeTemp = platform::NativePath(tempPath);
    std::FILE* file = std::fopen(nativeTemp.c_str(), "wb");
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
        std::remove(nativeTemp.c_str());
    }
    return written;
}

std::vector<std::string> ListTrackFiles() {
    std::vector<std::string> names = platform::ListFolder(kTracksFolder);
    std::erase(names, std::string(kAutosaveFolderName));
    return names;
}

bool saveCurrentTrack(const char* name) {
    const CameraTrack* track = trackPlayer.current();
    if (!track || !name || !*name) return false;
    // The file must land in the Tracks folder, where the Load dialog can find it again.
    if (std::strpbrk(name, "\\/")) {
        Log("tracks: not saved: \"%s\" names another folder", name);
        return false;
    }
    const std::string path = TrackPath(name) + ".bin";
    if (path.size() > kMaxTrackPathLength) {
        Log("tracks: not saved: %s is longer than %u characters", path.c_str(), unsigned{kMaxTrackPathLength});
        return false;
    }
    if (!FitsInAFile(*track)) {
        Log("tracks: not saved: %s would hold a value that is not a number or too many nodes", path.c_str());
        return false;
    }

    std::string problem;
    if (!WriteFileWhole(EncodeTrack(*track), path, TrackPath(kSaveTempFileName), problem)) {
        Log("tracks: not saved: %s", problem.c_str());
        return false;
    }
    return true;
}

bool LoadTrackFile(const std::string& fileName) {
    const std::string path = TrackPath(fileName);
    if (path.size() > kMaxTrackPathLength) {
        Log("tracks: not loaded: %s is longer than %u characters", path.c_str(), unsigned{kMaxTrackPathLength});
        return false;
    }

    std::FILE* file = std::fopen(platform::NativePath(path).c_str(), "rb");
    if (!file) {
        Log("tracks: not loaded: cannot open %s", path.c_str());
        return false;
    }
    std::unique_ptr<CameraTrack> track = ReadTrack(file, fileName);
    std::fclose(file);
    if (!track) {
        Log("tracks: not loaded: %s is not a whole track file", path.c_str());
        return false;
    }

    trackPlayer.tracks.push_back(std::move(track));
    trackPlayer.currentTrack = static_cast<int32_t>(trackPlayer.tracks.size()) - 1;
    return true;
}

}  // namespace pexaro
