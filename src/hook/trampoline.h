#pragma once

#include <cstddef>
#include <cstdint>

#include "hook/hook.h"
#include "hook/x86_decoder.h"

// Pure trampoline building: works on a copy of the target's bytes and plain addresses, touches no memory.
namespace pexaro::hook {

constexpr size_t kRelJumpSize = 5;        // E9 rel32
constexpr size_t kAbsoluteJumpSize = 14;  // FF 25 00000000, then the 64-bit address
constexpr size_t kMaxCopied = 16;         // every instruction is at least one byte and a patch at most 14
constexpr size_t kMaxPatched = 32;        // patch plus the tail of the last instruction it cuts
constexpr size_t kMaxTrampoline = kMaxCopied * 16 + kAbsoluteJumpSize;
// How far past the patch the rest of the function is searched for branches back into it.
constexpr size_t kScanWindow = 4096;

struct CopiedInstruction {
    uint8_t offset = 0;  // from the target's start
    Instruction instruction;
};

struct Prologue {
    CopiedInstruction copied[kMaxCopied];
    uint8_t count = 0;
    uint8_t copiedLength = 0;   // whole instructions moved into the trampoline
    uint8_t patchedLength = 0;  // bytes the patch overwrites: the copied ones plus padding after a function end
    bool endsFlow = false;      // the last copied instruction never falls through
};

// Chooses the whole instructions a patch of `patchLength` bytes displaces and checks they can be relocated.
// `code` holds the `available` readable bytes at `target`.
Status AnalyzePrologue(Mode mode, uint64_t target, const uint8_t* code, size_t available, size_t patchLength,
                       Prologue* out);

// Upper bound of the trampoline's size wherever it is placed.
size_t TrampolineSizeBound(const Prologue& prologue);

struct TrampolineCode {
    uint8_t bytes[kMaxTrampoline];
    size_t size = 0;
    uint8_t offsets[kMaxCopied];  // where each copied instruction landed
};

// Writes the relocated instructions and the jump back for a trampoline that will live at `address`.
Status EmitTrampoline(Mode mode, uint64_t target, const uint8_t* code, const Prologue& prologue, uint64_t address,
                      TrampolineCode* out);

// True when a rel32 operand ending at `from` can reach `to`. Always true on x86, where addresses wrap.
bool RelativeReaches(Mode mode, uint64_t from, uint64_t to);

// A jump from `from` to `to`: E9 rel32 when it reaches, else (x86-64) the 14-byte absolute form. Returns its size.
size_t EmitJump(Mode mode, uint64_t from, uint64_t to, uint8_t* out);

}  // namespace pexaro::hook
