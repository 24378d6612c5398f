// The benchmark program. Without arguments it prints one table: each case's median time (Google
// Benchmark), instructions per call (callgrind, run on this same program) and heap allocations
// per call, followed by the cost targets. A time is the process's CPU time (user and system, so
// other processes' turns on a shared machine do not count), the median of five repetitions.
// The other modes:
//   --guard FILE           instructions per call of the guarded cases against the baseline FILE:
//                          more than 10% growth, a missing case or a missed target fails
//   --write-baseline FILE  measures the guarded cases and writes FILE
//   --filter=TEXT          only the cases whose name contains TEXT (any mode)
//   --instructions [--guarded]  the pass that runs under callgrind (started by the modes above)
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <valgrind/callgrind.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "bench_cases.h"
#include "ui/overlay.h"

namespace pexaro::bench {
namespace {

namespace fs = std::filesystem;

constexpr double kAllowedGrowth = 0.10;

struct Measurements {
    std::map<std::string, double> instructions;  // per call
    std::map<std::string, double> allocations;   // per call
    std::map<std::string, double> nanoseconds;   // median per call
};

std::string filter;

std::vector<const BenchCase*> SelectedCases(bool guardedOnly) {
    std::vector<const BenchCase*> out;
    for (const BenchCase& c : BenchCases()) {
        if (guardedOnly && !c.guarded) continue;
        if (!filter.empty() && c.name.find(filter) == std::string::npos) continue;
        out.push_back(&c);
    }
    return out;
}

void Warmup(const BenchCase& c) {
    c.prepare();
    for (int i = 0; i < c.warmupCalls; ++i) {
        if (c.beforeCall) c.beforeCall();
        c.call();
    }
}

// The callgrind pass: collection is off outside the calls themselves, and each case ends with a
// dump named after it, so start-up, preparation and the unmeasured work between calls never count.
void InstructionPass(bool guardedOnly) {
    for (const BenchCase* c : SelectedCases(guardedOnly)) {
        Warmup(*c);
        CALLGRIND_ZERO_STATS;
        for (int i = 0; i < c->countedCalls; ++i) {
            if (c->beforeCall) c->beforeCall();
            CALLGRIND_TOGGLE_COLLECT;
            c->call();
            CALLGRIND_TOGGLE_COLLECT;
        }
        CALLGRIND_DUMP_STATS_AT(c->name.c_str());
        if (c->finish) c->finish();
    }
}

// The same calls as the callgrind pass, counting heap allocations natively.
void AllocationPass(bool guardedOnly, Measurements& m) {
    for (const BenchCase* c : SelectedCases(guardedOnly)) {
        Warmup(*c);
        uint64_t count = 0;
        for (int i = 0; i < c->countedCalls; ++i) {
            if (c->beforeCall) c->beforeCall();
            const uint64_t before = HeapAllocations();
            c->call();
            count += HeapAllocations() - before;
        }
        if (c->finish) c->finish();
        m.allocations[c->name] = static_cast<double>(count) / c->countedCalls;
    }
}

std::string SelfPath() {
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : self.string();
}

bool HaveValgrind() { return std::system("valgrind --version >/dev/null 2>&1") == 0; }

// Runs this program's instruction pass under callgrind and reads the per-case dumps back.
bool CountInstructions(bool guardedOnly, Measurements& m) {
    const fs::path dumps = fs::current_path() / "callgrind";
    fs::create_directories(dumps);
    std::string command = "valgrind --tool=callgrind -q --collect-atstart=no --callgrind-out-file='" +
                          (dumps / "out").string() + "' '" + SelfPath() + "' --instructions";
    if (guardedOnly) command += " --guarded";
    if (!filter.empty()) command += " '--filter=" + filter + "'";
    if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "bench: the callgrind run failed: %s\n", command.c_str());
        return false;
    }
    std::map<std::string, int> calls;
    for (const BenchCase* c : SelectedCases(guardedOnly)) calls[c->name] = c->countedCalls;
    const std::string trigger = "desc: Trigger: Client Request: ";
    for (const fs::directory_entry& entry : fs::directory_iterator(dumps)) {
        std::ifstream in(entry.path());
        std::string line, name;
        std::optional<double> total;
        while (std::getline(in, line)) {
            if (line.rfind(trigger, 0) == 0) name = line.substr(trigger.size());
            if (line.rfind("totals:", 0) == 0) total = std::strtod(line.c_str() + 7, nullptr);
            if (line.rfind("summary:", 0) == 0 && !total) total = std::strtod(line.c_str() + 8, nullptr);
        }
        auto it = calls.find(name);
        if (it != calls.end() && total) m.instructions[name] = *total / it->second;
    }
    fs::remove_all(dumps);
    return true;
}

// ---- timing through Google Benchmark ---------------------------------------------------------

class MedianCollector : public benchmark::BenchmarkReporter {
  public:
    explicit MedianCollector(Measurements& m) : m_(m) {}
    bool ReportContext(const Context&) override { return true; }
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                m_.nanoseconds[run.run_name.function_name] = run.GetAdjustedCPUTime();
            }
            if (run.error_occurred) std::fprintf(stderr, "bench: %s failed\n", run.benchmark_name().c_str());
        }
    }

  private:
    Measurements& m_;
};

void TimingPass(int argc, char** argv, Measurements& m) {
    for (const BenchCase* c : SelectedCases(false)) {
        benchmark::RegisterBenchmark(c->name.c_str(),
                                     [c](benchmark::State& state) {
                                         Warmup(*c);
                                         for (auto _ : state) {
                                             if (c->beforeCall) {
                                                 state.PauseTiming();
                                                 c->beforeCall();
                                                 state.ResumeTiming();
                                             }
                                             c->call();
                                         }
                                         if (c->finish) c->finish();
                                     })
            ->Unit(benchmark::kNanosecond)
            ->MinTime(0.05)
            ->Repetitions(5)
            ->ReportAggregatesOnly(true);
    }
    benchmark::Initialize(&argc, argv);
    MedianCollector collector(m);
    benchmark::RunSpecifiedBenchmarks(&collector);
    benchmark::Shutdown();
}

// ---- targets -----------------------------------------------------------------------------------

struct Outcome {
    bool ok;
    std::string text;
    bool enforced = true;  // an open target is reported but fails nothing yet
};

std::optional<double> Get(const std::map<std::string, double>& values, const std::string& name) {
    auto it = values.find(name);
    return it == values.end() ? std::nullopt : std::optional<double>(it->second);
}

template <typename... Args>
std::string Fmt(const char* format, Args... args) {
    char text[200];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}

// The machine-independent cost targets (instructions and allocations), plus time where measured.
std::vector<Outcome> CheckTargets(const Measurements& m) {
    std::vector<Outcome> out;
    auto limit = [&](const std::string& name, double most) {
        if (auto ir = Get(m.instructions, name)) {
            out.push_back({*ir <= most, name + Fmt(": %.0f instructions per call (at most %.0f)", *ir, most)});
        }
    };
    auto noAllocations = [&](const std::string& name) {
        if (auto a = Get(m.allocations, name)) {
            out.push_back({*a == 0.0, name + Fmt(": %.3g allocations per call (none allowed)", *a)});
        }
    };
    limit("frame/free flight", 2000);
    noAllocations("frame/free flight");
    // The REC mark over the game costs the frame no more than the recording itself. This target
    // and playback's were set over a free-flight frame of about 1,520 instructions; the frame's
    // field-of-view measurement and exact clocks took it to about 1,640, so both rose by 100.
    limit("frame/recording, overlay hidden", 2100);
    noAllocations("frame/recording, overlay hidden");
    // Playback in every mode: the tables are built when the track changes, never in a frame. A
    // 2-node track ends every 2 s and PLAY builds them again: about 190 instructions of a frame.
    for (const auto& [name, ir] : m.instructions) {
        if (name.rfind("frame/playback, ", 0) != 0) continue;
        limit(name, 2600);
        noAllocations(name);
    }
    if (auto few = Get(m.instructions, "frame/playback, 2 nodes")) {
        if (auto many = Get(m.instructions, "frame/playback, 100000 nodes")) {
            out.push_back({*many <= *few * 1.10,
                           Fmt("frame/playback: 100000 nodes cost %.3f times 2 nodes (at most 1.10)", *many / *few)});
        }
    }
    // The node list draws only the rows in view and the Path view only what its picture holds,
    // which fills up by about a thousand nodes: past that, length costs nothing more.
    if (auto few = Get(m.instructions, "overlay/TRACKS tab, 1000 nodes")) {
        if (auto many = Get(m.instructions, "overlay/TRACKS tab, 100000 nodes")) {
            out.push_back(
                {*many <= *few * 1.10,
                 Fmt("overlay/TRACKS tab: 100000 nodes cost %.3f times 1000 nodes (at most 1.10)", *many / *few)});
        }
    }
    if (auto demo = Get(m.instructions, "overlay/Dear ImGui demo window")) {
        std::string busiest;
        double most = 0;
        for (const auto& [name, ir] : m.instructions) {
            if (name.rfind("overlay/", 0) == 0 && name.find(" tab") != std::string::npos && ir > most) {
                busiest = name;
                most = ir;
            }
        }
        if (!busiest.empty()) {
            // Open: the busiest tab still costs more than the demo window's frame.
            out.push_back({most <= *demo,
                           busiest + Fmt(", the busiest tab: %.2f times the demo window's frame "
                                         "(%.0f instructions; at most 1)",
                                         most / *demo, most),
                           false});
        }
    }
    for (const auto& [name, a] : m.allocations) {
        if (name.rfind("overlay/", 0) == 0 && name.find(" tab") != std::string::npos) noAllocations(name);
    }
    limit("overlay/first frame after a device reset", 740000);
    // The Path view of a long track stays within the overlay's heaviest frame, and allocates
    // nothing: its path is sampled again only when the track changes.
    limit("overlay/path view, plan of 1000 nodes", 740000);
    noAllocations("overlay/path view, plan of 1000 nodes");
    // The track drawn into the game's picture: what it adds to a frame with the Path view open,
    // and, its path thinned for the screen, no more for a hundred times the nodes. The projected
    // path is kept while the camera stands still; a turning camera projects it every frame.
    if (auto off = Get(m.instructions, "overlay/scene path off, 1000 nodes")) {
        if (auto on = Get(m.instructions, "overlay/scene path on, 1000 nodes")) {
            out.push_back({*on - *off <= 300000,
                           Fmt("overlay/scene path: on costs %.0f instructions a frame more than off, 1000 nodes "
                               "(at most 300000)",
                               *on - *off)});
        }
    }
    for (const char* kind : {"on", "on, camera moving"}) {
        const std::string few = std::string("overlay/scene path ") + kind + ", 1000 nodes";
        const std::string many = std::string("overlay/scene path ") + kind + ", 100000 nodes";
        if (auto a = Get(m.instructions, few)) {
            if (auto b = Get(m.instructions, many)) {
                out.push_back({*b <= *a * 1.10,
                               Fmt("overlay/scene path %s: 100000 nodes cost %.3f times 1000 nodes (at most 1.10)",
                                   kind, *b / *a)});
            }
        }
        noAllocations(few);
        noAllocations(many);
    }
    // The frame an edit of a long track happens in (the edit, its step in the history, the start
    // times, the Path view and the scene path brought up to date): an edit of one node costs about
    // what the picture holds, whatever the track's length.
    // Open in even timing: every start time moves, so the tracks share the time out again (about
    // 7M instructions) and the Path view walks the new times for segments passed in no time (the
    // frame is about 10.6M in all; the Path view samples only the segments about the edit).
    const auto open = [](const std::string& name) { return name.find("even-timing") != std::string::npos; };
    for (const auto& [name, ir] : m.instructions) {
        if (name.rfind("edit frame/", 0) != 0) continue;
        limit(name, 5000000);
        out.back().enforced = !open(name);
    }
    for (const auto& [name, ns] : m.nanoseconds) {
        if (name.rfind("edit frame/", 0) == 0)
            out.push_back({ns <= 1e6, name + Fmt(": %.3f ms (at most 1 ms)", ns / 1e6), !open(name)});
    }
    // Autosave's share of a frame: the copy handed to the writer.
    limit("autosave/hand 1000 nodes to the writer", 30000);
    for (const auto& [name, ns] : m.nanoseconds) {
        if (name.rfind("files/", 0) == 0) {
            out.push_back({ns <= 20e6, name + Fmt(": %.2f ms (at most 20 ms)", ns / 1e6)});
        }
    }
    return out;
}

bool PrintOutcomes(const std::vector<Outcome>& outcomes) {
    bool ok = true;
    for (const Outcome& o : outcomes) {
        std::printf("  %-4s %s\n", o.ok ? "ok" : o.enforced ? "MISS" : "open", o.text.c_str());
        ok = ok && (o.ok || !o.enforced);
    }
    return ok;
}

// ---- the table -----------------------------------------------------------------------------------

std::string Grouped(double value) {
    char digits[32];
    std::snprintf(digits, sizeof digits, "%.0f", value);
    std::string text = digits, out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (i > 0 && (text.size() - i) % 3 == 0) out += ',';
        out += text[i];
    }
    return out;
}

std::string Duration(double ns) {
    char text[32];
    if (ns < 1e3) {
        std::snprintf(text, sizeof text, "%.0f ns", ns);
    } else if (ns < 1e6) {
        std::snprintf(text, sizeof text, "%.1f us", ns / 1e3);
    } else {
        std::snprintf(text, sizeof text, "%.2f ms", ns / 1e6);
    }
    return text;
}

void PrintTable(const Measurements& m) {
    std::printf("\n%-42s %14s %14s %12s\n", "case", "median time", "instructions", "allocations");
    std::printf("%-42s %14s %14s %12s\n", "", "(CPU) per call", "per call", "per call");
    for (const BenchCase* c : SelectedCases(false)) {
        const auto ns = Get(m.nanoseconds, c->name);
        const auto ir = Get(m.instructions, c->name);
        const auto a = Get(m.allocations, c->name);
        char allocs[32] = "-";
        if (a) std::snprintf(allocs, sizeof allocs, *a == static_cast<int64_t>(*a) ? "%.0f" : "%.3g", *a);
        std::printf("%-42s %14s %14s %12s\n", c->name.c_str(), ns ? Duration(*ns).c_str() : "-",
                    ir ? Grouped(*ir).c_str() : "-", allocs);
    }
}

// ---- the guard -----------------------------------------------------------------------------------

std::map<std::string, double> ReadBaseline(const std::string& path, bool& ok) {
    std::map<std::string, double> baseline;
    std::ifstream in(path);
    ok = static_cast<bool>(in);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        double value = 0;
        std::string name;
        if (fields >> value && std::getline(fields >> std::ws, name)) baseline[name] = value;
    }
    return baseline;
}

int Guard(const std::string& path) {
    bool readable = false;
    const std::map<std::string, double> baseline = ReadBaseline(path, readable);
    if (!readable) {
        std::fprintf(stderr, "bench: cannot read the baseline %s\n", path.c_str());
        return 2;
    }
    Measurements m;
    if (!HaveValgrind() || !CountInstructions(true, m)) return 2;
    AllocationPass(true, m);
    bool ok = true;
    std::printf("instructions per call against %s (more than %.0f%% growth fails)\n", path.c_str(),
                kAllowedGrowth * 100);
    for (const BenchCase* c : SelectedCases(true)) {
        const auto now = Get(m.instructions, c->name);
        const auto before = Get(baseline, c->name);
        if (!now) {
            std::printf("  FAIL %-44s no measurement\n", c->name.c_str());
            ok = false;
        } else if (!before) {
            std::printf("  FAIL %-44s %12s  not in the baseline\n", c->name.c_str(), Grouped(*now).c_str());
            ok = false;
        } else {
            const double change = (*now - *before) / *before;
            const bool grew = change > kAllowedGrowth;
            std::printf("  %-4s %-44s %12s  baseline %12s  %+6.1f%%%s\n", grew ? "FAIL" : "ok", c->name.c_str(),
                        Grouped(*now).c_str(), Grouped(*before).c_str(), change * 100,
                        change < -kAllowedGrowth ? "  (cheaper: update the baseline)" : "");
            ok = ok && !grew;
        }
    }
    std::printf("targets\n");
    ok = PrintOutcomes(CheckTargets(m)) && ok;
    std::printf("instruction-count guard: %s\n", ok ? "passed" : "FAILED");
    return ok ? 0 : 1;
}

int WriteBaseline(const std::string& path) {
    Measurements m;
    if (!HaveValgrind() || !CountInstructions(true, m)) return 2;
    std::ofstream out(path);
    out << "# Instructions per call of each guarded benchmark case under callgrind (Release build of the\n"
           "# bench preset, valgrind of Debian 12). tools/test.sh fails when a case grows by more than 10%.\n"
           "# A change that moves a figure on purpose rewrites this file in the same commit:\n"
           "#   tools/bench.sh --write-baseline bench/instructions.baseline\n";
    for (const BenchCase* c : SelectedCases(true)) {
        if (auto ir = Get(m.instructions, c->name)) out << static_cast<int64_t>(*ir + 0.5) << ' ' << c->name << '\n';
    }
    std::printf("bench: wrote %s\n", path.c_str());
    return out ? 0 : 1;
}

int Table(int argc, char** argv) {
    Measurements m;
    std::printf("timing every case (5 repetitions, median) ...\n");
    std::fflush(stdout);
    TimingPass(argc, argv, m);
    std::printf("counting heap allocations ...\n");
    std::fflush(stdout);
    AllocationPass(false, m);
    if (HaveValgrind()) {
        std::printf("counting instructions under callgrind ...\n");
        std::fflush(stdout);
        CountInstructions(false, m);
    } else {
        std::printf("valgrind not found: no instruction counts\n");
    }
    PrintTable(m);
    std::printf("\ntargets\n");
    PrintOutcomes(CheckTargets(m));
    return 0;
}

// Every case works in a folder of its own (the layout file, track files, the settings file).
struct WorkFolder {
    fs::path previous = fs::current_path();
    fs::path path;
    WorkFolder() {
        char pattern[] = "/tmp/pexaro-bench-XXXXXX";
        if (!mkdtemp(pattern)) std::abort();
        path = pattern;
        fs::current_path(path);
        fs::create_directory("scripts");
    }
    ~WorkFolder() {
        fs::current_path(previous);
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
};

}  // namespace
}  // namespace pexaro::bench

int main(int argc, char** argv) {
    using namespace pexaro::bench;
    CountImGuiAllocations();
    bool instructions = false, guarded = false;
    std::string guardPath, baselinePath;
    std::vector<char*> rest{argv[0]};
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--instructions") {
            instructions = true;
        } else if (arg == "--guarded") {
            guarded = true;
        } else if (arg == "--guard" && i + 1 < argc) {
            guardPath = std::filesystem::absolute(argv[++i]).string();
        } else if (arg == "--write-baseline" && i + 1 < argc) {
            baselinePath = std::filesystem::absolute(argv[++i]).string();
        } else if (arg.rfind("--filter=", 0) == 0) {
            filter = arg.substr(9);
        } else {
            rest.push_back(argv[i]);
        }
    }
    int status = 0;
    {
        WorkFolder folder;
        if (instructions) {
            InstructionPass(guarded);
        } else if (!guardPath.empty()) {
            status = Guard(guardPath);
        } else if (!baselinePath.empty()) {
            status = WriteBaseline(baselinePath);
        } else {
            status = Table(static_cast<int>(rest.size()), rest.data());
        }
        pexaro::ShutdownOverlay(pexaro::Tool().overlayState);
    }
    return status;
}
