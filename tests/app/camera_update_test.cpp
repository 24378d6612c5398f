/*
 * Runs CameraUpdate against a simulated host and checks what comes back out: the view matrix
 * rewritten in place, the field of view left in the host, and the poses kept in the tool state.
 * Most tests go through RunDetour, which hands the step a copy of a host view and a recording
 * callback, then returns the matrix as the step left it. EnableAtStartPose and PutCarInHost give
 * the camera and the car fixed poses, so the expected matrix rows can be worked out by hand. The
 * later stages, RenderedSceneView and MeasureFovScale, read what the preceding detour run left in
 * cameraState, so a run has to come before them. The tool state is one shared object, reset before
 * and after each test.
 */
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>

#include "alloc_counter.h"
#include "app/camera_update.h"
#include "app/tool_state.h"
#include "camera/fov_rule.h"
#include "camera/scene_projection.h"
#include "camera/view_output.h"
#include "logged.h"
#include "matrix_expect.h"
#include "platform/simulated/simulated_platform.h"
#include "settings/settings_file.h"
#include "simulated_host.h"
#include "tool_reset.h"

namespace pexaro::testing {
namespace {

// Stands in for the trampoline: records what the host's own function received.
struct HostCall {
    // Accumulates over every detour run in a test, so a count of 1 is meaningful only where the
    // test has run the detour once.
    int calls = 0;
    void* camera = nullptr;
    // The address itself is kept, to show that the host is given its own buffer and not a copy of
    // it.
    float* viewPointer = nullptr;
    Matrix4 view;
    float value = 0;
};

// Copies the matrix with memcpy because the view pointer may be off a 16-byte boundary, as
// HostViewNeedNotBeAligned passes it.
void* RecordHostCall(void* camera, float* view, float value, void* context) {
    auto& call = *static_cast<HostCall*>(context);
    ++call.calls;
    call.camera = camera;
    call.viewPointer = view;
    std::memcpy(call.view.m, view, sizeof call.view.m);
    call.value = value;
    return &call;  // a result the caller must hand back unchanged
}

// The camera-update detour's step over the tool state, with the host pointed at a simulated one
// whose field of view the tool has not touched yet.
class CameraUpdateTest : public ::testing::Test {
  protected:
    ToolState& tool = Tool();
    // In host units, about 6.8 degrees (1234 * 360 / 65535). None of the angles the tests have the
    // tool write convert to it, so finding it in the host afterwards means nothing was written.
    static constexpr int16_t kUntouchedFov = 1234;

    // The reset comes first, so the frame time and the marker field of view are set on a host that
    // has already been prepared.
    void SetUp() override {
        ResetAllToolState(sim);
        sim.frameTime = 0.5f;
        sim.fovUnits = kUntouchedFov;
    }
    // The tool state outlives the fixture, so a camera left enabled or a track left playing would
    // carry over into the next test.
    void TearDown() override { ResetToolState(); }

    // Runs the detour for the player camera on `hostView`; returns what the host received.
    Matrix4 RunDetour(const Matrix4& hostView, void* camera = nullptr) {
        // The step writes through the pointer it is given. Working on a copy leaves the caller's
        // hostView intact for comparing before and after.
        Matrix4 view = hostView;
        void* target = camera ? camera : host.playerCamera;
        // The value 2.5 has no meaning to the tests beyond being recognisable when it arrives in
        // the callback.
        void* result = CameraUpdate(tool, target, &view.m[0][0], 2.5f, &RecordHostCall, &call);
        EXPECT_EQ(result, &call);
        EXPECT_EQ(call.camera, target);
        EXPECT_EQ(call.viewPointer, &view.m[0][0]);
        EXPECT_EQ(call.value, 2.5f);
        return view;
    }

    // Turns the camera on at a known pose. Reset supplies the orientation and a 45 degree field of
    // view, and SetPose then moves only the position to (-7, 0, 1). The order matters: a Reset
    // after SetPose would replace that position with one taken from the game camera's pose or the
    // mode.
    void EnableAtStartPose(CameraMode mode) {
        tool.cameraState.enabled = true;
        tool.cameraState.mode = mode;
        tool.cameraState.freeCamera.Reset(tool.cameraState.mode, tool.cameraState.gameCameraWorld);
        tool.cameraState.freeCamera.SetPose({-7, 0, 1}, tool.cameraState.freeCamera.orientation,
                                            tool.cameraState.freeCamera.fov);
    }

    // Places the car with a quarter turn about z: its x axis points along world +y and its y axis
    // along world -x. It also sets the game state to 6, so a test that wants another state has to
    // set it after this call.
    void PutCarInHost(float x, float y, float z) {
        const float rows[3][4] = {{0, 1, 0, 0}, {-1, 0, 0, 0}, {0, 0, 1, 0}};
        sim.SetCarPose(rows, x, y, z);
        // Whatever lies beside the copied fields must not reach the pose.
        const float junk = 99.0f;
        // Twelve bytes past the position's start is the float after x, y and z, and 48 bytes past
        // the rows' start is the float after the three rows of four. If either were copied, a 99
        // would turn up in carTarget.
        std::memcpy(sim.car + kGameBuilds[0].carPositionOffset + 12, &junk, 4);
        std::memcpy(sim.car + kGameBuilds[0].carRowsOffset + 48, &junk, 4);
        sim.gameState = 6;
    }

    HostCall call;
    SimulatedHost sim;
};

// The captured pose is the inverse of the host's view: a view that translates by (-5, -6, -7)
// belongs to a camera standing at (5, 6, 7).
TEST_F(CameraUpdateTest, DisabledCameraPassesHostViewThroughAndCapturesHostPose) {
    const Matrix4 hostView = Translation(-5, -6, -7);
    const Matrix4 received = RunDetour(hostView);
    EXPECT_EQ(received, hostView);
    EXPECT_EQ(call.calls, 1);
    EXPECT_EQ(sim.fovUnits, kUntouchedFov);
    ExpectRowNear(tool.cameraState.gameCameraWorld, 3, 5, 6, 7, 1, 0);
}

// What the host renders with, the tool's view or its own, is what the scene path is drawn
// through; with the picture's size and the device's projection it makes the scene camera.
TEST_F(CameraUpdateTest, TheViewTheHostRendersWithMakesTheScenesCamera) {
    const Matrix4 hostView = Translation(-5, -6, -7);
    EXPECT_FALSE(RenderedSceneView(tool.cameraState, {}, IdentityMatrix(), kDefaultFovScale).camera.valid)
        << "nothing rendered yet";
    RunDetour(hostView);
    EXPECT_TRUE(tool.cameraState.renderedViewSeen);
    EXPECT_EQ(tool.cameraState.renderedView, hostView);
    // With the camera off, the angle comes from the host's own units, where 65535 stands for 360
    // degrees: 1234 units give about 6.78 degrees.
    EXPECT_NEAR(tool.cameraState.renderedFov, kUntouchedFov * 360.0f / 65535.0f, 1e-4f);

    EnableAtStartPose(Free);
    const Matrix4 toolView = RunDetour(hostView);
    EXPECT_EQ(tool.cameraState.renderedView, toolView);
    // The tolerance is wider than above because 45 degrees is 8191.875 units and the host stores
    // 8191, which is about 44.995 degrees.
    EXPECT_NEAR(tool.cameraState.renderedFov, 45.0f, 0.01f);

    // No projection is given yet, so the scene camera has to be built from the rendered angle and
    // the picture's 800 by 600 size.
    platform::DeviceFrame device;
    device.width = 800;
    device.height = 600;
    Matrix4 car = Translation(1, 2, 3);
    const ScenePathView derived = RenderedSceneView(tool.cameraState, device, car, kDefaultFovScale);
    ASSERT_TRUE(derived.camera.valid);
    EXPECT_EQ(derived.camera.source, ProjectionSource::FieldOfView);
    EXPECT_EQ(derived.camera.viewProjection,
              MatrixMultiply(toolView, ProjectionFromFov(tool.cameraState.renderedFov, 800.0f / 600.0f)))
        << "the field of view the tool wrote, over the back buffer's aspect";
    EXPECT_EQ(derived.carPose, car);

    // Uses an angle, aspect and depth range unlike those of the fallback, so the two sources
    // cannot give the same product by accident.
    const Matrix4 game = ProjectionFromFov(70.0f, 2.0f, 0.5f, 100.0f);
    std::memcpy(device.projection, game.m, sizeof device.projection);
    device.hasProjection = true;
    const ScenePathView set = RenderedSceneView(tool.cameraState, device, car, kDefaultFovScale);
    EXPECT_EQ(set.camera.source, ProjectionSource::Device);
    EXPECT_EQ(set.camera.viewProjection, MatrixMultiply(toolView, game));

    // The device's projection is still set here, so this shows that a picture without a width
    // gives no valid camera even when a projection is known.
    device.width = 0;  // the back buffer could not be read
    EXPECT_FALSE(RenderedSceneView(tool.cameraState, device, car, kDefaultFovScale).camera.valid);
}

// The frames in which the tool wrote the host's field of view teach the game's rule: here a game
// that takes its angle as the horizontal one of a 16:9 picture. Once the frames agree over two
// angles the rule is logged once, used and kept in the settings file; a device reset measures
// again but logs and writes only a rule that changed.
TEST_F(CameraUpdateTest, TheFramesTheToolSetTheAngleOfMeasureTheGamesRule) {
    // The process id in the name keeps test processes running at the same time from writing to
    // each other's file.
    const std::filesystem::path ini =
        std::filesystem::temp_directory_path() / ("pexaro_fovscale_" + std::to_string(::getpid()) + ".ini");
    // The file starts without a FovScale key, so a value found there later must have been written
    // by the measurement.
    std::ofstream(ini) << "[GENERAL]\nShowScenePath=1\n";
    tool.settingsFile.path = ini.string();
    // Parses the file afresh from disk, so it reports what was really saved and not what the tool
    // holds in memory. It returns -1 when the key is absent.
    const auto stored = [&] {
        std::ifstream in(ini);
        std::stringstream text;
        text << in.rdbuf();
        SettingsFile reread;
        reread.Parse(text.str());
        return reread.ReadFloat("GENERAL", "FovScale", -1.0f);
    };
    // The tangent of half the vertical angle is 9/16 of that of half the horizontal one, so a
    // horizontal 45 degrees is about 26.2 degrees vertically.
    const double scale = 9.0 / 16.0;
    // The projection a game following that rule sets for the angle the host renders with.
    const auto deviceFor = [&](float gameFov) {
        platform::DeviceFrame device;
        const Matrix4 p = ProjectionFromFov(float(PictureVerticalFov(gameFov, scale)), 16.0f / 9.0f, 0.5f, 500.0f);
        std::memcpy(device.projection, p.m, sizeof device.projection);
        device.hasProjection = true;
        return device;
    };

    // The first two runs must not ask for a measurement: in one the camera is off, in the other it
    // is on but the override is off. Neither frame shows how the game treats an angle the tool
    // chose.
    RunDetour(IdentityMatrix());
    EXPECT_FALSE(WantsFovMeasurement(tool.cameraState)) << "the game's own angle, which the tool did not write";
    EnableAtStartPose(Free);
    tool.toolSettings.fovOverride = false;
    RunDetour(IdentityMatrix());
    EXPECT_FALSE(WantsFovMeasurement(tool.cameraState)) << "the field of view left to the game";
    tool.toolSettings.fovOverride = true;

    // Three frames at 45 degrees supply agreement and the one at 60 supplies the second angle.
    // Each detour run makes a measurement wanted and each MeasureFovScale call uses that up, so
    // the two have to alternate.
    for (float fov : {45.0f, 45.0f, 45.0f, 60.0f}) {
        tool.cameraState.freeCamera.fov = fov;
        RunDetour(IdentityMatrix());
        ASSERT_TRUE(WantsFovMeasurement(tool.cameraState)) << fov;
        MeasureFovScale(tool.cameraState, deviceFor(tool.cameraState.renderedFov), tool.toolSettings,
                        tool.settingsFile);
        EXPECT_FALSE(WantsFovMeasurement(tool.cameraState)) << "until the host renders again";
    }
    EXPECT_TRUE(tool.cameraState.fovMeasurement.settled);
    EXPECT_NEAR(tool.toolSettings.fovScale, scale, 1e-5);
    EXPECT_NEAR(stored(), scale, 1e-6);
    EXPECT_EQ(Logged("field of view: measured FovScale=0.5625"), 1);
    RunDetour(IdentityMatrix());
    EXPECT_FALSE(WantsFovMeasurement(tool.cameraState)) << "settled: the device is not read for it again";

    // After a reset (as ResetStep leaves it) the same rule is measured again, quietly.
    tool.cameraState.fovMeasurement = {};
    // Puts the file back without the key while the tool still holds the measured scale, so a
    // second write would show up in stored().
    std::ofstream(ini) << "[GENERAL]\nShowScenePath=1\n";
    for (float fov : {45.0f, 45.0f, 45.0f, 60.0f}) {
        tool.cameraState.freeCamera.fov = fov;
        RunDetour(IdentityMatrix());
        MeasureFovScale(tool.cameraState, deviceFor(tool.cameraState.renderedFov), tool.toolSettings,
                        tool.settingsFile);
    }
    EXPECT_TRUE(tool.cameraState.fovMeasurement.settled);
    // The count covers both passes, so it stays at 1 only if the second pass logged nothing.
    EXPECT_EQ(Logged("field of view: measured"), 1);
    EXPECT_EQ(stored(), -1.0f) << "not written again";

    // A frame whose projection does not follow its angle is logged once, and nothing settles.
    tool.cameraState.fovMeasurement = {};
    // The 45 and 55 degree frames follow the 9/16 rule, while those at 50 and 60 get the
    // projection that belongs to 40 degrees. No single scale fits all four.
    for (float fov : {45.0f, 50.0f, 55.0f, 60.0f}) {
        tool.cameraState.freeCamera.fov = fov;
        RunDetour(IdentityMatrix());
        MeasureFovScale(tool.cameraState, deviceFor(fov == 50.0f || fov == 60.0f ? 40.0f : fov), tool.toolSettings,
                        tool.settingsFile);
    }
    EXPECT_FALSE(tool.cameraState.fovMeasurement.settled);
    EXPECT_EQ(Logged("field of view: the game's projection did not follow one rule"), 1);
    EXPECT_NEAR(tool.toolSettings.fovScale, scale, 1e-5) << "the rule measured before stays";
    // The path goes before the file does, so the shared tool state is not left naming a file that
    // has been removed.
    tool.settingsFile.path.clear();
    std::filesystem::remove(ini);
}

// Passes the address of an unrelated buffer in place of the player camera. The camera is enabled,
// so only the object's identity can account for the view, the field of view and the captured pose
// all staying as they were, while the host's function is still called once.
TEST_F(CameraUpdateTest, OtherCameraObjectsAreLeftAlone) {
    EnableAtStartPose(Free);
    uint8_t otherCamera[64] = {};
    const Matrix4 hostView = Translation(-5, -6, -7);
    const Matrix4 received = RunDetour(hostView, otherCamera);
    EXPECT_EQ(received, hostView);
    EXPECT_EQ(tool.cameraState.gameCameraWorld, Matrix4{});
    EXPECT_EQ(sim.fovUnits, kUntouchedFov);
    EXPECT_EQ(call.calls, 1);
}

TEST_F(CameraUpdateTest, FreeModeWritesInverseOfCameraPose) {
    EnableAtStartPose(Free);
    const Matrix4 view = RunDetour(Translation(-5, -6, -7));
    // The rows are the inverse of the start pose. The last one is the negated position (-7, 0, 1)
    // taken through the three rows above it: 7 * (0, 0, 1) - 1 * (0, -1, 0) = (0, 1, 7).
    ExpectRowNear(view, 0, 0, 0, 1, 0);
    ExpectRowNear(view, 1, -1, 0, 0, 0);
    ExpectRowNear(view, 2, 0, -1, 0, 0);
    ExpectRowNear(view, 3, 0, 1, 7, 1);
    // 45 * 65535 / 360 is 8191.875, and the fraction is dropped, not rounded.
    EXPECT_EQ(sim.fovUnits, 8191);                                      // 45 degrees, FOV override on by default
    ExpectRowNear(tool.cameraState.gameCameraWorld, 3, 5, 6, 7, 1, 0);  // taken before the view is replaced
    EXPECT_EQ(call.calls, 1);
}

TEST_F(CameraUpdateTest, HostViewNeedNotBeAligned) {
    EnableAtStartPose(Free);
    // The array starts on a 16-byte boundary, so one float further on is certain to be 4 bytes off
    // it. An aligned SIMD load or store on the view would fault there.
    alignas(16) float buffer[17] = {};
    float* view = buffer + 1;
    const Matrix4 hostView = Translation(-5, -6, -7);
    std::memcpy(view, hostView.m, sizeof hostView.m);
    CameraUpdate(tool, host.playerCamera, view, 0.0f, &RecordHostCall, &call);
    Matrix4 written;
    std::memcpy(written.m, view, sizeof written.m);
    ExpectRowNear(written, 3, 0, 1, 7, 1);
}

TEST_F(CameraUpdateTest, AttachToCarCarriesCameraWithTheCar) {
    EnableAtStartPose(AttachToCar);
    PutCarInHost(10, 20, 30);
    const Matrix4 view = RunDetour(Translation(-5, -6, -7));
    // The upper three rows end in 0 and the last in 1, whatever the host holds in those places,
    // since PutCarInHost has put 99 next to the copied fields.
    ExpectRowNear(tool.cameraState.carTarget, 0, 0, 1, 0, 0, 0);
    ExpectRowNear(tool.cameraState.carTarget, 1, -1, 0, 0, 0, 0);
    ExpectRowNear(tool.cameraState.carTarget, 2, 0, 0, 1, 0, 0);
    ExpectRowNear(tool.cameraState.carTarget, 3, 10, 20, 30, 1, 0);
    ExpectRowNear(view, 0, 1, 0, 0, 0);
    ExpectRowNear(view, 1, 0, 0, 1, 0);
    ExpectRowNear(view, 2, 0, -1, 0, 0);
    // The start position (-7, 0, 1) is read in the car's axes: -7 * (0, 1, 0) + (0, 0, 1) + (10,
    // 20, 30) puts the camera at (10, 13, 31). Negated and taken through the rows above, that
    // gives (-10, 31, -13).
    ExpectRowNear(view, 3, -10, 31, -13, 1);
}

TEST_F(CameraUpdateTest, CarPoseFollowsHostState) {
    EnableAtStartPose(AttachToCar);
    // Takes a reference view in Free mode from the same camera pose, then restores AttachToCar for
    // the rest of the test.
    const Matrix4 freeView = [&] {
        tool.cameraState.mode = Free;
        Matrix4 v = RunDetour(IdentityMatrix());
        tool.cameraState.mode = AttachToCar;
        return v;
    }();

    // No car pose ever received: the identity stands in, so the view equals the free one.
    sim.gameState = 0;
    Matrix4 view = RunDetour(IdentityMatrix());
    EXPECT_TRUE(AllFinite(view));
    EXPECT_EQ(view, freeView);

    sim.gameState = 3;
    EXPECT_EQ(RunDetour(IdentityMatrix()), freeView);
    EXPECT_EQ(tool.cameraState.carTarget, IdentityMatrix());

    // Another state keeps the last pose received.
    PutCarInHost(10, 20, 30);
    const Matrix4 carView = RunDetour(IdentityMatrix());
    sim.gameState = 4;
    PutCarInHost(50, 50, 50);
    // PutCarInHost has just set the state to 6, so it must be set back to 4. Otherwise the car at
    // (50, 50, 50) would be read and the view would change.
    sim.gameState = 4;
    EXPECT_EQ(RunDetour(IdentityMatrix()), carView);
    ExpectRowNear(tool.cameraState.carTarget, 3, 10, 20, 30, 1, 0);

    // State 6 without a car object keeps the last pose instead of reading through null.
    sim.gameState = 6;
    sim.playerCar = nullptr;
    EXPECT_EQ(RunDetour(IdentityMatrix()), carView);
}

// Checks the two conditions one at a time: first a car mode with the camera off, then the camera
// on in Free mode. A readable car is in the host throughout, so an identity carTarget means it was
// not read.
TEST_F(CameraUpdateTest, CarPoseIsOnlyReadInCarRelativeModesWhileEnabled) {
    PutCarInHost(10, 20, 30);
    tool.cameraState.mode = AttachToCar;
    RunDetour(IdentityMatrix());  // camera disabled
    EXPECT_EQ(tool.cameraState.carTarget, IdentityMatrix());
    EnableAtStartPose(Free);
    RunDetour(IdentityMatrix());
    EXPECT_EQ(tool.cameraState.carTarget, IdentityMatrix());
}

TEST_F(CameraUpdateTest, LookAtCarAsksHostLookAtAndWritesItsOutput) {
    EnableAtStartPose(LookAtCar);
    tool.cameraState.freeCamera.position = {3, 4, 5};
    PutCarInHost(10, 20, 30);
    // The values 1 to 16 form no rotation and no two are equal, so inverting or transposing the
    // host's result would be noticed.
    for (int i = 0; i < 16; ++i) {
        sim.lookAtResult[i] = float(i + 1);
    }
    const Matrix4 view = RunDetour(IdentityMatrix());
    EXPECT_EQ(sim.lookAtCalls, 1);
    EXPECT_EQ(sim.lastLookAt.eye, (std::array<float, 4>{3, 4, 5, 0}));
    // The target is the car's position raised by 0.75 along z: 30 becomes 30.75.
    EXPECT_EQ(sim.lastLookAt.target, (std::array<float, 4>{10, 20, 30.75f, 1}));
    EXPECT_EQ(sim.lastLookAt.up, (std::array<float, 4>{0, 0, 1, 0}));
    EXPECT_EQ(std::memcmp(view.m, sim.lookAtResult.data(), 64), 0);  // used as is, not inverted

    // State 3 drops the car pose received earlier and goes back to the identity, so the target
    // becomes the origin plus the same 0.75. State 4, in CarPoseFollowsHostState, keeps the last
    // pose instead.
    sim.gameState = 3;
    RunDetour(IdentityMatrix());
    EXPECT_EQ(sim.lastLookAt.target, (std::array<float, 4>{0, 0, 0.75f, 1}));
}

TEST_F(CameraUpdateTest, FieldOfViewWrittenOnlyWithOverrideOrDuringPlayback) {
    EnableAtStartPose(Free);
    tool.toolSettings.fovOverride = false;
    RunDetour(IdentityMatrix());
    EXPECT_EQ(sim.fovUnits, kUntouchedFov);

    // Playback writes the field of view even with the override still off.
    tool.trackDocument.tracks.playing = true;
    tool.trackDocument.tracks.trackCamera.world =
        CameraWorldMatrix(tool.cameraState.freeCamera.orientation, {-7, 0, 1});
    tool.trackDocument.tracks.trackCamera.fov = 180;  // held to the tool's 120 degrees
    RunDetour(IdentityMatrix());
    // 120 * 65535 / 360 is exactly 21845.
    EXPECT_EQ(sim.fovUnits, 21845);

    tool.toolSettings.fovOverride = true;
    tool.trackDocument.tracks.trackCamera.fov = 5;
    RunDetour(IdentityMatrix());
    // 5 * 65535 / 360 is about 910.2, stored as 910. With both the override and playback on, the
    // track's angle wins over the free camera's 45 degrees, which would be 8191.
    EXPECT_EQ(sim.fovUnits, 910);
}

TEST_F(CameraUpdateTest, PlaybackUsesTrackCameraUnderTheMode) {
    EnableAtStartPose(Free);
    tool.cameraState.freeCamera.position = {100, 100, 100};  // must not leak into playback
    tool.cameraState.freeCamera.RebuildWorld();
    tool.trackDocument.tracks.playing = true;
    tool.trackDocument.tracks.trackCamera.world =
        CameraWorldMatrix(tool.cameraState.freeCamera.orientation, {-7, 0, 1});
    tool.trackDocument.tracks.trackCamera.fov = 60;
    Matrix4 view = RunDetour(IdentityMatrix());
    // The track camera stands at the free camera's usual start pose, so the row matches the one in
    // FreeModeWritesInverseOfCameraPose. A view from (100, 100, 100) would not.
    ExpectRowNear(view, 3, 0, 1, 7, 1);

    tool.cameraState.mode = AttachToCar;
    PutCarInHost(10, 20, 30);
    view = RunDetour(IdentityMatrix());
    ExpectRowNear(view, 3, -10, 31, -13, 1);

    // The look-at eye is row 4 of the playback pose, with its 1.
    tool.cameraState.mode = LookAtCar;
    const Matrix4 pose = tool.trackDocument.tracks.trackCamera.world;
    RunDetour(IdentityMatrix());
    // The fourth component tells the two sources apart: it is 1 here, while the free camera's
    // position goes to the host with a 0.
    EXPECT_EQ(sim.lastLookAt.eye, (std::array<float, 4>{-7, 0, 1, 1}));
    EXPECT_EQ(tool.trackDocument.tracks.trackCamera.world, pose);  // the track camera itself is untouched
}

TEST_F(CameraUpdateTest, PlaybackViewCopiesTheTrackCamera) {
    tool.trackDocument.tracks.trackCamera.position = {1, 2, 3, 0};
    tool.trackDocument.tracks.trackCamera.orientation = {0, 0, 0, 1};
    tool.trackDocument.tracks.trackCamera.fov = 33;
    tool.trackDocument.tracks.trackCamera.world = Translation(1, 2, 3);
    const TrackCamera view = PlaybackView(tool.trackDocument.tracks, tool.cameraState.mode, nullptr);
    EXPECT_EQ(view.position, tool.trackDocument.tracks.trackCamera.position);
    EXPECT_EQ(view.orientation, tool.trackDocument.tracks.trackCamera.orientation);
    EXPECT_EQ(view.fov, 33.0f);
    // In the returned copy, world holds the inverse of the track camera's pose, ready to serve as
    // a view, while position, orientation and field of view are carried over unchanged.
    ExpectRowNear(view.world, 3, -1, -2, -3, 1);
}

TEST_F(CameraUpdateTest, DegenerateHostViewKeepsLastHostPose) {
    RunDetour(Translation(-5, -6, -7));
    RunDetour(Matrix4{});  // nothing to invert
    ExpectRowNear(tool.cameraState.gameCameraWorld, 3, 5, 6, 7, 1, 0);
    // A reset right after the bad frame shows why the pose is kept: the camera starts at the last
    // usable position, (5, 6, 7).
    tool.cameraState.freeCamera.Reset(tool.cameraState.mode, tool.cameraState.gameCameraWorld);
    EXPECT_EQ(tool.cameraState.freeCamera.position, (Float3{5, 6, 7}));
}

// Whatever reaches the tool's camera, the host never receives a value that is not finite: for
// that frame it keeps its own view and field of view, and the skip is counted.
TEST_F(CameraUpdateTest, NonFiniteCameraLeavesTheHostsViewAndFovAndIsCounted) {
    constexpr float inf = std::numeric_limits<float>::infinity();
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        void (*spoil)(ToolState& tool);
    } cases[] = {
        {"free position NaN", [](ToolState& tool) { tool.cameraState.freeCamera.position.x = nan; }},
        {"free orientation infinite",
         [](ToolState& tool) {
             tool.cameraState.freeCamera.orientation = {inf, 0, 0, 1};
         }},
        {"free field of view NaN", [](ToolState& tool) { tool.cameraState.freeCamera.fov = nan; }},
        {"free field of view infinite", [](ToolState& tool) { tool.cameraState.freeCamera.fov = -inf; }},
        {"track pose infinite", [](ToolState& tool) { tool.trackDocument.tracks.trackCamera.world.m[3][1] = inf; }},
        {"track field of view NaN", [](ToolState& tool) { tool.trackDocument.tracks.trackCamera.fov = nan; }},
    };
    const Matrix4 hostView = Translation(-5, -6, -7);
    for (bool playing : {false, true}) {
        for (const Case& c : cases) {
            // Track cases run only during playback and free camera cases only outside it, because
            // a spoilt value in the source not in use would not reach the output.
            if ((std::string(c.name).rfind("track", 0) == 0) != playing) continue;
            SCOPED_TRACE(c.name);
            // Each case starts from restored free and track cameras, so the value spoilt by the
            // case before cannot affect this one.
            EnableAtStartPose(Free);
            tool.trackDocument.tracks.playing = playing;
            tool.trackDocument.tracks.trackCamera.world = CameraWorldMatrix({0, 0, 0, 1}, {1, 2, 3});
            tool.trackDocument.tracks.trackCamera.fov = 60;
            sim.fovUnits = kUntouchedFov;
            // A sound frame first: the tool's view and field of view do reach the host.
            EXPECT_NE(RunDetour(hostView), hostView);
            EXPECT_NE(sim.fovUnits, kUntouchedFov);

            sim.fovUnits = kUntouchedFov;
            c.spoil(tool);
            // Carries a spoilt position or orientation into the world matrix, which the view is
            // made from.
            tool.cameraState.freeCamera.RebuildWorld();
            // The counter runs on from case to case, so each one is checked for a rise of exactly
            // one.
            const uint32_t skippedBefore = tool.skippedHostWrites;
            EXPECT_EQ(RunDetour(hostView), hostView);
            // This also holds for the infinite angle. Limiting it to the allowed range first would
            // turn it into an ordinary finite number, so the test for finiteness has to see the
            // raw value.
            EXPECT_EQ(sim.fovUnits, kUntouchedFov);
            EXPECT_EQ(tool.skippedHostWrites, skippedBefore + 1);
        }
    }
}

// The car's rows as the host can leave them before it fills them in: no rotation, so no pose.
TEST_F(CameraUpdateTest, CarRowsThatFormNoRotationCountAsNoCarPoseYet) {
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        float rows[3][4];
        Float3 position;
    } cases[] = {
        {"all zero", {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}, {0, 0, 0}},
        {"two equal rows", {{0, 1, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}, {50, 50, 50}},
        {"row not a number", {{0, 1, 0, 0}, {-1, 0, 0, 0}, {0, nan, 1, 0}}, {50, 50, 50}},
        {"position not a number", {{0, 1, 0, 0}, {-1, 0, 0, 0}, {0, 0, 1, 0}}, {nan, 50, 50}},
    };
    for (CameraMode mode : {AttachToCar, LookAtCar}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (mode == AttachToCar ? " attached" : " look-at"));
            // A fresh camera state drops the car pose from the previous case, so lastPose can only
            // come from the sound frame run just below.
            tool.cameraState = CameraState{};
            EnableAtStartPose(mode);
            PutCarInHost(10, 20, 30);
            const Matrix4 carView = RunDetour(IdentityMatrix());
            const Matrix4 lastPose = tool.cameraState.carTarget;
            sim.SetCarPose(c.rows, c.position.x, c.position.y, c.position.z);
            const Matrix4 view = RunDetour(IdentityMatrix());
            // In look-at mode the view is the simulated host's preset result, so it is this
            // comparison that shows the bad pose was refused.
            EXPECT_EQ(tool.cameraState.carTarget, lastPose);
            EXPECT_TRUE(AllFinite(view));
            EXPECT_EQ(view, carView);
        }
    }
}

// Does nothing and returns null, so any allocation counted below belongs to CameraUpdate and not
// to the callback.
void* PassToHost(void*, float*, float, void*) { return nullptr; }

TEST_F(CameraUpdateTest, ViewOutputAllocatesNothingInAnyMode) {
    constexpr int kFrames = 1000;
    tool.cameraState.enabled = true;
    const float rows[3][4] = {{0, 1, 0, 0}, {-1, 0, 0, 0}, {0, 0, 1, 0}};
    sim.SetCarPose(rows, 10, 20, 30);
    sim.gameState = 6;
    tool.trackDocument.tracks.trackCamera.world = IdentityMatrix();
    for (bool playing : {false, true}) {
        tool.trackDocument.tracks.playing = playing;
        for (CameraMode mode : {Free, AttachToCar, LookAtCar}) {
            tool.cameraState.mode = mode;
            tool.cameraState.freeCamera.Reset(tool.cameraState.mode, tool.cameraState.gameCameraWorld);
            Matrix4 view = IdentityMatrix();
            // Opened after the camera reset and the matrix set-up, so the count covers only the
            // update loop. Each pairing of playback and mode gets its own count over 1000 frames.
            AllocationScope scope;
            for (int i = 0; i < kFrames; ++i) {
                // Changes the incoming view on each frame, so the pose capture has new input and
                // the loop does not repeat one identical update.
                view.m[3][0] = float(i);
                CameraUpdate(tool, host.playerCamera, &view.m[0][0], 0.0f, &PassToHost, nullptr);
            }
            EXPECT_EQ(scope.Count(), 0u) << "mode " << mode << (playing ? " playing" : "");
        }
    }
}

}  // namespace
}  // namespace pexaro::testing
