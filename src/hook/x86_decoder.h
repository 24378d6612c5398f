#pragma once

#include <cstddef>
#include <cstdint>

namespace pexaro::hook {

enum class Mode : uint8_t { X86, X64 };

// How control leaves an instruction; everything the trampoline builder must treat specially.
enum class Flow : uint8_t {
    Sequential,
    Call,             // relative call
    Jump,             // relative unconditional jump
    ConditionalJump,  // jcc, short or around
    LoopJump,         // loop, loope, loopne, jcxz/jecxz/jrcxz: rel8 only, no long form exists
    IndirectCall,
    IndirectJump,
    Return,
    Trap,  // int3, ud2, hlt: execution never falls through
};

struct Instruction {
    uint8_t length = 0;
    Flow flow = Flow::Sequential;
    // Relative branches: where the displacement sits and how wide it is (1 or 4 bytes).
    uint8_t relativeOffset = 0;
    uint8_t relativeSize = 0;
    int32_t relative = 0;
    uint8_t condition = 0;  // the jcc condition code (low nibble of the opcode)
    // x86-64 memory operands addressed from RIP: where the 32-bit displacement sits (0 when none).
    uint8_t ripDisplacementOffset = 0;
    int32_t ripDisplacement = 0;
};

// Decodes one instruction at `code` (at most `available` bytes readable). Returns false for bytes that are
// not a complete instruction this decoder knows: callers must then refuse to relocate them.
bool DecodeInstruction(Mode mode, const uint8_t* code, size_t available, Instruction* out);

// Absolute address a relative branch or RIP-relative operand refers to, wrapped to the mode's width.
uint64_t BranchTarget(Mode mode, uint64_t address, const Instruction& instruction);
uint64_t RipOperandAddress(Mode mode, uint64_t address, const Instruction& instruction);

// True for flows after which execution does not continue with the next instruction.
bool EndsFlow(Flow flow);

}  // namespace pexaro::hook
