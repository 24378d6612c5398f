// The reduction refines from the two ends: every pass plays the current nodes at every sample of
// what is to be matched (the flight's frames and points between them, or a track's playback) and
// splits each span between two nodes where some sample strays beyond the tolerance at the
// candidate nearest its middle; it ends when no span strays. A spline node moves the curve on
// both sides of it, so each pass measures every sample again rather than trusting the spans it
// did not touch. A last phase takes away every node the track can do without.
#include "tracks/track_reduction.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <limits>
#include <string>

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

constexpr double kDegrees = 180.0 / 3.14159265358979323846;

// One sample's difference from playback, each part over its tolerance: above 1 strays.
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

// --- the flight between frames ---------------------------------------------------------------

struct Rotation {
    double x = 0.0, y = 0.0, z = 0.0, w = 1.0;
};

Rotation Unit(const Quaternion& q) {
    const Quaternion p = PoseRotation(q);
    const double n = std::sqrt(double{p.x} * p.x + double{p.y} * p.y + double{p.z} * p.z + double{p.w} * p.w);
    return {p.x / n, p.y / n, p.z / n, p.w / n};
}

double Dot(const Rotation& a, const Rotation& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }

// The turn from a to b as a vector in degrees (axis times angle, the shorter way), in the world's frame.
std::array<double, 3> TurnBetween(const Rotation& a, Rotation b) {
    if (Dot(a, b) < 0.0) b = {-b.x, -b.y, -b.z, -b.w};
    // b * conjugate(a)
    const double w = b.w * a.w + b.x * a.x + b.y * a.y + b.z * a.z;
    const double x = -b.w * a.x + b.x * a.w - b.y * a.z + b.z * a.y;
    const double y = -b.w * a.y + b.x * a.z + b.y * a.w - b.z * a.x;
    const double z = -b.w * a.z - b.x * a.y + b.y * a.x + b.z * a.w;
    const double s = std::sqrt(x * x + y * y + z * z);
    if (s == 0.0) return {0.0, 0.0, 0.0};
    const double angle = 2.0 * std::atan2(s, w) * kDegrees;
    return {x / s * angle, y / s * angle, z / s * angle};
}

Rotation Slerp(const Rotation& a, Rotation b, double f) {
    double d = Dot(a, b);
    if (d < 0.0) {
        b = {-b.x, -b.y, -b.z, -b.w};
        d = -d;
    }
    double wa = 1.0 - f, wb = f;
    if (d < 1.0 - 1e-12) {
        const double angle = std::acos(std::min(d, 1.0)), inverseSin = 1.0 / std::sin(angle);
        wa = std::sin((1.0 - f) * angle) * inverseSin;
        wb = std::sin(f * angle) * inverseSin;
    }
    Rotation r{wa * a.x + wb * b.x, wa * a.y + wb * b.y, wa * a.z + wb * b.z, wa * a.w + wb * b.w};
    const double n = std::sqrt(Dot(r, r));
    return {r.x / n, r.y / n, r.z / n, r.w / n};
}

float Lerp(float a, float b, double f) { return static_cast<float>(double{a} + (double{b} - a) * f); }

// The flight at `time` between frames a and b: position, field of view and game speed straight
// from one to the other, the orientation turning evenly the shorter way.
TrackPoseSample Blend(const TrackPoseSample& a, const TrackPoseSample& b, float time) {
    const double f = (double{time} - a.time) / (double{b.time} - a.time);
    TrackPoseSample s;
    s.time = time;
    s.position = {Lerp(a.position.x, b.position.x, f), Lerp(a.position.y, b.position.y, f),
                  Lerp(a.position.z, b.position.z, f)};
    const Rotation r = Slerp(Unit(a.orientation), Unit(b.orientation), f);
    s.orientation = {static_cast<float>(r.x), static_cast<float>(r.y), static_cast<float>(r.z),
                     static_cast<float>(r.w)};
    s.fov = Lerp(a.fov, b.fov, f);
    s.gameSpeed = Lerp(a.gameSpeed, b.gameSpeed, f);
    return s;
}

// How many pieces each frame-to-frame stretch of the flight is measured in (and may take a node
// at the end of), `frames` strictly increasing in time. At least kPieces, and pieces no longer
// than a kPieces-th of the usual frame, so that a long frame (a hitch) is split like the others.
// Where the flight turns a corner (a key let go, a flick of the mouse: its velocity changes
// from one frame to the next) more: a spline through points on both sides of a corner cuts it
// by about kCornerCut of the change in its step from one node to the next, so each piece's step
// may change there by no more than kCornerShare tolerances over kCornerCut. The whole is held
// to kMostSamples per frame, the extra pieces shared out in proportion to what each asked.
constexpr int kPieces = 4;
constexpr int kMostPieces = 256;
constexpr double kMostSamples = 6.0;
constexpr double kCornerCut = 0.075;
constexpr double kCornerShare = 0.5;
constexpr double kPieceGrowth = 1.5;

std::vector<int> Pieces(const std::vector<TrackPoseSample>& frames, const ReductionTolerance& tolerance) {
    const size_t spans = frames.size() - 1;
    std::vector<double> gaps(spans);
    for (size_t k = 0; k < spans; ++k) gaps[k] = double{frames[k + 1].time} - frames[k].time;
    std::vector<double> sorted = gaps;
    std::nth_element(sorted.begin(), sorted.begin() + spans / 2, sorted.end());
    const double mean = (double{frames.back().time} - frames.front().time) / static_cast<double>(spans);
    const double step = std::min(mean, sorted[spans / 2]) / kPieces;

    // Each value's velocity over each stretch: position, turn (world frame), fov, game speed.
    std::vector<std::array<double, 8>> velocity(spans);
    for (size_t k = 0; k < spans; ++k) {
        const TrackPoseSample &a = frames[k], &b = frames[k + 1];
        const std::array<double, 3> turn = TurnBetween(Unit(a.orientation), Unit(b.orientation));
        const double h = gaps[k];
        velocity[k] = {(double{b.position.x} - a.position.x) / h,
                       (double{b.position.y} - a.position.y) / h,
                       (double{b.position.z} - a.position.z) / h,
                       turn[0] / h,
                       turn[1] / h,
                       turn[2] / h,
                       (double{b.fov} - a.fov) / h,
                       (double{b.gameSpeed} - a.gameSpeed) / h};
    }
    // Pieces per second the corner at frame k asks, from 0 to spans. The track's ends are corners
    // too: playback leaves its first node and reaches its last at half the speed of its chord.
    constexpr std::array<double, 8> kAtRest{};
    const auto corner = [&](size_t k) {
        const std::array<double, 8>&u = k == 0 ? kAtRest : velocity[k - 1], &v = k >= spans ? kAtRest : velocity[k];
        const auto change = [&](size_t from, size_t count) {
            double sum = 0.0;
            for (size_t c = from; c < from + count; ++c) sum += (v[c] - u[c]) * (v[c] - u[c]);
            return std::sqrt(sum);
        };
        const double parts[4][2] = {{change(0, 3), tolerance.position},
                                    {change(3, 3), tolerance.angle},
                                    {change(6, 1), tolerance.fov},
                                    {change(7, 1), tolerance.gameSpeed}};
        double rate = 0.0;
        for (const auto& p : parts) {
            if (p[0] == 0.0) continue;
            rate = std::max(
                rate, p[1] > 0.0 ? p[0] * kCornerCut / (kCornerShare * p[1]) : std::numeric_limits<double>::infinity());
        }
        return rate;
    };
    // The length of a piece, at most kPieceGrowth times its neighbour's, so the nodes a corner
    // needs can thin out from it gradually (a short span beside a long one strays by itself).
    std::vector<double> length(spans);
    for (size_t k = 0; k < spans; ++k) {
        const double hitch = std::ceil(gaps[k] / step - 0.01);
        const double bend = std::ceil(gaps[k] * std::max(corner(k), corner(k + 1)));
        length[k] = gaps[k] / std::min(std::max({double{kPieces}, hitch, bend}), double{kMostPieces});
    }
    for (size_t k = 1; k < spans; ++k) length[k] = std::min(length[k], length[k - 1] * kPieceGrowth);
    for (size_t k = spans - 1; k-- > 0;) length[k] = std::min(length[k], length[k + 1] * kPieceGrowth);
    std::vector<int> pieces(spans);
    std::vector<double> extra(spans);
    double wanted = 0.0;
    for (size_t k = 0; k < spans; ++k) {
        const double asked = std::clamp(std::ceil(gaps[k] / length[k] - 0.01), double{kPieces}, double{kMostPieces});
        pieces[k] = kPieces;
        extra[k] = asked - kPieces;
        wanted += extra[k];
    }
    const double room = (kMostSamples - kPieces) * static_cast<double>(spans);
    const double share = wanted > room ? room / wanted : 1.0;
    for (size_t k = 0; k < spans; ++k) pieces[k] += static_cast<int>(extra[k] * share);
    return pieces;
}

// --- the reduction ---------------------------------------------------------------------------

// What a reduction works on. The candidates are where nodes may go, in time order (two at the same
// time only at a cut); the samples what the nodes' playback is measured against, strictly
// increasing in time, with every candidate's time among them.
struct Plan {
    std::vector<TrackPoseSample> poses;    // the candidates
    std::vector<size_t> sources;           // each candidate's index in what the caller gave
    std::vector<CameraNode> templates;     // per candidate, the node it makes (empty: one from its pose)
    std::vector<uint8_t> forced;           // per candidate, whether it is always a node (empty: none but the ends)
    std::vector<float> ownTimes;           // per candidate, its time when the one before is a node too (empty: none)
    std::vector<TrackPoseSample> samples;  // empty: the candidates themselves
    std::vector<size_t> at;                // per candidate, its sample (empty: the same index)
    TrackMotion motion;
};

// A pose to make a node, and how far its span strays.
struct Worst {
    size_t pose = 0;
    double score = 0.0;
};

class Reducer {
  public:
    Reducer(Plan plan, const ReductionTolerance& tolerance, std::atomic<float>* progress)
        : plan_(std::move(plan)), poses_(plan_.poses), tolerance_(tolerance), progress_(progress) {
        track_.motion = plan_.motion;
        window_.motion = plan_.motion;
        for (size_t k = 0; k < plan_.forced.size(); ++k)
            if (plan_.forced[k]) forcedList_.push_back(k);
    }

    ReductionResult Run(int32_t maxNodes) {
        ReductionResult result;
        result.motion = plan_.motion;
        if (poses_.empty()) return Finish(result);
        if (poses_.size() == 1) {  // one pose is one node, and nothing plays
            SetKept({0});
            return Finish(result);
        }
        const size_t limit = std::max<size_t>(static_cast<size_t>(std::max(maxNodes, 2)), forcedList_.size() + 2);
        SetKept(WithForced({0, poses_.size() - 1}));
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
        return Finish(result);
    }

  private:
    // What a measure found over one span of the nodes.
    struct SpanMeasure {
        std::array<size_t, 4> key{};  // the poses of the nodes it was played from
        bool exact = false;           // its nodes started at their poses' own times
        // Where they started to the double: the float start times can match the poses' while
        // the sums' rests (what playback adds to them) differ with the nodes before.
        double start = 0.0, end = 0.0;
        double score = 0.0;
        ReductionError error;
    };

    size_t SampleCount() const { return plan_.samples.empty() ? poses_.size() : plan_.samples.size(); }
    const TrackPoseSample& Sample(size_t s) const { return plan_.samples.empty() ? poses_[s] : plan_.samples[s]; }
    size_t SampleOf(size_t pose) const { return plan_.at.empty() ? pose : plan_.at[pose]; }
    bool Forced(size_t pose) const { return !plan_.forced.empty() && plan_.forced[pose]; }
    // A span of no time: a cut, where playback jumps from one node to the next.
    bool IsCut(size_t a, size_t b) const { return !(poses_[b].time > poses_[a].time); }

    // `kept` (in time order) with every forced pose added.
    std::vector<size_t> WithForced(const std::vector<size_t>& kept) const {
        if (forcedList_.empty()) return kept;
        std::vector<size_t> all;
        all.reserve(kept.size() + forcedList_.size());
        std::set_union(kept.begin(), kept.end(), forcedList_.begin(), forcedList_.end(), std::back_inserter(all));
        return all;
    }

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
    // stretch at rest or a cut, a span may be any length. Without that, every start or stop of a
    // held key (the speed jumps) spread short spans over seconds of the flight on both sides of it.
    static constexpr int kSpreadRounds = 40;
    static constexpr double kGrowth = 1.05;
    static constexpr double kChordSlack = 2.0;
    static constexpr double kAim = 0.7;  // the share of the tolerance a span aims at
    // A span of fewer candidates is also measured between its samples: its nodes lie so close
    // that what the spline does between two samples is not what it does at them.
    static constexpr size_t kFineSpan = 8;
    // The rounds shape the spacing only (the phases after them measure every sample), so they
    // measure every kShapeStride-th sample, about one a frame.
    static constexpr size_t kShapeStride = kPieces;

    void Spread(size_t limit, ReductionResult& result) {
        for (int round = 0; round < kSpreadRounds; ++round) {
            SetTimes();
            Measure(result, kShapeStride);
            if (result.withinTolerance || kept_.size() >= limit) return;
            if (progress_) progress_->store(0.8f * static_cast<float>(round) / kSpreadRounds);
            const size_t spans = kept_.size() - 1;
            std::vector<double> spacing(spans);
            for (size_t j = 0; j < spans; ++j) {
                const double factor = std::clamp(scores_[j] / kAim, 1.0, 1.5);
                spacing[j] = (double{poses_[kept_[j + 1]].time} - poses_[kept_[j]].time) / factor;
            }
            SetRates();
            const auto cut = [&](size_t j) { return IsCut(kept_[j], kept_[j + 1]); };
            for (size_t j = 1; j < spans; ++j)
                if (!cut(j - 1) && !cut(j)) spacing[j] = std::min(spacing[j], Allowed(j - 1, j, spacing[j - 1]));
            for (size_t j = spans - 1; j-- > 0;)
                if (!cut(j + 1) && !cut(j)) spacing[j] = std::min(spacing[j], Allowed(j + 1, j, spacing[j + 1]));
            std::vector<double> density(spans);
            double total = 0.0;
            for (size_t j = 0; j < spans; ++j) {
                density[j] = cut(j) ? 0.0 : 1.0 / spacing[j];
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
    // angle, field of view, game speed (nothing over a cut).
    void SetRates() {
        rates_.resize(kept_.size() - 1);
        for (size_t j = 0; j + 1 < kept_.size(); ++j) {
            const TrackPoseSample& a = poses_[kept_[j]];
            const TrackPoseSample& b = poses_[kept_[j + 1]];
            const double h = double{b.time} - a.time;
            if (!(h > 0.0)) {
                rates_[j] = {0.0, 0.0, 0.0, 0.0};
                continue;
            }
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
    // then still play every sample they reach within the tolerance, until a sweep takes none; then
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
    // a control point of the two segments on each side of it, so the samples from two nodes before
    // it to two after are played through the three nodes on each side (fewer at an end of the
    // track, where playback repeats the end node as the window does), by the track's motion.
    bool CanGo(const std::vector<size_t>& swept, const std::vector<size_t>& kept, size_t i) {
        if (Forced(kept[i])) return false;
        size_t window[6];
        size_t n = 0;
        const size_t back = std::min<size_t>(3, swept.size());
        for (size_t j = swept.size() - back; j < swept.size(); ++j) window[n++] = swept[j];
        const size_t ahead = std::min<size_t>(3, kept.size() - 1 - i);
        for (size_t j = i + 1; j <= i + ahead; ++j) window[n++] = kept[j];
        const size_t firstPose = window[back >= 2 ? back - 2 : 0];
        const size_t lastPose = window[back + std::min<size_t>(2, ahead) - 1];
        auto& nodes = window_.nodes;
        for (size_t j = 0; j < n; ++j) {
            if (nodes.size() <= j) nodes.push_back(std::make_unique<CameraNode>());
            *nodes[j] = MakeNode(window[j]);
            nodes[j]->startTime = poses_[window[j]].time;
            nodes[j]->startRest = 0.0f;
        }
        nodes.resize(n);
        window_.noteNodes(0, 0);
        PrepareMotion(window_);
        uint32_t segment = 0;
        size_t from = SampleOf(firstPose);
        for (size_t j = back >= 2 ? back - 2 : 0; j + 1 < n && window[j] < lastPose; ++j) {
            const size_t a = j == 0 ? window[0] : window[j - 1], b = window[j + 1];
            SpanMeasure m;
            Play(window_, segment, from, SampleOf(b), b - a < kFineSpan, m, 1.0);
            if (m.score > 1.0) return false;
            from = SampleOf(b) + 1;
        }
        return true;
    }

    // Plays `track` at samples `from` to `to` into `m`, searching its segments from `segment` on;
    // with `fine`, also at quarters of the time between two samples, where the flight is their
    // blend. Stops early once a sample scores above `enough`.
    void Play(const CameraTrack& track, uint32_t& segment, size_t from, size_t to, bool fine, SpanMeasure& m,
              double enough) const {
        fine = fine && plan_.samples.empty();
        for (size_t k = from; k <= to; ++k) {
            const TrackPoseSample& sample = Sample(k);
            if (fine && k > 0) {
                const TrackPoseSample& previous = Sample(k - 1);
                for (int quarter = 1; quarter < 4; ++quarter) {
                    const float time =
                        static_cast<float>(previous.time + (double{sample.time} - previous.time) * quarter / 4.0);
                    if (!(time > previous.time && time < sample.time)) continue;
                    Score(Blend(previous, sample, time), EvaluateAt(track, time, segment), m);
                }
            }
            Score(sample, EvaluateAt(track, sample.time, segment), m);
            if (m.score > enough) return;
        }
    }

    void Score(const TrackPoseSample& sample, const PlaybackFrame& frame, SpanMeasure& m) const {
        const Stray stray = Compare(sample, frame, tolerance_);
        Widen(m.error, stray.error);
        m.score = std::max(m.score, stray.score);
    }

    // `count` nodes at equal shares of `density` (per second, constant over each span of
    // `spans`), each at the pose nearest its time, the two ends and the forced poses always.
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
        SetKept(WithForced(kept));
    }

    size_t Nearest(float time) const {
        auto it = std::lower_bound(poses_.begin(), poses_.end(), time,
                                   [](const TrackPoseSample& p, float t) { return p.time < t; });
        if (it == poses_.end() || (it != poses_.begin() && time - (it - 1)->time < it->time - time)) --it;
        return static_cast<size_t>(it - poses_.begin());
    }

    CameraNode MakeNode(size_t pose) const {
        if (!plan_.templates.empty()) return plan_.templates[pose];
        CameraNode node;
        FillNode(node, poses_[pose]);
        return node;
    }

    void SetKept(const std::vector<size_t>& kept) {
        kept_ = kept;
        track_.nodes.clear();
        for (size_t k : kept_) track_.nodes.push_back(std::make_unique<CameraNode>(MakeNode(k)));
        track_.noteNodes(0, 0);
    }

    ReductionResult Finish(ReductionResult& result) {
        result.nodes = std::move(track_.nodes);
        for (size_t i = 0; i < result.nodes.size(); ++i) {
            if (plan_.templates.empty()) result.nodes[i]->number = static_cast<int32_t>(i) + 1;
            result.sources.push_back(plan_.sources[kept_[i]]);
        }
        if (progress_) progress_->store(1.0f);
        return std::move(result);
    }

    // Each node's travel time from the one before, chosen so that the start times playback sums
    // land on the poses' own times rather than drifting by a rounding a node; a node whose
    // neighbour before it is kept too keeps its own time where it has one.
    void SetTimes() {
        float sum = 0.0f;
        for (size_t i = 1; i < kept_.size(); ++i) {
            float time = static_cast<float>(double{poses_[kept_[i]].time} - sum);
            if (!plan_.ownTimes.empty() && kept_[i] == kept_[i - 1] + 1) time = plan_.ownTimes[kept_[i]];
            track_.nodes[i]->time = time;
            sum += time;
        }
        track_.noteNodes(0, 0);
        track_.computeStartTimes();
        // Played from the poses' single-precision times, as the candidates and the samples are.
        for (const auto& node : track_.nodes) node->startRest = 0.0f;
    }

    // Plays the nodes at every sample's time: the largest errors into `result`, and the worst
    // straying pose of each span that has one, in time order. Where the curve of a span comes from
    // its own four nodes alone (blended turning: the curve, the easing and the turn of a segment
    // reach no further) and they and its start times are as they were, the span keeps what the
    // last measure found: a pass after a few splits plays only the spans about them.
    std::vector<Worst> Measure(ReductionResult& result, size_t stride = 1) {
        std::vector<Worst> split;
        result.largest = {};
        result.withinTolerance = true;
        const size_t spans = kept_.size() - 1;
        const bool local = plan_.motion.turn == TrackTurn::Blend;
        std::vector<SpanMeasure> measured(spans);
        scores_.assign(spans, 0.0);
        size_t settled = 0;
        size_t old = 0;  // the node of the last measure at pose kept_[j], when it had one
        for (size_t j = 0; j < spans; ++j) {
            SpanMeasure& m = measured[j];
            m.key = KeyOf(kept_, j);
            m.exact = track_.nodes[j]->startTime == poses_[kept_[j]].time &&
                      track_.nodes[j + 1]->startTime == poses_[kept_[j + 1]].time;
            m.start = StartOf(*track_.nodes[j]);
            m.end = StartOf(*track_.nodes[j + 1]);
            while (old < measuredKept_.size() && measuredKept_[old] < kept_[j]) ++old;
            const bool same = stride == 1 && local && m.exact && old + 1 < measuredKept_.size() &&
                              measuredKept_[old] == kept_[j] && measuredSpans_[old].exact &&
                              measuredSpans_[old].key == m.key && measuredSpans_[old].start == m.start &&
                              measuredSpans_[old].end == m.end;
            if (same) {
                m = measuredSpans_[old];
            } else {
                const size_t from = j == 0 ? 0 : SampleOf(kept_[j]) + 1, to = SampleOf(kept_[j + 1]);
                uint32_t segment = static_cast<uint32_t>(j);
                if (stride == 1) {
                    Play(track_, segment, from, to, kept_[j + 1] - kept_[j] < kFineSpan, m,
                         std::numeric_limits<double>::infinity());
                } else {
                    for (size_t k = from; k <= to; k = k + stride > to && k < to ? to : k + stride)
                        Score(Sample(k), EvaluateAt(track_, Sample(k).time, segment), m);
                }
            }
            const size_t a = kept_[j], b = kept_[j + 1];
            Widen(result.largest, m.error);
            scores_[j] = m.score;
            if (m.score > 1.0) {
                result.withinTolerance = false;
            } else {
                settled += b - a;
            }
        }
        // A straying span with no candidate inside it strays because its neighbours are longer:
        // the spline's tangents at its nodes reach over them. Those are split in its place.
        const auto splits = [&](size_t span) { return kept_[span + 1] - kept_[span] >= 2; };
        const auto strays = [&](size_t span) { return scores_[span] > 1.0; };
        for (size_t j = 0; j < spans; ++j) {
            const bool own = strays(j) && splits(j);
            const bool forNeighbour = splits(j) && ((j > 0 && strays(j - 1) && !splits(j - 1)) ||
                                                    (j + 1 < spans && strays(j + 1) && !splits(j + 1)));
            if (own || forNeighbour) split.push_back({Middle(kept_[j], kept_[j + 1]), scores_[j]});
        }
        if (stride == 1) {
            measuredKept_ = kept_;
            measuredSpans_ = std::move(measured);
        }
        if (progress_)
            progress_->store(0.8f + 0.2f * static_cast<float>(settled) / static_cast<float>(poses_.size() - 1));
        return split;
    }

    // The poses of the four nodes playback makes span j from, the ends repeated as it does.
    std::array<size_t, 4> KeyOf(const std::vector<size_t>& kept, size_t j) const {
        const size_t last = kept.size() - 1;
        return {kept[j == 0 ? 0 : j - 1], kept[j], kept[j + 1], kept[std::min(j + 2, last)]};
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
                nodes.push_back(std::make_unique<CameraNode>(MakeNode(add[a].pose)));
                ++a;
            }
            kept.push_back(kept_[i]);
            nodes.push_back(std::move(track_.nodes[i]));
        }
        kept_ = std::move(kept);
        track_.nodes = std::move(nodes);
        track_.noteNodes(0, 0);
    }

    Plan plan_;
    const std::vector<TrackPoseSample>& poses_;  // the candidates, plan_.poses
    ReductionTolerance tolerance_;
    std::atomic<float>* progress_;
    std::vector<size_t> forcedList_;    // the forced candidates, in time order
    std::vector<size_t> kept_;          // the poses that are nodes, in time order
    std::vector<double> shapeDensity_;  // the density the last round placed by, over shapeSpans_
    std::vector<size_t> shapeSpans_;
    std::vector<double> scores_;  // per span, how far its worst sample strays (above 1 beyond the tolerance)
    // What the last measure found, per span of the nodes it measured.
    std::vector<size_t> measuredKept_;
    std::vector<SpanMeasure> measuredSpans_;
    std::vector<std::array<double, 4>> rates_;  // per span, how fast each value changes
    CameraTrack window_;                        // the nodes a removal is tried on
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
    return static_cast<float>(4.0 * std::asin(chord) * kDegrees);
}

ReductionResult ReducePoses(const TrackPoseSample* poses, size_t count, const ReductionTolerance& tolerance,
                            std::atomic<float>* progress, int32_t maxNodes) {
    if (progress) progress->store(0.0f);
    // The frames used, their times from the first: strictly increasing in the precision playback
    // keeps its clock, so every stretch between two frames has a length.
    std::vector<TrackPoseSample> frames;
    std::vector<size_t> sources;
    frames.reserve(count);
    sources.reserve(count);
    double start = 0.0;
    for (size_t k = 0; k < count; ++k) {
        if (!IsUsable(poses[k])) continue;
        if (frames.empty()) start = poses[k].time;
        TrackPoseSample pose = poses[k];
        pose.time = static_cast<float>(double{poses[k].time} - start);
        if (!frames.empty() && !(pose.time > frames.back().time)) continue;
        frames.push_back(pose);
        sources.push_back(k);
    }
    // The candidates and samples alike: every frame and the flight at the points between them.
    Plan plan;
    if (frames.size() >= 2) {
        const std::vector<int> pieces = Pieces(frames, tolerance);
        size_t total = 1;
        for (int p : pieces) total += static_cast<size_t>(p);
        plan.poses.reserve(total);
        plan.sources.reserve(total);
        for (size_t k = 0; k + 1 < frames.size(); ++k) {
            const TrackPoseSample &a = frames[k], &b = frames[k + 1];
            plan.poses.push_back(a);
            plan.sources.push_back(sources[k]);
            const double h = double{b.time} - a.time;
            for (int j = 1; j < pieces[k]; ++j) {
                const float time = static_cast<float>(a.time + h * j / pieces[k]);
                if (!(time > plan.poses.back().time) || !(time < b.time)) continue;
                plan.poses.push_back(Blend(a, b, time));
                plan.sources.push_back(sources[k]);
            }
        }
    }
    if (!frames.empty()) {
        plan.poses.push_back(frames.back());
        plan.sources.push_back(sources.back());
    }
    ReductionResult result = Reducer(std::move(plan), tolerance, progress).Run(maxNodes);
    result.posesUsed = frames.size();
    return result;
}

bool ReduceTrack(CameraTrack& track, const ReductionTolerance& tolerance, ReductionResult& result, std::string& error,
                 int32_t maxNodes) {
    const size_t n = track.nodes.size();
    if (n < 2) {
        error = "the track has fewer than two nodes: nothing to simplify";
        return false;
    }
    track.computeStartTimes();
    const auto& nodes = track.nodes;
    // The candidates play from single-precision start times (the poses' times): so does the input
    // here. Played from the exact sums instead, a sample between a cut's float time and its exact
    // one would show the other side of the cut. The two clocks differ by half a float step of the
    // time at most.
    for (const auto& node : nodes) node->startRest = 0.0f;
    for (size_t i = 1; i < n; ++i) {
        if (!std::isfinite(nodes[i]->startTime)) {
            error = "the track's time up to node " + std::to_string(i + 1) + " is not a finite number";
            return false;
        }
        if (nodes[i]->startTime < nodes[i - 1]->startTime) {
            error = "node " + std::to_string(i + 1) + " has a negative time: it plays before the node ahead of it";
            return false;
        }
    }
    Plan plan;
    // The output plays in node timing from the start times the input plays with: even timing
    // shares the time out over the whole curve's length, so every node taken away anywhere would
    // move every later node.
    plan.motion = track.motion;
    plan.motion.timing = TrackTiming::Node;
    const bool ownTimes = track.motion.timing == TrackTiming::Node;
    const float total = nodes[n - 1]->startTime;
    const double step = double{total} / static_cast<double>(n - 1) / kPieces;
    for (size_t i = 0; i < n; ++i) {
        const CameraNode& node = *nodes[i];
        plan.poses.push_back({node.startTime, node.position, node.orientation, node.fov, node.gameSpeed});
        plan.sources.push_back(i);
        plan.templates.push_back(node);
        if (ownTimes) plan.ownTimes.push_back(node.time);
        // A cut (a node at the time of the one before) and an eased node stay, with the node before
        // a cut: taking either away would change what plays at once.
        const bool cut = i + 1 < n && !(nodes[i + 1]->startTime > node.startTime);
        const bool cutEnd = i > 0 && !(node.startTime > nodes[i - 1]->startTime);
        plan.forced.push_back(cut || cutEnd || node.ease != NodeEase::None ? 1 : 0);
        // The input's playback at the node's time (once for the nodes of a cut: playback shows
        // the first of them there) and at points between it and the next.
        if (!cutEnd) plan.samples.push_back({node.startTime, {}, {}, 0.0f, 0.0f});
        plan.at.push_back(plan.samples.size() - 1);
        if (i + 1 == n) break;
        const double h = double{nodes[i + 1]->startTime} - node.startTime;
        const int pieces =
            h > 0.0 ? static_cast<int>(std::clamp(std::ceil(h / step - 0.01), double{kPieces}, double{kMostPieces}))
                    : 1;
        for (int j = 1; j < pieces; ++j) {
            const float time = static_cast<float>(node.startTime + h * j / pieces);
            if (time > plan.samples.back().time && time < nodes[i + 1]->startTime)
                plan.samples.push_back({time, {}, {}, 0.0f, 0.0f});
        }
    }
    uint32_t segment = 0;
    for (TrackPoseSample& sample : plan.samples) {
        const CameraNode pose = EvaluateAt(track, sample.time, segment).pose;
        sample = {sample.time, pose.position, pose.orientation, pose.fov, pose.gameSpeed};
    }
    result = Reducer(std::move(plan), tolerance, nullptr).Run(maxNodes);
    result.posesUsed = n;
    return true;
}

}  // namespace pexaro
