#include "tracks/track_codec.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "camera/camera_modes.h"
#include "tracks/track_files.h"

namespace pexaro {

namespace {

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

}  // namespace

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

std::vector<uint8_t> EncodeTrack(const CameraTrack& track) {
    std::vector<uint8_t> bytes(kTrackHeaderBytes + kTrackRecordBytes * track.nodes.size(), 0);
    PutI32(&bytes[0], static_cast<int32_t>(track.nodes.size()));
    PutI32(&bytes[4], track.mode);
    uint8_t* record = bytes.data() + kTrackHeaderBytes;
    size_t index = 0;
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
        PutU32(record + 44, MotionWord(node->ease, track.motion, index++));
        record += kTrackRecordBytes;
    }
    return bytes;
}

std::unique_ptr<CameraTrack> DecodeTrack(const TrackByteReader& read, const std::string& name,
                                         std::string* motionProblem) {
    uint8_t header[kTrackHeaderBytes];
    if (read(header, kTrackHeaderBytes) != kTrackHeaderBytes) return nullptr;
    const int32_t count = GetI32(header);
    const int32_t mode = GetI32(header + 4);
    if (count < 0 || count > kMaxTrackFileNodes || !IsTrackMode(mode)) return nullptr;

    auto track = std::make_unique<CameraTrack>();
    track->name = name;
    CutTrackName(track->name);
    track->mode = mode;
    int32_t highestNumber = 0;
    // Records are read a block at a time: one read per record made loading a long track slow.
    constexpr int32_t kBlockRecords = 256;
    std::vector<uint8_t> block(kTrackRecordBytes * kBlockRecords);
    for (int32_t done = 0; done < count;) {
        const int32_t records = count - done < kBlockRecords ? count - done : kBlockRecords;
        const size_t bytes = kTrackRecordBytes * static_cast<size_t>(records);
        if (read(block.data(), bytes) != bytes) return nullptr;
        for (const uint8_t* record = block.data(); record < block.data() + bytes; record += kTrackRecordBytes) {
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
            std::string problem;
            const size_t index = track->nodes.size();
            if (!ReadMotionWord(GetU32(record + 44), index, node->ease, track->motion, problem)) {
                if (motionProblem) *motionProblem = "node " + std::to_string(index + 1) + ": " + problem;
                return nullptr;
            }
            if (node->number > highestNumber) highestNumber = node->number;
            track->nodes.push_back(std::move(node));
        }
        done += records;
    }
    // Trailing bytes mean the count does not describe these bytes.
    uint8_t extra;
    if (read(&extra, 1) != 0) return nullptr;
    // Nodes added later are numbered after the loaded ones rather than from 1 again.
    track->nodeCounter = highestNumber;
    return track;
}

std::unique_ptr<CameraTrack> DecodeTrack(std::span<const uint8_t> bytes, const std::string& name,
                                         std::string* motionProblem) {
    size_t at = 0;
    return DecodeTrack(
        [&](uint8_t* out, size_t size) {
            const size_t n = std::min(size, bytes.size() - at);
            if (n > 0) std::memcpy(out, bytes.data() + at, n);
            at += n;
            return n;
        },
        name, motionProblem);
}

}  // namespace pexaro
