// The 32-bit side of the kit, which this machine cannot run natively: targets, detours and trampolines live in
// the memory of an emulated x86 CPU, the kit patches that memory through its memory layer, and the emulator
// runs the result.
#include <gtest/gtest.h>
#include <unicorn/unicorn.h>

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "hook/hook_kit.h"

namespace pexaro::hook {
namespace {

constexpr uint32_t kCodeBase = 0x400000;
constexpr uint32_t kCodeSize = 0x100000;
constexpr uint32_t kStop = 0x400000;  // return address of every call: the emulator halts there
constexpr uint32_t kDetours = 0x480000;
constexpr uint32_t kDataBase = 0x600000;
constexpr uint32_t kCounter = 0x600000;  // incremented by every detour
constexpr uint32_t kSlots = 0x600010;    // the trampoline pointer each detour calls through
constexpr uint32_t kStackBase = 0x700000;
constexpr uint32_t kStackSize = 0x10000;
constexpr uint32_t kArena = 0x10000000;  // where the memory layer hands out trampoline blocks
constexpr uint32_t kPage = 0x1000;

uint32_t DetourAt(int i) { return kDetours + 0x40 * i; }
uint32_t SlotAt(int i) { return kSlots + 4 * i; }

void PutLe32(std::vector<uint8_t>& v, uint32_t value) {
    for (int i = 0; i < 4; ++i) v.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

struct Emulator {
    uc_engine* uc = nullptr;
    uint32_t arenaNext = kArena;
    int flushes = 0;
    bool failProtect = false;
    bool threadHeld = false;

    Emulator() {
        EXPECT_EQ(uc_open(UC_ARCH_X86, UC_MODE_32, &uc), UC_ERR_OK);
        EXPECT_EQ(uc_mem_map(uc, kCodeBase, kCodeSize, UC_PROT_READ | UC_PROT_EXEC), UC_ERR_OK);
        EXPECT_EQ(uc_mem_map(uc, kDataBase, kPage, UC_PROT_READ | UC_PROT_WRITE), UC_ERR_OK);
        EXPECT_EQ(uc_mem_map(uc, kStackBase, kStackSize, UC_PROT_READ | UC_PROT_WRITE), UC_ERR_OK);
        Put(kCodeBase, std::vector<uint8_t>(kCodeSize, 0xCC));
        Put(kStop, {0xF4});
        for (int i = 0; i < 3; ++i) {
            // inc dword [counter]; call [slot]; add eax,1000; ret
            std::vector<uint8_t> detour = {0xFF, 0x05};
            PutLe32(detour, kCounter);
            detour.insert(detour.end(), {0xFF, 0x15});
            PutLe32(detour, SlotAt(i));
            detour.insert(detour.end(), {0x05, 0xE8, 0x03, 0x00, 0x00, 0xC3});
            Put(DetourAt(i), detour);
        }
    }
    ~Emulator() { uc_close(uc); }
    Emulator(const Emulator&) = delete;
    Emulator& operator=(const Emulator&) = delete;

    void Put(uint32_t address, const std::vector<uint8_t>& bytes) {
        ASSERT_EQ(uc_mem_write(uc, address, bytes.data(), bytes.size()), UC_ERR_OK);
    }
    std::vector<uint8_t> Get(uint32_t address, size_t size) {
        std::vector<uint8_t> bytes(size);
        EXPECT_EQ(uc_mem_read(uc, address, bytes.data(), size), UC_ERR_OK);
        return bytes;
    }
    uint32_t Word(uint32_t address) {
        uint32_t value = 0;
        EXPECT_EQ(uc_mem_read(uc, address, &value, 4), UC_ERR_OK);
        return value;
    }
    void SetWord(uint32_t address, uint32_t value) { EXPECT_EQ(uc_mem_write(uc, address, &value, 4), UC_ERR_OK); }

    uint32_t PermsAt(uint64_t address) {
        uc_mem_region* regions = nullptr;
        uint32_t count = 0;
        uint32_t perms = 0;
        if (uc_mem_regions(uc, &regions, &count) != UC_ERR_OK) return 0;
        for (uint32_t i = 0; i < count; ++i) {
            if (address >= regions[i].begin && address <= regions[i].end) perms = regions[i].perms;
        }
        uc_free(regions);
        return perms;
    }

    uint32_t Register(int id) {
        uint32_t value = 0;
        uc_reg_read(uc, id, &value);
        return value;
    }

    // Sets up `function(ecx, edx)` with its return address on the stack and runs until `until`.
    void Start(uint32_t function, uint32_t ecx, uint32_t edx, uint32_t until = kStop) {
        uint32_t esp = kStackBase + kStackSize - 0x100;
        SetWord(esp, kStop);
        const uint32_t eax = 0;
        uc_reg_write(uc, UC_X86_REG_ESP, &esp);
        uc_reg_write(uc, UC_X86_REG_ECX, &ecx);
        uc_reg_write(uc, UC_X86_REG_EDX, &edx);
        uc_reg_write(uc, UC_X86_REG_EAX, &eax);
        RunFrom(function, until);
    }
    void RunFrom(uint32_t from, uint32_t until) {
        const uc_err err = uc_emu_start(uc, from, until, 0, 100000);
        EXPECT_EQ(err, UC_ERR_OK) << uc_strerror(err) << " at " << std::hex << Register(UC_X86_REG_EIP);
        EXPECT_EQ(Register(UC_X86_REG_EIP), until) << "did not get there within the instruction budget";
    }
    int32_t Call(uint32_t function, uint32_t ecx, uint32_t edx) {
        Start(function, ecx, edx);
        return static_cast<int32_t>(Register(UC_X86_REG_EAX));
    }
};

// The kit's memory layer over the emulator. Writes obey page protection like a real store would, and flushing
// drops the emulator's translated code for the range.
MemoryOps EmulatorOps(Emulator& emulator) {
    MemoryOps ops;
    ops.context = &emulator;
    ops.allocate = [](void* context, uint64_t, uint64_t, size_t size) -> uint64_t {
        auto& e = *static_cast<Emulator*>(context);
        const uint32_t rounded = static_cast<uint32_t>((size + kPage - 1) & ~size_t{kPage - 1});
        if (uc_mem_map(e.uc, e.arenaNext, rounded, UC_PROT_ALL) != UC_ERR_OK) return 0;
        const uint64_t at = e.arenaNext;
        e.arenaNext += rounded;
        return at;
    };
    ops.release = [](void* context, uint64_t address, size_t size) {
        uc_mem_unmap(static_cast<Emulator*>(context)->uc, address, (size + kPage - 1) & ~size_t{kPage - 1});
    };
    ops.read = [](void* context, uint64_t address, void* buffer, size_t size) -> size_t {
        auto& e = *static_cast<Emulator*>(context);
        size_t done = 0;
        while (done < size) {
            size_t chunk = kPage - (address + done) % kPage;
            if (chunk > size - done) chunk = size - done;
            if (uc_mem_read(e.uc, address + done, static_cast<uint8_t*>(buffer) + done, chunk) != UC_ERR_OK) break;
            done += chunk;
        }
        return done;
    };
    ops.makeWritable = [](void* context, uint64_t address, size_t size, uint32_t* previous) {
        auto& e = *static_cast<Emulator*>(context);
        if (e.failProtect) return false;
        *previous = e.PermsAt(address);
        const uint64_t start = address & ~uint64_t{kPage - 1};
        const uint64_t end = (address + size + kPage - 1) & ~uint64_t{kPage - 1};
        return uc_mem_protect(e.uc, start, end - start, *previous | UC_PROT_WRITE) == UC_ERR_OK;
    };
    ops.restoreProtection = [](void* context, uint64_t address, size_t size, uint32_t previous) {
        auto& e = *static_cast<Emulator*>(context);
        const uint64_t start = address & ~uint64_t{kPage - 1};
        const uint64_t end = (address + size + kPage - 1) & ~uint64_t{kPage - 1};
        return uc_mem_protect(e.uc, start, end - start, previous) == UC_ERR_OK;
    };
    ops.write = [](void* context, uint64_t address, const void* data, size_t size) {
        auto& e = *static_cast<Emulator*>(context);
        for (uint64_t page = address & ~uint64_t{kPage - 1}; page < address + size; page += kPage) {
            if (!(e.PermsAt(page) & UC_PROT_WRITE)) return false;
        }
        return uc_mem_write(e.uc, address, data, size) == UC_ERR_OK;
    };
    ops.flush = [](void* context, uint64_t address, size_t size) {
        auto& e = *static_cast<Emulator*>(context);
        ++e.flushes;
        return uc_ctl_remove_cache(e.uc, address, address + size) == UC_ERR_OK;
    };
    // The emulated CPU is the one "other thread": it is held wherever it stopped and moved as the kit says.
    ops.suspendOthers = [](void* context, uint64_t (*relocate)(void*, uint64_t), void* user) {
        auto& e = *static_cast<Emulator*>(context);
        const uint32_t eip = static_cast<uint32_t>(relocate(user, e.Register(UC_X86_REG_EIP)));
        uc_reg_write(e.uc, UC_X86_REG_EIP, &eip);
        e.threadHeld = true;
        return true;
    };
    ops.resumeOthers = [](void* context) { static_cast<Emulator*>(context)->threadHeld = false; };
    return ops;
}

struct Piece {
    uint32_t offset;
    std::vector<uint8_t> bytes;
};

struct Call {
    uint32_t ecx, edx;
    int32_t expected;
};

struct EmulatedCase {
    const char* name;
    uint32_t base;
    std::vector<Piece> pieces;
    uint32_t entry;
    std::vector<Call> calls;
};

void PrintTo(const EmulatedCase& c, std::ostream* os) { *os << c.name; }

// clang-format off
const EmulatedCase kCases[] = {
    // mov edi,edi; push ebp; mov ebp,esp; lea eax,[ecx+edx]; pop ebp; ret
    {"hot_patch_prologue", 0x401000, {{0, {0x8B, 0xFF, 0x55, 0x8B, 0xEC, 0x8D, 0x04, 0x11, 0x5D, 0xC3}}}, 0, {{2, 3, 5}}},
    // At the host's camera-update address: sub esp,16; mov [esp+4],ecx; mov eax,[esp+4]; add eax,edx;
    // add esp,16; ret
    {"host_function_at_fixed_address", 0x447280,
     {{0, {0x83, 0xEC, 0x10, 0x89, 0x4C, 0x24, 0x04, 0x8B, 0x44, 0x24, 0x04, 0x01, 0xD0, 0x83, 0xC4, 0x10, 0xC3}}}, 0,
     {{2, 3, 5}}},
    // helper: mov eax,7; ret. target: call helper (backwards); add eax,ecx; ret
    {"relative_call", 0x401100, {{0, {0xB8, 7, 0, 0, 0, 0xC3}}, {16, {0xE8, 0xEB, 0xFF, 0xFF, 0xFF, 0x01, 0xC8, 0xC3}}},
     16, {{3, 0, 10}}},
    // jmp short +6 over int3s; lea eax,[ecx+2]; ret
    {"short_jump", 0x401200, {{0, {0xEB, 0x06}}, {8, {0x8D, 0x41, 0x02, 0xC3}}}, 0, {{1, 0, 3}}},
    // body: lea eax,[ecx+3]; ret. target: jmp body (backwards)
    {"near_jump_backwards", 0x401300, {{0, {0x8D, 0x41, 0x03, 0xC3}}, {16, {0xE9, 0xEB, 0xFF, 0xFF, 0xFF}}}, 16,
     {{4, 0, 7}}},
    // helper returns -1. target: test ecx,ecx; jz helper (short, backwards); lea eax,[ecx+1]; ret
    {"short_jcc_backwards", 0x401400,
     {{0, {0xB8, 0xFF, 0xFF, 0xFF, 0xFF, 0xC3}}, {16, {0x85, 0xC9, 0x74, 0xEC, 0x8D, 0x41, 0x01, 0xC3}}}, 16,
     {{0, 0, -1}, {5, 0, 6}}},
    // helper returns -2. target: test ecx,ecx; jz helper (near, backwards); lea eax,[ecx+1]; ret
    {"near_jcc_backwards", 0x401500,
     {{0, {0xB8, 0xFE, 0xFF, 0xFF, 0xFF, 0xC3}},
      {16, {0x85, 0xC9, 0x0F, 0x84, 0xE8, 0xFF, 0xFF, 0xFF, 0x8D, 0x41, 0x01, 0xC3}}},
     16, {{0, 0, -2}, {5, 0, 6}}},
    // test ecx,ecx; jnz +6 (past the copy); mov eax,99; ret; lea eax,[ecx+1]; ret
    {"short_jcc_forwards", 0x401600, {{0, {0x85, 0xC9, 0x75, 0x06, 0xB8, 99, 0, 0, 0, 0xC3, 0x8D, 0x41, 0x01, 0xC3}}}, 0,
     {{0, 0, 99}, {4, 0, 5}}},
    // test ecx,ecx; jnz +10 (near); mov eax,99; ret; ... lea eax,[ecx+1]; ret
    {"near_jcc_forwards", 0x401700,
     {{0, {0x85, 0xC9, 0x0F, 0x85, 0x0A, 0, 0, 0, 0xB8, 99, 0, 0, 0, 0xC3}}, {18, {0x8D, 0x41, 0x01, 0xC3}}}, 0,
     {{0, 0, 99}, {4, 0, 5}}},
    // add edx,ecx; loop back to the add (inside the copy); mov eax,edx; ret
    {"loop_inside_copy", 0x401800, {{0, {0x01, 0xCA, 0xE2, 0xFC, 0x89, 0xD0, 0xC3}}}, 0, {{4, 100, 110}, {1, 5, 6}}},
    // jecxz to the mov (inside the copy); add edx,ecx; mov eax,edx; ret
    {"jecxz_inside_copy", 0x401900, {{0, {0xE3, 0x02, 0x01, 0xCA, 0x89, 0xD0, 0xC3}}}, 0, {{0, 5, 5}, {3, 5, 8}}},
    // cvtsi2ss xmm0,ecx; addss xmm0,xmm0; cvttss2si eax,xmm0; ret
    {"sse_prologue", 0x401A00,
     {{0, {0xF3, 0x0F, 0x2A, 0xC1, 0xF3, 0x0F, 0x58, 0xC0, 0xF3, 0x0F, 0x2C, 0xC0, 0xC3}}}, 0, {{21, 0, 42}}},
    // push ecx; fild dword [esp]; fadd st0,st0; fistp dword [esp]; pop eax; ret
    {"x87_prologue", 0x401B00, {{0, {0x51, 0xDB, 0x04, 0x24, 0xD8, 0xC0, 0xDB, 0x1C, 0x24, 0x58, 0xC3}}}, 0,
     {{21, 0, 42}}},
};
// clang-format on

void Load(Emulator& emulator, const EmulatedCase& c) {
    for (const Piece& piece : c.pieces) emulator.Put(c.base + piece.offset, piece.bytes);
}

uint32_t RelJumpDestination(Emulator& emulator, uint32_t at) {
    const std::vector<uint8_t> jump = emulator.Get(at, 5);
    if (jump[0] != 0xE9) return 0;
    int32_t rel;
    std::memcpy(&rel, jump.data() + 1, 4);
    return at + 5 + rel;
}

class EmulatedHook : public ::testing::TestWithParam<EmulatedCase> {};

TEST_P(EmulatedHook, DetourRunsAndTrampolineGivesTheOriginalResult) {
    const EmulatedCase& c = GetParam();
    Emulator emulator;
    Load(emulator, c);
    const uint32_t target = c.base + c.entry;
    // Run the original first: the emulator has translated it, so a patch without a flush would go unseen.
    for (const Call& call : c.calls) EXPECT_EQ(emulator.Call(target, call.ecx, call.edx), call.expected);

    HookKit kit{Mode::X86, EmulatorOps(emulator), {}, {}};
    const std::vector<uint8_t> before = emulator.Get(c.base, 0x40);
    uint64_t trampoline = 0;
    ASSERT_EQ(CreateHook(kit, target, DetourAt(0), &trampoline), Status::Ok);
    emulator.SetWord(SlotAt(0), static_cast<uint32_t>(trampoline));
    EXPECT_EQ(emulator.Get(c.base, 0x40), before);
    for (const Call& call : c.calls) {
        EXPECT_EQ(emulator.Call(static_cast<uint32_t>(trampoline), call.ecx, call.edx), call.expected);
        EXPECT_EQ(emulator.Call(target, call.ecx, call.edx), call.expected);
    }
    EXPECT_EQ(emulator.Word(kCounter), 0u);

    const int flushesBefore = emulator.flushes;
    ASSERT_EQ(EnableAllHooks(kit), Status::Ok);
    EXPECT_GT(emulator.flushes, flushesBefore);
    EXPECT_EQ(emulator.PermsAt(target), uint32_t{UC_PROT_READ | UC_PROT_EXEC});
    EXPECT_EQ(RelJumpDestination(emulator, target), DetourAt(0));
    for (const Call& call : c.calls) {
        emulator.SetWord(kCounter, 0);
        EXPECT_EQ(emulator.Call(target, call.ecx, call.edx), call.expected + 1000) << "ecx " << call.ecx;
        EXPECT_EQ(emulator.Word(kCounter), 1u);
        EXPECT_EQ(emulator.Call(static_cast<uint32_t>(trampoline), call.ecx, call.edx), call.expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, EmulatedHook, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

const EmulatedCase& Case(const std::string& name) {
    for (const EmulatedCase& c : kCases) {
        if (name == c.name) return c;
    }
    throw std::runtime_error("no case " + name);
}

// The start-up worker's sequence: three hooks created, then one enable for all.
TEST(EmulatedKit, ThreeHooksCreatedThenEnabledTogether) {
    Emulator emulator;
    HookKit kit{Mode::X86, EmulatorOps(emulator), {}, {}};
    const char* names[] = {"hot_patch_prologue", "near_jcc_backwards", "host_function_at_fixed_address"};
    for (int i = 0; i < 3; ++i) {
        const EmulatedCase& c = Case(names[i]);
        Load(emulator, c);
        uint64_t trampoline = 0;
        ASSERT_EQ(CreateHook(kit, c.base + c.entry, DetourAt(i), &trampoline), Status::Ok);
        emulator.SetWord(SlotAt(i), static_cast<uint32_t>(trampoline));
    }
    EXPECT_EQ(kit.blocks.size(), 1u);  // small trampolines share one block
    ASSERT_EQ(EnableAllHooks(kit), Status::Ok);
    for (int i = 0; i < 3; ++i) {
        const EmulatedCase& c = Case(names[i]);
        emulator.SetWord(kCounter, 0);
        EXPECT_EQ(emulator.Call(c.base + c.entry, c.calls[0].ecx, c.calls[0].edx), c.calls[0].expected + 1000);
        EXPECT_EQ(emulator.Word(kCounter), 1u);
    }
}

TEST(EmulatedKit, RefusedTargetsAreLeftUnchanged) {
    struct Refusal {
        const char* name;
        std::vector<uint8_t> bytes;
        Status status;
    };
    const Refusal refusals[] = {
        {"loop_out_of_copy", {0xE2, 0x03, 0x31, 0xC0, 0xC3, 0xB8, 1, 0, 0, 0, 0xC3}, Status::LoopOutOfCopy},
        {"jecxz_out_of_copy", {0xE3, 0x03, 0x31, 0xC0, 0xC3, 0xB8, 1, 0, 0, 0, 0xC3}, Status::LoopOutOfCopy},
        {"branch_into_patch", {0x31, 0xC0, 0x40, 0x83, 0xF8, 0x05, 0x75, 0xFA, 0xC3}, Status::BranchIntoPatch},
        {"too_short", {0x31, 0xC0, 0xC3, 0x55, 0x8B, 0xEC, 0xC3}, Status::FunctionTooShort},
        {"reads_own_address", {0xE8, 0, 0, 0, 0, 0x58, 0xC3}, Status::UnsupportedInstruction},
        {"3dnow_instruction", {0x0F, 0x0F, 0xC1, 0x9E, 0xC3}, Status::UnsupportedInstruction},
    };
    Emulator emulator;
    HookKit kit{Mode::X86, EmulatorOps(emulator), {}, {}};
    constexpr uint32_t kTarget = 0x402000;
    for (const Refusal& refusal : refusals) {
        SCOPED_TRACE(refusal.name);
        emulator.Put(kTarget, std::vector<uint8_t>(0x40, 0xCC));
        emulator.Put(kTarget, refusal.bytes);
        const std::vector<uint8_t> before = emulator.Get(kTarget, 0x40);
        EXPECT_EQ(CreateHook(kit, kTarget, DetourAt(0), nullptr), refusal.status);
        EXPECT_EQ(EnableAllHooks(kit), Status::Ok);
        EXPECT_EQ(emulator.Get(kTarget, 0x40), before);
        EXPECT_TRUE(kit.hooks.empty());
    }
    EXPECT_EQ(CreateHook(kit, 0x100000000ull, DetourAt(0), nullptr), Status::InvalidArgument);
    EXPECT_EQ(CreateHook(kit, 0x300000, DetourAt(0), nullptr), Status::UnreadableTarget);
}

TEST(EmulatedKit, FailedProtectionLeavesTheTargetAndRetriesLater) {
    Emulator emulator;
    const EmulatedCase& c = Case("hot_patch_prologue");
    Load(emulator, c);
    HookKit kit{Mode::X86, EmulatorOps(emulator), {}, {}};
    uint64_t trampoline = 0;
    ASSERT_EQ(CreateHook(kit, c.base, DetourAt(0), &trampoline), Status::Ok);
    emulator.SetWord(SlotAt(0), static_cast<uint32_t>(trampoline));
    const std::vector<uint8_t> before = emulator.Get(c.base, 0x10);

    emulator.failProtect = true;
    EXPECT_EQ(EnableAllHooks(kit), Status::ProtectFailed);
    EXPECT_FALSE(kit.hooks[0].enabled);
    EXPECT_EQ(emulator.Get(c.base, 0x10), before);
    EXPECT_EQ(emulator.Call(c.base, 2, 3), 5);

    emulator.failProtect = false;
    EXPECT_EQ(EnableAllHooks(kit), Status::Ok);
    EXPECT_EQ(emulator.Call(c.base, 2, 3), 1005);
}

TEST(EmulatedKit, CodeWithoutWriteAccessIsNeverWrittenBehindTheKitsBack) {
    // The memory layer refuses stores to read-only pages, so a kit that skipped the protection step fails here.
    Emulator emulator;
    const EmulatedCase& c = Case("hot_patch_prologue");
    Load(emulator, c);
    MemoryOps ops = EmulatorOps(emulator);
    ops.makeWritable = [](void*, uint64_t, size_t, uint32_t* previous) {
        *previous = UC_PROT_READ | UC_PROT_EXEC;
        return true;  // claims success, changes nothing
    };
    HookKit kit{Mode::X86, ops, {}, {}};
    ASSERT_EQ(CreateHook(kit, c.base, DetourAt(0), nullptr), Status::Ok);
    EXPECT_EQ(EnableAllHooks(kit), Status::WriteFailed);
    EXPECT_FALSE(kit.hooks[0].enabled);
    EXPECT_EQ(emulator.PermsAt(c.base), uint32_t{UC_PROT_READ | UC_PROT_EXEC});
}

// A thread stopped inside the bytes being replaced continues in the trampoline's copy of its instruction.
TEST(EmulatedKit, ThreadStoppedInsideThePatchIsMovedToTheTrampoline) {
    Emulator emulator;
    const EmulatedCase& c = Case("short_jcc_backwards");  // test; jz (widened in the trampoline); lea
    Load(emulator, c);
    const uint32_t target = c.base + c.entry;
    HookKit kit{Mode::X86, EmulatorOps(emulator), {}, {}};
    uint64_t trampoline = 0;
    ASSERT_EQ(CreateHook(kit, target, DetourAt(0), &trampoline), Status::Ok);
    emulator.SetWord(SlotAt(0), static_cast<uint32_t>(trampoline));

    EXPECT_EQ(RelocateInstructionPointer(kit, target), target);  // nothing run yet: take the detour
    EXPECT_EQ(RelocateInstructionPointer(kit, target + 2), trampoline + 2);
    EXPECT_EQ(RelocateInstructionPointer(kit, target + 4), trampoline + 8);  // after the 6-byte jz
    EXPECT_EQ(RelocateInstructionPointer(kit, target + 7), target + 7);      // past the patch

    for (const Call& call : c.calls) {
        emulator.Start(target, call.ecx, call.edx, target + 2);  // stopped before the jz
        ASSERT_EQ(EnableAllHooks(kit), Status::Ok);
        EXPECT_FALSE(emulator.threadHeld);
        const uint32_t eip = emulator.Register(UC_X86_REG_EIP);
        EXPECT_EQ(eip, trampoline + 2);
        emulator.RunFrom(eip, kStop);
        EXPECT_EQ(static_cast<int32_t>(emulator.Register(UC_X86_REG_EAX)), call.expected);
        EXPECT_EQ(emulator.Word(kCounter), 0u);
        ASSERT_EQ(DisableAllHooks(kit), Status::Ok);
    }
    EXPECT_EQ(RelocateInstructionPointer(kit, target + 2), trampoline + 2);
    ASSERT_EQ(EnableAllHooks(kit), Status::Ok);
    EXPECT_EQ(RelocateInstructionPointer(kit, target + 2), target + 2);  // live hooks are not moved again
}

}  // namespace
}  // namespace pexaro::hook
