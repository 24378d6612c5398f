#include "tracks/track_code.h"

#include <array>

#include "tracks/track_files.h"

namespace pexaro {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// The longest code a track file can give: its largest size, the checksum, in Base64.
constexpr size_t kMaxCodeBytes = kTrackHeaderBytes + kTrackRecordBytes * kMaxTrackFileNodes + 4;
constexpr size_t kMaxCodeDigits = (kMaxCodeBytes * 4 + 2) / 3;

int DigitValue(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '-') return 62;
    if (c == '_') return 63;
    return -1;
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::string Encode(std::span<const uint8_t> bytes) {
    std::string out;
    out.reserve((bytes.size() * 4 + 2) / 3);
    size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const uint32_t v = uint32_t(bytes[i]) << 16 | uint32_t(bytes[i + 1]) << 8 | bytes[i + 2];
        for (int shift = 18; shift >= 0; shift -= 6) out += kAlphabet[(v >> shift) & 63];
    }
    const size_t rest = bytes.size() - i;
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
    if (!FitsInAFile(track)) {
        error = track.nodes.size() > static_cast<size_t>(kMaxTrackFileNodes)
                    ? "the track has more than " + std::to_string(kMaxTrackFileNodes) + " nodes"
                    : "the track holds a value that is not a finite number";
        return false;
    }
    std::vector<uint8_t> bytes = EncodeTrack(track);
    const uint32_t crc = Crc32(bytes);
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

    std::string code;
    for (char c : text) {
        if (IsSpace(c)) continue;
        if (code.size() == kTrackCodePrefix.size() + kMaxCodeDigits) return fail("the code is too long for a track");
        code += c;
    }
    if (code.empty()) return fail("there is no code");
    if (!code.starts_with(kTrackCodePrefix)) {
        // "PXT2." and later: a code from a newer tool, not a damaged one.
        if (code.size() >= 5 && code.starts_with("PXT") && code[4] == '.')
            return fail("the code is of a newer kind (" + code.substr(0, 4) + ") than this tool reads");
        return fail("not a track code: it should start with " + std::string(kTrackCodePrefix));
    }

    const std::string_view digits = std::string_view(code).substr(kTrackCodePrefix.size());
    std::vector<uint8_t> bytes;
    bytes.reserve(digits.size() * 3 / 4);
    uint32_t bits = 0;
    int held = 0;
    for (size_t i = 0; i < digits.size(); ++i) {
        const int value = DigitValue(digits[i]);
        if (value < 0) {
            return fail("the code has a character that does not belong in it ('" + std::string(1, digits[i]) +
                        "' at position " + std::to_string(kTrackCodePrefix.size() + i + 1) + ")");
        }
        bits = bits << 6 | static_cast<uint32_t>(value);
        held += 6;
        if (held >= 8) {
            held -= 8;
            bytes.push_back(static_cast<uint8_t>(bits >> held));
            bits &= (1u << held) - 1;
        }
    }
    // 4 digits carry 3 bytes; a lone digit at the end carries none, so the code was cut.
    if (digits.size() % 4 == 1) return fail("the code is incomplete (cut short?)");
    // The unused low bits of the last digit are zero in every code this tool writes.
    if (bits != 0) return fail("the code is damaged (its last character is wrong)");
    if (bytes.size() < kTrackHeaderBytes + 4) return fail("the code is incomplete (cut short?)");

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
