#include "render/render_plan.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "tracks/track_autosave.h"

namespace pexaro {

namespace {

std::string Seconds(double s) {
    char text[48];
    std::snprintf(text, sizeof text, "%.6g s", s);
    return text;
}

bool Refuse(std::string& error, std::string message) {
    error = std::move(message);
    return false;
}

}  // namespace

bool PlanRender(const CameraTrack& track, const RenderRequest& request, RenderPlan& plan, std::string& error) {
    if (!CanPlay(track)) return Refuse(error, "The track cannot play: it needs at least two nodes");
    FrameRate rate = request.rate;
    if (!CheckFrameRate(rate, error)) return false;
    if (request.samples < kMinSamples || request.samples > kMaxSamples)
        return Refuse(error, "Samples must be 1 to 64 sub-frames a frame, not " + std::to_string(request.samples));
    if (request.shutterDegrees > kMaxShutterDegrees)
        return Refuse(error,
                      "The shutter angle must be 0 to 360 degrees, not " + std::to_string(request.shutterDegrees));
    const double end = track.totalTime();
    if (!(end > 0.0) || !std::isfinite(end)) return Refuse(error, "The track plays for no time: nothing to render");
    double start = 0.0;
    if (request.range == RenderRange::FromTime) {
        if (!std::isfinite(request.from) || request.from < 0.0)
            return Refuse(error, "A render starts at a time from 0 s into the track");
        start = request.from;
    }
    // The last frame's time is the last before `end`, less what a float's rounding leaves.
    const double last = end - end * 0x1p-23;
    if (!(start < last))
        return Refuse(error, "Nothing to render from " + Seconds(start) + ": the track ends at " + Seconds(end));
    const double fps = FramesPerSecond(rate);
    const double guess = std::ceil((last - start) * fps);
    if (guess > double(kMaxRenderFrames) + 1)
        return Refuse(error, "The render would take more than " + std::to_string(kMaxRenderFrames) +
                                 " frames: choose a lower frame rate or a later start");
    // The count is the first k whose time is at or past `last`; the guess is a frame off at most.
    uint64_t frames = guess > 0 ? uint64_t(guess) : 0;
    while (frames > 0 && start + FrameTime(rate, frames - 1) >= last) --frames;
    while (start + FrameTime(rate, frames) < last) ++frames;
    if (frames > kMaxRenderFrames)
        return Refuse(error, "The render would take more than " + std::to_string(kMaxRenderFrames) +
                                 " frames: choose a lower frame rate or a later start");
    plan.rate = rate;
    plan.start = start;
    plan.end = end;
    plan.frames = frames;
    plan.shutterDegrees = request.shutterDegrees;
    plan.samples = request.shutterDegrees == 0 ? 1 : request.samples;
    return true;
}

double PlanFrameTime(const RenderPlan& plan, uint64_t k) { return plan.start + FrameTime(plan.rate, k); }

double PlanSubFrameTime(const RenderPlan& plan, uint64_t k, uint32_t i) {
    return plan.start + SubFrameTime(plan.rate, k, i, plan.samples, plan.shutterDegrees);
}

std::string FileSafeName(const std::string& name, size_t maxBytes) {
    if (name.empty()) return "Track";
    std::string out = EscapeFileName(name, maxBytes, true);
    // A cut can leave a dot or space at the end; Windows would drop it from the name.
    while (!out.empty() && (out.back() == '.' || out.back() == ' ')) out.pop_back();
    return out.empty() ? "Track" : out;
}

std::string RenderFolderName(const std::string& trackName, const std::string& stamp) {
    return FileSafeName(trackName) + " " + FileSafeName(stamp, 40);
}

std::string RenderFolderPath(const std::string& trackName, const std::string& stamp) {
    return std::string(kRendersFolder) + "\\" + RenderFolderName(trackName, stamp);
}

std::string FrameFileName(uint64_t k) {
    char name[40];
    std::snprintf(name, sizeof name, "frame_%06llu.png", static_cast<unsigned long long>(k + 1));
    return name;
}

std::string FrameTempFileName(uint64_t k) {
    char name[40];
    std::snprintf(name, sizeof name, "~frame_%06llu.tmp", static_cast<unsigned long long>(k + 1));
    return name;
}

}  // namespace pexaro
