// The simulated operating system behind platform.h for native builds. Tests script it through
// Sim() and read back what the tool called. Files and folders are real, relative to the
// current directory, with backslashes mapped to '/'.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace pexaro::platform {

struct SimMessage {
    void* window;
    uint32_t message;
    uintptr_t wParam;
    intptr_t lParam;
};

struct SimState {
    std::string modulePath = "C:\\Games\\Host\\scripts\\HalvexPexaro.asi";
    void* toolModule = nullptr;

    CursorPoint cursor;
    int getCursorCalls = 0;
    std::vector<CursorPoint> setCursorCalls;

    bool padConnected = false;
    PadState pad;
    int pollGamepadCalls = 0;

    std::vector<std::pair<std::string, std::string>> errorBoxes;  // (text, caption)
    std::vector<std::string> openedLinks;
    std::vector<std::string> logLines;  // every line the tool logged, in order
    // The clipboard's text; unset when it holds no text. `clipboardBroken` makes both calls fail.
    std::optional<std::string> clipboard;
    bool clipboardBroken = false;
    std::map<int, std::vector<uint8_t>> resources;
    bool failMakeDirectory = false;
    bool failWriteIniValue = false;            // WriteIniValue fails without touching the file
    bool failRunInBackground = false;          // the job is dropped, as when the thread cannot start
    bool failInstallWindowProc = false;        // the window keeps its own procedure
    std::vector<std::string> madeDirectories;  // every MakeDirectory call, as given
    // MoveFileOver fails without touching either file: a writer stopped after its temporary
    // file was complete and before the replace.
    bool failMoveFileOver = false;

    uint64_t nowMs = 0;  // what MonotonicMs returns
    // Jobs handed to the background thread, waiting for RunBackgroundJobs; the tests decide when
    // the "thread" runs, so every run is the same.
    std::vector<std::function<void()>> backgroundJobs;

    WindowRect windowRect;
    int installWndProcCalls = 0;
    void* installedWindow = nullptr;
    WindowMessageHandler installedHandler = nullptr;
    // The host's own window procedure; records every message it receives.
    std::vector<SimMessage> previousProcMessages;
    intptr_t previousProcResult = 0;

    int backendsInitCalls = 0;
    int backendsNewFrameCalls = 0;
    int backendsRenderCalls = 0;
    int renderDrawDataCalls = 0;                   // OverlayRenderDrawData, the lists drawn alone
    const ImDrawData* renderedDrawData = nullptr;  // what the last of those drew
    int backendsShutdownCalls = 0;
    int releaseDeviceObjectsCalls = 0;
    // Whether the renderer holds objects in the device's default pool: from its first draw until
    // they are released or the backends shut down. A real Reset fails while it does.
    bool deviceObjectsHeld = false;
    bool deviceReady = true;  // what TestCooperativeLevel would say (false: lost, or a Reset failed)
    void* backendsDevice = nullptr;
    // The overlay's message handler; by default it takes nothing.
    std::function<intptr_t(void*, uint32_t, uintptr_t, intptr_t)> overlayHandler;
    int overlayHandlerCalls = 0;

    // What ReadDeviceFrame gives: no projection and no size until a test sets them.
    DeviceFrame deviceFrame;
    int readDeviceFrameCalls = 0;
};

SimState& Sim();
void ResetSim();
// Runs the waiting background jobs in order, and those they hand on; returns how many ran.
int RunBackgroundJobs();

}  // namespace pexaro::platform
