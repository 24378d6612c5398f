// The seam to the operating system: every Windows call the tool makes outside the thin glue
// goes through one of these free functions. win32/ implements them with the real API;
// simulated/ implements them for native tests, which can script the cursor, the pad, the
// files and read back what was called (see simulated/simulated_platform.h).
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "host/input_types.h"

struct ImDrawData;  // Dear ImGui's

// The names here stay clear of the Windows headers' A/W macros (WriteProfileString,
// ReplaceFile, ...), which would otherwise rename them on one side of the seam.
namespace pexaro::platform {

// Every path and file name crossing this seam is UTF-8; the Windows side converts it to UTF-16
// for the wide-character functions (text_encoding.h), and a name that does not convert fails
// the call as a missing file would.

// --- module -----------------------------------------------------------------------------------
// The module handle the loader gave the entry point; resources and the module path come from
// it. Until it is set, the module holding this code is looked up by address.
void SetToolModule(void* module);
// Full path of the module holding the tool's code, as GetModuleFileNameW gives it (260 UTF-16
// units max).
std::string ModuleFilePath();

// --- settings file ------------------------------------------------------------------------------
// WritePrivateProfileStringW: the section and key are found regardless of case, a value is
// replaced in place, a missing key or section is added and a missing file created. A file that
// begins with a UTF-16 byte-order mark stays UTF-16. False when the value could not be written.
[[nodiscard]] bool WriteIniValue(const char* section, const char* key, const char* value, const char* path);

// --- cursor and pad -----------------------------------------------------------------------------
CursorPoint GetCursor();               // GetCursorPos, screen pixels
void SetCursor(int32_t x, int32_t y);  // SetCursorPos
// XInputGetState for controller 0. Returns true on ERROR_SUCCESS; `out` is left as given otherwise.
[[nodiscard]] bool PollGamepad(PadState* out);

// --- diagnostics --------------------------------------------------------------------------------
// One line of the tool's log (platform/log.h): appended to kLogFile, the previous run's file kept
// as kPreviousLogFile, and sent to the debugger output. Safe from any thread.
void WriteLogLine(const char* line);

// --- messages, links ----------------------------------------------------------------------------
void ShowErrorBox(const char* text, const char* caption);  // MessageBoxA(NULL, ..., MB_ICONERROR)
void OpenLink(const char* url);                            // ShellExecuteW, default verb, SW_SHOW

// --- clipboard --------------------------------------------------------------------------------
// Puts `text` (UTF-8) on the clipboard as Unicode text; false when the clipboard cannot be used.
[[nodiscard]] bool CopyToClipboard(const std::string& text);
// The clipboard's Unicode text as UTF-8 when it is at most `limit` bytes long.
enum class PasteResult { Text, NoText, TooLong };  // NoText also when the clipboard cannot be opened
PasteResult PasteFromClipboard(std::string& text, size_t limit);

// --- files and folders --------------------------------------------------------------------------
// Tool paths are written with backslashes ("scripts\\Pexaro\\Tracks"); this maps them to the
// host's separator. The one place that knows the separator.
std::string NativePath(const std::string& toolPath);
// CreateDirectoryW; a folder (or file) of that name already there is Existed, not a failure.
enum class MakeDirectoryResult { Made, Existed, Failed };
[[nodiscard]] MakeDirectoryResult MakeDirectory(const char* toolPath);
// The entries of a folder (files and sub-folders, "." and ".." skipped) in the order the file
// system gives them, as UTF-8 names. A folder that cannot be listed gives an empty list; an
// entry whose name is not valid UTF-16 (an unpaired surrogate) is left out.
std::vector<std::string> ListFolder(const char* toolPath);
// Replaces `toPath` with `fromPath` in one step (MoveFileExW with MOVEFILE_REPLACE_EXISTING).
[[nodiscard]] bool MoveFileOver(const char* fromPath, const char* toPath);
// _wfopen with a C library mode ("rb", "wb"); null when it cannot be opened. Any path that
// Windows can list can be opened: the Windows side passes long paths in their "\\?\" form.
std::FILE* OpenFileStream(const char* toolPath, const char* mode);
[[nodiscard]] bool RemoveFile(const char* toolPath);  // DeleteFileW

// --- time and background work -------------------------------------------------------------------
// Milliseconds from a fixed moment; never goes backwards (GetTickCount64).
uint64_t MonotonicMs();
// Hands `job` to the tool's one background thread, which runs jobs one at a time in the order
// they were handed; the thread starts with the first job. A job gets what it needs by value and
// never touches the tool state. False when the job could not be handed (it is dropped then).
[[nodiscard]] bool RunInBackground(std::function<void()> job);

// --- resources ----------------------------------------------------------------------------------
// The bytes of an RCDATA resource of the tool's module; empty when missing.
std::span<const uint8_t> LoadResourceBytes(int id);

// --- host window --------------------------------------------------------------------------------
struct WindowRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};
WindowRect GetWindowRectangle(void* window);  // GetWindowRect
// The tool's message handler; what it returns is the message's result.
using WindowMessageHandler = intptr_t (*)(void* window, uint32_t message, uintptr_t wParam, intptr_t lParam);
// Installs a window procedure on `window` (SetWindowLongW with GWLP_WNDPROC) that hands every
// message to `handler`, and keeps the previous one for CallPreviousWindowProc. Should the handler
// throw, the message goes to the previous procedure instead. False when the window's procedure
// could not be replaced (the handler then never runs).
[[nodiscard]] bool InstallWindowProc(void* window, WindowMessageHandler handler);
// CallWindowProcW with the procedure InstallWindowProc replaced.
intptr_t CallPreviousWindowProc(void* window, uint32_t message, uintptr_t wParam, intptr_t lParam);

// --- overlay backends (ImGui's Win32 and DX9 backends) --------------------------------------------
// ImGui_ImplWin32_Init and ImGui_ImplDX9_Init for the current GUI context.
[[nodiscard]] bool OverlayBackendsInit(void* window, void* device);
// The font atlas's texture is made here when the device has none, in the managed pool, so a
// device reset keeps it; then ImGui_ImplWin32_NewFrame.
void OverlayBackendsNewFrame();
void OverlayBackendsRender();  // ImGui_ImplDX9_RenderDrawData(ImGui::GetDrawData())
// Lists the overlay built outside a GUI frame (the REC mark over the game): the font texture is
// made when the device has none and every command drawn with it, by ImGui_ImplDX9_RenderDrawData.
void OverlayRenderDrawData(ImDrawData* data);
// Before a device reset: releases every object the overlay holds in the device's default pool
// (the renderer's vertex and index buffers, ImGui_ImplDX9_InvalidateDeviceObjects). The backends
// and the font texture stay; the renderer makes its buffers again on its next draw.
void OverlayReleaseDeviceObjects();
// Whether the device can be drawn to now: TestCooperativeLevel is D3D_OK (not lost, and no
// failed Reset waiting for another).
bool OverlayDeviceReady(void* device);
// The font texture, then ImGui_ImplDX9_Shutdown (its device reference) and ImGui_ImplWin32_Shutdown.
void OverlayBackendsShutdown();
// ImGui_ImplWin32_WndProcHandler: non-zero when the overlay took the message.
intptr_t OverlayWndProcHandler(void* window, uint32_t message, uintptr_t wParam, intptr_t lParam);

// --- the game's device ----------------------------------------------------------------------------
// What the game left on the device for the frame being drawn: the projection it set
// (IDirect3DDevice9::GetTransform with D3DTS_PROJECTION, row by row; a pure device gives none)
// and the back buffer's size in pixels (0 when it could not be read).
struct DeviceFrame {
    float projection[4][4] = {};
    bool hasProjection = false;
    int32_t width = 0;
    int32_t height = 0;
};
DeviceFrame ReadDeviceFrame(void* device);

}  // namespace pexaro::platform
