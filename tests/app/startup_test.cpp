/*
 * Start-up is exercised without a game process: first the check of the host's build, then the
 * worker that waits for the Direct3D device, loads the settings, installs the hooks and patches
 * the HUD code. The worker reaches the system through StartupServices, which the fixture fills
 * with fakes that append their steps to one global trace. Tests set up the simulated host and the
 * trace, run the worker on the test's own thread, then compare the order of events, the log and
 * the tool state. A test that wants a device from the start sets sim.device itself, as the fixture
 * otherwise leaves that to FakeSleep.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <vector>

#include "app/startup.h"
#include "host/input_types.h"
#include "platform/simulated/simulated_platform.h"
#include "settings/settings_file.h"
#include "settings/tool_settings.h"
#include "simulated_host.h"
#include "tool_reset.h"
#include "tracks/track_autosave.h"
#include "tracks/track_codec.h"

namespace pexaro {
namespace {

// Fills in the two fields needed to find an entry point: the offset of the PE header, stored at
// 0x3C, and the entry point 0x28 bytes into that header, here at 0x80 + 0x28 = 0xA8. The rest
// stays zero, including the signatures.
std::vector<uint8_t> PeImage(uint32_t entryPoint) {
    std::vector<uint8_t> image(0x200, 0);
    const uint32_t peOffset = 0x80;
    std::memcpy(&image[0x3C], &peOffset, 4);
    std::memcpy(&image[peOffset + 0x28], &entryPoint, 4);
    return image;
}

// The neighbours one below and one above the supported value show that the match is exact, with no
// range or tolerance.
TEST(BuildCheck, AcceptsOnlyTheSupportedEntryPoint) {
    struct Case {
        uint32_t entryPoint;
        bool supported;
    } cases[] = {{0x35BCC7, true}, {0x35BCC6, false}, {0x35BCC8, false}, {0, false}, {0xFFFFFFFF, false}};
    for (const Case& c : cases) {
        auto image = PeImage(c.entryPoint);
        EXPECT_EQ(HostEntryPoint(image.data()), c.entryPoint);
        EXPECT_EQ(CheckHostBuild(image.data()) != nullptr, c.supported) << std::hex << c.entryPoint;
    }
}

// A fake device whose virtual table has recognisable Reset and EndScene slots.
struct FakeDevice {
    // Laid out like a COM object: the device pointer leads to a word that holds the address of the
    // function table. That word points into this same object, so a copy would still use the
    // original's table.
    void* vtable[64] = {};
    void** vptr = vtable;
};

// What the fakes record and what steers them. They are free functions with no context argument, so
// they share it through one global that the fixture renews for each test.
struct WorkerTrace {
    std::vector<std::string> events;
    int sleeps = 0;
    // Zero means never, because the sleep is counted before the comparison and the count is then
    // at least 1.
    int deviceAfterSleeps = 0;  // the host stores its device after this many sleeps
    float moveSpeedAtFirstHook = 0.0f;
    bool offerOpenAtFirstHook = false;
    void* device = nullptr;
    testing::SimulatedHost* sim = nullptr;
    // Null makes no hook fail, since the targets used here are not null.
    void* failingTarget = nullptr;
};
WorkerTrace trace;

// Returns at once, so no test really waits. The device appears during the chosen sleep, as if the
// game had created it meanwhile.
void FakeSleep(uint32_t ms) {
    EXPECT_EQ(ms, 1000u);
    ++trace.sleeps;
    trace.events.push_back("sleep");
    if (trace.sleeps == trace.deviceAfterSleeps) trace.sim->device = trace.device;
}
hook::Status FakeInit() {
    trace.events.push_back("init");
    return hook::Status::Ok;
}
hook::Status FakeCreate(void* target, void*, void**) {
    // An "init" as the latest event marks the first hook, the moment to note what is already
    // loaded. Reading the last event needs a non-empty trace, so hooks must not be created before
    // the kit is initialised.
    if (trace.events.back() == "init") {
        const ToolState& tool = Tool();  // what the worker has loaded by now
        trace.moveSpeedAtFirstHook = tool.toolSettings.moveSpeed;
        trace.offerOpenAtFirstHook = tool.trackAutosave.offer.open;
    }
    // The target address is recorded in decimal, which lets a test tell the hooks apart by number.
    trace.events.push_back("create:" + std::to_string(reinterpret_cast<uintptr_t>(target)));
    // The camera-update hook is the one the tests make fail.
    return target == trace.failingTarget ? hook::Status::FunctionTooShort : hook::Status::Ok;
}
hook::Status FakeEnable() {
    trace.events.push_back("enable");
    return hook::Status::Ok;
}
// Really copies the bytes, so a test can read the patched operand back from the simulated HUD
// code.
bool FakeWrite(uint8_t* at, const uint8_t* bytes, uint32_t count) {
    trace.events.push_back("patch");
    std::memcpy(at, bytes, count);
    return true;
}

class StartupWorker : public ::testing::Test {
  protected:
    ToolState& tool = Tool();
    void SetUp() override {
        testing::ResetAllToolState(sim);
        // These addresses are markers and are never called: the fakes compare them and write them
        // to the trace.
        host.cameraUpdate = reinterpret_cast<void*>(uintptr_t{0x447280});
        device.vtable[kResetSlot] = reinterpret_cast<void*>(uintptr_t{16});
        device.vtable[kEndSceneSlot] = reinterpret_cast<void*>(uintptr_t{42});
        trace = WorkerTrace{};
        trace.sim = &sim;
        trace.device = &device.vptr;
        services.sleepMs = FakeSleep;
        services.initializeHooks = FakeInit;
        services.createHook = FakeCreate;
        services.enableAllHooks = FakeEnable;
        services.writeHostCode = FakeWrite;
    }
    testing::SimulatedHost sim;
    FakeDevice device;
    StartupServices services;
};

TEST_F(StartupWorker, DeviceAlreadySetStillWaitsOneSecondThenHooksInOrderAndPatchesLast) {
    sim.device = &device.vptr;
    EXPECT_TRUE(RunStartupWorker(tool, services));
    const std::vector<std::string> expected = {
        "sleep", "init", "create:16", "create:42", "create:" + std::to_string(0x447280), "enable", "patch"};
    EXPECT_EQ(trace.events, expected);
    uint32_t operand = 0;
    std::memcpy(&operand, sim.hudCode, 4);
    // The patch makes the host's instruction read the tool's own HUD flag, so its four-byte
    // operand must be that flag's address. The cast keeps the low 32 bits, also where pointers are
    // wider.
    EXPECT_EQ(operand, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&tool.hudVisible)));
}

TEST_F(StartupWorker, LateDeviceIsUsedAfterTheNextSleep) {
    trace.deviceAfterSleeps = 3;  // stored during the third sleep
    EXPECT_TRUE(RunStartupWorker(tool, services));
    // The value read before the third sleep was still null, so a fourth sleep follows the read
    // that first sees the device: hooks come between one and two seconds after it appears.
    EXPECT_EQ(trace.sleeps, 4);
    // Four sleeps fill entries 0 to 3, so nothing else happened before the kit was initialised.
    EXPECT_EQ(trace.events[4], "init");
}

// The whole log is compared, so a missing, extra or reordered line fails. The failed hook reports
// its own status while later steps report theirs, and the failure shows again in the closing line
// and the false result.
TEST_F(StartupWorker, LogsEveryStepWithItsStatusAndGoesOnPastAFailedHook) {
    sim.device = &device.vptr;
    trace.failingTarget = host.cameraUpdate;
    EXPECT_FALSE(RunStartupWorker(tool, services));
    // The hooks after the failed one, and the HUD patch, still ran.
    EXPECT_EQ(trace.events.back(), "patch");
    const std::vector<std::string> expected = {
        "start-up: settings read from (no path)",
        "start-up: Direct3D device found",
        "start-up: hooking kit: " + std::string(hook::StatusText(hook::Status::Ok)),
        "start-up: hook Reset: " + std::string(hook::StatusText(hook::Status::Ok)),
        "start-up: hook EndScene: " + std::string(hook::StatusText(hook::Status::Ok)),
        "start-up: hook camera update: " + std::string(hook::StatusText(hook::Status::FunctionTooShort)),
        "start-up: hooks enabled: " + std::string(hook::StatusText(hook::Status::Ok)),
        "start-up: HUD flag: ok",
        "start-up: done with failures: the camera may not work",
    };
    EXPECT_EQ(platform::Sim().logLines, expected);
}

TEST(BuildCheck, LogsTheEntryPointEitherWay) {
    // This test has no fixture, so it clears the log itself before counting lines.
    platform::ResetSim();
    auto good = PeImage(kGameBuilds[0].entryPoint), bad = PeImage(0x1234);
    EXPECT_EQ(CheckHostBuild(good.data()), &kGameBuilds[0]);
    EXPECT_EQ(CheckHostBuild(bad.data()), nullptr);
    ASSERT_EQ(platform::Sim().logLines.size(), 2u);
    EXPECT_NE(platform::Sim().logLines[0].find("0x35BCC7, supported build v1.2 NTSC"), std::string::npos);
    EXPECT_NE(platform::Sim().logLines[1].find("0x1234, not a supported build"), std::string::npos);
}

TEST_F(StartupWorker, SettingsAreLoadedBeforeAnyHook) {
    // The settings come from text in memory and have no path. 3.5 differs from the default of 10,
    // so finding it at the first hook proves that the file's value had been applied.
    tool.settingsFile = SettingsFile{};
    tool.settingsFile.Parse("[CAMERA_SETTINGS]\nMoveSpeed=3.5\n");
    sim.device = &device.vptr;
    EXPECT_TRUE(RunStartupWorker(tool, services));
    EXPECT_EQ(trace.moveSpeedAtFirstHook, 3.5f);
}

// The last session's autosave is looked at on this thread, before the first frame can draw the
// Tracks tab that offers it.
TEST_F(StartupWorker, TheRestoreOfferIsReadyBeforeAnyHook) {
    namespace fs = std::filesystem;
    // The autosave folder is a relative path, so the test moves into a scratch folder and has to
    // go back afterwards.
    const fs::path previous = fs::current_path();
    char pattern[] = "/tmp/pexaro-startup-XXXXXX";
    // Checked before the working directory changes, so stopping here leaves nothing to restore.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    fs::current_path(pattern);
    fs::create_directories("scripts/Pexaro/Tracks/autosave");
    CameraTrack track;
    track.mode = 0;
    track.nodes.push_back(std::make_unique<CameraNode>());
    const std::vector<uint8_t> bytes = EncodeTrack(track);
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // on disk before the worker looks for it.
    std::ofstream("scripts/Pexaro/Tracks/autosave/000 Track 0.bin", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    sim.device = &device.vptr;
    // The result is kept and checked after the clean-up, so a failed expectation cannot leave the
    // process in the scratch folder.
    const bool ran = RunStartupWorker(tool, services);
    fs::current_path(previous);
    fs::remove_all(pattern);
    EXPECT_TRUE(ran);
    EXPECT_TRUE(trace.offerOpenAtFirstHook);
    EXPECT_EQ(tool.trackAutosave.offer.tracks.size(), 1u);
}

// The thread's catch-all: an allocation failure anywhere in the worker ends it quietly.
TEST_F(StartupWorker, AnExceptionEndsTheWorkerNotTheProcess) {
    sim.device = &device.vptr;
    EXPECT_TRUE(RunStartupWorkerSafely(tool, services));
    // Throws before anything is recorded, so the trace of the second run ends at "init", with no
    // hook, enable or patch after it. The first run shows that the wrapper passes on a success.
    services.createHook = [](void*, void*, void**) -> hook::Status { throw std::bad_alloc(); };
    trace.events.clear();
    EXPECT_FALSE(RunStartupWorkerSafely(tool, services));
    EXPECT_EQ(trace.events, (std::vector<std::string>{"sleep", "init"})) << "nothing after the failure ran";
}

}  // namespace
}  // namespace pexaro
