#include "tracks/track_code.h"

#include <array>
#include <cstdio>
#include <vector>

#include "tracks/track_files.h"

namespace pexaro {

namespace {

// A character's index here is its 6-bit value. DigitValue holds the same mapping as ranges, so the
// two must change together.
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// The longest code a track file can give: its largest size, the checksum, in Base64.
constexpr size_t kMaxCodeBytes = kTrackHeaderBytes + kTrackRecordBytes * kMaxTrackFileNodes + 4;
// Four digits per three bytes, rounded up: 1 byte gives 2 digits, 2 give 3, 3 give 4.
constexpr size_t kMaxCodeDigits = (kMaxCodeBytes * 4 + 2) / 3;

// Returns -1 for anything outside the alphabet, which includes the '=' padding of ordinary Base64.
int DigitValue(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '-') return 62;
    if (c == '_') return 63;
    return -1;
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// How many bytes of `text` from `at` are a character no player sees and chats put around codes:
// white space, the no-break space (U+00A0), the zero-width space (U+200B) and the byte-order
// mark (U+FEFF); 0 for any other character.
size_t UnseenLength(std::string_view text, size_t at) {
    if (IsSpace(text[at])) return 1;
    for (const std::string_view mark : {"\xC2\xA0", "\xE2\x80\x8B", "\xEF\xBB\xBF"})
        if (text.substr(at, mark.size()) == mark) return mark.size();
    return 0;
}

// The length of the UTF-8 character at `at`, or 1 for a byte that starts none.
size_t CharacterLength(std::string_view text, size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    const size_t length = lead < 0x80             ? 1
                          : (lead & 0xE0) == 0xC0 ? 2
                          : (lead & 0xF0) == 0xE0 ? 3
                          : (lead & 0xF8) == 0xF0 ? 4
                                                  : 1;
    if (at + length > text.size()) return 1;
    for (size_t k = 1; k < length; ++k)
        if ((static_cast<unsigned char>(text[at + k]) & 0xC0) != 0x80) return 1;
    return length;
}

// The place, counted in characters from 1, of the code's byte `index` in `text`.
size_t PlaceOf(std::string_view text, size_t index) {
    size_t place = 1, codeBytes = 0;
    for (size_t at = 0; at < text.size(); ++place) {
        if (const size_t unseen = UnseenLength(text, at)) {
            at += unseen;
            continue;
        }
        const size_t length = CharacterLength(text, at);
        if (codeBytes + length > index) break;
        codeBytes += length;
        at += length;
    }
    return place;
}

// A character of a refused code as the player would name it: itself, or the value of a byte that
// is no character or a control character.
std::string Quoted(std::string_view character) {
    const auto c = static_cast<unsigned char>(character[0]);
    if (character.size() == 1 && (c >= 0x80 || c < 0x20 || c == 0x7F)) {
        char hex[24];
        std::snprintf(hex, sizeof hex, c >= 0x80 ? "byte 0x%02X" : "control character 0x%02X", c);
        return hex;
    }
    std::string quoted(1, '\'');
    quoted.append(character).push_back('\'');
    return quoted;
}

std::string Encode(std::span<const uint8_t> bytes) {
    std::string out;
    out.reserve((bytes.size() * 4 + 2) / 3);
    size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const uint32_t v = uint32_t(bytes[i]) << 16 | uint32_t(bytes[i + 1]) << 8 | bytes[i + 2];
        for (int shift = 18; shift >= 0; shift -= 6) out += kAlphabet[(v >> shift) & 63];
    }
    const size_t rest = bytes.size() - i;
    // One or two bytes left over become two or three digits with zero low bits: a lone 0xFF
    // becomes "_w", values 63 and 48.
    if (rest > 0) {
        uint32_t v = uint32_t(bytes[i]) << 16;
        if (rest == 2) v |= uint32_t(bytes[i + 1]) << 8;
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        if (rest == 2) out += kAlphabet[(v >> 6) & 63];
    }
    return out;
}

}  // namespace

uint32_t Crc32(std::span<const uint8_t> bytes) {
    // Built on the first call and kept: entry n is the CRC step for byte value n, its eight bits
    // shifted out lowest first.
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    uint32_t crc = 0xFFFFFFFFu;
    for (uint8_t b : bytes) crc = table[(crc ^ b) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

bool TrackToCode(const CameraTrack& track, std::string& code, std::string& error) {
    // On failure only `error` is set; `code` keeps what it held.
    if (!FitsInAFile(track)) {
        error = track.nodes.size() > static_cast<size_t>(kMaxTrackFileNodes)
                    ? "the track has more than " + std::to_string(kMaxTrackFileNodes) + " nodes"
                    : "the track holds a value that is not a finite number";
        return false;
    }
    std::vector<uint8_t> bytes = EncodeTrack(track);
    const uint32_t crc = Crc32(bytes);
    // Lowest byte first, whatever the machine's own order; TrackFromCode reassembles it the same
    // way.
    for (int b = 0; b < 4; ++b) bytes.push_back(static_cast<uint8_t>(crc >> (8 * b)));
    code = std::string(kTrackCodePrefix) + Encode(bytes);
    return true;
}

TrackReadResult TrackFromCode(std::string_view text, const std::string& name) {
    TrackReadResult result;
    const auto fail = [&result](std::string message) {
        result.error = std::move(message);
        return std::move(result);
    };

    // The code's own characters, the unseen ones left out.
    std::string code;
    for (size_t at = 0; at < text.size();) {
        if (const size_t unseen = UnseenLength(text, at)) {
            at += unseen;
            continue;
        }
        if (code.size() >= kTrackCodePrefix.size() + kMaxCodeDigits) return fail("the code is too long for a track");
        const size_t length = CharacterLength(text, at);
        code.append(text.substr(at, length));
        at += length;
    }
    if (code.empty()) return fail("there is no code");
    if (!code.starts_with(kTrackCodePrefix)) {
        // "PXT2." and later: a code from a newer tool, not a damaged one.
        if (code.size() >= 5 && code.starts_with("PXT") && code[4] == '.')
            return fail("the code is of a newer kind (" + code.substr(0, 4) + ") than this tool reads");
        return fail("not a track code: it should start with " + std::string(kTrackCodePrefix));
    }

    std::string_view digits = std::string_view(code).substr(kTrackCodePrefix.size());
    // Base64 padding, which some tools add: codes need none, but it does no harm.
    for (int pad = 0; pad < 2 && digits.ends_with('='); ++pad) digits.remove_suffix(1);
    std::vector<uint8_t> bytes;
    bytes.reserve(digits.size() * 3 / 4);
    uint32_t bits = 0;
    int held = 0;
    for (size_t i = 0; i < digits.size(); ++i) {
        const int value = DigitValue(digits[i]);
        if (value < 0) {
            return fail("the code has a character that does not belong in it (" +
                        Quoted(digits.substr(i, CharacterLength(digits, i))) + " at position " +
                        std::to_string(PlaceOf(text, kTrackCodePrefix.size() + i)) + ")");
        }
        bits = bits << 6 | static_cast<uint32_t>(value);
        held += 6;
        if (held >= 8) {
            held -= 8;
            bytes.push_back(static_cast<uint8_t>(bits >> held));
            bits &= (1u << held) - 1;
        }
    }
    // A header that can be read says how long the whole code is: a code that ends early was cut,
    // one that goes on has something after its end.
    constexpr const char* kCutShort = "the code is incomplete (cut short?)";
    if (bytes.size() >= kTrackHeaderBytes) {
        const int32_t count = static_cast<int32_t>(uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 |
                                                   uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24);
        if (count >= 0 && count <= kMaxTrackFileNodes) {
            const size_t whole = (kTrackHeaderBytes + kTrackRecordBytes * static_cast<size_t>(count) + 4) * 4 / 3;
            if (digits.size() < whole) {
                return fail(std::string(kCutShort) + ": it has " + std::to_string(digits.size()) + " of the " +
                            std::to_string(whole) + " characters after " + std::string(kTrackCodePrefix) +
                            " that a track of " + std::to_string(count) + " nodes takes");
            }
            if (digits.size() > whole) {
                return fail("the code goes on for " + std::to_string(digits.size() - whole) +
                            " characters after its end");
            }
        }
    }
    // 4 digits carry 3 bytes; a lone digit at the end carries none, so the code was cut.
    if (digits.size() % 4 == 1 || bytes.size() < kTrackHeaderBytes + 4) return fail(kCutShort);
    // The unused low bits of the last digit are zero in every code this tool writes.
    if (bits != 0) return fail("the code is damaged (its last character is wrong)");

    const std::span<const uint8_t> track(bytes.data(), bytes.size() - 4);
    const uint8_t* sum = bytes.data() + track.size();
    const uint32_t stored = uint32_t(sum[0]) | uint32_t(sum[1]) << 8 | uint32_t(sum[2]) << 16 | uint32_t(sum[3]) << 24;
    if (stored != Crc32(track)) return fail("the code is damaged or incomplete (its checksum does not match)");
    std::string motionProblem;
    result.track = DecodeTrack(track, name, &motionProblem);
    if (!result.track && !motionProblem.empty()) return fail("the code's track cannot be read: " + motionProblem);
    if (!result.track) return fail("the code's checksum matches but it holds no valid track");
    return result;
}

}  // namespace pexaro
