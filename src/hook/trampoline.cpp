#include "hook/trampoline.h"

#include <cstring>

namespace pexaro::hook {
namespace {

// Signed distance from the target's start, in the mode's address width.
int64_t OffsetFrom(Mode mode, uint64_t target, uint64_t address) {
    if (mode == Mode::X86) return static_cast<int32_t>(static_cast<uint32_t>(address - target));
    return static_cast<int64_t>(address - target);
}

bool IsRelativeBranch(const Instruction& instruction) { return instruction.relativeSize != 0; }

bool IsPadding(uint8_t byte) { return byte == 0xCC || byte == 0x90; }

// Index of the copied instruction starting at `offset`, or -1 when none does.
int CopiedAt(const Prologue& prologue, int64_t offset) {
    for (int i = 0; i < prologue.count; ++i) {
        if (prologue.copied[i].offset == offset) return i;
    }
    return -1;
}

void Put32(uint8_t* p, uint32_t value) { std::memcpy(p, &value, 4); }
void Put64(uint8_t* p, uint64_t value) { std::memcpy(p, &value, 8); }

bool FitsInt32(int64_t value) { return value >= INT32_MIN && value <= INT32_MAX; }

// jmp [rip+0] followed by the destination itself.
size_t EmitAbsoluteJump(uint64_t to, uint8_t* out) {
    const uint8_t head[6] = {0xFF, 0x25, 0, 0, 0, 0};
    std::memcpy(out, head, sizeof head);
    Put64(out + 6, to);
    return kAbsoluteJumpSize;
}

// Walks the rest of the function for branches that land inside the bytes the patch replaces: after patching
// they would execute half a jump. The function's end is taken as the first instruction that never falls
// through once no branch seen so far reaches past it.
Status CheckBranchesIntoPatch(Mode mode, uint64_t target, const uint8_t* code, size_t available,
                              const Prologue& prologue, int64_t furthest) {
    size_t pos = prologue.copiedLength;
    bool ended = prologue.endsFlow && furthest < static_cast<int64_t>(pos);
    const size_t limit = available < kScanWindow ? available : kScanWindow;
    while (!ended && pos < limit) {
        Instruction instruction;
        if (!DecodeInstruction(mode, code + pos, limit - pos, &instruction)) break;
        if (IsRelativeBranch(instruction) && instruction.flow != Flow::Call) {
            const int64_t to = OffsetFrom(mode, target, BranchTarget(mode, target + pos, instruction));
            if (to > 0 && to < prologue.patchedLength) return Status::BranchIntoPatch;
            if (to > furthest) furthest = to;
        }
        pos += instruction.length;
        ended = EndsFlow(instruction.flow) && furthest < static_cast<int64_t>(pos);
    }
    return Status::Ok;
}

}  // namespace

bool RelativeReaches(Mode mode, uint64_t from, uint64_t to) {
    return mode == Mode::X86 || FitsInt32(static_cast<int64_t>(to - from));
}

size_t EmitJump(Mode mode, uint64_t from, uint64_t to, uint8_t* out) {
    if (RelativeReaches(mode, from + kRelJumpSize, to)) {
        out[0] = 0xE9;
        Put32(out + 1, static_cast<uint32_t>(to - (from + kRelJumpSize)));
        return kRelJumpSize;
    }
    return EmitAbsoluteJump(to, out);
}

Status AnalyzePrologue(Mode mode, uint64_t target, const uint8_t* code, size_t available, size_t patchLength,
                       Prologue* out) {
    Prologue prologue;
    size_t offset = 0;
    int64_t furthest = -1;  // furthest forward branch target seen, as an offset from the target
    bool endedInPadding = false;
    while (offset < patchLength) {
        Instruction instruction;
        if (prologue.count == kMaxCopied || offset >= available ||
            !DecodeInstruction(mode, code + offset, available - offset, &instruction)) {
            return Status::UnsupportedInstruction;
        }
        prologue.copied[prologue.count++] = {static_cast<uint8_t>(offset), instruction};
        offset += instruction.length;
        if (IsRelativeBranch(instruction) && instruction.flow != Flow::Call) {
            const int64_t to =
                OffsetFrom(mode, target, BranchTarget(mode, target + offset - instruction.length, instruction));
            if (to > furthest) furthest = to;
        }
        if (EndsFlow(instruction.flow) && offset < patchLength && furthest < static_cast<int64_t>(offset)) {
            // The function ends inside the patch: only alignment padding nobody runs may follow.
            for (size_t k = offset; k < patchLength; ++k) {
                if (k >= available || !IsPadding(code[k])) return Status::FunctionTooShort;
            }
            endedInPadding = true;
            break;
        }
    }
    prologue.copiedLength = static_cast<uint8_t>(offset);
    prologue.patchedLength = static_cast<uint8_t>(endedInPadding ? patchLength : offset);
    prologue.endsFlow = EndsFlow(prologue.copied[prologue.count - 1].instruction.flow);

    for (int i = 0; i < prologue.count; ++i) {
        const CopiedInstruction& copied = prologue.copied[i];
        if (!IsRelativeBranch(copied.instruction)) continue;
        const int64_t to = OffsetFrom(mode, target, BranchTarget(mode, target + copied.offset, copied.instruction));
        const bool internal = to >= 0 && to < prologue.copiedLength;
        const bool callsNext = to == copied.offset + copied.instruction.length;
        if (copied.instruction.flow == Flow::Call && (internal || callsNext)) {
            // A call into its own code reads its return address as data (position thunks): moving it would
            // hand that code the trampoline's address.
            return Status::UnsupportedInstruction;
        }
        if (internal && CopiedAt(prologue, to) < 0) return Status::UnsupportedInstruction;
        if (!internal && copied.instruction.flow == Flow::LoopJump) return Status::LoopOutOfCopy;
    }

    if (!endedInPadding) {
        if (Status s = CheckBranchesIntoPatch(mode, target, code, available, prologue, furthest); s != Status::Ok) {
            return s;
        }
    }
    *out = prologue;
    return Status::Ok;
}

size_t TrampolineSizeBound(const Prologue& prologue) {
    size_t size = kAbsoluteJumpSize;
    for (int i = 0; i < prologue.count; ++i) {
        const size_t length = prologue.copied[i].instruction.length;
        size += length > 16 ? length : 16;
    }
    return size;
}

Status EmitTrampoline(Mode mode, uint64_t target, const uint8_t* code, const Prologue& prologue, uint64_t address,
                      TrampolineCode* out) {
    // First pass: sizes. Internal branches always take the rel32 form, so positions never depend on later ones.
    size_t pos = 0;
    for (int i = 0; i < prologue.count; ++i) {
        const CopiedInstruction& copied = prologue.copied[i];
        const Instruction& in = copied.instruction;
        const uint64_t here = address + pos;
        out->offsets[i] = static_cast<uint8_t>(pos);
        size_t size = in.length;
        if (IsRelativeBranch(in)) {
            const uint64_t dest = BranchTarget(mode, target + copied.offset, in);
            const int64_t to = OffsetFrom(mode, target, dest);
            const bool internal = to >= 0 && to < prologue.copiedLength;
            switch (in.flow) {
                case Flow::Call:
                    size = RelativeReaches(mode, here + 5, dest) ? 5 : 16;
                    break;
                case Flow::Jump:
                    size = internal || RelativeReaches(mode, here + 5, dest) ? 5 : kAbsoluteJumpSize;
                    break;
                case Flow::ConditionalJump:
                    size = internal || RelativeReaches(mode, here + 6, dest) ? 6 : 2 + kAbsoluteJumpSize;
                    break;
                default:
                    break;
            }
        }
        pos += size;
    }
    if (pos + kAbsoluteJumpSize > kMaxTrampoline) return Status::UnsupportedInstruction;

    for (int i = 0; i < prologue.count; ++i) {
        const CopiedInstruction& copied = prologue.copied[i];
        const Instruction& in = copied.instruction;
        uint8_t* p = out->bytes + out->offsets[i];
        const uint64_t here = address + out->offsets[i];
        if (!IsRelativeBranch(in)) {
            std::memcpy(p, code + copied.offset, in.length);
            if (in.ripDisplacementOffset) {
                const uint64_t operand = RipOperandAddress(mode, target + copied.offset, in);
                const int64_t displacement = static_cast<int64_t>(operand - (here + in.length));
                if (!FitsInt32(displacement)) return Status::OutOfReach;
                Put32(p + in.ripDisplacementOffset, static_cast<uint32_t>(displacement));
            }
            continue;
        }
        uint64_t dest = BranchTarget(mode, target + copied.offset, in);
        const int64_t to = OffsetFrom(mode, target, dest);
        if (to >= 0 && to < prologue.copiedLength) dest = address + out->offsets[CopiedAt(prologue, to)];
        const size_t size = (i + 1 < prologue.count ? out->offsets[i + 1] : pos) - out->offsets[i];
        switch (in.flow) {
            case Flow::Call:
                if (size == 5) {
                    p[0] = 0xE8;
                    Put32(p + 1, static_cast<uint32_t>(dest - (here + 5)));
                } else {
                    // call [rip+2]; jmp over the address; the address.
                    const uint8_t head[8] = {0xFF, 0x15, 0x02, 0, 0, 0, 0xEB, 0x08};
                    std::memcpy(p, head, sizeof head);
                    Put64(p + 8, dest);
                }
                break;
            case Flow::Jump:
                EmitJump(mode, here, dest, p);
                break;
            case Flow::ConditionalJump:
                if (size == 6) {
                    p[0] = 0x0F;
                    p[1] = static_cast<uint8_t>(0x80 | in.condition);
                    Put32(p + 2, static_cast<uint32_t>(dest - (here + 6)));
                } else {
                    // The opposite condition skips an absolute jump.
                    p[0] = static_cast<uint8_t>(0x70 | (in.condition ^ 1));
                    p[1] = kAbsoluteJumpSize;
                    EmitAbsoluteJump(dest, p + 2);
                }
                break;
            default: {  // loop and jecxz: only internal ones get here, the rel8 is recomputed in place
                std::memcpy(p, code + copied.offset, in.length);
                const int64_t rel = static_cast<int64_t>(dest - (here + in.length));
                const int64_t wrapped = mode == Mode::X86 ? static_cast<int32_t>(static_cast<uint32_t>(rel)) : rel;
                if (wrapped < INT8_MIN || wrapped > INT8_MAX) return Status::UnsupportedInstruction;
                p[in.relativeOffset] = static_cast<uint8_t>(wrapped);
                break;
            }
        }
    }
    if (!prologue.endsFlow) pos += EmitJump(mode, address + pos, target + prologue.copiedLength, out->bytes + pos);
    out->size = pos;
    return Status::Ok;
}

}  // namespace pexaro::hook
