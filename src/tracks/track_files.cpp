#include "tracks/track_files.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "camera/camera_modes.h"
#include "platform/log.h"
#include "platform/platform.h"
#include "tracks/track_player.h"

namespace pexaro {

namespace {

constexpr size_t kHeaderBytes = 8;
constexpr size_t kRecordBytes = 48;

std::string TrackPath(const std::string& fileName) { return std::string(kTracksFolder) + "\\" + fileName; }

// The format is little-endian whatever the machine, so bytes are placed one by one.
void PutU32(uint8_t* out, uint32_t value) {
    for (int b = 0; b < 4; ++b) out[b] = static_cast<uint8_t>(value >> (8 * b));
}
void PutI32(uint8_t* out, int32_t value) { PutU32(out, static_cast<uint32_t>(value)); }
void PutF32(uint8_t* out, float value) { PutU32(out, std::bit_cast<uint32_t>(value)); }

uint32_t GetU32(const uint8_t* in) {
    uint32_t value = 0;
    for (int b = 0; b < 4; ++b) value |= static_cast<uint32_t>(in[b]) << (8 * b);
    return value;
}
int32_t GetI32(const uint8_t* in) { return static_cast<int32_t>(GetU32(in)); }
float GetF32(const uint8_t* in) { return std::bit_cast<float>(GetU32(in)); }

// The loader refuses non-finite values, so a track holding one (typed into the Tracks tab) is
// not written: the file could never be loaded back.
bool FitsInAFile(const CameraTrack& track) {
    for (const auto& node : track.nodes) {
        const float values[] = {node->position.x,    node->position.y,    node->position.z,    node->orientation.x,
                                node->orientation.y, node->orientation.z, node->orientation.w, node->fov,
                                node->time,          node->gameSpeed};
        for (float v : values)
            if (!std::isfinite(v)) return false;
    }
    return track.nodes.size() <= static_cast<size_t>(kMaxTrackFileNodes);
}

// Reads and checks the whole file before anything is built into the player. Nodes are held
// only as records actually arrive, so a claimed count alone never costs memory. Records are read
// a block at a time: one library call per record made loading a long track slow.
std::unique_ptr<CameraTrack> ReadTrack(std::FILE* file, const std::string& name) {
    uint8_t header[kHeaderBytes];
    if (std::fread(header, 1, kHeaderBytes, file) != kHeaderBytes) return nullptr;
    const int32_t count = GetI32(header);
    const int32_t mode = GetI32(header + 4);
    if (count < 0 || count > kMaxTrackFileNodes || (mode != kUnboundMode && !IsCameraMode(mode))) return nullptr;

    auto track = std::make_unique<CameraTrack>();
    track->name = name;
    track->mode = mode;
    int32_t highestNumber = 0;
    constexpr int32_t kBlockRecords = 256;
    std::vector<uint8_t> block(kRecordBytes * kBlockRecords);
    for (int32_t done = 0; done < count;) {
        const int32_t records = count - done < kBlockRecords ? count - done : kBlockRecords;
        const size_t bytes = kRecordBytes * static_cast<size_t>(records);
        if (std::fread(block.data(), 1, bytes, file) != bytes) return nullptr;
        for (const uint8_t* record = block.data(); record < block.data() + bytes; record += kRecordBytes) {
            for (size_t offset = 4; offset < 44; offset += 4) {
                if (!std::isfinite(GetF32(record + offset))) return nullptr;
            }
            auto node = std::make_unique<CameraNode>();
            node->number = GetI32(record);
            node->position = {GetF32(record + 4), GetF32(record + 8), GetF32(record + 12)};
            node->orientation = {GetF32(record + 16), GetF32(record + 20), GetF32(record + 24), GetF32(record + 28)};
            node->fov = GetF32(record + 32);
            node->time = GetF32(record + 36);
            node->gameSpeed = GetF32(record + 40);
            if (node->number > highestNumber) highestNumber = node->number;
            track->nodes.push_back(std::move(node));
        }
        done += records;
    }
    // Trailing bytes mean the count does not describe this file.
    uint8_t extra;
    if (std::fread(&extra, 1, 1, file) != 0 || std::ferror(file)) return nullptr;
    // Nodes added later are numbered after the loaded ones rather than from 1 again.
    track->nodeCounter = highestNumber;
    return track;
}

}  // namespace

std::vector<uint8_t> EncodeTrack(const CameraTrack& track) {
    std::vector<uint8_t> bytes(kHeaderBytes + kRecordBytes * track.nodes.size(), 0);
    PutI32(&bytes[0], static_cast<int32_t>(track.nodes.size()));
    PutI32(&bytes[4], track.mode);
    uint8_t* record = bytes.data() + kHeaderBytes;
    for (const auto& node : track.nodes) {
        PutI32(record + 0, node->number);
        PutF32(record + 4, node->position.x);
        PutF32(record + 8, node->position.y);
        PutF32(record + 12, node->position.z);
        PutF32(record + 16, node->orientation.x);
        PutF32(record + 20, node->orientation.y);
        PutF32(record + 24, node->orientation.z);
        PutF32(record + 28, node->orientation.w);
        PutF32(record + 32, node->fov);
        PutF32(record + 36, node->time);
        PutF32(record + 40, node->gameSpeed);
        // Bytes 44..47 are reserved and stay zero.
        record += kRecordBytes;
    }
    return bytes;
}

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
