// The render's plan: the frame count's rule, every refusal, the folder and file names.
#include "render/render_plan.h"

#include <gtest/gtest.h>

#include "track_nodes.h"

namespace pexaro {
namespace {

using testing::PushNode;

// A track of nodes timed `times` (the first node's time is not played).
CameraTrack TrackOf(std::initializer_list<float> times) {
    CameraTrack track;
    float x = 0;
    for (float t : times) PushNode(track, {x++, 0, 0}, {0, 0, 0, 1}, 45.0f, t);
    track.computeStartTimes();
    return track;
}

TEST(RenderPlanTest, FrameCounts) {
    const struct {
        std::initializer_list<float> times;
        FrameRate rate;
        RenderRange range;
        double from;
        uint64_t frames;
    } cases[] = {
        {{0, 10}, {30000, 1001}, RenderRange::WholeTrack, 0, 300},  // k = 0..299, the 301st at 10.01 s
        {{0, 10}, {30, 1}, RenderRange::WholeTrack, 0, 300},        // the pose at 10 s is not a frame
        {{0, 10}, {24000, 1001}, RenderRange::WholeTrack, 0, 240},
        {{0, 10}, {60000, 1001}, RenderRange::WholeTrack, 0, 600},
        {{0, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f}, {30, 1}, RenderRange::WholeTrack, 0, 30},
        {{0, 5, 5}, {25, 1}, RenderRange::FromTime, 4, 150},
        {{0, 5, 5}, {25, 1}, RenderRange::FromTime, 9.99, 1},
        {{0, 5, 5}, {25, 1}, RenderRange::FromTime, 0, 250},
        {{0, 1200}, {60000, 1001}, RenderRange::WholeTrack, 0, 71929},  // 20 minutes: 71928.07 frames
        {{0, 0.001f}, {1, 1}, RenderRange::WholeTrack, 0, 1},
    };
    for (const auto& c : cases) {
        const CameraTrack track = TrackOf(c.times);
        RenderRequest request;
        request.rate = c.rate;
        request.range = c.range;
        request.from = c.from;
        RenderPlan plan;
        std::string error;
        ASSERT_TRUE(PlanRender(track, request, plan, error)) << error;
        EXPECT_EQ(plan.frames, c.frames) << FrameRateText(c.rate) << " from " << c.from;
        // The definition: the last frame is before the end, the one after it is not.
        EXPECT_LT(PlanFrameTime(plan, plan.frames - 1), track.totalTime());
        EXPECT_GE(PlanFrameTime(plan, plan.frames), track.totalTime() * (1 - 0x1p-23));
        EXPECT_EQ(PlanFrameTime(plan, 0), c.range == RenderRange::FromTime ? c.from : 0.0);
    }
}

TEST(RenderPlanTest, Refusals) {
    const CameraTrack ten = TrackOf({0, 10});
    const CameraTrack one = TrackOf({0});
    const CameraTrack none;
    const CameraTrack still = TrackOf({0, 0});
    const struct {
        const CameraTrack* track;
        FrameRate rate;
        uint32_t samples, shutter;
        RenderRange range;
        double from;
        const char* says;
    } cases[] = {
        {&none, {30, 1}, 1, 180, RenderRange::WholeTrack, 0, "The track cannot play: it needs at least two nodes"},
        {&one, {30, 1}, 1, 180, RenderRange::WholeTrack, 0, "The track cannot play"},
        {&still, {30, 1}, 1, 180, RenderRange::WholeTrack, 0, "The track plays for no time"},
        {&ten, {0, 1}, 1, 180, RenderRange::WholeTrack, 0, "0 fps is outside 1 to 1000 fps"},
        {&ten, {30, 0}, 1, 180, RenderRange::WholeTrack, 0, "denominator cannot be 0"},
        {&ten, {1001, 1}, 1, 180, RenderRange::WholeTrack, 0, "1001 (1001 fps) is outside 1 to 1000 fps"},
        {&ten, {1, 2}, 1, 180, RenderRange::WholeTrack, 0, "is outside 1 to 1000 fps"},
        {&ten, {2000001, 2}, 1, 180, RenderRange::WholeTrack, 0, "at most 1000000"},
        {&ten, {30, 1}, 0, 180, RenderRange::WholeTrack, 0, "Samples must be 1 to 64 sub-frames a frame, not 0"},
        {&ten, {30, 1}, 65, 180, RenderRange::WholeTrack, 0, "Samples must be 1 to 64"},
        {&ten, {30, 1}, 16, 361, RenderRange::WholeTrack, 0, "The shutter angle must be 0 to 360 degrees, not 361"},
        {&ten, {30, 1}, 1, 180, RenderRange::FromTime, 10, "Nothing to render from 10 s: the track ends at 10 s"},
        {&ten, {30, 1}, 1, 180, RenderRange::FromTime, 11, "Nothing to render from 11 s"},
        {&ten, {30, 1}, 1, 180, RenderRange::FromTime, -1, "from 0 s"},
        {&ten, {30, 1}, 1, 180, RenderRange::FromTime, std::nan(""), "from 0 s"},
    };
    for (const auto& c : cases) {
        RenderRequest request;
        request.rate = c.rate;
        request.samples = c.samples;
        request.shutterDegrees = c.shutter;
        request.range = c.range;
        request.from = c.from;
        RenderPlan plan;
        plan.frames = 77;
        std::string error;
        EXPECT_FALSE(PlanRender(*c.track, request, plan, error)) << c.says;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        EXPECT_EQ(plan.frames, 77u) << "a refused plan is left as it was";
    }
    // Too long a render: three hours at 1000 fps.
    CameraTrack huge;
    PushNode(huge, {0, 0, 0});
    PushNode(huge, {1, 0, 0}, {0, 0, 0, 1}, 45.0f, 3600.0f * 3);
    huge.computeStartTimes();
    RenderRequest request;
    request.rate = {1000, 1};
    RenderPlan plan;
    std::string error;
    EXPECT_FALSE(PlanRender(huge, request, plan, error));
    EXPECT_NE(error.find("more than 10000000 frames"), std::string::npos) << error;
}

TEST(RenderPlanTest, SubFramesAndAClosedShutter) {
    const CameraTrack track = TrackOf({0, 10});
    RenderRequest request;
    request.rate = {30, 1};
    request.samples = 16;
    request.shutterDegrees = 180;
    request.range = RenderRange::FromTime;
    request.from = 2;
    RenderPlan plan;
    std::string error;
    ASSERT_TRUE(PlanRender(track, request, plan, error)) << error;
    EXPECT_EQ(plan.samples, 16u);
    EXPECT_DOUBLE_EQ(PlanSubFrameTime(plan, 3, 8), 2 + 0.1 + 0.5 * 0.5 / 30);
    request.shutterDegrees = 0;
    ASSERT_TRUE(PlanRender(track, request, plan, error)) << error;
    EXPECT_EQ(plan.samples, 1u) << "a closed shutter takes one sample: the others would be the same";
}

TEST(RenderNamesTest, FoldersAndFrames) {
    const struct {
        const char* track;
        const char* folder;
    } cases[] = {
        {"Track 0", "Track 0 2026-01-31 14-05-09"},
        {"a/b\\c:d*e?f\"g<h>i|j%k", "a%2Fb%5Cc%3Ad%2Ae%3Ff%22g%3Ch%3Ei%7Cj%25k 2026-01-31 14-05-09"},
        {"Caf\xC3\xA9", "Caf%C3%A9 2026-01-31 14-05-09"},
        {"ends with a dot.", "ends with a dot%2E 2026-01-31 14-05-09"},
        {"space ", "space%20 2026-01-31 14-05-09"},
        {"", "Track 2026-01-31 14-05-09"},
        {"tab\there", "tab%09here 2026-01-31 14-05-09"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RenderFolderName(c.track, "2026-01-31 14-05-09"), c.folder);
        EXPECT_EQ(RenderFolderPath(c.track, "2026-01-31 14-05-09"),
                  std::string("scripts\\Pexaro\\Renders\\") + c.folder);
    }
    // A long name is cut at a whole character, never mid-escape or mid-character.
    std::string longName;
    for (int i = 0; i < 100; ++i) longName += "\xC3\xA9";
    const std::string cut = FileSafeName(longName);
    EXPECT_LE(cut.size(), 120u);
    EXPECT_EQ(cut.size() % 6, 0u);
    // A stamp with a colon cannot break out of the name.
    EXPECT_EQ(RenderFolderName("t", "14:05"), "t 14%3A05");

    EXPECT_EQ(FrameFileName(0), "frame_000001.png");
    EXPECT_EQ(FrameFileName(299), "frame_000300.png");
    EXPECT_EQ(FrameFileName(999999), "frame_1000000.png");
    EXPECT_EQ(FrameTempFileName(0), "~frame_000001.tmp");
    EXPECT_NE(FrameTempFileName(5).find("000006"), std::string::npos);
    EXPECT_FALSE(FrameTempFileName(5).ends_with(".png")) << "a reader of *.png never takes a partial frame";
}

}  // namespace
}  // namespace pexaro
