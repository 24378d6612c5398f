// Hooks executed for real on this machine: x86-64 targets written as machine code, so that no compiler decides
// their prologues, called through volatile pointers so that nothing can see past the patch.
#if defined(__x86_64__)

#include <gtest/gtest.h>
#include <sys/mman.h>

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "hook/hook.h"
#include "hook/hook_kit.h"
#include "hook/hook_os.h"

namespace pexaro::hook {
namespace {

using TargetFn = int (*)(int, int);

TargetFn gTrampoline = nullptr;
int gDetourCalls = 0;

int Detour(int a, int b) {
    ++gDetourCalls;
    return gTrampoline(a, b) + 1000;
}

uint64_t DetourAddress() { return reinterpret_cast<uintptr_t>(&Detour); }

uint64_t Distance(uint64_t a, uint64_t b) { return a > b ? a - b : b - a; }

// One page of executable memory filled with int3, released on destruction.
struct CodeBuffer {
    static constexpr size_t kSize = 0x1000;
    MemoryOps ops = NativeMemoryOps();
    uint64_t base = 0;

    explicit CodeBuffer(uint64_t around) {
        base = ops.allocate(ops.context, around, kNearDistance, kSize);
        if (base) std::memset(At(0), 0xCC, kSize);
    }
    ~CodeBuffer() {
        if (base) ops.release(ops.context, base, kSize);
    }
    CodeBuffer(const CodeBuffer&) = delete;
    CodeBuffer& operator=(const CodeBuffer&) = delete;

    uint8_t* At(size_t offset) const { return reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(base + offset)); }
    std::vector<uint8_t> Bytes() const { return std::vector<uint8_t>(At(0), At(kSize)); }
};

struct Piece {
    size_t offset;
    std::vector<uint8_t> bytes;
};

struct Call {
    int a, b, expected;
};

struct NativeCase {
    const char* name;
    std::vector<Piece> pieces;
    size_t entry;
    std::vector<Call> calls;
};

void PrintTo(const NativeCase& c, std::ostream* os) { *os << c.name; }

// clang-format off
const NativeCase kCases[] = {
    // lea rsp,[rsp+0]; lea eax,[rdi+rsi]; ret
    {"wine_lea_prologue", {{0, {0x48, 0x8D, 0xA4, 0x24, 0, 0, 0, 0, 0x8D, 0x04, 0x37, 0xC3}}}, 0, {{2, 3, 5}}},
    // helper: mov eax,7; ret. target: call helper (backwards); add eax,edi; ret
    {"relative_call", {{0, {0xB8, 7, 0, 0, 0, 0xC3}}, {16, {0xE8, 0xEB, 0xFF, 0xFF, 0xFF, 0x01, 0xF8, 0xC3}}}, 16,
     {{3, 0, 10}}},
    // jmp short +6 over int3s; lea eax,[rdi+2]; ret
    {"short_jump", {{0, {0xEB, 0x06}}, {8, {0x8D, 0x47, 0x02, 0xC3}}}, 0, {{1, 0, 3}}},
    // body: lea eax,[rdi+3]; ret. target: jmp body (backwards)
    {"near_jump_backwards", {{0, {0x8D, 0x47, 0x03, 0xC3}}, {16, {0xE9, 0xEB, 0xFF, 0xFF, 0xFF}}}, 16, {{4, 0, 7}}},
    // target: jmp +11 to the body
    {"near_jump_forwards", {{0, {0xE9, 0x0B, 0, 0, 0}}, {16, {0x8D, 0x47, 0x03, 0xC3}}}, 0, {{4, 0, 7}}},
    // helper returns -1. target: test edi,edi; jz helper (short, backwards); lea eax,[rdi+1]; ret
    {"short_jcc_backwards", {{0, {0xB8, 0xFF, 0xFF, 0xFF, 0xFF, 0xC3}}, {16, {0x85, 0xFF, 0x74, 0xEC, 0x8D, 0x47, 0x01, 0xC3}}},
     16, {{0, 0, -1}, {5, 0, 6}}},
    // helper returns -2. target: test edi,edi; jz helper (near, backwards); lea eax,[rdi+1]; ret
    {"near_jcc_backwards",
     {{0, {0xB8, 0xFE, 0xFF, 0xFF, 0xFF, 0xC3}},
      {16, {0x85, 0xFF, 0x0F, 0x84, 0xE8, 0xFF, 0xFF, 0xFF, 0x8D, 0x47, 0x01, 0xC3}}},
     16, {{0, 0, -2}, {5, 0, 6}}},
    // test edi,edi; jnz +6 (past the copy); mov eax,99; ret; lea eax,[rdi+1]; ret
    {"short_jcc_forwards", {{0, {0x85, 0xFF, 0x75, 0x06, 0xB8, 99, 0, 0, 0, 0xC3, 0x8D, 0x47, 0x01, 0xC3}}}, 0,
     {{0, 0, 99}, {4, 0, 5}}},
    // test edi,edi; jnz +10 (near); mov eax,99; ret; ... lea eax,[rdi+1]; ret
    {"near_jcc_forwards",
     {{0, {0x85, 0xFF, 0x0F, 0x85, 0x0A, 0, 0, 0, 0xB8, 99, 0, 0, 0, 0xC3}}, {18, {0x8D, 0x47, 0x01, 0xC3}}}, 0,
     {{0, 0, 99}, {4, 0, 5}}},
    // add esi,edi; dec edi; jnz back to the start (inside the copy); mov eax,esi; ret
    {"loop_inside_copy", {{0, {0x01, 0xFE, 0xFF, 0xCF, 0x75, 0xFA, 0x89, 0xF0, 0xC3}}}, 0, {{4, 100, 110}, {1, 5, 6}}},
    // data 500 then a decoy; target: mov eax,[rip-22] (the 500); add eax,edi; ret
    {"rip_relative_load", {{0, {0xF4, 0x01, 0, 0, 0x61, 0x1E, 0, 0}}, {16, {0x8B, 0x05, 0xEA, 0xFF, 0xFF, 0xFF, 0x01, 0xF8, 0xC3}}},
     16, {{7, 0, 507}}},
    // imul eax,[rip+54],3 (immediate after the displacement); add eax,edi; ret. data 100 then a decoy 9999
    {"rip_relative_with_immediate",
     {{0, {0x69, 0x05, 0x36, 0, 0, 0, 3, 0, 0, 0, 0x01, 0xF8, 0xC3}}, {64, {100, 0, 0, 0, 0x0F, 0x27, 0, 0}}}, 0,
     {{1, 0, 301}}},
    // helpers return -1 and 7; target: lea rsp,[rsp]; test edi,edi; jz helper1; call helper2; add eax,edi; ret
    {"mixed_prologue",
     {{0, {0xB8, 0xFF, 0xFF, 0xFF, 0xFF, 0xC3}}, {8, {0xB8, 7, 0, 0, 0, 0xC3}},
      {16, {0x48, 0x8D, 0xA4, 0x24, 0, 0, 0, 0, 0x85, 0xFF, 0x74, 0xE4, 0xE8, 0xE7, 0xFF, 0xFF, 0xFF, 0x01, 0xF8, 0xC3}}},
     16, {{0, 0, -1}, {5, 0, 12}}},
};
// clang-format on

void Load(const CodeBuffer& buffer, const NativeCase& c) {
    for (const Piece& piece : c.pieces) std::memcpy(buffer.At(piece.offset), piece.bytes.data(), piece.bytes.size());
}

// Where the target lives relative to the detour: within rel32 reach (a direct jump), or not (through a relay).
enum class Placement { NearDetour, FarFromDetour };

uint64_t PlaceAround(Placement placement) {
    return placement == Placement::NearDetour ? DetourAddress() : DetourAddress() + 0x100000000000ull;
}

// The destination of the jump at `at`: E9 rel32 or FF 25 with the address behind it.
uint64_t JumpDestination(uint64_t at) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(at));
    if (p[0] == 0xE9) {
        int32_t rel;
        std::memcpy(&rel, p + 1, 4);
        return at + 5 + rel;
    }
    if (p[0] == 0xFF && p[1] == 0x25) {
        uint64_t destination;
        std::memcpy(&destination, p + 6, 8);
        return destination;
    }
    return 0;
}

class NativeHook : public ::testing::TestWithParam<std::tuple<NativeCase, Placement>> {
  protected:
    void SetUp() override {
        gTrampoline = nullptr;
        gDetourCalls = 0;
    }
};

TEST_P(NativeHook, DetourRunsAndTrampolineGivesTheOriginalResult) {
    const auto& [c, placement] = GetParam();
    CodeBuffer buffer(PlaceAround(placement));
    ASSERT_NE(buffer.base, 0u);
    const bool far = Distance(buffer.base, DetourAddress()) > 0x80000000ull;
    ASSERT_EQ(far, placement == Placement::FarFromDetour);
    Load(buffer, c);
    const uint64_t target = buffer.base + c.entry;
    TargetFn volatile function = reinterpret_cast<TargetFn>(static_cast<uintptr_t>(target));

    HookKit kit{Mode::X64, NativeMemoryOps(), {}, {}};
    uint64_t trampoline = 0;
    ASSERT_EQ(CreateHook(kit, target, DetourAddress(), &trampoline), Status::Ok);
    gTrampoline = reinterpret_cast<TargetFn>(static_cast<uintptr_t>(trampoline));
    const std::vector<uint8_t> before = buffer.Bytes();

    // Created, not enabled: the target is untouched and both paths give the original results.
    for (const Call& call : c.calls) {
        EXPECT_EQ(function(call.a, call.b), call.expected);
        EXPECT_EQ(gTrampoline(call.a, call.b), call.expected);
    }
    EXPECT_EQ(gDetourCalls, 0);

    ASSERT_EQ(EnableAllHooks(kit), Status::Ok);
    for (const Call& call : c.calls) {
        gDetourCalls = 0;
        EXPECT_EQ(function(call.a, call.b), call.expected + 1000) << "input " << call.a;
        EXPECT_EQ(gDetourCalls, 1);
        EXPECT_EQ(gTrampoline(call.a, call.b), call.expected);
    }

    const HookRecord& hook = kit.hooks.at(0);
    EXPECT_EQ(buffer.At(c.entry)[0], 0xE9);
    if (placement == Placement::NearDetour) {
        EXPECT_EQ(JumpDestination(target), DetourAddress());
        EXPECT_EQ(hook.relay, 0u);
    } else {
        ASSERT_NE(hook.relay, 0u);
        EXPECT_EQ(JumpDestination(target), hook.relay);
        EXPECT_EQ(JumpDestination(hook.relay), DetourAddress());
    }

    ASSERT_EQ(DisableAllHooks(kit), Status::Ok);
    EXPECT_EQ(buffer.Bytes(), before);
    for (const Call& call : c.calls) EXPECT_EQ(function(call.a, call.b), call.expected);
    ReleaseKit(kit);
}

INSTANTIATE_TEST_SUITE_P(Cases, NativeHook,
                         ::testing::Combine(::testing::ValuesIn(kCases),
                                            ::testing::Values(Placement::NearDetour, Placement::FarFromDetour)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) == Placement::NearDetour ? "_near" : "_far");
                         });

// A memory layer with nothing free near any target: trampolines land far away, so every branch they carry must
// take its absolute form and the target must hold a 14-byte absolute jump.
struct NoNearMemory {
    MemoryOps real = NativeMemoryOps();
    uint64_t farAround = 0;
};

MemoryOps NoNearMemoryOps(NoNearMemory& layer) {
    MemoryOps ops = layer.real;
    ops.context = &layer;
    ops.allocate = [](void* context, uint64_t around, uint64_t, size_t size) -> uint64_t {
        auto* self = static_cast<NoNearMemory*>(context);
        if (around) return 0;
        return self->real.allocate(self->real.context, self->farAround, kNearDistance, size);
    };
    return ops;
}

class FarTrampoline : public ::testing::Test {
  protected:
    void SetUp() override {
        gTrampoline = nullptr;
        gDetourCalls = 0;
        layer.farAround = buffer.base + 0x80000000000ull;
        kit.mode = Mode::X64;
        kit.ops = NoNearMemoryOps(layer);
    }
    void TearDown() override {
        EXPECT_EQ(DisableAllHooks(kit), Status::Ok);
        ReleaseKit(kit);
    }
    const NativeCase& Case(const std::string& name) {
        for (const NativeCase& c : kCases) {
            if (name == c.name) return c;
        }
        throw std::runtime_error("no case " + name);
    }

    CodeBuffer buffer{PlaceAround(Placement::FarFromDetour)};
    NoNearMemory layer;
    HookKit kit;
};

TEST_F(FarTrampoline, AbsoluteJumpInPlaceAndAbsoluteBranchesInTheTrampoline) {
    for (const char* name : {"mixed_prologue", "wine_lea_prologue"}) {
        SCOPED_TRACE(name);
        const NativeCase& c = Case(name);
        std::memset(buffer.At(0), 0xCC, CodeBuffer::kSize);
        Load(buffer, c);
        const uint64_t target = buffer.base + c.entry;
        uint64_t trampoline = 0;
        ASSERT_EQ(CreateHook(kit, target, DetourAddress(), &trampoline), Status::Ok);
        EXPECT_GT(Distance(trampoline, target), 0x100000000ull);
        ASSERT_EQ(EnableAllHooks(kit), Status::Ok);
        EXPECT_EQ(buffer.At(c.entry)[0], 0xFF);
        EXPECT_EQ(JumpDestination(target), DetourAddress());

        gTrampoline = reinterpret_cast<TargetFn>(static_cast<uintptr_t>(trampoline));
        TargetFn volatile function = reinterpret_cast<TargetFn>(static_cast<uintptr_t>(target));
        for (const Call& call : c.calls) {
            gDetourCalls = 0;
            EXPECT_EQ(function(call.a, call.b), call.expected + 1000);
            EXPECT_EQ(gDetourCalls, 1);
        }
        ASSERT_EQ(DisableAllHooks(kit), Status::Ok);
        ReleaseKit(kit);
    }
}

TEST_F(FarTrampoline, RefusesWhatCannotWorkFromFarAwayAndLeavesTheTarget) {
    struct Refusal {
        std::vector<uint8_t> bytes;
        Status status;
    };
    const Refusal refusals[] = {
        // lea eax,[rdi+3]; add eax,1; ret; then the next function: room for 5 bytes, not for 14, and the
        // detour is out of reach.
        {{0x8D, 0x47, 0x03, 0x83, 0xC0, 0x01, 0xC3, 0xB8, 1, 0, 0, 0, 0xC3}, Status::OutOfReach},
        // lea rsp,[rsp]; mov eax,[rip+0x100]: the operand cannot be reached from the far trampoline.
        {{0x48, 0x8D, 0xA4, 0x24, 0, 0, 0, 0, 0x8B, 0x05, 0, 1, 0, 0, 0x01, 0xF8, 0xC3}, Status::OutOfReach},
    };
    for (const Refusal& refusal : refusals) {
        std::memset(buffer.At(0), 0xCC, CodeBuffer::kSize);
        std::memcpy(buffer.At(0), refusal.bytes.data(), refusal.bytes.size());
        const std::vector<uint8_t> before = buffer.Bytes();
        EXPECT_EQ(CreateHook(kit, buffer.base, DetourAddress(), nullptr), refusal.status);
        EXPECT_EQ(EnableAllHooks(kit), Status::Ok);
        EXPECT_EQ(buffer.Bytes(), before);
        EXPECT_TRUE(kit.hooks.empty());
    }
    // The operand was found out of reach only once the trampoline had its place: that space is given back.
    ASSERT_FALSE(kit.blocks.empty());
    for (const CodeBlock& block : kit.blocks) EXPECT_EQ(block.used, 0u);
}

// Targets the kit must refuse; each must stay byte-for-byte as it was, and take no trampoline memory.
TEST(NativeRefusal, RefusedTargetsAreLeftUnchanged) {
    struct Refusal {
        const char* name;
        std::vector<uint8_t> bytes;
        Status status;
    };
    const Refusal refusals[] = {
        {"branch_into_patch", {0x31, 0xC0, 0x01, 0xF8, 0xFF, 0xCF, 0x75, 0xFA, 0xC3}, Status::BranchIntoPatch},
        {"loop_out_of_copy", {0xE2, 0x03, 0x31, 0xC0, 0xC3, 0xB8, 1, 0, 0, 0, 0xC3}, Status::LoopOutOfCopy},
        {"jrcxz_out_of_copy", {0xE3, 0x03, 0x31, 0xC0, 0xC3, 0xB8, 1, 0, 0, 0, 0xC3}, Status::LoopOutOfCopy},
        {"too_short", {0xC3, 0x55, 0x48, 0x89, 0xE5, 0xC3}, Status::FunctionTooShort},
        {"reads_own_address", {0xE8, 0, 0, 0, 0, 0x58, 0xC3}, Status::UnsupportedInstruction},
        {"evex_instruction", {0x62, 0xF1, 0x7C, 0x48, 0x10, 0x01, 0xC3}, Status::UnsupportedInstruction},
    };
    CodeBuffer buffer(DetourAddress());
    ASSERT_NE(buffer.base, 0u);
    HookKit kit{Mode::X64, NativeMemoryOps(), {}, {}};
    for (const Refusal& refusal : refusals) {
        SCOPED_TRACE(refusal.name);
        std::memset(buffer.At(0), 0xCC, CodeBuffer::kSize);
        std::memcpy(buffer.At(0), refusal.bytes.data(), refusal.bytes.size());
        const std::vector<uint8_t> before = buffer.Bytes();
        uint64_t trampoline = 0x1234;
        EXPECT_EQ(CreateHook(kit, buffer.base, DetourAddress(), &trampoline), refusal.status);
        EXPECT_EQ(trampoline, 0x1234u);
        EXPECT_EQ(EnableAllHooks(kit), Status::Ok);
        EXPECT_EQ(buffer.Bytes(), before);
        EXPECT_TRUE(kit.hooks.empty());
    }
    ReleaseKit(kit);
}

TEST(NativeRefusal, UnreadableTargetAndBadArguments) {
    void* page = mmap(nullptr, 0x1000, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(page, MAP_FAILED);
    HookKit kit{Mode::X64, NativeMemoryOps(), {}, {}};
    EXPECT_EQ(CreateHook(kit, reinterpret_cast<uintptr_t>(page), DetourAddress(), nullptr), Status::UnreadableTarget);
    EXPECT_EQ(CreateHook(kit, 0, DetourAddress(), nullptr), Status::InvalidArgument);
    EXPECT_EQ(CreateHook(kit, DetourAddress(), 0, nullptr), Status::InvalidArgument);
    munmap(page, 0x1000);
}

TEST(NativeRefusal, SecondHookOnPatchedBytesIsRefused) {
    CodeBuffer buffer(DetourAddress());
    ASSERT_NE(buffer.base, 0u);
    Load(buffer, kCases[0]);  // an 8-byte first instruction
    HookKit kit{Mode::X64, NativeMemoryOps(), {}, {}};
    ASSERT_EQ(CreateHook(kit, buffer.base, DetourAddress(), nullptr), Status::Ok);
    EXPECT_EQ(CreateHook(kit, buffer.base, DetourAddress(), nullptr), Status::AlreadyCreated);
    EXPECT_EQ(CreateHook(kit, buffer.base + 7, DetourAddress(), nullptr), Status::AlreadyCreated);
    ReleaseKit(kit);
}

// The process-wide functions the start-up worker calls.
TEST(PublicHookApi, InitialiseCreateEnableAndUndo) {
    CodeBuffer buffer(DetourAddress());
    ASSERT_NE(buffer.base, 0u);
    Load(buffer, kCases[0]);
    void* target = buffer.At(0);
    TargetFn volatile function = reinterpret_cast<TargetFn>(target);
    const std::vector<uint8_t> before = buffer.Bytes();
    void* original = nullptr;

    EXPECT_EQ(Uninitialize(), Status::NotInitialized);
    EXPECT_EQ(CreateHook(target, reinterpret_cast<void*>(&Detour), &original), Status::NotInitialized);
    EXPECT_EQ(EnableAllHooks(), Status::NotInitialized);
    ASSERT_EQ(Initialize(), Status::Ok);
    EXPECT_EQ(Initialize(), Status::AlreadyInitialized);
    EXPECT_EQ(CreateHook(nullptr, reinterpret_cast<void*>(&Detour), &original), Status::InvalidArgument);
    ASSERT_EQ(CreateHook(target, reinterpret_cast<void*>(&Detour), &original), Status::Ok);
    ASSERT_NE(original, nullptr);
    gTrampoline = reinterpret_cast<TargetFn>(original);
    EXPECT_EQ(buffer.Bytes(), before);

    ASSERT_EQ(EnableAllHooks(), Status::Ok);
    gDetourCalls = 0;
    EXPECT_EQ(function(2, 3), 1005);
    EXPECT_EQ(gDetourCalls, 1);
    EXPECT_EQ(EnableAllHooks(), Status::Ok);  // nothing left to enable

    ASSERT_EQ(Uninitialize(), Status::Ok);
    EXPECT_EQ(buffer.Bytes(), before);
    EXPECT_EQ(function(2, 3), 5);
}

}  // namespace
}  // namespace pexaro::hook

#endif  // __x86_64__
