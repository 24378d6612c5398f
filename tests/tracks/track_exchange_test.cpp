// The text form and share codes of a track: exact round trips on awkward values, every refusal
// of both readers, and the whole-track edits of the command-line tool.
#include <bit>
#include <cfloat>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "track_fixture.h"
#include "tracks/track_code.h"
#include "tracks/track_codec.h"
#include "tracks/track_edits.h"
#include "tracks/track_text.h"

namespace pexaro {
namespace {

class TrackExchange : public TrackFixture {};

constexpr float kInf = std::numeric_limits<float>::infinity();

struct NodeValues {
    int32_t number;
    float v[10];  // position, orientation, fov, time, gameSpeed
};

std::unique_ptr<CameraTrack> MakeTrack(const std::string& name, int32_t mode, const std::vector<NodeValues>& nodes) {
    auto track = std::make_unique<CameraTrack>();
    track->name = name;
    track->mode = mode;
    for (const NodeValues& n : nodes) {
        auto node = std::make_unique<CameraNode>();
        node->number = n.number;
        node->position = {n.v[0], n.v[1], n.v[2]};
        node->orientation = {n.v[3], n.v[4], n.v[5], n.v[6]};
        node->fov = n.v[7];
        node->time = n.v[8];
        node->gameSpeed = n.v[9];
        track->nodes.push_back(std::move(node));
    }
    return track;
}

// Bit-exact comparison through the file bytes (every stored field), plus what files do not hold.
void ExpectSameTrack(const CameraTrack& got, const CameraTrack& want, bool sameName = true) {
    EXPECT_EQ(EncodeTrack(got), EncodeTrack(want));
    if (sameName) {
        EXPECT_EQ(got.name, want.name);
    }
    int32_t highest = 0;
    for (const auto& node : want.nodes) highest = std::max(highest, node->number);
    EXPECT_EQ(got.nodeCounter, highest);
}

struct RoundTripCase {
    const char* what;
    std::unique_ptr<CameraTrack> (*make)();
};

const RoundTripCase kRoundTrips[] = {
    {"empty track, no mode", [] { return MakeTrack("Track 0", -1, {}); }},
    {"signed zeros",
     [] {
         return MakeTrack("zeros", 0, {{1, {-0.0f, 0.0f, -0.0f, -0.0f, 0.0f, -0.0f, 1.0f, -0.0f, -0.0f, -0.0f}}});
     }},
    {"denormals",
     [] {
         const float tiny = std::numeric_limits<float>::denorm_min();
         return MakeTrack("denormals", 1,
                          {{1,
                            {tiny, -tiny, FLT_MIN / 2, -FLT_MIN / 3, std::nextafter(FLT_MIN, 0.0f), FLT_MIN, -FLT_MIN,
                             3 * tiny, 1e-40f, -1e-44f}}});
     }},
    {"largest floats",
     [] {
         return MakeTrack("largest", 2,
                          {{1,
                            {FLT_MAX, -FLT_MAX, std::nextafter(FLT_MAX, 0.0f), 1e38f, -3e38f, 16777217.0f, 16777216.0f,
                             8388607.5f, FLT_MAX, -FLT_MAX}}});
     }},
    {"fractions that need nine digits",
     [] {
         return MakeTrack("fractions", 0,
                          {{1,
                            {0.1f, 1.0f / 3, -2.0f / 3, 0.7f, 1.1754944e-38f, 123456.79f, 3.4028233e+38f, 59.999996f,
                             5.0000005f, 0.99999994f}},
                           {2, {1, 2, 3, 0.5f, -0.5f, 0.5f, -0.5f, 45, 5, 1}}});
     }},
    {"node numbers at the ends of their range, repeated and out of order",
     [] {
         return MakeTrack("numbers", 0, {{INT32_MIN, {}}, {INT32_MAX, {}}, {7, {}}, {7, {}}, {0, {}}, {-1, {}}});
     }},
    {"a name with quotes, backslashes, control characters and UTF-8",
     [] {
         return MakeTrack("a \"b\" \\c\\ \t\n\x01 h\xC3\xA9llo \xE2\x82\xAC \xF0\x9F\x8E\xA5", 0, {{1, {}}});
     }},
};

TEST_F(TrackExchange, TextAndCodeRoundTripsAreExact) {
    for (const RoundTripCase& c : kRoundTrips) {
        SCOPED_TRACE(c.what);
        const std::unique_ptr<CameraTrack> track = c.make();

        std::string text, error;
        ASSERT_TRUE(TrackToText(*track, text, error)) << error;
        TrackReadResult read = TrackFromText(text);
        ASSERT_TRUE(read.track) << read.error << "\n" << text;
        EXPECT_TRUE(read.error.empty());
        ExpectSameTrack(*read.track, *track);
        std::string again;
        ASSERT_TRUE(TrackToText(*read.track, again, error));
        EXPECT_EQ(again, text) << "text -> track -> text";

        std::string code;
        ASSERT_TRUE(TrackToCode(*track, code, error)) << error;
        EXPECT_TRUE(code.starts_with("PXT1."));
        EXPECT_EQ(code.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_", 5),
                  std::string::npos)
            << "one line of URL-safe characters: " << code;
        TrackReadResult fromCode = TrackFromCode(code, "pasted");
        ASSERT_TRUE(fromCode.track) << fromCode.error;
        ExpectSameTrack(*fromCode.track, *track, false);
        EXPECT_EQ(fromCode.track->name, "pasted");
        std::string codeAgain;
        ASSERT_TRUE(TrackToCode(*fromCode.track, codeAgain, error));
        EXPECT_EQ(codeAgain, code) << "code -> track -> code";
    }
}

TEST_F(TrackExchange, TextIsShortestAndHandEditedNumbersAreRead) {
    auto track = MakeTrack("t", 0, {{1, {0.1f, -0.0f, 1e-45f, 0, 0, 0, 1, 45, 5, FLT_MAX}}});
    std::string text, error;
    ASSERT_TRUE(TrackToText(*track, text, error));
    EXPECT_NE(text.find("\"position\":[0.1,-0.0,1e-45]"), std::string::npos) << text;
    EXPECT_NE(text.find("\"gameSpeed\":3.4028235e+38"), std::string::npos) << text;
    EXPECT_NE(text.find("\"mode\": \"free\""), std::string::npos) << text;

    // Whole numbers, other spacing and key order, as a person might write it.
    TrackReadResult read = TrackFromText(R"({"nodes":[{"time":2,"gameSpeed":1,"fov":45,"number":3,
        "orientation":[0,0,0,1],"position":[1,-2,3e1]}],"mode":"look-at-car","name":"","version":1,
        "format":"pexaro-track"})");
    ASSERT_TRUE(read.track) << read.error;
    EXPECT_EQ(read.track->mode, 2);
    ASSERT_EQ(read.track->nodes.size(), 1u);
    EXPECT_EQ(read.track->nodes[0]->position, (Float3{1, -2, 30}));
    EXPECT_EQ(read.track->nodes[0]->time, 2.0f);
    EXPECT_EQ(read.track->nodeCounter, 3);
}

TEST_F(TrackExchange, TracksThatCannotBeReadBackAreNotWritten) {
    std::string out = "untouched", error;
    for (float bad : {kInf, -kInf, std::numeric_limits<float>::quiet_NaN()}) {
        auto track = MakeTrack("t", 0, {{1, {0, 0, 0, 0, 0, 0, 1, 45, bad, 1}}});
        EXPECT_FALSE(TrackToText(*track, out, error));
        EXPECT_FALSE(TrackToCode(*track, out, error));
        EXPECT_EQ(error, "the track holds a value that is not a finite number");
        EXPECT_EQ(out, "untouched");
    }
}

// The longest node the writer can produce, times the most nodes a track may have, fits under the
// reader's size limit: everything written can be read.
TEST_F(TrackExchange, TheLargestTrackFitsTheTextLimit) {
    const float longest = -1.17549435e-38f;  // nine digits, a sign and a two-digit exponent
    auto track = MakeTrack(
        std::string(255, 'n'), 0,
        {{INT32_MIN, {longest, longest, longest, longest, longest, longest, longest, longest, longest, longest}}});
    std::string one, error;
    ASSERT_TRUE(TrackToText(*track, one, error));
    track->nodes.push_back(std::make_unique<CameraNode>(*track->nodes[0]));
    std::string two;
    ASSERT_TRUE(TrackToText(*track, two, error));
    const size_t perNode = two.size() - one.size();
    EXPECT_GT(perNode, 200u) << "the node really is long";
    EXPECT_LT(one.size() + perNode * kMaxTrackFileNodes, kMaxTrackTextBytes);
}

std::string Doc(const std::string& nodes, const std::string& top = R"("name":"t","mode":"free",)") {
    return R"({"format":"pexaro-track","version":1,)" + top + R"("nodes":[)" + nodes + "]}";
}
const std::string kNode = R"({"number":1,"position":[0,0,0],"orientation":[0,0,0,1],"fov":45,"time":5,"gameSpeed":1})";
std::string NodeWith(const std::string& from, const std::string& to) {
    std::string node = kNode;
    node.replace(node.find(from), from.size(), to);
    return node;
}

TEST_F(TrackExchange, TextReaderRefusesWithTheFirstProblem) {
    std::string manyNodes;
    for (int i = 0; i <= kMaxTrackFileNodes; ++i) manyNodes += i ? ",{}" : "{}";
    std::string deep = "1";
    for (int i = 0; i < 12; ++i) deep = "[" + deep + "]";
    const struct {
        std::string text;
        std::string error;
    } cases[] = {
        {"", "parse error at line 1, column 1"},
        {Doc(kNode) + "x", "parse error at line 1, column"},
        {R"({"format":"pexaro-track",)", "parse error"},
        {"{\"format\":\"pexaro-track\",\"name\":\"\xC3\x28\"}", "invalid string: ill-formed UTF-8"},
        {"[1,2]", "the document is not a JSON object"},
        {R"({"version":1})", "missing field \"format\""},
        {R"({"format":"other-tool","version":1})", "\"format\" is not \"pexaro-track\""},
        {R"({"format":3,"version":1})", "\"format\" is not \"pexaro-track\""},
        {R"({"format":"pexaro-track"})", "missing field \"version\""},
        {R"({"format":"pexaro-track","version":2,"whatever":true})",
         "version 2 is not supported (this tool reads version 1)"},
        {R"({"format":"pexaro-track","version":0})", "version 0 is not supported"},
        {R"({"format":"pexaro-track","version":"1"})", "\"version\": not a whole number"},
        {R"({"format":"pexaro-track","version":1.0})", "\"version\": not a whole number"},
        {Doc("", R"("name":"t","mode":"free","extra":1,)"), "unknown field \"extra\""},
        {Doc("", R"("name":"t",)"), "missing field \"mode\""},
        {R"({"format":"pexaro-track","version":1,"name":"t","mode":"free"})", "missing field \"nodes\""},
        {Doc("", R"("name":null,"mode":"free",)"), "\"name\": not a string"},
        {Doc("", R"("name":"t","mode":0,)"), "\"mode\": not a string"},
        {Doc("", R"("name":"t","mode":"Free",)"), "\"mode\": \"Free\" is none of"},
        {R"({"format":"pexaro-track","version":1,"name":"t","mode":"free","nodes":{}})", "\"nodes\": not an array"},
        {Doc(manyNodes), "\"nodes\": more than 100000 nodes"},
        {Doc(kNode + ",7"), "nodes[1]: not an object"},
        {Doc(kNode + "," + NodeWith(",\"time\":5", "")), "nodes[1]: missing field \"time\""},
        {Doc(NodeWith("\"fov\"", "\"fov\":1,\"zoom\"")), "nodes[0]: unknown field \"zoom\""},
        {Doc(NodeWith("\"number\":1", "\"number\":1.5")), "nodes[0].number: not a whole number"},
        {Doc(NodeWith("\"number\":1", "\"number\":2147483648")), "nodes[0].number: out of range"},
        {Doc(NodeWith("\"number\":1", "\"number\":-2147483649")), "nodes[0].number: out of range"},
        {Doc(NodeWith("[0,0,0]", "[0,0]")), "nodes[0].position: has 2 numbers, needs 3"},
        {Doc(NodeWith("[0,0,0,1]", "[0,0,0,1,0]")), "nodes[0].orientation: has 5 numbers, needs 4"},
        {Doc(NodeWith("[0,0,0,1]", "{\"w\":1}")), "nodes[0].orientation: not an array of 4 numbers"},
        {Doc(NodeWith("[0,0,0,1]", "[0,0,\"0\",1]")), "nodes[0].orientation[2]: not a number"},
        {Doc(NodeWith("\"fov\":45", "\"fov\":1e39")), "a number out of single-precision range: '1e39'"},
        {Doc(NodeWith("\"time\":5", "\"time\":-4e38")), "a number out of single-precision range: '-4e38'"},
        {Doc(NodeWith("\"gameSpeed\":1", "\"gameSpeed\":null")), "nodes[0].gameSpeed: not a number"},
        {Doc(NodeWith("\"gameSpeed\":1", "\"gameSpeed\":true")), "nodes[0].gameSpeed: not a number"},
        {Doc(NodeWith("\"time\":5", "\"time\":5,\"time\":6")), "field \"time\" appears twice in one object"},
        {Doc("", R"("name":"a","name":"b","mode":"free",)"), "field \"name\" appears twice"},
        {Doc(NodeWith("\"fov\":45", "\"fov\":" + deep)), "nested more than 8 levels deep"},
        {std::string(kMaxTrackTextBytes + 1, ' '), "the document is larger than 32 MiB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.size() > 300 ? c.text.substr(0, 300) + "..." : c.text);
        const TrackReadResult read = TrackFromText(c.text);
        EXPECT_FALSE(read.track);
        EXPECT_NE(read.error.find(c.error), std::string::npos) << "got: " << read.error;
    }
    // The valid document the cases above are cut from.
    EXPECT_TRUE(TrackFromText(Doc(kNode)).track);
}

std::string CodeOf(const CameraTrack& track) {
    std::string code, error;
    EXPECT_TRUE(TrackToCode(track, code, error)) << error;
    return code;
}

// A code around any bytes, checksum included, the way TrackToCode builds one.
std::string CodeAround(std::vector<uint8_t> bytes) {
    const uint32_t crc = Crc32(bytes);
    for (int b = 0; b < 4; ++b) bytes.push_back(static_cast<uint8_t>(crc >> (8 * b)));
    static const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string out = "PXT1.";
    uint32_t bits = 0;
    int held = 0;
    for (uint8_t b : bytes) {
        bits = bits << 8 | b;
        held += 8;
        while (held >= 6) {
            held -= 6;
            out += digits[(bits >> held) & 63];
        }
    }
    if (held > 0) out += digits[(bits << (6 - held)) & 63];
    return out;
}

TEST_F(TrackExchange, ShareCodeReaderRefusesDamagedCodes) {
    auto track = MakeTrack("t", 0, {{1, {1, 2, 3, 0, 0, 0, 1, 45, 5, 1}}, {2, {4, 5, 6, 0, 0, 0, 1, 50, 2, 0.5f}}});
    const std::string code = CodeOf(*track);
    ASSERT_EQ((code.size() - 5) % 4, 0u) << "the test cuts below assume a full last group";
    std::string flipped = code;
    flipped[40] = flipped[40] == 'A' ? 'B' : 'A';
    // Every track code is 12 + 48n bytes, a whole number of 3-byte groups; 61 bytes end in a
    // digit with 2 unused bits, which a well-formed code leaves at zero. (With a node count in
    // the header, the length alone refuses it.)
    auto one = MakeTrack("t", 0, {{1, {}}});
    std::vector<uint8_t> odd = EncodeTrack(*one);
    odd.push_back(0);
    odd[0] = odd[1] = odd[2] = odd[3] = 0xFF;
    std::string unusedBits = CodeAround(odd);
    const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    unusedBits.back() = alphabet[alphabet.find(unusedBits.back()) ^ 1];

    std::vector<uint8_t> badMode = EncodeTrack(*one);
    badMode[4] = 7;
    std::vector<uint8_t> reserved = EncodeTrack(*one);
    reserved[8 + 47] = 0x80;  // a motion bit no version defines yet
    std::vector<uint8_t> trailing = EncodeTrack(*one);
    trailing.push_back(0);

    const struct {
        std::string text;
        std::string error;
    } cases[] = {
        {"", "there is no code"},
        {" \n\t ", "there is no code"},
        {"hello", "not a track code: it should start with PXT1."},
        {code.substr(5), "not a track code"},
        {"pxt1." + code.substr(5), "not a track code"},
        {"PXT2." + code.substr(5), "the code is of a newer kind (PXT2) than this tool reads"},
        {"PXT1.", "the code is incomplete"},
        {code.substr(0, code.size() - 3), "the code is incomplete (cut short?)"},  // length % 4 == 1
        {code.substr(0, code.size() - 4), "incomplete (cut short?): it has 140 of the 144 characters"},
        {code.substr(0, code.size() - 2), "incomplete (cut short?): it has 142 of the 144 characters"},
        {code.substr(0, code.size() - 1) + "=", "incomplete (cut short?)"},
        {code.substr(0, 12), "the code is incomplete (cut short?)"},  // shorter than a header
        {flipped, "the code is damaged or incomplete (its checksum does not match)"},
        {code + "AAAA", "the code goes on for 4 characters after its end"},
        {code.substr(0, 20) + "+" + code.substr(21), "a character that does not belong in it ('+' at position 21)"},
        {code.substr(0, 20) + "/" + code.substr(21), "('/' at position 21)"},
        {code + "===", "('=' at position 150)"},
        {code.substr(0, 30) + "=" + code.substr(30), "('=' at position 31)"},
        // A character is quoted whole and counted as one, as the player sees it.
        {" " + code.substr(0, 30) + "\xC3\xA9" + code.substr(30), "('\xC3\xA9' at position 32)"},
        {code.substr(0, 30) + "\xE2\x80\x94" + code.substr(30), "('\xE2\x80\x94' at position 31)"},
        {code.substr(0, 30) + "\xC3" + code.substr(30), "(byte 0xC3 at position 31)"},
        {code.substr(0, 30) + "\x01" + code.substr(30), "(control character 0x01 at position 31)"},
        {unusedBits, "the code is damaged (its last character is wrong)"},
        {CodeAround(badMode), "the code's checksum matches but it holds no valid track"},
        {CodeAround(trailing), "the code goes on for 2 characters after its end"},
        {CodeAround(reserved),
         "the code's track cannot be read: node 1: motion word 0x80000000 has unknown bits 0x80000000 set"},
        {"PXT1." + std::string(6500000, 'A'), "the code is too long for a track"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.size() > 200 ? c.text.substr(0, 200) + "..." : c.text);
        const TrackReadResult read = TrackFromCode(c.text, "x");
        EXPECT_FALSE(read.track);
        EXPECT_NE(read.error.find(c.error), std::string::npos) << "got: " << read.error;
    }

    // What a chat does to a code is forgiven: wrapped lines and spaces around it, no-break and
    // zero-width spaces, a byte-order mark before it and Base64 padding after it.
    for (const std::string& pasted :
         {"  \n" + code.substr(0, 30) + "\r\n" + code.substr(30, 30) + " \t" + code.substr(60) + "\n",
          "\xC2\xA0" + code + "\xC2\xA0", "\xEF\xBB\xBF" + code, code.substr(0, 50) + "\xE2\x80\x8B" + code.substr(50),
          code + "=", code + "==\n"}) {
        SCOPED_TRACE(pasted);
        const TrackReadResult read = TrackFromCode(pasted, "x");
        ASSERT_TRUE(read.track) << read.error;
        ExpectSameTrack(*read.track, *track, false);
    }
}

TEST_F(TrackExchange, Crc32IsTheStandardOne) {
    const std::string text = "123456789";
    EXPECT_EQ(Crc32(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size())), 0xCBF43926u);
    EXPECT_EQ(Crc32({}), 0u);
}

TEST_F(TrackExchange, RetimeScalesEveryTimeToTheNewTotal) {
    auto track = MakeTrack("t", 0,
                           {{1, {0, 0, 0, 0, 0, 0, 1, 45, 7, 1}},
                            {2, {3, 4, 0, 0, 0, 0, 1, 45, 1, 1}},
                            {3, {3, 4, 12, 0, 0, 0, 1, 45, 3, 1}}});
    EXPECT_EQ(TrackTotalTime(*track), 4.0) << "the first node's time is not travelled";
    EXPECT_GT(TrackPathLength(*track), 5.0 + 12.0) << "along the curve, which rounds the corner";
    std::string error;
    ASSERT_TRUE(RetimeTrack(*track, 10.0, error)) << error;
    EXPECT_EQ(track->nodes[0]->time, 17.5f);
    EXPECT_EQ(track->nodes[1]->time, 2.5f);
    EXPECT_EQ(track->nodes[2]->time, 7.5f);
    EXPECT_EQ(TrackTotalTime(*track), 10.0);

    // Rounding each scaled time does not leave the total a hair off what was asked.
    for (const double seconds : {12.0, 0.3, 7.77, 1e6, 3e-30}) {
        auto t = MakeTrack("t", 0,
                           {{1, {0, 0, 0, 0, 0, 0, 1, 45, 0.3f, 1}},
                            {2, {0, 0, 0, 0, 0, 0, 1, 45, 0.7f, 1}},
                            {3, {0, 0, 0, 0, 0, 0, 1, 45, 1.1f, 1}},
                            {4, {0, 0, 0, 0, 0, 0, 1, 45, 2.9f, 1}},
                            {5, {0, 0, 0, 0, 0, 0, 1, 45, 0.1f, 1}}});
        ASSERT_TRUE(RetimeTrack(*t, seconds, error)) << seconds << ": " << error;
        t->computeStartTimes();
        EXPECT_EQ(t->nodes.back()->startTime, static_cast<float>(seconds)) << "as playback adds them";
        EXPECT_EQ(static_cast<float>(TrackTotalTime(*t)), static_cast<float>(seconds));
        // Each time is the plain scaled one, or at most two float steps of the total from it.
        const float total = static_cast<float>(seconds);
        const double step = std::nextafter(total, HUGE_VALF) - total;
        const float plain[] = {0.3f, 0.7f, 1.1f, 2.9f, 0.1f};
        for (size_t i = 0; i < 5; ++i)
            EXPECT_LE(std::fabs(t->nodes[i]->time - plain[i] * seconds / 4.8), 2 * step + 1e-7 * plain[i] * seconds)
                << i;
    }

    const struct {
        std::vector<NodeValues> nodes;
        double seconds;
        const char* error;
    } refusals[] = {
        {{{1, {}}, {2, {0, 0, 0, 0, 0, 0, 1, 45, 1, 1}}}, 0.0, "positive number of seconds"},
        {{{1, {}}, {2, {0, 0, 0, 0, 0, 0, 1, 45, 1, 1}}}, -3.0, "positive number of seconds"},
        {{{1, {}}, {2, {0, 0, 0, 0, 0, 0, 1, 45, 1, 1}}}, std::nan(""), "positive number of seconds"},
        {{{1, {0, 0, 0, 0, 0, 0, 1, 45, 5, 1}}}, 10.0, "no running time"},
        {{{1, {}}, {2, {0, 0, 0, 0, 0, 0, 1, 45, 0, 1}}}, 10.0, "no running time"},
        {{{1, {}}, {2, {0, 0, 0, 0, 0, 0, 1, 45, 2, 1}}, {3, {0, 0, 0, 0, 0, 0, 1, 45, -3, 1}}},
         10.0,
         "no running time"},
        {{{1, {0, 0, 0, 0, 0, 0, 1, 45, FLT_MAX, 1}}, {2, {0, 0, 0, 0, 0, 0, 1, 45, 1e-30f, 1}}}, 1e30, "out of range"},
        // No float holds these as a time; the smallest would write a track of 0 s.
        {{{1, {}}, {2, {0, 0, 0, 0, 0, 0, 1, 45, 1, 1}}}, 1e-45, "between 1.17549435e-38 and"},
        {{{1, {}}, {2, {0, 0, 0, 0, 0, 0, 1, 45, 1, 1}}}, 1e-40, "between 1.17549435e-38 and"},
        {{{1, {}}, {2, {0, 0, 0, 0, 0, 0, 1, 45, 1, 1}}}, 1e39, "between 1.17549435e-38 and"},
        {{{1, {}}, {2, {0, 0, 0, 0, 0, 0, 1, 45, 1e30f, 1}}, {3, {0, 0, 0, 0, 0, 0, 1, 45, 1, 1}}},
         1e-20,
         "too short: node 3's time would be 0"},
    };
    for (const auto& r : refusals) {
        auto t = MakeTrack("t", 0, r.nodes);
        const std::vector<uint8_t> before = EncodeTrack(*t);
        error.clear();
        EXPECT_FALSE(RetimeTrack(*t, r.seconds, error)) << r.error;
        EXPECT_NE(error.find(r.error), std::string::npos) << error;
        EXPECT_EQ(EncodeTrack(*t), before) << "untouched";
    }
}

TEST_F(TrackExchange, ReverseFliesTheSamePathBackwards) {
    auto track = MakeTrack("t", 1,
                           {{4, {1, 0, 0, 0, 0, 0, 1, 40, 9, 0.5f}},
                            {9, {2, 0, 0, 0, 0, 1, 0, 50, 1, 1.0f}},
                            {2, {3, 0, 0, 0, 1, 0, 0, 60, 2, 2.0f}},
                            {5, {4, 0, 0, 1, 0, 0, 0, 70, 3, 4.0f}}});
    auto original = MakeTrack("t", 1, {});
    for (const auto& n : track->nodes) original->nodes.push_back(std::make_unique<CameraNode>(*n));
    ReverseTrack(*track);
    ASSERT_EQ(track->nodes.size(), 4u);
    std::vector<float> x, times, fovs, speeds;
    std::vector<int32_t> numbers;
    for (const auto& n : track->nodes) {
        x.push_back(n->position.x);
        times.push_back(n->time);
        fovs.push_back(n->fov);
        speeds.push_back(n->gameSpeed);
        numbers.push_back(n->number);
    }
    EXPECT_EQ(x, (std::vector<float>{4, 3, 2, 1}));
    EXPECT_EQ(fovs, (std::vector<float>{70, 60, 50, 40})) << "each pose stays whole";
    EXPECT_EQ(speeds, (std::vector<float>{4, 2, 1, 0.5f}));
    EXPECT_EQ(track->nodes[0]->orientation, (Quaternion{1, 0, 0, 0}));
    // Segments 3->4, 2->3, 1->2 took 3, 2, 1 seconds and still do, flown the other way.
    EXPECT_EQ(times, (std::vector<float>{9, 3, 2, 1}));
    EXPECT_EQ(numbers, (std::vector<int32_t>{1, 2, 3, 4}));
    EXPECT_EQ(track->nodeCounter, 4);
    EXPECT_EQ(track->mode, 1);
    EXPECT_EQ(TrackTotalTime(*track), TrackTotalTime(*original));
    EXPECT_EQ(TrackPathLength(*track), TrackPathLength(*original));

    ReverseTrack(*track);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(track->nodes[i]->time, original->nodes[i]->time);
        EXPECT_EQ(track->nodes[i]->position, original->nodes[i]->position);
    }

    auto empty = MakeTrack("e", -1, {});
    ReverseTrack(*empty);
    EXPECT_TRUE(empty->nodes.empty());
}

}  // namespace
}  // namespace pexaro
