#pragma once

#include <cstdint>

// Our own small inline-hooking kit: the three operations the start-up worker needs (initialise, create a hook
// with a trampoline, enable every hook), for 32-bit x86 and x86-64 code.
namespace pexaro::hook {

enum class [[nodiscard]] Status : uint8_t{
    Ok,
    AlreadyInitialized,
    NotInitialized,
    InvalidArgument,
    AlreadyCreated,
    UnreadableTarget,
    UnsupportedInstruction,
    FunctionTooShort,
    BranchIntoPatch,
    LoopOutOfCopy,
    OutOfReach,
    AllocationFailed,
    ProtectFailed,
    WriteFailed,
    RestoreProtectionFailed,
    FlushFailed,
};

const char* StatusText(Status status);

Status Initialize();

// Builds the trampoline for `target` and stores its address in `*original` (when not null): calling it runs the
// target's own code. The target is not changed until EnableAllHooks.
Status CreateHook(void* target, void* detour, void** original);

// Patches every created hook that is not live yet. A hook that fails stays unpatched; the others still go live,
// and the first failure is returned.
Status EnableAllHooks();

// Restores every patched target and frees the trampolines. Only safe when no thread can be inside a detour or
// trampoline; the tool itself never calls it.
Status Uninitialize();

}  // namespace pexaro::hook
