// The tool's log: one line per start-up step, hook, build check and failed file operation, so a
// player whose camera does not work has something to send. The lines go through the platform
// seam (WriteLogLine): into scripts\Pexaro\Pexaro.log and the debugger output on Windows, into a
// list the tests read in the simulated platform.
#pragma once
#include <atomic>
#include <cstddef>
#include <string>
#include <string_view>

namespace pexaro {

// Relative to the host's working directory, like the Tracks folder.
inline constexpr const char* kLogFile = "scripts\\Pexaro\\Pexaro.log";
// The previous run's log is kept under this name.
inline constexpr const char* kPreviousLogFile = "scripts\\Pexaro\\Pexaro.log.1";
// The file stops growing here: a run that loops on a failure cannot fill the disk.
inline constexpr std::size_t kLogMaxBytes = 256 * 1024;
// A longer line is cut here.
inline constexpr std::size_t kLogMaxLineBytes = 511;
inline constexpr const char* kLogFullLine = "(log full: later lines are dropped)";

// Formats one line (printf style, cut at kLogMaxLineBytes) and hands it to the platform.
void Log(const char* format, ...) __attribute__((format(printf, 1, 2)));

// A step no exception may leave (a detour, the window procedure) swallows one and hands the call
// on as if the tool were not there. The first swallowed at each site (`reported`, one per site)
// is logged; the same fault would otherwise repeat itself every frame. Never throws.
void LogSwallowedException(std::atomic_flag& reported, const char* where) noexcept;

// Appends `line` and CR LF to the file at `path` (a native path). The first line of a run first
// moves an existing file to `previousPath`, replacing what was there. A line that would take the
// file too close to kLogMaxBytes is replaced by kLogFullLine, written once; nothing is written
// after it, and the file never passes kLogMaxBytes.
// False when nothing could be written.
bool AppendLogLine(const std::string& path, const std::string& previousPath, std::string_view line, bool firstOfRun);

}  // namespace pexaro
