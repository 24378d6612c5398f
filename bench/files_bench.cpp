// Cost of the file work a player waits for: reading a settings file of the largest size still
// accepted, and saving and loading a track of the largest node count a file may hold.
#include <cstdio>
#include <string>

#include "bench_cases.h"
#include "camera/free_camera.h"
#include "host/input_types.h"
#include "platform/simulated/simulated_platform.h"
#include "settings/settings_file.h"
#include "tracks/track_files.h"
#include "tracks/track_player.h"

namespace pexaro::bench {
namespace {

// Beside the simulated module, where the product looks for its settings file.
constexpr const char* kBigSettings = "big.ini";

// Sections of plausible keys, repeated until the file is exactly at the size limit.
void WriteBigSettingsFile() {
    std::string text;
    for (int section = 0; text.size() < kSettingsFileMaxBytes; ++section) {
        text += "[SECTION_" + std::to_string(section) + "]\r\n";
        for (int key = 0; key < 20; ++key) {
            text += "MoveSpeed" + std::to_string(key) + " = " + std::to_string(section * 0.25 + key) + "\r\n";
        }
        text += "; a comment line\r\n\r\n";
    }
    text.resize(kSettingsFileMaxBytes);
    std::FILE* file = std::fopen((std::string("scripts/") + kBigSettings).c_str(), "wb");
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
}

void PrepareLongTrack() {
    ResetTool();
    (void)platform::MakeDirectory("scripts\\Pexaro");
    (void)platform::MakeDirectory(kTracksFolder);
    tool.cameraState.enabled = true;
    tool.cameraState.freeCamera.Reset(tool.cameraState.mode, tool.cameraState.gameCameraWorld);
    for (int32_t i = 0; i < kMaxTrackFileNodes; ++i) {
        tool.cameraState.freeCamera.Move(1.0f, 0.5f, tool.cameraState.mode);
        tool.cameraState.freeCamera.Rotate(0.5f, 0.25f, true, tool.toolSettings.rotationSpeed);
        tool.trackDocument.tracks.addNode(tool.cameraState);
    }
}

const bool registered = [] {
    AddBenchCase({.name = "files/settings file, 1 MiB",
                  .prepare =
                      [] {
                          ResetTool();
                          platform::Sim().modulePath = "scripts\\HalvexPexaro.asi";
                          WriteBigSettingsFile();
                      },
                  .call = [] { tool.settingsFile.Open(kBigSettings); },
                  // The product opens its settings once, into an empty record.
                  .beforeCall = [] { tool.settingsFile = SettingsFile{}; },
                  .finish = ResetTool,
                  .warmupCalls = 1,
                  .countedCalls = 2});
    AddBenchCase({.name = "files/save a 100000-node track",
                  .prepare = PrepareLongTrack,
                  .call = [] { (void)saveCurrentTrack(tool.trackDocument.tracks, "long"); },
                  .finish = ResetTool,
                  .warmupCalls = 1,
                  .countedCalls = 2});
    AddBenchCase({.name = "files/load a 100000-node track",
                  .prepare =
                      [] {
                          PrepareLongTrack();
                          (void)saveCurrentTrack(tool.trackDocument.tracks, "long");
                          listTrackFiles(tool.overlayState.dialogs);
                          tool.overlayState.dialogs.selectedFileIndex = 0;
                      },
                  .call = [] { (void)LoadSelectedTrackFile(tool.overlayState.dialogs, tool.trackDocument); },
                  // The loaded copy goes again, so every call starts from the same player.
                  .beforeCall =
                      [] {
                          if (tool.trackDocument.tracks.tracks.size() > 1) tool.trackDocument.tracks.tracks.pop_back();
                      },
                  .finish = ResetTool,
                  .warmupCalls = 1,
                  .countedCalls = 2});
    return true;
}();

}  // namespace
}  // namespace pexaro::bench
