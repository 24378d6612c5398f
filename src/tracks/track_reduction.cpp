// The reduction refines from the two ends: every pass plays the current nodes at every pose's
// time and splits each span between two nodes where some pose strays beyond the tolerance at the
// pose nearest its middle; it ends when no span strays. A spline node moves the curve on both sides of
// it, so each pass measures every pose again rather than trusting the spans it did not touch.
// A last phase takes away every node the track can do without.
#include "tracks/track_reduction.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace pexaro {

namespace {

bool IsUsable(const TrackPoseSample& pose) {
    return IsFinite(pose.time) && IsFinite(pose.position) && IsFinite(pose.orientation) && IsFinite(pose.fov) &&
           IsFinite(pose.gameSpeed);
}

double Distance(Float3 a, Float3 b) {
    const double x = double{a.x} - b.x, y = double{a.y} - b.y, z = double{a.z} - b.z;
    return std::sqrt(x * x + y * y + z * z);
}

// One pose's difference from playback, each part over its tolerance: above 1 strays.
struct Stray {
    ReductionError error;
    double score = 0.0;
};

double Over(double error, float tolerance) {
    if (tolerance > 0.0f) return error / tolerance;
    return error > 0.0 ? std::numeric_limits<double>::infinity() : 0.0;
}

Stray Compare(const TrackPoseSample& pose, const PlaybackFrame& frame, const ReductionTolerance& tolerance) {
    Stray s;
    const double position = Distance(pose.position, frame.pose.position);
    const double angle = RotationAngleDegrees(pose.orientation, frame.pose.orientation);
    const double fov = std::fabs(double{pose.fov} - frame.pose.fov);
    // The value the nodes give, not what playback hands back after its last node.
    const double speed = std::fabs(double{pose.gameSpeed} - frame.pose.gameSpeed);
    s.error = {static_cast<float>(position), static_cast<float>(angle), static_cast<float>(fov),
               static_cast<float>(speed)};
    s.score = std::max(std::max(Over(position, tolerance.position), Over(angle, tolerance.angle)),
                       std::max(Over(fov, tolerance.fov), Over(speed, tolerance.gameSpeed)));
    return s;
}

void Widen(ReductionError& largest, const ReductionError& e) {
    largest.position = std::max(largest.position, e.position);
    largest.angle = std::max(largest.angle, e.angle);
    largest.fov = std::max(largest.fov, e.fov);
    largest.gameSpeed = std::max(largest.gameSpeed, e.gameSpeed);
}

void FillNode(CameraNode& node, const TrackPoseSample& pose) {
    node.position = pose.position;
    node.orientation = pose.orientation;
    node.fov = pose.fov;
    node.gameSpeed = pose.gameSpeed;
}

std::unique_ptr<CameraNode> NodeFor(const TrackPoseSample& pose) {
    auto node = std::make_unique<CameraNode>();
    FillNode(*node, pose);
    return node;
}

// A pose to make a node, and how far its span strays.
struct Worst {
    size_t pose = 0;
    double score = 0.0;
};

class Reducer {
  public:
    Reducer(std::vector<TrackPoseSample> poses, std::vector<size_t> sources, const ReductionTolerance& tolerance,
            std::atomic<float>* progress)
        : poses_(std::move(poses)), sources_(std::move(sources)), tolerance_(tolerance), progress_(progress) {}

    ReductionResult Run(int32_t maxNodes) {
        ReductionResult result;
        result.posesUsed = poses_.size();
        if (poses_.empty()) return Finish(result);
        if (poses_.size() == 1) {  // one pose is one node, and nothing plays
            result.nodes.push_back(NodeFor(poses_[0]));
            kept_ = {0};
            return Finish(result);
        }
        const size_t limit = static_cast<size_t>(std::max(maxNodes, 2));
        kept_ = {0, poses_.size() - 1};
        SetKept(kept_);
        Spread(limit, result);
        Thin(result);
        for (;;) {
            SetTimes();
            std::vector<Worst> worst = Measure(result);
            if (worst.empty()) break;
            if (kept_.size() + worst.size() > limit) {
                // The nodes left go to the poses that stray furthest.
                const size_t room = limit - std::min(limit, kept_.size());
                std::sort(worst.begin(), worst.end(), [](const Worst& a, const Worst& b) { return a.score > b.score; });
                worst.resize(room);
                std::sort(worst.begin(), worst.end(), [](const Worst& a, const Worst& b) { return a.pose < b.pose; });
                Insert(worst);
                SetTimes();
                Measure(result);
                break;
            }
            Insert(worst);
        }
        Prune(result);
        result.nodes = std::move(track_.nodes);
        return Finish(result);
    }

  private:
    // The first phase spreads the nodes over the recording by how far each span strays, so that
    // neighbouring spans differ in length by little: playback's spline crosses every span in the
    // same parameter whatever its length, so a short span beside a long one changes speed at the
    // node between them, an error splitting alone would chase span by span. Each round scales
    // every span's length by how far it strays (or how much room it leaves), holds neighbours to
    // a ratio of kGrowth, and places the nodes again at equal shares of the resulting density.
    // Spans only ever shorten, so the rounds settle; the second phase splits what strays after.
    //
    // What a node between unequal spans gets wrong is the difference of the two spans' chords
    // (their tangent at the node is half the sum): a span may outgrow its neighbour by more than
    // kGrowth while its chord stays within kChordSlack tolerances of the neighbour's. Beside a
    // stretch at rest, a span may be any length. Without that, every start or stop of a held key
    // (the speed jumps) spread short spans over seconds of the flight on both sides of it.
    static constexpr int kSpreadRounds = 40;
    static constexpr double kGrowth = 1.05;
    static constexpr double kChordSlack = 2.0;
    static constexpr double kAim = 0.7;  // the share of the tolerance a span aims at

    void Spread(size_t limit, ReductionResult& result) {
        for (int round = 0; round < kSpreadRounds; ++round) {
            SetTimes();
            Measure(result);
            if (result.withinTolerance || kept_.size() >= limit) return;
            if (progress_) progress_->store(0.8f * static_cast<float>(round) / kSpreadRounds);
            const size_t spans = kept_.size() - 1;
            std::vector<double> spacing(spans);
            for (size_t j = 0; j < spans; ++j) {
                const double factor = std::clamp(scores_[j] / kAim, 1.0, 1.5);
                spacing[j] = (double{poses_[kept_[j + 1]].time} - poses_[kept_[j]].time) / factor;
            }
            SetRates();
            for (size_t j = 1; j < spans; ++j) spacing[j] = std::min(spacing[j], Allowed(j - 1, j, spacing[j - 1]));
            for (size_t j = spans - 1; j-- > 0;) spacing[j] = std::min(spacing[j], Allowed(j + 1, j, spacing[j + 1]));
            std::vector<double> density(spans);
            double total = 0.0;
            for (size_t j = 0; j < spans; ++j) {
                density[j] = 1.0 / spacing[j];
                total += (double{poses_[kept_[j + 1]].time} - poses_[kept_[j]].time) * density[j];
            }
            const double count = std::min(std::ceil(total) + 1.0, static_cast<double>(limit));
            shapeSpans_ = kept_;
            shapeDensity_ = std::move(density);
            Place(shapeDensity_, static_cast<size_t>(count), shapeSpans_);
            if (kept_ == shapeSpans_) return;  // the poses are as dense as the spacing asks
        }
    }

    // How fast each value changes over each span between the current nodes, per second: position,
    // angle, field of view, game speed.
    void SetRates() {
        rates_.resize(kept_.size() - 1);
        for (size_t j = 0; j + 1 < kept_.size(); ++j) {
            const TrackPoseSample& a = poses_[kept_[j]];
            const TrackPoseSample& b = poses_[kept_[j + 1]];
            const double h = double{b.time} - a.time;
            rates_[j] = {Distance(a.position, b.position) / h, RotationAngleDegrees(a.orientation, b.orientation) / h,
                         std::fabs(double{b.fov} - a.fov) / h, std::fabs(double{b.gameSpeed} - a.gameSpeed) / h};
        }
    }

    // The longest span `to` may be beside span `from` of length `length`.
    double Allowed(size_t from, size_t to, double length) const {
        const double tolerances[4] = {tolerance_.position, tolerance_.angle, tolerance_.fov, tolerance_.gameSpeed};
        double chord = std::numeric_limits<double>::infinity();
        for (size_t c = 0; c < 4; ++c) {
            if (rates_[to][c] > 0.0)
                chord = std::min(chord, (kChordSlack * tolerances[c] + rates_[from][c] * length) / rates_[to][c]);
        }
        return std::max(length * kGrowth, chord);
    }

    // Spans shortened by up to a factor of three overshoot: with the last density's shape, tries
    // a tenth fewer nodes at a time while the tolerance still holds.
    void Thin(ReductionResult& result) {
        if (!result.withinTolerance || shapeDensity_.empty()) return;
        std::vector<size_t> good = kept_;
        while (good.size() > 2) {
            Place(shapeDensity_, std::max<size_t>(2, good.size() * 9 / 10), shapeSpans_);
            if (kept_.size() >= good.size()) break;
            SetTimes();
            Measure(result);
            if (!result.withinTolerance) break;
            good = kept_;
        }
        if (good != kept_) {
            SetKept(good);
            SetTimes();
            Measure(result);
        }
    }

    // The last phase: where the spreading left spans short around a sudden change (a key let go,
    // a pause), nodes can go. Sweeps the nodes in time order and takes each away whose neighbours
    // then still play every pose they reach within the tolerance, until a sweep takes none; then
    // measures the whole track once more and splits whatever a rounding of the start times let
    // stray. Never ends with more nodes than it began with, nor outside the tolerance.
    void Prune(ReductionResult& result) {
        if (!result.withinTolerance || kept_.size() <= 2) return;
        const std::vector<size_t> before = kept_;
        std::vector<size_t> kept = kept_, swept;
        for (bool removed = true; removed;) {
            removed = false;
            swept.clear();
            swept.push_back(kept.front());
            for (size_t i = 1; i + 1 < kept.size(); ++i) {
                if (CanGo(swept, kept, i)) {
                    removed = true;
                } else {
                    swept.push_back(kept[i]);
                }
            }
            swept.push_back(kept.back());
            kept.swap(swept);
        }
        if (kept.size() == before.size()) return;
        SetKept(kept);
        for (;;) {
            SetTimes();
            std::vector<Worst> worst = Measure(result);
            if (worst.empty() || kept_.size() + worst.size() > before.size()) break;
            Insert(worst);
        }
        if (!result.withinTolerance) {
            SetKept(before);
            SetTimes();
            Measure(result);
        }
    }

    // Whether node i of `kept` can go, with the nodes before it as `swept` holds them: a node is
    // a control point of the two segments on each side of it, so the poses from two nodes before
    // it to two after are played through the three nodes on each side (fewer at an end of the
    // track, where playback repeats the end node as the window does).
    bool CanGo(const std::vector<size_t>& swept, const std::vector<size_t>& kept, size_t i) {
        size_t window[6];
        size_t n = 0;
        const size_t back = std::min<size_t>(3, swept.size());
        for (size_t j = swept.size() - back; j < swept.size(); ++j) window[n++] = swept[j];
        const size_t ahead = std::min<size_t>(3, kept.size() - 1 - i);
        for (size_t j = i + 1; j <= i + ahead; ++j) window[n++] = kept[j];
        const size_t firstPose = window[back >= 2 ? back - 2 : 0];
        const size_t lastPose = window[back + std::min<size_t>(2, ahead) - 1];
        for (size_t j = 0; j < n; ++j) {
            if (window_.size() <= j) window_.push_back(std::make_unique<CameraNode>());
            CameraNode& node = *window_[j];
            const TrackPoseSample& pose = poses_[window[j]];
            FillNode(node, pose);
            node.startTime = pose.time;
        }
        window_.resize(n);
        uint32_t segment = 0;
        for (size_t k = firstPose; k <= lastPose; ++k) {
            if (Compare(poses_[k], EvaluateAt(window_, poses_[k].time, segment), tolerance_).score > 1.0) return false;
        }
        return true;
    }

    // `count` nodes at equal shares of `density` (per second, constant over each span of
    // `spans`), each at the pose nearest its time, the two ends always.
    void Place(const std::vector<double>& density, size_t count, const std::vector<size_t>& spans) {
        std::vector<double> mass(density.size());
        double total = 0.0;
        for (size_t j = 0; j < density.size(); ++j) {
            mass[j] = (double{poses_[spans[j + 1]].time} - poses_[spans[j]].time) * density[j];
            total += mass[j];
        }
        std::vector<size_t> kept{0};
        size_t j = 0;
        double before = 0.0;  // the mass of the spans before span j
        for (size_t i = 1; i + 1 < count; ++i) {
            const double share = total * static_cast<double>(i) / static_cast<double>(count - 1);
            while (j + 1 < mass.size() && before + mass[j] < share) before += mass[j++];
            const double a = poses_[spans[j]].time, b = poses_[spans[j + 1]].time;
            const double within = mass[j] > 0.0 ? std::clamp((share - before) / mass[j], 0.0, 1.0) : 0.0;
            const size_t pose = Nearest(static_cast<float>(a + within * (b - a)));
            if (pose > kept.back() && pose + 1 < poses_.size()) kept.push_back(pose);
        }
        kept.push_back(poses_.size() - 1);
        SetKept(kept);
    }

    size_t Nearest(float time) const {
        auto it = std::lower_bound(poses_.begin(), poses_.end(), time,
                                   [](const TrackPoseSample& p, float t) { return p.time < t; });
        if (it == poses_.end() || (it != poses_.begin() && time - (it - 1)->time < it->time - time)) --it;
        return static_cast<size_t>(it - poses_.begin());
    }

    void SetKept(const std::vector<size_t>& kept) {
        kept_ = kept;
        track_.nodes.clear();
        for (size_t k : kept_) track_.nodes.push_back(NodeFor(poses_[k]));
        track_.noteNodes(0, 0);
    }

    ReductionResult Finish(ReductionResult& result) {
        for (size_t i = 0; i < result.nodes.size(); ++i) {
            result.nodes[i]->number = static_cast<int32_t>(i) + 1;
            result.sources.push_back(sources_[kept_[i]]);
        }
        if (progress_) progress_->store(1.0f);
        return std::move(result);
    }

    // Each node's travel time from the one before, chosen so that the start times playback sums
    // land on the poses' own times rather than drifting by a rounding a node.
    void SetTimes() {
        float sum = 0.0f;
        for (size_t i = 1; i < kept_.size(); ++i) {
            const float time = static_cast<float>(double{poses_[kept_[i]].time} - sum);
            track_.nodes[i]->time = time;
            sum += time;
        }
        track_.noteNodes(0, 0);
        track_.computeStartTimes();
    }

    // Plays the nodes at every pose's time: the largest errors into `result`, and the worst
    // straying pose of each span that has one, in time order.
    std::vector<Worst> Measure(ReductionResult& result) {
        std::vector<Worst> split;
        result.largest = {};
        result.withinTolerance = true;
        size_t settled = 0;
        size_t span = 0;  // the span poses_[k] lies in: kept_[span] <= k <= kept_[span + 1]
        double spanWorst = 0.0;
        uint32_t segment = 0;
        scores_.assign(kept_.size() - 1, 0.0);
        const auto closeSpan = [&] {
            const size_t a = kept_[span], b = kept_[span + 1];
            scores_[span] = spanWorst;
            if (spanWorst > 1.0 && b - a >= 2) split.push_back({Middle(a, b), spanWorst});
            if (spanWorst <= 1.0) settled += b - a;
            spanWorst = 0.0;
            ++span;
        };
        for (size_t k = 0; k < poses_.size(); ++k) {
            while (k > kept_[span + 1]) closeSpan();
            const PlaybackFrame frame = EvaluateAt(track_.nodes, poses_[k].time, segment);
            const Stray s = Compare(poses_[k], frame, tolerance_);
            Widen(result.largest, s.error);
            spanWorst = std::max(spanWorst, s.score);
            if (s.score > 1.0) result.withinTolerance = false;
        }
        closeSpan();
        if (progress_)
            progress_->store(0.8f + 0.2f * static_cast<float>(settled) / static_cast<float>(poses_.size() - 1));
        return split;
    }

    // The pose inside the span from pose a to pose b (at least one lies between) nearest the
    // span's middle in time, which keeps the halves of like length.
    size_t Middle(size_t a, size_t b) const {
        const size_t pose = Nearest(poses_[a].time + 0.5f * (poses_[b].time - poses_[a].time));
        return std::clamp(pose, a + 1, b - 1);
    }

    // Makes the poses in `add` (in time order, none a node yet) nodes.
    void Insert(const std::vector<Worst>& add) {
        std::vector<size_t> kept;
        std::vector<std::unique_ptr<CameraNode>> nodes;
        kept.reserve(kept_.size() + add.size());
        nodes.reserve(kept_.size() + add.size());
        size_t a = 0;
        for (size_t i = 0; i < kept_.size(); ++i) {
            while (a < add.size() && add[a].pose < kept_[i]) {
                kept.push_back(add[a].pose);
                nodes.push_back(NodeFor(poses_[add[a].pose]));
                ++a;
            }
            kept.push_back(kept_[i]);
            nodes.push_back(std::move(track_.nodes[i]));
        }
        kept_ = std::move(kept);
        track_.nodes = std::move(nodes);
        track_.noteNodes(0, 0);
    }

    std::vector<TrackPoseSample> poses_;
    std::vector<size_t> sources_;  // each pose's index in the caller's poses
    ReductionTolerance tolerance_;
    std::atomic<float>* progress_;
    std::vector<size_t> kept_;          // the poses that are nodes, in time order
    std::vector<double> shapeDensity_;  // the density the last round placed by, over shapeSpans_
    std::vector<size_t> shapeSpans_;
    std::vector<double> scores_;  // per span, how far its worst pose strays (above 1 beyond the tolerance)
    std::vector<std::array<double, 4>> rates_;         // per span, how fast each value changes
    std::vector<std::unique_ptr<CameraNode>> window_;  // the nodes a removal is tried on
    CameraTrack track_;
};

}  // namespace

float RotationAngleDegrees(const Quaternion& a, const Quaternion& b) {
    const Quaternion p = PoseRotation(a);
    Quaternion q = PoseRotation(b);
    const double dot = double{p.x} * q.x + double{p.y} * q.y + double{p.z} * q.z + double{p.w} * q.w;
    if (dot < 0.0) q = {-q.x, -q.y, -q.z, -q.w};
    // |p - q| = 2 sin(angle / 4) for unit quaternions: exact for small angles, where acos is not.
    const double x = double{p.x} - q.x, y = double{p.y} - q.y, z = double{p.z} - q.z, w = double{p.w} - q.w;
    const double chord = std::min(std::sqrt(x * x + y * y + z * z + w * w) / 2.0, 1.0);
    constexpr double kDegrees = 180.0 / 3.14159265358979323846;
    return static_cast<float>(4.0 * std::asin(chord) * kDegrees);
}

ReductionResult ReducePoses(const TrackPoseSample* poses, size_t count, const ReductionTolerance& tolerance,
                            std::atomic<float>* progress, int32_t maxNodes) {
    // The poses used, their times from the first: strictly increasing in the precision playback
    // keeps its clock, so every span between two nodes has a length.
    std::vector<TrackPoseSample> used;
    std::vector<size_t> sources;
    used.reserve(count);
    sources.reserve(count);
    double start = 0.0;
    for (size_t k = 0; k < count; ++k) {
        if (!IsUsable(poses[k])) continue;
        if (used.empty()) start = poses[k].time;
        TrackPoseSample pose = poses[k];
        pose.time = static_cast<float>(double{poses[k].time} - start);
        if (!used.empty() && !(pose.time > used.back().time)) continue;
        used.push_back(pose);
        sources.push_back(k);
    }
    if (progress) progress->store(0.0f);
    return Reducer(std::move(used), std::move(sources), tolerance, progress).Run(maxNodes);
}

std::vector<TrackPoseSample> TrackNodePoses(CameraTrack& track) {
    track.computeStartTimes();
    std::vector<TrackPoseSample> poses;
    poses.reserve(track.nodes.size());
    for (const auto& node : track.nodes) {
        poses.push_back({node->startTime, node->position, node->orientation, node->fov, node->gameSpeed});
    }
    return poses;
}

}  // namespace pexaro
