// The seam's Windows side: each function is one or two calls of the real API.
// windows.h first: the other Windows headers rely on it.
#include <windows.h>
// clang-format off
#include <shellapi.h>
#include <xinput.h>
// clang-format on

#include <cstring>
#include <deque>
#include <string>
#include <utility>

#include "platform/log.h"
#include "platform/platform.h"
#include "platform/text_encoding.h"

namespace pexaro::platform {

namespace {

// XInput is looked up at run time: which of its DLLs a machine has depends on the Windows
// version and the DirectX runtime, and a missing one must not keep the plug-in from loading.
using XInputGetStateFn = DWORD(WINAPI*)(DWORD, XINPUT_STATE*);

// The background thread's queue. The thread is never stopped: it waits on the condition
// variable between jobs and ends with the process.
struct BackgroundQueue {
    SRWLOCK lock = SRWLOCK_INIT;
    CONDITION_VARIABLE ready = CONDITION_VARIABLE_INIT;
    std::deque<std::function<void()>> jobs;
    bool started = false;
};

// What the seam's Windows side keeps for the process, in one record; each entry point fetches it
// once (Win32()) and hands it on.
struct Win32Platform {
    HMODULE module = nullptr;  // the tool's DLL, once the entry point has named it
    WNDPROC previousWndProc = nullptr;
    WindowMessageHandler messageHandler = nullptr;
    std::atomic_flag windowProcFault;  // the first exception the window procedure swallows is logged
    bool xinputSearched = false;       // polled on the frame's thread only
    XInputGetStateFn xinputGetState = nullptr;
    SRWLOCK logLock = SRWLOCK_INIT;
    bool logStarted = false;
    BackgroundQueue background;
};

// Made on first use, from whichever thread logs first.
Win32Platform& Win32() {
    static Win32Platform record;
    return record;
}

// No exception may leave a window procedure.
LRESULT CALLBACK ToolWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Win32Platform& p = Win32();
    try {
        return p.messageHandler(window, message, wParam, lParam);
    } catch (...) {
        LogSwallowedException(p.windowProcFault, "window procedure");
        return CallWindowProcW(p.previousWndProc, window, message, wParam, lParam);
    }
}

// wchar_t is UTF-16 on Windows: the seam's conversions hand over their units as they are.
std::wstring Wide(const char* utf8) {
    std::u16string units;
    if (!utf8 || !Utf8ToUtf16(utf8, units)) return {};
    return std::wstring(units.begin(), units.end());
}

std::string Utf8(const wchar_t* wide) {
    std::string text;
    const std::u16string_view units(reinterpret_cast<const char16_t*>(wide), std::wcslen(wide));
    return Utf16ToUtf8(units, text) ? text : std::string();
}

// The one place a tool path becomes a Windows path: UTF-16, made absolute against the current
// folder and given the "\\?\" prefix, so a long path in the Tracks folder opens like a short one.
std::wstring WidePath(const char* toolPath) {
    const std::wstring relative = Wide(toolPath);
    if (relative.empty()) return {};
    const DWORD needed = GetFullPathNameW(relative.c_str(), 0, nullptr, nullptr);
    if (needed == 0) return {};
    std::wstring full(needed, L'\0');
    const DWORD length = GetFullPathNameW(relative.c_str(), needed, full.data(), nullptr);
    if (length == 0 || length >= needed) return {};
    full.resize(length);
    if (full.rfind(L"\\\\?\\", 0) == 0 || full.rfind(L"\\\\.\\", 0) == 0) return full;
    if (full.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

HMODULE ToolModule() {
    if (HMODULE module = Win32().module) return module;
    HMODULE module = nullptr;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCSTR>(&ToolModule), &module);
    return module;
}
}  // namespace

void SetToolModule(void* module) { Win32().module = static_cast<HMODULE>(module); }

std::string ModuleFilePath() {
    wchar_t buffer[260] = {};
    const DWORD length = GetModuleFileNameW(ToolModule(), buffer, 260);
    buffer[length < 260 ? length : 259] = L'\0';
    return Utf8(buffer);
}

bool WriteIniValue(const char* section, const char* key, const char* value, const char* path) {
    if (!section || !key || !value || !path) return false;
    // The path as given: the profile functions resolve a bare name in the Windows folder, and the
    // tool's own path is already absolute.
    const std::wstring widePath = Wide(path);
    if (widePath.empty()) return false;
    return WritePrivateProfileStringW(Wide(section).c_str(), Wide(key).c_str(), Wide(value).c_str(),
                                      widePath.c_str()) != 0;
}

CursorPoint GetCursor() {
    POINT p{};
    GetCursorPos(&p);
    return {static_cast<int32_t>(p.x), static_cast<int32_t>(p.y)};
}

void SetCursor(int32_t x, int32_t y) { SetCursorPos(x, y); }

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
    Win32Platform& p = Win32();
    if (!p.xinputSearched) {
        p.xinputGetState = FindXInput();
        p.xinputSearched = true;
    }
    XINPUT_STATE state{};
    if (!p.xinputGetState || p.xinputGetState(0, &state) != ERROR_SUCCESS) return false;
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
    Win32Platform& p = Win32();
    AcquireSRWLockExclusive(&p.logLock);
    // The log may come before the overlay has made the tool's folder.
    CreateDirectoryA("scripts\\Pexaro", nullptr);
    AppendLogLine(kLogFile, kPreviousLogFile, line, !p.logStarted);
    p.logStarted = true;
    ReleaseSRWLockExclusive(&p.logLock);
    OutputDebugStringA((std::string("Pexaro: ") + line + "\n").c_str());
}

void ShowErrorBox(const char* text, const char* caption) { MessageBoxA(nullptr, text, caption, MB_ICONERROR); }

void OpenLink(const char* url) {
    const std::wstring wide = Wide(url);
    if (wide.empty()) return;
    // The default verb: whatever handler is registered for the link decides what opening means.
    ShellExecuteW(nullptr, nullptr, wide.c_str(), nullptr, nullptr, SW_SHOW);
}

std::string NativePath(const std::string& toolPath) { return toolPath; }

MakeDirectoryResult MakeDirectory(const char* toolPath) {
    const std::wstring path = WidePath(toolPath);
    if (path.empty()) return MakeDirectoryResult::Failed;
    if (CreateDirectoryW(path.c_str(), nullptr) != 0) return MakeDirectoryResult::Made;
    return GetLastError() == ERROR_ALREADY_EXISTS ? MakeDirectoryResult::Existed : MakeDirectoryResult::Failed;
}

std::vector<std::string> ListFolder(const char* toolPath) {
    std::vector<std::string> names;
    const std::wstring folder = WidePath(toolPath);
    if (folder.empty()) return names;
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
        if (!std::wcscmp(data.cFileName, L".") || !std::wcscmp(data.cFileName, L"..")) continue;
        std::string name = Utf8(data.cFileName);
        if (!name.empty()) names.push_back(std::move(name));
    } while (FindNextFileW(find, &data));
    FindClose(find);
    return names;
}

bool MoveFileOver(const char* fromPath, const char* toPath) {
    const std::wstring from = WidePath(fromPath), to = WidePath(toPath);
    return !from.empty() && !to.empty() &&
           MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

std::FILE* OpenFileStream(const char* toolPath, const char* mode) {
    const std::wstring path = WidePath(toolPath), wideMode = Wide(mode);
    if (path.empty() || wideMode.empty()) return nullptr;
    return _wfopen(path.c_str(), wideMode.c_str());
}

bool RemoveFile(const char* toolPath) {
    const std::wstring path = WidePath(toolPath);
    return !path.empty() && DeleteFileW(path.c_str()) != 0;
}

uint64_t MonotonicMs() { return GetTickCount64(); }

namespace {

DWORD WINAPI BackgroundThread(void*) {
    BackgroundQueue& q = Win32().background;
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
    BackgroundQueue& q = Win32().background;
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

bool InstallWindowProc(void* window, WindowMessageHandler handler) {
    Win32Platform& p = Win32();
    p.messageHandler = handler;
    // A window always has a procedure, so the previous one is never null unless the call failed.
    const LONG_PTR previous =
        SetWindowLongPtrW(static_cast<HWND>(window), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ToolWndProc));
    if (previous == 0) return false;
    p.previousWndProc = reinterpret_cast<WNDPROC>(previous);
    return true;
}

intptr_t CallPreviousWindowProc(void* window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    return CallWindowProcW(Win32().previousWndProc, static_cast<HWND>(window), message, wParam, lParam);
}

}  // namespace pexaro::platform
