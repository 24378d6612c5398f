// The game's clock during a render: every time source advances by exactly one step per presented
// frame, whatever the frame really took, and the track's clock is frame k's k/fps computed from k.
//
// Pure arithmetic over integers: the clock hooks read a VirtualClock through OnPoll, the frame step
// moves it on with OnPresent. Neither allocates, and a poll costs a few additions.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace pexaro {

// A frame rate as the fraction num/den frames a second, in lowest terms.
struct FrameRate {
    uint32_t num = 30;
    uint32_t den = 1;
    bool operator==(const FrameRate&) const = default;
};

inline constexpr uint32_t kMinFps = 1;
inline constexpr uint32_t kMaxFps = 1000;
// The largest numerator or denominator taken (after reduction): 60000/1001 and its kin fit with room.
inline constexpr uint32_t kMaxFrameRateTerm = 1000000;

// Motion blur: sub-frames per output frame and the open shutter, in whole degrees.
inline constexpr uint32_t kMinSamples = 1;
inline constexpr uint32_t kMaxSamples = 64;
inline constexpr uint32_t kMaxShutterDegrees = 360;
inline constexpr uint32_t kDefaultShutterDegrees = 180;

// Reads "24", "30000/1001" (spaces around the terms allowed): whole numbers only, reduced to lowest
// terms. False with `error` a message for the player: an empty or malformed text, a decimal (with
// the N/D to write instead), a zero denominator, terms past kMaxFrameRateTerm, a rate outside
// kMinFps..kMaxFps.
bool ParseFrameRate(std::string_view text, FrameRate& rate, std::string& error);
// The same checks for a rate given as numbers (a settings file's); reduces `rate`.
bool CheckFrameRate(FrameRate& rate, std::string& error);
// "30000/1001", or "30" for a whole rate.
std::string FrameRateText(const FrameRate& rate);
inline double FramesPerSecond(const FrameRate& rate) { return double(rate.num) / double(rate.den); }

// Frame k's track time, k * den / num seconds: the product exact in integers, one division, the
// nearest double to the exact time (k below 2^53 / den).
double FrameTime(const FrameRate& rate, uint64_t k);
// Sub-frame i (0..samples-1) of frame k: k/fps + (i/samples) * (shutter/360) / fps. Sub-frame 0 is
// FrameTime(k) exactly.
double SubFrameTime(const FrameRate& rate, uint64_t k, uint32_t i, uint32_t samples, uint32_t shutterDegrees);

// floor(a * b / c) for any 64-bit a, b and c > 0, through a 128-bit product; saturates at
// UINT64_MAX when the quotient does not fit. Not for per-frame use (a long division).
uint64_t MulDivFloor(uint64_t a, uint64_t b, uint64_t c, uint64_t* remainder = nullptr);

// One time source's ticks since the render started, at the present index p (frame k, sub-frame i):
// floor(frequency * den * U(p) / (num * 360 * samples)), U(p) = k * 360 * samples + i * shutter,
// the exact sub-frame time in units of 1/(fps * 360 * samples) seconds. Kept as a whole part and a
// remainder, moved on by precomputed steps: exact at every present, with no drift however long.
struct TickPosition {
    uint64_t ticks = 0;
    uint64_t rest = 0;  // below the stream's modulus
};

struct TickStream {
    uint64_t modulus = 1;  // num * 360 * samples
    // frequency * den * dU split by the modulus, for the two steps U takes: to the next sub-frame
    // within the open shutter, and from a frame's last sub-frame to the next frame (the closed
    // part of the shutter stepped over).
    uint64_t openWhole = 0, openRest = 0;
    uint64_t wrapWhole = 0, wrapRest = 0;
    TickPosition now;    // this present's
    TickPosition next;   // the next present's: the boundary a poll stays below
    uint64_t creep = 0;  // ticks a poll adds to the one before it since the present
};

// How far apart the creep's steps are: a frame polled this many times reaches one tick short of
// the next boundary, and stays there.
inline constexpr uint64_t kCreepPollsPerStep = 4096;

enum class ClockSource : int32_t {
    PerformanceCounter,  // QueryPerformanceCounter, in QueryPerformanceFrequency's ticks
    TimeGetTime,         // milliseconds, 32 bits, its own origin
    TickCount,           // GetTickCount: the low 32 bits of GetTickCount64's milliseconds
    TickCount64,         // GetTickCount64
};
inline constexpr int32_t kClockSources = 4;

// What the real clocks read when the render started: the virtual clocks start there, so the
// game's time goes on without a jump.
struct ClockOrigin {
    uint64_t performanceCounter = 0;
    uint64_t performanceFrequency = 10000000;  // QueryPerformanceFrequency, unchanged by the render
    uint32_t timeGetTime = 0;
    uint64_t tickCount64 = 0;
};

struct VirtualClock {
    bool running = false;
    // Sleep and the timed waits return at once while running: time passes only by presents.
    bool sleepsReturnAtOnce = false;
    FrameRate rate;
    uint32_t samples = 1;
    uint32_t shutterDegrees = kDefaultShutterDegrees;
    uint64_t frame = 0;     // k of the sub-frame being drawn
    uint32_t subFrame = 0;  // i
    ClockOrigin origin;
    TickStream counter;       // QueryPerformanceCounter's
    TickStream milliseconds;  // the three millisecond sources', each from its own origin
    // Each source's polls since the present: one source read often creeps, another read once
    // a frame still reads the frame's exact time.
    uint32_t polls[kClockSources] = {};
};

// Starts the clock at frame 0, sub-frame 0, from `origin`. The rate must have passed CheckFrameRate,
// samples be within kMinSamples..kMaxSamples and the shutter within 0..kMaxShutterDegrees (a
// shutter of 0 puts every sub-frame at the frame's time). Allocates nothing.
void StartVirtualClock(VirtualClock& clock, const FrameRate& rate, uint32_t samples, uint32_t shutterDegrees,
                       const ClockOrigin& origin);
// Stops it: the sources read real time again, and sleeps sleep.
void StopVirtualClock(VirtualClock& clock);

// The game presented the sub-frame: the next one begins, every source at its exact time.
void OnPresent(VirtualClock& clock);

// What `source` reads now: its origin plus the present's ticks, and for each poll after the first
// since the present, a creep of 1/kCreepPollsPerStep of the step (at least one tick), held one tick
// short of the next present's time so a frame that waits for time to pass never hangs and never
// reaches the next frame. The first poll of a sub-frame reads its exact time; each source counts
// its own polls. The 32-bit sources'
// values are the low 32 bits, wrapping as the real ones do. One thread at a time.
uint64_t OnPoll(VirtualClock& clock, ClockSource source);

// The track time of the sub-frame being drawn (SubFrameTime of frame and subFrame).
double ClockTrackTime(const VirtualClock& clock);

}  // namespace pexaro
