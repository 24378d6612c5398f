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

std::vector<std::string> ListTrackFiles() { return platform::ListFolder(kTracksFolder); }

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

    const std::vector<uint8_t> bytes = EncodeTrack(*track);
    const std::string tempPath = TrackPath(kSaveTempFileName);
    const std::string nativeTemp = platform::NativePath(tempPath);
    std::FILE* file = std::fopen(nativeTemp.c_str(), "wb");
    if (!file) {
        Log("tracks: not saved: cannot create %s", tempPath.c_str());
        return false;
    }
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    written = std::fflush(file) == 0 && written;
    written = std::fclose(file) == 0 && written;
    // The old file of that name stays untouched until a complete new one replaces it.
    if (written) written = platform::MoveFileOver(tempPath.c_str(), path.c_str());
    if (!written) {
        Log("tracks: not saved: writing %s or replacing %s failed", tempPath.c_str(), path.c_str());
        std::remove(nativeTemp.c_str());
    }
    return written;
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
