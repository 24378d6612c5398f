// The host process as the tool sees it: every fixed address of the running build, held as a
// typed pointer. The product points them at the host's own memory (HostGameFor, from the build
// table in game_builds.h); native tests point them at a SimulatedHost.
#pragma once
#include <cstdint>

#include "host/game_builds.h"

#if defined(__i386__) || defined(_M_IX86)
#define PEXARO_CDECL __attribute__((cdecl))
#else
#define PEXARO_CDECL
#endif

namespace pexaro {

// The host's look-at builder: (out 4x4 view matrix, eye, target, up), vectors of four floats.
using HostLookAtFn = void(PEXARO_CDECL*)(float* out, const float* eye, const float* target, const float* up);

struct HostGame {
    void** device = nullptr;            // IDirect3DDevice9*, polled until non-null
    void** window = nullptr;            // HWND of the game window
    float* frameTime = nullptr;         // seconds per frame; scales speeds and the playback clock
    uint8_t* cursorFlag = nullptr;      // mouse look only tests it for zero
    void* cameraUpdate = nullptr;       // camera-update function (detoured)
    void* playerCamera = nullptr;       // the player camera object
    int16_t* fovUnits = nullptr;        // field of view, 65535 units per 360 degrees
    HostLookAtFn lookAt = nullptr;      // look-at builder (called)
    int32_t* gameState = nullptr;       // 3: no car pose (identity), 6: player car pose valid
    uint8_t** playerCar = nullptr;      // pointer to the player car object
    float* gameSpeed = nullptr;         // 1.0 is normal speed
    int32_t* lodOverrideA = nullptr;    // level-of-detail overrides, -1 = default,
    int32_t* lodOverrideB = nullptr;    //   always written together
    uint8_t* rainForced = nullptr;      // rain forced on when non-zero
    float* steerAngle = nullptr;        // steering-angle limit
    uint8_t* hudFlagOperand = nullptr;  // 4-byte absolute operand in host code (unaligned)
    // The build's game-state values and car layout; a simulated host has the first build's.
    int32_t stateNoCar = kGameBuilds[0].stateNoCar;
    int32_t statePlayerCar = kGameBuilds[0].statePlayerCar;
    uint32_t carPositionOffset = kGameBuilds[0].carPositionOffset;
    uint32_t carRowsOffset = kGameBuilds[0].carRowsOffset;
};

// The game speeds the tool writes into the host: a track node may hold any value (files keep
// their bytes), but the game only gets 0 (frozen) to ten times normal speed. Below 0 the
// simulation runs backwards; far above, it skips whole seconds per frame.
inline constexpr float kMinHostGameSpeed = 0.0f;
inline constexpr float kMaxHostGameSpeed = 10.0f;

// The address table in use; every reader of host memory goes through it.
extern HostGame host;

// The build's fixed addresses as typed pointers (only meaningful inside that build's process).
HostGame HostGameFor(const GameBuild& build);

// Stores `speed` as the host's game speed, held to kMinHostGameSpeed .. kMaxHostGameSpeed, unless
// it is not finite; a refused write leaves the host's value. Returns whether it wrote: the caller
// counts a refused one (skippedHostWrites).
[[nodiscard]] bool WriteGameSpeed(float speed);

}  // namespace pexaro
