// Arbitrary text as a JSON track document. The reader must either give a track or name a
// problem, never both; an accepted track must write back out, and that text must read back to
// the same track and the same text.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "tracks/track_codec.h"
#include "tracks/track_text.h"

namespace {

using namespace pexaro;

void Check(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "track text invariant broken: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    TrackReadResult read = TrackFromText(text);
    Check(!read.track != read.error.empty(), "a track or a problem, not both");
    if (!read.track) return 0;

    std::string written, error;
    Check(TrackToText(*read.track, written, error), "an accepted track writes out");
    TrackReadResult again = TrackFromText(written);
    Check(again.track != nullptr, "written text reads back");
    Check(EncodeTrack(*again.track) == EncodeTrack(*read.track), "same values, bit for bit");
    Check(again.track->name == read.track->name, "name kept");
    Check(again.track->nodeCounter == read.track->nodeCounter, "numbering kept");
    std::string rewritten;
    Check(TrackToText(*again.track, rewritten, error) && rewritten == written, "text -> track -> text is exact");
    return 0;
}
