#include "tracks/track_exchange.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/log.h"
#include "platform/platform.h"
#include "tracks/track_chan.h"
#include "tracks/track_code.h"
#include "tracks/track_files.h"
#include "tracks/track_player.h"
#include "tracks/track_text.h"

namespace pexaro {

namespace {

constexpr const char* kExportTempFileName = "~pexaro-export.tmp";
// The longest clipboard text taken in: a code for the largest track, with room for line breaks.
constexpr size_t kMaxPastedBytes = 16u << 20;

std::string TrackPath(const std::string& fileName) { return std::string(kTracksFolder) + "\\" + fileName; }

bool EndsWithNoCase(const std::string& text, std::string_view ending) {
    if (text.size() < ending.size()) return false;
    return std::equal(ending.begin(), ending.end(), text.end() - static_cast<std::ptrdiff_t>(ending.size()),
                      [](char e, char t) { return std::tolower(static_cast<unsigned char>(t)) == e; });
}

// The whole file (up to `limit` bytes and one more, so a larger one shows as such).
bool ReadTracksFile(const std::string& fileName, size_t limit, std::string& text, std::string& error) {
    std::FILE* file = platform::OpenFileStream(TrackPath(fileName).c_str(), "rb");
    if (!file) {
        error = "Unable to open " + fileName;
        return false;
    }
    text.clear();
    char buffer[65536];
    size_t got = 0;
    while (text.size() <= limit && (got = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, got);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) {
        error = "Unable to read " + fileName;
        return false;
    }
    return true;
}

// A track's most frames, each a line of eight long numbers.
constexpr size_t kMaxChanBytes = size_t{kMaxTrackNodes} * 256;

}  // namespace

bool IsChanFileName(const std::string& fileName) { return EndsWithNoCase(fileName, ".chan"); }

bool importChanTrackFile(TrackExchangeState& exchange, TrackDocument& document, const ToolSettings& settings,
                         std::string& error) {
    const auto& names = exchange.importFileNames;
    const int32_t index = exchange.selectedImportIndex;
    if (index < 0 || static_cast<size_t>(index) >= names.size()) {
        error = "Choose a file to import";
        return false;
    }
    if (!(exchange.chanRate >= kMinSampleRate && exchange.chanRate <= kMaxSampleRate)) {
        char text[96];
        std::snprintf(text, sizeof text, "The frame rate must be between %g and %g", kMinSampleRate, kMaxSampleRate);
        error = text;
        return false;
    }
    const std::string& fileName = names[static_cast<size_t>(index)];
    std::string text;
    if (!ReadTracksFile(fileName, kMaxChanBytes, text, error)) return false;
    if (text.size() > kMaxChanBytes) {
        error = fileName + ": larger than a track's frames";
        return false;
    }
    ChanOptions options;
    options.yUp = exchange.chanYUp;
    options.fovScale = settings.fovScale;
    const ReductionTolerance tolerance{settings.recordPosition, settings.recordAngle, settings.recordFov};
    ChanImportReport report;
    std::string name = fileName.substr(0, fileName.size() - 5);
    TrackReadResult read = TrackFromChan(text, exchange.chanRate, options, tolerance, name, &report);
    if (!read.track) {
        error = fileName + ": " + read.error;
        return false;
    }
    exchange.importNameCut = CutTrackName(read.track->name);
    if (report.heldFov > 0)
        Log("tracks: %s: %u frames' field of view lay outside the game's range and was held to it", fileName.c_str(),
            static_cast<unsigned>(report.heldFov));
    TrackEdit adopt = TrackEdit::Of(TrackEditKind::AdoptTrack);
    adopt.adopted = std::move(read.track);
    (void)Apply(document, std::move(adopt));
    return true;
}

bool exportCurrentTrack(const TrackPlayer& tracks, const char* name, std::string& error) {
    const CameraTrack* track = tracks.current();
    if (!track) {
        error = "There is no track to export";
        return false;
    }
    if (const char* problem = FileNameProblem(name, ".json")) {
        error = problem;
        return false;
    }
    const std::string path = TrackPath(name) + ".json";
    std::string text;
    if (!TrackToText(*track, text, error)) {
        error = "Unable to export: " + error;
        return false;
    }
    std::string problem;
    if (!WriteFileWhole(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()), path,
                        TrackPath(kExportTempFileName), problem, "tracks: not exported")) {
        error = "Unable to write " + std::string(name) + ".json";
        return false;
    }
    return true;
}

void listImportFiles(TrackExchangeState& exchange) {
    exchange.importFileNames.clear();
    for (std::string& name : platform::ListFolder(kTracksFolder))
        if (EndsWithNoCase(name, ".json") || IsChanFileName(name)) exchange.importFileNames.push_back(std::move(name));
}

bool importJsonTrackFile(TrackExchangeState& exchange, TrackDocument& document, std::string& error) {
    const auto& names = exchange.importFileNames;
    const int32_t index = exchange.selectedImportIndex;
    if (index < 0 || static_cast<size_t>(index) >= names.size()) {
        error = "Choose a file to import";
        return false;
    }
    const std::string& fileName = names[static_cast<size_t>(index)];
    std::string text;
    if (!ReadTracksFile(fileName, kMaxTrackTextBytes, text, error)) return false;
    TrackReadResult read = TrackFromText(text);
    if (!read.track) {
        error = fileName + ": " + read.error;
        return false;
    }
    if (read.track->name.empty()) read.track->name = fileName.substr(0, fileName.size() - 5);
    exchange.importNameCut = CutTrackName(read.track->name);
    if (exchange.importNameCut)
        Log("tracks: the name in %s was cut to %u bytes", fileName.c_str(), static_cast<unsigned>(kMaxTrackNameBytes));
    TrackEdit adopt = TrackEdit::Of(TrackEditKind::AdoptTrack);
    adopt.adopted = std::move(read.track);
    (void)Apply(document, std::move(adopt));
    return true;
}

bool copyCurrentTrackCode(const TrackPlayer& tracks, std::string& error) {
    const CameraTrack* track = tracks.current();
    if (!track) {
        error = "There is no track to copy";
        return false;
    }
    std::string code;
    if (!TrackToCode(*track, code, error)) {
        error = "Unable to copy: " + error;
        return false;
    }
    if (!platform::CopyToClipboard(code)) {
        error = "Unable to use the clipboard";
        return false;
    }
    return true;
}

bool pasteTrackCode(TrackDocument& document, std::string& error) {
    std::string text;
    const platform::PasteResult pasted = platform::PasteFromClipboard(text, kMaxPastedBytes);
    if (pasted != platform::PasteResult::Text) {
        error = pasted == platform::PasteResult::TooLong
                    ? "Not pasted: the clipboard holds more text than any track code (over " +
                          std::to_string(kMaxPastedBytes >> 20) + " MB)"
                    : "The clipboard holds no track code";
        return false;
    }
    TrackReadResult read = TrackFromCode(text, kPastedTrackName);
    if (!read.track) {
        error = "Not pasted: " + read.error;
        return false;
    }
    TrackEdit adopt = TrackEdit::Of(TrackEditKind::AdoptTrack);
    adopt.adopted = std::move(read.track);
    (void)Apply(document, std::move(adopt));
    return true;
}

std::string FileNameFor(const std::string& trackName) {
    for (std::string_view ending : {".bin", ".json"})
        if (EndsWithNoCase(trackName, ending)) return trackName.substr(0, trackName.size() - ending.size());
    return trackName;
}

}  // namespace pexaro
