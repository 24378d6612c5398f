/*
 * Checks the instruction decoder against hand-assembled byte sequences for 32-bit and 64-bit mode.
 * A parameterised test walks a table of encodings and compares the measured length, or expects a
 * refusal. The flow tests then decode single instructions and look at what a hook needs in order
 * to move code: the kind of branch, its signed displacement, and where that displacement sits in
 * the bytes. Two of them feed the decoded result on to the address helpers. The bytes are only
 * data here and never run, and the tests share nothing but constants.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "hook/x86_decoder.h"

namespace pexaro::hook {
namespace {

// One table row. The rows are brace-initialised by position, so reordering the fields means
// reordering every row.
struct LengthCase {
    // Becomes the gtest name suffix, so it has to be unique in the table and hold only letters,
    // digits and underscores.
    const char* name;
    Mode mode;
    // For an accepted row, exactly one whole instruction and nothing after it; the test adds its
    // own trailing bytes.
    std::vector<uint8_t> bytes;
    int length;  // 0: the decoder must refuse the bytes
};

// gtest finds this through argument-dependent lookup, so it must stay in the namespace of
// LengthCase. Without it a failure would print the row as a raw byte dump.
void PrintTo(const LengthCase& c, std::ostream* os) { *os << c.name; }

class DecoderLength : public ::testing::TestWithParam<LengthCase> {};

// An accepted row is decoded twice, once with bytes to spare and once a byte short. For a one-byte
// instruction such as push ebp, the second call passes size 0, so an empty buffer must be refused
// too.
TEST_P(DecoderLength, MeasuresOrRefuses) {
    const LengthCase& c = GetParam();
    Instruction instruction;
    // Trailing bytes must not change the length: decode with the next instruction's bytes behind.
    std::vector<uint8_t> code = c.bytes;
    // Fourteen one-byte NOPs bring even a one-byte instruction up to 15 bytes, the longest x86
    // allows. The two bytes of mov edi,edi become 16, and the answer must still be 2.
    code.insert(code.end(), {0x90, 0x90, 0x90, 0x90, 0x90, 0x90, 0x90, 0x90, 0x90, 0x90, 0x90, 0x90, 0x90, 0x90});
    // A refused row gets only its own size, although the NOPs are in the buffer. Given them as
    // well, the truncated call E8 00 00 would borrow two NOPs as displacement and decode as a
    // complete five-byte call.
    const bool decoded = DecodeInstruction(c.mode, code.data(), c.length ? code.size() : c.bytes.size(), &instruction);
    if (c.length == 0) {
        EXPECT_FALSE(decoded);
    } else {
        // Must be fatal, because the length is read from the instruction next.
        ASSERT_TRUE(decoded);
        EXPECT_EQ(instruction.length, c.length);
        // Cut one byte short, the same instruction is incomplete.
        EXPECT_FALSE(DecodeInstruction(c.mode, code.data(), c.length - 1, &instruction));
    }
}

constexpr Mode X86 = Mode::X86;
constexpr Mode X64 = Mode::X64;

// clang-format off
const LengthCase kLengthCases[] = {
    // 32-bit prologues: the hot-patch one, frames, stack arguments through SIB and displacements.
    {"x86_mov_edi_edi", X86, {0x8B, 0xFF}, 2},
    {"x86_push_ebp", X86, {0x55}, 1},
    {"x86_mov_ebp_esp", X86, {0x8B, 0xEC}, 2},
    {"x86_sub_esp_imm8", X86, {0x83, 0xEC, 0x10}, 3},
    {"x86_sub_esp_imm32", X86, {0x81, 0xEC, 0x00, 0x01, 0x00, 0x00}, 6},
    {"x86_and_esp_align", X86, {0x83, 0xE4, 0xF0}, 3},
    {"x86_mov_eax_esp_disp8", X86, {0x8B, 0x44, 0x24, 0x08}, 4},
    {"x86_mov_eax_esp_disp32", X86, {0x8B, 0x84, 0x24, 0x00, 0x01, 0x00, 0x00}, 7},
    {"x86_mov_ebp_disp8_ecx", X86, {0x89, 0x4D, 0xFC}, 3},
    {"x86_push_esp_disp8", X86, {0xFF, 0x74, 0x24, 0x04}, 4},
    {"x86_mov_scaled_index", X86, {0x8B, 0x44, 0x8B, 0x10}, 4},
    {"x86_sib_without_base", X86, {0x8B, 0x04, 0x8D, 0x00, 0x10, 0x00, 0x00}, 7},
    {"x86_absolute_disp32", X86, {0x8B, 0x0D, 0x74, 0x09, 0x87, 0x00}, 6},
    {"x86_moffs", X86, {0xA1, 0x74, 0x09, 0x87, 0x00}, 5},
    {"x86_mov_mem_imm32", X86, {0xC7, 0x44, 0x24, 0x08, 0x78, 0x56, 0x34, 0x12}, 8},
    {"x86_push_imm32", X86, {0x68, 0x78, 0x56, 0x34, 0x12}, 5},
    {"x86_push_imm8", X86, {0x6A, 0xFF}, 2},
    {"x86_imul_imm8", X86, {0x6B, 0xC1, 0x05}, 3},
    {"x86_inc_eax", X86, {0x40}, 1},
    {"x86_mov_ax_imm16", X86, {0x66, 0xB8, 0x34, 0x12}, 4},
    {"x86_cmp_word_imm16", X86, {0x66, 0x81, 0x7D, 0x08, 0x34, 0x12}, 6},
    {"x86_16bit_addressing", X86, {0x67, 0x8B, 0x46, 0x02}, 4},
    {"x86_16bit_absolute", X86, {0x67, 0x8B, 0x0E, 0x34, 0x12}, 5},
    {"x86_test_ecx_imm32", X86, {0xF7, 0xC1, 0x00, 0x00, 0x01, 0x00}, 6},
    {"x86_test_cl_imm8", X86, {0xF6, 0xC1, 0x01}, 3},
    {"x86_neg_ecx_no_imm", X86, {0xF7, 0xD9}, 2},
    {"x86_enter", X86, {0xC8, 0x10, 0x00, 0x00}, 4},
    {"x86_ret_imm16", X86, {0xC2, 0x08, 0x00}, 3},
    {"x86_call_rel32", X86, {0xE8, 0x00, 0x10, 0x00, 0x00}, 5},
    {"x86_jcc_rel32", X86, {0x0F, 0x84, 0x00, 0x01, 0x00, 0x00}, 6},
    {"x86_jmp_indirect_abs", X86, {0xFF, 0x25, 0x78, 0x56, 0x34, 0x12}, 6},
    {"x86_call_far", X86, {0x9A, 0x00, 0x00, 0x00, 0x00, 0x08, 0x00}, 7},
    {"x86_lock_cmpxchg", X86, {0xF0, 0x0F, 0xB1, 0x11}, 4},
    {"x86_fld_dword", X86, {0xD9, 0x44, 0x24, 0x04}, 4},
    {"x86_fstp_dword", X86, {0xD9, 0x59, 0x10}, 3},
    {"x86_fldz", X86, {0xD9, 0xEE}, 2},
    {"x86_fild_qword", X86, {0xDF, 0x6C, 0x24, 0x08}, 4},
    {"x86_movss_load", X86, {0xF3, 0x0F, 0x10, 0x44, 0x24, 0x04}, 6},
    {"x86_movss_store", X86, {0xF3, 0x0F, 0x11, 0x49, 0x20}, 5},
    {"x86_xorps", X86, {0x0F, 0x57, 0xC0}, 3},
    {"x86_shufps_imm", X86, {0x0F, 0xC6, 0xC1, 0x1B}, 4},
    {"x86_les_not_vex", X86, {0xC4, 0x01}, 2},
    {"x86_vex_vzeroupper", X86, {0xC5, 0xF8, 0x77}, 3},
    {"x86_fs_segment_load", X86, {0x64, 0xA1, 0x00, 0x00, 0x00, 0x00}, 6},
    // 64-bit prologues, Wine's 8-byte hot-patch lea first.
    {"x64_lea_rsp_rsp0", X64, {0x48, 0x8D, 0xA4, 0x24, 0x00, 0x00, 0x00, 0x00}, 8},
    {"x64_push_rbp", X64, {0x55}, 1},
    {"x64_push_r12", X64, {0x41, 0x54}, 2},
    {"x64_mov_rbp_rsp", X64, {0x48, 0x89, 0xE5}, 3},
    {"x64_sub_rsp_imm8", X64, {0x48, 0x83, 0xEC, 0x28}, 4},
    {"x64_sub_rsp_imm32", X64, {0x48, 0x81, 0xEC, 0x00, 0x01, 0x00, 0x00}, 7},
    {"x64_store_rbx_home", X64, {0x48, 0x89, 0x5C, 0x24, 0x08}, 5},
    {"x64_mov_rax_imm64", X64, {0x48, 0xB8, 1, 2, 3, 4, 5, 6, 7, 8}, 10},
    {"x64_mov_eax_imm32", X64, {0xB8, 1, 2, 3, 4}, 5},
    {"x64_mov_r8d_imm32", X64, {0x41, 0xB8, 1, 2, 3, 4}, 6},
    {"x64_mov_word_imm16", X64, {0x66, 0xC7, 0x45, 0xF8, 0x34, 0x12}, 6},
    {"x64_rex_w_keeps_imm32", X64, {0x48, 0x81, 0xC4, 0x00, 0x01, 0x00, 0x00}, 7},
    {"x64_rip_load", X64, {0x48, 0x8B, 0x05, 0x10, 0x00, 0x00, 0x00}, 7},
    {"x64_rip_cmp_imm8", X64, {0x83, 0x3D, 0x10, 0x00, 0x00, 0x00, 0x05}, 7},
    {"x64_rip_store_imm32", X64, {0xC7, 0x05, 0x10, 0x00, 0x00, 0x00, 1, 2, 3, 4}, 10},
    {"x64_sib_absolute", X64, {0x8B, 0x04, 0x25, 0x00, 0x10, 0x00, 0x00}, 7},
    {"x64_moffs64", X64, {0x48, 0xA1, 1, 2, 3, 4, 5, 6, 7, 8}, 10},
    {"x64_moffs32", X64, {0x67, 0xA1, 1, 2, 3, 4}, 6},
    {"x64_movaps_spill", X64, {0x0F, 0x29, 0x74, 0x24, 0x20}, 5},
    {"x64_movss_rip", X64, {0xF3, 0x0F, 0x10, 0x05, 0x10, 0x00, 0x00, 0x00}, 8},
    {"x64_fld_dword", X64, {0xD9, 0x44, 0x24, 0x08}, 4},
    {"x64_vmovss", X64, {0xC5, 0xFA, 0x10, 0x44, 0x24, 0x08}, 6},
    {"x64_vex3_imm8", X64, {0xC4, 0xE3, 0x79, 0x04, 0xC1, 0x05}, 6},
    {"x64_pshufb_0f38", X64, {0x66, 0x0F, 0x38, 0x00, 0xC1}, 5},
    {"x64_palignr_0f3a", X64, {0x66, 0x0F, 0x3A, 0x0F, 0xC1, 0x08}, 6},
    {"x64_endbr64", X64, {0xF3, 0x0F, 0x1E, 0xFA}, 4},
    {"x64_long_nop", X64, {0x0F, 0x1F, 0x44, 0x00, 0x00}, 5},
    {"x64_rex_before_legacy_prefix_ignored", X64, {0x48, 0x66, 0xB8, 0x34, 0x12}, 5},
    // Refused: invalid in the mode, privileged, vendor extensions, or malformed.
    {"x64_push_es", X64, {0x06}, 0},
    {"x64_pusha", X64, {0x60}, 0},
    {"x64_far_call", X64, {0x9A, 0, 0, 0, 0, 0, 0}, 0},
    {"x64_aam", X64, {0xD4, 0x0A}, 0},
    {"x64_evex", X64, {0x62, 0xF1, 0x7C, 0x48, 0x10, 0x01}, 0},
    {"x64_vex_after_66", X64, {0x66, 0xC5, 0xF8, 0x77}, 0},
    {"x86_3dnow", X86, {0x0F, 0x0F, 0xC1, 0x9E}, 0},
    {"x86_mov_from_cr0", X86, {0x0F, 0x20, 0xC0}, 0},
    {"x86_call_rel16", X86, {0x66, 0xE8, 0x00, 0x10}, 0},
    {"x86_prefix_alone", X86, {0xF0}, 0},
    {"x86_truncated_call", X86, {0xE8, 0x00, 0x00}, 0},
    {"x86_longer_than_15", X86, {0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66,
                                 0x66, 0x90}, 0},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Table, DecoderLength, ::testing::ValuesIn(kLengthCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DecoderFlow, ClassifiesBranchesWithTheirSignedDisplacements) {
    struct Case {
        Mode mode;
        std::vector<uint8_t> bytes;
        Flow flow;
        // Sign-extended and counted from the end of the instruction: EB FF FF FF is -21, and the
        // single byte F0 is -16. It is 0 where the instruction has no relative displacement.
        int32_t relative;
        // Index of the displacement's first byte, prefixes included: in 3E 75 F0 it is 2. An
        // opcode byte always comes first, so 0 is free to mean that there is none.
        uint8_t relativeOffset;
    };
    // The FF rows share an opcode and differ in the middle three bits of the ModRM byte: 0x15
    // holds 2 (call), 0x25 and 0xE0 hold 4 (jump), 0x74 holds 6 (push), which is plain sequential
    // code.
    const Case cases[] = {
        {X86, {0xE8, 0xEB, 0xFF, 0xFF, 0xFF}, Flow::Call, -21, 1},
        {X86, {0xEB, 0xFE}, Flow::Jump, -2, 1},
        {X64, {0xE9, 0x00, 0x01, 0x00, 0x00}, Flow::Jump, 256, 1},
        {X86, {0x74, 0x10}, Flow::ConditionalJump, 16, 1},
        {X64, {0x3E, 0x75, 0xF0}, Flow::ConditionalJump, -16, 2},  // with a branch hint
        {X86, {0x0F, 0x8F, 0x00, 0xFF, 0xFF, 0xFF}, Flow::ConditionalJump, -256, 2},
        {X86, {0xE2, 0xFC}, Flow::LoopJump, -4, 1},
        {X64, {0xE3, 0x05}, Flow::LoopJump, 5, 1},
        {X86, {0xC3}, Flow::Return, 0, 0},
        {X86, {0xC2, 0x08, 0x00}, Flow::Return, 0, 0},
        {X86, {0xCC}, Flow::Trap, 0, 0},
        {X64, {0x0F, 0x0B}, Flow::Trap, 0, 0},
        {X86, {0xFF, 0x25, 0, 0, 0, 0}, Flow::IndirectJump, 0, 0},
        {X64, {0xFF, 0xE0}, Flow::IndirectJump, 0, 0},
        {X86, {0xFF, 0x15, 0, 0, 0, 0}, Flow::IndirectCall, 0, 0},
        {X86, {0xFF, 0x74, 0x24, 0x04}, Flow::Sequential, 0, 0},
    };
    for (const Case& c : cases) {
        Instruction instruction;
        ASSERT_TRUE(DecodeInstruction(c.mode, c.bytes.data(), c.bytes.size(), &instruction));
        // The cast prints the byte as a number; a uint8_t would be streamed as a character.
        EXPECT_EQ(instruction.flow, c.flow) << "first byte " << int(c.bytes[0]);
        EXPECT_EQ(instruction.relative, c.relative) << "first byte " << int(c.bytes[0]);
        EXPECT_EQ(instruction.relativeOffset, c.relativeOffset) << "first byte " << int(c.bytes[0]);
    }
    Instruction jcc;
    // The condition is the low four bits of the second opcode byte, so 0F 8C gives 0xC. The
    // temporary vector lives until the end of the full expression, long enough for the call.
    ASSERT_TRUE(DecodeInstruction(X86, std::vector<uint8_t>{0x0F, 0x8C, 0, 0, 0, 0}.data(), 6, &jcc));
    EXPECT_EQ(jcc.condition, 0xC);
}

TEST(DecoderFlow, FindsRipDisplacementsOnlyInLongMode) {
    const uint8_t load[] = {0x48, 0x8B, 0x05, 0xF0, 0xFF, 0xFF, 0xFF};
    Instruction instruction;
    ASSERT_TRUE(DecodeInstruction(X64, load, sizeof load, &instruction));
    // REX, opcode and ModRM take bytes 0 to 2, so the displacement starts at 3.
    EXPECT_EQ(instruction.ripDisplacementOffset, 3);
    EXPECT_EQ(instruction.ripDisplacement, -16);
    // RIP-relative operands count from the next instruction: 0x1000 + 7 - 16 = 0xFF7.
    EXPECT_EQ(RipOperandAddress(X64, 0x1000, instruction), 0x1000u + 7 - 16);

    // The same ModRM on x86 is an absolute address, and a SIB without base is absolute in both modes.
    ASSERT_TRUE(DecodeInstruction(X86, load + 1, sizeof load - 1, &instruction));
    // Skipping the first byte drops the REX prefix, which on x86 would be an instruction of its
    // own. The same Instruction still held offset 3 from the decode above, so the decoder has to
    // reset the field, not just leave it alone.
    EXPECT_EQ(instruction.ripDisplacementOffset, 0);
    const uint8_t sibAbsolute[] = {0x8B, 0x04, 0x25, 0x00, 0x10, 0x00, 0x00};
    ASSERT_TRUE(DecodeInstruction(X64, sibAbsolute, sizeof sibAbsolute, &instruction));
    EXPECT_EQ(instruction.ripDisplacementOffset, 0);
}

TEST(DecoderFlow, BranchTargetsWrapAtFourGigabytesOnX86Only) {
    const uint8_t jmp[] = {0xE9, 0x00, 0xFF, 0xFF, 0xFF};  // -256
    Instruction instruction;
    ASSERT_TRUE(DecodeInstruction(X86, jmp, sizeof jmp, &instruction));
    // 0x10 + 5 - 256 is -235, which wraps to 0xFFFFFF15 in 32 bits.
    EXPECT_EQ(BranchTarget(X86, 0x10, instruction), 0xFFFFFF15u);
    // The x86 decode is reused, since E9 with a 32-bit displacement has the same length and value
    // in both modes. Here the sum 0x100000010 + 5 - 256 crosses the 4 GB line downwards without
    // wrapping.
    EXPECT_EQ(BranchTarget(X64, 0x100000010ull, instruction), 0xFFFFFF15ull);
}

}  // namespace
}  // namespace pexaro::hook
