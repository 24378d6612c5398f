#include "app/startup.h"

#include <cstring>

#include "app/tool_state.h"
#include "host/host_game.h"
#include "host/input_types.h"
#include "platform/log.h"
#include "settings/settings_file.h"
#include "settings/tool_settings.h"
#include "tracks/track_autosave.h"

namespace pexaro {

uint32_t HostEntryPoint(const uint8_t* imageBase) {
    uint32_t peOffset = 0;
    std::memcpy(&peOffset, imageBase + 0x3C, 4);
    uint32_t entryPoint = 0;
    std::memcpy(&entryPoint, imageBase + peOffset + 0x28, 4);
    return entryPoint;
}

const GameBuild* CheckHostBuild(const uint8_t* imageBase) {
    const uint32_t entryPoint = HostEntryPoint(imageBase);
    const GameBuild* build = FindGameBuild(entryPoint);
    if (build) {
        Log("%s: host entry point 0x%X, supported build %s", kToolTitle, static_cast<unsigned>(entryPoint),
            build->name);
    } else {
        Log("%s: host entry point 0x%X, not a supported build: the tool stays off", kToolTitle,
            static_cast<unsigned>(entryPoint));
    }
    return build;
}

bool PatchHudOperand(const StartupServices& s, const uint8_t& hudVisible) {
    // The operand is an absolute 32-bit address inside the host's code; only the low 32 bits of
    // our address matter there, which is all a 32-bit process has.
    const auto address = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&hudVisible));
    uint8_t bytes[4];
    std::memcpy(bytes, &address, 4);
    return s.writeHostCode(host.hudFlagOperand, bytes, 4);
}

namespace {

bool LogHookStep(const char* step, hook::Status status) {
    Log("start-up: %s: %s", step, hook::StatusText(status));
    return status == hook::Status::Ok;
}

}  // namespace

bool RunStartupWorker(ToolState& tool, const StartupServices& s) {
    const SettingsFile& settingsFile = tool.settingsFile;
    LoadToolSettings(settingsFile, tool.toolSettings, tool.hotkeys, tool.unknownHotkeyNames);
    Log("start-up: settings read from %s", settingsFile.path.empty() ? "(no path)" : settingsFile.path.c_str());
    // Before any hook: the frames that show the offer start only once the hooks are in place.
    FindTracksToRestore(tool.trackAutosave);

    // The pointer used is the one read before the last sleep: hooks come one to two seconds
    // after the host first stores its device, never sooner than one second after start.
    void* device = nullptr;
    do {
        device = *host.device;
        s.sleepMs(1000);
    } while (device == nullptr);

    Log("start-up: Direct3D device found");

    void** vtable = *static_cast<void***>(device);
    bool ok = LogHookStep("hooking kit", s.initializeHooks());
    ok = LogHookStep("hook Reset", s.createHook(vtable[kResetSlot], s.resetDetour, s.resetTrampoline)) && ok;
    ok =
        LogHookStep("hook EndScene", s.createHook(vtable[kEndSceneSlot], s.endSceneDetour, s.endSceneTrampoline)) && ok;
    ok = LogHookStep("hook camera update",
                     s.createHook(host.cameraUpdate, s.cameraUpdateDetour, s.cameraUpdateTrampoline)) &&
         ok;
    ok = LogHookStep("hooks enabled", s.enableAllHooks()) && ok;

    const bool patched = PatchHudOperand(s, tool.hudVisible);
    Log("start-up: HUD flag: %s", patched ? "ok" : "could not write the host's code");
    ok = patched && ok;
    Log("start-up: %s", ok ? "done" : "done with failures: the camera may not work");
    return ok;
}

bool RunStartupWorkerSafely(ToolState& tool, const StartupServices& s) noexcept {
    try {
        return RunStartupWorker(tool, s);
    } catch (...) {
        Log("start-up: stopped by an error (out of memory?); the game goes on without the tool");
        return false;
    }
}

}  // namespace pexaro
