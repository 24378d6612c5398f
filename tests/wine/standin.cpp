// A stand-in for the host game, for end-to-end runs of the plug-in under Wine. It lays its
// memory out at the host's fixed addresses, claims to be the supported build, loads the plug-in
// as a loader would, renders a small scene with Direct3D 9 from the view matrix its camera-update
// function leaves, and plays one scripted scenario, checking host memory, files and pixels.
//
// Usage: standin.exe <scenario> [shots folder]; prints one line per check and a closing
// "N passed, M failed" line; exit code 0 only when every check passed.
#include <d3d9.h>
#include <windows.h>
// After windows.h, which it needs.
#include <psapi.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "host/game_builds.h"
#include "host/version.h"
#include "settings/key_names.h"
#include "ui/main_window_layout.h"

// The host's fixed-address memory: an uninitialised, writable and executable section placed
// at 0x440000 by the linker (--section-start), covering every address of the build's row.
asm(".section .hostmem,\"bwx\"\n.p2align 12\n.globl hostMemoryStart\nhostMemoryStart:\n.space 0x470000\n"
    ".globl hostMemoryEnd\nhostMemoryEnd:\n.text\n");
// Named by their assembler labels: i686 C symbols carry a leading underscore.
extern "C" uint8_t hostMemoryStart[] asm("hostMemoryStart");
extern "C" uint8_t hostMemoryEnd[] asm("hostMemoryEnd");

namespace {

template <typename T>
T& At(uintptr_t address) {
    return *reinterpret_cast<T*>(address);
}

// The build this stand-in plays, with its addresses from the plug-in's own table.
constexpr const pexaro::GameBuild& kBuild = pexaro::kGameBuilds[0];

IDirect3DDevice9*& Device() { return At<IDirect3DDevice9*>(kBuild.device); }
HWND& GameWindow() { return At<HWND>(kBuild.window); }
float& FrameTime() { return At<float>(kBuild.frameTime); }
uint8_t& CursorFlag() { return At<uint8_t>(kBuild.cursorFlag); }
int16_t& FovUnits() { return At<int16_t>(kBuild.fovUnits); }
int32_t& GameState() { return At<int32_t>(kBuild.gameState); }
uint8_t*& PlayerCar() { return At<uint8_t*>(kBuild.playerCar); }
float& GameSpeed() { return At<float>(kBuild.gameSpeed); }
int32_t& LodA() { return At<int32_t>(kBuild.lodOverrideA); }
uint8_t& Rain() { return At<uint8_t>(kBuild.rainForced); }
uint32_t& HudOperand() { return At<uint32_t>(kBuild.hudFlagOperand); }
constexpr uintptr_t kPlayerCamera = kBuild.playerCamera;
constexpr uintptr_t kCameraUpdate = kBuild.cameraUpdate;
constexpr uintptr_t kLookAt = kBuild.lookAt;

// The lowest and highest address of the build, which the host-memory section must cover.
constexpr uint32_t kBuildAddresses[] = {
    kBuild.device,       kBuild.window,       kBuild.frameTime,  kBuild.cursorFlag,
    kBuild.cameraUpdate, kBuild.playerCamera, kBuild.fovUnits,   kBuild.lookAt,
    kBuild.gameState,    kBuild.playerCar,    kBuild.gameSpeed,  kBuild.lodOverrideA,
    kBuild.lodOverrideB, kBuild.rainForced,   kBuild.steerAngle, kBuild.hudFlagOperand};
constexpr uint32_t kLowestAddress = *std::min_element(std::begin(kBuildAddresses), std::end(kBuildAddresses));
constexpr uint32_t kHighestAddress = *std::max_element(std::begin(kBuildAddresses), std::end(kBuildAddresses));
// The game's own HUD flag and car object, inside the low memory so a 32-bit operand reaches them.
constexpr uintptr_t kOwnHudFlag = 0x880000;
constexpr uintptr_t kCar = 0x881000;

// ---------------------------------------------------------------------------------------------
// Small row-vector matrix helpers (p' = p * M), the host's conventions: +Z up, camera X right,
// Y down, Z forward.
struct Mat {
    float m[4][4];
};

Mat Identity() {
    Mat r{};
    for (int i = 0; i < 4; ++i) r.m[i][i] = 1;
    return r;
}

void Cross(const float a[3], const float b[3], float out[3]) {
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

void Normalize(float v[3]) {
    float l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (l > 0)
        for (int i = 0; i < 3; ++i) v[i] /= l;
}

// View matrix of a camera at `eye` looking at `target` with world up `up`.
void BuildLookAt(float* out, const float* eye, const float* target, const float* up) {
    float f[3] = {target[0] - eye[0], target[1] - eye[1], target[2] - eye[2]};
    Normalize(f);
    float r[3];
    Cross(f, up, r);
    Normalize(r);
    float d[3];
    Cross(f, r, d);
    const float* axes[3] = {r, d, f};
    Mat v = Identity();
    for (int c = 0; c < 3; ++c) {
        for (int k = 0; k < 3; ++k) v.m[k][c] = axes[c][k];
        v.m[3][c] = -(eye[0] * axes[c][0] + eye[1] * axes[c][1] + eye[2] * axes[c][2]);
    }
    std::memcpy(out, &v, 64);
}

// The host's look-at builder, reached through a thunk at its fixed address.
void HostLookAt(float* out, const float* eye, const float* target, const float* up) {
    BuildLookAt(out, eye, target, up);
}

// The host's camera-update function: by the time it returns, the matrix it was given is the view
// that gets rendered. It only counts its calls, which lets the scenario see it still runs.
int cameraUpdateCalls = 0;
void* HostCameraUpdate(void* camera, float* view, float value) {
    (void)view;
    (void)value;
    ++cameraUpdateCalls;
    return camera;
}

#if defined(__i386__)
// ---------------------------------------------------------------------------------------------
// The 32-bit host's code shapes. The camera-update function is a member function (this in ecx,
// the view and the value on the stack, callee pops 8 bytes) whose body begins with a frame
// prologue a compiler emits, so the plug-in relocates real instructions into its trampoline.
// The game calls it through a stub that measures the stack pointer around the call: a detour
// with the wrong clean-up shows as a non-zero difference instead of a corrupt caller frame.

// Called by the machine code below with cdecl (this, view, value); the stack it gets is only
// 4-byte aligned, as in the host.
__attribute__((force_align_arg_pointer)) void* HostCameraUpdateBody(void* camera, float* view, float value) {
    return HostCameraUpdate(camera, view, value);
}

void WriteCameraUpdate(uintptr_t at) {
    uint8_t code[] = {
        0x55,                    // push ebp
        0x8B, 0xEC,              // mov ebp, esp
        0x83, 0xEC, 0x08,        // sub esp, 8
        0x56,                    // push esi
        0x8B, 0xF1,              // mov esi, ecx
        0xFF, 0x75, 0x0C,        // push dword [ebp+0Ch]   value
        0xFF, 0x75, 0x08,        // push dword [ebp+8]     view
        0x56,                    // push esi               this
        0xB8, 0,    0,    0, 0,  // mov eax, HostCameraUpdateBody
        0xFF, 0xD0,              // call eax
        0x83, 0xC4, 0x0C,        // add esp, 0Ch
        0x5E,                    // pop esi
        0x8B, 0xE5,              // mov esp, ebp
        0x5D,                    // pop ebp
        0xC2, 0x08, 0x00,        // ret 8
    };
    const uint32_t body = uint32_t(reinterpret_cast<uintptr_t>(&HostCameraUpdateBody));
    std::memcpy(code + 17, &body, 4);
    std::memcpy(reinterpret_cast<void*>(at), code, sizeof code);
    FlushInstructionCache(GetCurrentProcess(), reinterpret_cast<void*>(at), sizeof code);
}

// mov eax, imm32; jmp eax: the look-at builder is a plain cdecl function.
void WriteThunk(uintptr_t at, const void* to) {
    uint8_t* p = reinterpret_cast<uint8_t*>(at);
    p[0] = 0xB8;
    const uint32_t target = uint32_t(reinterpret_cast<uintptr_t>(to));
    std::memcpy(p + 1, &target, 4);
    p[5] = 0xFF;
    p[6] = 0xE0;
    FlushInstructionCache(GetCurrentProcess(), p, 7);
}

int unbalancedCameraUpdates = 0;
int lastStackDifference = 0;

void CallCameraUpdate(void* camera, float* view, float value) {
    uint32_t valueBits;
    std::memcpy(&valueBits, &value, 4);
    void* fn = reinterpret_cast<void*>(kCameraUpdate);
    int difference;
    void* result;
    asm volatile(
        "mov %%esp, %%edi\n\t"
        "push %[value]\n\t"
        "push %[view]\n\t"
        "call *%[fn]\n\t"
        "mov %%esp, %%edx\n\t"
        "sub %%edi, %%edx\n\t"
        "mov %%edi, %%esp\n\t"
        : "=a"(result), "=d"(difference), "+c"(camera)
        : [value] "r"(valueBits), [view] "r"(view), [fn] "r"(fn)
        : "edi", "memory", "cc");
    (void)result;
    if (difference != 0) {
        ++unbalancedCameraUpdates;
        lastStackDifference = difference;
    }
}
#else
// mov rax, imm64; jmp rax: a thunk at a fixed address that the plug-in can hook.
void WriteThunk(uintptr_t at, const void* to) {
    uint8_t* p = reinterpret_cast<uint8_t*>(at);
    p[0] = 0x48;
    p[1] = 0xB8;
    uint64_t target = reinterpret_cast<uint64_t>(to);
    std::memcpy(p + 2, &target, 8);
    p[10] = 0xFF;
    p[11] = 0xE0;
    FlushInstructionCache(GetCurrentProcess(), p, 12);
}

void WriteCameraUpdate(uintptr_t at) { WriteThunk(at, reinterpret_cast<const void*>(&HostCameraUpdate)); }

void CallCameraUpdate(void* camera, float* view, float value) {
    using UpdateFn = void* (*)(void*, float*, float);
    reinterpret_cast<UpdateFn>(kCameraUpdate)(camera, view, value);
}
#endif

// Claims to be the supported build: the plug-in reads the entry point from our PE header.
void PatchEntryPoint(uint32_t entryPoint) {
    auto* base = reinterpret_cast<uint8_t*>(GetModuleHandleW(nullptr));
    uint32_t peOffset;
    std::memcpy(&peOffset, base + 0x3C, 4);
    DWORD old;
    VirtualProtect(base, 0x1000, PAGE_READWRITE, &old);
    std::memcpy(base + peOffset + 0x28, &entryPoint, 4);
    VirtualProtect(base, 0x1000, old, &old);
}

// ---------------------------------------------------------------------------------------------
// Checks and results.
int passed = 0, failed = 0;
void Check(bool ok, const char* name, std::string detail = {}) {
    (ok ? passed : failed)++;
    for (size_t at = detail.find('\n'); at != std::string::npos; at = detail.find('\n', at))
        detail.replace(at, 1, "\\n");
    std::printf("%s %s%s%s\n", ok ? "PASS" : "FAIL", name, detail.empty() ? "" : ": ", detail.c_str());
    std::fflush(stdout);
}

std::string Fmt(const char* format, ...) {
    char buffer[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return buffer;
}

// ---------------------------------------------------------------------------------------------
// Rendering.
struct Vertex {
    float x, y, z;
    D3DCOLOR color;
};
struct ScreenVertex {
    float x, y, z, rhw;
    D3DCOLOR color;
};

D3DPRESENT_PARAMETERS presentParams{};
Mat gameView;      // the view the game computed this frame, before the camera update
Mat renderedView;  // the view it rendered with, after the camera update
int frameNumber = 0;
int nonFiniteFrames = 0;  // frames whose view or field of view came back unusable

void AddBox(std::vector<Vertex>& v, float cx, float cy, float cz, float s, D3DCOLOR c) {
    const float x0 = cx - s, x1 = cx + s, y0 = cy - s, y1 = cy + s, z0 = cz - s, z1 = cz + s;
    const float p[8][3] = {{x0, y0, z0}, {x1, y0, z0}, {x1, y1, z0}, {x0, y1, z0},
                           {x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}};
    const int f[6][4] = {{0, 1, 2, 3}, {4, 5, 6, 7}, {0, 1, 5, 4}, {2, 3, 7, 6}, {1, 2, 6, 5}, {0, 3, 7, 4}};
    for (int i = 0; i < 6; ++i) {
        const int tri[6] = {f[i][0], f[i][1], f[i][2], f[i][0], f[i][2], f[i][3]};
        const D3DCOLOR shade = (c & 0xFF000000) | (((c >> 16 & 0xFF) * (6 + i) / 11) << 16) |
                               (((c >> 8 & 0xFF) * (6 + i) / 11) << 8) | ((c & 0xFF) * (6 + i) / 11);
        for (int k : tri) v.push_back({p[k][0], p[k][1], p[k][2], shade});
    }
}

Mat Multiply(const Mat& a, const Mat& b) {
    Mat r{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            for (int k = 0; k < 4; ++k) r.m[i][j] += a.m[i][k] * b.m[k][j];
    return r;
}

// How the game hands its projection to the device: set as the projection transform, as the
// fixed-function pipeline takes it, or folded into the view with the projection left the
// identity, as a game that projects in its own shaders leaves the device.
enum class ProjectionOnDevice { Set, FoldedIntoView };
ProjectionOnDevice projectionOnDevice = ProjectionOnDevice::Set;
// The game's projection spans this times the field of view it keeps in its camera (1: exactly
// that field of view), as a game that widens its picture for the screen's shape would.
float projectionWidening = 1.0f;
// How the game reads its field of view: as the picture's vertical angle, or (scene-path-horizontal)
// as its horizontal one.
bool fovIsHorizontal = false;

// 1 over the tangent of half the picture's vertical angle for the host's field of view by the
// game's rule.
float VerticalScale() {
    const float fovDegrees = FovUnits() * 360.0f / 65535.0f * projectionWidening;
    const float aspect = float(presentParams.BackBufferWidth) / float(presentParams.BackBufferHeight);
    return 1.0f / (std::tan(fovDegrees * 3.14159265f / 360.0f) / (fovIsHorizontal ? aspect : 1.0f));
}

// The projection the game renders with this frame: from the host's field of view by the game's
// rule and the back buffer's aspect; camera Y points down, so it is flipped.
Mat GameProjection() {
    const float h = VerticalScale();
    const float aspect = float(presentParams.BackBufferWidth) / float(presentParams.BackBufferHeight);
    const float zn = 0.1f, zf = 500.0f;
    Mat proj{};
    proj.m[0][0] = h / aspect;
    proj.m[1][1] = -h;
    proj.m[2][2] = zf / (zf - zn);
    proj.m[2][3] = 1;
    proj.m[3][2] = -zn * zf / (zf - zn);
    return proj;
}

// World points the game marks in its own picture (a square ring about each), projected with its
// own matrices: where the plug-in's drawing of the same points must land.
struct WorldPoint {
    float x, y, z;
};
std::vector<WorldPoint> ownMarkers;
constexpr D3DCOLOR kOwnMarkerColour = D3DCOLOR_XRGB(0, 0, 255);

// The viewport position of a world point (pixel centres at whole numbers, as Direct3D 9 has
// them); false behind the camera.
bool ProjectOwn(const WorldPoint& p, float* x, float* y) {
    const Mat vp = Multiply(renderedView, GameProjection());
    float c[4];
    for (int j = 0; j < 4; ++j) c[j] = p.x * vp.m[0][j] + p.y * vp.m[1][j] + p.z * vp.m[2][j] + vp.m[3][j];
    if (c[3] <= 0.1f) return false;
    *x = (c[0] / c[3] * 0.5f + 0.5f) * float(presentParams.BackBufferWidth);
    *y = (0.5f - c[1] / c[3] * 0.5f) * float(presentParams.BackBufferHeight);
    return true;
}

void DrawOwnMarkers(IDirect3DDevice9* d) {
    if (ownMarkers.empty()) return;
    d->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
    std::vector<ScreenVertex> quads;
    const auto rect = [&](float x0, float y0, float x1, float y1) {
        const ScreenVertex v[6] = {{x0, y0, 0, 1, kOwnMarkerColour}, {x1, y0, 0, 1, kOwnMarkerColour},
                                   {x1, y1, 0, 1, kOwnMarkerColour}, {x0, y0, 0, 1, kOwnMarkerColour},
                                   {x1, y1, 0, 1, kOwnMarkerColour}, {x0, y1, 0, 1, kOwnMarkerColour}};
        quads.insert(quads.end(), v, v + 6);
    };
    for (const WorldPoint& p : ownMarkers) {
        float x, y;
        if (!ProjectOwn(p, &x, &y)) continue;
        // A ring 18 pixels across and 2 wide, its centre on the point: pixel centres from x - 9
        // to x + 9, half a pixel out from them on each side.
        const float o = 9.5f, i = 7.5f;
        rect(x - o, y - o, x + o, y - i);
        rect(x - o, y + i, x + o, y + o);
        rect(x - o, y - i, x - i, y + i);
        rect(x + i, y - i, x + o, y + i);
    }
    d->DrawPrimitiveUP(D3DPT_TRIANGLELIST, UINT(quads.size() / 3), quads.data(), sizeof(ScreenVertex));
}

void RenderScene() {
    IDirect3DDevice9* d = Device();
    d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, D3DCOLOR_XRGB(90, 140, 200), 1.0f, 0);
    d->BeginScene();
    d->SetRenderState(D3DRS_LIGHTING, FALSE);
    d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    d->SetRenderState(D3DRS_ZENABLE, TRUE);
    d->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);

    const Mat proj = GameProjection();
    Mat world = Identity();
    d->SetTransform(D3DTS_WORLD, reinterpret_cast<D3DMATRIX*>(&world));
    if (projectionOnDevice == ProjectionOnDevice::Set) {
        d->SetTransform(D3DTS_VIEW, reinterpret_cast<D3DMATRIX*>(&renderedView));
        d->SetTransform(D3DTS_PROJECTION, reinterpret_cast<D3DMATRIX*>(const_cast<Mat*>(&proj)));
    } else {
        Mat folded = Multiply(renderedView, proj);
        Mat identity = Identity();
        d->SetTransform(D3DTS_VIEW, reinterpret_cast<D3DMATRIX*>(&folded));
        d->SetTransform(D3DTS_PROJECTION, reinterpret_cast<D3DMATRIX*>(&identity));
    }

    std::vector<Vertex> tris;
    const float g = 60;
    tris.push_back({-g, -g, 0, D3DCOLOR_XRGB(60, 110, 60)});
    tris.push_back({g, -g, 0, D3DCOLOR_XRGB(60, 110, 60)});
    tris.push_back({g, g, 0, D3DCOLOR_XRGB(70, 130, 70)});
    tris.push_back({-g, -g, 0, D3DCOLOR_XRGB(60, 110, 60)});
    tris.push_back({g, g, 0, D3DCOLOR_XRGB(70, 130, 70)});
    tris.push_back({-g, g, 0, D3DCOLOR_XRGB(70, 130, 70)});
    for (int i = -2; i <= 2; ++i) AddBox(tris, 20, i * 8.0f, 1.5f, 1.5f, D3DCOLOR_XRGB(230, 200, 60));
    const float* carPos = reinterpret_cast<const float*>(PlayerCar() + kBuild.carPositionOffset);
    AddBox(tris, carPos[0], carPos[1], carPos[2] + 0.5f, 0.6f, D3DCOLOR_XRGB(220, 40, 40));
    d->DrawPrimitiveUP(D3DPT_TRIANGLELIST, UINT(tris.size() / 3), tris.data(), sizeof(Vertex));
    DrawOwnMarkers(d);

    // The HUD: a bar at the top left, drawn only while the flag the operand points at is set.
    if (*reinterpret_cast<volatile uint8_t*>(uintptr_t{HudOperand()}) != 0) {
        d->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
        const D3DCOLOR c = D3DCOLOR_XRGB(255, 0, 255);
        ScreenVertex hud[6] = {{10, 10, 0, 1, c}, {210, 10, 0, 1, c}, {210, 40, 0, 1, c},
                               {10, 10, 0, 1, c}, {210, 40, 0, 1, c}, {10, 40, 0, 1, c}};
        d->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, hud, sizeof(ScreenVertex));
    }
    d->EndScene();
}

// The game's own camera: circles the yellow boxes, high and a little behind.
void ComputeGameView() {
    const float a = frameNumber * 0.002f;
    const float eye[4] = {-10.0f * std::cos(a), -10.0f * std::sin(a), 6.0f, 0};
    const float target[4] = {20, 0, 0, 0};
    const float up[4] = {0, 0, 1, 0};
    BuildLookAt(&gameView.m[0][0], eye, target, up);
}

// The player car drives slowly along +Y, unless a scenario has parked it.
bool carParked = false;
float parkedAt[3] = {};
float CarDriveY(int frame) { return -6 + 0.01f * float(frame % 1200); }
void MoveCar() {
    float* rows = reinterpret_cast<float*>(PlayerCar() + kBuild.carRowsOffset);
    const float r[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
    std::memcpy(rows, r, sizeof r);
    float* pos = reinterpret_cast<float*>(PlayerCar() + kBuild.carPositionOffset);
    if (carParked) {
        std::memcpy(pos, parkedAt, sizeof parkedAt);
        return;
    }
    pos[0] = 8;
    pos[1] = CarDriveY(frameNumber);
    pos[2] = 0;
}

// One frame of the game up to EndScene: the car moves, the game computes its own camera and
// field of view, its camera-update function runs on the view, and the scene is drawn with it.
void DrawGameFrame() {
    MoveCar();
    FovUnits() = int16_t(60.0 / 360.0 * 65535.0);
    ComputeGameView();
    renderedView = gameView;
    CallCameraUpdate(reinterpret_cast<void*>(kPlayerCamera), &renderedView.m[0][0], 1.0f);
    bool finite = FovUnits() > 0;
    for (const auto& row : renderedView.m)
        for (float v : row) finite = finite && std::isfinite(v);
    nonFiniteFrames += !finite;
    RenderScene();
}

// A picture of the back buffer (Capture, below).
struct Shot {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;  // 0x00RRGGBB
    uint32_t At(int x, int y) const { return pixels[size_t(y) * width + x]; }
};
Shot Capture();

// One frame of the game, its messages to its Present, the back buffer captured before Present
// when asked; returns how long that took, in ms (the stand-in's own pause after it left out).
double GameFrame(Shot* shot = nullptr) {
    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    DrawGameFrame();
    if (shot) *shot = Capture();
    Device()->Present(nullptr, nullptr, nullptr, nullptr);
    ++frameNumber;
    QueryPerformanceCounter(&end);
    Sleep(5);
    return 1000.0 * double(end.QuadPart - start.QuadPart) / double(frequency.QuadPart);
}

void Frames(int count) {
    for (int i = 0; i < count; ++i) GameFrame();
}

// ---------------------------------------------------------------------------------------------
// Back-buffer capture: the pixels of the last presented frame, and a PNG of them.
Shot Capture() {
    Shot shot;
    IDirect3DDevice9* d = Device();
    IDirect3DSurface9* back = nullptr;
    IDirect3DSurface9* copy = nullptr;
    if (FAILED(d->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back))) return shot;
    D3DSURFACE_DESC desc;
    back->GetDesc(&desc);
    if (SUCCEEDED(
            d->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, &copy, nullptr)) &&
        SUCCEEDED(d->GetRenderTargetData(back, copy))) {
        D3DLOCKED_RECT locked;
        if (SUCCEEDED(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
            shot.width = int(desc.Width);
            shot.height = int(desc.Height);
            shot.pixels.resize(size_t(shot.width) * shot.height);
            for (int y = 0; y < shot.height; ++y)
                std::memcpy(&shot.pixels[size_t(y) * shot.width],
                            static_cast<uint8_t*>(locked.pBits) + size_t(y) * locked.Pitch, size_t(shot.width) * 4);
            for (auto& p : shot.pixels) p &= 0xFFFFFF;
            copy->UnlockRect();
        }
    }
    if (copy) copy->Release();
    back->Release();
    return shot;
}

// A frame drawn and captured before Present, so the back buffer still holds it.
Shot DrawAndCapture() {
    DrawGameFrame();
    Shot shot = Capture();
    Device()->Present(nullptr, nullptr, nullptr, nullptr);
    ++frameNumber;
    return shot;
}

uint32_t Crc(const uint8_t* data, size_t n, uint32_t crc = 0) {
    crc = ~crc;
    for (size_t i = 0; i < n; ++i) {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

// An uncompressed PNG (stored deflate blocks): enough for a look at a frame.
void SavePng(const Shot& shot, const std::string& path) {
    if (shot.pixels.empty() || path.empty()) return;
    std::vector<uint8_t> raw;
    for (int y = 0; y < shot.height; ++y) {
        raw.push_back(0);
        for (int x = 0; x < shot.width; ++x) {
            uint32_t p = shot.At(x, y);
            raw.push_back(uint8_t(p >> 16));
            raw.push_back(uint8_t(p >> 8));
            raw.push_back(uint8_t(p));
        }
    }
    std::vector<uint8_t> z = {0x78, 0x01};
    for (size_t off = 0; off < raw.size(); off += 65535) {
        const size_t n = std::min<size_t>(65535, raw.size() - off);
        z.push_back(off + n == raw.size() ? 1 : 0);
        z.push_back(uint8_t(n));
        z.push_back(uint8_t(n >> 8));
        z.push_back(uint8_t(~n));
        z.push_back(uint8_t(~n >> 8));
        z.insert(z.end(), raw.begin() + off, raw.begin() + off + n);
    }
    uint32_t a = 1, b = 0;
    for (uint8_t c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    const uint32_t adler = (b << 16) | a;
    for (int s = 24; s >= 0; s -= 8) z.push_back(uint8_t(adler >> s));

    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return;
    auto chunk = [&](const char* type, const std::vector<uint8_t>& data) {
        uint8_t len[4] = {uint8_t(data.size() >> 24), uint8_t(data.size() >> 16), uint8_t(data.size() >> 8),
                          uint8_t(data.size())};
        std::fwrite(len, 1, 4, f);
        std::vector<uint8_t> body(type, type + 4);
        body.insert(body.end(), data.begin(), data.end());
        std::fwrite(body.data(), 1, body.size(), f);
        const uint32_t crc = Crc(body.data(), body.size());
        uint8_t c[4] = {uint8_t(crc >> 24), uint8_t(crc >> 16), uint8_t(crc >> 8), uint8_t(crc)};
        std::fwrite(c, 1, 4, f);
    };
    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', 13, 10, 26, 10};
    std::fwrite(signature, 1, 8, f);
    std::vector<uint8_t> ihdr = {uint8_t(shot.width >> 24),
                                 uint8_t(shot.width >> 16),
                                 uint8_t(shot.width >> 8),
                                 uint8_t(shot.width),
                                 uint8_t(shot.height >> 24),
                                 uint8_t(shot.height >> 16),
                                 uint8_t(shot.height >> 8),
                                 uint8_t(shot.height),
                                 8,
                                 2,
                                 0,
                                 0,
                                 0};
    chunk("IHDR", ihdr);
    chunk("IDAT", z);
    chunk("IEND", {});
    std::fclose(f);
}

// Colours match within a few levels a channel: software rasterisers round differently.
bool Near(uint32_t a, uint32_t b) {
    for (int shift = 0; shift < 24; shift += 8)
        if (std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)) > 6) return false;
    return true;
}

int CountPixels(const Shot& shot, uint32_t rgb, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1 && y < shot.height; ++y)
        for (int x = x0; x < x1 && x < shot.width; ++x) n += Near(shot.At(x, y), rgb);
    return n;
}

// ---------------------------------------------------------------------------------------------
LRESULT CALLBACK GameWndProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (m == WM_CLOSE) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(w, m, wp, lp);
}

// The device the game has made but not yet stored at its fixed address (see RecordingSleep).
IDirect3DDevice9* createdDevice = nullptr;
// The game window's outer size; tall enough for the TRACKS tab (every fixed click assumes it).
int gameWindowWidth = 800, gameWindowHeight = 720;

bool CreateGame() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = GameWndProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"StandInGame";
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    RegisterClassW(&wc);
    HWND w = CreateWindowW(L"StandInGame", L"Stand-in game", WS_OVERLAPPEDWINDOW, 0, 0, gameWindowWidth,
                           gameWindowHeight, nullptr, nullptr, wc.hInstance, nullptr);
    if (!w) return false;
    ShowWindow(w, SW_SHOW);
    IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
    if (!d3d) return false;
    RECT client;
    GetClientRect(w, &client);
    presentParams.Windowed = TRUE;
    presentParams.SwapEffect = D3DSWAPEFFECT_DISCARD;
    presentParams.hDeviceWindow = w;
    presentParams.BackBufferFormat = D3DFMT_X8R8G8B8;
    presentParams.BackBufferWidth = UINT(client.right - client.left);
    presentParams.BackBufferHeight = UINT(client.bottom - client.top);
    presentParams.EnableAutoDepthStencil = TRUE;
    presentParams.AutoDepthStencilFormat = D3DFMT_D24S8;
    IDirect3DDevice9* device = nullptr;
    if (FAILED(d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, w, D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                                 &presentParams, &device)))
        return false;
    GameWindow() = w;
    createdDevice = device;
    return true;
}

// A left click at a client position, as the window receives it.
void Click(int x, int y) {
    const LPARAM at = MAKELPARAM(x, y);
    SendMessageW(GameWindow(), WM_MOUSEMOVE, 0, at);
    Frames(2);
    SendMessageW(GameWindow(), WM_LBUTTONDOWN, MK_LBUTTON, at);
    Frames(2);
    SendMessageW(GameWindow(), WM_LBUTTONUP, 0, at);
    Frames(2);
}

void Key(UINT vk, int holdFrames = 1) {
    SendMessageW(GameWindow(), WM_KEYDOWN, vk, 1);
    Frames(holdFrames);
    SendMessageW(GameWindow(), WM_KEYUP, vk, 0xC0000001);
    Frames(1);
}

constexpr const char* kIniPath = ".\\scripts\\HalvexPexaro.ini";

// A HOTKEYS value as the file holds it, its trailing comment included.
std::string HotkeyText(const char* key) {
    char text[256] = {};
    GetPrivateProfileStringA("HOTKEYS", key, "", text, sizeof text, kIniPath);
    return text;
}

// The line of a HOTKEYS key in the settings file as it stands on disk ("" when there is none).
std::string IniLine(const char* key) {
    std::string text;
    if (FILE* f = std::fopen(kIniPath, "rb")) {
        char buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, n);
        std::fclose(f);
    }
    const std::string start = std::string(key) + "=";
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.compare(0, start.size(), start) == 0) return line;
        at = end + 1;
    }
    return "";
}

// The key of an action in the settings file, read with the plug-in's own key-name table.
int Binding(const char* key) {
    std::string text = HotkeyText(key);
    text = text.substr(0, text.find(';'));
    while (!text.empty() && text.back() == ' ') text.pop_back();
    if (!text.empty() && text[0] >= '0' && text[0] <= '9') return int(std::strtol(text.c_str(), nullptr, 0));
    return pexaro::KeyCodeOf(text).value_or(0);
}

std::string shotsFolder;
std::string ShotPath(const char* name) { return shotsFolder.empty() ? "" : shotsFolder + "\\" + name + ".png"; }

bool IsJump(const uint8_t* code) { return code[0] == 0xE9 || (code[0] == 0xFF && code[1] == 0x25); }

Mat InverseRigid(const Mat& v) {
    Mat r = Identity();
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) r.m[i][j] = v.m[j][i];
    for (int j = 0; j < 3; ++j) r.m[3][j] = -(v.m[3][0] * r.m[0][j] + v.m[3][1] * r.m[1][j] + v.m[3][2] * r.m[2][j]);
    return r;
}

float MaxDiff(const Mat& a, const Mat& b) {
    float d = 0;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) d = std::max(d, std::fabs(a.m[i][j] - b.m[i][j]));
    return d;
}

std::vector<uint8_t> ReadFileBytes(const char* path) {
    std::vector<uint8_t> bytes;
    if (FILE* f = std::fopen(path, "rb")) {
        uint8_t buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;)
            bytes.insert(bytes.end(), buffer, buffer + n);
        std::fclose(f);
    }
    return bytes;
}

std::vector<std::string> ListTracksFolder() {
    std::vector<std::string> names;
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA("scripts\\Pexaro\\Tracks\\*", &data);
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
        // Files only: the autosave keeps its own folder in there.
        if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.emplace_back(data.cFileName);
    } while (FindNextFileA(find, &data));
    FindClose(find);
    return names;
}

// The wide names in the Tracks folder, exactly as the file system holds them.
std::vector<std::wstring> ListTracksFolderW() {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(L"scripts\\Pexaro\\Tracks\\*", &data);
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
        // Files only: the autosave keeps its own folder in there.
        if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.emplace_back(data.cFileName);
    } while (FindNextFileW(find, &data));
    FindClose(find);
    return names;
}

std::vector<uint8_t> ReadFileBytesW(const wchar_t* path) {
    std::vector<uint8_t> bytes;
    if (FILE* f = _wfopen(path, L"rb")) {
        uint8_t buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;)
            bytes.insert(bytes.end(), buffer, buffer + n);
        std::fclose(f);
    }
    return bytes;
}

// ---------------------------------------------------------------------------------------------
// The start-up worker's sleeps. The plug-in's import of Sleep is pointed at RecordingSleep, so
// every sleep of a thread other than the game's is recorded with what the game had done by
// then. The device is stored inside one of those sleeps, as a game storing it at any moment
// while the worker waits would. What the worker promises is then measured in its own polls,
// not in wall-clock time, which a loaded machine stretches at will.
struct SleepCall {
    DWORD ms;
    bool hooked;  // EndScene was already detoured when the sleep began
};
constexpr int kMaxSleeps = 256;
SleepCall workerSleeps[kMaxSleeps];
volatile LONG workerSleepCount = 0;
volatile LONG deviceStoredInSleep = -1;  // index of the sleep during which the device was stored
DWORD gameThreadId = 0;
using SleepFn = VOID(WINAPI*)(DWORD);
SleepFn realSleep = nullptr;

bool IsJump(const uint8_t* code);

VOID WINAPI RecordingSleep(DWORD ms) {
    if (GetCurrentThreadId() != gameThreadId) {
        const LONG n = workerSleepCount;
        if (n < kMaxSleeps) {
            IDirect3DDevice9* stored = Device();
            workerSleeps[n] = {ms, stored && IsJump((*reinterpret_cast<uint8_t***>(stored))[42])};
            if (!stored && createdDevice) {
                InterlockedExchangePointer(reinterpret_cast<PVOID volatile*>(&Device()), createdDevice);
                InterlockedExchange(&deviceStoredInSleep, n);
            }
            InterlockedExchange(&workerSleepCount, n + 1);
        }
    }
    realSleep(ms);
}

// Points `module`'s import of `dll`!`function` at `replacement`; the old target in `original`.
bool PatchImport(HMODULE module, const char* dll, const char* function, void* replacement, void** original) {
    auto* base = reinterpret_cast<uint8_t*>(module);
    const auto* nt =
        reinterpret_cast<const IMAGE_NT_HEADERS*>(base + reinterpret_cast<IMAGE_DOS_HEADER*>(base)->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (!imports.VirtualAddress) return false;
    for (auto* d = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress); d->Name; ++d) {
        if (_stricmp(reinterpret_cast<const char*>(base + d->Name), dll) != 0) continue;
        auto* names =
            reinterpret_cast<IMAGE_THUNK_DATA*>(base + (d->OriginalFirstThunk ? d->OriginalFirstThunk : d->FirstThunk));
        auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->FirstThunk);
        for (; names->u1.AddressOfData; ++names, ++slots) {
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
            const auto* byName = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
            if (std::strcmp(reinterpret_cast<const char*>(byName->Name), function) != 0) continue;
            DWORD old;
            VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, PAGE_READWRITE, &old);
            *original = reinterpret_cast<void*>(slots->u1.Function);
            slots->u1.Function = reinterpret_cast<ULONG_PTR>(replacement);
            VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, old, &old);
            return true;
        }
    }
    return false;
}

// Pumps the window's messages without drawing: there is no device at its address yet.
void WaitWithoutFrames(DWORD ms) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    Sleep(ms);
}

// ---------------------------------------------------------------------------------------------
// Scenarios.

// The message box of an unsupported build blocks its thread: a watcher answers it.
std::string boxText, boxCaption;
HANDLE watcherReady = nullptr;
DWORD WINAPI AnswerMessageBox(LPVOID) {
    SetEvent(watcherReady);
    // Patient enough for an emulated machine, where the first window of a process can take
    // tens of seconds; the box is answered as soon as it appears.
    for (int i = 0; i < 2400; ++i) {
        HWND box = FindWindowA("#32770", pexaro::kToolTitle);
        if (box) {
            char text[512] = {};
            GetDlgItemTextA(box, 0xFFFF, text, sizeof text);
            boxText = text;
            boxCaption = pexaro::kToolTitle;
            PostMessageA(box, WM_COMMAND, IDOK, 0);
            return 0;
        }
        Sleep(50);
    }
    return 1;
}

void UnsupportedBuild() {
    PatchEntryPoint(kBuild.entryPoint + 1);
    // The message box runs inside the loader lock, so the watcher must be past its own thread
    // start-up before the load begins.
    watcherReady = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE watcher = CreateThread(nullptr, 0, AnswerMessageBox, nullptr, 0, nullptr);
    WaitForSingleObject(watcherReady, 10000);
    HMODULE plugin = LoadLibraryW(L"scripts\\HalvexPexaro.asi");
    WaitForSingleObject(watcher, 125000);
    Check(plugin == nullptr, "unsupported build: the loader is refused");
    Check(boxCaption == pexaro::kToolTitle, "unsupported build: the message box is shown", boxCaption);
    Check(boxText == "This .exe is not supported.\nPlease use v1.2 NTSC korvid.exe (4,57 MB (4.800.512 bytes)).",
          "unsupported build: the message text", boxText);
}

// Loads the plug-in into a game claiming the supported build, creates the device and lets the
// worker find it. False when the session cannot go on.
bool StartGame() {
    PatchEntryPoint(kBuild.entryPoint);
    std::memset(reinterpret_cast<void*>(kPlayerCamera), 0, 64);
    At<uint8_t>(kOwnHudFlag) = 1;
    HudOperand() = uint32_t(kOwnHudFlag);
    PlayerCar() = reinterpret_cast<uint8_t*>(kCar);
    GameState() = kBuild.statePlayerCar;
    GameSpeed() = 1.0f;
    LodA() = -1;
    Rain() = 0;
    CursorFlag() = 1;
    FrameTime() = 1.0f / 60.0f;
    WriteCameraUpdate(kCameraUpdate);
    WriteThunk(kLookAt, reinterpret_cast<const void*>(&HostLookAt));

    gameThreadId = GetCurrentThreadId();
    HMODULE plugin = LoadLibraryW(L"scripts\\HalvexPexaro.asi");
    Check(plugin != nullptr, "supported build: the plug-in stays loaded");
    if (!plugin) return false;
    // The worker may already be in its first sleep; it is recorded from the next one on.
    void* original = nullptr;
    const bool patched =
        PatchImport(plugin, "kernel32.dll", "Sleep", reinterpret_cast<void*>(&RecordingSleep), &original);
    realSleep = reinterpret_cast<SleepFn>(original);
    Check(patched, "the plug-in's sleeps can be recorded");
    if (!patched) return false;
    if (!CreateGame()) {
        Check(false, "the stand-in creates its Direct3D 9 device");
        return false;
    }
    auto** vtable = *reinterpret_cast<uint8_t***>(createdDevice);

    // The time limits here only end a run that would otherwise hang; nothing is measured by them.
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < 30000 && !*reinterpret_cast<IDirect3DDevice9* volatile*>(&Device()))
        WaitWithoutFrames(5);
    while (GetTickCount() - start < 60000 && !IsJump(vtable[42])) GameFrame();
    Check(IsJump(vtable[42]) && IsJump(vtable[16]), "EndScene and Reset are detoured");
    Frames(5);
    const LONG stored = deviceStoredInSleep, sleeps = workerSleepCount;
    bool everySecond = sleeps > 0, hookedWhileWaiting = false;
    std::string record;
    for (LONG i = 0; i < sleeps && i < kMaxSleeps; ++i) {
        everySecond = everySecond && workerSleeps[i].ms == 1000;
        hookedWhileWaiting = hookedWhileWaiting || workerSleeps[i].hooked;
        record += Fmt("%s%lu%s", i ? " " : "", workerSleeps[i].ms, i == stored ? "*" : "");
    }
    Check(everySecond, "the worker polls for the device once a second", record + " ms (* device stored)");
    // The poll before the sleep the device was stored in saw nothing; the next one sees it, and
    // the hooks follow its one sleep: one to two seconds after the store, whenever it happens.
    Check(stored >= 0 && sleeps == stored + 2 && !hookedWhileWaiting,
          "hooks follow the device after exactly one more poll and its sleep", record);
    return IsJump(vtable[42]);
}

// A tab's button, from the overlay's own layout: the main window opens where Dear ImGui puts a
// new window (60, 60), with the style's default padding (8), at UI scale 1.
constexpr POINT TabButton(pexaro::OverlayTab tab) {
    const pexaro::TabButtonPoint centre = pexaro::TabButtonCentre(tab, 60.0f, 60.0f, 1.0f, 8.0f);
    return {static_cast<LONG>(centre.x + 0.5f), static_cast<LONG>(centre.y + 0.5f)};
}
constexpr POINT kTracksTab = TabButton(pexaro::kTracksTab);
constexpr POINT kKeysTab = TabButton(pexaro::kKeysTab);
// The KEYS tab's REBIND button of "Toggle camera", its second row.
constexpr POINT kRebindToggleCamera = {677, 258};
constexpr UINT kF11 = 0x7A;

bool ToolCameraOn() { return FovUnits() == int16_t(45.0 / 360.0 * 65535.0); }

// ToggleCamera moved to F11 in the KEYS tab with real clicks and key presses; a bound key
// pressed while the tab waits for the new one fires nothing.
void RebindSession() {
    if (!StartGame()) return;
    Frames(5);
    const int pauseKey = Binding("PauseGame");
    Check(Binding("ToggleCamera") == 0x75 && pauseKey == 0x78, "rebind: the shipped file binds F6 and F9 by name",
          IniLine("ToggleCamera"));
    Key(UINT(Binding("ToggleUI")));
    Frames(2);
    Click(kKeysTab.x, kKeysTab.y);
    Click(kRebindToggleCamera.x, kRebindToggleCamera.y);
    Key(UINT(pauseKey));
    Frames(2);
    Check(GameSpeed() == 1.0f, "rebind: PauseGame's key pressed while waiting does not pause", Fmt("%g", GameSpeed()));
    Check(IniLine("ToggleCamera") == "ToggleCamera=F9 ; 0x78", "rebind: it becomes ToggleCamera's key in the file",
          IniLine("ToggleCamera"));
    SavePng(DrawAndCapture(), ShotPath("10-keys-tab-conflict"));

    Click(kRebindToggleCamera.x, kRebindToggleCamera.y);
    SavePng(DrawAndCapture(), ShotPath("11-keys-tab-waiting"));
    Key(kF11);
    Frames(2);
    Check(!ToolCameraOn(), "rebind: the new key pressed while waiting does not switch the camera on");
    Check(IniLine("ToggleCamera") == "ToggleCamera=F11 ; 0x7A", "rebind: the file now holds F11 with its code",
          IniLine("ToggleCamera"));
    Check(IniLine("ToggleHUD") == "ToggleHUD=F7             ; 0x76", "rebind: the other lines are as they were",
          IniLine("ToggleHUD"));
    SavePng(DrawAndCapture(), ShotPath("12-keys-tab-rebound"));
}

// After a restart the new key comes from the file; the old one does nothing.
void ReboundSession() {
    if (!StartGame()) return;
    Frames(5);
    Check(Binding("ToggleCamera") == int(kF11), "rebound: the file binds ToggleCamera to F11", IniLine("ToggleCamera"));
    Key(0x75);
    Frames(2);
    Check(!ToolCameraOn(), "rebound: F6 no longer switches the tool camera on");
    Key(kF11);
    Frames(2);
    Check(ToolCameraOn(), "rebound: F11 switches the tool camera on", Fmt("%d", FovUnits()));
    Key(kF11);
    Frames(2);
    Check(!ToolCameraOn(), "rebound: and off again");
}

void FullSession() {
    if (!StartGame()) return;
    Check(IsJump(reinterpret_cast<uint8_t*>(kCameraUpdate)), "the camera-update function is detoured");
    Frames(5);
    Check(reinterpret_cast<WNDPROC>(GetWindowLongPtrW(GameWindow(), GWLP_WNDPROC)) != &GameWndProc,
          "the game window's procedure is replaced");
    Check(GetFileAttributesA("scripts\\Pexaro\\Tracks") != INVALID_FILE_ATTRIBUTES, "the Tracks folder is created");
    Check(HudOperand() != kOwnHudFlag && *reinterpret_cast<uint8_t*>(uintptr_t{HudOperand()}) == 1,
          "the HUD operand points at the tool's flag, set");
    // The log a player would send: the build check and every hook with its status.
    std::string log;
    for (DWORD waited = GetTickCount(); GetTickCount() - waited < 3000; Sleep(50)) {
        const std::vector<uint8_t> bytes = ReadFileBytes("scripts\\Pexaro\\Pexaro.log");
        log.assign(bytes.begin(), bytes.end());
        if (log.find("start-up: done") != std::string::npos) break;
    }
    for (const char* line : {"host entry point 0x35BCC7, supported build", "start-up: hook Reset: ok\r\n",
                             "start-up: hook EndScene: ok\r\n", "start-up: hook camera update: ok\r\n",
                             "start-up: hooks enabled: ok\r\n", "start-up: HUD flag: ok\r\n", "start-up: done\r\n"}) {
        Check(log.find(line) != std::string::npos, "Pexaro.log holds the line", line);
    }
    // The first line names the version, so a log sent with a report says which release wrote it.
    Check(log.rfind(std::string(pexaro::kToolTitle) + ": host entry point", 0) == 0,
          "Pexaro.log starts with the tool's name and version", log.substr(0, log.find('\r')));
    const int callsBefore = cameraUpdateCalls;
    Frames(3);
    Check(cameraUpdateCalls == callsBefore + 3, "the game's own camera update still runs every frame");
#if defined(__i386__)
    Check(unbalancedCameraUpdates == 0, "the detoured camera update returns with the caller's stack as it was",
          Fmt("%d calls off by %d bytes", unbalancedCameraUpdates, lastStackDifference));
#endif
    Check(MaxDiff(renderedView, gameView) == 0, "camera off: the game's view passes unchanged");
    SavePng(DrawAndCapture(), ShotPath("01-game-camera"));

    // Tool camera on: the first switch-on puts the free camera at the game camera's position,
    // looking along +X, with the tool's 45 degrees.
    Key(UINT(Binding("ToggleCamera")));
    Frames(2);
    Check(FovUnits() == int16_t(45.0 / 360.0 * 65535.0), "camera on: the host field of view is 45 degrees",
          Fmt("%d", FovUnits()));
    const Mat gameWorld = InverseRigid(gameView);
    const Mat toolWorld = InverseRigid(renderedView);
    Check(std::fabs(toolWorld.m[3][0] - gameWorld.m[3][0]) < 0.2f &&
              std::fabs(toolWorld.m[3][1] - gameWorld.m[3][1]) < 0.2f &&
              std::fabs(toolWorld.m[3][2] - gameWorld.m[3][2]) < 0.2f,
          "camera on: the tool camera starts at the game camera's position",
          Fmt("%.2f %.2f %.2f vs %.2f %.2f %.2f", toolWorld.m[3][0], toolWorld.m[3][1], toolWorld.m[3][2],
              gameWorld.m[3][0], gameWorld.m[3][1], gameWorld.m[3][2]));
    Check(std::fabs(toolWorld.m[2][0] - 1) < 1e-3f, "camera on: the tool camera looks along +X",
          Fmt("%.3f %.3f %.3f", toolWorld.m[2][0], toolWorld.m[2][1], toolWorld.m[2][2]));
    SavePng(DrawAndCapture(), ShotPath("02-tool-camera"));

    // Held forward key: 10 units per second at 60 frames per second.
    const float x0 = InverseRigid(renderedView).m[3][0];
    Key(UINT(Binding("MoveCameraForward")), 30);
    const float moved = InverseRigid(renderedView).m[3][0] - x0;
    Check(moved > 4.5f && moved < 5.6f, "held forward key moves the camera along its view", Fmt("%.3f", moved));

    // HUD and pause hotkeys.
    Key(UINT(Binding("ToggleHUD")));
    Shot noHud = DrawAndCapture();
    Check(CountPixels(noHud, 0xFF00FF, 0, 0, 260, 60) == 0, "ToggleHUD hides the game's HUD");
    Key(UINT(Binding("ToggleHUD")));
    Shot withHud = DrawAndCapture();
    Check(CountPixels(withHud, 0xFF00FF, 0, 0, 260, 60) > 5000, "ToggleHUD shows it again");
    Key(UINT(Binding("PauseGame")));
    Check(GameSpeed() == 0.01f, "PauseGame sets the game speed to 0.01", Fmt("%g", GameSpeed()));
    Key(UINT(Binding("PauseGame")));
    Check(GameSpeed() == 1.0f, "PauseGame again resumes normal speed", Fmt("%g", GameSpeed()));

    // The overlay: drawn into the frame before the game's EndScene.
    Shot before = DrawAndCapture();
    Key(UINT(Binding("ToggleUI")));
    Frames(3);
    Shot overlay = DrawAndCapture();
    SavePng(overlay, ShotPath("03-overlay"));
    int changed = 0;
    for (size_t i = 0; i < overlay.pixels.size() && i < before.pixels.size(); ++i)
        changed += overlay.pixels[i] != before.pixels[i];
    const int white = CountPixels(overlay, 0xFFFFFF, 0, 0, overlay.width, overlay.height);
    Check(changed > 50000 && white > 2000, "ToggleUI shows the overlay with its white banner",
          Fmt("%d pixels changed, %d white", changed, white));

    // A device reset with the overlay up: the overlay must have released its device objects, or
    // Reset fails; afterwards it comes back by itself.
    const HRESULT reset = Device()->Reset(&presentParams);
    Check(reset == D3D_OK, "Reset succeeds while the overlay is shown", Fmt("0x%08lx", reset));
    Frames(3);
    Shot afterReset = DrawAndCapture();
    SavePng(afterReset, ShotPath("04-overlay-after-reset"));
    Check(CountPixels(afterReset, 0xFFFFFF, 0, 0, afterReset.width, afterReset.height) > 2000,
          "the overlay returns after the reset");
    Key(UINT(Binding("ToggleUI")));
    Frames(2);

    // A track recorded with the hotkeys and played back, with long frames to keep it short.
    Key(UINT(Binding("AddCameraNode")));
    Key(UINT(Binding("MoveCameraRight")), 30);
    Key(UINT(Binding("AddCameraNode")));
    const Mat lastNodeView = renderedView;
    Key(UINT(Binding("MoveCameraRight")), 30);
    FrameTime() = 0.5f;
    Key(UINT(Binding("PlayTrack")));
    Frames(4);
    Check(MaxDiff(renderedView, lastNodeView) > 1e-3f, "PlayTrack moves the view along the track");
    Frames(12);
    FrameTime() = 1.0f / 60.0f;
    Frames(2);
    Check(MaxDiff(renderedView, lastNodeView) < 1e-3f, "at the end the camera rests on the last node",
          Fmt("%.5f", MaxDiff(renderedView, lastNodeView)));
    Check(GameSpeed() == 1.0f, "after the track the game runs at normal speed", Fmt("%g", GameSpeed()));

    // Saving the track from the overlay: TRACKS tab, SAVE, then the dialog's Save button.
    Key(UINT(Binding("ToggleUI")));
    Frames(2);
    Click(kTracksTab.x, kTracksTab.y);
    SavePng(DrawAndCapture(), ShotPath("06-tracks-tab"));
    Click(680, 279);
    SavePng(DrawAndCapture(), ShotPath("07-save-dialog"));
    Click(127, 167);
    const char* saved = "scripts\\Pexaro\\Tracks\\Track 0.bin";
    std::vector<uint8_t> bytes = ReadFileBytes(saved);
    int32_t header[2] = {-1, -1};
    if (bytes.size() >= 8) std::memcpy(header, bytes.data(), 8);
    Check(bytes.size() == 8 + 48 * 2 && header[0] == 2 && header[1] == 0,
          "SAVE writes the two-node track as Track 0.bin",
          Fmt("%zu bytes, n=%d, mode=%d", bytes.size(), header[0], header[1]));
    // Saving again replaces the file in one step and leaves no temporary file behind.
    Click(680, 279);
    Click(127, 167);
    Check(ReadFileBytes(saved) == bytes && ListTracksFolder() == std::vector<std::string>{"Track 0.bin"},
          "saving again replaces the file and leaves nothing else in the folder");
    // LOAD it back as a new track named after the file; saving that one unchanged replaces
    // "Track 0.bin" with the same nodes, and makes no "Track 0.bin.bin".
    Click(680, 313);
    SavePng(DrawAndCapture(), ShotPath("08-load-dialog"));
    Click(110, 121);
    Click(127, 323);
    Click(680, 279);
    Click(127, 167);
    Check(ReadFileBytes(saved) == bytes && ListTracksFolder() == std::vector<std::string>{"Track 0.bin"},
          "LOAD adds the saved track, which saves again as Track 0.bin with the same nodes, and nothing else");
    SavePng(DrawAndCapture(), ShotPath("09-after-load-and-save"));
    Key(UINT(Binding("ToggleUI")));

    // Camera off: the game's own view and field of view come back.
    Key(UINT(Binding("ToggleCamera")));
    Frames(2);
    Check(MaxDiff(renderedView, gameView) == 0 && FovUnits() == int16_t(60.0 / 360.0 * 65535.0),
          "camera off again: the game's own view returns");
    SavePng(DrawAndCapture(), ShotPath("05-back-to-game"));
    Check(nonFiniteFrames == 0, "the host's view and field of view stay finite in every frame",
          Fmt("%d of %d frames", nonFiniteFrames, frameNumber));
#if defined(__i386__)
    Check(unbalancedCameraUpdates == 0, "every camera update of the session leaves the stack balanced",
          Fmt("%d calls off by %d bytes", unbalancedCameraUpdates, lastStackDifference));
#endif
}

// A player's own language through the overlay: a Cyrillic name typed into the Save dialog is
// the file name on disk, letter for letter, and the Load dialog lists and loads it.
void CyrillicName() {
    if (!StartGame()) return;
    Frames(5);
    Key(UINT(Binding("ToggleCamera")));
    Key(UINT(Binding("AddCameraNode")));
    Key(UINT(Binding("ToggleUI")));
    Frames(2);
    Click(kTracksTab.x, kTracksTab.y);
    Click(680, 279);  // SAVE: the name box holds "Track 0"
    Click(400, 121);  // into the name box, then clear it
    Key(VK_END);
    for (int i = 0; i < 12; ++i) Key(VK_BACK);
    for (wchar_t letter : std::wstring(L"\u0442\u0440\u0435\u043A")) {  // трек
        SendMessageW(GameWindow(), WM_CHAR, letter, 1);
        Frames(1);
    }
    SavePng(DrawAndCapture(), ShotPath("10-cyrillic-name"));
    Click(127, 167);  // Save
    const std::wstring name = L"\u0442\u0440\u0435\u043A.bin";
    const std::vector<uint8_t> bytes = ReadFileBytesW((L"scripts\\Pexaro\\Tracks\\" + name).c_str());
    Check(ListTracksFolderW() == std::vector<std::wstring>{name} && bytes.size() == 8 + 48,
          "a Cyrillic name typed in the Save dialog is exactly the file's name on disk",
          Fmt("%zu entries, %zu bytes", ListTracksFolderW().size(), bytes.size()));

    Click(680, 313);  // LOAD: the one entry
    SavePng(DrawAndCapture(), ShotPath("11-cyrillic-listed"));
    Click(110, 121);
    Click(127, 323);  // Load
    Click(680, 279);  // SAVE the loaded track under its own name: it replaces its file
    Click(127, 167);
    Check(ReadFileBytesW((L"scripts\\Pexaro\\Tracks\\" + name).c_str()) == bytes &&
              ListTracksFolderW() == std::vector<std::wstring>{name},
          "the Load dialog lists it and loads it by that name");

    // A name long enough that its full path passes MAX_PATH still loads: the Tracks tab cuts it
    // to the name box for saving, which proves the track came in.
    const std::wstring longName = std::wstring(230, L'n') + L".bin";
    wchar_t full[1024] = {};
    GetFullPathNameW((L"scripts\\Pexaro\\Tracks\\" + longName).c_str(), 1024, full, nullptr);
    const std::wstring longPath = std::wstring(L"\\\\?\\") + full;
    for (const std::wstring& old : ListTracksFolderW()) DeleteFileW((L"scripts\\Pexaro\\Tracks\\" + old).c_str());
    HANDLE file = CreateFileW(longPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    DWORD written = 0;
    WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr);
    CloseHandle(file);
    Click(680, 313);  // LOAD: the one entry
    Click(110, 121);
    Click(127, 323);
    Click(680, 279);  // SAVE: the box holds the first 63 characters
    Click(127, 167);
    const std::wstring cut = std::wstring(63, L'n') + L".bin";
    Check(std::wcslen(full) > MAX_PATH && written == bytes.size() &&
              ReadFileBytesW((L"scripts\\Pexaro\\Tracks\\" + cut).c_str()) == bytes,
          "a file whose path is longer than MAX_PATH is listed and loads", Fmt("%zu characters", std::wcslen(full)));
    SavePng(DrawAndCapture(), ShotPath("12-long-name-loaded"));
}

// Overlay controls in client coordinates, with the main window where ImGui first puts it.
struct Point {
    int x, y;
};
constexpr Point kMoveSpeedField{140, 256};  // CAMERA tab
constexpr Point kFovField{370, 312};
constexpr Point kSecondNode{168, 274};  // TRACKS tab: the node list's second entry
constexpr Point kNodeSpeedField{370, 483};

// Characters typed into the focused overlay field, then Enter.
void Type(const char* text) {
    for (const char* c = text; *c; ++c) {
        SendMessageW(GameWindow(), WM_CHAR, WPARAM(static_cast<unsigned char>(*c)), 1);
        Frames(1);
    }
    Key(VK_RETURN);
}

bool IsFiniteView(const Mat& v) {
    for (const auto& row : v.m)
        for (float e : row)
            if (!std::isfinite(e)) return false;
    return true;
}

// What a player could type to break the camera: "1e39" (past the largest float) into the
// Movement speed field and a node's Game speed (and "nan" into the field of view), then the track
// played. The game must only ever see finite values, and the fields keep what they held.
void TypedOverflow() {
    if (!StartGame()) return;
    Frames(5);
    Key(UINT(Binding("ToggleCamera")));
    Key(UINT(Binding("AddCameraNode")));
    Key(UINT(Binding("MoveCameraRight")), 30);
    Key(UINT(Binding("AddCameraNode")));
    const Mat lastNodeView = renderedView;

    Key(UINT(Binding("ToggleUI")));
    Frames(3);
    Click(kMoveSpeedField.x, kMoveSpeedField.y);
    Type("1e39");
    Click(kFovField.x, kFovField.y);
    Type("nan");
    SavePng(DrawAndCapture(), ShotPath("10-typed-overflow-camera-tab"));
    Click(kTracksTab.x, kTracksTab.y);
    Click(kSecondNode.x, kSecondNode.y);
    Click(kNodeSpeedField.x, kNodeSpeedField.y);
    Type("0.5");
    Click(kNodeSpeedField.x, kNodeSpeedField.y);
    Type("1e39");
    SavePng(DrawAndCapture(), ShotPath("11-typed-overflow-tracks-tab"));
    Key(UINT(Binding("ToggleUI")));
    Frames(2);

    // Typed key by key, "1" and "1e3" were stored on the way; "1e39" put back the 10 the field
    // held before.
    char stored[64] = {};
    GetPrivateProfileStringA("CAMERA_SETTINGS", "MoveSpeed", "", stored, sizeof stored, ".\\scripts\\HalvexPexaro.ini");
    Check(std::strtod(stored, nullptr) == 10.0, "typed 1e39: the settings file keeps the movement speed of 10", stored);
    Check(FovUnits() == int16_t(45.0 / 360.0 * 65535.0), "typed nan: the field of view stays 45 degrees",
          Fmt("%d", FovUnits()));

    FrameTime() = 0.25f;
    Key(UINT(Binding("PlayTrack")));
    bool finite = true, fovInRange = true, speedFinite = true;
    float lowestSpeed = 1.0f, highestSpeed = 1.0f;
    for (int i = 0; i < 40; ++i) {
        GameFrame();
        finite = finite && IsFiniteView(renderedView);
        fovInRange = fovInRange && FovUnits() >= int16_t(5.0 / 360.0 * 65535.0) &&
                     FovUnits() <= int16_t(120.0 / 360.0 * 65535.0);
        speedFinite = speedFinite && std::isfinite(GameSpeed());
        lowestSpeed = std::min(lowestSpeed, GameSpeed());
        highestSpeed = std::max(highestSpeed, GameSpeed());
    }
    FrameTime() = 1.0f / 60.0f;
    Frames(2);
    Check(finite, "typed 1e39, track played: every view the game rendered is finite");
    Check(fovInRange, "typed 1e39, track played: the field of view stays within 5 to 120 degrees",
          Fmt("%d", FovUnits()));
    // Node 2 kept the 0.5 typed before the refused 1e39: playback slows from 1.0 towards it.
    Check(speedFinite && lowestSpeed > 0.49f && lowestSpeed < 0.55f && highestSpeed == 1.0f,
          "typed 1e39, track played: the game speed follows the nodes' 1.0 and 0.5",
          Fmt("%g..%g", lowestSpeed, highestSpeed));
    Check(GameSpeed() == 1.0f, "after the track the game runs at normal speed", Fmt("%g", GameSpeed()));
    Check(MaxDiff(renderedView, lastNodeView) < 1e-3f, "the track still ends on its last node",
          Fmt("%.5f", MaxDiff(renderedView, lastNodeView)));

    // The movement speed is still the shipped 10 units per second.
    const float x0 = InverseRigid(renderedView).m[3][0];
    Key(UINT(Binding("MoveCameraForward")), 30);
    const float moved = InverseRigid(renderedView).m[3][0] - x0;
    Check(moved > 4.5f && moved < 5.6f, "typed 1e39: the camera still flies at its old speed", Fmt("%.3f", moved));
}

// Autosave and restore, over two runs of the game. The TRACKS tab's controls, with the main
// window where ImGui first puts it; the Path view window is dragged into sight by its title bar.
constexpr POINT kRemoveNode = {542, 211};
constexpr POINT kUndo = {510, 245};
constexpr POINT kThirdNode = {168, 296};
constexpr POINT kSave = {681, 279};
constexpr POINT kSaveDialogSave = {127, 167};
constexpr POINT kRestoreOffer = {150, 181};
constexpr RECT kRestoreOfferLine = {68, 172, 340, 191};
constexpr int kPathViewDrag = 300;  // pixels to the right
const char* const kAutosaved = "scripts\\Pexaro\\Tracks\\autosave\\000 Track 0.bin";

// Presses at `from`, moves to `to` in steps with the button held, lets go there.
void Drag(POINT from, POINT to) {
    SendMessageW(GameWindow(), WM_MOUSEMOVE, 0, MAKELPARAM(from.x, from.y));
    Frames(2);
    SendMessageW(GameWindow(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(from.x, from.y));
    Frames(2);
    for (int k = 1; k <= 10; ++k) {
        const int x = from.x + (to.x - from.x) * k / 10, y = from.y + (to.y - from.y) * k / 10;
        SendMessageW(GameWindow(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, y));
        Frames(1);
    }
    SendMessageW(GameWindow(), WM_LBUTTONUP, 0, MAKELPARAM(to.x, to.y));
    Frames(2);
}

// Game frames for `ms` milliseconds: autosave writes at most every three seconds.
void FramesFor(DWORD ms) {
    for (const DWORD start = GetTickCount(); GetTickCount() - start < ms;) GameFrame();
}

int32_t NodeCount(const std::vector<uint8_t>& file) {
    int32_t count = -1;
    if (file.size() >= 8) std::memcpy(&count, file.data(), 4);
    return file.size() == 8 + 48 * size_t(count < 0 ? 0 : count) ? count : -1;
}

struct Place {
    float x, y, z;
};
Place CameraPlace() {
    const Mat world = InverseRigid(renderedView);
    return {world.m[3][0], world.m[3][1], world.m[3][2]};
}
float Distance(Place a, Place b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

// Three nodes recorded, the timeline scrubbed to the middle, a node removed and the removal
// undone; each state reaches the autosave folder. The run then ends as a crash would.
void AutosaveSession() {
    if (!StartGame()) return;
    Frames(5);
    Key(UINT(Binding("ToggleCamera")));
    Place node[3];
    for (int i = 0; i < 3; ++i) {
        if (i > 0) Key(UINT(Binding("MoveCameraRight")), 30);
        Key(UINT(Binding("AddCameraNode")));
        node[i] = CameraPlace();
    }
    FramesFor(3500);
    const std::vector<uint8_t> threeNodes = ReadFileBytes(kAutosaved);
    Check(NodeCount(threeNodes) == 3, "autosave: three recorded nodes reach Tracks\\autosave",
          Fmt("%zu bytes", threeNodes.size()));
    Check(ListTracksFolder().empty(), "autosave: nothing is written beside the hand-saved tracks");

    Key(UINT(Binding("ToggleUI")));
    Frames(2);
    Click(kTracksTab.x, kTracksTab.y);
    // The Path view opens in the room the main window leaves: in this window, a strip along the
    // left edge. Dragged out by its title and widened by its corner to its usual size.
    RECT client;
    GetClientRect(GameWindow(), &client);
    Drag({26, 67}, {26 + kPathViewDrag, 67});
    const int windowLeft = kPathViewDrag;
    // Its bottom edge: 520 high from the main window's top (60), or the picture's edge if lower.
    const int viewBottom = client.bottom < 60 + 520 ? int(client.bottom) : 60 + 520;
    Drag({windowLeft + 50, viewBottom - 3}, {windowLeft + 440 - 3, viewBottom - 3});
    Click(windowLeft + 251, 95);  // the timeline's middle
    SavePng(DrawAndCapture(), ShotPath("20-path-view-scrubbed"));
    const Place scrubbed = CameraPlace();
    Check(Distance(node[0], node[1]) > 3.0f && Distance(scrubbed, node[1]) < 0.3f,
          "scrub: the middle of the timeline shows the middle node",
          Fmt("%.3f from it, %.3f between nodes", Distance(scrubbed, node[1]), Distance(node[0], node[1])));

    Click(kThirdNode.x, kThirdNode.y);
    Click(kRemoveNode.x, kRemoveNode.y);
    FramesFor(3500);
    const std::vector<uint8_t> twoNodes = ReadFileBytes(kAutosaved);
    Check(NodeCount(twoNodes) == 2, "autosave: REMOVE NODE leaves two nodes", Fmt("%zu bytes", twoNodes.size()));
    Click(kUndo.x, kUndo.y);
    FramesFor(3500);
    Check(ReadFileBytes(kAutosaved) == threeNodes, "autosave: UNDO brings back the exact three-node track");
    SavePng(DrawAndCapture(), ShotPath("21-after-undo"));
}

// A start between the two: the offer dismissed, a track edited and autosaved. Dismissing only
// hides the offer: the offered track keeps its autosave file beside this session's track, so the
// next start offers it again (RestoreSession).
constexpr POINT kDismissOffer = {362, 181};
const char* const kSessionAutosaved = "scripts\\Pexaro\\Tracks\\autosave\\001 Track 0.bin";
const char* const kAutosaveTemp = "scripts\\Pexaro\\Tracks\\autosave\\~pexaro-autosave.tmp";
constexpr POINT kRemoveTrack = {681, 245};
constexpr POINT kRemoveTrackYes = {127, 177};

void DismissSession() {
    const std::vector<uint8_t> offered = ReadFileBytes(kAutosaved);
    Check(NodeCount(offered) == 3, "dismiss: the last run left its three-node track in Tracks\\autosave");
    if (!StartGame()) return;
    Frames(5);
    Key(UINT(Binding("ToggleUI")));
    Frames(2);
    Click(kTracksTab.x, kTracksTab.y);
    // The Path view keeps the place the last run dragged it to, over the offer's right end: a
    // click on the banner brings the main window in front.
    Click(150, 90);
    Frames(2);
    const Shot before = DrawAndCapture();
    Click(kDismissOffer.x, kDismissOffer.y);
    Frames(3);
    const Shot after = DrawAndCapture();
    int changed = 0;
    for (int y = kRestoreOfferLine.top; y < kRestoreOfferLine.bottom; ++y)
        for (int x = kRestoreOfferLine.left; x < kRestoreOfferLine.right; ++x)
            changed += before.At(x, y) != after.At(x, y);
    Check(changed > 500, "dismiss: the offer line is gone", Fmt("%d pixels changed", changed));
    // An edit: a node recorded with the key, then time for the autosave to write.
    Key(UINT(Binding("ToggleUI")));
    Key(UINT(Binding("ToggleCamera")));
    Key(UINT(Binding("AddCameraNode")));
    FramesFor(3500);
    Check(ReadFileBytes(kAutosaved) == offered, "dismiss: the next edit's autosave keeps the offered track's file");
    Check(NodeCount(ReadFileBytes(kSessionAutosaved)) == 1, "dismiss: this session's edit is autosaved beside it");
}

// The next start: the TRACKS tab offers the autosaved track once; taking it restores it exactly.
void RestoreSession() {
    const std::vector<uint8_t> autosaved = ReadFileBytes(kAutosaved);
    Check(NodeCount(autosaved) == 3, "restore: the last run left its three-node track in Tracks\\autosave");
    if (!StartGame()) return;
    Frames(5);
    std::string log;
    const std::vector<uint8_t> bytes = ReadFileBytes("scripts\\Pexaro\\Pexaro.log");
    log.assign(bytes.begin(), bytes.end());
    // After a dismissed start, its own edit is on offer too, after the track offered then.
    const bool dismissed = !ReadFileBytes(kSessionAutosaved).empty();
    Check(log.find(dismissed ? "autosave: 2 tracks of the last session not saved by hand"
                             : "autosave: 1 track of the last session not saved by hand") != std::string::npos,
          dismissed ? "dismiss, edit, restart: the offer comes back with the same track and the edit"
                    : "restore: the log names the track on offer");

    Key(UINT(Binding("ToggleUI")));
    Frames(2);
    Click(kTracksTab.x, kTracksTab.y);
    const Shot offered = DrawAndCapture();
    SavePng(offered, ShotPath("22-restore-offer"));
    Click(kRestoreOffer.x, kRestoreOffer.y);
    Frames(3);
    const Shot taken = DrawAndCapture();
    SavePng(taken, ShotPath("23-restored"));
    int changed = 0;
    for (int y = kRestoreOfferLine.top; y < kRestoreOfferLine.bottom; ++y)
        for (int x = kRestoreOfferLine.left; x < kRestoreOfferLine.right; ++x)
            changed += offered.At(x, y) != taken.At(x, y);
    Check(changed > 500, "restore: the offer line is gone once taken", Fmt("%d pixels changed", changed));

    // SAVE writes the current track, the restored one, by hand.
    Click(kSave.x, kSave.y);
    Click(kSaveDialogSave.x, kSaveDialogSave.y);
    Check(ReadFileBytes("scripts\\Pexaro\\Tracks\\Track 0.bin") == autosaved,
          "restore: the restored track saves byte for byte as it was autosaved");
    // Not offered again: the line stays empty, and clicking where it was adds nothing.
    Click(kRestoreOffer.x, kRestoreOffer.y);
    const Shot later = DrawAndCapture();
    int again = 0;
    for (int y = kRestoreOfferLine.top; y < kRestoreOfferLine.bottom; ++y)
        for (int x = kRestoreOfferLine.left; x < kRestoreOfferLine.right; ++x)
            again += later.At(x, y) != taken.At(x, y);
    Click(kSave.x, kSave.y);
    Click(kSaveDialogSave.x, kSaveDialogSave.y);
    Check(again == 0 && ReadFileBytes("scripts\\Pexaro\\Tracks\\Track 0.bin") == autosaved,
          "restore: offered only once", Fmt("%d pixels changed", again));

    // The disk refuses every write (a folder holds the writer's temporary file's name), and the
    // first of the two restored tracks is removed: the second, renumbered, cannot be written
    // under its new name and keeps its last file, which the next start offers (ReofferSession).
    if (!dismissed) return;  // one restored track: none after it to renumber
    FramesFor(3500);
    const std::vector<uint8_t> second = ReadFileBytes(kSessionAutosaved);
    const bool blocked = CreateDirectoryA(kAutosaveTemp, nullptr) != 0;
    Click(kRemoveTrack.x, kRemoveTrack.y);
    SavePng(DrawAndCapture(), ShotPath("24-remove-track"));
    Click(kRemoveTrackYes.x, kRemoveTrackYes.y);
    FramesFor(3500);
    const std::vector<uint8_t> bytes2 = ReadFileBytes("scripts\\Pexaro\\Pexaro.log");
    const std::string log2(bytes2.begin(), bytes2.end());
    const bool refused = log2.find("autosave: not written: cannot create") != std::string::npos;
    Check(blocked && refused && NodeCount(second) == 1 && ReadFileBytes(kSessionAutosaved) == second,
          "restore: a write refused after removing a track earlier in the list leaves the later track's file",
          Fmt("the writer %s; %zu bytes before, %zu after", refused ? "refused" : "was not refused", second.size(),
              ReadFileBytes(kSessionAutosaved).size()));
}

// The start after that: the disk takes writes again, the renumbered track is offered, and taken,
// it is autosaved in its new place byte for byte.
void ReofferSession() {
    RemoveDirectoryA(kAutosaveTemp);
    const std::vector<uint8_t> second = ReadFileBytes(kSessionAutosaved);
    Check(NodeCount(second) == 1, "reoffer: the last run left the renumbered track's file");
    if (!StartGame()) return;
    Frames(5);
    const std::vector<uint8_t> bytes = ReadFileBytes("scripts\\Pexaro\\Pexaro.log");
    const std::string log(bytes.begin(), bytes.end());
    Check(log.find("autosave: 1 track of the last session not saved by hand") != std::string::npos,
          "reoffer: the next start still offers it (the other file is the hand-saved Track 0.bin)");
    Key(UINT(Binding("ToggleUI")));
    Frames(2);
    Click(kTracksTab.x, kTracksTab.y);
    Click(150, 90);
    Click(kRestoreOffer.x, kRestoreOffer.y);
    FramesFor(3500);
    Check(ReadFileBytes(kAutosaved) == second && ReadFileBytes(kSessionAutosaved).empty(),
          "reoffer: taken, it is autosaved as the first track byte for byte, its old file gone");
}

// A document whose name is 10 MB, imported from the TRACKS tab: the name is cut to 63 bytes, and
// the game's memory and frame time stay as they were (once 3.6 GB and 7 s a frame).
struct FrameCost {
    double workingSetMb = 0, frameMs = 0;
};
FrameCost MeasureFrames() {
    Frames(10);
    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    constexpr int kFrames = 60;
    Frames(kFrames);
    QueryPerformanceCounter(&end);
    PROCESS_MEMORY_COUNTERS memory{};
    memory.cb = sizeof memory;
    GetProcessMemoryInfo(GetCurrentProcess(), &memory, sizeof memory);
    return {double(memory.WorkingSetSize) / (1 << 20),
            1000.0 * double(end.QuadPart - start.QuadPart) / double(frequency.QuadPart) / kFrames};
}

void HugeImportSession() {
    if (!StartGame()) return;
    Frames(5);
    std::string document = "{\"format\":\"pexaro-track\",\"version\":1,\"name\":\"";
    document += std::string(10u << 20, 'n');
    document +=
        "\",\"mode\":\"any\",\"nodes\":[{\"number\":1,\"position\":[1,2,3],\"orientation\":[0,0,0,1],"
        "\"fov\":45,\"time\":5,\"gameSpeed\":1}]}";
    HANDLE file =
        CreateFileW(L"scripts\\Pexaro\\Tracks\\huge.json", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(file, document.data(), DWORD(document.size()), &written, nullptr);
    CloseHandle(file);
    document = std::string();
    Key(UINT(Binding("ToggleUI")));
    Frames(2);
    Click(kTracksTab.x, kTracksTab.y);
    const FrameCost before = MeasureFrames();
    Click(541, 313);  // IMPORT: the one entry, then Import
    Click(110, 121);
    Click(127, 323);
    const FrameCost after = MeasureFrames();
    std::printf("huge-import: working set %.1f MB before, %.1f MB after; frame %.2f ms before, %.2f ms after\n",
                before.workingSetMb, after.workingSetMb, before.frameMs, after.frameMs);
    Check(after.workingSetMb < before.workingSetMb + 40.0, "huge-import: the game's memory stays as it was",
          Fmt("%.1f MB -> %.1f MB", before.workingSetMb, after.workingSetMb));
    Check(after.frameMs < before.frameMs * 1.5 + 2.0, "huge-import: the frame time stays as it was",
          Fmt("%.2f ms -> %.2f ms", before.frameMs, after.frameMs));
    SavePng(DrawAndCapture(), ShotPath("36-huge-import"));
    Click(680, 279);  // SAVE: the box holds the imported track's name, cut to 63 bytes
    Click(kSaveDialogSave.x, kSaveDialogSave.y);
    const std::string cut = "scripts\\Pexaro\\Tracks\\" + std::string(63, 'n') + ".bin";
    Check(NodeCount(ReadFileBytes(cut.c_str())) == 1, "huge-import: the track came in, its name cut to 63 bytes");
}

// Share codes through the Windows clipboard, as the stand-in sees it from its own side.
constexpr POINT kCopyCode = {541, 347};
constexpr POINT kPasteCode = {541, 381};
// The line under them that tells how COPY CODE or PASTE CODE went (green or red), with room
// for its wrap onto a second line.
constexpr RECT kShareMessage = {425, 408, 760, 452};

// The clipboard's Unicode text as UTF-8; "" when it holds none.
std::string ClipboardText() {
    std::string text;
    if (!OpenClipboard(GameWindow())) return text;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* wide = static_cast<const wchar_t*>(GlobalLock(data))) {
            const int bytes = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
            if (bytes > 1) {
                text.resize(size_t(bytes));
                WideCharToMultiByte(CP_UTF8, 0, wide, -1, text.data(), bytes, nullptr, nullptr);
                text.pop_back();
            }
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

// Puts `text` on the clipboard as Unicode text, as a copy in a chat window would. The game window
// owns it: with no owner, SetClipboardData after EmptyClipboard fails.
bool SetClipboardText(const std::wstring& text) {
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
    if (!memory) return false;
    std::memcpy(GlobalLock(memory), text.c_str(), (text.size() + 1) * sizeof(wchar_t));
    GlobalUnlock(memory);
    if (!OpenClipboard(GameWindow())) {
        GlobalFree(memory);
        return false;
    }
    EmptyClipboard();
    const bool set = SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
    CloseClipboard();
    if (!set) GlobalFree(memory);
    return set;
}

// URL-safe Base64 without padding, both ways, written apart from the plug-in's own.
constexpr char kCodeDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

std::string ToCodeDigits(const std::vector<uint8_t>& bytes) {
    std::string out;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const size_t n = std::min<size_t>(3, bytes.size() - i);
        uint32_t v = 0;
        for (size_t k = 0; k < 3; ++k) v = v << 8 | (k < n ? bytes[i + k] : 0);
        for (size_t k = 0; k <= n; ++k) out += kCodeDigits[v >> (18 - 6 * k) & 63];
    }
    return out;
}

// False on a character outside the alphabet.
bool FromCodeDigits(const std::string& digits, std::vector<uint8_t>& bytes) {
    uint32_t bits = 0;
    int held = 0;
    for (char c : digits) {
        const char* at = std::strchr(kCodeDigits, c);
        if (!at || c == '\0') return false;
        bits = bits << 6 | uint32_t(at - kCodeDigits);
        held += 6;
        if (held >= 8) {
            held -= 8;
            bytes.push_back(uint8_t(bits >> held));
        }
    }
    return true;
}

// A track file's bytes followed by their CRC-32, little-endian.
std::vector<uint8_t> WithChecksum(std::vector<uint8_t> bytes) {
    const uint32_t crc = Crc(bytes.data(), bytes.size());
    for (int b = 0; b < 4; ++b) bytes.push_back(uint8_t(crc >> (8 * b)));
    return bytes;
}

int CountIn(const Shot& shot, uint32_t rgb, RECT r) { return CountPixels(shot, rgb, r.left, r.top, r.right, r.bottom); }

// COPY CODE puts the current track on the clipboard as a code; PASTE CODE takes a code from
// there as a new track, and refuses text that is none, adding nothing.
void ShareCodeSession() {
    if (!StartGame()) return;
    Frames(5);
    Key(UINT(Binding("ToggleCamera")));
    for (int i = 0; i < 3; ++i) {
        if (i > 0) Key(UINT(Binding("MoveCameraRight")), 20);
        Key(UINT(Binding("AddCameraNode")));
    }
    Key(UINT(Binding("ToggleUI")));
    Frames(2);
    // The Path view opens at the right edge, clear of the buttons in this window.
    Click(kTracksTab.x, kTracksTab.y);
    SavePng(DrawAndCapture(), ShotPath("30-share-tracks-tab"));

    // The recorded track, saved by hand: what a code of it must carry.
    Click(kSave.x, kSave.y);
    Click(kSaveDialogSave.x, kSaveDialogSave.y);
    const std::vector<uint8_t> saved = ReadFileBytes("scripts\\Pexaro\\Tracks\\Track 0.bin");
    Check(NodeCount(saved) == 3, "share code: the three-node track saves", Fmt("%zu bytes", saved.size()));

    Check(SetClipboardText(L"left over"), "the stand-in puts text on the clipboard");
    Click(kCopyCode.x, kCopyCode.y);
    const Shot copied = DrawAndCapture();
    SavePng(copied, ShotPath("31-share-copied"));
    const std::string code = ClipboardText();
    std::vector<uint8_t> decoded;
    const bool wellFormed = code.rfind("PXT1.", 0) == 0 && FromCodeDigits(code.substr(5), decoded);
    Check(wellFormed && decoded == WithChecksum(saved),
          "COPY CODE: the clipboard holds PXT1. and the saved file's bytes with their CRC-32",
          Fmt("%zu characters: %.40s...", code.size(), code.c_str()));
    Check(CountIn(copied, 0x00C000, kShareMessage) > 40, "COPY CODE: a green line says it was copied",
          Fmt("%d green pixels", CountIn(copied, 0x00C000, kShareMessage)));

    // Refused: a clipboard without text, then text that is no code. Each puts up its own red
    // line, and the current track is still Track 0.
    bool emptied = OpenClipboard(GameWindow()) && EmptyClipboard();
    emptied = CloseClipboard() && emptied;
    Click(kPasteCode.x, kPasteCode.y);
    const Shot noText = DrawAndCapture();
    SavePng(noText, ShotPath("32-share-refused-empty"));
    Check(emptied && CountIn(noText, 0xFF0000, kShareMessage) > 40 && CountIn(noText, 0x00C000, kShareMessage) == 0,
          "PASTE CODE with no text on the clipboard: a red line says no",
          Fmt("%d red pixels", CountIn(noText, 0xFF0000, kShareMessage)));
    SetClipboardText(L"not a code at all");
    Click(kPasteCode.x, kPasteCode.y);
    const Shot notACode = DrawAndCapture();
    SavePng(notACode, ShotPath("33-share-refused-text"));
    int changed = 0;
    for (int y = kShareMessage.top; y < kShareMessage.bottom; ++y)
        for (int x = kShareMessage.left; x < kShareMessage.right; ++x) changed += noText.At(x, y) != notACode.At(x, y);
    Check(CountIn(notACode, 0xFF0000, kShareMessage) > 40 && changed > 100,
          "PASTE CODE of plain text: another red line says no",
          Fmt("%d red pixels, %d changed", CountIn(notACode, 0xFF0000, kShareMessage), changed));
    Click(kSave.x, kSave.y);
    Click(kSaveDialogSave.x, kSaveDialogSave.y);
    Check(ListTracksFolder() == std::vector<std::string>{"Track 0.bin"} &&
              ReadFileBytes("scripts\\Pexaro\\Tracks\\Track 0.bin") == saved,
          "refused pastes add no track: SAVE still writes Track 0 as it was");

    // Another track's code, wrapped over lines as a chat would: its first two nodes.
    std::vector<uint8_t> twoNodes(saved.begin(), saved.begin() + std::min<size_t>(saved.size(), 8 + 2 * 48));
    if (twoNodes.size() >= 4) twoNodes[0] = 2;
    const std::string digits = ToCodeDigits(WithChecksum(twoNodes));
    std::wstring wrapped = L"PXT1.";
    for (size_t i = 0; i < digits.size(); i += 40)
        wrapped += std::wstring(digits.begin() + i, digits.begin() + std::min(digits.size(), i + 40)) + L"\r\n";
    Check(SetClipboardText(wrapped), "the stand-in puts a code on the clipboard");
    Click(kPasteCode.x, kPasteCode.y);
    const Shot pasted = DrawAndCapture();
    SavePng(pasted, ShotPath("34-share-pasted"));
    Check(CountIn(pasted, 0x00C000, kShareMessage) > 40 && CountIn(pasted, 0xFF0000, kShareMessage) == 0,
          "PASTE CODE of a code: a green line says it was pasted",
          Fmt("%d green, %d red pixels", CountIn(pasted, 0x00C000, kShareMessage),
              CountIn(pasted, 0xFF0000, kShareMessage)));
    Click(kSave.x, kSave.y);
    Click(kSaveDialogSave.x, kSaveDialogSave.y);
    Check(ReadFileBytes("scripts\\Pexaro\\Tracks\\Pasted track.bin") == twoNodes,
          "PASTE CODE adds the code's track as the current one: it saves as Pasted track, byte for byte");
    SavePng(DrawAndCapture(), ShotPath("35-share-pasted-saved"));
}

}  // namespace

// The eye of a view matrix (rows: the camera's axes in its columns, the translation last).
void EyeOf(const Mat& v, double eye[3]) {
    for (int k = 0; k < 3; ++k)
        eye[k] = -(double(v.m[k][0]) * v.m[3][0] + double(v.m[k][1]) * v.m[3][1] + double(v.m[k][2]) * v.m[3][2]);
}

void PutLe32(std::vector<uint8_t>& out, uint32_t v) {
    for (int b = 0; b < 4; ++b) out.push_back(uint8_t(v >> (8 * b)));
}
void PutLeFloat(std::vector<uint8_t>& out, float f) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    PutLe32(out, v);
}

// A track pasted as a code: four nodes along +X, one second a segment, in even speed with easing
// into the last node. Played with frame times that change every frame, the eye the stand-in is
// handed moves the same distance per unit of frame time until the last segment, and comes to
// rest on the last node. `curve` is the curve's field of the motion word; the nodes are spaced
// so that the curve runs forward along x all the way (the uniform curve overshoots a node beside
// a much longer segment and would step back there, the centripetal one does not).
void EvenSpeedRun(const char* curveName, uint32_t curve, const float (&xs)[4], const char* shot) {
    std::vector<uint8_t> track;
    PutLe32(track, 4);
    PutLe32(track, 0);  // Free
    for (int i = 0; i < 4; ++i) {
        PutLe32(track, uint32_t(i + 1));
        for (float v : {xs[i], 5.0f, 3.0f, 0.0f, 0.0f, 0.0f, 1.0f, 45.0f, 1.0f, 1.0f}) PutLeFloat(track, v);
        // Node 0: even timing and the curve; the last node: eased in.
        PutLe32(track, i == 0 ? (0x00010000u | curve << 20) : (i == 3 ? 0x00000001u : 0u));
    }
    const std::string digits = ToCodeDigits(WithChecksum(track));
    const std::string on = std::string(" (") + curveName + " curve)";
    Check(SetClipboardText(L"PXT1." + std::wstring(digits.begin(), digits.end())),
          ("the stand-in puts the even-speed track's code on the clipboard" + on).c_str());
    Key(UINT(Binding("ToggleUI")));
    Frames(2);
    Click(kTracksTab.x, kTracksTab.y);
    Click(kPasteCode.x, kPasteCode.y);
    const Shot pasted = DrawAndCapture();
    SavePng(pasted, ShotPath(shot));
    Check(CountIn(pasted, 0x00C000, kShareMessage) > 40 && CountIn(pasted, 0xFF0000, kShareMessage) == 0,
          ("PASTE CODE takes the even-speed track: a green line says it was pasted" + on).c_str(),
          Fmt("%d green, %d red pixels", CountIn(pasted, 0x00C000, kShareMessage),
              CountIn(pasted, 0xFF0000, kShareMessage)));
    Key(UINT(Binding("ToggleUI")));
    Frames(2);

    // Frame k's step (its frame time) shows in the view the stand-in hands over on frame k + 1.
    const float frameTimes[] = {1.0f / 60.0f, 1.0f / 30.0f, 0.0125f, 1.0f / 45.0f};
    std::vector<std::array<double, 3>> eyes;
    std::vector<float> steps;
    SendMessageW(GameWindow(), WM_KEYDOWN, UINT(Binding("PlayTrack")), 1);
    for (int k = 0; k < 600; ++k) {
        const float step = frameTimes[k % 4];
        FrameTime() = step;
        GameFrame();
        if (k == 0) SendMessageW(GameWindow(), WM_KEYUP, UINT(Binding("PlayTrack")), 0xC0000001);
        std::array<double, 3> eye;
        EyeOf(renderedView, eye.data());
        eyes.push_back(eye);
        steps.push_back(step);
        if (eyes.size() > 20 && eyes[eyes.size() - 20] == eye) break;  // at rest
    }
    FrameTime() = 1.0f / 60.0f;

    // Speed between consecutive views on the way to a unit before the eased segment begins.
    const double before = xs[2] - 1.0;
    double low = 1e30, high = 0.0, lastSpeed = 0.0;
    int counted = 0;
    bool forward = true;
    for (size_t k = 2; k < eyes.size(); ++k) {
        const double dx = eyes[k][0] - eyes[k - 1][0], dy = eyes[k][1] - eyes[k - 1][1];
        const double dz = eyes[k][2] - eyes[k - 1][2];
        const double speed = std::sqrt(dx * dx + dy * dy + dz * dz) / steps[k - 1];
        forward = forward && dx >= -1e-4;
        if (speed > 0.0) lastSpeed = speed;
        if (eyes[k - 1][0] <= xs[0] || eyes[k][0] >= before) continue;
        low = std::min(low, speed);
        high = std::max(high, speed);
        ++counted;
    }
    Check(counted > 60 && high / low - 1.0 < 0.01,
          ("even speed: the eye moves the same distance per unit of frame time within 1%" + on).c_str(),
          Fmt("%d frames, %.4f to %.4f units/s", counted, low, high));
    Check(forward, ("even speed: the eye never moves backwards" + on).c_str());
    const std::array<double, 3>& rest = eyes.back();
    const double off = std::fabs(rest[0] - xs[3]) + std::fabs(rest[1] - 5.0) + std::fabs(rest[2] - 3.0);
    Check(off < 1e-3, ("even speed: the eye comes to rest on the last node" + on).c_str(),
          Fmt("%.4f %.4f %.4f after %zu frames", rest[0], rest[1], rest[2], eyes.size()));
    Check(lastSpeed < 0.05 * high,
          ("even speed: easing into the last node slows the eye almost to a stop" + on).c_str(),
          Fmt("last step at %.4f units/s", lastSpeed));
}

// The centripetal curve on spacings of 2, 20 and 4 units; the uniform curve on 3, 9 and 4 (its
// tangents within three times each segment's span, so it never turns back along x).
void EvenSpeedSession() {
    if (!StartGame()) return;
    Frames(5);
    EvenSpeedRun("centripetal", 1, {0, 2, 22, 26}, "40-even-speed-pasted");
    EvenSpeedRun("uniform", 0, {0, 3, 12, 16}, "41-even-speed-uniform-pasted");
}

// ---------------------------------------------------------------------------------------------
// A flight recorded by hand and played back as the track it was kept as.
namespace {

// A [RECORDING] value of the settings file.
float RecordingTolerance(const char* key) {
    char text[64] = {};
    GetPrivateProfileStringA("RECORDING", key, "", text, sizeof text, kIniPath);
    return std::strtof(text, nullptr);
}

// The rotation between the camera axes of two views, in degrees: the same in the view as in the
// pose, and accurate near zero (from the distance between the matrices, not an arc cosine).
double TurnBetween(const Mat& a, const Mat& b) {
    double squared = 0.0;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) squared += (double(a.m[i][j]) - b.m[i][j]) * (double(a.m[i][j]) - b.m[i][j]);
    return 2.0 * std::asin(std::min(1.0, std::sqrt(squared / 8.0))) * 180.0 / 3.14159265358979;
}

// The angle between the viewing directions (camera Z, the third column) of two views, in degrees.
double LookBetween(const Mat& a, const Mat& b) {
    const double fa[3] = {a.m[0][2], a.m[1][2], a.m[2][2]}, fb[3] = {b.m[0][2], b.m[1][2], b.m[2][2]};
    const double c[3] = {fa[1] * fb[2] - fa[2] * fb[1], fa[2] * fb[0] - fa[0] * fb[2], fa[0] * fb[1] - fa[1] * fb[0]};
    const double dot = fa[0] * fb[0] + fa[1] * fb[1] + fa[2] * fb[2];
    return std::atan2(std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]), dot) * 180.0 / 3.14159265358979;
}

double EyeDistance(const Mat& a, const Mat& b) {
    double ea[3], eb[3];
    EyeOf(a, ea);
    EyeOf(b, eb);
    return std::sqrt((ea[0] - eb[0]) * (ea[0] - eb[0]) + (ea[1] - eb[1]) * (ea[1] - eb[1]) +
                     (ea[2] - eb[2]) * (ea[2] - eb[2]));
}

double FovDegrees(int16_t units) { return units * 360.0 / 65535.0; }

void Press(UINT vk) {
    SendMessageW(GameWindow(), WM_KEYDOWN, vk, 1);
    SendMessageW(GameWindow(), WM_KEYUP, vk, 0xC0000001);
}

// Pure red pixels (the REC mark's) in the picture's top right corner.
int RedInRecCorner(const Shot& shot) { return CountPixels(shot, 0xFF0000, shot.width - 240, 0, shot.width, 80); }

// The name of a file in the autosave folder that ends in `suffix` ("" when there is none).
std::string AutosavedFile(const char* suffix) {
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA((std::string("scripts\\Pexaro\\Tracks\\autosave\\*") + suffix).c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return "";
    FindClose(find);
    return std::string("scripts\\Pexaro\\Tracks\\autosave\\") + data.cFileName;
}

float NodeFloat(const std::vector<uint8_t>& file, int node, int index) {
    float v = 0.0f;
    std::memcpy(&v, file.data() + 8 + 48 * size_t(node) + 4 + 4 * size_t(index), 4);
    return v;
}

// The rotation of a view matrix's upper 3 x 3 as a unit quaternion (x, y, z, w), in double.
struct Quat {
    double x, y, z, w;
};
Quat RotationOf(const Mat& v) {
    const double m00 = v.m[0][0], m11 = v.m[1][1], m22 = v.m[2][2];
    Quat q{};
    const double trace = m00 + m11 + m22;
    if (trace > 0.0) {
        const double r = std::sqrt(1.0 + trace) * 2.0;
        q = {(v.m[1][2] - v.m[2][1]) / r, (v.m[2][0] - v.m[0][2]) / r, (v.m[0][1] - v.m[1][0]) / r, 0.25 * r};
    } else if (m00 > m11 && m00 > m22) {
        const double r = std::sqrt(1.0 + m00 - m11 - m22) * 2.0;
        q = {0.25 * r, (v.m[0][1] + v.m[1][0]) / r, (v.m[2][0] + v.m[0][2]) / r, (v.m[1][2] - v.m[2][1]) / r};
    } else if (m11 > m22) {
        const double r = std::sqrt(1.0 + m11 - m00 - m22) * 2.0;
        q = {(v.m[0][1] + v.m[1][0]) / r, 0.25 * r, (v.m[1][2] + v.m[2][1]) / r, (v.m[2][0] - v.m[0][2]) / r};
    } else {
        const double r = std::sqrt(1.0 + m22 - m00 - m11) * 2.0;
        q = {(v.m[2][0] + v.m[0][2]) / r, (v.m[1][2] + v.m[2][1]) / r, 0.25 * r, (v.m[0][1] - v.m[1][0]) / r};
    }
    const double n = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    return {q.x / n, q.y / n, q.z / n, q.w / n};
}
double Dot(const Quat& a, const Quat& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
// The rotation `s` of the way from a to b, along the shorter arc.
Quat Slerp(const Quat& a, Quat b, double s) {
    double d = Dot(a, b);
    if (d < 0.0) {
        b = {-b.x, -b.y, -b.z, -b.w};
        d = -d;
    }
    const double angle = std::acos(std::min(1.0, d));
    if (angle < 1e-9) return a;
    const double wa = std::sin((1.0 - s) * angle) / std::sin(angle), wb = std::sin(s * angle) / std::sin(angle);
    return {wa * a.x + wb * b.x, wa * a.y + wb * b.y, wa * a.z + wb * b.z, wa * a.w + wb * b.w};
}
// The angle between two rotations in degrees, accurate near zero.
double DegreesBetween(const Quat& a, const Quat& b) {
    const double dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z, dw = a.w - b.w;
    const double sx = a.x + b.x, sy = a.y + b.y, sz = a.z + b.z, sw = a.w + b.w;
    const double chord =
        std::sqrt(std::min(dx * dx + dy * dy + dz * dz + dw * dw, sx * sx + sy * sy + sz * sz + sw * sw));
    return 4.0 * std::asin(std::min(1.0, chord / 2.0)) * 180.0 / 3.14159265358979;
}

// The "Show REC mark" box at the right end of the TRACKS tab's RECORD line.
constexpr POINT kShowRecMark = {683, 571};

// Five seconds of game time flown with held movement, climb, zoom and roll keys and the mouse
// turning the camera, recorded with the ToggleRecording key and kept as "Recording 1". Played,
// the track hands the game views within the [RECORDING] tolerances of the ones flown, at the same
// times, and comes to rest on the last one.
void RecordingSession() {
    if (!StartGame()) return;
    Frames(5);
    const float positionTolerance = RecordingTolerance("PositionTolerance");
    const float angleTolerance = RecordingTolerance("AngleTolerance");
    const float fovTolerance = RecordingTolerance("FovTolerance");
    const int recordKey = Binding("ToggleRecording");
    Check(recordKey == int(kF11) && positionTolerance == 0.05f && angleTolerance == 0.5f && fovTolerance == 0.5f,
          "recording: the shipped file binds F11 and holds the default tolerances",
          Fmt("%s; %g units, %g degrees, %g degrees", IniLine("ToggleRecording").c_str(), positionTolerance,
              angleTolerance, fovTolerance));

    // Mouse look follows the real cursor: it starts in the middle of the window, well clear of
    // the edges where the camera would put it back.
    const POINT centre = {400, 360};
    SetCursorPos(centre.x, centre.y);
    Key(UINT(Binding("ToggleCamera")));
    Frames(3);
    POINT at{};
    GetCursorPos(&at);
    Check(ToolCameraOn() && at.x == centre.x && at.y == centre.y, "recording: the tool camera is on, the cursor placed",
          Fmt("cursor at %ld, %ld", at.x, at.y));

    // Frame times that change every frame; the playback below takes the same ones, so pose k of
    // the flight and frame k of the playback stand at the same time on the track's clock.
    const float kSteps[] = {1.0f / 60.0f, 1.0f / 30.0f, 0.0125f, 1.0f / 45.0f};
    auto step = [&](size_t k) { return kSteps[k % 4]; };
    const struct {
        const char* action;
        float from, to;  // seconds into the flight
    } held[] = {{"MoveCameraForward", 0.3f, 3.6f},
                {"MoveCameraUp", 1.0f, 2.2f},
                {"MoveCameraRight", 2.4f, 4.4f},
                {"IncreaseFOV", 3.0f, 3.2f},
                {"RollCameraLeft", 3.6f, 4.1f}};
    bool down[std::size(held)] = {};

    // Pose k is stored at the end of frame k, at time t(k), and is the view of frame k + 1.
    Press(UINT(recordKey));
    std::vector<Mat> flown;  // flown[k]: pose k as the game was handed it
    std::vector<int16_t> flownFov;
    std::vector<float> times;
    float t = 0.0f;
    Shot mark;
    for (size_t k = 0;; ++k) {
        if (k > 0) t += step(k);
        FrameTime() = step(k);
        for (size_t h = 0; h < std::size(held); ++h) {
            const bool hold = t >= held[h].from && t < held[h].to;
            if (hold != down[h])
                SendMessageW(GameWindow(), hold ? WM_KEYDOWN : WM_KEYUP, UINT(Binding(held[h].action)),
                             hold ? 1 : 0xC0000001);
            down[h] = hold;
        }
        const double turn = 2.0 * 3.14159265358979 * t;
        SetCursorPos(centre.x + int(std::lround(250.0 * std::sin(turn / 5.0))),
                     centre.y + int(std::lround(60.0 * std::sin(turn / 2.5))));
        const bool shoot = mark.pixels.empty() && t >= 1.0f;  // the boxes ahead
        GameFrame(shoot ? &mark : nullptr);
        if (k > 0) {
            flown.push_back(renderedView);
            flownFov.push_back(FovUnits());
        }
        times.push_back(t);
        if (t >= 5.0f) break;
    }
    // Stopped after the last pose: the frame after it shows that pose and stores none.
    Press(UINT(recordKey));
    Shot stopped;
    FrameTime() = step(times.size());
    GameFrame(&stopped);
    flown.push_back(renderedView);
    flownFov.push_back(FovUnits());
    const size_t poses = times.size();
    SavePng(mark, ShotPath("50-recording-mark"));

    // Only the mouse turns the view's direction: the roll keys turn the camera about it.
    double travelled = 0.0, widestTurn = 0.0, mouseTurn = 0.0, lowFov = 1e9, highFov = 0.0;
    for (size_t k = 1; k < poses; ++k) {
        travelled += EyeDistance(flown[k], flown[k - 1]);
        widestTurn = std::max(widestTurn, TurnBetween(flown[k], flown[0]));
        mouseTurn = std::max(mouseTurn, LookBetween(flown[k], flown[0]));
        lowFov = std::min(lowFov, FovDegrees(flownFov[k]));
        highFov = std::max(highFov, FovDegrees(flownFov[k]));
    }
    Check(travelled > 30.0 && widestTurn > 20.0 && mouseTurn > 8.0 && highFov - lowFov > 15.0,
          "recording: five seconds flown with held keys and mouse look",
          Fmt("%zu poses over %.3f s: %.2f units travelled, turned up to %.1f degrees (the mouse %.1f), "
              "field of view %.1f to %.1f",
              poses, times.back(), travelled, widestTurn, mouseTurn, lowFov, highFov));
    Check(RedInRecCorner(mark) > 150 && RedInRecCorner(stopped) == 0,
          "recording: the REC mark shows in the top right corner with the overlay hidden, and goes at the stop",
          Fmt("%d red pixels while recording, %d after", RedInRecCorner(mark), RedInRecCorner(stopped)));

    // The background thread keeps the flight; the new track is one edit, which autosave writes.
    Key(UINT(Binding("ToggleUI")));
    Frames(2);
    Click(kTracksTab.x, kTracksTab.y);
    std::string autosaved;
    const DWORD keepStart = GetTickCount();
    int waited = 0;
    for (; autosaved.empty() && GetTickCount() - keepStart < 120000; ++waited) {
        GameFrame();
        autosaved = AutosavedFile(" Recording 1.bin");
    }
    SavePng(DrawAndCapture(), ShotPath("51-recording-tracks-tab"));
    Click(kSave.x, kSave.y);
    Click(kSaveDialogSave.x, kSaveDialogSave.y);
    const std::vector<uint8_t> kept = ReadFileBytes("scripts\\Pexaro\\Tracks\\Recording 1.bin");
    const int32_t nodes = NodeCount(kept);
    Check(!autosaved.empty() && nodes >= 2 && ReadFileBytes(autosaved.c_str()) == kept,
          "recording: kept as the current track Recording 1, autosaved, and SAVE writes it as Recording 1.bin",
          Fmt("%d nodes, autosaved as %s (looked for over %d frames, %lu ms)", nodes, autosaved.c_str(), waited,
              GetTickCount() - keepStart));
    if (nodes < 2) return;
    double total = 0.0;
    for (int i = 1; i < nodes; ++i) total += NodeFloat(kept, i, 8);
    // Every start and stop of a key is a corner the curve needs a few short spans for; this flight
    // has ten of them in five seconds.
    Check(nodes * 3 < int(poses), "recording: the track has far fewer nodes than the frames recorded",
          Fmt("%d nodes for %zu frames (%.1f%%)", nodes, poses, 100.0 * nodes / double(poses)));
    Check(std::fabs(total - times.back()) < 1e-3, "recording: the node times add up to the flight's length",
          Fmt("%.4f s of nodes, %.4f s flown", total, times.back()));
    Key(UINT(Binding("ToggleUI")));
    Frames(2);

    // Played with the same frame times: frame k of the playback shows time t(k).
    Press(UINT(Binding("PlayTrack")));
    std::vector<Mat> played;
    std::vector<int16_t> playedFov;
    for (size_t k = 0; k < poses + 20; ++k) {
        FrameTime() = step(k + 1);
        GameFrame();
        played.push_back(renderedView);
        playedFov.push_back(FovUnits());
    }
    FrameTime() = 1.0f / 60.0f;
    double farthest = 0.0, widest = 0.0, widestLook = 0.0, fovOff = 0.0;
    size_t worst = 0;
    for (size_t k = 0; k < poses; ++k) {
        const double off = EyeDistance(played[k], flown[k]);
        if (off > farthest) worst = k;
        farthest = std::max(farthest, off);
        widest = std::max(widest, TurnBetween(played[k], flown[k]));
        widestLook = std::max(widestLook, LookBetween(played[k], flown[k]));
        fovOff = std::max(fovOff, std::fabs(FovDegrees(playedFov[k]) - FovDegrees(flownFov[k])));
    }
    // The margins cover what the views add to the poses: float matrices and whole field-of-view units.
    Check(farthest <= positionTolerance + 0.005, "recording, played: every eye within the position tolerance",
          Fmt("at most %.4f units (frame %zu at %.3f s), tolerance %g", farthest, worst, times[worst],
              positionTolerance));
    Check(widest <= angleTolerance + 0.05 && widestLook <= angleTolerance + 0.05,
          "recording, played: every view direction and roll within the angle tolerance",
          Fmt("turned at most %.4f degrees, looked at most %.4f degrees off, tolerance %g", widest, widestLook,
              angleTolerance));
    Check(fovOff <= fovTolerance + 0.05, "recording, played: every field of view within the tolerance",
          Fmt("at most %.4f degrees off, tolerance %g", fovOff, fovTolerance));
    bool still = true;
    for (size_t k = poses; k < played.size(); ++k) still = still && MaxDiff(played[k], played.back()) == 0.0f;
    Check(still && MaxDiff(played.back(), flown.back()) < 1e-3f && playedFov.back() == flownFov.back() &&
              GameSpeed() == 1.0f,
          "recording, played: the track ends at rest on the last pose flown, the game at normal speed",
          Fmt("%.5f from it, speed %g", MaxDiff(played.back(), flown.back()), GameSpeed()));

    // Played again at another, uneven frame rate: its frames fall between the flight's, and each
    // view stays within the tolerances of the flight's blend at that moment (the eye and the field
    // of view along a straight line between the two frames about it, the rotation along the arc).
    const float kReplaySteps[] = {1.0f / 37.0f, 1.0f / 90.0f, 1.0f / 24.0f, 0.007f, 1.0f / 55.0f};
    Press(UINT(Binding("PlayTrack")));
    double replayTime = 0.0, replayEye = 0.0, replayTurn = 0.0, replayFov = 0.0, worstAt = 0.0;
    int between = 0, replayed = 0;
    for (size_t k = 0; replayTime <= times.back() && k < 4 * poses; ++k) {
        const float frameTime = kReplaySteps[k % std::size(kReplaySteps)];
        FrameTime() = frameTime;
        GameFrame();
        size_t j = 0;
        while (j + 2 < poses && times[j + 1] < replayTime) ++j;
        const double span = double(times[j + 1]) - times[j];
        const double s = span > 0.0 ? std::clamp((replayTime - times[j]) / span, 0.0, 1.0) : 0.0;
        between += s > 0.01 && s < 0.99 ? 1 : 0;
        double a[3], b[3], eye[3];
        EyeOf(flown[j], a);
        EyeOf(flown[j + 1], b);
        EyeOf(renderedView, eye);
        double off = 0.0;
        for (int i = 0; i < 3; ++i)
            off += (eye[i] - (a[i] + s * (b[i] - a[i]))) * (eye[i] - (a[i] + s * (b[i] - a[i])));
        off = std::sqrt(off);
        if (off > replayEye) worstAt = replayTime;
        replayEye = std::max(replayEye, off);
        const Quat blend = Slerp(RotationOf(flown[j]), RotationOf(flown[j + 1]), s);
        replayTurn = std::max(replayTurn, DegreesBetween(RotationOf(renderedView), blend));
        const double fov = FovDegrees(flownFov[j]) + s * (FovDegrees(flownFov[j + 1]) - FovDegrees(flownFov[j]));
        replayFov = std::max(replayFov, std::fabs(FovDegrees(FovUnits()) - fov));
        ++replayed;
        replayTime += frameTime;
    }
    FrameTime() = 1.0f / 60.0f;
    Check(between * 2 > replayed && replayEye <= positionTolerance + 0.005 && replayTurn <= angleTolerance + 0.05 &&
              replayFov <= fovTolerance + 0.05,
          "recording, played at another frame rate: every view within the tolerances of the flight's blend at "
          "that moment",
          Fmt("%d frames (%d between the flight's): eye at most %.4f units off (at %.3f s), turned at most %.4f "
              "degrees, field of view at most %.4f degrees; tolerances %g, %g, %g",
              replayed, between, replayEye, worstAt, replayTurn, replayFov, positionTolerance, angleTolerance,
              fovTolerance));
    for (int i = 0; i < 30; ++i) GameFrame();  // to the end of the track, which stops it

    // Switched off with its box in the TRACKS tab, the mark is not drawn over a recording, and the
    // settings file keeps the choice.
    Key(UINT(Binding("ToggleUI")));
    Frames(2);
    Click(kShowRecMark.x, kShowRecMark.y);
    Key(UINT(Binding("ToggleUI")));
    Frames(2);
    Press(UINT(recordKey));
    Shot unmarked;
    for (int i = 0; i < 60; ++i) GameFrame(i == 59 ? &unmarked : nullptr);
    Press(UINT(recordKey));
    SavePng(unmarked, ShotPath("52-recording-no-mark"));
    // That it recorded: its track is kept and autosaved as the first one was.
    std::string second;
    for (const DWORD start = GetTickCount(); second.empty() && GetTickCount() - start < 120000;) {
        GameFrame();
        second = AutosavedFile(" Recording 2.bin");
    }
    const UINT stored = GetPrivateProfileIntA("RECORDING", "ShowMark", -1, kIniPath);
    Check(RedInRecCorner(unmarked) == 0 && stored == 0 && !second.empty(),
          "recording: with Show REC mark off no mark is drawn over a recording, and ShowMark=0 is stored",
          Fmt("%d red pixels in the corner while recording (kept as %s); ShowMark=%d", RedInRecCorner(unmarked),
              second.empty() ? "nothing" : second.c_str(), int(stored)));
    Check(nonFiniteFrames == 0, "recording: the host's view and field of view stay finite in every frame",
          Fmt("%d of %d frames", nonFiniteFrames, frameNumber));
}

// Two runs of the game that each record a flight and SAVE it with the name offered. Recordings
// are numbered from 1 in every run; the second run's is named past the first's file, and saving
// over that file asks first.
const char* const kFirstRecording = "scripts\\Pexaro\\Tracks\\Recording 1.bin";
const char* const kSecondRecording = "scripts\\Pexaro\\Tracks\\Recording 2.bin";
constexpr POINT kSaveDialogName = {400, 121};
constexpr POINT kReplaceYes = {305, 167};

// The camera on, `frames` frames flown forward while recording, and the flight kept: the bytes
// of its autosave file, whose name ends in `suffix` ("" when none came within two minutes).
std::vector<uint8_t> RecordFlight(int frames, const char* suffix) {
    Key(UINT(Binding("ToggleCamera")));
    Press(UINT(Binding("ToggleRecording")));
    Frames(2);
    SendMessageW(GameWindow(), WM_KEYDOWN, UINT(Binding("MoveCameraForward")), 1);
    Frames(frames);
    SendMessageW(GameWindow(), WM_KEYUP, UINT(Binding("MoveCameraForward")), 0xC0000001);
    Frames(2);
    Press(UINT(Binding("ToggleRecording")));
    std::string autosaved;
    for (const DWORD start = GetTickCount(); autosaved.empty() && GetTickCount() - start < 120000;) {
        GameFrame();
        autosaved = AutosavedFile(suffix);
    }
    return autosaved.empty() ? std::vector<uint8_t>{} : ReadFileBytes(autosaved.c_str());
}

// The overlay shown on TRACKS, SAVE pressed and the dialog's Save pressed on the name offered.
void SaveWithTheOfferedName() {
    Key(UINT(Binding("ToggleUI")));
    Frames(2);
    Click(kTracksTab.x, kTracksTab.y);
    Click(kSave.x, kSave.y);
    Click(kSaveDialogSave.x, kSaveDialogSave.y);
}

void RecordFirstSession() {
    if (!StartGame()) return;
    Frames(5);
    const std::vector<uint8_t> kept = RecordFlight(90, " Recording 1.bin");
    SaveWithTheOfferedName();
    Check(NodeCount(kept) >= 2 && ReadFileBytes(kFirstRecording) == kept,
          "record first: the run's recording, saved with the name offered, is Recording 1.bin",
          Fmt("%d nodes", NodeCount(kept)));
}

void RecordAgainSession() {
    const std::vector<uint8_t> first = ReadFileBytes(kFirstRecording);
    Check(NodeCount(first) >= 2, "record again: the last run left Recording 1.bin");
    if (!StartGame()) return;
    Frames(5);
    const std::vector<uint8_t> kept = RecordFlight(40, " Recording 2.bin");
    SaveWithTheOfferedName();
    Check(NodeCount(kept) >= 2 && kept != first && ReadFileBytes(kSecondRecording) == kept &&
              ReadFileBytes(kFirstRecording) == first,
          "record again: this run's recording is Recording 2, saved beside the last run's, which stays",
          Fmt("%zu and %zu bytes", kept.size(), first.size()));

    // Saved over the last run's file by name: the dialog asks, and only YES replaces it.
    Click(kSave.x, kSave.y);
    Click(kSaveDialogName.x, kSaveDialogName.y);
    Key(VK_END);
    for (int i = 0; i < 12; ++i) Key(VK_BACK);
    Type("Recording 1");
    Click(kSaveDialogSave.x, kSaveDialogSave.y);
    Frames(2);
    const Shot asked = DrawAndCapture();
    SavePng(asked, ShotPath("52-replace-question"));
    Check(ReadFileBytes(kFirstRecording) == first, "record again: SAVE onto Recording 1.bin asks before replacing it");
    Click(kReplaceYes.x, kReplaceYes.y);
    Check(ReadFileBytes(kFirstRecording) == kept, "record again: YES replaces it with this run's track");
}

}  // namespace

// The track drawn into the game's picture by the plug-in, against the game's own drawing of the
// same world points.
constexpr POINT kCameraTab = TabButton(pexaro::kCameraTab);
constexpr uint32_t kToolPathColour = 0x40E0FF, kToolNodeColour = 0xFF48DC, kToolSelectedColour = 0xFFFFFF;
constexpr uint32_t kOwnRingColour = 0x0000FF;

// The world point the game's projection (its field of view as it keeps it) shows at pixel
// (px, py), `depth` units ahead of the camera.
WorldPoint Unproject(float px, float py, float depth) {
    const Mat world = InverseRigid(renderedView);
    const float h = VerticalScale();
    const float w = float(presentParams.BackBufferWidth), hh = float(presentParams.BackBufferHeight);
    const float cx = (px / w * 2 - 1) * (w / hh) / h * depth, cy = -(1 - py / hh * 2) / h * depth;
    WorldPoint p{world.m[3][0], world.m[3][1], world.m[3][2]};
    const float along[3] = {cx, cy, depth};
    for (int k = 0; k < 3; ++k) {
        p.x += along[k] * world.m[k][0];
        p.y += along[k] * world.m[k][1];
        p.z += along[k] * world.m[k][2];
    }
    return p;
}

// The camera's rotation as the plug-in's track nodes hold it: rows of the camera's world matrix.
std::array<float, 4> CameraQuaternion() {
    const Mat r = InverseRigid(renderedView);
    const float(&m)[4][4] = r.m;
    const float trace = m[0][0] + m[1][1] + m[2][2];
    float x, y, z, w;
    if (trace > 0) {
        const float s = std::sqrt(trace + 1) * 2;
        w = s / 4, x = (m[1][2] - m[2][1]) / s, y = (m[2][0] - m[0][2]) / s, z = (m[0][1] - m[1][0]) / s;
    } else if (m[0][0] > m[1][1] && m[0][0] > m[2][2]) {
        const float s = std::sqrt(1 + m[0][0] - m[1][1] - m[2][2]) * 2;
        x = s / 4, w = (m[1][2] - m[2][1]) / s, y = (m[0][1] + m[1][0]) / s, z = (m[2][0] + m[0][2]) / s;
    } else if (m[1][1] > m[2][2]) {
        const float s = std::sqrt(1 + m[1][1] - m[0][0] - m[2][2]) * 2;
        y = s / 4, w = (m[2][0] - m[0][2]) / s, x = (m[0][1] + m[1][0]) / s, z = (m[1][2] + m[2][1]) / s;
    } else {
        const float s = std::sqrt(1 + m[2][2] - m[0][0] - m[1][1]) * 2;
        z = s / 4, w = (m[0][1] - m[1][0]) / s, x = (m[2][0] + m[0][2]) / s, y = (m[1][2] + m[2][1]) / s;
    }
    return {x, y, z, w};
}

struct Centre {
    double x = 0, y = 0;
    int pixels = 0;
};
// The centre of the pixels of colour `rgb` within `reach` of (x, y): their mean, or (`outline`)
// the middle of their extent, which a node's number drawn over a corner of a ring leaves alone.
Centre CentreOf(const Shot& shot, uint32_t rgb, float x, float y, int reach, bool outline = false) {
    Centre c;
    int left = shot.width, right = -1, top = shot.height, bottom = -1;
    const int x0 = int(std::lround(x)), y0 = int(std::lround(y));
    for (int py = std::max(0, y0 - reach); py <= std::min(shot.height - 1, y0 + reach); ++py)
        for (int px = std::max(0, x0 - reach); px <= std::min(shot.width - 1, x0 + reach); ++px)
            if (Near(shot.At(px, py), rgb)) {
                c.x += px;
                c.y += py;
                ++c.pixels;
                left = std::min(left, px), right = std::max(right, px);
                top = std::min(top, py), bottom = std::max(bottom, py);
            }
    if (c.pixels && outline) {
        c.x = (left + right) / 2.0, c.y = (top + bottom) / 2.0;
    } else if (c.pixels) {
        c.x /= c.pixels, c.y /= c.pixels;
    }
    return c;
}

int ToolPathPixels(const Shot& shot) {
    return CountPixels(shot, kToolPathColour, 0, 0, shot.width, shot.height) +
           CountPixels(shot, kToolNodeColour, 0, 0, shot.width, shot.height);
}

// Every node's marker, the plug-in's (in `toolColour`, or the selected one's for node
// `selected`) and the game's own ring, found by colour about where the game's projection puts
// the node: at most 2 pixels apart.
void CheckMarkers(const Shot& shot, const char* what, int selected = -1) {
    for (size_t i = 0; i < ownMarkers.size(); ++i) {
        float x = 0, y = 0;
        const bool inFront = ProjectOwn(ownMarkers[i], &x, &y);
        const bool isSelected = int(i) == selected;
        const Centre own = CentreOf(shot, kOwnRingColour, x, y, 11, true);
        const Centre tool =
            CentreOf(shot, isSelected ? kToolSelectedColour : kToolNodeColour, x, y, isSelected ? 9 : 6);
        const double apart = std::hypot(tool.x - own.x, tool.y - own.y);
        Check(inFront && own.pixels > 40 && tool.pixels > (isSelected ? 60 : 20) && apart <= 2.0,
              Fmt("scene path, %s: node %zu's %smarker lands on the game's own", what, i + 2,
                  isSelected ? "selected " : "")
                  .c_str(),
              Fmt("%.2f px apart: the plug-in's at %.1f %.1f (%d pixels), the game's at %.1f %.1f (%d), projected "
                  "to %.1f %.1f",
                  apart, tool.x, tool.y, tool.pixels, own.x, own.y, own.pixels, x, y));
    }
}

// The track's .chan camera as players make it, by the shipped command-line tool
// (tools\pexaro-track.exe) with the FovScale the plug-in measured, read back by the .chan
// conventions alone: position, Euler angles in degrees applied about X, then Y, then Z, a camera
// looking along its local -Z with +Y up, the picture's vertical angle. The nodes' positions in it,
// seen by its first frame's camera (the node where the game's camera is) in a picture of the back
// buffer's shape, must land on the game's own rings in `shot`, at most 2 pixels apart.
void CheckChanExport(const Shot& shot, const std::vector<uint8_t>& track, const std::string& fovScale) {
    const char* name = fovIsHorizontal ? "scene path: the track's .chan camera, horizontal rule, puts node %zu on "
                                         "the game's ring"
                                       : "scene path: the track's .chan camera, vertical rule, puts node %zu on "
                                         "the game's ring";
    if (fovScale.empty()) {
        Check(false, "scene path: the .chan export has the measured FovScale", "none in Pexaro.log");
        return;
    }
    if (FILE* f = std::fopen("scene-track.bin", "wb")) {
        std::fwrite(track.data(), 1, track.size(), f);
        std::fclose(f);
    }
    // One frame a second: the node times (0, 600, 602 and 604 s) are frames 1, 601, 603 and 605.
    std::wstring command = L"tools\\pexaro-track.exe sample scene-track.bin --rate 1 --format chan --fov-scale " +
                           std::wstring(fovScale.begin(), fovScale.end());
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE out = CreateFileW(L"scene-track.chan", GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0, nullptr);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = out;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process{};
    DWORD code = DWORD(-1);
    if (out != INVALID_HANDLE_VALUE && CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW,
                                                      nullptr, nullptr, &startup, &process)) {
        WaitForSingleObject(process.hProcess, 120000);
        GetExitCodeProcess(process.hProcess, &code);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    if (out != INVALID_HANDLE_VALUE) CloseHandle(out);
    const std::string command8(command.begin(), command.end());
    if (code != 0) {
        Check(false, "scene path: the command-line tool writes the track's .chan",
              Fmt("%s: exit %ld (error %lu)", command8.c_str(), long(code), GetLastError()));
        return;
    }
    std::vector<std::array<double, 8>> frames;  // frame, x, y, z, rx, ry, rz, vertical angle
    if (FILE* f = std::fopen("scene-track.chan", "rb")) {
        char line[256];
        while (std::fgets(line, sizeof line, f)) {
            std::array<double, 8> v{};
            if (std::sscanf(line, "%lf %lf %lf %lf %lf %lf %lf %lf", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6],
                            &v[7]) == 8)
                frames.push_back(v);
        }
        std::fclose(f);
    }
    const auto frame = [&](int number) -> const std::array<double, 8>* {
        for (const auto& v : frames)
            if (v[0] == number) return &v;
        return nullptr;
    };
    const std::array<double, 8>* eye = frame(1);
    Check(frames.size() == 605 && eye, "scene path: the command-line tool writes the track's .chan",
          Fmt("%s: %zu frames", command8.c_str(), frames.size()));
    if (frames.size() != 605 || !eye) return;
    const double rad = 3.14159265358979323846 / 180.0;
    const double cx = std::cos((*eye)[4] * rad), sx = std::sin((*eye)[4] * rad);
    const double cy = std::cos((*eye)[5] * rad), sy = std::sin((*eye)[5] * rad);
    const double cz = std::cos((*eye)[6] * rad), sz = std::sin((*eye)[6] * rad);
    // Rz * Ry * Rx: its columns are the camera's local X, Y and Z in the world.
    const double r[3][3] = {{cz * cy, cz * sy * sx - sz * cx, cz * sy * cx + sz * sx},
                            {sz * cy, sz * sy * sx + cz * cx, sz * sy * cx - cz * sx},
                            {-sy, cy * sx, cy * cx}};
    const double w = shot.width, h = shot.height, halfTan = std::tan((*eye)[7] * rad / 2);
    for (size_t i = 0; i < ownMarkers.size(); ++i) {
        const std::array<double, 8>* node = frame(601 + 2 * int(i));
        float gx = 0, gy = 0;
        ProjectOwn(ownMarkers[i], &gx, &gy);
        const Centre own = CentreOf(shot, kOwnRingColour, gx, gy, 11, true);
        double local[3] = {0, 0, 0};
        for (int k = 0; k < 3; ++k)
            for (int j = 0; j < 3; ++j) local[k] += r[j][k] * ((*node)[1 + j] - (*eye)[1 + j]);
        const double depth = -local[2];
        const double x = (local[0] / depth / (halfTan * w / h) * 0.5 + 0.5) * w;
        const double y = (0.5 - local[1] / depth / halfTan * 0.5) * h;
        const double apart = std::hypot(x - own.x, y - own.y);
        Check(depth > 0 && own.pixels > 40 && apart <= 2.0, Fmt(name, i + 2).c_str(),
              Fmt("%.2f px apart: the .chan camera's at %.1f %.1f, the game's ring at %.1f %.1f (vertical angle %.4g)",
                  apart, x, y, own.x, own.y, (*eye)[7]));
    }
}

// The track: a first node where the camera is, looking as it looks, then three around the car,
// parked where the camera sees it low on the right (clear of the overlay's windows). The first
// segment takes ten minutes, so a playback's first seconds show the picture from where it was.
void ScenePathSession() {
    gameWindowWidth = 1024;
    gameWindowHeight = 768;
    if (!StartGame()) return;
    Frames(5);
    Key(UINT(Binding("ToggleCamera")));
    Frames(2);
    // A zoom, so the plug-in sees the game's projection at more than one field of view.
    Key(UINT(Binding("IncreaseFOV")), 20);
    Frames(2);
    std::string fovScale;  // as the log writes it, for the .chan export
    {
        const std::vector<uint8_t> bytes = ReadFileBytes("scripts\\Pexaro\\Pexaro.log");
        const std::string log(bytes.begin(), bytes.end());
        // The rule as one number: 1 for the vertical angle, the back buffer's height over its
        // width for the horizontal one.
        const double want =
            fovIsHorizontal ? double(presentParams.BackBufferHeight) / presentParams.BackBufferWidth : 1.0;
        const size_t at = log.find("field of view: measured FovScale=");
        const double got = at == std::string::npos ? 0.0 : std::atof(log.c_str() + at + 33);
        if (at != std::string::npos)
            fovScale = log.substr(at + 33, log.find_first_not_of("0123456789.e+-", at + 33) - (at + 33));
        Check(std::fabs(got - want) <= 1e-4 * want,
              fovIsHorizontal ? "scene path: the plug-in measured the game's rule, the horizontal angle"
                              : "scene path: the plug-in measured the game's rule, the vertical angle",
              Fmt("%s; the game's %.6g",
                  at == std::string::npos ? "no measurement in Pexaro.log"
                                          : log.substr(at, log.find('\r', at) - at).c_str(),
                  want));
    }
    const WorldPoint car = Unproject(880, 650, 16);
    std::memcpy(parkedAt, &car, sizeof parkedAt);
    carParked = true;
    const Mat axes = InverseRigid(renderedView);
    const auto around = [&](float right, float down, float ahead) {
        return WorldPoint{car.x + right * axes.m[0][0] + down * axes.m[1][0] + ahead * axes.m[2][0],
                          car.y + right * axes.m[0][1] + down * axes.m[1][1] + ahead * axes.m[2][1],
                          car.z + right * axes.m[0][2] + down * axes.m[1][2] + ahead * axes.m[2][2]};
    };
    ownMarkers = {around(-1.3f, -0.5f, 0.4f), around(1.1f, -0.9f, -0.5f), around(0.3f, 0.8f, 0.0f)};
    const Mat eye = InverseRigid(renderedView);
    const std::array<float, 4> q = CameraQuaternion();
    const float fov = FovUnits() * 360.0f / 65535.0f;  // as zoomed, so playback shows the same picture
    std::vector<uint8_t> track;
    PutLe32(track, 4);
    PutLe32(track, 0);  // Free
    for (int i = 0; i < 4; ++i) {
        const WorldPoint p = i == 0 ? WorldPoint{eye.m[3][0], eye.m[3][1], eye.m[3][2]} : ownMarkers[size_t(i - 1)];
        PutLe32(track, uint32_t(i + 1));
        for (float v : {p.x, p.y, p.z, q[0], q[1], q[2], q[3], fov, i == 1 ? 600.0f : 2.0f, 1.0f}) PutLeFloat(track, v);
        PutLe32(track, 0);
    }
    const std::string digits = ToCodeDigits(WithChecksum(track));
    Check(SetClipboardText(L"PXT1." + std::wstring(digits.begin(), digits.end())),
          "the stand-in puts the scene track's code on the clipboard");
    Key(UINT(Binding("ToggleUI")));
    Frames(2);
    Click(kTracksTab.x, kTracksTab.y);
    Click(kPasteCode.x, kPasteCode.y);
    Click(kCameraTab.x, kCameraTab.y);
    Frames(3);

    // The game's projection set on the device, wider than the field of view it keeps: the
    // plug-in must take the device's.
    projectionWidening = 1.25f;
    Frames(3);
    const Shot set = DrawAndCapture();
    SavePng(set, ShotPath("50-scene-path"));
    bool placed = true;
    std::string where;
    for (const WorldPoint& p : ownMarkers) {
        float x = 0, y = 0;
        placed = ProjectOwn(p, &x, &y) && x > 20 && x < set.width - 20 && y > 450 && y < set.height - 12 && placed;
        where += Fmt("%.0f,%.0f ", x, y);
    }
    Check(placed, "scene path: the nodes lie in the picture, clear of the main window", where);
    CheckMarkers(set, "the projection set on the device");
    Check(CountPixels(set, kToolPathColour, 0, 0, set.width, set.height) > 60, "scene path: the path's line is drawn",
          Fmt("%d pixels", CountPixels(set, kToolPathColour, 0, 0, set.width, set.height)));

    // The projection left the identity (folded into the view): the plug-in makes its own from the
    // field of view it wrote and the back buffer's aspect, which must be the game's.
    projectionWidening = 1.0f;
    projectionOnDevice = ProjectionOnDevice::FoldedIntoView;
    Frames(3);
    const Shot folded = DrawAndCapture();
    SavePng(folded, ShotPath("51-scene-path-identity"));
    CheckMarkers(folded, "the device's projection the identity");
    CheckChanExport(folded, track, fovScale);

    // Switched off by its key: none of its colours anywhere, and every pixel away from where it
    // was drawn exactly as with it on (no device state of the game's changed).
    Frames(2);
    const Shot on = DrawAndCapture();
    Key(UINT(Binding("ToggleScenePath")));
    Frames(2);
    const Shot off = DrawAndCapture();
    Check(ToolPathPixels(off) == 0 && CountPixels(off, kOwnRingColour, 0, 0, off.width, off.height) > 100,
          "scene path off: none of the path's colours is on screen, the game's own markers are",
          Fmt("%d pixels", ToolPathPixels(off)));
    std::vector<uint8_t> nearPath(size_t(on.width) * on.height, 0);
    const auto mark = [&](int cx, int cy, int reach) {
        for (int y = std::max(0, cy - reach); y <= std::min(on.height - 1, cy + reach); ++y)
            for (int x = std::max(0, cx - reach); x <= std::min(on.width - 1, cx + reach); ++x)
                nearPath[size_t(y) * on.width + x] = 1;
    };
    for (int y = 0; y < on.height; ++y)
        for (int x = 0; x < on.width; ++x)
            if (Near(on.At(x, y), kToolPathColour)) mark(x, y, 4);
    for (const WorldPoint& p : ownMarkers) {
        float x = 0, y = 0;
        if (ProjectOwn(p, &x, &y)) mark(int(std::lround(x)), int(std::lround(y)), 32);  // marker and number
    }
    int changedNear = 0, changedAway = 0;
    for (size_t i = 0; i < on.pixels.size() && i < off.pixels.size(); ++i)
        if (on.pixels[i] != off.pixels[i]) (nearPath[i] ? changedNear : changedAway)++;
    Check(changedNear > 200 && changedAway == 0, "scene path on and off: the pixels away from it are identical",
          Fmt("%d changed near the path, %d away from it", changedNear, changedAway));
    Key(UINT(Binding("ToggleScenePath")));
    Frames(2);
    CheckMarkers(DrawAndCapture(), "switched on again");

    // A click on the last node's marker selects it, drawn larger and white.
    float lastX = 0, lastY = 0;
    ProjectOwn(ownMarkers[2], &lastX, &lastY);
    Click(int(std::lround(lastX)), int(std::lround(lastY)));
    // The overlay's own mouse pointer, white too, goes where it covers nothing checked.
    SendMessageW(GameWindow(), WM_MOUSEMOVE, 0, MAKELPARAM(990, 12));
    Frames(2);
    CheckMarkers(DrawAndCapture(), "clicked", 2);

    // A device reset with the overlay up: drawn again afterwards.
    const HRESULT reset = Device()->Reset(&presentParams);
    Check(reset == D3D_OK, "scene path: Reset succeeds", Fmt("0x%08lx", reset));
    Frames(3);
    const Shot afterReset = DrawAndCapture();
    SavePng(afterReset, ShotPath("52-scene-path-after-reset"));
    CheckMarkers(afterReset, "after a reset", 2);

    // The overlay hidden: nothing. Then playback, the overlay shown over it (the TRACKS tab in
    // front, the nodes still in sight of the camera): nothing either.
    Key(UINT(Binding("ToggleUI")));
    Frames(2);
    Check(ToolPathPixels(DrawAndCapture()) == 0, "scene path: nothing with the overlay hidden");
    const Mat before = renderedView;
    Key(UINT(Binding("PlayTrack")));
    Key(UINT(Binding("ToggleUI")));
    Frames(3);
    const Shot playing = DrawAndCapture();
    SavePng(playing, ShotPath("53-scene-path-playing"));
    Check(MaxDiff(renderedView, before) > 0 && MaxDiff(renderedView, before) < 1e-2f,
          "scene path: the track plays, from where the camera was",
          Fmt("%.6f from the view before", MaxDiff(renderedView, before)));
    Check(ToolPathPixels(playing) == 0 && CountPixels(playing, kToolSelectedColour, int(lastX) - 9, int(lastY) - 9,
                                                      int(lastX) + 10, int(lastY) + 10) == 0,
          "scene path: none of it while a track plays", Fmt("%d pixels", ToolPathPixels(playing)));
    Key(UINT(Binding("StopTrack")));
    Frames(3);
    CheckMarkers(DrawAndCapture(), "after playback, the TRACKS tab in front", 2);
    carParked = false;
}

double Median(std::vector<double> values) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    const size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2.0;
}

// The first two frames after a device reset, with the overlay shown over a 100,000-node track
// on the TRACKS tab (the Path view beside it) and with the overlay hidden, timed in turn over
// several resets; the medians are compared, as this machine's load moves single figures a lot.
void ResetFramesSession() {
    if (!StartGame()) return;
    Frames(5);
    constexpr int kNodes = 100000;
    std::vector<uint8_t> track;
    PutLe32(track, uint32_t(kNodes));
    PutLe32(track, uint32_t(-1));  // not bound to a camera mode
    for (int i = 0; i < kNodes; ++i) {
        const float a = float(i) * 0.001f, r = 20.0f + float(i) * 0.0004f;
        PutLe32(track, uint32_t(i + 1));
        for (float v :
             {r * std::cos(a), r * std::sin(a), 3.0f + std::sin(a * 7.0f), 0.0f, 0.0f, 0.0f, 1.0f, 45.0f, 0.1f, 1.0f})
            PutLeFloat(track, v);
        PutLe32(track, 0);
    }
    HANDLE file =
        CreateFileW(L"scripts\\Pexaro\\Tracks\\long.bin", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(file, track.data(), DWORD(track.size()), &written, nullptr);
    CloseHandle(file);
    // The tool camera holds the view still and the car is parked, so pictures of the overlay
    // compare pixel for pixel.
    parkedAt[0] = 8;
    parkedAt[1] = CarDriveY(frameNumber);
    parkedAt[2] = 0;
    carParked = true;
    Key(UINT(Binding("ToggleCamera")));
    Key(UINT(Binding("ToggleUI")));
    Frames(2);
    Click(kTracksTab.x, kTracksTab.y);
    Click(680, 313);  // LOAD: the one entry, then Load
    Click(110, 121);
    Click(127, 323);
    Click(kSave.x, kSave.y);  // SAVE: the loaded track writes back as long.bin, whole
    Click(kSaveDialogSave.x, kSaveDialogSave.y);
    Check(written == track.size() && ReadFileBytes("scripts\\Pexaro\\Tracks\\long.bin") == track,
          "reset frames: the 100,000-node track is loaded as the current one");
    // What is timed is the overlay's windows: the same track drawn into the picture, 100,000
    // nodes of it through Wine's software renderer, would be timed instead, and it has cost
    // checks of its own.
    Key(UINT(Binding("ToggleScenePath")));
    // The Path view out of the strip it opens in and widened, as in the autosave run: its whole
    // path is in the picture, over the main window.
    RECT client;
    GetClientRect(GameWindow(), &client);
    Drag({26, 67}, {26 + kPathViewDrag, 67});
    const int viewBottom = client.bottom < 60 + 520 ? int(client.bottom) : 60 + 520;
    const POINT corner = {kPathViewDrag + 440 - 3, viewBottom - 3};
    Drag({kPathViewDrag + 50, viewBottom - 3}, corner);
    Frames(10);
    const Shot before = DrawAndCapture();
    SavePng(before, ShotPath("50-reset-long-track"));

    // Shown and hidden in turn, the overlay shown first: it is shown now. The last frames before
    // each reset tell what a frame costs with no reset about.
    constexpr int kResets = 7;
    std::vector<double> shown[2], hidden[2], settledShown, settledHidden, resetMs;
    bool allReset = true;
    for (int round = 0; round < 2 * kResets; ++round) {
        const bool overlay = round % 2 == 0;
        if (round > 0) Key(UINT(Binding("ToggleUI")));
        Frames(7);
        for (int k = 0; k < 3; ++k) (overlay ? settledShown : settledHidden).push_back(GameFrame());
        LARGE_INTEGER frequency, start, end;
        QueryPerformanceFrequency(&frequency);
        QueryPerformanceCounter(&start);
        allReset = Device()->Reset(&presentParams) == D3D_OK && allReset;
        QueryPerformanceCounter(&end);
        resetMs.push_back(1000.0 * double(end.QuadPart - start.QuadPart) / double(frequency.QuadPart));
        for (int k = 0; k < 2; ++k) (overlay ? shown : hidden)[k].push_back(GameFrame());
    }
    Check(allReset, "reset frames: every Reset succeeds, with the overlay shown and hidden");
    Key(UINT(Binding("ToggleUI")));
    // The mouse look centred the cursor while the overlay was hidden: back to where it was.
    SendMessageW(GameWindow(), WM_MOUSEMOVE, 0, MAKELPARAM(corner.x, corner.y));
    Frames(3);
    const Shot after = DrawAndCapture();
    SavePng(after, ShotPath("51-reset-long-track-after"));
    // The windows, the tab and the Path view are as they were.
    int differing = 0;
    for (size_t i = 0; i < before.pixels.size() && i < after.pixels.size(); ++i)
        differing += !Near(before.pixels[i], after.pixels[i]);
    Check(!after.pixels.empty() && after.pixels.size() == before.pixels.size() && differing < 50,
          "reset frames: after the resets the overlay looks as it did before them",
          Fmt("%d resets, %d of %zu pixels differ", 2 * kResets, differing, after.pixels.size()));

    // A Reset that fails: the game still holds a texture of its own in the default pool. The
    // device then waits for another Reset; once the game has let go of its texture, that one
    // succeeds (the overlay holds nothing in the default pool) and the overlay is back. (That the
    // overlay draws nothing on the waiting device, the native tests show: a capture of it here
    // would only give back the last frame.)
    IDirect3DTexture9* held = nullptr;
    Device()->CreateTexture(64, 64, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &held, nullptr);
    const HRESULT refused = Device()->Reset(&presentParams);
    const HRESULT waiting = Device()->TestCooperativeLevel();
    // A game draws nothing on a device that waits for its Reset (nor can it here: Wine's
    // device is half torn down then); it may still end its scenes.
    for (int frame = 0; frame < 3; ++frame) {
        Device()->BeginScene();
        Device()->EndScene();
    }
    if (held) held->Release();
    const HRESULT again = Device()->Reset(&presentParams);
    Frames(3);
    const Shot back = DrawAndCapture();
    const int whenBack = CountPixels(back, 0xFFFFFF, 0, 0, back.width, back.height);
    Check(held && FAILED(refused) && waiting == D3DERR_DEVICENOTRESET,
          "reset frames: a Reset refused for the game's own texture leaves the device waiting for another",
          Fmt("Reset 0x%08lx, TestCooperativeLevel 0x%08lx", refused, waiting));
    Check(again == D3D_OK && whenBack > 2000,
          "reset frames: the next Reset succeeds, and the overlay is back on the device",
          Fmt("Reset 0x%08lx; %d white pixels after it", again, whenBack));

    const double shown1 = Median(shown[0]), shown2 = Median(shown[1]);
    const double hidden1 = Median(hidden[0]), hidden2 = Median(hidden[1]);
    const double share = shown1 + shown2 - hidden1 - hidden2, hiddenBoth = hidden1 + hidden2;
    Check(share <= hiddenBoth / 2.0,
          "reset frames: the overlay's share of the first two frames after a Reset is at most half their time "
          "with it hidden",
          Fmt("shown %.1f + %.1f ms, hidden %.1f + %.1f ms, share %.1f ms of at most %.1f (medians of %d resets "
              "each; the Reset itself %.1f ms; a frame with no reset about %.1f ms shown, %.1f hidden)",
              shown1, shown2, hidden1, hidden2, share, hiddenBoth / 2.0, kResets, Median(resetMs), Median(settledShown),
              Median(settledHidden)));
}

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    if (uintptr_t(hostMemoryStart) > kLowestAddress || uintptr_t(hostMemoryEnd) <= kHighestAddress + 3) {
        std::printf("FAIL host memory at %p..%p does not cover the host's addresses\n", (void*)hostMemoryStart,
                    (void*)hostMemoryEnd);
        return 2;
    }
    const std::string scenario = argc > 1 ? argv[1] : "full";
    if (argc > 2) shotsFolder = argv[2];
    if (scenario == "unsupported") {
        UnsupportedBuild();
    } else if (scenario == "full") {
        FullSession();
    } else if (scenario == "cyrillic") {
        CyrillicName();
    } else if (scenario == "typed-overflow") {
        TypedOverflow();
    } else if (scenario == "rebind") {
        RebindSession();
    } else if (scenario == "rebound") {
        ReboundSession();
    } else if (scenario == "autosave") {
        AutosaveSession();
    } else if (scenario == "dismiss") {
        DismissSession();
    } else if (scenario == "huge-import") {
        HugeImportSession();
    } else if (scenario == "restore") {
        RestoreSession();
    } else if (scenario == "reoffer") {
        ReofferSession();
    } else if (scenario == "record-first") {
        RecordFirstSession();
    } else if (scenario == "record-again") {
        RecordAgainSession();
    } else if (scenario == "share-code") {
        ShareCodeSession();
    } else if (scenario == "even-speed") {
        EvenSpeedSession();
    } else if (scenario == "recording") {
        RecordingSession();
    } else if (scenario == "scene-path") {
        ScenePathSession();
    } else if (scenario == "scene-path-horizontal") {
        fovIsHorizontal = true;
        ScenePathSession();
    } else if (scenario == "reset-frames") {
        ResetFramesSession();
    } else {
        std::printf("unknown scenario %s\n", scenario.c_str());
        return 2;
    }
    std::printf("%d passed, %d failed\n", passed, failed);
    std::fflush(stdout);
    // Leave without unloading anything: the plug-in does no clean-up at exit either.
    TerminateProcess(GetCurrentProcess(), failed == 0 ? 0 : 1);
    return failed == 0 ? 0 : 1;
}
