#include "tracks/track_chan.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "camera/camera_modes.h"
#include "camera/fov_rule.h"

namespace pexaro {

namespace {

constexpr double kDegrees = 180.0 / std::numbers::pi;

// Below this cosine of the middle angle the first and last angles are treated as one: moving
// the split between them changes the rebuilt rotation by at most twice this, well inside what
// a single-precision quaternion holds.
constexpr double kSingularCos = 3e-7;

// `angle` plus the whole turns that bring it nearest `target`.
double NearestTurn(double angle, double target) { return angle + 360.0 * std::round((target - angle) / 360.0); }

// The angles equivalent to `euler` (degrees) nearest `previous`, by the largest change of any.
void ContinueFrom(double euler[3], const double previous[3], bool singular) {
    if (singular) {
        // Only a - c (middle angle +90) or a + c (-90) is defined, held in euler[0] with c = 0:
        // keep the previous c and carry the rest in a. Both solutions of the order agree here.
        const double b = NearestTurn(euler[1], previous[1]);
        const double c = previous[2];
        const double a = std::sin(b / kDegrees) > 0 ? euler[0] + c : euler[0] - c;
        euler[0] = NearestTurn(a, previous[0]);
        euler[1] = b;
        euler[2] = c;
        return;
    }
    const double solutions[2][3] = {{euler[0], euler[1], euler[2]},
                                    {euler[0] + 180.0, 180.0 - euler[1], euler[2] + 180.0}};
    double best = 0.0;
    for (int s = 0; s < 2; ++s) {
        double candidate[3], change = 0.0;
        for (int i = 0; i < 3; ++i) {
            candidate[i] = NearestTurn(solutions[s][i], previous[i]);
            change = std::max(change, std::fabs(candidate[i] - previous[i]));
        }
        if (s == 0 || change < best) {
            best = change;
            for (int i = 0; i < 3; ++i) euler[i] = candidate[i];
        }
    }
}

}  // namespace

ChanPose ToChanPose(const TrackPoseSample& sample, const ChanOptions& options, const ChanPose* previous) {
    // The game's camera axes in world space are the rows of its rotation: right, down, forward
    // (as CameraWorldMatrix builds them). Normalised again in double precision: a single-precision
    // unit quaternion is off by some 1e-7, which near a quarter turn of the middle angle below
    // would be read as a turn of the other two.
    const Quaternion& q = sample.orientation;
    const double n = std::sqrt(double(q.x) * q.x + double(q.y) * q.y + double(q.z) * q.z + double(q.w) * q.w);
    const double x = q.x / n, y = q.y / n, z = q.z / n, w = q.w / n;
    const double right[3] = {1 - 2 * (y * y + z * z), 2 * (x * y + z * w), 2 * (x * z - y * w)};
    const double down[3] = {2 * (x * y - z * w), 1 - 2 * (x * x + z * z), 2 * (y * z + x * w)};
    const double forward[3] = {2 * (x * z + y * w), 2 * (y * z - x * w), 1 - 2 * (x * x + y * y)};
    double position[3] = {sample.position.x, sample.position.y, sample.position.z};

    // The exported camera's axes as the columns of its rotation: right, up (not down) and back
    // (it looks along -Z).
    double r[3][3];
    for (int i = 0; i < 3; ++i) {
        r[i][0] = right[i];
        r[i][1] = -down[i];
        r[i][2] = -forward[i];
    }
    if (options.yUp) {
        // World (x, y, z) with Z up becomes (x, z, -y) with Y up: a quarter turn about X.
        for (int j = 0; j < 3; ++j) {
            const double ry = r[1][j], rz = r[2][j];
            r[1][j] = rz;
            r[2][j] = -ry;
        }
        const double py = position[1];
        position[1] = position[2];
        position[2] = -py;
    }

    ChanPose pose;
    for (int i = 0; i < 3; ++i) pose.position[i] = position[i];
    // r = Rz(c) * Ry(b) * Rx(a). Where the middle angle is a quarter turn either way, only a
    // difference or sum of the other two is defined: put it all in the first.
    const double cosB = std::hypot(r[0][0], r[1][0]);
    double a, b, c;
    b = std::atan2(-r[2][0], cosB);
    if (cosB > kSingularCos) {
        a = std::atan2(r[2][1], r[2][2]);
        c = std::atan2(r[1][0], r[0][0]);
    } else {
        a = std::atan2(-r[1][2], r[1][1]);
        c = 0.0;
    }
    pose.rotation[0] = a * kDegrees;
    pose.rotation[1] = b * kDegrees;
    pose.rotation[2] = c * kDegrees;
    pose.singular = cosB <= kSingularCos;
    if (previous) ContinueFrom(pose.rotation, previous->rotation, pose.singular);
    pose.verticalFov = PictureVerticalFov(sample.fov, options.fovScale);
    return pose;
}

TrackPoseSample FromChanPose(const ChanPose& pose, const ChanOptions& options) {
    // r = Rz(c) * Ry(b) * Rx(a), its columns the camera's right, up and back.
    const double a = pose.rotation[0] / kDegrees, b = pose.rotation[1] / kDegrees, c = pose.rotation[2] / kDegrees;
    const double ca = std::cos(a), sa = std::sin(a), cb = std::cos(b), sb = std::sin(b), cc = std::cos(c),
                 sc = std::sin(c);
    double r[3][3] = {{cc * cb, cc * sb * sa - sc * ca, cc * sb * ca + sc * sa},
                      {sc * cb, sc * sb * sa + cc * ca, sc * sb * ca - cc * sa},
                      {-sb, cb * sa, cb * ca}};
    double position[3] = {pose.position[0], pose.position[1], pose.position[2]};
    if (options.yUp) {
        // (x, y, z) with Y up was the game's (x, -z, y) with Z up.
        for (int j = 0; j < 3; ++j) {
            const double ry = r[1][j], rz = r[2][j];
            r[1][j] = -rz;
            r[2][j] = ry;
        }
        const double py = position[1];
        position[1] = -position[2];
        position[2] = py;
    }
    // The game's rotation, as a column-vector matrix: its columns are right, down and forward.
    double m[3][3];
    for (int i = 0; i < 3; ++i) {
        m[i][0] = r[i][0];
        m[i][1] = -r[i][1];
        m[i][2] = -r[i][2];
    }
    // Its quaternion, from the largest of the four diagonal sums so no division is by a small one.
    double q[4];  // x, y, z, w
    const double trace = m[0][0] + m[1][1] + m[2][2];
    if (trace > 0.0) {
        const double s4 = 2.0 * std::sqrt(1.0 + trace);
        q[3] = 0.25 * s4;
        q[0] = (m[2][1] - m[1][2]) / s4;
        q[1] = (m[0][2] - m[2][0]) / s4;
        q[2] = (m[1][0] - m[0][1]) / s4;
    } else {
        int i = 0;
        if (m[1][1] > m[i][i]) i = 1;
        if (m[2][2] > m[i][i]) i = 2;
        const int j = (i + 1) % 3, k = (i + 2) % 3;
        const double s4 = 2.0 * std::sqrt(1.0 + m[i][i] - m[j][j] - m[k][k]);
        q[i] = 0.25 * s4;
        q[j] = (m[j][i] + m[i][j]) / s4;
        q[k] = (m[k][i] + m[i][k]) / s4;
        q[3] = (m[k][j] - m[j][k]) / s4;
    }
    const double n = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    TrackPoseSample sample;
    sample.position = {float(position[0]), float(position[1]), float(position[2])};
    sample.orientation = {float(q[0] / n), float(q[1] / n), float(q[2] / n), float(q[3] / n)};
    sample.fov = static_cast<float>(GameFovFromVertical(pose.verticalFov, options.fovScale));
    return sample;
}

namespace {

constexpr int kChanFields = 8;

bool ParseNumber(std::string_view field, double& value) {
    // from_chars takes no leading plus, which other writers may put there.
    if (field.size() > 1 && field[0] == '+' && field[1] != '-') field.remove_prefix(1);
    const auto [end, problem] = std::from_chars(field.data(), field.data() + field.size(), value);
    return problem == std::errc() && end == field.data() + field.size();
}

}  // namespace

bool ParseChan(std::string_view text, std::vector<ChanFrame>& frames, std::string& error) {
    static const char* const kFieldNames[kChanFields] = {"the frame number", "position x",       "position y",
                                                         "position z",       "rotation x",       "rotation y",
                                                         "rotation z",       "the field of view"};
    frames.clear();
    size_t lineNumber = 0;
    const auto fail = [&](const std::string& problem) {
        error = "line " + std::to_string(lineNumber) + ": " + problem;
        frames.clear();
        return false;
    };
    while (!text.empty()) {
        ++lineNumber;
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        std::string_view fields[kChanFields];
        int count = 0;
        size_t at = 0;
        while (true) {
            while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
            if (at >= line.size()) break;
            const size_t start = at;
            while (at < line.size() && line[at] != ' ' && line[at] != '\t') ++at;
            if (count < kChanFields) fields[count] = line.substr(start, at - start);
            ++count;
        }
        if (count == 0 || fields[0].front() == '#') continue;
        if (count != kChanFields)
            return fail("has " + std::to_string(count) +
                        " fields, a frame needs 8 (frame, position x y z, "
                        "rotation x y z, vertical field of view)");
        double values[kChanFields];
        for (int f = 0; f < kChanFields; ++f) {
            if (!ParseNumber(fields[f], values[f]))
                return fail(std::string(kFieldNames[f]) + " \"" + std::string(fields[f]) + "\" is not a number");
            if (!std::isfinite(values[f])) return fail(std::string(kFieldNames[f]) + " is not a finite number");
        }
        if (!frames.empty() && !(values[0] > frames.back().frame)) {
            char text[96];
            std::snprintf(text, sizeof text, "frame %.9g does not come after frame %.9g", values[0],
                          frames.back().frame);
            return fail(text);
        }
        if (!(values[7] > 0.0 && values[7] < 180.0))
            return fail("the field of view must lie between 0 and 180 degrees");
        if (frames.size() >= static_cast<size_t>(kMaxTrackNodes))
            return fail("more than " + std::to_string(kMaxTrackNodes) + " frames, the most a track holds");
        ChanFrame frame;
        frame.frame = values[0];
        for (int i = 0; i < 3; ++i) {
            frame.pose.position[i] = values[1 + i];
            frame.pose.rotation[i] = values[4 + i];
        }
        frame.pose.verticalFov = values[7];
        frames.push_back(frame);
    }
    if (frames.empty()) {
        error = "holds no frames";
        return false;
    }
    return true;
}

std::vector<TrackPoseSample> ChanPoses(const std::vector<ChanFrame>& frames, double rate, const ChanOptions& options,
                                       size_t* heldFov) {
    std::vector<TrackPoseSample> poses;
    poses.reserve(frames.size());
    size_t held = 0;
    for (const ChanFrame& f : frames) {
        TrackPoseSample pose = FromChanPose(f.pose, options);
        pose.time = static_cast<float>((f.frame - frames.front().frame) / rate);
        const float fov = LimitFov(pose.fov);
        held += fov != pose.fov ? 1 : 0;
        pose.fov = fov;
        poses.push_back(pose);
    }
    if (heldFov) *heldFov = held;
    return poses;
}

TrackReadResult TrackFromChan(std::string_view text, double rate, const ChanOptions& options,
                              const ReductionTolerance& tolerance, const std::string& name, ChanImportReport* report) {
    TrackReadResult read;
    std::vector<ChanFrame> frames;
    if (!ParseChan(text, frames, read.error)) return read;
    if (frames.size() < 2) {
        read.error = "holds one frame: a track needs two to move";
        return read;
    }
    size_t heldFov = 0;
    const std::vector<TrackPoseSample> poses = ChanPoses(frames, rate, options, &heldFov);
    // Frames closer than a float's step at the end of a long track would share a node time.
    for (size_t i = 1; i < poses.size(); ++i) {
        if (!(poses[i].time > poses[i - 1].time)) {
            read.error = "frames " + std::to_string(i) + " and " + std::to_string(i + 1) +
                         " fall at the same moment at this rate";
            return read;
        }
    }
    ReductionResult reduced = ReducePoses(poses.data(), poses.size(), tolerance);
    if (report) *report = {frames.size(), heldFov, reduced.largest, reduced.withinTolerance};
    auto track = std::make_unique<CameraTrack>();
    track->name = name;
    track->mode = Free;
    track->nodes = std::move(reduced.nodes);
    track->nodeCounter = static_cast<int32_t>(track->nodes.size());
    read.track = std::move(track);
    return read;
}

void AppendChanLine(std::string& out, uint64_t frameNumber, const ChanPose& pose) {
    // Continued angles grow by whole turns: past 1000 degrees each added digit keeps the six
    // decimals a smaller angle is written with.
    int digits[3];
    for (int i = 0; i < 3; ++i) {
        digits[i] = 9;
        for (double m = 1000; std::fabs(pose.rotation[i]) >= m && digits[i] < 17; m *= 10) ++digits[i];
    }
    char line[320];
    // Adding zero turns a negative zero into "0".
    const int n = std::snprintf(line, sizeof line, "%llu\t%.9g\t%.9g\t%.9g\t%.*g\t%.*g\t%.*g\t%.9g\n",
                                static_cast<unsigned long long>(frameNumber), pose.position[0] + 0.0,
                                pose.position[1] + 0.0, pose.position[2] + 0.0, digits[0], pose.rotation[0] + 0.0,
                                digits[1], pose.rotation[1] + 0.0, digits[2], pose.rotation[2] + 0.0, pose.verticalFov);
    if (n > 0) out.append(line, size_t(n) < sizeof line ? size_t(n) : sizeof line - 1);
}

}  // namespace pexaro
