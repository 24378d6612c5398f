#include "platform/simulated/simulated_platform.h"

#include "platform/text_encoding.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace pexaro::platform {

namespace {
SimState& State() {
    static SimState state;
    return state;
}

// Every path takes the Windows side's round trip through UTF-16 before it reaches the file
// system, so a name Windows could not be given fails here too.
std::string SimPath(const char* toolPath) {
    std::u16string wide;
    std::string utf8;
    if (!toolPath || !Utf8ToUtf16(toolPath, wide) || !Utf16ToUtf8(wide, utf8) || utf8.empty()) return {};
    return NativePath(utf8);
}
}  // namespace

SimState& Sim() { return State(); }
void ResetSim() { State() = SimState{}; }

void SetToolModule(void* module) { State().toolModule = module; }

std::string ModuleFilePath() { return State().modulePath.substr(0, 259); }

CursorPoint GetCursor() {
    ++State().getCursorCalls;
    return State().cursor;
}

void SetCursor(int32_t x, int32_t y) {
    State().setCursorCalls.push_back({x, y});
    State().cursor = {x, y};
}

bool PollGamepad(PadState* out) {
    ++State().pollGamepadCalls;
    if (!State().padConnected) return false;
    *out = State().pad;
    return true;
}

void WriteLogLine(const char* line) { State().logLines.emplace_back(line); }

void ShowErrorBox(const char* text, const char* caption) { State().errorBoxes.emplace_back(text, caption); }

void OpenLink(const char* url) { State().openedLinks.emplace_back(url); }

std::string NativePath(const std::string& toolPath) {
    std::string path = toolPath;
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

MakeDirectoryResult MakeDirectory(const char* toolPath) {
    State().madeDirectories.emplace_back(toolPath);
    if (State().failMakeDirectory) return MakeDirectoryResult::Failed;
    const std::string path = SimPath(toolPath);
    if (path.empty()) return MakeDirectoryResult::Failed;
    std::error_code ec;
    if (std::filesystem::create_directory(path, ec)) return MakeDirectoryResult::Made;
    // Windows reports a file of that name as "already exists" too.
    return std::filesystem::exists(path, ec) ? MakeDirectoryResult::Existed : MakeDirectoryResult::Failed;
}

std::vector<std::string> ListFolder(const char* toolPath) {
    std::vector<std::string> names;
    const std::string path = SimPath(toolPath);
    if (path.empty()) return names;
    std::error_code ec;
    std::filesystem::directory_iterator it(path, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        // A name that is not UTF-8 stands for one Windows could not turn into UTF-8 either.
        std::string name = it->path().filename().string();
        std::u16string wide;
        if (Utf8ToUtf16(name, wide)) names.push_back(std::move(name));
    }
    return names;
}

bool MoveFileOver(const char* fromPath, const char* toPath) {
    if (State().failMoveFileOver) return false;
    const std::string from = SimPath(fromPath), to = SimPath(toPath);
    return !from.empty() && !to.empty() && std::rename(from.c_str(), to.c_str()) == 0;
}

std::FILE* OpenFileStream(const char* toolPath, const char* mode) {
    const std::string path = SimPath(toolPath);
    return path.empty() || !mode ? nullptr : std::fopen(path.c_str(), mode);
}

bool RemoveFile(const char* toolPath) {
    const std::string path = SimPath(toolPath);
    return !path.empty() && std::remove(path.c_str()) == 0;
}

uint64_t MonotonicMs() { return State().nowMs; }

bool RunInBackground(std::function<void()> job) {
    if (State().failRunInBackground) return false;
    State().backgroundJobs.push_back(std::move(job));
    return true;
}

int RunBackgroundJobs() {
    int ran = 0;
    while (!State().backgroundJobs.empty()) {
        std::function<void()> job = std::move(State().backgroundJobs.front());
        State().backgroundJobs.erase(State().backgroundJobs.begin());
        job();
        ++ran;
    }
    return ran;
}

std::span<const uint8_t> LoadResourceBytes(int id) {
    auto it = State().resources.find(id);
    if (it == State().resources.end()) return {};
    return {it->second.data(), it->second.size()};
}

WindowRect GetWindowRectangle(void*) { return State().windowRect; }

bool InstallWindowProc(void* window, WindowMessageHandler handler) {
    ++State().installWndProcCalls;
    if (State().failInstallWindowProc) return false;
    State().installedHandler = handler;
    State().installedWindow = window;
    return true;
}

intptr_t CallPreviousWindowProc(void* window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    State().previousProcMessages.push_back({window, message, wParam, lParam});
    return State().previousProcResult;
}

bool OverlayBackendsInit(void*, void* device) {
    ++State().backendsInitCalls;
    State().backendsDevice = device;
    return true;
}
void OverlayBackendsNewFrame() { ++State().backendsNewFrameCalls; }
void OverlayBackendsRender() {
    ++State().backendsRenderCalls;
    State().deviceObjectsHeld = true;  // the renderer's buffers, made on its first draw
}
void OverlayRenderDrawData(ImDrawData* data) {
    ++State().renderDrawDataCalls;
    State().renderedDrawData = data;
    State().deviceObjectsHeld = true;
}
void OverlayReleaseDeviceObjects() {
    ++State().releaseDeviceObjectsCalls;
    State().deviceObjectsHeld = false;
}
bool OverlayDeviceReady(void*) { return State().deviceReady; }
void OverlayBackendsShutdown() {
    ++State().backendsShutdownCalls;
    State().deviceObjectsHeld = false;
}

intptr_t OverlayWndProcHandler(void* window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    ++State().overlayHandlerCalls;
    return State().overlayHandler ? State().overlayHandler(window, message, wParam, lParam) : 0;
}

DeviceFrame ReadDeviceFrame(void*) {
    ++State().readDeviceFrameCalls;
    return State().deviceFrame;
}

}  // namespace pexaro::platform
