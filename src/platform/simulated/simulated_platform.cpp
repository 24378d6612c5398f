#include "platform/simulated/simulated_platform.h"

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

bool MakeDirectory(const char* toolPath) {
    State().madeDirectories.emplace_back(toolPath);
    if (State().failMakeDirectory) return false;
    std::error_code ec;
    return std::filesystem::create_directory(NativePath(toolPath), ec);
}

std::vector<std::string> ListFolder(const char* toolPath) {
    std::vector<std::string> names;
    std::error_code ec;
    std::filesystem::directory_iterator it(NativePath(toolPath), ec), end;
    for (; !ec && it != end; it.increment(ec)) names.push_back(it->path().filename().string());
    return names;
}

bool MoveFileOver(const char* fromPath, const char* toPath) {
    if (State().failMoveFileOver) return false;
    return std::rename(NativePath(fromPath).c_str(), NativePath(toPath).c_str()) == 0;
}

bool RemoveFile(const char* toolPath) { return std::remove(NativePath(toolPath).c_str()) == 0; }

uint64_t MonotonicMs() { return State().nowMs; }

bool RunInBackground(std::function<void()> job) {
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

void InstallWindowProc(void* window, WindowMessageHandler handler) {
    State().installedHandler = handler;
    ++State().installWndProcCalls;
    State().installedWindow = window;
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
void OverlayBackendsRender() { ++State().backendsRenderCalls; }
void OverlayBackendsShutdown() { ++State().backendsShutdownCalls; }

intptr_t OverlayWndProcHandler(void* window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    ++State().overlayHandlerCalls;
    return State().overlayHandler ? State().overlayHandler(window, message, wParam, lParam) : 0;
}

}  // namespace pexaro::platform
