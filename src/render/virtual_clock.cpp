#include "render/virtual_clock.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <numeric>

namespace pexaro {

namespace {

constexpr const char* kFrameRateForm = "write a whole number (30) or N/D (30000/1001)";

std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// A run of digits as a number; false when it is empty, holds anything else or passes `limit`.
bool ReadTerm(std::string_view text, uint64_t limit, uint64_t& value, bool& tooLarge) {
    text = Trim(text);
    if (text.empty()) return false;
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + uint64_t(c - '0');
        if (value > limit) {
            tooLarge = true;
            return false;
        }
    }
    return true;
}

// A decimal such as "29.97" written as the N/D it is nearest among the /1001 rates, or as it is.
std::string DecimalHint(std::string_view text) {
    char* end = nullptr;
    const std::string copy(text);
    const double value = std::strtod(copy.c_str(), &end);
    if (end == copy.c_str() || *end != '\0' || !(value > 0) || value > 1e6) return {};
    char hint[96];
    const double ntsc = value * 1.001;
    const double whole = std::round(ntsc);
    if (whole >= 1 && std::fabs(ntsc - whole) < 0.01 && std::fabs(value - whole) > 1e-9) {
        std::snprintf(hint, sizeof hint, " (%s fps is %.0f000/1001)", copy.c_str(), whole);
        return hint;
    }
    return {};
}

}  // namespace

bool CheckFrameRate(FrameRate& rate, std::string& error) {
    if (rate.den == 0) {
        error = "A frame rate's denominator cannot be 0: " + std::string(kFrameRateForm);
        return false;
    }
    if (rate.num == 0) {
        error = "A frame rate of 0 fps is outside 1 to 1000 fps";
        return false;
    }
    const uint32_t common = std::gcd(rate.num, rate.den);
    rate.num /= common;
    rate.den /= common;
    if (rate.num > kMaxFrameRateTerm || rate.den > kMaxFrameRateTerm) {
        error = "A frame rate's numerator and denominator can be at most 1000000";
        return false;
    }
    if (uint64_t(rate.num) < uint64_t(kMinFps) * rate.den || uint64_t(rate.num) > uint64_t(kMaxFps) * rate.den) {
        char text[128];
        std::snprintf(text, sizeof text, "A frame rate of %s (%.6g fps) is outside 1 to 1000 fps",
                      FrameRateText(rate).c_str(), FramesPerSecond(rate));
        error = text;
        return false;
    }
    return true;
}

bool ParseFrameRate(std::string_view text, FrameRate& rate, std::string& error) {
    text = Trim(text);
    if (text.empty()) {
        error = "Enter a frame rate: " + std::string(kFrameRateForm);
        return false;
    }
    // Built by appends: GCC 12's -Wrestrict misreads "\"" + std::string(...) at -O3.
    std::string quoted(1, '"');
    quoted.append(text.substr(0, 32));
    quoted.append(text.size() > 32 ? "...\"" : "\"");
    const size_t slash = text.find('/');
    uint64_t num = 0, den = 1;
    bool tooLarge = false;
    // Terms are read up to a bound past every rate that reduces to one in range.
    constexpr uint64_t kLimit = uint64_t(kMaxFrameRateTerm) * kMaxFps;
    const bool read = slash == std::string_view::npos ? ReadTerm(text, kLimit, num, tooLarge)
                                                      : ReadTerm(text.substr(0, slash), kLimit, num, tooLarge) &&
                                                            ReadTerm(text.substr(slash + 1), kLimit, den, tooLarge);
    if (!read) {
        if (tooLarge) {
            error = quoted + " is too large a frame rate: numerator and denominator can be at most 1000000";
        } else if (text.find_first_of(".,") != std::string_view::npos && slash == std::string_view::npos) {
            error = quoted + " is not a frame rate: " + kFrameRateForm + DecimalHint(text);
        } else {
            error = quoted + " is not a frame rate: " + kFrameRateForm;
        }
        return false;
    }
    if (den == 0) {
        error = quoted + " is not a frame rate: the denominator cannot be 0";
        return false;
    }
    if (num == 0) {
        error = "A frame rate of 0 fps is outside 1 to 1000 fps";
        return false;
    }
    const uint64_t common = std::gcd(num, den);
    FrameRate reduced;
    num /= common;
    den /= common;
    if (num > kMaxFrameRateTerm || den > kMaxFrameRateTerm) {
        // Outside the range long before the terms matter, or terms too fine to keep.
        if (num > uint64_t(kMaxFps) * den || num < den) {
            char out[160];
            std::snprintf(out, sizeof out, "A frame rate of %s (%.6g fps) is outside 1 to 1000 fps", quoted.c_str(),
                          double(num) / double(den));
            error = out;
        } else {
            error = quoted + ": a frame rate's numerator and denominator can be at most 1000000";
        }
        return false;
    }
    reduced.num = uint32_t(num);
    reduced.den = uint32_t(den);
    if (!CheckFrameRate(reduced, error)) return false;
    rate = reduced;
    return true;
}

std::string FrameRateText(const FrameRate& rate) {
    return rate.den == 1 ? std::to_string(rate.num) : std::to_string(rate.num) + "/" + std::to_string(rate.den);
}

double FrameTime(const FrameRate& rate, uint64_t k) { return double(k * rate.den) / double(rate.num); }

double SubFrameTime(const FrameRate& rate, uint64_t k, uint32_t i, uint32_t samples, uint32_t shutterDegrees) {
    if (i == 0) return FrameTime(rate, k);
    const uint64_t per = uint64_t(kMaxShutterDegrees) * samples;
    const uint64_t units = k * per + uint64_t(i) * shutterDegrees;
    return double(units * rate.den) / double(uint64_t(rate.num) * per);
}

uint64_t MulDivFloor(uint64_t a, uint64_t b, uint64_t c, uint64_t* remainder) {
    // The 128-bit product from 32-bit halves.
    const uint64_t aLo = a & 0xFFFFFFFFu, aHi = a >> 32, bLo = b & 0xFFFFFFFFu, bHi = b >> 32;
    const uint64_t ll = aLo * bLo, lh = aLo * bHi, hl = aHi * bLo, hh = aHi * bHi;
    const uint64_t middle = (ll >> 32) + (lh & 0xFFFFFFFFu) + (hl & 0xFFFFFFFFu);
    const uint64_t lo = (middle << 32) | (ll & 0xFFFFFFFFu);
    const uint64_t hi = hh + (lh >> 32) + (hl >> 32) + (middle >> 32);
    if (hi >= c) {
        if (remainder) *remainder = 0;
        return std::numeric_limits<uint64_t>::max();
    }
    // Long division, a bit at a time: hi < c keeps the quotient within 64 bits.
    uint64_t rest = hi, quotient = 0;
    for (int bit = 63; bit >= 0; --bit) {
        const bool carry = (rest >> 63) != 0;
        rest = (rest << 1) | ((lo >> bit) & 1u);
        quotient <<= 1;
        if (carry || rest >= c) {
            rest -= c;
            quotient |= 1;
        }
    }
    if (remainder) *remainder = rest;
    return quotient;
}

namespace {

void Advance(const TickStream& s, TickPosition& p, bool wrap) {
    p.ticks += wrap ? s.wrapWhole : s.openWhole;
    p.rest += wrap ? s.wrapRest : s.openRest;
    if (p.rest >= s.modulus) {
        p.rest -= s.modulus;
        ++p.ticks;
    }
}

// The present after (k, i) is the next frame's when i is the frame's last sub-frame.
bool Wraps(const VirtualClock& clock) { return clock.subFrame + 1 >= clock.samples; }

void SetCreep(TickStream& s) { s.creep = std::max<uint64_t>(1, (s.next.ticks - s.now.ticks) / kCreepPollsPerStep); }

void StartStream(TickStream& s, uint64_t frequency, const VirtualClock& clock) {
    const uint64_t per = uint64_t(kMaxShutterDegrees) * clock.samples;
    s.modulus = uint64_t(clock.rate.num) * per;
    const uint64_t open = clock.shutterDegrees;
    const uint64_t wrap = per - uint64_t(clock.samples - 1) * clock.shutterDegrees;
    s.openWhole = MulDivFloor(frequency, clock.rate.den * open, s.modulus, &s.openRest);
    s.wrapWhole = MulDivFloor(frequency, clock.rate.den * wrap, s.modulus, &s.wrapRest);
    s.now = {};
    s.next = {};
    Advance(s, s.next, Wraps(clock));
    SetCreep(s);
}

void PresentStream(TickStream& s, bool wrap) {
    s.now = s.next;
    Advance(s, s.next, wrap);
    SetCreep(s);
}

uint64_t PollStream(const TickStream& s, uint32_t& polls) {
    const uint64_t gap = s.next.ticks - s.now.ticks;
    const uint64_t held = gap > 0 ? gap - 1 : 0;
    const uint64_t crept = std::min(uint64_t(polls) * s.creep, held);
    if (polls != std::numeric_limits<uint32_t>::max()) ++polls;
    return s.now.ticks + crept;
}

}  // namespace

void StartVirtualClock(VirtualClock& clock, const FrameRate& rate, uint32_t samples, uint32_t shutterDegrees,
                       const ClockOrigin& origin) {
    clock.rate = rate;
    clock.samples = std::clamp(samples, kMinSamples, kMaxSamples);
    clock.shutterDegrees = std::min(shutterDegrees, kMaxShutterDegrees);
    clock.frame = 0;
    clock.subFrame = 0;
    clock.origin = origin;
    StartStream(clock.counter, origin.performanceFrequency, clock);
    StartStream(clock.milliseconds, 1000, clock);
    for (uint32_t& polls : clock.polls) polls = 0;
    clock.running = true;
    clock.sleepsReturnAtOnce = true;
}

void StopVirtualClock(VirtualClock& clock) {
    clock.running = false;
    clock.sleepsReturnAtOnce = false;
}

void OnPresent(VirtualClock& clock) {
    if (Wraps(clock)) {
        ++clock.frame;
        clock.subFrame = 0;
    } else {
        ++clock.subFrame;
    }
    const bool wrap = Wraps(clock);
    PresentStream(clock.counter, wrap);
    PresentStream(clock.milliseconds, wrap);
    for (uint32_t& polls : clock.polls) polls = 0;
}

uint64_t OnPoll(VirtualClock& clock, ClockSource source) {
    uint32_t& polls = clock.polls[static_cast<int32_t>(source) & (kClockSources - 1)];
    switch (source) {
        case ClockSource::PerformanceCounter:
            return clock.origin.performanceCounter + PollStream(clock.counter, polls);
        case ClockSource::TimeGetTime:
            return uint32_t(clock.origin.timeGetTime + PollStream(clock.milliseconds, polls));
        case ClockSource::TickCount:
            return uint32_t(clock.origin.tickCount64 + PollStream(clock.milliseconds, polls));
        case ClockSource::TickCount64:
            return clock.origin.tickCount64 + PollStream(clock.milliseconds, polls);
    }
    return 0;
}

double ClockTrackTime(const VirtualClock& clock) {
    return SubFrameTime(clock.rate, clock.frame, clock.subFrame, clock.samples, clock.shutterDegrees);
}

}  // namespace pexaro
