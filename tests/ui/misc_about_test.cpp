// The MISC tab's tweaks on host memory and the ABOUT tab.
#include <string>

#include "host/input_types.h"
#include "platform/simulated/simulated_platform.h"
#include "ui/overlay_ui.h"
#include "ui_driver.h"

namespace pexaro::testing {
namespace {

class MiscTab : public UiTest {
  protected:
    void Open() {
        StartOverlay();
        ui.Click("MISC");
        ui.Frame();
    }
    void ChooseLod(const char* entry) {
        ui.Click("##ForceLOD");
        ui.Click(entry);
        ui.Frame();
    }
};

TEST_F(MiscTab, ForceLodWritesBothHostValuesOnlyWhenTheChoiceChanges) {
    sim.lodOverrideA = sim.lodOverrideB = 7;  // whatever the host chose itself
    Open();
    EXPECT_EQ(ui.Get("##ForceLOD").rect.GetWidth(), 180.0f);
    EXPECT_EQ(ui.FindText("Force LOD")->colour, 0xFFE6E6E6u);
    EXPECT_TRUE(ui.HasText("Default"));
    EXPECT_EQ(sim.lodOverrideA, 7) << "showing \"Default\" at start-up writes nothing";
    EXPECT_EQ(sim.lodOverrideB, 7);

    ChooseLod("2");
    EXPECT_EQ(forceLodIndex, 3);
    EXPECT_EQ(sim.lodOverrideA, 2);
    EXPECT_EQ(sim.lodOverrideB, 2);

    sim.lodOverrideA = sim.lodOverrideB = 9;
    ChooseLod("2");
    EXPECT_EQ(sim.lodOverrideA, 9) << "choosing the current entry again writes nothing";
    EXPECT_EQ(sim.lodOverrideB, 9);

    ChooseLod("Default");
    EXPECT_EQ(forceLodIndex, 0);
    EXPECT_EQ(sim.lodOverrideA, -1);
    EXPECT_EQ(sim.lodOverrideB, -1);

    ChooseLod("4");
    EXPECT_EQ(sim.lodOverrideA, 4);
    EXPECT_EQ(sim.lodOverrideB, 4);
}

TEST_F(MiscTab, DrawHudBoxFlipsTheToolsByteAndFollowsIt) {
    Open();
    EXPECT_TRUE(ui.Get("Draw HUD").checked());
    ui.Click("Draw HUD");
    EXPECT_EQ(hudVisible, 0);
    ui.Frame();
    EXPECT_FALSE(ui.Get("Draw HUD").checked());

    hudVisible = 1;  // the ToggleHUD hotkey
    ui.Frame();
    EXPECT_TRUE(ui.Get("Draw HUD").checked());
}

TEST_F(MiscTab, ForceRainBoxReadsAndWritesTheHostByte) {
    Open();
    EXPECT_FALSE(ui.Get("Force rain").checked());
    ui.Click("Force rain");
    EXPECT_EQ(sim.rainForced, 1);
    ui.Click("Force rain");
    EXPECT_EQ(sim.rainForced, 0);

    sim.rainForced = 5;  // any non-zero value is rain
    ui.Frame();
    EXPECT_TRUE(ui.Get("Force rain").checked());
    ui.Click("Force rain");
    EXPECT_EQ(sim.rainForced, 0);
}

TEST_F(MiscTab, SlidersAreHeldToTheirRanges) {
    Open();
    struct Case {
        const char* label;
        float* value;
        float low, high;
    };
    for (const Case& c :
         {Case{"Steer angle", &sim.steerAngle, -60.0f, 60.0f}, Case{"Game speed", &sim.gameSpeed, 0.01f, 1.0f}}) {
        SCOPED_TRACE(c.label);
        const UiItem slider = ui.Get(c.label);
        ui.Drag(slider, ImVec2(slider.rect.Max.x + 500, slider.center().y));
        EXPECT_EQ(*c.value, c.high);
        ui.Drag(slider, ImVec2(slider.rect.Min.x - 500, slider.center().y));
        EXPECT_EQ(*c.value, c.low);
        // Typed values (Ctrl+click) stay inside the range too.
        ui.Type(slider, "500", ImGuiMod_Ctrl);
        EXPECT_EQ(*c.value, c.high);
        ui.Type(slider, "-500", ImGuiMod_Ctrl);
        EXPECT_EQ(*c.value, c.low);
    }
    // Each label stands whole right of its slider, before the next column begins.
    const TextRun* steer = ui.FindText("Steer angle");
    const TextRun* speed = ui.FindText("Game speed");
    ASSERT_NE(steer, nullptr);
    ASSERT_NE(speed, nullptr);
    const float cellGap = 2 * ImGui::GetStyle().CellPadding.x;
    EXPECT_LE(steer->max.x, ui.Get("Game speed").rect.Min.x - cellGap);
    EXPECT_LE(speed->max.x, ui.Get("Force rain").rect.Min.x - 20 - cellGap);
}

TEST_F(MiscTab, SlidersShowTheHostValueOfEachFrame) {
    Open();
    sim.steerAngle = 12.6f;
    sim.gameSpeed = 0.01f;  // what the pause hotkey leaves
    ui.Frame();
    bool steer = false, speed = false;
    for (const TextRun& run : ui.texts) {
        steer |= run.text == "13";
        speed |= run.text == "0.010";
    }
    EXPECT_TRUE(steer) << "whole numbers for the steering angle";
    EXPECT_TRUE(speed) << "three decimals for the game speed";
}

TEST_F(MiscTab, SlidersRefuseATypedNanAndTheSkipCounterIsShown) {
    Open();
    sim.steerAngle = 12.0f;
    sim.gameSpeed = 0.5f;
    for (const char* typed : {"nan", "-nan"}) {
        ui.Type(ui.Get("Steer angle"), typed, ImGuiMod_Ctrl);
        ui.Type(ui.Get("Game speed"), typed, ImGuiMod_Ctrl);
        EXPECT_EQ(sim.steerAngle, 12.0f) << typed;
        EXPECT_EQ(sim.gameSpeed, 0.5f) << typed;
    }
    EXPECT_TRUE(ui.HasText("Writes skipped (value not finite): 0"));
    skippedHostWrites = 3;
    ui.Frame();
    EXPECT_TRUE(ui.HasText("Writes skipped (value not finite): 3"));
}

class AboutTab : public UiTest {};

TEST_F(AboutTab, ShowsTheTextsInsideTheWindow) {
    StartOverlay();
    ui.Click("ABOUT");
    ui.MoveMouseAway();
    const ImRect window = ui.Get(kMainWindowName).rect;
    struct Line {
        const char* text;
        OverlayFont font;
    };
    for (const Line& line :
         {Line{"Pexaro v" PEXARO_VERSION, OverlayFont::Body},
          Line{"The tool to controll in-game camera and its various features.", OverlayFont::Caption},
          Line{"CREDITS", OverlayFont::Body}, Line{"Dear ImGui", OverlayFont::Caption},
          Line{"Roboto", OverlayFont::Caption}, Line{"DejaVu", OverlayFont::Caption}}) {
        const TextRun* run = ui.FindText(line.text);
        ASSERT_NE(run, nullptr) << line.text;
        EXPECT_EQ(run->font, static_cast<int>(line.font)) << line.text;
    }
    for (const TextRun& run : ui.texts) {
        if (run.min.y < window.Min.y || run.min.y > window.Max.y) continue;  // the cursor
        EXPECT_LE(run.max.x, window.Max.x - ImGui::GetStyle().WindowPadding.x) << run.text << " is cut off";
    }
    const UiItem discord = ui.Get("DISCORD");
    EXPECT_EQ(discord.rect.Min.x, window.Min.x + 10);
    EXPECT_EQ(discord.rect.Min.y, window.Min.y + 340);
    EXPECT_EQ(discord.rect.GetWidth(), 120.0f);
    EXPECT_EQ(discord.rect.GetHeight(), 30.0f);
}

TEST_F(AboutTab, DiscordOpensTheCommunityLinkAndLeavesTheWindowAlone) {
    communityLink = "https://example.org/invite";
    StartOverlay();
    ui.Click("ABOUT");
    ui.Frame();
    const ImRect before = ui.Get(kMainWindowName).rect;
    EXPECT_FALSE(ui.Get("DISCORD").disabled);
    ui.Click("DISCORD");
    ui.Frame();
    EXPECT_EQ(platform::Sim().openedLinks, (std::vector<std::string>{"https://example.org/invite"}));
    EXPECT_EQ(overlayFlags.currentTab, kAboutTab);
    EXPECT_EQ(ui.Get(kMainWindowName).rect.Min.x, before.Min.x);
    EXPECT_EQ(ui.Get(kMainWindowName).rect.GetHeight(), before.GetHeight());
    EXPECT_FALSE(ui.HasText(kNoCommunityLinkTip));
}

// The default build has no community link: the button stays, disabled, and says why.
TEST_F(AboutTab, WithoutACommunityLinkDiscordIsDisabledWithATooltip) {
    EXPECT_STREQ(kBuiltCommunityLink, "") << "no link is built in by default";
    communityLink = "";
    StartOverlay();
    ui.Click("ABOUT");
    ui.Frame();
    const UiItem discord = ui.Get("DISCORD");
    EXPECT_TRUE(discord.disabled);
    ui.MoveMouse(discord.center());
    ui.Frame();
    ui.Frame();
    EXPECT_TRUE(ui.HasText(kNoCommunityLinkTip));
    ui.Click(discord);
    EXPECT_TRUE(platform::Sim().openedLinks.empty());
    ui.MoveMouseAway();
    EXPECT_FALSE(ui.HasText(kNoCommunityLinkTip));
}

}  // namespace
}  // namespace pexaro::testing
