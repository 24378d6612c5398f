/*
 * Keeps one HookKit for the whole process and puts a pointer-based interface with an initialised
 * check in front of it. Initialize chooses the instruction set and memory layer, CreateHook
 * prepares hooks without changing their targets, and EnableAllHooks then patches them together.
 * Uninitialize restores the targets and returns to the starting state, after which Initialize may
 * run again. The state is shared without a lock, so calls must not overlap.
 */
#include "hook/hook.h"

#include "hook/hook_kit.h"

namespace pexaro::hook {
namespace {

struct KitState {
    bool initialized = false;
    HookKit kit;
};

// Built on first use, so it does not depend on the order in which other static objects are
// constructed.
KitState& State() {
    static KitState state;
    return state;
}

// Going through uintptr_t widens a 32-bit address with zeros: 0x80000000 keeps its value instead
// of gaining high bits, which the kit would reject in x86 mode.
uint64_t AddressOf(void* p) { return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p)); }

}  // namespace

const char* StatusText(Status status) {
    switch (status) {
        case Status::Ok:
            return "ok";
        case Status::AlreadyInitialized:
            return "the hooking kit is already initialised";
        case Status::NotInitialized:
            return "the hooking kit is not initialised";
        case Status::InvalidArgument:
            return "a null or out-of-range target or detour";
        case Status::AlreadyCreated:
            return "the target, or code it would overwrite, is already hooked";
        case Status::UnreadableTarget:
            return "the target's code cannot be read";
        case Status::UnsupportedInstruction:
            return "the target starts with an instruction that cannot be relocated";
        case Status::FunctionTooShort:
            return "the target function is too short to hold the jump";
        case Status::BranchIntoPatch:
            return "the target's code jumps back into the bytes the patch would replace";
        case Status::LoopOutOfCopy:
            return "a loop or jecxz in the target's first bytes jumps beyond them";
        case Status::OutOfReach:
            return "the detour or an operand cannot be reached from where the code would run";
        case Status::AllocationFailed:
            return "no memory for the trampoline";
        case Status::ProtectFailed:
            return "the target's code could not be made writable";
        case Status::WriteFailed:
            return "the code could not be written";
        case Status::RestoreProtectionFailed:
            return "the target's page protection could not be restored";
        case Status::FlushFailed:
            return "the instruction cache could not be flushed";
    }
    // Reached only by a value that is not one of the enumerators.
    return "unknown hooking status";
}

Status Initialize() {
    KitState& state = State();
    if (state.initialized) return Status::AlreadyInitialized;
    state.kit = HookKit{};
    // The hooks patch this very process, so its own pointer size decides how code is decoded and
    // emitted.
    state.kit.mode = sizeof(void*) == 8 ? Mode::X64 : Mode::X86;
    state.kit.ops = NativeMemoryOps();
    state.initialized = true;
    return Status::Ok;
}

Status CreateHook(void* target, void* detour, void** original) {
    KitState& state = State();
    if (!state.initialized) return Status::NotInitialized;
    uint64_t trampoline = 0;
    const Status s = CreateHook(state.kit, AddressOf(target), AddressOf(detour), &trampoline);
    // `*original` is written only on success and before the target is patched, so a detour that
    // calls through it finds it set.
    if (s == Status::Ok && original) *original = reinterpret_cast<void*>(static_cast<uintptr_t>(trampoline));
    return s;
}

Status EnableAllHooks() {
    KitState& state = State();
    if (!state.initialized) return Status::NotInitialized;
    return EnableAllHooks(state.kit);
}

Status Uninitialize() {
    KitState& state = State();
    if (!state.initialized) return Status::NotInitialized;
    const Status s = DisableAllHooks(state.kit);
    // A target still patched jumps to a detour that calls its trampoline: that memory must then stay.
    if (s != Status::Ok) state.kit.blocks.clear();
    // Once the block list has been cleared after a failure, this releases no memory and only
    // forgets the hooks. The kit counts as uninitialised either way.
    ReleaseKit(state.kit);
    state.initialized = false;
    return s;
}

}  // namespace pexaro::hook
