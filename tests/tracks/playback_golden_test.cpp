// Playback of tracks whose motion words are all zero, against a table of poses recorded from the
// evaluation as it stood before motion settings existed: every float compared by its bits, so a
// change to the default evaluation shows as the first row that moved. The frame rows were written
// again when the playback clock came to keep the exact sum of the frame times (a float sum was
// off by up to 1.4 microseconds here); the poseAt rows are still those first recorded.
//
// The table is data, written once by the disabled case below:
//   test_tracks --gtest_also_run_disabled_tests --gtest_filter='PlaybackGolden.DISABLED_*'
// Rewriting it is only right when the default playback is meant to change.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "track_nodes.h"
#include "tracks/track_player.h"

namespace pexaro {
namespace {

const char* const kGoldenPath = PEXARO_TRACKS_TEST_DIR "/playback_golden.txt";

Quaternion AboutAxis(float x, float y, float z, float degrees) {
    const float half = degrees * 3.14159265f / 360.0f, s = std::sin(half);
    return {x * s, y * s, z * s, std::cos(half)};
}

// The table's cases give a node's time before its turn and field of view.
void Add(CameraTrack& track, Float3 position, float time, Quaternion orientation = {0, 0, 0, 1}, float fov = 45.0f,
         float gameSpeed = 1.0f) {
    testing::PushNode(track, position, orientation, fov, time, gameSpeed);
}

// The behaviour text's examples and the shapes that stress the evaluation.
std::vector<std::unique_ptr<CameraTrack>> GoldenTracks() {
    std::vector<std::unique_ptr<CameraTrack>> tracks;
    const auto next = [&]() -> CameraTrack& { return *tracks.emplace_back(std::make_unique<CameraTrack>()); };

    CameraTrack& uneven = next();  // 0, 1, 11, 12 along a line: the uniform spline overshoots
    for (float x : {0.0f, 1.0f, 11.0f, 12.0f}) Add(uneven, {x, 0, 0}, 1.0f);

    CameraTrack& times = next();  // evenly spaced, times 1, 4, 1
    Add(times, {0, 0, 0}, 9.0f);
    Add(times, {10, 0, 0}, 1.0f);
    Add(times, {20, 0, 0}, 4.0f);
    Add(times, {30, 0, 0}, 1.0f);

    CameraTrack& speeds = next();  // game speeds 1, 0, 0 and a changing field of view
    Add(speeds, {0, 0, 0}, 1.0f, {0, 0, 0, 1}, 30.0f, 1.0f);
    Add(speeds, {5, 2, 1}, 1.5f, AboutAxis(0, 0, 1, 40), 60.0f, 0.0f);
    Add(speeds, {9, -3, 2}, 2.0f, AboutAxis(0, 1, 0, 25), 90.0f, 0.0f);

    CameraTrack& turns = next();  // a 3D path turning about several axes, one node stored with the other sign
    Add(turns, {0, 0, 0}, 1.0f, AboutAxis(0, 0, 1, 0), 45.0f);
    Add(turns, {4, 3, 0}, 0.75f, AboutAxis(0, 0, 1, 90), 50.0f, 0.5f);
    const Quaternion flipped = AboutAxis(0.6f, 0.0f, 0.8f, 170);
    Add(turns, {8, 3, 2}, 1.25f, {-flipped.x, -flipped.y, -flipped.z, -flipped.w}, 70.0f, 2.0f);
    Add(turns, {8, 9, 5}, 0.5f, AboutAxis(1, 0, 0, -60), 20.0f, 1.0f);
    Add(turns, {2, 12, 5}, 2.0f, {0.1f, 0.2f, 0.3f, 2.0f}, 35.0f, 1.0f);

    CameraTrack& zeroTime = next();  // a node reached with no travel time, then a negative one
    Add(zeroTime, {0, 0, 0}, 1.0f);
    Add(zeroTime, {3, 0, 0}, 1.0f);
    Add(zeroTime, {6, 1, 0}, 0.0f, AboutAxis(0, 0, 1, 30));
    Add(zeroTime, {9, 1, 1}, -0.5f);
    Add(zeroTime, {12, 2, 1}, 1.5f);

    CameraTrack& two = next();  // two nodes: the ends doubled
    Add(two, {1, 2, 3}, 0.0f, AboutAxis(0, 1, 0, 10), 40.0f, 0.5f);
    Add(two, {-4, 6, 3}, 1.7f, AboutAxis(0, 1, 0, 100), 80.0f, 1.5f);

    CameraTrack& still = next();  // a zero-length first segment, then a stretch in place
    Add(still, {2, 2, 2}, 1.0f);
    Add(still, {2, 2, 2}, 0.0f, AboutAxis(1, 0, 0, 45));
    Add(still, {2, 2, 2}, 1.0f, AboutAxis(1, 0, 0, 90));
    Add(still, {7, 2, 2}, 1.0f);
    return tracks;
}

// One row per playback frame, then one per poseAt sample, all values as their bit patterns.
std::string Row(char kind, size_t track, int step, const PlaybackFrame& frame, uint32_t segment) {
    const CameraNode& p = frame.pose;
    const float values[] = {p.position.x,    p.position.y,    p.position.z, p.orientation.x, p.orientation.y,
                            p.orientation.z, p.orientation.w, p.fov,        p.gameSpeed,     frame.gameSpeed};
    char line[256];
    int at = std::snprintf(line, sizeof line, "%c %zu %d %u %d", kind, track, step, segment, frame.ended ? 1 : 0);
    for (float v : values) at += std::snprintf(line + at, sizeof line - at, " %08x", std::bit_cast<uint32_t>(v));
    return line;
}

std::vector<std::string> TodaysRows() {
    std::vector<std::string> rows;
    // Uneven frame times, so the segment search resumes from places of every kind.
    constexpr float kFrameTimes[] = {1.0f / 60.0f, 1.0f / 30.0f, 0.0125f, 0.05f, 0.0f};
    auto tracks = GoldenTracks();
    for (size_t t = 0; t < tracks.size(); ++t) {
        CameraTrack& track = *tracks[t];
        track.computeStartTimes();
        track.elapsed = 0.0f;
        track.segment = 0;
        for (int step = 0; step < 2000; ++step) {
            const PlaybackFrame frame = track.evaluate(kFrameTimes[step % 5]);
            rows.push_back(Row('f', t, step, frame, track.segment));
            if (frame.ended) break;
        }
        for (int k = -2; k <= 110; ++k) {
            uint32_t segment = 0;
            const PlaybackFrame frame = track.poseAt(0.07f * static_cast<float>(k), &segment);
            rows.push_back(Row('t', t, k, frame, segment));
        }
    }
    return rows;
}

TEST(PlaybackGolden, ZeroWordsPlayExactlyAsTheRecordedTable) {
    std::ifstream in(kGoldenPath);
    ASSERT_TRUE(in) << "missing " << kGoldenPath;
    std::vector<std::string> golden;
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] != '#') golden.push_back(line);
    const std::vector<std::string> rows = TodaysRows();
    ASSERT_GT(golden.size(), 1000u);
    ASSERT_EQ(rows.size(), golden.size());
    for (size_t i = 0; i < rows.size(); ++i) ASSERT_EQ(rows[i], golden[i]) << "first differing row " << i;
}

TEST(PlaybackGolden, DISABLED_WriteTheTable) {
    std::ofstream out(kGoldenPath);
    out << "# kind(f frame, t poseAt) track step segment ended  x y z qx qy qz qw fov gameSpeed frameSpeed (bits)\n";
    for (const std::string& row : TodaysRows()) out << row << '\n';
    ASSERT_TRUE(out.good());
}

}  // namespace
}  // namespace pexaro
