// The restore offer in the TRACKS tab: shown once at start when the last session's autosave holds
// tracks never saved by hand, taken or dismissed with a click, disabled while a track plays.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "camera/camera_modes.h"
#include "platform/simulated/simulated_platform.h"
#include "tracks/track_autosave.h"
#include "tracks/track_codec.h"
#include "tracks/track_files.h"
#include "tracks/track_history.h"
#include "tracks/track_player.h"
#include "ui/overlay.h"
#include "ui/overlay_ui.h"
#include "ui_driver.h"

namespace pexaro::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* kOffer = "Restore 2 tracks from the last session";

class RestoreOfferTab : public UiTest {
  protected:
    // The last session left two tracks in the autosave folder; this one starts and looks for them.
    void StartWithAutosave() {
        fs::create_directories("scripts/Pexaro/Tracks/autosave");
        for (int t = 0; t < 2; ++t) {
            CameraTrack track;
            track.mode = 0;
            for (int i = 0; i < 3 + t; ++i) {
                auto node = std::make_unique<CameraNode>();
                node->number = i + 1;
                node->position = {static_cast<float>(10 * i), static_cast<float>(t), 0.0f};
                node->orientation = {0, 0, 0, 1};
                node->fov = 45.0f;
                track.nodes.push_back(std::move(node));
            }
            files.push_back(EncodeTrack(track));
            const std::string name =
                "scripts/Pexaro/Tracks/autosave/" + AutosaveFileName(t, "Flyby " + std::to_string(t));
            std::ofstream(name, std::ios::binary)
                .write(reinterpret_cast<const char*>(files.back().data()),
                       static_cast<std::streamsize>(files.back().size()));
        }
        FindTracksToRestore(trackAutosave);
        StartOverlay();
        ui.Click("TRACKS");
    }
    std::vector<std::vector<uint8_t>> files;
};

TEST_F(RestoreOfferTab, AcceptingRestoresTheTracksAndTheOfferNeverReturns) {
    StartWithAutosave();
    ASSERT_TRUE(ui.Has(kOffer));
    EXPECT_FALSE(ui.Get(kOffer).disabled);
    ui.SaveSnapshot("tracks_tab_restore_offer");

    ui.Click(kOffer);
    ui.Frames(3);
    EXPECT_FALSE(ui.Has(kOffer));
    EXPECT_FALSE(ui.Has("Dismiss"));
    ASSERT_EQ(trackPlayer.tracks.size(), 2u);
    EXPECT_EQ(trackPlayer.tracks[0]->name, "Flyby 0");
    EXPECT_EQ(trackPlayer.tracks[1]->name, "Flyby 1");
    EXPECT_EQ(EncodeTrack(*trackPlayer.tracks[0]), files[0]);
    EXPECT_EQ(EncodeTrack(*trackPlayer.tracks[1]), files[1]);
    EXPECT_TRUE(ui.Has("1) Time=5.00, Speed=1.00")) << "the first restored track is current";

    // Undo takes the restore back; the offer stays gone.
    ui.Click("UNDO");
    ui.Frames(2);
    EXPECT_EQ(trackPlayer.tracks.size(), 1u);
    EXPECT_FALSE(ui.Has(kOffer));
}

TEST_F(RestoreOfferTab, DismissingHidesItForTheSessionAndLeavesTheList) {
    StartWithAutosave();
    ui.Click("Dismiss");
    ui.Frames(3);
    EXPECT_FALSE(ui.Has(kOffer));
    EXPECT_EQ(trackPlayer.tracks.size(), 1u);
    EXPECT_TRUE(trackPlayer.tracks[0]->nodes.empty());
    ui.Click("CAMERA");
    ui.Click("TRACKS");
    ui.Frames(2);
    EXPECT_FALSE(ui.Has(kOffer));
}

// While the offer waits, the tab still says why ADD NODE is disabled: both share the first
// line, inside the window and clear of each other, and the grid stays where it was.
TEST_F(RestoreOfferTab, TheOfferAndTheModeWarningShowTogether) {
    StartWithAutosave();
    ui.Frame();
    const ImRect play = ui.Get("PLAY").rect;
    trackPlayer.current()->mode = static_cast<int32_t>(CameraMode::LookAtCar);
    ui.Frames(2);
    ASSERT_TRUE(ui.Has(kOffer));
    const TextRun* warning = ui.FindText("Camera mode does not match! Intended mode:");
    ASSERT_NE(warning, nullptr);
    EXPECT_TRUE(ui.HasText("Look at car"));
    EXPECT_TRUE(ui.Get("ADD NODE").disabled);
    const ImRect dismiss = ui.Get("Dismiss").rect;
    EXPECT_GE(warning->min.x, dismiss.Max.x);
    EXPECT_LT(warning->min.y, dismiss.Max.y) << "on the offer's line";
    const TextRun* mode = ui.FindText("Look at car");
    EXPECT_LE(mode->max.x, ImGui::FindWindowByName(kMainWindowName)->InnerRect.Max.x) << "inside the window";
    EXPECT_EQ(ui.Get("PLAY").rect.Min.y, play.Min.y);
    ui.SaveSnapshot("tracks_tab_restore_offer_mode_mismatch");
}

TEST_F(RestoreOfferTab, DisabledWhileATrackPlays) {
    StartWithAutosave();
    trackPlayer.playing = true;
    ui.Frames(2);
    EXPECT_TRUE(ui.Get(kOffer).disabled);
    EXPECT_TRUE(ui.Get("Dismiss").disabled);
    trackPlayer.playing = false;
}

}  // namespace
}  // namespace pexaro::testing
