// What keeping a recording costs the background thread: ten minutes of a hand-flown camera at
// 144 frames a second (86,400 poses: a wandering flight with hand jitter, turns, a FOV pull and
// a paused stretch) reduced to a track.
#include <cmath>
#include <cstdlib>
#include <random>
#include <vector>

#include "bench_cases.h"
#include "tracks/track_reduction.h"

namespace pexaro::bench {
namespace {

std::vector<TrackPoseSample> TenMinuteFlight() {
    std::mt19937 noise(11);
    std::uniform_real_distribution<float> jitter(-0.004f, 0.004f);
    std::vector<TrackPoseSample> poses(86400);
    for (size_t k = 0; k < poses.size(); ++k) {
        const double t = static_cast<double>(k) / 144.0;
        TrackPoseSample& p = poses[k];
        p.time = static_cast<float>(t);
        p.position = {static_cast<float>(60.0 * std::sin(t / 23.0) + 0.5 * t) + jitter(noise),
                      static_cast<float>(40.0 * std::sin(t / 17.0)) + jitter(noise),
                      static_cast<float>(5.0 + 2.0 * std::sin(t / 7.0)) + jitter(noise)};
        const Quaternion yaw = QuaternionFromAxisAngle({0, 0, 1}, static_cast<float>(t / 9.0));
        const Quaternion roll = QuaternionFromAxisAngle({0, 1, 0}, static_cast<float>(0.2 * std::sin(t / 5.0)));
        p.orientation = QuaternionNormalize(QuaternionMultiply(roll, yaw));
        p.fov = static_cast<float>(60.0 + 15.0 * std::sin(t / 31.0));
        p.gameSpeed = std::fmod(t, 120.0) >= 100.0 ? 0.0f : 1.0f;
    }
    return poses;
}

const bool registered = [] {
    static std::vector<TrackPoseSample> poses;
    AddBenchCase({.name = "tracks/reduce 10 min at 144 Hz",
                  .prepare = [] { poses = TenMinuteFlight(); },
                  .call =
                      [] {
                          const ReductionResult r = ReducePoses(poses.data(), poses.size(), kDefaultReductionTolerance);
                          if (!r.withinTolerance || r.nodes.size() < 2) std::abort();
                      },
                  .finish = [] { poses = {}; },
                  .countedCalls = 1});
    return true;
}();

}  // namespace
}  // namespace pexaro::bench
