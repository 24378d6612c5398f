// pexaro-track: reads, converts and edits camera track files outside the game, with the same
// track code the plug-in loads them with.
#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "camera/camera_modes.h"
#include "cli/cli_files.h"
#include "host/version.h"
#include "platform/text_encoding.h"
#include "tracks/track_chan.h"
#include "tracks/track_code.h"
#include "tracks/track_codec.h"
#include "tracks/track_edits.h"
#include "tracks/track_files.h"
#include "tracks/track_reduction.h"
#include "tracks/track_sampling.h"
#include "tracks/track_text.h"

namespace {

using namespace pexaro;

// These values are the exit statuses listed in the usage text, so scripts depend on the numbers.
// kDone must stay 0, because the commands test the result of LoadTrack as a condition and return
// at once on anything else.
enum Exit : int { kDone = 0, kRefused = 1, kUsageError = 2, kFileError = 3 };

using Args = std::vector<std::string>;

const char* UsageText();

int Usage(const char* problem) {
    std::fprintf(stderr, "pexaro-track: %s\n\n%s", problem, UsageText());
    return kUsageError;
}

int Fail(int status, const std::string& where, const std::string& problem) {
    std::fprintf(stderr, "pexaro-track: %s: %s\n", where.c_str(), problem.c_str());
    return status;
}

// The whole file, up to `limit` bytes plus one so that a larger file shows as such.
bool ReadInput(const std::string& path, size_t limit, std::string& bytes, std::string& error) {
    std::FILE* file = path == "-" ? stdin : cli::OpenFile(path, "rb");
    if (!file) {
        error = std::strerror(errno);
        return false;
    }
    bytes.clear();
    char buffer[65536];
    size_t got = 0;
    while (bytes.size() <= limit && (got = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, got);
    const bool failed = std::ferror(file) != 0;
    if (file != stdin) std::fclose(file);
    if (failed) error = "read error";
    return !failed;
}

using cli::WriteOutput;

// A conversion writes another format than it reads: written over its input, it would leave
// neither. (An edit writes the format it reads and may replace its input.)
int RefuseOwnInput(const std::string& in, const std::string& out) {
    if (in == "-" || out == "-" || !cli::SameFile(in, out)) return kDone;
    return Fail(kFileError, out, "is the input file; a conversion does not write over its input");
}

constexpr size_t kMaxTrackFileBytes = kTrackHeaderBytes + kTrackRecordBytes * kMaxTrackFileNodes;

// Why the loader refuses `bytes`, the start of a file of `size` bytes (0 when its size is not
// known), in words (the verdict itself is the loader's).
std::string WhyRefused(std::string_view bytes, uintmax_t size) {
    if (bytes.size() < kTrackHeaderBytes) return "is shorter than a track file's 8-byte header";
    const auto le32 = [&](size_t at) {
        uint32_t v = 0;
        for (int b = 0; b < 4; ++b) v |= uint32_t(static_cast<uint8_t>(bytes[at + b])) << (8 * b);
        return v;
    };
    const auto count = static_cast<int32_t>(le32(0));
    const auto mode = static_cast<int32_t>(le32(4));
    if (count < 0 || count > kMaxTrackFileNodes)
        return "claims " + std::to_string(count) + " nodes (0 to " + std::to_string(kMaxTrackFileNodes) + " allowed)";
    if (!IsTrackMode(mode)) {
        return "has camera mode " + std::to_string(mode) + " (" + std::to_string(kUnboundMode) + " to " +
               std::to_string(kCameraModeCount - 1) + " allowed)";
    }
    const size_t expected = kTrackHeaderBytes + kTrackRecordBytes * static_cast<size_t>(count);
    if (bytes.size() < expected)
        return "is cut short: " + std::to_string(count) + " nodes need " + std::to_string(expected) +
               " bytes, it has " + std::to_string(bytes.size());
    if (bytes.size() > expected) {
        // Only the start of a larger file was read.
        const std::string after = size >= bytes.size() ? std::to_string(size - expected)
                                                       : "more than " + std::to_string(bytes.size() - expected);
        return "has " + after + " bytes after its " + std::to_string(count) + " nodes";
    }
    for (int32_t k = 0; k < count; ++k)
        for (size_t offset = 4; offset < 44; offset += 4)
            if (!std::isfinite(std::bit_cast<float>(le32(kTrackHeaderBytes + kTrackRecordBytes * k + offset))))
                return "node " + std::to_string(k + 1) + " holds a value that is not a finite number";
    return "is not a track file";
}

// Reads a track file as the plug-in does. On failure returns the exit status to use.
int LoadTrack(const std::string& path, std::unique_ptr<CameraTrack>& track) {
    std::string bytes, error;
    if (!ReadInput(path, kMaxTrackFileBytes, bytes, error)) return Fail(kFileError, path, error);
    const std::string name = cli::FileStem(path);
    std::string motionProblem;
    track = DecodeTrack(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), name, &motionProblem);
    if (!track && !motionProblem.empty())
        return Fail(kRefused, path, "not a track this version reads: " + motionProblem);
    if (!track) {
        unsigned long long size = 0;
        if (path == "-" || !cli::FileSize(path, size)) size = 0;
        return Fail(kRefused, path, "not a valid track file: it " + WhyRefused(bytes, size));
    }
    return kDone;
}

// A track that does not fit is refused before anything is opened for writing, so an existing
// output file stays as it was. Refusal gives status 1 and a failed write gives 3.
int SaveTrack(const CameraTrack& track, const std::string& path) {
    if (!FitsInAFile(track)) return Fail(kRefused, path, "the track cannot be written as a track file");
    const std::vector<uint8_t> bytes = EncodeTrack(track);
    std::string error;
    if (!WriteOutput(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), error))
        return Fail(kFileError, path, error);
    return kDone;
}

// The fewest digits that read back as the same float: a total of 0.3 s shows as 0.3, not as
// the 0.300000012 of its nearest float written out in double precision.
std::string Shortest(float value) {
    char text[32];
    const auto [end, error] = std::to_chars(text, text + sizeof text, value);
    return error == std::errc() ? std::string(text, end) : std::string("?");
}

int Info(const std::string& path) {
    std::unique_ptr<CameraTrack> track;
    if (int status = LoadTrack(path, track)) return status;
    std::printf("mode: %s\n", TrackModeName(track->mode));
    std::printf("nodes: %zu\n", track->nodes.size());
    std::printf("total time: %s s\n", Shortest(static_cast<float>(TrackTotalTime(*track))).c_str());
    std::printf("path length: %.9g (along the curve)\n", TrackPathLength(*track));
    size_t eased = 0;
    for (const auto& node : track->nodes) eased += node->ease != NodeEase::None ? 1 : 0;
    std::string motion;  // "node timing, uniform curve, blend turning"
    for (const MotionOption& option : kTrackOptions)
        motion += std::string(motion.empty() ? "" : ", ") +
                  option.values[static_cast<size_t>(option.get(track->motion))].word + " " + option.noun;
    std::printf("motion: %s, %zu eased node%s\n", motion.c_str(), eased, eased == 1 ? "" : "s");
    const NodeSpeedChange change = LargestSpeedChange(*track);
    if (change.found) {
        std::printf("largest speed change at a node: %.6g units/s at node %zu (%.6g to %.6g)\n",
                    std::fabs(change.after - change.before), change.node + 1, change.before, change.after);
    } else {
        std::printf("largest speed change at a node: none (no node between two timed segments)\n");
    }
    if (track->nodes.empty()) {
        std::printf("game speed: none (no nodes)\n");
    } else {
        float low = track->nodes[0]->gameSpeed, high = low;
        for (const auto& node : track->nodes) {
            low = std::min(low, node->gameSpeed);
            high = std::max(high, node->gameSpeed);
        }
        std::printf("game speed: %.9g to %.9g\n", static_cast<double>(low), static_cast<double>(high));
    }
    return kDone;
}

// The verdict is LoadTrack's alone: a refused file has already been explained on standard error
// with status 1, and an unreadable one gives 3, so only success is printed here.
int Check(const std::string& path) {
    std::unique_ptr<CameraTrack> track;
    if (int status = LoadTrack(path, track)) return status;
    std::printf("%s: a valid track file (%zu nodes)\n", path.c_str(), track->nodes.size());
    return kDone;
}

int ToJson(const std::string& path, const std::string& out) {
    if (int status = RefuseOwnInput(path, out)) return status;
    std::unique_ptr<CameraTrack> track;
    if (int status = LoadTrack(path, track)) return status;
    std::string text, error;
    if (!TrackToText(*track, text, error)) return Fail(kRefused, path, error);
    if (!WriteOutput(out, text, error)) return Fail(kFileError, out, error);
    return kDone;
}

int FromJson(const std::string& path, const std::string& out) {
    if (int status = RefuseOwnInput(path, out)) return status;
    std::string text, error;
    if (!ReadInput(path, kMaxTrackTextBytes, text, error)) return Fail(kFileError, path, error);
    TrackReadResult read = TrackFromText(text);
    if (!read.track) return Fail(kRefused, path, read.error);
    return SaveTrack(*read.track, out);
}

int Code(const std::string& path) {
    std::unique_ptr<CameraTrack> track;
    if (int status = LoadTrack(path, track)) return status;
    std::string code, error;
    if (!TrackToCode(*track, code, error)) return Fail(kRefused, path, error);
    std::printf("%s\n", code.c_str());
    return kDone;
}

// Anything other than "-" is taken as the code itself, never as a file name. For "-", ReadInput
// clears the string first, so the dash does not end up in front of the code.
int FromCode(const std::string& argument, const std::string& out) {
    std::string text = argument, error;
    if (argument == "-" && !ReadInput("-", 2 * kMaxTrackFileBytes, text, error))
        return Fail(kFileError, "standard input", error);
    TrackReadResult read = TrackFromCode(text, "");
    if (!read.track) return Fail(kRefused, "code", read.error);
    return SaveTrack(*read.track, out);
}

int RetimeEvenly(const std::string& path, const std::string& out) {
    std::unique_ptr<CameraTrack> track;
    if (int status = LoadTrack(path, track)) return status;
    std::string error;
    if (!RetimeEven(*track, error)) return Fail(kRefused, path, error);
    return SaveTrack(*track, out);
}

int Retime(const std::string& seconds, const std::string& path, const std::string& out) {
    char* end = nullptr;
    const double total = std::strtod(seconds.c_str(), &end);
    // The end pointer catches trailing text such as "12s", and the finite test catches "inf",
    // "nan" and "1e999". An empty argument needs its own test, because strtod then stops at the
    // terminator just as it does after a full number. All this comes before the file is opened, so
    // a bad number is a usage error even when the file is missing.
    if (seconds.empty() || *end != '\0' || !std::isfinite(total) || total <= 0.0)
        return Usage(("--total needs a positive number of seconds, not \"" + seconds + "\"").c_str());
    std::unique_ptr<CameraTrack> track;
    if (int status = LoadTrack(path, track)) return status;
    std::string error;
    if (!RetimeTrack(*track, total, error)) return Fail(kRefused, path, error);
    return SaveTrack(*track, out);
}

// The input is read completely and closed before SaveTrack opens anything, which is what lets both
// paths name the same file. Retime works the same way.
int Reverse(const std::string& path, const std::string& out) {
    std::unique_ptr<CameraTrack> track;
    if (int status = LoadTrack(path, track)) return status;
    ReverseTrack(*track);
    return SaveTrack(*track, out);
}

// What `sample` was asked for beyond the track and the rate.
struct SampleOptions {
    ChanOptions chan;
    bool chanOnly = false;  // an option given that only the chan format reads
    // The pose the next chan row continues its angles from: the row before, or for the first
    // row the track's first pose whose angles are all defined.
    std::optional<ChanPose> chanPrevious;
};

// The ways `sample` can write its poses; a new format is one more row.
struct SampleFormat {
    const char* name;
    void (*begin)(std::FILE* out);
    void (*row)(std::FILE* out, const TrackPoseSample& sample, uint64_t index, SampleOptions& options);
    bool takesChanOptions;
};

void CsvBegin(std::FILE* out) { std::fputs("time,x,y,z,qx,qy,qz,qw,fov,gameSpeed\n", out); }

void CsvRow(std::FILE* out, const TrackPoseSample& s, uint64_t, SampleOptions&) {
    const Float3& p = s.position;
    const Quaternion& q = s.orientation;
    // Nine significant digits read back to the same single-precision value.
    std::fprintf(out, "%.9g,%.9g,%.9g,%.9g,%.9g,%.9g,%.9g,%.9g,%.9g,%.9g\n", double(s.time), double(p.x), double(p.y),
                 double(p.z), double(q.x), double(q.y), double(q.z), double(q.w), double(s.fov), double(s.gameSpeed));
}

// Readers of .chan take no header: a frame a line, counted from 1.
void ChanBegin(std::FILE*) {}

void ChanRow(std::FILE* out, const TrackPoseSample& s, uint64_t index, SampleOptions& options) {
    const ChanPose pose = ToChanPose(s, options.chan, options.chanPrevious ? &*options.chanPrevious : nullptr);
    options.chanPrevious = pose;
    std::string line;
    AppendChanLine(line, index + 1, pose);
    std::fputs(line.c_str(), out);
}

constexpr SampleFormat kSampleFormats[] = {
    {"csv", CsvBegin, CsvRow, false},
    {"chan", ChanBegin, ChanRow, true},
};

// "16:9" or "1.7778": a picture's width over its height.
bool ParseAspect(const std::string& text, double& aspect) {
    const size_t colon = text.find(':');
    const auto number = [](const std::string& t, double& v) {
        char* end = nullptr;
        v = std::strtod(t.c_str(), &end);
        return !t.empty() && *end == '\0' && std::isfinite(v) && v > 0;
    };
    double w = 0, h = 1;
    if (colon == std::string::npos ? !number(text, w)
                                   : !number(text.substr(0, colon), w) || !number(text.substr(colon + 1), h))
        return false;
    aspect = w / h;
    return std::isfinite(aspect) && aspect >= 0.01 && aspect <= 100;
}

// The options both directions of the chan format share: --y-up, and the game's field-of-view rule
// as --fov-scale K or, as the export always took it, --aspect W:H (the game's angle the
// horizontal one of such a picture, K = H / W). Returns false when `args[i]` is none of them;
// `status` is then 0, or the usage error to return when it was one with a bad value.
bool ChanOption(const std::vector<std::string>& args, size_t& i, ChanOptions& chan, bool& ruleGiven, int& status) {
    status = kDone;
    const std::string& arg = args[i];
    if (arg == "--y-up") {
        chan.yUp = true;
        return true;
    }
    if (arg != "--aspect" && arg != "--fov-scale") return false;
    if (i + 1 >= args.size()) {
        status = Usage((arg + " needs a value").c_str());
        return true;
    }
    const std::string& value = args[++i];
    if (ruleGiven) {
        status = Usage("--aspect and --fov-scale both set the field-of-view rule: give one");
        return true;
    }
    ruleGiven = true;
    if (arg == "--aspect") {
        double aspect = 0.0;
        if (!ParseAspect(value, aspect)) {
            status = Usage(
                ("--aspect needs a picture's width over its height, as 16:9 or 1.78, not \"" + value + "\"").c_str());
        } else {
            chan.fovScale = 1.0 / aspect;
        }
        return true;
    }
    char* end = nullptr;
    const double scale = std::strtod(value.c_str(), &end);
    if (value.empty() || *end != '\0' || !(scale >= kMinFovScale && scale <= kMaxFovScale)) {
        char range[64];
        std::snprintf(range, sizeof range, "%g to %g", double(kMinFovScale), double(kMaxFovScale));
        status =
            Usage(("--fov-scale needs the game's FovScale, " + std::string(range) + ", not \"" + value + "\"").c_str());
    } else {
        chan.fovScale = scale;
    }
    return true;
}

// A --rate value; `status` set to the usage error when it is none.
bool ParseRate(const std::string& rateText, double& rate, int& status) {
    char* end = nullptr;
    rate = std::strtod(rateText.c_str(), &end);
    if (rateText.empty() || *end != '\0' || !(rate >= kMinSampleRate && rate <= kMaxSampleRate)) {
        char range[64];
        std::snprintf(range, sizeof range, "%g to %g", kMinSampleRate, kMaxSampleRate);
        status = Usage(
            ("--rate needs a number of samples a second from " + std::string(range) + ", not \"" + rateText + "\"")
                .c_str());
        return false;
    }
    return true;
}

int Sample(const std::vector<std::string>& args) {
    std::string path;
    std::string rateText = "60";
    const SampleFormat* format = &kSampleFormats[0];
    SampleOptions options;
    bool ruleGiven = false;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        int status = kDone;
        if (ChanOption(args, i, options.chan, ruleGiven, status)) {
            if (status != kDone) return status;
            options.chanOnly = true;
        } else if (arg == "--rate" || arg == "--format") {
            if (i + 1 >= args.size()) return Usage((arg + " needs a value").c_str());
            const std::string& value = args[++i];
            if (arg == "--rate") {
                rateText = value;
            } else {
                format = nullptr;
                for (const SampleFormat& known : kSampleFormats)
                    if (value == known.name) format = &known;
                if (!format) return Usage(("unknown sample format \"" + value + "\"").c_str());
            }
        } else if (path.empty() && !(arg.size() > 2 && arg.starts_with("--"))) {
            path = arg;
        } else {
            return Usage("wrong arguments for sample");
        }
    }
    if (path.empty()) return Usage("wrong arguments for sample");
    // The csv keeps the game's own axes and field of view: refuse what it would silently ignore.
    if (options.chanOnly && !format->takesChanOptions)
        return Usage("--y-up, --aspect and --fov-scale change the chan format only: add --format chan");
    double rate = 0.0;
    int rateStatus = kDone;
    if (!ParseRate(rateText, rate, rateStatus)) return rateStatus;
    std::unique_ptr<CameraTrack> track;
    if (int status = LoadTrack(path, track)) return status;
    static char buffer[1 << 16];
    std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
    std::string error;
    if (format->takesChanOptions) {
        // Angles continue frame to frame; a track that starts where they are not all defined
        // starts from the split it leaves that pose by.
        const bool sampled = SampleTrackPoses(
            *track, rate,
            [&](const TrackPoseSample& sample) {
                const ChanPose pose = ToChanPose(sample, options.chan);
                if (!pose.singular) options.chanPrevious = pose;
                return pose.singular;  // on until the first pose whose angles are all defined
            },
            error);
        if (!sampled) return Fail(kRefused, path, error);
    }
    uint64_t index = 0;
    // A full disk or a reader that has gone (on Windows a closed pipe is only a failed write)
    // ends the run at the first row that fails, not after the whole track.
    int failure = 0;
    const bool sampled = SampleTrackPoses(
        *track, rate,
        [&](const TrackPoseSample& sample) {
            if (index == 0) format->begin(stdout);
            format->row(stdout, sample, index++, options);
            if (!std::ferror(stdout)) return true;
            failure = errno;
            return false;
        },
        error);
    if (!sampled) return Fail(kRefused, path, error);
    if (!failure && std::fflush(stdout) != 0) failure = errno;
    if (failure || std::ferror(stdout))
        return Fail(kFileError, "standard output",
                    failure ? "write error: " + std::string(std::strerror(failure)) : "write error");
    return kDone;
}

// A tolerance option's value: a finite number, zero or more.
bool ParseTolerance(const std::string& text, float& value) {
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0' || !std::isfinite(v) || v < 0.0 || v > 1e30) return false;
    value = static_cast<float>(v);
    return true;
}

// The reduction's tolerance options, as simplify and from-chan take them. Returns false when
// `args[i]` is none of them; `status` is then 0, or the usage error for a bad value.
bool ToleranceOption(const std::vector<std::string>& args, size_t& i, ReductionTolerance& tolerance, int& status) {
    static const struct {
        const char* option;
        float ReductionTolerance::*value;
        const char* unit;
    } kOptions[] = {{"--position", &ReductionTolerance::position, "world units"},
                    {"--angle", &ReductionTolerance::angle, "degrees"},
                    {"--fov", &ReductionTolerance::fov, "degrees"}};
    status = kDone;
    const std::string& arg = args[i];
    for (const auto& o : kOptions) {
        if (arg != o.option) continue;
        if (i + 1 >= args.size()) {
            status = Usage((arg + " needs a value").c_str());
            return true;
        }
        const std::string& value = args[++i];
        if (!ParseTolerance(value, tolerance.*o.value))
            status = Usage((arg + " needs a number of " + o.unit + ", 0 or more, not \"" + value + "\"").c_str());
        return true;
    }
    return false;
}

void PrintLargestError(std::FILE* report, const ReductionError& e, bool withinTolerance) {
    std::fprintf(report, "largest error: position %.6g, angle %.6g degrees, fov %.6g degrees, game speed %.6g\n",
                 double(e.position), double(e.angle), double(e.fov), double(e.gameSpeed));
    if (!withinTolerance) std::fprintf(report, "the tolerances could not be met everywhere\n");
}

int Simplify(const std::vector<std::string>& args) {
    std::vector<std::string> paths;
    ReductionTolerance tolerance = kDefaultReductionTolerance;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        int status = kDone;
        if (ToleranceOption(args, i, tolerance, status)) {
            if (status != kDone) return status;
            continue;
        }
        if (arg.size() > 2 && arg.starts_with("--"))
            return Usage(("unknown option \"" + arg + "\" for simplify").c_str());
        paths.push_back(arg);
    }
    if (paths.size() != 2) return Usage("wrong arguments for simplify");
    std::unique_ptr<CameraTrack> track;
    if (int status = LoadTrack(paths[0], track)) return status;
    const size_t count = track->nodes.size();
    const TrackMotion motion = track->motion;
    ReductionResult reduced;
    std::string error;
    if (!ReduceTrack(*track, tolerance, reduced, error)) return Fail(kRefused, paths[0], error);
    size_t cuts = 0, eased = 0;  // by the start times the reduction worked out
    for (size_t i = 0; i < count; ++i) {
        eased += track->nodes[i]->ease != NodeEase::None ? 1 : 0;
        cuts += i > 0 && !(track->nodes[i]->startTime > track->nodes[i - 1]->startTime) ? 1 : 0;
    }
    track->nodes = std::move(reduced.nodes);
    track->motion = reduced.motion;
    // The report goes beside the track when the track goes to standard output.
    std::FILE* report = paths[1] == "-" ? stderr : stdout;
    std::fprintf(report, "kept %zu of %zu nodes\n", track->nodes.size(), count);
    if (cuts > 0 || eased > 0)
        std::fprintf(report, "kept as they are: %zu cut%s (a node at the time of the one before), %zu eased node%s\n",
                     cuts, cuts == 1 ? "" : "s", eased, eased == 1 ? "" : "s");
    if (motion.timing == TrackTiming::Even)
        std::fprintf(report,
                     "the input plays at even speed: the output plays in node timing, each node at the time "
                     "the input reaches it\n");
    std::fprintf(report,
                 "measured against the input's playback at its nodes and between them, at 4 times their rate\n");
    PrintLargestError(report, reduced.largest, reduced.withinTolerance);
    return SaveTrack(*track, paths[1]);
}

// The longest .chan file read: a track's most frames, each a line of eight long numbers.
constexpr size_t kMaxChanBytes = size_t{kMaxTrackNodes} * 256;

int FromChan(const std::vector<std::string>& args) {
    std::vector<std::string> paths;
    ReductionTolerance tolerance = kDefaultReductionTolerance;
    ChanOptions chan;
    bool ruleGiven = false;
    std::string rateText;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        int status = kDone;
        if (ToleranceOption(args, i, tolerance, status) || ChanOption(args, i, chan, ruleGiven, status)) {
            if (status != kDone) return status;
            continue;
        }
        if (arg == "--rate") {
            if (i + 1 >= args.size()) return Usage("--rate needs a value");
            rateText = args[++i];
            continue;
        }
        if (arg.size() > 2 && arg.starts_with("--"))
            return Usage(("unknown option \"" + arg + "\" for from-chan").c_str());
        paths.push_back(arg);
    }
    if (paths.size() != 2) return Usage("wrong arguments for from-chan");
    // A .chan holds frame numbers only: the rate is what makes them times.
    if (rateText.empty()) return Usage("from-chan needs --rate, the frames a second the file was made at");
    double rate = 0.0;
    int rateStatus = kDone;
    if (!ParseRate(rateText, rate, rateStatus)) return rateStatus;
    if (int status = RefuseOwnInput(paths[0], paths[1])) return status;
    std::string text, error;
    if (!ReadInput(paths[0], kMaxChanBytes, text, error)) return Fail(kFileError, paths[0], error);
    if (text.size() > kMaxChanBytes)
        return Fail(kRefused, paths[0],
                    "is larger than " + std::to_string(kMaxChanBytes >> 20) +
                        " MB, more than a "
                        "track's frames");
    ChanImportReport report;
    TrackReadResult read = TrackFromChan(text, rate, chan, tolerance, cli::FileStem(paths[1]), &report);
    if (!read.track) return Fail(kRefused, paths[0], read.error);
    if (report.heldFov > 0)
        std::printf("%zu frames' field of view lay outside the game's %g to %g degrees and was held to it\n",
                    report.heldFov, double(kMinFov), double(kMaxFov));
    std::printf("kept %zu nodes of %zu frames\n", read.track->nodes.size(), report.frames);
    PrintLargestError(stdout, report.largest, report.withinTolerance);
    return SaveTrack(*read.track, paths[1]);
}

// --- The commands -----------------------------------------------------------------------------
// The dispatch, --help and the usage text all come from kCommands: a new command is its handler
// and one row (and src/cli/usage.txt written again from --help, which the tool test compares).

int Help(const Args&);

int Version(const Args&) {
    std::printf("pexaro-track %s\n", PEXARO_VERSION);
    return kDone;
}

constexpr size_t kAnyCount = SIZE_MAX;

struct Command {
    const char* name;
    // The arguments after the name. A synopsis that starts with an option (retime's two forms)
    // is chosen by that option; a second line is written under the first argument.
    const char* synopsis = "";
    // What it does, a line of the usage text each ("\n" between them).
    const char* does = "";
    int (*run)(const Args& args) = nullptr;  // args[0] is the command's name
    // The arguments it takes; a command with options checks its own (kAnyCount).
    size_t fewest = 0, most = kAnyCount;
    std::array<const char*, 2> aliases{};
};

constexpr Command kCommands[] = {
    {.name = "info",
     .synopsis = "TRACK.bin",
     .does = "mode, node count, total time, length along the curve,\n"
             "motion settings, largest speed change at a node, game speeds",
     .run = [](const Args& a) { return Info(a[1]); },
     .fewest = 1,
     .most = 1},
    {.name = "check",
     .synopsis = "TRACK.bin",
     .does = "whether the plug-in loads the file: exit status 0 or 1",
     .run = [](const Args& a) { return Check(a[1]); },
     .fewest = 1,
     .most = 1},
    {.name = "to-json",
     .synopsis = "TRACK.bin [OUT.json]",
     .does = "the track as JSON (to standard output without OUT.json)",
     .run = [](const Args& a) { return ToJson(a[1], a.size() == 3 ? a[2] : "-"); },
     .fewest = 1,
     .most = 2},
    {.name = "from-json",
     .synopsis = "TRACK.json OUT.bin",
     .does = "a track file from JSON",
     .run = [](const Args& a) { return FromJson(a[1], a[2]); },
     .fewest = 2,
     .most = 2},
    {.name = "code",
     .synopsis = "TRACK.bin",
     .does = "the track's share code, for pasting in the game or a chat",
     .run = [](const Args& a) { return Code(a[1]); },
     .fewest = 1,
     .most = 1},
    {.name = "from-code",
     .synopsis = "CODE OUT.bin",
     .does = "a track file from a share code (CODE - reads standard input)",
     .run = [](const Args& a) { return FromCode(a[1], a[2]); },
     .fewest = 2,
     .most = 2},
    {.name = "retime",
     .synopsis = "--total SECONDS IN.bin OUT.bin",
     .does = "scales every node time so the track plays for SECONDS",
     .run = [](const Args& a) { return Retime(a[2], a[3], a[4]); },
     .fewest = 4,
     .most = 4},
    {.name = "retime",
     .synopsis = "--even IN.bin OUT.bin",
     .does = "node times for one speed along the whole curve, same total",
     .run = [](const Args& a) { return RetimeEvenly(a[2], a[3]); },
     .fewest = 3,
     .most = 3},
    {.name = "reverse",
     .synopsis = "IN.bin OUT.bin",
     .does = "the same path flown backwards",
     .run = [](const Args& a) { return Reverse(a[1], a[2]); },
     .fewest = 2,
     .most = 2},
    {.name = "sample",
     .synopsis = "TRACK.bin [--rate HZ] [--format csv|chan] [--y-up] [--fov-scale K | --aspect W:H]",
     .does = "the poses playback shows every 1/HZ seconds of track time\n"
             "(default 60), to standard output; csv (the default, the\n"
             "game's own axes) columns: time,x,y,z,qx,qy,qz,qw,fov,gameSpeed;\n"
             "chan: frame (from 1), position, rotation (degrees, order\n"
             "XYZ), the picture's vertical field of view v, the camera\n"
             "looking along -Z; --y-up turns the world to Y up; the game's\n"
             "angle f gives v by tan(v/2) = K tan(f/2), K the game's\n"
             "FovScale (default 1: f is vertical; --aspect W:H for f the\n"
             "horizontal angle of a W:H picture, K = H/W)",
     .run = Sample},
    {.name = "from-chan",
     .synopsis = "IN.chan OUT.bin --rate HZ [--y-up] [--fov-scale K | --aspect W:H]\n"
                 "[--position UNITS] [--angle DEGREES] [--fov DEGREES]",
     .does = "a track from a chan camera made at HZ frames a second, as\n"
             "sample writes one: a node a frame, then the fewest whose\n"
             "playback stays within the tolerances, as simplify keeps\n"
             "them; a bad line refuses the whole file, named",
     .run = FromChan},
    {.name = "simplify",
     .synopsis = "IN.bin OUT.bin [--position UNITS] [--angle DEGREES] [--fov DEGREES]",
     .does = "the fewest of the track's nodes whose playback, by the\n"
             "track's own curve, turning and easing, stays within the\n"
             "tolerances of the track's playback (defaults 0.05 units, 0.5\n"
             "and 0.5 degrees), measured at every node and between them at\n"
             "4 times their rate; cuts (a node at the time of the one\n"
             "before) and eased nodes are kept; even timing is written as\n"
             "the node times it plays with; prints the nodes kept and the\n"
             "largest errors (to standard error when OUT.bin is -)",
     .run = Simplify},
    {.name = "--help", .does = "this text", .run = Help, .aliases = {"-h", "help"}},
    {.name = "--version", .does = "the version, the same as the plug-in's", .run = Version, .most = 0},
};

constexpr struct {
    Exit status;
    const char* meaning;
} kExitStatuses[] = {
    {kDone, "done (check: the file is a track the plug-in loads)"},
    {kRefused, "the input is not a valid track, code or chan file, or the edit cannot be made"},
    {kUsageError, "wrong usage: unknown command, or missing or extra arguments"},
    {kFileError, "a file could not be read or written"},
};

constexpr const char* kAbout =
    "Reads, converts and edits Pexaro camera tracks (the .bin files of scripts\\Pexaro\\Tracks).";
constexpr const char* kOutputNote =
    "An output file is replaced only once it is complete, and keeps its permissions: a symbolic\n"
    "link keeps pointing at it, but another hard link to it keeps the old contents (the name is\n"
    "given a new file); a pipe or a device is written into. retime, reverse and simplify may\n"
    "write over their input; to-json, from-json and from-chan refuse to (exit status 3).";

// The column the descriptions start at.
constexpr size_t kDoesColumn = 37;

std::string MakeUsageText() {
    const auto lines = [](std::string_view text) {
        std::vector<std::string_view> out;
        for (size_t at = 0; at <= text.size();) {
            const size_t end = std::min(text.find('\n', at), text.size());
            out.push_back(text.substr(at, end - at));
            at = end + 1;
        }
        return out;
    };
    // Appends only: GCC 12 at -O3 warns falsely on a literal added to a string (-Wrestrict).
    std::string text;
    text.append("usage: pexaro-track COMMAND ARGUMENTS\n\n").append(kAbout).append("\n\ncommands:\n");
    const auto newLine = [&](size_t indent) { text.append("\n").append(indent, ' '); };
    for (const Command& c : kCommands) {
        const size_t lineStart = text.size();
        text.append("  ").append(c.name);
        const size_t indent = text.size() - lineStart + 1;
        bool first = true;
        for (std::string_view form : lines(c.synopsis)) {
            if (form.empty()) continue;
            if (first) {
                text.append(" ");
            } else {
                newLine(indent);
            }
            text.append(form);
            first = false;
        }
        // A description starts beside a short synopsis, else on the line below it.
        const size_t lastWidth = text.size() - (text.rfind('\n') + 1);
        if (lastWidth + 2 > kDoesColumn) {
            newLine(kDoesColumn);
        } else {
            text.append(kDoesColumn - lastWidth, ' ');
        }
        first = true;
        for (std::string_view does : lines(c.does)) {
            if (!first) newLine(kDoesColumn);
            text.append(does);
            first = false;
        }
        text.append("\n");
    }
    text.append("\n").append(kOutputNote).append("\n\nexit status:\n");
    for (const auto& e : kExitStatuses)
        text.append("  ").append(std::to_string(e.status)).append("  ").append(e.meaning).append("\n");
    return text;
}

const char* UsageText() {
    static const std::string text = MakeUsageText();
    return text.c_str();
}

int Help(const Args&) {
    std::fputs(UsageText(), stdout);
    return kDone;
}

bool Names(const Command& c, std::string_view name) {
    return name == c.name || std::ranges::any_of(c.aliases, [&](const char* a) { return a && name == a; });
}

// The form a synopsis that starts with an option is for: that option first.
bool FormFits(const Command& c, const Args& args) {
    const size_t count = args.size() - 1;
    if (count < c.fewest || count > c.most) return false;
    const std::string_view synopsis = c.synopsis;
    if (!synopsis.starts_with("--")) return true;
    return args[1] == synopsis.substr(0, synopsis.find(' '));
}

int Run(const Args& args) {
    if (args.empty()) return Usage("no command given");
    const std::string& name = args[0];
    bool known = false;
    for (const Command& c : kCommands) {
        if (!Names(c, name)) continue;
        known = true;
        if (FormFits(c, args)) return c.run(args);
    }
    if (known) return Usage(("wrong arguments for " + name).c_str());
    return Usage(("unknown command \"" + name + "\"").c_str());
}

int RunGuarded(const Args& args) {
    try {
        return Run(args);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "pexaro-track: %s\n", e.what());
        return kFileError;
    }
}

}  // namespace

#ifdef _WIN32
// The wide entry point: arguments arrive as UTF-16, whatever the ANSI code page holds, and go on
// as UTF-8 through the plug-in's own conversion.
int wmain(int argc, wchar_t** argv) {
    // Bytes as they are: JSON on standard output matches the file to-json writes, and a code
    // read from standard input arrives unchanged.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stdin), _O_BINARY);
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        const std::wstring_view wide(argv[i]);
        std::string utf8;
        if (!platform::Utf16ToUtf8(std::u16string(wide.begin(), wide.end()), utf8))
            return Usage("an argument is not valid Unicode text");
        args.push_back(std::move(utf8));
    }
    return RunGuarded(args);
}
#else
int main(int argc, char** argv) { return RunGuarded(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc)); }
#endif
