#include "tracks/track_exchange.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/log.h"
#include "platform/platform.h"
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

}  // namespace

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

void listJsonTrackFiles(TrackExchangeState& exchange) {
    exchange.jsonFileNames.clear();
    for (std::string& name : platform::ListFolder(kTracksFolder))
        if (EndsWithNoCase(name, ".json")) exchange.jsonFileNames.push_back(std::move(name));
}

bool importJsonTrackFile(TrackExchangeState& exchange, TrackPlayer& tracks, std::string& error) {
    const auto& names = exchange.jsonFileNames;
    const int32_t index = exchange.selectedJsonIndex;
    if (index < 0 || static_cast<size_t>(index) >= names.size()) {
        error = "Choose a file to import";
        return false;
    }
    const std::string& fileName = names[static_cast<size_t>(index)];
    const std::string path = TrackPath(fileName);
    std::FILE* file = platform::OpenFileStream(path.c_str(), "rb");
    if (!file) {
        error = "Unable to open " + fileName;
        return false;
    }
    std::string text;
    char buffer[65536];
    size_t got = 0;
    while (text.size() <= kMaxTrackTextBytes && (got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        text.append(buffer, got);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) {
        error = "Unable to read " + fileName;
        return false;
    }
    TrackReadResult read = TrackFromText(text);
    if (!read.track) {
        error = fileName + ": " + read.error;
        return false;
    }
    if (read.track->name.empty()) read.track->name = fileName.substr(0, fileName.size() - 5);
    exchange.importNameCut = CutTrackName(read.track->name);
    if (exchange.importNameCut)
        Log("tracks: the name in %s was cut to %u bytes", fileName.c_str(), static_cast<unsigned>(kMaxTrackNameBytes));
    tracks.adopt(std::move(read.track));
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

bool pasteTrackCode(TrackPlayer& tracks, std::string& error) {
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
    tracks.adopt(std::move(read.track));
    return true;
}

std::string FileNameFor(const std::string& trackName) {
    for (std::string_view ending : {".bin", ".json"})
        if (EndsWithNoCase(trackName, ending)) return trackName.substr(0, trackName.size() - ending.size());
    return trackName;
}

}  // namespace pexaro
