// How a track moves between its nodes: the timing, the curve, the turning and the easing at each
// node. They travel in the node record's 32-bit motion word (bytes 44..47 of the track file); a
// word of zero is the original playback, bit for bit.
//
// Word layout (bit 0 lowest):
//   bits  0..3   easing at this node: 0 none, 1 in (arrive at rest), 2 out (leave from rest), 3 both
//   bits  4..15  reserved for further per-node settings, zero
//   bits 16..19  timing, first node only: 0 the nodes' own times, 1 even speed along the curve
//   bits 20..23  curve, first node only: 0 uniform Catmull-Rom, 1 centripetal Catmull-Rom
//   bits 24..27  turning, first node only: 0 component-wise blend, 1 smooth spherical spline
//   bits 28..31  reserved, zero
// A word with a reserved bit, a track-wide field on a later node or a value a field does not
// define is refused, never guessed at: it comes from a newer tool.
#pragma once
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "camera/camera_math.h"

namespace pexaro {

// Each enum ends in Count, which no track holds: the tables below are checked against it, so a
// value without its row does not compile.
enum class NodeEase : uint8_t { None = 0, In = 1, Out = 2, InOut = 3, Count };
enum class TrackTiming : uint8_t { Node = 0, Even = 1, Count };
enum class TrackCurve : uint8_t { Uniform = 0, Centripetal = 1, Count };
enum class TrackTurn : uint8_t { Blend = 0, Smooth = 1, Count };

inline constexpr int kNodeEaseCount = static_cast<int>(NodeEase::Count);
inline constexpr int kTrackTimingCount = static_cast<int>(TrackTiming::Count);
inline constexpr int kTrackCurveCount = static_cast<int>(TrackCurve::Count);
inline constexpr int kTrackTurnCount = static_cast<int>(TrackTurn::Count);

// The track-wide settings; node 0's word carries them.
struct TrackMotion {
    TrackTiming timing = TrackTiming::Node;
    TrackCurve curve = TrackCurve::Uniform;
    TrackTurn turn = TrackTurn::Blend;
    bool operator==(const TrackMotion&) const = default;
};

inline constexpr uint32_t kEaseShift = 0, kTimingShift = 16, kCurveShift = 20, kTurnShift = 24;
inline constexpr uint32_t kMotionFieldMask = 0xF;

// One value of a motion option, in its enum's order; value 0 is the default.
struct MotionValue {
    const char* word;   // as the JSON form, its messages and the track tool's info write it
    const char* label;  // as the TRACKS tab shows it
};

inline constexpr MotionValue kNodeEaseValues[] = {{"none", "none"}, {"in", "in"}, {"out", "out"}, {"in-out", "in-out"}};
inline constexpr MotionValue kTrackTimingValues[] = {{"node", "node times"}, {"even", "even speed"}};
inline constexpr MotionValue kTrackCurveValues[] = {{"uniform", "uniform"}, {"centripetal", "centripetal"}};
inline constexpr MotionValue kTrackTurnValues[] = {{"blend", "blend"}, {"smooth", "smooth"}};

// The track-wide options, in TrackMotion's order (the order the JSON form writes them in).
enum class MotionChoice : uint8_t { Timing, Curve, Turn, Count };

// One motion option: its values and where each form keeps it.
struct MotionOption {
    const char* key;      // its field in the JSON form ("ease" in a node, the others at the top)
    const char* noun;     // as messages and the track tool's info name it
    const char* caption;  // over its combo on the TRACKS tab
    const char* combo;    // the combo's id
    uint32_t shift;       // its field in the motion word
    std::span<const MotionValue> values;
    // A track-wide option's value in TrackMotion, as its row's index (none for the easing).
    int (*get)(const TrackMotion&) = nullptr;
    void (*set)(TrackMotion&, int) = nullptr;
};

template <auto Field>
constexpr int GetMotionField(const TrackMotion& motion) {
    return static_cast<int>(motion.*Field);
}
template <auto Field>
constexpr void SetMotionField(TrackMotion& motion, int value) {
    motion.*Field = static_cast<std::remove_cvref_t<decltype(motion.*Field)>>(value);
}

// The easing, per node.
inline constexpr MotionOption kEaseOption = {"ease", "easing", "Easing", "##nodeEase", kEaseShift, kNodeEaseValues};
// The track-wide options, one row per MotionChoice.
inline constexpr MotionOption kTrackOptions[] = {
    {"timing", "timing", "Timing", "##trackTiming", kTimingShift, kTrackTimingValues,
     GetMotionField<&TrackMotion::timing>, SetMotionField<&TrackMotion::timing>},
    {"curve", "curve", "Curve", "##trackCurve", kCurveShift, kTrackCurveValues, GetMotionField<&TrackMotion::curve>,
     SetMotionField<&TrackMotion::curve>},
    {"turn", "turning", "Turning", "##trackTurn", kTurnShift, kTrackTurnValues, GetMotionField<&TrackMotion::turn>,
     SetMotionField<&TrackMotion::turn>},
};

constexpr const MotionOption& TrackOption(MotionChoice choice) { return kTrackOptions[static_cast<size_t>(choice)]; }

// Every row names its value for the documents and the tab; no two share a word.
constexpr bool Named(std::span<const MotionValue> values) {
    for (size_t i = 0; i < values.size(); ++i) {
        if (!values[i].word || !*values[i].word || !values[i].label || !*values[i].label) return false;
        for (size_t j = 0; j < i; ++j)
            if (std::string_view(values[i].word) == values[j].word) return false;
    }
    return true;
}

static_assert(std::size(kNodeEaseValues) == kNodeEaseCount, "one row per easing, in the enum's order");
static_assert(std::size(kTrackTimingValues) == kTrackTimingCount, "one row per timing, in the enum's order");
static_assert(std::size(kTrackCurveValues) == kTrackCurveCount, "one row per curve, in the enum's order");
static_assert(std::size(kTrackTurnValues) == kTrackTurnCount, "one row per turning, in the enum's order");
static_assert(std::size(kTrackOptions) == static_cast<size_t>(MotionChoice::Count), "one row per track-wide option");
static_assert(
    [] {
        if (!Named(kEaseOption.values)) return false;
        for (const MotionOption& option : kTrackOptions)
            if (!Named(option.values) || option.values.size() > kMotionFieldMask + 1) return false;
        return kEaseOption.values.size() <= kMotionFieldMask + 1;
    }(),
    "every motion value has a word and a label, and fits its field of the word");

// The curves' words alone, as a list takes them.
inline constexpr auto kTrackCurveNames = [] {
    std::array<const char*, std::size(kTrackCurveValues)> words{};
    for (size_t i = 0; i < words.size(); ++i) words[i] = kTrackCurveValues[i].word;
    return words;
}();

// The word of node `index` (track-wide fields only on node 0).
uint32_t MotionWord(NodeEase ease, const TrackMotion& motion, size_t index);
// Reads a word; on success sets `ease` and, for node 0, `motion`. Otherwise an empty result
// and `problem` in words ("unknown bits 0x00000f00 set", ...).
bool ReadMotionWord(uint32_t word, size_t index, NodeEase& ease, TrackMotion& motion, std::string& problem);

inline bool EasesIn(NodeEase e) { return (static_cast<uint8_t>(e) & 1u) != 0; }
inline bool EasesOut(NodeEase e) { return (static_cast<uint8_t>(e) & 2u) != 0; }

// Even speed's table per segment: the curve parameter at kArcSteps equal steps of length, with
// the curve's slowest points (at most two) among them, so that between two entries the speed
// only rises or only falls and a short quadrature from the entry before is exact to the float.
inline constexpr int kArcSteps = 16;
inline constexpr int kArcPoints = kArcSteps + 3;

// The curve's speed divided by the segment's length, so that the arithmetic stays in range
// however long the segment: speed(u) / length = |(da·u + db)·u + dc|.
struct SegmentArc {
    Float3 da, db, dc;
    float slow[2] = {2.0f, 2.0f};  // fractions of the length at the slowest points; 2 for none
};

struct ArcPoint {
    float u = 0.0f;      // curve parameter
    float s = 0.0f;      // fraction of the segment's length up to it
    float speed = 0.0f;  // speed / length there
    float scale = 1.0f;  // the true length to the next entry over ArcLength's for it
};

inline float ArcSpeed(const SegmentArc& arc, float u) {
    const float x = (arc.da.x * u + arc.db.x) * u + arc.dc.x;
    const float y = (arc.da.y * u + arc.db.y) * u + arc.dc.y;
    const float z = (arc.da.z * u + arc.db.z) * u + arc.dc.z;
    return std::sqrt(x * x + y * y + z * z);
}

// Length / segment length from u0 to u1 (three-point Gauss-Legendre); the tables and the frame
// share it, so that an entry's scale makes it meet the next entry exactly.
inline float ArcLength(const SegmentArc& arc, float u0, float u1) {
    const float half = 0.5f * (u1 - u0), mid = u0 + half, k = 0.77459667f * half;
    return half * (0.5555556f * (ArcSpeed(arc, mid - k) + ArcSpeed(arc, mid + k)) + 0.8888889f * ArcSpeed(arc, mid));
}

// The most an eased segment's far end moves relative to its mean rate (a neighbour much faster
// than the eased segment).
inline constexpr float kMaxEaseRate = 64.0f;

// What playback needs per segment once the track changed, so that a frame costs the same for
// any track: the curve as a cubic, its length, and for smooth turning the turn as a cubic.
struct SegmentMotion {
    Float3 a, b, c;       // position(u) = ((a·u + b)·u + c)·u + start node's position
    float length = 0.0f;  // along the curve
    uint8_t ease = 0;     // bit 0: leaves its first node from rest, bit 1: arrives at its last at rest
    // Eased at one end only: its rate at the other end, relative to its mean, which meets the
    // neighbouring segment's speed there.
    float rate = 2.0f;
};

// Smooth turning in one segment: its first node's orientation turned by a rotation vector that
// is a cubic in the segment's progress u, so a frame needs no choice of the short way.
struct SegmentTurn {
    Quaternion from;  // the first node's orientation, of unit length
    Float3 a, b, c;   // half the rotation vector from `from`: ((a·u + b)·u + c)·u
};

// The tables of one track, built by CameraTrack::computeStartTimes. `active` is false for a
// track whose settings are all the defaults: it plays by the original evaluation.
struct MotionTables {
    bool active = false;
    size_t nodeCount = 0;  // nodes the tables were built for; any other count plays by default
    uint64_t mark = 0;     // the nodes' mark (NodeEdits) they and the start times were made for
    TrackMotion motion;
    std::vector<SegmentMotion> segments;
    std::vector<SegmentTurn> turns;  // smooth turning only
    // Even speed only: per segment its SegmentArc and kArcPoints entries.
    std::vector<SegmentArc> arcs;
    std::vector<ArcPoint> arc;
    // Each node's easing as the tables were made for, and how many nodes were eased: what an
    // edit replaced, so that the tables follow it without a walk over the track.
    std::vector<NodeEase> eases;
    size_t eased = 0;
};

struct CameraNode;

// Segment i (from node i to i + 1) of `nodes` under `curve`: its length along the curve and the
// curve's speed at its two ends per unit of its parameter.
struct SegmentShape {
    double length = 0.0, startSpeed = 0.0, endSpeed = 0.0;
};
SegmentShape MeasureSegment(const std::vector<std::unique_ptr<CameraNode>>& nodes, size_t i, TrackCurve curve);

// How long an eased segment takes in even timing, relative to an uneased one of the same
// length: its far end (or, eased at both, its fastest point) then matches the others' speed.
float EaseWeight(const SegmentMotion& segment);
// The fraction of a segment covered after a fraction `s` of its time. An eased end starts or
// stops at rest with no jolt; the other end leaves or arrives at `segment.rate` times the mean.
float EaseProgress(const SegmentMotion& segment, float s);
// Its rate at the segment's start (s = 0) and end (s = 1).
float EaseRateAtStart(const SegmentMotion& segment);
float EaseRateAtEnd(const SegmentMotion& segment);

}  // namespace pexaro
