#include "bench_cases.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "alloc_counter.h"
#include "imgui.h"
#include "platform/simulated/simulated_platform.h"
#include "tool_reset.h"
#include "ui/overlay.h"
#include "ui/overlay_ui.h"

namespace pexaro::bench {

namespace {

std::vector<BenchCase>& Registry() {
    static std::vector<BenchCase> cases;
    return cases;
}

uint64_t imguiAllocations = 0;

void* CountingAlloc(size_t size, void*) {
    ++imguiAllocations;
    return std::malloc(size);
}
void CountingFree(void* p, void*) { std::free(p); }

// The two font files, read once. They are moved into the simulated platform and back, never
// copied, so they keep one address, as a module's resources do, and the overlay's shared atlas is
// rasterised once per run rather than once per case.
struct FontBytes {
    int resource;
    const char* path;
    std::vector<uint8_t> bytes;
};
FontBytes fonts[] = {{kBodyFontResource, PEXARO_FONT_TEXT, {}}, {kBannerFontResource, PEXARO_FONT_BANNER, {}}};

void TakeFontsBack() {
    for (FontBytes& font : fonts) {
        auto it = platform::Sim().resources.find(font.resource);
        if (font.bytes.empty() && it != platform::Sim().resources.end()) font.bytes = std::move(it->second);
    }
}

void LendFonts() {
    for (FontBytes& font : fonts) {
        if (font.bytes.empty()) {
            std::ifstream in(font.path, std::ios::binary);
            font.bytes.assign(std::istreambuf_iterator<char>(in), {});
            if (font.bytes.empty()) std::abort();  // the overlay cases mean nothing without the fonts
        }
        platform::Sim().resources[font.resource] = std::move(font.bytes);
        font.bytes.clear();
    }
}

}  // namespace

testing::SimulatedHost benchHost;

void AddBenchCase(BenchCase c) { Registry().push_back(std::move(c)); }
const std::vector<BenchCase>& BenchCases() { return Registry(); }

uint64_t HeapAllocations() { return testing::AllocationCount() + imguiAllocations; }

void CountImGuiAllocations() { ImGui::SetAllocatorFunctions(CountingAlloc, CountingFree); }

bool KeepRoomForOneMore(size_t keep) {
    CameraTrack& track = *tool.trackDocument.tracks.current();
    if (!IsFull(track)) return false;
    while (track.nodes.size() > keep) track.removeNode(static_cast<uint32_t>(track.nodes.size() - 1));
    RecordTrackEdit(tool.trackDocument.history, tool.trackDocument.tracks);
    return true;
}

void ResetTool() {
    ShutdownOverlay(tool.overlayState);
    TakeFontsBack();
    testing::ResetAllToolState(benchHost);
    benchHost.window = &benchHost;  // any non-null handle
    platform::Sim().windowRect = {0, 0, 1280, 720};
    LendFonts();
}

}  // namespace pexaro::bench
