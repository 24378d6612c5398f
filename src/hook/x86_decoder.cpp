#include "hook/x86_decoder.h"

#include <cstring>

namespace pexaro::hook {
namespace {

// Operand layout of each opcode, enough to know an instruction's length and whether it branches.
enum : uint16_t {
    kNone = 0,
    kModRm = 1 << 0,
    kImm8 = 1 << 1,
    kImmZ = 1 << 2,   // 16 or 32 bits by operand size
    kImmV = 1 << 3,   // 16, 32 or 64 bits: mov reg, imm
    kImm16 = 1 << 4,  // ret imm16, enter
    kRel8 = 1 << 5,
    kRelZ = 1 << 6,
    kMoffs = 1 << 7,     // mov al/eax, [absolute]: address-sized operand
    kFarPtr = 1 << 8,    // call/jmp ptr16:32
    kGroup3 = 1 << 9,    // F6/F7: immediate only for test (/0, /1)
    kPrefix = 1 << 10,   // legacy prefix, consumed before the opcode
    kEscape = 1 << 11,   // 0F: two-byte map
    kVex = 1 << 12,      // C4/C5: VEX on x86-64, and on x86 when the next byte has mod = 3
    kNot64 = 1 << 13,    // invalid in 64-bit mode
    kInvalid = 1 << 14,  // never emitted by compilers here: refuse rather than guess
};

// Short names for the grids below: M ModRM, I8/IZ/IV/I16 immediates, R8/RZ relative branches,
// P prefix, N64 not in 64-bit mode, X refused, MO moffs, FP far pointer, G3 group 3, ESC the 0F
// escape, VEX the C4/C5 forms; combined names join their parts (MI8N = ModRM + imm8 + not 64-bit).
// One row per high nibble, one column per low nibble.
constexpr uint16_t M = kModRm, I8 = kImm8, IZ = kImmZ, IV = kImmV, R8 = kRel8, RZ = kRelZ, P = kPrefix, N64 = kNot64,
                   X = kInvalid, MI8 = kModRm | kImm8, MIZ = kModRm | kImmZ, I8N = kImm8 | kNot64,
                   MI8N = kModRm | kImm8 | kNot64, I16 = kImm16, I16I8 = kImm16 | kImm8, MO = kMoffs,
                   FP = kFarPtr | kNot64, G3 = kModRm | kGroup3, ESC = kEscape, VEX = kVex;

constexpr uint16_t kOneByte[256] = {
    // clang-format off
    // x0     x1     x2     x3     x4     x5     x6     x7     x8     x9     xA     xB     xC     xD     xE     xF
    M,     M,     M,     M,     I8,    IZ,    N64,   N64,   M,     M,     M,     M,     I8,    IZ,    N64,   ESC,  // 0x00
    M,     M,     M,     M,     I8,    IZ,    N64,   N64,   M,     M,     M,     M,     I8,    IZ,    N64,   N64,  // 0x10
    M,     M,     M,     M,     I8,    IZ,    P,     N64,   M,     M,     M,     M,     I8,    IZ,    P,     N64,  // 0x20
    M,     M,     M,     M,     I8,    IZ,    P,     N64,   M,     M,     M,     M,     I8,    IZ,    P,     N64,  // 0x30
    // inc/dec on x86; on x86-64 these are REX and never reach the table
    0,     0,     0,     0,     0,     0,     0,     0,     0,     0,     0,     0,     0,     0,     0,     0,  // 0x40
    0,     0,     0,     0,     0,     0,     0,     0,     0,     0,     0,     0,     0,     0,     0,     0,  // 0x50
    // 62 is bound on x86 and EVEX on x86-64, neither of which we relocate
    N64,   N64,   X,     M,     P,     P,     P,     P,     IZ,    MIZ,   I8,    MI8,   0,     0,     0,     0,  // 0x60
    R8,    R8,    R8,    R8,    R8,    R8,    R8,    R8,    R8,    R8,    R8,    R8,    R8,    R8,    R8,    R8,  // 0x70
    MI8,   MIZ,   MI8N,  MI8,   M,     M,     M,     M,     M,     M,     M,     M,     M,     M,     M,     M,  // 0x80
    0,     0,     0,     0,     0,     0,     0,     0,     0,     0,     FP,    0,     0,     0,     0,     0,  // 0x90
    MO,    MO,    MO,    MO,    0,     0,     0,     0,     I8,    IZ,    0,     0,     0,     0,     0,     0,  // 0xA0
    I8,    I8,    I8,    I8,    I8,    I8,    I8,    I8,    IV,    IV,    IV,    IV,    IV,    IV,    IV,    IV,  // 0xB0
    MI8,   MI8,   I16,   0,     VEX,   VEX,   MI8,   MIZ,   I16I8, 0,     I16,   0,     0,     I8,    N64,   0,  // 0xC0
    // D8-DF are the x87 escapes, all plain ModRM forms
    M,     M,     M,     M,     I8N,   I8N,   N64,   0,     M,     M,     M,     M,     M,     M,     M,     M,  // 0xD0
    R8,    R8,    R8,    R8,    I8,    I8,    I8,    I8,    RZ,    RZ,    FP,    R8,    0,     0,     0,     0,  // 0xE0
    P,     0,     P,     P,     0,     0,     G3,    G3,    0,     0,     0,     0,     0,     0,     M,     M,  // 0xF0
    // clang-format on
};

constexpr uint16_t kTwoByte[256] = {
    // clang-format off
    // x0   x1   x2   x3   x4   x5   x6   x7   x8   x9   xA   xB   xC   xD   xE   xF
    M,   M,   M,   M,   X,   0,   0,   0,   0,   0,   X,   0,   X,   M,   0,   X,  // 0x00
    // SSE moves (movups, movss, movsd, movlps...) and hint nops
    M,   M,   M,   M,   M,   M,   M,   M,   M,   M,   M,   M,   M,   M,   M,   M,  // 0x10
    // moves to control/debug registers ignore mod; privileged, so refused
    X,   X,   X,   X,   X,   X,   X,   X,   M,   M,   M,   M,   M,   M,   M,   M,  // 0x20
    // 38 and 3A are the three-byte maps, handled before the table
    0,   0,   0,   0,   0,   0,   X,   0,   X,   X,   X,   X,   X,   X,   X,   X,  // 0x30
    M,   M,   M,   M,   M,   M,   M,   M,   M,   M,   M,   M,   M,   M,   M,   M,  // 0x40
    M,   M,   M,   M,   M,   M,   M,   M,   M,   M,   M,   M,   M,   M,   M,   M,  // 0x50
    M,   M,   M,   M,   M,   M,   M,   M,   M,   M,   M,   M,   M,   M,   M,   M,  // 0x60
    MI8, MI8, MI8, MI8, M,   M,   M,   0,   M,   M,   X,   X,   M,   M,   M,   M,  // 0x70
    RZ,  RZ,  RZ,  RZ,  RZ,  RZ,  RZ,  RZ,  RZ,  RZ,  RZ,  RZ,  RZ,  RZ,  RZ,  RZ,  // 0x80
    M,   M,   M,   M,   M,   M,   M,   M,   M,   M,   M,   M,   M,   M,   M,   M,  // 0x90
    0,   0,   0,   M,   MI8, M,   X,   X,   0,   0,   0,   M,   MI8, M,   M,   M,  // 0xA0
    M,   M,   M,   M,   M,   M,   M,   M,   M,   M,   MI8, M,   M,   M,   M,   M,  // 0xB0
    M,   M,   MI8, M,   MI8, MI8, MI8, M,   0,   0,   0,   0,   0,   0,   0,   0,  // 0xC0
    M,   M,   M,   M,   M,   M,   M,   M,   M,   M,   M,   M,   M,   M,   M,   M,  // 0xD0
    M,   M,   M,   M,   M,   M,   M,   M,   M,   M,   M,   M,   M,   M,   M,   M,  // 0xE0
    M,   M,   M,   M,   M,   M,   M,   M,   M,   M,   M,   M,   M,   M,   M,   M,  // 0xF0
    // clang-format on
};

int32_t ReadSigned(const uint8_t* p, int size) {
    if (size == 1) return static_cast<int8_t>(p[0]);
    int32_t value;
    std::memcpy(&value, p, sizeof value);
    return value;
}

bool IsLegacyPrefix(uint8_t b) {
    switch (b) {
        case 0xF0:
        case 0xF2:
        case 0xF3:
        case 0x2E:
        case 0x36:
        case 0x3E:
        case 0x26:
        case 0x64:
        case 0x65:
        case 0x66:
        case 0x67:
            return true;
        default:
            return false;
    }
}

// VEX-encoded map 1 opcodes that carry an imm8 (shifts by immediate, compares, shuffles).
bool VexMap1HasImm8(uint8_t op) { return (op >= 0x70 && op <= 0x73) || op == 0xC2 || (op >= 0xC4 && op <= 0xC6); }

}  // namespace

bool EndsFlow(Flow flow) {
    return flow == Flow::Jump || flow == Flow::IndirectJump || flow == Flow::Return || flow == Flow::Trap;
}

uint64_t BranchTarget(Mode mode, uint64_t address, const Instruction& instruction) {
    uint64_t target = address + instruction.length + static_cast<int64_t>(instruction.relative);
    return mode == Mode::X86 ? (target & 0xFFFFFFFFu) : target;
}

uint64_t RipOperandAddress(Mode mode, uint64_t address, const Instruction& instruction) {
    uint64_t target = address + instruction.length + static_cast<int64_t>(instruction.ripDisplacement);
    return mode == Mode::X86 ? (target & 0xFFFFFFFFu) : target;
}

bool DecodeInstruction(Mode mode, const uint8_t* code, size_t available, Instruction* out) {
    constexpr size_t kMaxLength = 15;
    const bool x64 = mode == Mode::X64;
    const size_t limit = available < kMaxLength ? available : kMaxLength;
    Instruction result;
    size_t pos = 0;
    bool operandSize16 = false, addressOverride = false, repOrSse = false;
    uint8_t rex = 0;

    while (pos < limit) {
        uint8_t b = code[pos];
        if (IsLegacyPrefix(b)) {
            if (b == 0x66) operandSize16 = true;
            if (b == 0x67) addressOverride = true;
            if (b == 0xF2 || b == 0xF3) repOrSse = true;
            rex = 0;  // a REX only counts directly before the opcode
            ++pos;
        } else if (x64 && (b & 0xF0) == 0x40) {
            rex = b;
            ++pos;
        } else {
            break;
        }
    }
    if (pos >= limit) return false;

    const uint8_t op = code[pos++];
    uint16_t flags;
    bool twoByteMap = false;
    if (op == 0x0F) {
        if (pos >= limit) return false;
        const uint8_t op2 = code[pos++];
        if (op2 == 0x38 || op2 == 0x3A) {
            if (pos >= limit) return false;
            ++pos;  // the third opcode byte; every instruction of both maps has ModRM
            flags = op2 == 0x3A ? MI8 : M;
        } else {
            flags = kTwoByte[op2];
            twoByteMap = true;
            if (op2 >= 0x80 && op2 <= 0x8F) {
                result.flow = Flow::ConditionalJump;
                result.condition = op2 & 0x0F;
            } else if (op2 == 0x0B || op2 == 0xB9 || op2 == 0xFF) {
                result.flow = Flow::Trap;  // ud2, ud1, ud0
            }
        }
    } else if (flags = kOneByte[op]; flags & kVex) {
        const bool isVex = x64 || (pos < limit && code[pos] >= 0xC0);
        if (!isVex) {
            flags = M;  // les/lds
        } else {
            // Legacy SIMD prefixes and REX are not allowed in front of VEX.
            if (rex || operandSize16 || repOrSse) return false;
            unsigned map = 1;
            if (op == 0xC4) {
                if (pos + 1 >= limit) return false;
                map = code[pos] & 0x1F;
                pos += 2;
            } else {
                pos += 1;
            }
            if (pos >= limit || map < 1 || map > 3) return false;
            const uint8_t vexOp = code[pos++];
            if (map == 1 && vexOp == 0x77) {
                flags = 0;  // vzeroupper / vzeroall
            } else {
                flags = M;
                if (map == 3 || (map == 1 && VexMap1HasImm8(vexOp))) flags |= I8;
            }
        }
    }

    if (flags & kInvalid) return false;
    if (x64 && (flags & kNot64)) return false;
    if (flags & (kPrefix | kEscape)) return false;  // a prefix where an opcode must be: malformed

    if (!twoByteMap && !(flags & kVex)) {
        if (op >= 0x70 && op <= 0x7F) {
            result.flow = Flow::ConditionalJump;
            result.condition = op & 0x0F;
        } else if (op >= 0xE0 && op <= 0xE3) {
            result.flow = Flow::LoopJump;
        } else if (op == 0xE8) {
            result.flow = Flow::Call;
        } else if (op == 0xE9 || op == 0xEB) {
            result.flow = Flow::Jump;
        } else if (op == 0xC2 || op == 0xC3 || op == 0xCA || op == 0xCB || op == 0xCF) {
            result.flow = Flow::Return;
        } else if (op == 0xCC || op == 0xF4) {
            result.flow = Flow::Trap;
        }
    }

    if (flags & kModRm) {
        if (pos >= limit) return false;
        const uint8_t modrm = code[pos++];
        const uint8_t mod = modrm >> 6, reg = (modrm >> 3) & 7, rm = modrm & 7;
        if (!twoByteMap && op == 0xFF) {
            if (reg == 2 || reg == 3) result.flow = Flow::IndirectCall;
            if (reg == 4 || reg == 5) result.flow = Flow::IndirectJump;
            if (reg == 7) return false;
        }
        if (!twoByteMap && op == 0x8F && reg != 0) return false;  // XOP, not pop
        if ((flags & kGroup3) && reg < 2) flags |= (op == 0xF6 ? I8 : IZ);
        if (mod != 3) {
            if (!x64 && addressOverride) {
                // 16-bit addressing: no SIB, [disp16] in place of [bp].
                if (mod == 0 && rm == 6) pos += 2;
                if (mod == 1) pos += 1;
                if (mod == 2) pos += 2;
            } else {
                if (rm == 4) {
                    if (pos >= limit) return false;
                    const uint8_t sib = code[pos++];
                    if (mod == 0 && (sib & 7) == 5) pos += 4;
                } else if (mod == 0 && rm == 5) {
                    if (x64) {
                        if (pos + 4 > limit) return false;
                        result.ripDisplacementOffset = static_cast<uint8_t>(pos);
                        result.ripDisplacement = ReadSigned(code + pos, 4);
                    }
                    pos += 4;
                }
                if (mod == 1) pos += 1;
                if (mod == 2) pos += 4;
            }
        }
    }

    if (flags & kImm8) pos += 1;
    if (flags & kImm16) pos += 2;
    if (flags & kImmZ) pos += operandSize16 && !(rex & 0x08) ? 2 : 4;
    if (flags & kImmV) pos += (rex & 0x08) ? 8 : (operandSize16 ? 2 : 4);
    if (flags & kMoffs) pos += x64 ? (addressOverride ? 4 : 8) : (addressOverride ? 2 : 4);
    if (flags & kFarPtr) pos += operandSize16 ? 4 : 6;
    if (flags & (kRel8 | kRelZ)) {
        // 16-bit branch displacements truncate the instruction pointer: never in code we hook.
        if ((flags & kRelZ) && operandSize16) return false;
        const uint8_t size = (flags & kRel8) ? 1 : 4;
        if (pos + size > limit) return false;
        result.relativeOffset = static_cast<uint8_t>(pos);
        result.relativeSize = size;
        result.relative = ReadSigned(code + pos, size);
        pos += size;
    }
    if (pos > limit) return false;

    result.length = static_cast<uint8_t>(pos);
    *out = result;
    return true;
}

}  // namespace pexaro::hook
