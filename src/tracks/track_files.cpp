#include "tracks/track_files.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/platform.h"
#include "tracks/track_codec.h"
#include "tracks/track_player.h"

namespace pexaro {

char fileNameBuffer[64] = {};
std::vector<std::string> trackFileNames;
int32_t selectedFileIndex = -1;
const char* dialogMessage = nullptr;

namespace {

std::string TrackPath(const std::string& fileName) { return std::string(kTracksFolder) + "\\" + fileName; }

std::unique_ptr<CameraTrack> ReadTrack(std::FILE* file, const std::string& name) {
    std::unique_ptr<CameraTrack> track =
        DecodeTrack([file](uint8_t* out, size_t size) { return std::fread(out, 1, size, file); }, name);
    return std::ferror(file) ? nullptr : std::move(track);
}

}  // namespace

void listTrackFiles() { trackFileNames = platform::ListFolder(kTracksFolder); }

bool saveCurrentTrack(const char* name) {
    const CameraTrack* track = trackPlayer.current();
    if (!track || !name || !*name) return false;
    // The file must land in the Tracks folder, where the Load dialog can find it again.
    if (std::strpbrk(name, "\\/")) return false;
    const std::string path = TrackPath(name) + ".bin";
    if (path.size() > kMaxTrackPathLength || !FitsInAFile(*track)) return false;

    const std::vector<uint8_t> bytes = EncodeTrack(*track);
    const std::string tempPath = TrackPath(kSaveTempFileName);
    const std::string nativeTemp = platform::NativePath(tempPath);
    std::FILE* file = std::fopen(nativeTemp.c_str(), "wb");
    if (!file) return false;
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    written = std::fflush(file) == 0 && written;
    written = std::fclose(file) == 0 && written;
    // The old file of that name stays untouched until a complete new one replaces it.
    if (written) written = platform::MoveFileOver(tempPath.c_str(), path.c_str());
    if (!written) std::remove(nativeTemp.c_str());
    return written;
}

bool loadTrackFile() {
    if (selectedFileIndex < 0 || static_cast<size_t>(selectedFileIndex) >= trackFileNames.size()) return false;
    const std::string& fileName = trackFileNames[static_cast<size_t>(selectedFileIndex)];
    const std::string path = TrackPath(fileName);
    if (path.size() > kMaxTrackPathLength) return false;

    std::FILE* file = std::fopen(platform::NativePath(path).c_str(), "rb");
    if (!file) return false;
    std::unique_ptr<CameraTrack> track = ReadTrack(file, fileName);
    std::fclose(file);
    if (!track) return false;

    track->owner = &trackPlayer;
    trackPlayer.tracks.push_back(std::move(track));
    trackPlayer.currentTrack = static_cast<int32_t>(trackPlayer.tracks.size()) - 1;
    return true;
}

void ResetTrackFiles() {
    std::memset(fileNameBuffer, 0, sizeof fileNameBuffer);
    trackFileNames.clear();
    selectedFileIndex = -1;
    dialogMessage = nullptr;
}

}  // namespace pexaro
