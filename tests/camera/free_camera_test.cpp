/*
 * Checks how the free camera's pose, field of view and world matrix respond to resets, key frames,
 * pad frames and direct Rotate, Move and SetPose calls. A typical test puts the shared fixture
 * state into a known condition, brings the camera to its start pose with Reset or to a chosen one
 * with SetPose, runs a step, then compares the fields. In the start pose the view runs along world
 * +X, camera right is world -Y and up is +Z, and the expected signs follow from that. Reset keeps
 * the field of view, so loops over cases assign a fresh cameraState before calling it.
 */
#include <cmath>
#include <limits>
#include <string>

#include "camera_fixture.h"

namespace pexaro::testing {
namespace {

// The camera's viewing direction and right axis in world coordinates.
Float3 ViewDirection(const Matrix4& world) { return {world.m[2][0], world.m[2][1], world.m[2][2]}; }

// The comparison is exact, with no tolerance: the matrix has to come from CameraWorldMatrix with
// the very orientation and position the camera now holds. A step that changes either field and
// skips the rebuild fails here.
void ExpectWorldIsCurrent(const FreeCamera& camera) {
    EXPECT_EQ(camera.world, CameraWorldMatrix(camera.orientation, camera.position));
}

using FreeCameraTest = CameraTest;

TEST_F(FreeCameraTest, StartValuesBeforeAnyReset) {
    EXPECT_EQ(freeCamera.position, (Float3{0, 0, 0}));
    // All zeros is not a rotation, so a test needs Reset or SetPose before the viewing axes mean
    // anything.
    EXPECT_EQ(freeCamera.orientation, (Quaternion{0, 0, 0, 0}));
    EXPECT_EQ(freeCamera.fov, 45.0f);
    EXPECT_EQ(freeCamera.world, Matrix4{});
    EXPECT_EQ(cameraMode, Free);
    EXPECT_EQ(GameCameraWorld, Matrix4{});
}

TEST_F(FreeCameraTest, ResetInAttachToCarPutsCameraBehindTheCar) {
    cameraMode = AttachToCar;
    GameCameraWorld.m[3][0] = 100;  // ignored in this mode
    // A value other than the default 45, so that the check below can tell "left alone" from "set
    // back to the start value".
    freeCamera.fov = 70;
    freeCamera.Reset(cameraMode, GameCameraWorld);
    EXPECT_NEAR(freeCamera.orientation.x, -0.5f, 1e-6f);
    EXPECT_NEAR(freeCamera.orientation.y, 0.5f, 1e-6f);
    EXPECT_NEAR(freeCamera.orientation.z, -0.5f, 1e-6f);
    EXPECT_NEAR(freeCamera.orientation.w, 0.5f, 1e-6f);
    ExpectRowNear(freeCamera.world, 0, 0, -1, 0, 0, 1e-6f);
    // Row 1 is the camera's +Y axis. It points to world -Z, so camera Y runs downwards.
    ExpectRowNear(freeCamera.world, 1, 0, 0, -1, 0, 1e-6f);
    ExpectRowNear(freeCamera.world, 2, 1, 0, 0, 0, 1e-6f);
    ExpectRowNear(freeCamera.world, 3, -7, 0, 1, 1, 0);
    EXPECT_EQ(freeCamera.fov, 70.0f);
    ExpectWorldIsCurrent(freeCamera);
}

TEST_F(FreeCameraTest, ResetInOtherModesStartsAtTheHostCamera) {
    for (CameraMode mode : {Free, LookAtCar}) {
        SCOPED_TRACE(mode);
        // Comes before the mode is set, because a fresh state also puts the mode back to Free. It
        // clears the host translation written by the previous pass as well, which the (0, 0, 0)
        // expectation relies on.
        cameraState = CameraState{};
        cameraMode = mode;
        freeCamera.Reset(cameraMode, GameCameraWorld);
        EXPECT_EQ(freeCamera.position, (Float3{0, 0, 0}));  // host camera never captured

        GameCameraWorld.m[3][0] = 5;
        GameCameraWorld.m[3][1] = 6;
        GameCameraWorld.m[3][2] = 7;
        GameCameraWorld.m[3][3] = 1;
        freeCamera.Reset(cameraMode, GameCameraWorld);
        EXPECT_EQ(freeCamera.position, (Float3{5, 6, 7}));
        ExpectRowNear(freeCamera.world, 3, 5, 6, 7, 1, 0);
        // The rotation rows of the host matrix are all zero here, yet the view is the usual +X:
        // Reset takes the host's position and not its rotation.
        ExpectRowNear(freeCamera.world, 2, 1, 0, 0, 0, 1e-6f);
    }
}

// SetPose takes poses from track nodes, which a file can fill with any finite value.
TEST_F(FreeCameraTest, SetPoseTakesAUnitRotationTheToolsFovRangeAndOnlyAFinitePosition) {
    constexpr float inf = std::numeric_limits<float>::infinity();
    // Two components of equal size normalise to sqrt(0.5) each, since 0.5 + 0.5 = 1. The signs are
    // kept, as the case with -3e38 shows. Squaring 3e38 overflows a float and squaring 1e-30 gives
    // zero, so a plain single-precision sum of squares could not supply the length for those
    // cases.
    const float half = std::sqrt(0.5f);
    struct Case {
        const char* name;
        Float3 position;
        Quaternion orientation;
        float fov;
        Float3 wantPosition;
        Quaternion wantOrientation;
        float wantFov;
    } cases[] = {
        {"unit rotation", {1, 2, 3}, {0, 0, 0, 1}, 60, {1, 2, 3}, {0, 0, 0, 1}, 60},
        {"scaled rotation, wide field", {1, 2, 3}, {0, 0, 0, 3}, 300, {1, 2, 3}, {0, 0, 0, 1}, 120},
        {"rotation of magnitude 1e19", {1, 2, 3}, {0, 0, 1e19f, 1e19f}, 0, {1, 2, 3}, {0, 0, half, half}, 5},
        {"rotation near the float limit", {1, 2, 3}, {0, 0, -3e38f, 3e38f}, 720, {1, 2, 3}, {0, 0, -half, half}, 120},
        {"rotation too small to square", {1, 2, 3}, {0, 0, 1e-30f, 1e-30f}, -1e30f, {1, 2, 3}, {0, 0, half, half}, 5},
        {"zero rotation", {1, 2, 3}, {0, 0, 0, 0}, 45, {1, 2, 3}, {0, 0, 0, 1}, 45},
        {"position not finite", {inf, 0, 0}, {0, 0, 0, 1}, 45, {7, 8, 9}, {0, 0, 0, 1}, 45},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A recognisable earlier position. The case with an infinite coordinate must leave (7, 8,
        // 9) in place while its rotation and field of view are still taken, so one bad part does
        // not reject the whole pose.
        freeCamera.position = {7, 8, 9};
        freeCamera.SetPose(c.position, c.orientation, c.fov);
        EXPECT_EQ(freeCamera.position, c.wantPosition);
        EXPECT_NEAR(freeCamera.orientation.x, c.wantOrientation.x, 1e-6f);
        EXPECT_NEAR(freeCamera.orientation.y, c.wantOrientation.y, 1e-6f);
        EXPECT_NEAR(freeCamera.orientation.z, c.wantOrientation.z, 1e-6f);
        EXPECT_NEAR(freeCamera.orientation.w, c.wantOrientation.w, 1e-6f);
        EXPECT_EQ(freeCamera.fov, c.wantFov);
        // SetPose rebuilds the matrix itself, also when it kept the old position.
        ExpectWorldIsCurrent(freeCamera);
    }
}

// One key held for one frame, with the pose and field of view that must result.
struct KeyCase {
    const char* name;
    int key;
    Float3 position;  // expected after one frame from the start pose at (0, 0, 0)
    float fov;
};

TEST_F(FreeCameraTest, KeyboardAmountsFromStartPose) {
    // dt = 0.5 and every speed 10: a move is 5 units, a FOV step 50 degrees.
    const KeyCase cases[] = {
        {"forward", kForward, {5, 0, 0}, 45}, {"backward", kBackward, {-5, 0, 0}, 45},
        {"left", kLeft, {0, 5, 0}, 45},       {"right", kRight, {0, -5, 0}, 45},
        {"up", kUp, {0, 0, 5}, 45},           {"down", kDown, {0, 0, -5}, 45},
        {"fov up", kFovUp, {0, 0, 0}, 95},    {"fov down (clamped)", kFovDown, {0, 0, 0}, 5},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Needed for the field of view, which Reset would carry over. After "fov up" it stands at
        // 95, and "fov down" from there would give 95 - 50 = 45; from a fresh 45 it gives -5,
        // which is clamped to the expected 5.
        cameraState = CameraState{};
        freeCamera.Reset(cameraMode, GameCameraWorld);
        KeyboardFrame({c.key});
        ExpectFloat3Near(freeCamera.position, c.position.x, c.position.y, c.position.z);
        EXPECT_FLOAT_EQ(freeCamera.fov, c.fov);
        ExpectWorldIsCurrent(freeCamera);
    }
}

TEST_F(FreeCameraTest, RollKeysRollAboutTheViewingAxis) {
    freeCamera.Reset(cameraMode, GameCameraWorld);
    // Camera right starts as (0, -1, 0) and becomes (0, -cos 0.5, sin 0.5) = (0, -0.878, 0.479).
    // The viewing axis, row 2, must not change.
    KeyboardFrame({kRollLeft});  // 0.5 radians: the right side rises
    ExpectRowNear(freeCamera.world, 0, 0, -0.8775826f, 0.4794255f, 0);
    ExpectRowNear(freeCamera.world, 2, 1, 0, 0, 0);

    freeCamera.Reset(cameraMode, GameCameraWorld);
    KeyboardFrame({kRollLeft, kRollRight});  // the later test wins: rolls right
    ExpectRowNear(freeCamera.world, 0, 0, -0.8775826f, -0.4794255f, 0);
}

// Opposing keys are settled in two ways. Left against right, forward against backward and the roll
// keys let the later one replace the earlier, giving a full step; the rotation, up/down and field
// of view pairs add up to nothing.
TEST_F(FreeCameraTest, OpposingKeysFollowTheLaterTest) {
    freeCamera.Reset(cameraMode, GameCameraWorld);
    KeyboardFrame({kLeft, kRight});
    ExpectFloat3Near(freeCamera.position, 0, -5, 0);  // right wins

    freeCamera.Reset(cameraMode, GameCameraWorld);
    KeyboardFrame({kForward, kBackward});
    ExpectFloat3Near(freeCamera.position, -5, 0, 0);  // backward wins

    freeCamera.Reset(cameraMode, GameCameraWorld);
    const Quaternion before = freeCamera.orientation;
    KeyboardFrame({kRotateLeft, kRotateRight, kRotateUp, kRotateDown});
    EXPECT_EQ(freeCamera.orientation, before);  // the pairs cancel exactly: no turn at all

    freeCamera.Reset(cameraMode, GameCameraWorld);
    // The two field of view steps must be summed before the limit applies. Clamping after each
    // one, with the decrease first, would give 45 - 50 = -5, held at 5, then 55 instead of 45.
    KeyboardFrame({kUp, kDown, kFovUp, kFovDown});
    ExpectFloat3Near(freeCamera.position, 0, 0, 0);
    EXPECT_NEAR(freeCamera.fov, 45.0f, 1e-4f);
}

// Signs describe where the view goes in the world, not what the key is called: kRotateLeft swings
// it towards -Y, and kRotateUp lowers it.
struct RotateCase {
    const char* name;
    int key;
    float yawSign;    // + turns the view from +X towards +Y
    float pitchSign;  // + raises the view
};

TEST_F(FreeCameraTest, RotationKeysTurnFourInputUnitsPerFrame) {
    // Four input units at the default speed 10 make 0.004 radians, so the expected sine is about
    // 0.004, far above the 1e-6 tolerance.
    const float angle = 4 * 10 * 0.0001f;
    const RotateCase cases[] = {
        {"left", kRotateLeft, -1, 0},
        {"right", kRotateRight, 1, 0},
        {"up", kRotateUp, 0, -1},
        {"down", kRotateDown, 0, 1},
    };
    // The two frame times differ fifty-fold while the expected angle stays the same, so any
    // scaling by time would show at once.
    for (float dt : {0.5f, 0.01f}) {  // not scaled by the frame time
        sim.frameTime = dt;
        for (const RotateCase& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " dt " + std::to_string(dt));
            cameraState = CameraState{};
            freeCamera.Reset(cameraMode, GameCameraWorld);
            KeyboardFrame({c.key});
            const Float3 dir = ViewDirection(freeCamera.world);
            EXPECT_NEAR(dir.x, std::cos(angle), 1e-6f);
            EXPECT_NEAR(dir.y, c.yawSign * std::sin(angle), 1e-6f);
            EXPECT_NEAR(dir.z, c.pitchSign * std::sin(angle), 1e-6f);
        }
    }
}

TEST_F(FreeCameraTest, MouseRotationMatchesRotationKeysAndRebuildsOnRequest) {
    freeCamera.Reset(cameraMode, GameCameraWorld);
    KeyboardFrame({kRotateLeft});
    const Quaternion byKey = freeCamera.orientation;

    freeCamera.Reset(cameraMode, GameCameraWorld);
    const Matrix4 before = freeCamera.world;
    freeCamera.Rotate(-4, 0, false, toolSettings.rotationSpeed);  // four pixels to the right
    // Exact equality: one frame of kRotateLeft must equal a Rotate call with -4 as its first
    // argument, down to the last bit.
    EXPECT_EQ(freeCamera.orientation, byKey);
    EXPECT_EQ(freeCamera.world, before);  // stale until rebuilt

    freeCamera.Reset(cameraMode, GameCameraWorld);
    freeCamera.Rotate(-4, 0, true, toolSettings.rotationSpeed);
    ExpectWorldIsCurrent(freeCamera);
    EXPECT_LT(ViewDirection(freeCamera.world).y, 0.0f);  // towards the camera's +X side (world -Y)

    // One pixel turns by rotationSpeed * 0.0001 radians.
    toolSettings.rotationSpeed = 50;
    freeCamera.Reset(cameraMode, GameCameraWorld);
    // 1 * 50 * 0.0001 = 0.005 radians. A positive second argument raises the view.
    freeCamera.Rotate(0, 1, true, toolSettings.rotationSpeed);
    EXPECT_NEAR(ViewDirection(freeCamera.world).z, std::sin(0.005f), 1e-6f);
}

TEST_F(FreeCameraTest, MoveFollowsCurrentOrientationNotStaleWorld) {
    freeCamera.Reset(cameraMode, GameCameraWorld);
    // 1570.8 * 10 * 0.0001 = 1.5708 radians. Passing false leaves the matrix showing the old +X
    // view, which sets up the difference the next call is tested on.
    freeCamera.Rotate(1570.8f, 0, false,
                      toolSettings.rotationSpeed);  // about 90 degrees at speed 10: now looking along +Y
    // A negative second argument moves forward. Taking the axis from the stale matrix would end at
    // (1, 0, 0) instead of (0, 1, 0).
    freeCamera.Move(0, -1, cameraMode);
    ExpectFloat3Near(freeCamera.position, 0, 1, 0, 1e-3f);
    freeCamera.Move(2, 0, cameraMode);  // camera right is now world +X
    ExpectFloat3Near(freeCamera.position, 2, 1, 0, 1e-3f);
}

TEST_F(FreeCameraTest, LookAtCarMovesAlongWorldAxesWhateverTheOrientation) {
    cameraMode = LookAtCar;
    // A tilted orientation that lines up with no world axis. If the camera's own axes were used in
    // this mode, the moves below would spread over several coordinates.
    freeCamera.SetPose({0, 0, 0}, QuaternionNormalize({0.3f, -0.4f, 0.1f, 0.8f}), 45);
    KeyboardFrame({kLeft});
    ExpectFloat3Near(freeCamera.position, -5, 0, 0);
    KeyboardFrame({kRight});
    // The second press is needed to get past the start: -5 + 5 + 5 = 5. The backward pair below
    // does the same on Y.
    KeyboardFrame({kRight});
    ExpectFloat3Near(freeCamera.position, 5, 0, 0);
    KeyboardFrame({kForward});
    ExpectFloat3Near(freeCamera.position, 5, -5, 0);
    KeyboardFrame({kBackward});
    KeyboardFrame({kBackward});
    ExpectFloat3Near(freeCamera.position, 5, 5, 0);

    // Returns to the origin but keeps the tilted orientation, so the pad is tested under the same
    // condition as the keys.
    freeCamera.SetPose({0, 0, 0}, freeCamera.orientation, 45);
    PadGamepad pad;
    pad.sThumbLX = 20000;  // stick right: +X
    // 20000 / 100000 * 0.5 * 10 = 1 unit.
    GamepadFrame(pad);
    ExpectFloat3Near(freeCamera.position, 1, 0, 0);
    pad = PadGamepad{};
    pad.sThumbLY = 20000;  // stick up: -Y
    GamepadFrame(pad);
    ExpectFloat3Near(freeCamera.position, 1, -1, 0);
}

TEST_F(FreeCameraTest, FrameTimeIsReadAtEachStep) {
    freeCamera.Reset(cameraMode, GameCameraWorld);
    KeyboardFrame({kForward});
    sim.frameTime = 0.1f;
    KeyboardFrame({kForward});
    // 0.5 * 10 + 0.1 * 10 = 6. A frame time remembered from the first step would give 10.
    ExpectFloat3Near(freeCamera.position, 6, 0, 0);
}

TEST_F(FreeCameraTest, OutOfRangeFovIsClampedByTheNextStep) {
    // SetPose already limits 200 to 120, so this pair checks that an idle step stays at the limit.
    // The loop further down writes the field directly to make the step do the limiting.
    freeCamera.SetPose({}, {0, 0, 0, 1}, 200);
    KeyboardFrame({});
    EXPECT_EQ(freeCamera.fov, 120.0f);

    freeCamera.SetPose({}, {0, 0, 0, 1}, 1);
    GamepadFrame({});
    EXPECT_EQ(freeCamera.fov, 5.0f);

    // A corrupt value must not survive either: the host would get garbage. Every path holds a
    // field of view to the same limit, so each gives the same answer for it.
    freeCamera.SetPose({}, {0, 0, 0, 1}, std::nanf(""));
    EXPECT_EQ(freeCamera.fov, 45.0f) << "the start field of view";
    for (const float fov : {std::nanf(""), -std::numeric_limits<float>::infinity(), 0.0f, 200.0f, 60.0f}) {
        SCOPED_TRACE(fov);
        for (const bool pad : {false, true}) {
            // Goes round SetPose, which would limit the value before the step ever saw it.
            freeCamera.fov = fov;
            pad ? GamepadFrame({}) : KeyboardFrame({});
            // NaN compares unequal to itself, so this also fails if both sides came out as NaN.
            EXPECT_EQ(freeCamera.fov, LimitFov(fov)) << (pad ? "gamepad step" : "keyboard step");
        }
    }
    // Pins LimitFov itself, as the loop above only shows that the steps agree with it.
    EXPECT_EQ(LimitFov(std::nanf("")), 45.0f);
}

// Pad input together with whether it may change the pose at all. The amount is left to
// GamepadAmounts.
struct StickCase {
    const char* name;
    PadGamepad pad;
    bool acts;
};

PadGamepad LeftStick(int16_t x, int16_t y) {
    PadGamepad p;
    p.sThumbLX = x;
    p.sThumbLY = y;
    return p;
}

PadGamepad RightStick(int16_t x, int16_t y) {
    PadGamepad p;
    p.sThumbRX = x;
    p.sThumbRY = y;
    return p;
}

PadGamepad Triggers(uint8_t left, uint8_t right) {
    PadGamepad p;
    p.bLeftTrigger = left;
    p.bRightTrigger = right;
    return p;
}

// The edge itself still counts as idle; input acts only beyond it. For the (2, 8689) case: floats
// of this size are 8 apart, so 8689 squared, 75498721, is stored as 75498720. Adding 4 lands
// midway to the next float and rounds back to 75498720, leaving the magnitude on the edge. A sum
// in double precision would make this case act.
TEST_F(FreeCameraTest, GamepadDeadZoneBoundaries) {
    // The right stick at (2, 8689) lies just past the dead zone, but its squares summed as floats
    // round back onto it: the magnitude is taken from a single-precision sum.
    const StickCase cases[] = {
        {"left x 7849", LeftStick(7849, 0), false},      {"left x 7850", LeftStick(7850, 0), true},
        {"left y -7849", LeftStick(0, -7849), false},    {"left y -7850", LeftStick(0, -7850), true},
        {"right x 8689", RightStick(8689, 0), false},    {"right x 8690", RightStick(8690, 0), true},
        {"right y -8689", RightStick(0, -8689), false},  {"right y -8690", RightStick(0, -8690), true},
        {"left trigger 30", Triggers(30, 0), false},     {"left trigger 31", Triggers(31, 0), true},
        {"right trigger 30", Triggers(0, 30), false},    {"right trigger 31", Triggers(0, 31), true},
        {"right (2, 8689)", RightStick(2, 8689), false},
    };
    for (const StickCase& c : cases) {
        SCOPED_TRACE(c.name);
        cameraState = CameraState{};
        freeCamera.Reset(cameraMode, GameCameraWorld);
        const Float3 startDir = ViewDirection(freeCamera.world);
        GamepadFrame(c.pad);
        const Float3 dir = ViewDirection(freeCamera.world);
        // The turn is judged with a threshold because an idle pad step still normalises the
        // orientation and may shift it by rounding. The smallest real turn here, 8690 / 3000 *
        // 0.001, is about 0.0029 and well clear of it.
        const float turned =
            std::fabs(dir.x - startDir.x) + std::fabs(dir.y - startDir.y) + std::fabs(dir.z - startDir.z);
        const bool moved = !(freeCamera.position == Float3{0, 0, 0});
        EXPECT_EQ(moved || turned > 1e-6f, c.acts);
        ExpectWorldIsCurrent(freeCamera);
    }
}

TEST_F(FreeCameraTest, GamepadAmounts) {
    // dt = 0.5 and moveSpeed 10: s = 5.
    freeCamera.Reset(cameraMode, GameCameraWorld);
    // Each axis alone is inside the dead zone of 7849; only the combined length is past it. The
    // dead zone is not subtracted: 6000 / 100000 * 5 = 0.3 on each axis.
    GamepadFrame(LeftStick(6000, 6000));                    // magnitude about 8485: moves, components unscaled
    ExpectFloat3Near(freeCamera.position, 0.3f, -0.3f, 0);  // right is world -Y, forward world +X

    freeCamera.Reset(cameraMode, GameCameraWorld);
    GamepadFrame(Triggers(0, 31));
    ExpectFloat3Near(freeCamera.position, 0, 0, 31.0f / 10000 * 0.5f * 10 * 20);
    freeCamera.Reset(cameraMode, GameCameraWorld);
    // The triggers are summed with opposite signs, right up and left down: (31 - 255) / 100 =
    // -2.24.
    GamepadFrame(Triggers(255, 31));
    ExpectFloat3Near(freeCamera.position, 0, 0, (31.0f - 255.0f) / 10000 * 100);

    // Right stick: yaw = -x / 3000 input units; with the default invert, stick up lowers the view.
    freeCamera.Reset(cameraMode, GameCameraWorld);
    // 30000 / 3000 = 10 input units, and at speed 10 that is 10 * 10 * 0.0001 = 0.01 radians.
    GamepadFrame(RightStick(30000, 0));
    EXPECT_NEAR(ViewDirection(freeCamera.world).y, -std::sin(10.0f * 0.001f), 1e-6f);
    freeCamera.Reset(cameraMode, GameCameraWorld);
    GamepadFrame(RightStick(0, 30000));
    EXPECT_NEAR(ViewDirection(freeCamera.world).z, -std::sin(10.0f * 0.001f), 1e-6f);
    toolSettings.gamepadInvert = false;
    freeCamera.Reset(cameraMode, GameCameraWorld);
    GamepadFrame(RightStick(0, 30000));
    EXPECT_NEAR(ViewDirection(freeCamera.world).z, std::sin(10.0f * 0.001f), 1e-6f);
}

TEST_F(FreeCameraTest, GamepadButtonsRollAndStepFov) {
    struct ButtonCase {
        const char* name;
        uint16_t buttons;
        // World z of the camera's right axis, read from m[0][2]. It is 0 without roll.
        float rowOneZ;  // 0.479 rolled left, -0.479 rolled right
        float fov;
    } cases[] = {
        {"left shoulder", PadButtons::LeftShoulder, 0.4794255f, 45},
        {"right shoulder", PadButtons::RightShoulder, -0.4794255f, 45},
        {"both shoulders: right wins", PadButtons::LeftShoulder | PadButtons::RightShoulder, -0.4794255f, 45},
        {"dpad down", PadButtons::DpadDown, 0, 95},
        {"right thumb", PadButtons::RightThumb, 0, 95},
        {"dpad up", PadButtons::DpadUp, 0, 5},
        {"left thumb", PadButtons::LeftThumb, 0, 5},
        {"increase and decrease", PadButtons::DpadDown | PadButtons::DpadUp, 0, 45},
    };
    for (const ButtonCase& c : cases) {
        SCOPED_TRACE(c.name);
        cameraState = CameraState{};
        freeCamera.Reset(cameraMode, GameCameraWorld);
        PadGamepad pad;
        pad.wButtons = c.buttons;
        GamepadFrame(pad);
        EXPECT_NEAR(freeCamera.world.m[0][2], c.rowOneZ, 1e-5f);
        EXPECT_NEAR(freeCamera.fov, c.fov, 1e-4f);
    }
}

// A pad that is ignored or absent must end the update before anything is written, including the
// matrix rebuild and the field of view limit that an idle step would perform.
TEST_F(FreeCameraTest, IgnoredOrDisconnectedGamepadChangesNothing) {
    for (bool ignore : {false, true}) {
        SCOPED_TRACE(ignore ? "ignored" : "disconnected");
        cameraState = CameraState{};
        freeCamera.Reset(cameraMode, GameCameraWorld);
        freeCamera.position = {9, 9, 9};  // world now stale, and must stay so
        // Outside the 5 to 120 range on purpose: any step that ran would pull it back to 120.
        freeCamera.fov = 500;
        const FreeCamera before = freeCamera;
        toolSettings.ignoreGamepad = ignore;
        gamepadState.connected = ignore;  // ignored pads are connected, the other case is not
        // Input that would move, roll and widen the view if it were read, so an unchanged camera
        // proves it was not.
        gamepadState.current.Gamepad = LeftStick(30000, 30000);
        gamepadState.current.Gamepad.wButtons = PadButtons::LeftShoulder | PadButtons::DpadDown;
        freeCamera.UpdateFromGamepad(Controls());
        EXPECT_EQ(freeCamera.world, before.world);
        EXPECT_EQ(freeCamera.position, before.position);
        EXPECT_EQ(freeCamera.orientation, before.orientation);
        EXPECT_EQ(freeCamera.fov, 500.0f);
    }
}

// Speeds a settings file of an older build could hold: the camera's pose must stay finite under
// every control, whatever the step would have made of it.
TEST_F(FreeCameraTest, StepsThatWouldLeaveTheFiniteFloatsAreNotTaken) {
    constexpr float inf = std::numeric_limits<float>::infinity();
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        // A pointer to member, so one loop body can spoil a different setting in each case.
        float ToolSettings::*speed;
        float value;
    } cases[] = {
        {"move 3e38", &ToolSettings::moveSpeed, 3e38f},      {"move inf", &ToolSettings::moveSpeed, inf},
        {"move nan", &ToolSettings::moveSpeed, nan},         {"rotation inf", &ToolSettings::rotationSpeed, inf},
        {"rotation nan", &ToolSettings::rotationSpeed, nan}, {"roll inf", &ToolSettings::rollSpeed, inf},
        {"fov speed inf", &ToolSettings::fovSpeed, inf},
    };
    PadGamepad pad = LeftStick(0, 30000);
    pad.bRightTrigger = 255;
    pad.sThumbRX = 20000;
    pad.wButtons = PadButtons::LeftShoulder | PadButtons::DpadDown;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cameraState = CameraState{};
        // Restores every speed before one is replaced; otherwise the bad value of the previous
        // case would still be active.
        toolSettings = ToolSettings{};
        toolSettings.*c.speed = c.value;
        freeCamera.Reset(cameraMode, GameCameraWorld);
        const Float3 start = freeCamera.position;
        // Guards against a camera that passes the finite checks merely by refusing all movement.
        bool moved = false;
        // Enough frames to run out of range: at 3e38 one key move is 0.5 * 3e38 = 1.5e38, so a
        // third in the same direction would pass the largest float, about 3.4e38.
        for (int frame = 0; frame < 100; ++frame) {
            KeyboardFrame({kForward, kUp, kRotateRight, kRollLeft, kFovUp});
            // The idle frames matter as much as the pressed ones: a turn by zero at infinite speed
            // is 0 * inf, which is NaN, not zero.
            GamepadFrame(frame % 2 ? pad : PadGamepad{});                     // pressed and idle pad frames
            freeCamera.Rotate(0.0f, 0.0f, true, toolSettings.rotationSpeed);  // mouse look with the mouse still
            freeCamera.Rotate(3.0f, -2.0f, true, toolSettings.rotationSpeed);
            ASSERT_TRUE(IsFinite(freeCamera.position)) << "frame " << frame;
            ASSERT_TRUE(IsFinite(freeCamera.orientation)) << "frame " << frame;
            // Both comparisons are false for NaN, so this rejects it too.
            ASSERT_TRUE(freeCamera.fov >= 5.0f && freeCamera.fov <= 120.0f) << "frame " << frame;
            ASSERT_TRUE(IsFinite(freeCamera.world)) << "frame " << frame;
            moved |= !(freeCamera.position == start);
        }
        // The huge but finite speed did move the camera before the float range ran out.
        if (c.value == 3e38f) {
            EXPECT_TRUE(moved);
        }
    }
}

TEST_F(FreeCameraTest, IdlePadFrameRenormalisesTheOrientation) {
    // No stick, trigger or button: the pad step still turns by zero, which normalises.
    for (const Quaternion& q : {Quaternion{0, 0, 0, 2}, Quaternion{0, 0, 3e18f, 4e18f}}) {
        freeCamera.SetPose({}, {0, 0, 0, 1}, 45);
        // Written after SetPose and straight into the field, since SetPose would normalise it and
        // leave the pad step nothing to do.
        freeCamera.orientation = q;
        GamepadFrame({});
        const Quaternion o = freeCamera.orientation;
        EXPECT_NEAR(o.x * o.x + o.y * o.y + o.z * o.z + o.w * o.w, 1.0f, 1e-6f);
        // Cross-multiplying compares the ratio z : w without dividing. For (3e18, 4e18) the result
        // is (0.6, 0.8), and 0.6 * 4e18 equals 0.8 * 3e18. The products grow with q, so the
        // tolerance is scaled by q.w.
        EXPECT_NEAR(o.z * q.w, o.w * q.z, 1e-6f * std::fabs(q.w)) << "the same rotation";
        ExpectWorldIsCurrent(freeCamera);
    }
}

}  // namespace
}  // namespace pexaro::testing
