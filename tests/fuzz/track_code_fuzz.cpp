// Arbitrary text as a share code. The reader must either give a track or name a problem; an
// accepted code is exactly the code the track gives back (white space aside), and that code
// reads back to the same track.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "tracks/track_code.h"
#include "tracks/track_codec.h"

namespace {

using namespace pexaro;

void Check(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "share code invariant broken: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    TrackReadResult read = TrackFromCode(text, "pasted");
    Check(!read.track != read.error.empty(), "a track or a problem, not both");
    if (!read.track) return 0;
    Check(read.track->name == "pasted", "named as asked");

    std::string code, error;
    Check(TrackToCode(*read.track, code, error), "an accepted track has a code");
    // What the reader lets pass around a code: blanks, the no-break and zero-width spaces and
    // the byte-order mark chat programs add, and Base64's trailing '=' padding.
    std::string compact;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') continue;
        bool invisible = false;
        for (std::string_view mark :
             {std::string_view("\xC2\xA0"), std::string_view("\xE2\x80\x8B"), std::string_view("\xEF\xBB\xBF")}) {
            if (text.substr(i, mark.size()) == mark) {
                i += mark.size() - 1;
                invisible = true;
                break;
            }
        }
        if (!invisible) compact += c;
    }
    while (!compact.empty() && compact.back() == '=') compact.pop_back();
    Check(code == compact, "one code per track: the accepted text is the track's own code");
    TrackReadResult again = TrackFromCode(code, "pasted");
    Check(again.track && EncodeTrack(*again.track) == EncodeTrack(*read.track), "code reads back");
    return 0;
}
