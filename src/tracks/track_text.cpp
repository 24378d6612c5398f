#include "tracks/track_text.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <set>
#include <span>
#include <utility>
#include <vector>

#include "camera/camera_modes.h"
#include "nlohmann/json.hpp"
#include "tracks/track_files.h"

namespace pexaro {

namespace {

// Single-precision numbers, keys kept in the order written.
using Json =
    nlohmann::basic_json<nlohmann::ordered_map, std::vector, std::string, bool, std::int64_t, std::uint64_t, float>;

constexpr const char* kNodeFields[] = {"number", "position", "orientation", "fov", "time", "gameSpeed"};
constexpr const char* kTopFields[] = {"format", "version", "name", "mode", "nodes"};
// Motion settings: absent means the default, so older documents read as they always did.
constexpr const char* kNodeOptionalFields[] = {kEaseOption.key};
constexpr auto kTopOptionalFields = [] {
    std::array<const char*, std::size(kTrackOptions)> keys{};
    for (size_t i = 0; i < keys.size(); ++i) keys[i] = kTrackOptions[i].key;
    return keys;
}();
constexpr int kMaxDepth = 8;

std::string Quoted(std::string_view key) {
    std::string quoted(1, '"');
    quoted.append(key);
    quoted += '"';
    return quoted;
}

// Refusal of the first problem; the reader stops at the first one it sets.
struct Reader {
    std::string error;

    bool Fail(std::string message) {
        if (error.empty()) error = std::move(message);
        return false;
    }

    // Every key of `object` must be one of `known` or `optional`, and every one of `known` must be there.
    template <size_t N>
    bool Fields(const Json& object, const char* const (&known)[N], std::span<const char* const> optional,
                const std::string& where) {
        for (const auto& item : object.items()) {
            bool found = false;
            for (const char* k : known) found = found || item.key() == k;
            for (const char* k : optional) found = found || item.key() == k;
            if (!found) return Fail(where + "unknown field " + Quoted(item.key()));
        }
        for (const char* k : known)
            if (!object.contains(k)) return Fail(where + "missing field " + Quoted(k));
        return true;
    }

    bool Float(const Json& value, const std::string& where, float& out) {
        if (!value.is_number()) return Fail(where + ": not a number");
        out = value.get<float>();
        if (!std::isfinite(out)) return Fail(where + ": out of range for a single-precision number");
        return true;
    }

    bool Floats(const Json& value, const std::string& where, float* out, size_t count) {
        if (!value.is_array()) return Fail(where + ": not an array of " + std::to_string(count) + " numbers");
        if (value.size() != count)
            return Fail(where + ": has " + std::to_string(value.size()) + " numbers, needs " + std::to_string(count));
        for (size_t i = 0; i < count; ++i)
            if (!Float(value[i], where + "[" + std::to_string(i) + "]", out[i])) return false;
        return true;
    }

    bool Int32(const Json& value, const std::string& where, int32_t& out) {
        if (!value.is_number_integer()) return Fail(where + ": not a whole number");
        const bool fits = value.is_number_unsigned()
                              ? value.get<std::uint64_t>() <= static_cast<std::uint64_t>(INT32_MAX)
                              : value.get<std::int64_t>() >= INT32_MIN && value.get<std::int64_t>() <= INT32_MAX;
        if (!fits) return Fail(where + ": out of range");
        out = static_cast<int32_t>(value.get<std::int64_t>());
        return true;
    }

    // An optional field naming one of the option's values: its index, or 0 when the field is absent.
    bool Choice(const Json& object, const MotionOption& option, const std::string& where, int& out) {
        out = 0;
        if (!object.contains(option.key)) return true;
        const Json& value = object[option.key];
        if (value.is_string())
            for (size_t i = 0; i < option.values.size(); ++i)
                if (value.get_ref<const std::string&>() == option.values[i].word)
                    return out = static_cast<int>(i), true;
        std::string list;
        for (size_t i = 0; i < option.values.size(); ++i) list += (i == 0 ? "" : ", ") + Quoted(option.values[i].word);
        return Fail(where + Quoted(option.key) + ": " + value.dump(-1, ' ', false, Json::error_handler_t::replace) +
                    " is none of " + list);
    }

    bool Node(const Json& value, const std::string& where, CameraNode& node) {
        if (!value.is_object()) return Fail(where + ": not an object");
        if (!Fields(value, kNodeFields, kNodeOptionalFields, where + ": ")) return false;
        float position[3], orientation[4];
        if (!Int32(value["number"], where + ".number", node.number) ||
            !Floats(value["position"], where + ".position", position, 3) ||
            !Floats(value["orientation"], where + ".orientation", orientation, 4) ||
            !Float(value["fov"], where + ".fov", node.fov) || !Float(value["time"], where + ".time", node.time) ||
            !Float(value["gameSpeed"], where + ".gameSpeed", node.gameSpeed))
            return false;
        int ease = 0;
        if (!Choice(value, kEaseOption, where + ".", ease)) return false;
        node.ease = static_cast<NodeEase>(ease);
        node.position = {position[0], position[1], position[2]};
        node.orientation = {orientation[0], orientation[1], orientation[2], orientation[3]};
        return true;
    }

    std::unique_ptr<CameraTrack> Track(const Json& doc) {
        if (!doc.is_object()) return Fail("the document is not a JSON object"), nullptr;
        // Format and version first: a newer document is named as such, not as a list of odd fields.
        if (!doc.contains("format")) return Fail("missing field \"format\""), nullptr;
        if (!doc["format"].is_string() || doc["format"].get_ref<const std::string&>() != kTrackTextFormat)
            return Fail("\"format\" is not " + Quoted(kTrackTextFormat)), nullptr;
        if (!doc.contains("version")) return Fail("missing field \"version\""), nullptr;
        const Json& version = doc["version"];
        if (!version.is_number_integer()) return Fail("\"version\": not a whole number"), nullptr;
        if (version != Json(kTrackTextVersion))
            return Fail("version " + version.dump() + " is not supported (this tool reads version " +
                        std::to_string(kTrackTextVersion) + ")"),
                   nullptr;
        if (!Fields(doc, kTopFields, kTopOptionalFields, "")) return nullptr;

        auto track = std::make_unique<CameraTrack>();
        if (!doc["name"].is_string()) return Fail("\"name\": not a string"), nullptr;
        track->name = doc["name"].get<std::string>();
        if (!doc["mode"].is_string()) return Fail("\"mode\": not a string"), nullptr;
        track->mode = TrackModeFromName(doc["mode"].get_ref<const std::string&>());
        if (!IsTrackMode(track->mode))
            return Fail("\"mode\": " + doc["mode"].dump() +
                        " is none of \"any\", \"free\", \"attach-to-car\", \"look-at-car\""),
                   nullptr;

        for (const MotionOption& option : kTrackOptions) {
            int value = 0;
            if (!Choice(doc, option, "", value)) return nullptr;
            option.set(track->motion, value);
        }

        const Json& nodes = doc["nodes"];
        if (!nodes.is_array()) return Fail("\"nodes\": not an array"), nullptr;
        if (nodes.size() > static_cast<size_t>(kMaxTrackFileNodes))
            return Fail("\"nodes\": more than " + std::to_string(kMaxTrackFileNodes) + " nodes"), nullptr;
        int32_t highestNumber = 0;
        for (size_t i = 0; i < nodes.size(); ++i) {
            auto node = std::make_unique<CameraNode>();
            if (!Node(nodes[i], "nodes[" + std::to_string(i) + "]", *node)) return nullptr;
            if (node->number > highestNumber) highestNumber = node->number;
            track->nodes.push_back(std::move(node));
        }
        // As with track files: nodes added later are numbered after the loaded ones.
        track->nodeCounter = highestNumber;
        return track;
    }
};

// The library's document builder, watched: it stops at the first key repeated in one object
// (the library would keep the last value without a word) and at nesting deeper than any track
// needs. Plain parsing with a callback is no use here: it rescans a container at the end of
// each member, which is quadratic in the number of nodes.
struct WatchedBuilder : nlohmann::detail::json_sax_dom_parser<Json> {
    using Builder = nlohmann::detail::json_sax_dom_parser<Json>;
    std::vector<std::set<std::string>> keys;  // per open object
    int depth = 0;
    std::string error;

    explicit WatchedBuilder(Json& result) : Builder(result, true) {}

    bool Enter() {
        if (++depth <= kMaxDepth) return true;
        error = "nested more than " + std::to_string(kMaxDepth) + " levels deep";
        return false;
    }
    bool start_object(std::size_t size) {
        keys.emplace_back();
        return Enter() && Builder::start_object(size);
    }
    bool end_object() {
        keys.pop_back();
        --depth;
        return Builder::end_object();
    }
    bool start_array(std::size_t size) { return Enter() && Builder::start_array(size); }
    bool end_array() {
        --depth;
        return Builder::end_array();
    }
    bool key(std::string& name) {
        if (!keys.back().insert(name).second) {
            error = "field " + Json(name).dump(-1, ' ', false, Json::error_handler_t::replace) +
                    " appears twice in one object";
            return false;
        }
        return Builder::key(name);
    }
};

}  // namespace

const char* TrackModeName(int32_t mode) {
    if (mode == kUnboundMode) return kUnboundModeKey;
    return IsCameraMode(mode) ? kCameraModes[mode].key : "unknown";
}

int32_t TrackModeFromName(std::string_view name) {
    if (name == kUnboundModeKey) return kUnboundMode;
    for (int32_t mode = 0; mode < kCameraModeCount; ++mode)
        if (name == kCameraModes[mode].key) return mode;
    return -2;
}

bool TrackToText(const CameraTrack& track, std::string& text, std::string& error) {
    if (!FitsInAFile(track)) {
        error = track.nodes.size() > static_cast<size_t>(kMaxTrackFileNodes)
                    ? "the track has more than " + std::to_string(kMaxTrackFileNodes) + " nodes"
                    : "the track holds a value that is not a finite number";
        return false;
    }
    const auto dump = [](const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); };
    text = "{\n";
    text += "  \"format\": " + dump(kTrackTextFormat) + ",\n";
    text += "  \"version\": " + dump(kTrackTextVersion) + ",\n";
    text += "  \"name\": " + dump(track.name) + ",\n";
    text += "  \"mode\": " + dump(TrackModeName(track.mode)) + ",\n";
    // Only settings other than the defaults are written: a default track reads as it always did.
    for (const MotionOption& option : kTrackOptions)
        if (const int value = option.get(track.motion); value != 0)
            text += "  " + dump(option.key) + ": " + dump(option.values[static_cast<size_t>(value)].word) + ",\n";
    text += "  \"nodes\": [";
    for (size_t i = 0; i < track.nodes.size(); ++i) {
        const CameraNode& n = *track.nodes[i];
        Json node = {{"number", n.number},
                     {"position", {n.position.x, n.position.y, n.position.z}},
                     {"orientation", {n.orientation.x, n.orientation.y, n.orientation.z, n.orientation.w}},
                     {"fov", n.fov},
                     {"time", n.time},
                     {"gameSpeed", n.gameSpeed}};
        if (n.ease != NodeEase::None) node[kEaseOption.key] = kEaseOption.values[static_cast<size_t>(n.ease)].word;
        text += i == 0 ? "\n    " : ",\n    ";
        text += dump(node);
    }
    text += track.nodes.empty() ? "]\n}\n" : "\n  ]\n}\n";
    return true;
}

TrackReadResult TrackFromText(std::string_view text) {
    TrackReadResult result;
    if (text.size() > kMaxTrackTextBytes) {
        result.error = "the document is larger than " + std::to_string(kMaxTrackTextBytes >> 20) + " MiB";
        return result;
    }
    Json doc;
    WatchedBuilder builder(doc);
    try {
        if (!Json::sax_parse(text.begin(), text.end(), &builder)) {
            result.error = builder.error;
            return result;
        }
    } catch (const Json::exception& e) {
        // The library's message without its "[json.exception...] " tag.
        std::string message = e.what();
        const size_t tag = message.find("] ");
        result.error = tag == std::string::npos ? message : message.substr(tag + 2);
        // Raised for a number beyond single precision, which the reader takes numbers in.
        constexpr std::string_view kOverflow = "number overflow parsing ";
        if (result.error.starts_with(kOverflow))
            result.error = "a number out of single-precision range: " + result.error.substr(kOverflow.size());
        return result;
    }
    Reader reader;
    result.track = reader.Track(doc);
    result.error = reader.error;
    if (!result.track && result.error.empty()) result.error = "the document is not a track";
    return result;
}

}  // namespace pexaro
