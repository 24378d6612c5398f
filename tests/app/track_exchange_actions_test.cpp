// EXPORT, IMPORT, COPY CODE and PASTE CODE in the Tracks tab, driven the way a player does, over
// real files in the fixture's scratch folder and the simulated clipboard.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app_ui_fixture.h"
#include "camera/free_camera.h"
#include "host/input_types.h"
#include "platform/simulated/simulated_platform.h"
#include "tracks/track_code.h"
#include "tracks/track_codec.h"
#include "tracks/track_exchange.h"
#include "tracks/track_files.h"
#include "tracks/track_player.h"
#include "tracks/track_text.h"
#include "ui/overlay_ui.h"

namespace pexaro::testing {
namespace {

namespace fs = std::filesystem;

constexpr uint32_t kRed = 0xFF0000FF;
constexpr uint32_t kGreen = 0xFF00C000;
const std::string kTracks = "scripts/Pexaro/Tracks/";

}  // namespace
}  // namespace pexaro::testing
