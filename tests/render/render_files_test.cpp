// render.json's fields read back by a JSON reader, and camera.chan read back by the .chan reader
// against the track's own evaluation at each frame's time.
#include "render/render_files.h"

#include <gtest/gtest.h>

#include <cmath>

#include "camera/fov_rule.h"
#include "nlohmann/json.hpp"
#include "track_nodes.h"

namespace pexaro {
namespace {

using testing::PushNode;

RenderPlan Plan(const CameraTrack& track, RenderRequest request) {
    RenderPlan plan;
    std::string error;
    EXPECT_TRUE(PlanRender(track, request, plan, error)) << error;
    return plan;
}

TEST(RenderInfoTest, SaysWhatTheFramesAre) {
    CameraTrack track;
    PushNode(track, {0, 0, 0});
    PushNode(track, {1, 0, 0}, {0, 0, 0, 1}, 45.0f, 10.0f);
    track.computeStartTimes();
    RenderRequest request;
    request.rate = {60000, 2002};  // reduced to 30000/1001
    request.samples = 16;
    request.shutterDegrees = 270;
    const RenderPlan plan = Plan(track, request);
    RenderInfo info;
    info.track = "Caf\xC3\xA9 \"run\"";
    info.width = 1280;
    info.height = 720;
    info.fovScale = 0.5625;
    info.fovScaleMeasured = true;
    const auto doc = nlohmann::json::parse(RenderInfoText(plan, info));
    EXPECT_EQ(doc["format"], "pexaro-render");
    EXPECT_EQ(doc["version"], 1);
    EXPECT_EQ(doc["track"], info.track);
    EXPECT_EQ(doc["fps"], "30000/1001");
    EXPECT_EQ(doc["fpsNumerator"], 30000);
    EXPECT_EQ(doc["fpsDenominator"], 1001);
    EXPECT_EQ(doc["frames"], 300);
    EXPECT_EQ(doc["files"], "frame_%06d.png");
    EXPECT_EQ(doc["firstFile"], 1);
    EXPECT_EQ(doc["width"], 1280);
    EXPECT_EQ(doc["height"], 720);
    EXPECT_EQ(doc["trackStart"], 0.0);
    EXPECT_EQ(doc["trackEnd"], 10.0);
    EXPECT_EQ(doc["shutterDegrees"], 270);
    EXPECT_EQ(doc["samples"], 16);
    EXPECT_EQ(doc["fieldOfView"]["fovScale"], 0.5625);
    EXPECT_EQ(doc["fieldOfView"]["measured"], true);
    // The game's 90 degrees under k = 0.5625 is a vertical angle of 2 atan(0.5625).
    EXPECT_NEAR(doc["fieldOfView"]["verticalOfGame90"].get<double>(), 2 * std::atan(0.5625) * 180 / M_PI, 1e-9);
    EXPECT_EQ(doc["chan"]["file"], "camera.chan");
    EXPECT_EQ(doc["chan"]["firstFrame"], 1);
}

// Of the rotations, whatever the quaternions' lengths.
double AngleBetween(const Quaternion& a, const Quaternion& b) {
    const auto dot4 = [](const Quaternion& p, const Quaternion& q) {
        return double(p.x) * q.x + double(p.y) * q.y + double(p.z) * q.z + double(p.w) * q.w;
    };
    const double dot = std::fabs(dot4(a, b)) / std::sqrt(dot4(a, a) * dot4(b, b));
    return 2 * std::acos(std::min(1.0, dot)) * 180 / M_PI;
}

// A track that turns two whole turns and climbs through a pole (straight down) on the way: every
// rendered frame has its line, at its frame's pose, and no angle jumps by a turn between frames.
TEST(RenderChanTest, ExactlyTheRenderedFramesContinued) {
    CameraTrack track;
    const Float3 up{0, 0, 1};
    for (int i = 0; i <= 8; ++i) {
        const Quaternion yaw = QuaternionFromAxisAngle(up, float(i * M_PI / 2));
        const Quaternion q =
            i == 4 ? QuaternionMultiply(yaw, QuaternionFromAxisAngle({1, 0, 0}, float(M_PI / 2))) : yaw;
        PushNode(track, {float(i), float(i % 3), 2.0f}, q, 40.0f + float(i), i == 0 ? 0.0f : 0.5f);
    }
    track.computeStartTimes();
    for (const FrameRate rate : {FrameRate{30000, 1001}, FrameRate{24, 1}}) {
        for (RenderRange range : {RenderRange::WholeTrack, RenderRange::FromTime}) {
            RenderRequest request;
            request.rate = rate;
            request.range = range;
            request.from = 1.3;
            const RenderPlan plan = Plan(track, request);
            ChanOptions options;
            options.fovScale = 0.75;
            const std::string text = RenderChanText(track, plan, options);
            std::vector<ChanFrame> frames;
            std::string error;
            ASSERT_TRUE(ParseChan(text, frames, error)) << error;
            ASSERT_EQ(frames.size(), plan.frames);
            uint32_t segment = 0;
            for (size_t k = 0; k < frames.size(); ++k) {
                EXPECT_EQ(frames[k].frame, double(k + 1));
                const PlaybackFrame expected = EvaluateAt(track, PlanFrameTime(plan, k), segment);
                const TrackPoseSample back = FromChanPose(frames[k].pose, options);
                EXPECT_NEAR(back.position.x, expected.pose.position.x, 1e-5) << k;
                EXPECT_NEAR(back.position.y, expected.pose.position.y, 1e-5) << k;
                EXPECT_NEAR(back.position.z, expected.pose.position.z, 1e-5) << k;
                EXPECT_LT(AngleBetween(back.orientation, expected.pose.orientation), 1e-3) << k;
                EXPECT_NEAR(back.fov, expected.pose.fov, 1e-4) << k;
                EXPECT_NEAR(frames[k].pose.verticalFov, PictureVerticalFov(expected.pose.fov, 0.75), 1e-6);
                if (k > 0) {
                    for (int a = 0; a < 3; ++a)
                        EXPECT_LT(std::fabs(frames[k].pose.rotation[a] - frames[k - 1].pose.rotation[a]), 60.0)
                            << "frame " << k + 1 << " angle " << a << " jumps";
                }
            }
            // Two turns of yaw come out as 720 degrees of travel, not wrapped back.
            if (range == RenderRange::WholeTrack) {
                double travelled = 0;
                for (size_t k = 1; k < frames.size(); ++k)
                    travelled = std::max(travelled, std::fabs(frames[k].pose.rotation[2] - frames[0].pose.rotation[2]));
                EXPECT_GT(travelled, 600.0);
            }
        }
    }
}

}  // namespace
}  // namespace pexaro
