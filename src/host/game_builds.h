// The game builds the tool supports, as data: one row per build, found by the entry point of the
// running executable. Adding a build is one row here (and one run of the stand-in game, which
// lays its memory out from this same table). Only plain constants: the stand-in includes it too.
#pragma once
#include <cstdint>

namespace pexaro {

struct GameBuild {
    const char* name;
    uint32_t entryPoint;  // AddressOfEntryPoint of the executable's PE header

    // Fixed addresses in the game's memory and what the game keeps there.
    uint32_t device;          // IDirect3DDevice9*: null until the game has made its device
    uint32_t window;          // HWND of the game window
    uint32_t frameTime;       // float: seconds the last frame took
    uint32_t cursorFlag;      // byte: zero while the game hides its own cursor (mouse look restarts on a change)
    uint32_t cameraUpdate;    // the camera-update member function (detoured): (this, view matrix, value)
    uint32_t playerCamera;    // the player camera object passed to it as `this`
    uint32_t fovUnits;        // int16: field of view, 65535 units per 360 degrees
    uint32_t lookAt;          // the look-at builder (called): (out matrix, eye, target, up), cdecl
    uint32_t gameState;       // int32: stateNoCar / statePlayerCar below, other values in menus
    uint32_t playerCar;       // pointer to the player car object
    uint32_t gameSpeed;       // float: 1.0 is normal speed
    uint32_t lodOverrideA;    // int32 level-of-detail overrides, -1 = the game's own;
    uint32_t lodOverrideB;    //   the game reads both, so they are written together
    uint32_t rainForced;      // byte: rain forced on when non-zero
    uint32_t steerAngle;      // float: steering-angle limit in degrees
    uint32_t hudFlagOperand;  // the 4-byte absolute operand of the game's HUD-visible test, in its code

    // Game-state values.
    int32_t stateNoCar;      // no car pose: car-relative modes use the identity
    int32_t statePlayerCar;  // the player car's pose is valid

    // Offsets inside the player car object.
    uint32_t carPositionOffset;  // three floats (x, y, z)
    uint32_t carRowsOffset;      // three 16-byte orientation rows
};

inline constexpr GameBuild kGameBuilds[] = {
    {
        .name = "v1.2 NTSC",
        .entryPoint = 0x35BCC7,
        .device = 0x870974,
        .window = 0x870990,
        .frameTime = 0x865198,
        .cursorFlag = 0x8709E0,
        .cameraUpdate = 0x447280,
        .playerCamera = 0x8760E0,
        .fovUnits = 0x8761A4,
        .lookAt = 0x5BA9A0,
        .gameState = 0x8654A4,
        .playerCar = 0x89CCF8,
        .gameSpeed = 0x7A5730,
        .lodOverrideA = 0x802728,
        .lodOverrideB = 0x80272C,
        .rainForced = 0x8A1D38,
        .steerAngle = 0x7F45A4,
        .hudFlagOperand = 0x5378C1,
        .stateNoCar = 3,
        .statePlayerCar = 6,
        .carPositionOffset = 0x50,
        .carRowsOffset = 0x90,
    },
};

// Shown when the running executable is none of the builds above.
inline constexpr const char* kUnsupportedBuildText =
    "This .exe is not supported.\nPlease use v1.2 NTSC korvid.exe (4,57 MB (4.800.512 bytes)).";

// The row whose entry point this is, or null.
constexpr const GameBuild* FindGameBuild(uint32_t entryPoint) {
    for (const GameBuild& build : kGameBuilds)
        if (build.entryPoint == entryPoint) return &build;
    return nullptr;
}

}  // namespace pexaro
