// The tab bar's layout header against the tab bar as drawn: the Wine stand-in clicks the tabs at
// the centres the header gives, in a main window at Dear ImGui's first-use place.
#include <iterator>

#include "imgui.h"
#include "ui/main_window_layout.h"
#include "ui/overlay_ui.h"
#include "ui_driver.h"

namespace pexaro::testing {
namespace {

const char* const kTabLabels[] = {"CAMERA", "TRACKS", "MISC", "KEYS", "ABOUT"};
static_assert(std::size(kTabLabels) == kOverlayTabCount);

using TabLayout = UiTest;

TEST_F(TabLayout, EachTabButtonIsCentredWhereTheLayoutPutsIt) {
    for (float scale : {1.0f, 1.5f}) {
        StartOverlay(scale);
        const ImRect window = ui.Get(kMainWindowName).rect;
        if (scale == 1.0f) {
            // Where the stand-in expects the window on the game's first frame with the overlay.
            EXPECT_EQ(window.Min.x, 60.0f);
            EXPECT_EQ(window.Min.y, 60.0f);
            EXPECT_EQ(ImGui::GetStyle().WindowPadding.x, 8.0f);
        }
        const float padding = ImGui::GetStyle().WindowPadding.x;
        for (int32_t tab = 0; tab < kOverlayTabCount; ++tab) {
            const ImVec2 drawn = ui.Get(kTabLabels[tab]).center();
            const TabButtonPoint laid =
                TabButtonCentre(static_cast<OverlayTab>(tab), window.Min.x, window.Min.y, scale, padding);
            EXPECT_NEAR(drawn.x, laid.x, 0.5f) << kTabLabels[tab] << " at scale " << scale;
            EXPECT_NEAR(drawn.y, laid.y, 0.5f) << kTabLabels[tab] << " at scale " << scale;
        }
    }
}

}  // namespace
}  // namespace pexaro::testing
