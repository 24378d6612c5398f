// The seam's Windows side: each function is one or two calls of the real API.
// windows.h first: the other Windows headers rely on it.
#include <windows.h>
// clang-format off
#include <shellapi.h>
#include <xinput.h>
// clang-format on

#include <cstring>
#include <deque>
#include <utility>

#include "platform/log.h"
#include "platform/platform.h"

namespace pexaro::platform {

namespace {
WNDPROC previousWndProc = nullptr;
WindowMessageHandler messageHandler = nullptr;

// No exception may leave a window procedure.
LRESULT CALLBACK ToolWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    try {
        return messageHandler(window, message, wParam, lParam);
    } catch (...) {
        return CallWindowProcW(previousWndProc, window, message, wParam, lParam);
    }
}
HMODULE moduleHandle = nullptr;

HMODULE ToolModule() {
    if (moduleHandle) return moduleHandle;
    HMODULE module = nullptr;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCSTR>(&ToolModule), &module);
    return module;
}
}  // namespace

void SetToolModule(void* module) { moduleHandle = static_cast<HMODULE>(module); }

std::string ModuleFilePath() {
    char buffer[260] = {};
    DWORD length = GetModuleFileNameA(ToolModule(), buffer, sizeof buffer);
    return std::string(buffer, length < sizeof buffer ? length : sizeof buffer - 1);
}

void WriteIniValue(const char* section, const char* key, const char* value, const char* path) {
    WritePrivateProfileStringA(section, key, value, path);
}

CursorPoint GetCursor() {
    POINT p{};
    GetCursorPos(&p);
    return {static_cast<int32_t>(p.x), static_cast<int32_t>(p.y)};
}

void SetCursor(int32_t x, int32_t y) { SetCursorPos(x, y); }

// XInput is looked up at run time: which of its DLLs a machine has depends on the Windows
// version and the DirectX runtime, and a missing one must not keep the plug-in from loading.
using XInputGetStateFn = DWORD(WINAPI*)(DWORD, XINPUT_STATE*);

XInputGetStateFn FindXInput() {
    for (const char* name : {"xinput1_4.dll", "xinput1_3.dll", "xinput9_1_0.dll", "xinput1_2.dll", "xinput1_1.dll"}) {
        if (HMODULE module = LoadLibraryA(name)) {
            if (auto fn = reinterpret_cast<XInputGetStateFn>(
                    reinterpret_cast<void*>(GetProcAddress(module, "XInputGetState"))))
                return fn;
            FreeLibrary(module);
        }
    }
    return nullptr;
}

bool PollGamepad(PadState* out) {
    static const XInputGetStateFn getState = FindXInput();
    XINPUT_STATE state{};
    if (!getState || getState(0, &state) != ERROR_SUCCESS) return false;
    out->dwPacketNumber = state.dwPacketNumber;
    out->Gamepad.wButtons = state.Gamepad.wButtons;
    out->Gamepad.bLeftTrigger = state.Gamepad.bLeftTrigger;
    out->Gamepad.bRightTrigger = state.Gamepad.bRightTrigger;
    out->Gamepad.sThumbLX = state.Gamepad.sThumbLX;
    out->Gamepad.sThumbLY = state.Gamepad.sThumbLY;
    out->Gamepad.sThumbRX = state.Gamepad.sThumbRX;
    out->Gamepad.sThumbRY = state.Gamepad.sThumbRY;
    return true;
}

void WriteLogLine(const char* line) {
    static SRWLOCK lock = SRWLOCK_INIT;
    static bool started = false;
    AcquireSRWLockExclusive(&lock);
    // The log may come before the overlay has made the tool's folder.
    CreateDirectoryA("scripts\\Pexaro", nullptr);
    AppendLogLine(kLogFile, kPreviousLogFile, line, !started);
    started = true;
    ReleaseSRWLockExclusive(&lock);
    OutputDebugStringA((std::string("Pexaro: ") + line + "\n").c_str());
}

void ShowErrorBox(const char* text, const char* caption) { MessageBoxA(nullptr, text, caption, MB_ICONERROR); }

void OpenLink(const char* url) {
    wchar_t wide[512] = {};
    if (MultiByteToWideChar(CP_UTF8, 0, url, -1, wide, 512) == 0) return;
    // The default verb: whatever handler is registered for the link decides what opening means.
    ShellExecuteW(nullptr, nullptr, wide, nullptr, nullptr, SW_SHOW);
}

std::string NativePath(const std::string& toolPath) { return toolPath; }

bool MakeDirectory(const char* toolPath) { return CreateDirectoryA(toolPath, nullptr) != 0; }

std::vector<std::string> ListFolder(const char* toolPath) {
    std::vector<std::string> names;
    std::string pattern = std::string(toolPath) + "\\*";
    WIN32_FIND_DATAW data;
    wchar_t widePattern[MAX_PATH] = {};
    if (MultiByteToWideChar(CP_ACP, 0, pattern.c_str(), -1, widePattern, MAX_PATH) == 0) return names;
    HANDLE find = FindFirstFileW(widePattern, &data);
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
        if (!std::wcscmp(data.cFileName, L".") || !std::wcscmp(data.cFileName, L"..")) continue;
        char narrow[MAX_PATH * 2] = {};
        BOOL lossy = FALSE;
        int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, data.cFileName, -1, narrow, sizeof narrow, nullptr,
                                    &lossy);
        if (n > 0 && !lossy) names.emplace_back(narrow);
    } while (FindNextFileW(find, &data));
    FindClose(find);
    return names;
}

bool MoveFileOver(const char* fromPath, const char* toPath) {
    return MoveFileExA(fromPath, toPath, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

bool RemoveFile(const char* toolPath) { return DeleteFileA(toolPath) != 0; }

uint64_t MonotonicMs() { return GetTickCount64(); }

namespace {

// The background thread's queue. The thread is never stopped: it waits on the condition
// variable between jobs and ends with the process.
struct BackgroundQueue {
    SRWLOCK lock = SRWLOCK_INIT;
    CONDITION_VARIABLE ready = CONDITION_VARIABLE_INIT;
    std::deque<std::function<void()>> jobs;
    bool started = false;
};

BackgroundQueue& Queue() {
    static BackgroundQueue queue;
    return queue;
}

DWORD WINAPI BackgroundThread(void*) {
    BackgroundQueue& q = Queue();
    for (;;) {
        AcquireSRWLockExclusive(&q.lock);
        while (q.jobs.empty()) SleepConditionVariableSRW(&q.ready, &q.lock, INFINITE, 0);
        std::function<void()> job = std::move(q.jobs.front());
        q.jobs.pop_front();
        ReleaseSRWLockExclusive(&q.lock);
        // Nothing may leave a thread's procedure; a job that fails has reported what it could.
        try {
            job();
        } catch (...) {
            WriteLogLine("background: a job stopped with an error (out of memory?)");
        }
    }
}

}  // namespace

bool RunInBackground(std::function<void()> job) {
    BackgroundQueue& q = Queue();
    AcquireSRWLockExclusive(&q.lock);
    bool handed = true;
    if (!q.started) {
        HANDLE thread = CreateThread(nullptr, 0, BackgroundThread, nullptr, 0, nullptr);
        q.started = thread != nullptr;
        if (thread) CloseHandle(thread);
        handed = q.started;
    }
    if (handed) {
        try {
            q.jobs.push_back(std::move(job));
            WakeConditionVariable(&q.ready);
        } catch (...) {
            handed = false;
        }
    }
    ReleaseSRWLockExclusive(&q.lock);
    return handed;
}

std::span<const uint8_t> LoadResourceBytes(int id) {
    HMODULE module = ToolModule();
    HRSRC info = FindResourceA(module, MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(10) /* RT_RCDATA */);
    if (!info) return {};
    HGLOBAL handle = LoadResource(module, info);
    DWORD size = SizeofResource(module, info);
    const void* data = handle ? LockResource(handle) : nullptr;
    if (!data || size == 0) return {};
    return {static_cast<const uint8_t*>(data), size};
}

WindowRect GetWindowRectangle(void* window) {
    RECT r{};
    GetWindowRect(static_cast<HWND>(window), &r);
    return {static_cast<int32_t>(r.left), static_cast<int32_t>(r.top), static_cast<int32_t>(r.right),
            static_cast<int32_t>(r.bottom)};
}

void InstallWindowProc(void* window, WindowMessageHandler handler) {
    messageHandler = handler;
    previousWndProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(static_cast<HWND>(window), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ToolWndProc)));
}

intptr_t CallPreviousWindowProc(void* window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    return CallWindowProcW(previousWndProc, static_cast<HWND>(window), message, wParam, lParam);
}

}  // namespace pexaro::platform
