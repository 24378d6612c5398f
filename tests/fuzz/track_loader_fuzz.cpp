// Arbitrary bytes as a track file. The decoder, on the bytes in memory, must accept exactly the
// well-formed files and reproduce them, refuse everything else, and a decoded track must play
// with a usable orientation. The whole way through a file in a private Tracks folder (the LOAD
// dialog's loader, the track list, SAVE) costs a thousand times more per input, so it runs for
// the first input of a run (a reproduced crash input takes both ways) and every 1024th after.
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "app/camera_update.h"
#include "app/tool_state.h"
#include "camera/free_camera.h"
#include "host/host_game.h"
#include "host/input_types.h"
#include "platform/platform.h"
#include "tracks/track_codec.h"
#include "tracks/track_files.h"
#include "tracks/track_motion.h"
#include "tracks/track_player.h"
#include "ui/track_dialogs.h"

namespace {

using namespace pexaro;

void Check(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "track loader invariant broken: %s\n", what);
    std::abort();
}

uint32_t Le32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

std::string scratchFolder;

// The loader works relative to the current folder, so each input runs inside a scratch
// folder; the fuzzer's own folder is restored afterwards because its corpus paths may be
// relative.
const std::string& ScratchFolder() {
    static const bool ready = [] {
        char pattern[] = "/tmp/pexaro-track-fuzz-XXXXXX";
        if (!mkdtemp(pattern)) return false;
        scratchFolder = pattern;
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(scratchFolder, ignored);
        });
        std::error_code error;
        std::filesystem::create_directories(scratchFolder + "/scripts/Pexaro/Tracks", error);
        return !error;
    }();
    Check(ready, "scratch folder");
    return scratchFolder;
}

bool WriteFile(const char* toolPath, const uint8_t* data, size_t size) {
    std::FILE* file = std::fopen(platform::NativePath(toolPath).c_str(), "wb");
    if (!file) return false;
    const bool written = std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && written;
}

std::vector<uint8_t> ReadFile(const char* toolPath) {
    std::vector<uint8_t> bytes;
    std::FILE* file = std::fopen(platform::NativePath(toolPath).c_str(), "rb");
    if (!file) return bytes;
    uint8_t buffer[4096];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.insert(bytes.end(), buffer, buffer + got);
    std::fclose(file);
    return bytes;
}

// The format, checked independently of the loader.
bool WellFormed(const uint8_t* data, size_t size) {
    if (size < 8) return false;
    const int32_t count = static_cast<int32_t>(Le32(data));
    const int32_t mode = static_cast<int32_t>(Le32(data + 4));
    if (count < 0 || count > kMaxTrackFileNodes || mode < -1 || mode > 2) return false;
    if (size != 8 + 48 * static_cast<size_t>(count)) return false;
    for (int32_t k = 0; k < count; ++k)
        for (size_t offset = 4; offset < 44; offset += 4)
            if (!std::isfinite(std::bit_cast<float>(Le32(data + 8 + 48 * k + offset)))) return false;
    // Bytes 44-47 are the node's motion word: its own reader says which words this version knows.
    for (int32_t k = 0; k < count; ++k) {
        NodeEase ease;
        TrackMotion motion;
        std::string problem;
        if (!ReadMotionWord(Le32(data + 8 + 48 * k + 44), static_cast<size_t>(k), ease, motion, problem)) return false;
    }
    return true;
}

ToolState& FreshTools() {
    static float frameTime = 0.0f;
    static float gameSpeed = 1.0f;
    host = HostGame{};
    host.frameTime = &frameTime;
    host.gameSpeed = &gameSpeed;
    frameTime = 0.0f;
    ResetToolState();
    return Tool();
}

// The track holds exactly the input's header and records.
void CheckTrack(const CameraTrack& track, const uint8_t* data) {
    const size_t count = Le32(data);
    Check(track.mode == static_cast<int32_t>(Le32(data + 4)), "mode");
    Check(track.nodes.size() == count, "node count");
    int32_t highest = 0;
    for (size_t k = 0; k < count; ++k) {
        const uint8_t* record = data + 8 + 48 * k;
        const CameraNode& node = *track.nodes[k];
        const float fields[10] = {node.position.x,    node.position.y,    node.position.z,    node.orientation.x,
                                  node.orientation.y, node.orientation.z, node.orientation.w, node.fov,
                                  node.time,          node.gameSpeed};
        Check(node.number == static_cast<int32_t>(Le32(record)), "number");
        for (int f = 0; f < 10; ++f) Check(std::bit_cast<uint32_t>(fields[f]) == Le32(record + 4 + 4 * f), "value");
        Check(node.startTime == 0.0f && node.label[0] == '\0', "fresh node");
        highest = std::max(highest, node.number);
    }
    Check(track.nodeCounter == highest, "numbering continues after the highest number");
}

// What writing the decoded track gives back.
std::vector<uint8_t> AsWritten(const uint8_t* data, size_t size) {
    // Every byte, the motion words included: a word the reader takes is written back as it was.
    return std::vector<uint8_t>(data, data + size);
}

// Whatever the stored orientations, playback of the current track hands out a finite rotation.
void CheckPlayback(ToolState& tool) {
    tool.cameraState.enabled = true;
    tool.trackDocument.tracks.play(tool.cameraState);
    for (int frame = 0; tool.trackDocument.tracks.playing && frame < 16; ++frame) {
        *host.frameTime = 0.37f * static_cast<float>(frame);
        StepPlayback(tool);
        const Quaternion& q = tool.trackDocument.tracks.trackCamera.orientation;
        Check(std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w), "orientation");
        Check(q.x != 0.0f || q.y != 0.0f || q.z != 0.0f || q.w != 0.0f, "orientation is not zero");
    }
}

void DecodeInput(const uint8_t* data, size_t size) {
    std::unique_ptr<CameraTrack> track = DecodeTrack(std::span(data, size), "input");
    Check((track != nullptr) == WellFormed(data, size), "decodes exactly the well-formed files");
    if (!track) return;
    Check(track->name == "input", "name");
    CheckTrack(*track, data);
    Check(EncodeTrack(*track) == AsWritten(data, size), "round trip");
    ToolState& tool = FreshTools();
    tool.trackDocument.tracks.tracks[0] = std::move(track);
    CheckPlayback(tool);
}

void LoadInputFile(const uint8_t* data, size_t size) {
    Check(WriteFile("scripts\\Pexaro\\Tracks\\input.bin", data, size), "input written");
    ToolState& tool = FreshTools();
    tool.overlayState.dialogs.trackFileNames = {"input.bin"};
    tool.overlayState.dialogs.selectedFileIndex = 0;

    const bool loaded = LoadSelectedTrackFile(tool.overlayState.dialogs, tool.trackDocument) == nullptr;
    Check(loaded == WellFormed(data, size), "loads exactly the well-formed files");
    if (!loaded) {
        Check(tool.trackDocument.tracks.tracks.size() == 1 && tool.trackDocument.tracks.currentTrack == 0,
              "refusal leaves the list alone");
        Check(tool.trackDocument.tracks.tracks[0]->nodes.empty() &&
                  tool.trackDocument.tracks.tracks[0]->name == "Track 0",
              "first track intact");
        return;
    }
    Check(tool.trackDocument.tracks.tracks.size() == 2 && tool.trackDocument.tracks.currentTrack == 1,
          "loaded track is current");
    Check(tool.trackDocument.tracks.tracks[1]->name == "input.bin", "name");
    CheckTrack(*tool.trackDocument.tracks.tracks[1], data);
    Check(saveCurrentTrack(tool.trackDocument.tracks, "output") == nullptr, "saves");
    Check(ReadFile("scripts\\Pexaro\\Tracks\\output.bin") == AsWritten(data, size), "saved again");
    CheckPlayback(tool);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    DecodeInput(data, size);
    static uint32_t inputs = 0;
    if (inputs++ % 1024 == 0) {
        const std::filesystem::path home = std::filesystem::current_path();
        std::filesystem::current_path(ScratchFolder());
        LoadInputFile(data, size);
        std::filesystem::current_path(home);
    }
    return 0;
}
