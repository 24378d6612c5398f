#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "hook/hook.h"
#include "hook/hook_os.h"
#include "hook/trampoline.h"
#include "hook/x86_decoder.h"

// The hooking kit over an explicit instruction set and memory layer. The public functions in hook.h drive one
// kit for this process; tests drive their own (emulated 32-bit memory, or native memory with a chosen layout).
namespace pexaro::hook {

// Trampolines and relays must sit within rel32 reach of their target; leave room for the code inside a block.
constexpr uint64_t kNearDistance = 0x7FF00000;
constexpr size_t kCodeBlockSize = 0x1000;

struct CodeBlock {
    uint64_t base = 0;
    size_t size = 0;
    size_t used = 0;
};

struct HookRecord {
    uint64_t target = 0;
    uint64_t detour = 0;
    uint64_t trampoline = 0;
    uint64_t relay = 0;  // x86-64 only: the absolute jump to a detour the target cannot reach, 0 when direct
    uint8_t patchedLength = 0;
    uint8_t original[kMaxPatched] = {};
    uint8_t patch[kMaxPatched] = {};
    uint8_t count = 0;  // copied instructions, for moving suspended threads out of the patched bytes
    uint8_t originalOffsets[kMaxCopied] = {};
    uint8_t trampolineOffsets[kMaxCopied] = {};
    bool enabled = false;
};

struct HookKit {
    Mode mode = Mode::X86;
    MemoryOps ops;
    std::vector<CodeBlock> blocks;
    std::vector<HookRecord> hooks;
};

// `*trampoline` may be null when the caller does not need it.
Status CreateHook(HookKit& kit, uint64_t target, uint64_t detour, uint64_t* trampoline);
Status EnableAllHooks(HookKit& kit);
Status DisableAllHooks(HookKit& kit);
// Forgets every hook and frees the trampoline memory; targets are left as they are.
void ReleaseKit(HookKit& kit);

// Where a thread stopped at `ip` must continue once the kit's pending hooks are patched.
uint64_t RelocateInstructionPointer(const HookKit& kit, uint64_t ip);

}  // namespace pexaro::hook
