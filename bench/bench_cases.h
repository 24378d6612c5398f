// The benchmark cases: one table that the timing run (Google Benchmark), the instruction count
// (callgrind) and the CI guard all walk, so every figure in the report belongs to the same code.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "simulated_host.h"
#include "tool_reset.h"

namespace pexaro::bench {

// The one tool state every case drives, fetched once as the detours do.
inline ToolState& tool = Tool();

struct BenchCase {
    std::string name = {};
    std::function<void()> prepare = nullptr;     // once per run, never measured
    std::function<void()> call = nullptr;        // the measured call
    std::function<void()> beforeCall = nullptr;  // before every call, never measured (may be empty)
    std::function<void()> finish = nullptr;      // once after the last call (may be empty)
    int warmupCalls = 0;                         // unmeasured calls after prepare (caches, first frames)
    int countedCalls = 100;                      // calls run under callgrind
    bool guarded = false;                        // part of the CI instruction-count guard
};

void AddBenchCase(BenchCase c);
const std::vector<BenchCase>& BenchCases();

// Heap allocations so far: operator new plus Dear ImGui's own allocator.
uint64_t HeapAllocations();
// Routes Dear ImGui's allocations through the counter (before any context exists).
void CountImGuiAllocations();

// The simulated host every case points the tool at.
extern testing::SimulatedHost benchHost;

// Every tool record back to its start-up value, no overlay, the host table on benchHost and the
// two font resources loaded from the files the product embeds.
void ResetTool();

// Back to `keep` nodes once the timing's many calls have filled the current track, so that every
// ADD NODE adds one (the nodes go from the end and the step is recorded, unmeasured); true when it
// had to.
bool KeepRoomForOneMore(size_t keep);

}  // namespace pexaro::bench
