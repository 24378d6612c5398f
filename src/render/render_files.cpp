#include "render/render_files.h"

#include <cmath>
#include <cstdio>
#include <optional>

#include "camera/fov_rule.h"
#include "nlohmann/json.hpp"
#include "tracks/track_sampling.h"

namespace pexaro {

namespace {

using Json = nlohmann::ordered_json;

TrackPoseSample SampleAt(const CameraTrack& track, double time, uint32_t& segment) {
    const PlaybackFrame frame = EvaluateAt(track, time, segment);
    TrackPoseSample sample;
    sample.time = static_cast<float>(time);
    sample.position = frame.pose.position;
    sample.orientation = frame.pose.orientation;
    sample.fov = LimitFov(frame.pose.fov);
    sample.gameSpeed = frame.gameSpeed;
    return sample;
}

}  // namespace

std::string RenderInfoText(const RenderPlan& plan, const RenderInfo& info) {
    Json doc;
    doc["format"] = "pexaro-render";
    doc["version"] = 1;
    doc["track"] = info.track;
    doc["fps"] = std::to_string(plan.rate.num) + "/" + std::to_string(plan.rate.den);
    doc["fpsNumerator"] = plan.rate.num;
    doc["fpsDenominator"] = plan.rate.den;
    doc["frames"] = plan.frames;
    doc["files"] = "frame_%06d.png";
    doc["firstFile"] = 1;
    doc["width"] = info.width;
    doc["height"] = info.height;
    doc["trackStart"] = plan.start;
    doc["trackEnd"] = plan.end;
    doc["shutterDegrees"] = plan.shutterDegrees;
    doc["samples"] = plan.samples;
    Json fov;
    fov["chanFov"] = "vertical angle of the picture, degrees";
    fov["rule"] = "tan(vertical / 2) = fovScale * tan(game / 2)";
    fov["fovScale"] = info.fovScale;
    fov["measured"] = info.fovScaleMeasured;
    // The picture's vertical angle of the game's 90 degrees, a number to check a reading by.
    fov["verticalOfGame90"] = PictureVerticalFov(90.0, info.fovScale);
    doc["fieldOfView"] = fov;
    doc["chan"] = {{"file", kRenderChanFileName}, {"firstFrame", 1}, {"yUp", info.yUp}};
    return doc.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

std::string RenderChanText(const CameraTrack& track, const RenderPlan& plan, const ChanOptions& options) {
    std::string out;
    out.reserve(size_t(plan.frames) * 96);
    // The split the angles start with: the first frame's own, or where it is singular, that of
    // the first frame whose angles are all defined.
    std::optional<ChanPose> previous;
    uint32_t segment = 0;
    for (uint64_t k = 0; k < plan.frames; ++k) {
        const ChanPose pose = ToChanPose(SampleAt(track, PlanFrameTime(plan, k), segment), options);
        if (!pose.singular) {
            previous = pose;
            break;
        }
    }
    segment = 0;
    for (uint64_t k = 0; k < plan.frames; ++k) {
        const ChanPose pose =
            ToChanPose(SampleAt(track, PlanFrameTime(plan, k), segment), options, previous ? &*previous : nullptr);
        previous = pose;
        AppendChanLine(out, k + 1, pose);
    }
    return out;
}

}  // namespace pexaro
