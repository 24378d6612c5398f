// The virtual clock against the definitions: the exact rational times and ticks (128-bit integers
// here, independent of the clock's own stepping), the sub-frame times, the creep's bound.
#include "render/virtual_clock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace pexaro {
namespace {

using u128 = unsigned __int128;

// floor(frequency * den * U / (num * 360 * samples)): the tick a source reads at present index p.
uint64_t ReferenceTicks(uint64_t frequency, const FrameRate& rate, uint32_t samples, uint32_t shutter, uint64_t p) {
    const uint64_t k = p / samples, i = p % samples;
    const u128 units = u128(k) * 360 * samples + u128(i) * shutter;
    return uint64_t(u128(frequency) * rate.den * units / (u128(rate.num) * 360 * samples));
}

TEST(FrameRateTest, ParsesWholeAndFractionalRates) {
    const struct {
        const char* text;
        uint32_t num, den;
    } cases[] = {
        {"24", 24, 1},
        {"25", 25, 1},
        {"30", 30, 1},
        {"50", 50, 1},
        {"60", 60, 1},
        {"120", 120, 1},
        {"24000/1001", 24000, 1001},
        {"30000/1001", 30000, 1001},
        {"60000/1001", 60000, 1001},
        {" 60 / 2 ", 30, 1},
        {"1", 1, 1},
        {"1000", 1000, 1},
        {"1000000/1000", 1000, 1},
        {"2000/2", 1000, 1},
        {"999999/1000000", 0, 0},  // below 1 fps: refused
    };
    for (const auto& c : cases) {
        FrameRate rate;
        std::string error;
        const bool ok = ParseFrameRate(c.text, rate, error);
        if (c.num == 0) {
            EXPECT_FALSE(ok) << c.text;
            continue;
        }
        ASSERT_TRUE(ok) << c.text << ": " << error;
        EXPECT_EQ(rate, (FrameRate{c.num, c.den})) << c.text;
    }
}

TEST(FrameRateTest, RefusesWithMessages) {
    const struct {
        const char* text;
        const char* says;
    } cases[] = {
        {"", "Enter a frame rate"},
        {"   ", "Enter a frame rate"},
        {"abc", "\"abc\" is not a frame rate"},
        {"29.97", "29.97 fps is 30000/1001"},
        {"23.976", "23.976 fps is 24000/1001"},
        {"25.5", "\"25.5\" is not a frame rate: write a whole number (30) or N/D (30000/1001)"},
        {"30/", "\"30/\" is not a frame rate"},
        {"/30", "\"/30\" is not a frame rate"},
        {"30/1/2", "\"30/1/2\" is not a frame rate"},
        {"-30", "\"-30\" is not a frame rate"},
        {"+30", "\"+30\" is not a frame rate"},
        {"30 fps", "\"30 fps\" is not a frame rate"},
        {"30000/0", "the denominator cannot be 0"},
        {"0", "0 fps is outside 1 to 1000 fps"},
        {"0/5", "0 fps is outside 1 to 1000 fps"},
        {"1001", "outside 1 to 1000 fps"},
        {"1/2", "outside 1 to 1000 fps"},
        {"99999999999999999999", "too large"},
        {"1000001/1000000", "at most 1000000"},
        {"3000000/1000001", "at most 1000000"},
        {"2000000/1000", "2000 fps) is outside 1 to 1000 fps"},
    };
    for (const auto& c : cases) {
        FrameRate rate{7, 1};
        std::string error;
        EXPECT_FALSE(ParseFrameRate(c.text, rate, error)) << c.text;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.text << " -> " << error;
        EXPECT_EQ(rate, (FrameRate{7, 1})) << "a refused text leaves the rate as it was: " << c.text;
    }
    FrameRate zeroDen{30, 0};
    std::string error;
    EXPECT_FALSE(CheckFrameRate(zeroDen, error));
    FrameRate unreduced{60000, 2002};
    EXPECT_TRUE(CheckFrameRate(unreduced, error));
    EXPECT_EQ(unreduced, (FrameRate{30000, 1001}));
    EXPECT_EQ(FrameRateText(unreduced), "30000/1001");
    EXPECT_EQ(FrameRateText(FrameRate{24, 1}), "24");
}

// Frame k's time is the double nearest k * den / num, over 20 minutes at 60000/1001 and a long
// render beyond: whole multiples land exactly (a sum of 1/fps drifts off them within minutes).
TEST(FrameTimeTest, ExactFromTheFrameNumber) {
    const FrameRate rates[] = {{60000, 1001}, {30000, 1001}, {24000, 1001}, {24, 1}, {1000, 1}, {7, 3}};
    for (const FrameRate& rate : rates) {
        double summed = 0.0;
        const double step = 1.0 / FramesPerSecond(rate);
        double largestSumError = 0.0;
        const uint64_t frames = uint64_t(20 * 60 * FramesPerSecond(rate)) + 2;
        for (uint64_t k = 0; k < frames; ++k) {
            const double t = FrameTime(rate, k);
            // The exact rational, to 64 bits of mantissa, and t within half a unit in the last place of it.
            const long double exact = (long double)(k * rate.den) / (long double)rate.num;
            ASSERT_LE(std::fabs((long double)t - exact), std::ldexp(0.5L, std::ilogb(t ? t : 1.0) - 52) * 1.0001L)
                << FrameRateText(rate) << " frame " << k;
            largestSumError = std::max(largestSumError, double(std::fabs((long double)summed - exact)));
            summed += step;
        }
        // Every num frames is den seconds, to the bit.
        for (uint64_t m = 1; m < 100; m += 7) EXPECT_EQ(FrameTime(rate, m * rate.num), double(m * rate.den));
        if (rate == FrameRate{60000, 1001}) {
            EXPECT_GT(largestSumError, 1e-9) << "a sum of steps drifts where the frame number does not";
        }
    }
    // 20 minutes at 60000/1001: frame 71928 is 1199.9988 s; 60000 frames are 1001 s exactly.
    EXPECT_EQ(FrameTime({60000, 1001}, 60000), 1001.0);
    EXPECT_DOUBLE_EQ(FrameTime({60000, 1001}, 71928), 71928.0 * 1001.0 / 60000.0);
}

TEST(FrameTimeTest, SubFramesSpreadOverTheOpenShutter) {
    const struct {
        FrameRate rate;
        uint64_t k;
        uint32_t i, samples, shutter;
        double expected;
    } cases[] = {
        {{30, 1}, 0, 0, 16, 180, 0.0},
        {{30, 1}, 3, 0, 16, 180, 0.1},
        {{30, 1}, 3, 8, 16, 180, 0.1 + 0.5 * 0.5 / 30},
        {{30, 1}, 3, 15, 16, 180, 0.1 + 15.0 / 16 * 0.5 / 30},
        {{30, 1}, 3, 15, 16, 360, 0.1 + 15.0 / 16 / 30},
        {{30, 1}, 3, 5, 16, 0, 0.1},  // a closed shutter: every sub-frame at the frame's time
        {{24000, 1001}, 10, 1, 2, 180, (10 + 0.25) * 1001.0 / 24000},
        {{60000, 1001}, 71928, 63, 64, 359, (71928 + 63.0 / 64 * 359 / 360) * 1001.0 / 60000},
    };
    for (const auto& c : cases) {
        const double t = SubFrameTime(c.rate, c.k, c.i, c.samples, c.shutter);
        EXPECT_NEAR(t, c.expected, 1e-12 * std::max(1.0, c.expected)) << c.k << "/" << c.i;
        if (c.i == 0) {
            EXPECT_EQ(t, FrameTime(c.rate, c.k));
        }
        // Never into the next frame: the last sub-frame ends the open shutter short of it.
        EXPECT_LT(t, FrameTime(c.rate, c.k + 1));
    }
}

TEST(MulDivTest, MatchesA128BitReference) {
    const uint64_t values[] = {0,
                               1,
                               3,
                               1000,
                               1001,
                               10000000,
                               3579545,
                               0xFFFFFFFFull,
                               0x100000000ull,
                               0x123456789ABCDEFull,
                               std::numeric_limits<uint64_t>::max() / 3,
                               std::numeric_limits<uint64_t>::max()};
    for (uint64_t a : values)
        for (uint64_t b : values)
            for (uint64_t c : values) {
                if (c == 0) continue;
                const u128 q = u128(a) * b / c;
                uint64_t rest = 7;
                const uint64_t got = MulDivFloor(a, b, c, &rest);
                if (q > std::numeric_limits<uint64_t>::max()) {
                    EXPECT_EQ(got, std::numeric_limits<uint64_t>::max());
                } else {
                    EXPECT_EQ(got, uint64_t(q)) << a << "*" << b << "/" << c;
                    EXPECT_EQ(rest, uint64_t(u128(a) * b % c));
                }
            }
}

ClockOrigin Origin(uint64_t frequency) {
    ClockOrigin origin;
    origin.performanceCounter = 123456789012345ull;
    origin.performanceFrequency = frequency;
    origin.timeGetTime = 0xFFFFF000u;  // wraps a few seconds in, as the real one does after 49 days
    origin.tickCount64 = 0x1FFFFF000ull;
    return origin;
}

// Every source reads its exact tick at every present, over 20 minutes at 60000/1001 and with motion
// blur's uneven steps: the incremental stepping never drifts from the closed form.
TEST(VirtualClockTest, TicksExactAtEveryPresent) {
    const struct {
        FrameRate rate;
        uint32_t samples, shutter;
        uint64_t frequency;
        uint64_t presents;
    } cases[] = {
        {{60000, 1001}, 1, 180, 10000000, 71929},  // 20 minutes and a frame
        {{30000, 1001}, 16, 180, 10000000, 20000},
        {{24, 1}, 64, 172, 3579545, 20000},             // an ACPI timer's odd frequency
        {{60000, 1001}, 3, 360, 2997924580ull, 30000},  // a processor's counter
        {{1000, 1}, 64, 1, 10000000, 20000},            // steps under one tick
        {{7, 3}, 5, 0, 10000000, 1000},
    };
    for (const auto& c : cases) {
        VirtualClock clock;
        const ClockOrigin origin = Origin(c.frequency);
        StartVirtualClock(clock, c.rate, c.samples, c.shutter, origin);
        ASSERT_TRUE(clock.running);
        EXPECT_TRUE(clock.sleepsReturnAtOnce);
        for (uint64_t p = 0; p < c.presents; ++p) {
            const uint64_t qpc = ReferenceTicks(c.frequency, c.rate, c.samples, c.shutter, p);
            const uint64_t ms = ReferenceTicks(1000, c.rate, c.samples, c.shutter, p);
            ASSERT_EQ(clock.frame, p / c.samples);
            ASSERT_EQ(clock.subFrame, p % c.samples);
            ASSERT_EQ(OnPoll(clock, ClockSource::PerformanceCounter), origin.performanceCounter + qpc)
                << FrameRateText(c.rate) << " present " << p;
            ASSERT_EQ(OnPoll(clock, ClockSource::TickCount64), origin.tickCount64 + ms) << p;
            ASSERT_EQ(OnPoll(clock, ClockSource::TimeGetTime), uint32_t(origin.timeGetTime + ms)) << p;
            ASSERT_EQ(OnPoll(clock, ClockSource::TickCount), uint32_t(origin.tickCount64 + ms)) << p;
            OnPresent(clock);
        }
        StopVirtualClock(clock);
        EXPECT_FALSE(clock.running);
        EXPECT_FALSE(clock.sleepsReturnAtOnce);
    }
}

TEST(VirtualClockTest, EachSourceCreepsByItsOwnPolls) {
    VirtualClock clock;
    const ClockOrigin origin = Origin(10000000);
    StartVirtualClock(clock, {30, 1}, 1, 180, origin);
    for (int poll = 0; poll < 50; ++poll) (void)OnPoll(clock, ClockSource::PerformanceCounter);
    for (int poll = 0; poll < 5; ++poll) (void)OnPoll(clock, ClockSource::TimeGetTime);
    // Read after another source's many polls, a source reads the frame's own time.
    EXPECT_EQ(OnPoll(clock, ClockSource::TickCount64), origin.tickCount64);
    EXPECT_EQ(OnPoll(clock, ClockSource::TimeGetTime), uint32_t(origin.timeGetTime + 5));  // 1 ms a poll
    // The 32-bit sources wrap as the real ones do: 4096 ms from 0xFFFFF000 is 0.
    for (int frame = 0; frame < 123; ++frame) OnPresent(clock);  // 4100 ms
    EXPECT_EQ(OnPoll(clock, ClockSource::TimeGetTime), 4u);
    EXPECT_EQ(OnPoll(clock, ClockSource::TickCount), 4u);
    EXPECT_EQ(OnPoll(clock, ClockSource::TickCount64), 0x200000004ull);
}

// A frame that polls and polls without presenting: the first poll reads the present's exact time,
// later ones creep up, never to the next present's time, and the next present lands exactly.
TEST(VirtualClockTest, CreepNeverCrossesTheNextFrame) {
    const struct {
        FrameRate rate;
        uint32_t samples, shutter;
        uint64_t frequency;
    } cases[] = {
        {{30000, 1001}, 1, 180, 10000000},
        {{60, 1}, 4, 90, 10000000},
        {{1000, 1}, 64, 1, 10000000},  // sub-frames less than a tick apart: no room to creep
    };
    for (const auto& c : cases) {
        VirtualClock clock;
        const ClockOrigin origin = Origin(c.frequency);
        StartVirtualClock(clock, c.rate, c.samples, c.shutter, origin);
        for (uint64_t p = 0; p < 40; ++p) {
            const uint64_t here =
                origin.performanceCounter + ReferenceTicks(c.frequency, c.rate, c.samples, c.shutter, p);
            const uint64_t next =
                origin.performanceCounter + ReferenceTicks(c.frequency, c.rate, c.samples, c.shutter, p + 1);
            const uint64_t hereMs = origin.tickCount64 + ReferenceTicks(1000, c.rate, c.samples, c.shutter, p);
            const uint64_t nextMs = origin.tickCount64 + ReferenceTicks(1000, c.rate, c.samples, c.shutter, p + 1);
            uint64_t last = 0;
            // A busy wait long past the creep's end; the last reads are as close as it comes.
            for (uint64_t poll = 0; poll < 3 * kCreepPollsPerStep; ++poll) {
                const uint64_t now = OnPoll(clock, ClockSource::PerformanceCounter);
                if (poll == 0) {
                    ASSERT_EQ(now, here);
                }
                ASSERT_GE(now, last);
                ASSERT_LT(now, std::max(next, here + 1)) << "present " << p << " poll " << poll;
                last = now;
            }
            // A waiting frame gets as far as the tick before the next frame.
            EXPECT_EQ(last, next > here ? next - 1 : here);
            uint64_t lastMs = 0;
            for (int poll = 0; poll < 200; ++poll) lastMs = OnPoll(clock, ClockSource::TickCount64);
            EXPECT_GE(lastMs, hereMs);
            EXPECT_LT(lastMs, std::max(nextMs, hereMs + 1));
            OnPresent(clock);  // the next turn's first poll reads the next present's exact time
        }
    }
    // The creep's steps are small: at 30000/1001, the second poll reads 1/4096 of a frame later.
    VirtualClock clock;
    StartVirtualClock(clock, {30000, 1001}, 1, 180, Origin(10000000));
    const uint64_t first = OnPoll(clock, ClockSource::PerformanceCounter);
    const uint64_t second = OnPoll(clock, ClockSource::PerformanceCounter);
    EXPECT_EQ(second - first, 333666u / kCreepPollsPerStep);
}

TEST(VirtualClockTest, TrackTimeFollowsThePresents) {
    VirtualClock clock;
    StartVirtualClock(clock, {24000, 1001}, 4, 180, Origin(10000000));
    for (uint64_t p = 0; p < 400; ++p) {
        EXPECT_EQ(ClockTrackTime(clock), SubFrameTime({24000, 1001}, p / 4, uint32_t(p % 4), 4, 180));
        OnPresent(clock);
    }
}

}  // namespace
}  // namespace pexaro
