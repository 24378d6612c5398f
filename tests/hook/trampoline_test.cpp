#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "hook/trampoline.h"

namespace pexaro::hook {
namespace {

constexpr Mode X86 = Mode::X86;
constexpr Mode X64 = Mode::X64;

struct PrologueCase {
    const char* name;
    Mode mode;
    std::vector<uint8_t> bytes;
    size_t patchLength;
    Status status;
    int copiedLength;  // checked when the status is Ok
    int patchedLength;
};

void PrintTo(const PrologueCase& c, std::ostream* os) { *os << c.name; }

class PrologueAnalysis : public ::testing::TestWithParam<PrologueCase> {};

TEST_P(PrologueAnalysis, ChoosesWholeInstructionsOrRefuses) {
    const PrologueCase& c = GetParam();
    Prologue prologue;
    const uint64_t target = c.mode == X86 ? 0x401000 : 0x7FF612340000;
    ASSERT_EQ(AnalyzePrologue(c.mode, target, c.bytes.data(), c.bytes.size(), c.patchLength, &prologue), c.status)
        << StatusText(c.status);
    if (c.status == Status::Ok) {
        EXPECT_EQ(prologue.copiedLength, c.copiedLength);
        EXPECT_EQ(prologue.patchedLength, c.patchedLength);
    }
}

// clang-format off
const PrologueCase kPrologueCases[] = {
    {"hot_patch_prologue", X86, {0x8B, 0xFF, 0x55, 0x8B, 0xEC, 0x83, 0xEC, 0x10, 0xC3}, 5, Status::Ok, 5, 5},
    {"instruction_crossing_the_patch", X86, {0x55, 0x8B, 0xEC, 0x83, 0xEC, 0x10, 0xC3}, 5, Status::Ok, 6, 6},
    {"wine_lea_prologue", X64, {0x48, 0x8D, 0xA4, 0x24, 0, 0, 0, 0, 0xC3}, 5, Status::Ok, 8, 8},
    {"absolute_jump_needs_fourteen", X64,
     {0x48, 0x8D, 0xA4, 0x24, 0, 0, 0, 0, 0x48, 0x83, 0xEC, 0x28, 0x48, 0x83, 0xC4, 0x28, 0xC3}, 14, Status::Ok, 16, 16},
    // A function shorter than the jump is fine only when what follows is padding nobody runs.
    {"short_function_int3_padding", X86, {0x31, 0xC0, 0xC3, 0xCC, 0xCC, 0xCC}, 5, Status::Ok, 3, 5},
    {"short_function_nop_padding", X86, {0xC3, 0x90, 0x90, 0x90, 0x90}, 5, Status::Ok, 1, 5},
    {"short_function_then_next_one", X86, {0x31, 0xC0, 0xC3, 0x55, 0x8B, 0xEC}, 5, Status::FunctionTooShort, 0, 0},
    {"short_function_at_end_of_memory", X86, {0x31, 0xC0, 0xC3}, 5, Status::FunctionTooShort, 0, 0},
    {"too_short_for_absolute_jump", X64, {0x8D, 0x47, 0x03, 0xC3, 0xB8, 1, 0, 0, 0, 0xC3}, 14, Status::FunctionTooShort,
     0, 0},
    // A return inside the patch is not the end when a branch before it jumps past it.
    {"return_skipped_by_branch", X86, {0x74, 0x01, 0xC3, 0x8D, 0x41, 0x01, 0xC3}, 5, Status::Ok, 6, 6},
    {"jump_over_junk", X86, {0xEB, 0x03, 0xCC, 0xCC, 0xCC, 0x31, 0xC0, 0xC3}, 5, Status::Ok, 5, 5},
    // Later code jumping back into the replaced bytes would land inside the jump.
    {"loop_back_into_patch", X86, {0x31, 0xC0, 0x40, 0x83, 0xF8, 0x05, 0x75, 0xFA, 0xC3}, 5, Status::BranchIntoPatch,
     0, 0},
    {"branch_into_patch_after_inner_return", X86,
     {0x85, 0xC9, 0x74, 0x03, 0x31, 0xC0, 0xC3, 0x49, 0xEB, 0xFA}, 5, Status::BranchIntoPatch, 0, 0},
    {"loop_back_to_start_is_fine", X86, {0x31, 0xC0, 0x40, 0x83, 0xF8, 0x05, 0x75, 0xF8, 0xC3}, 5, Status::Ok, 6, 6},
    {"next_function_is_not_searched", X86, {0x8B, 0xFF, 0x55, 0x8B, 0xEC, 0x5D, 0xC3, 0x75, 0xF9}, 5, Status::Ok, 5, 5},
    // loop and jecxz have no long form: only targets inside the copy can move.
    {"loop_out_of_copy", X86, {0xE2, 0x03, 0x31, 0xC0, 0xC3, 0xB8, 1, 0, 0, 0, 0xC3}, 5, Status::LoopOutOfCopy, 0, 0},
    {"jecxz_out_of_copy", X86, {0xE3, 0x03, 0x31, 0xC0, 0xC3, 0xB8, 1, 0, 0, 0, 0xC3}, 5, Status::LoopOutOfCopy, 0, 0},
    {"jrcxz_out_of_copy", X64, {0xE3, 0x03, 0x31, 0xC0, 0xC3, 0xB8, 1, 0, 0, 0, 0xC3}, 5, Status::LoopOutOfCopy, 0, 0},
    {"loop_inside_copy", X86, {0x01, 0xCA, 0xE2, 0xFC, 0x89, 0xD0, 0xC3}, 5, Status::Ok, 6, 6},
    {"branch_into_middle_of_copied_instruction", X86, {0xEB, 0x01, 0xB8, 0x90, 0x90, 0x90, 0x90, 0xC3}, 5,
     Status::UnsupportedInstruction, 0, 0},
    {"call_next_to_read_own_address", X86, {0xE8, 0, 0, 0, 0, 0x58, 0xC3}, 5, Status::UnsupportedInstruction, 0, 0},
    {"unknown_instruction", X64, {0x62, 0xF1, 0x7C, 0x48, 0x10, 0x01, 0xC3}, 5, Status::UnsupportedInstruction, 0, 0},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Table, PrologueAnalysis, ::testing::ValuesIn(kPrologueCases),
                         [](const auto& info) { return std::string(info.param.name); });

std::vector<uint8_t> Emit(Mode mode, uint64_t target, const std::vector<uint8_t>& code, size_t patchLength, uint64_t at,
                          Status expected = Status::Ok) {
    Prologue prologue;
    EXPECT_EQ(AnalyzePrologue(mode, target, code.data(), code.size(), patchLength, &prologue), Status::Ok);
    TrampolineCode out;
    EXPECT_EQ(EmitTrampoline(mode, target, code.data(), prologue, at, &out), expected);
    EXPECT_LE(out.size, TrampolineSizeBound(prologue));
    return std::vector<uint8_t>(out.bytes, out.bytes + out.size);
}

void Append32(std::vector<uint8_t>& v, uint64_t value) {
    for (int i = 0; i < 4; ++i) v.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void Append64(std::vector<uint8_t>& v, uint64_t value) {
    for (int i = 0; i < 8; ++i) v.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

TEST(TrampolineEmit, WidensShortJccAndRecomputesOffsetsOnX86) {
    const uint64_t target = 0x401000, at = 0x10000000;
    // test ecx,ecx; jz +0x10; mov eax,[ebp+8]
    const auto bytes = Emit(X86, target, {0x85, 0xC9, 0x74, 0x10, 0x8B, 0x45, 0x08, 0xC3}, 5, at);
    std::vector<uint8_t> expected = {0x85, 0xC9, 0x0F, 0x84};
    Append32(expected, 0x401014 - (at + 2 + 6));
    expected.insert(expected.end(), {0x8B, 0x45, 0x08, 0xE9});
    Append32(expected, 0x401007 - (at + 11 + 5));
    EXPECT_EQ(bytes, expected);
}

TEST(TrampolineEmit, PatchesRipDisplacementForTheNewPlace) {
    const uint64_t target = 0x7FF600001000, at = 0x7FF600200000;
    // cmp dword [rip+0x40], 5: the displacement counts from the end, after the immediate.
    const auto bytes = Emit(X64, target, {0x83, 0x3D, 0x40, 0, 0, 0, 0x05, 0xC3}, 5, at);
    ASSERT_GE(bytes.size(), 7u);
    int32_t displacement;
    std::memcpy(&displacement, bytes.data() + 2, 4);
    EXPECT_EQ(at + 7 + displacement, target + 7 + 0x40);
    EXPECT_EQ(bytes[6], 0x05);
}

TEST(TrampolineEmit, RefusesRipOperandOutOfReach) {
    Emit(X64, 0x7FF600001000, {0x8B, 0x05, 0x40, 0, 0, 0, 0xC3}, 5, 0x7FF600001000 + 0x90000000, Status::OutOfReach);
}

TEST(TrampolineEmit, UsesAbsoluteFormsWhenTheTrampolineIsFar) {
    const uint64_t target = 0x7FF600001000, at = 0x100000000;
    // lea rsp,[rsp]; jz -0x20; call -0x40; the jump back.
    const auto bytes =
        Emit(X64, target, {0x48, 0x8D, 0xA4, 0x24, 0, 0, 0, 0, 0x74, 0xE0, 0xE8, 0xC0, 0xFF, 0xFF, 0xFF, 0xC3}, 14, at);
    std::vector<uint8_t> expected = {0x48, 0x8D, 0xA4, 0x24, 0, 0, 0, 0};
    expected.insert(expected.end(), {0x75, 0x0E, 0xFF, 0x25, 0, 0, 0, 0});  // jnz over an absolute jmp
    Append64(expected, target + 10 - 0x20);
    expected.insert(expected.end(), {0xFF, 0x15, 0x02, 0, 0, 0, 0xEB, 0x08});  // call [rip+2]; jmp over the address
    Append64(expected, target + 15 - 0x40);
    expected.insert(expected.end(), {0xFF, 0x25, 0, 0, 0, 0});
    Append64(expected, target + 15);
    EXPECT_EQ(bytes, expected);
}

TEST(TrampolineEmit, InternalBranchesStayInsideTheTrampoline) {
    const uint64_t target = 0x401000, at = 0x10000000;
    // add edx,ecx; dec ecx; jnz back to the add (internal); mov eax,edx
    const auto bytes = Emit(X86, target, {0x01, 0xCA, 0x49, 0x75, 0xFB, 0x89, 0xD0, 0xC3}, 5, at);
    ASSERT_GE(bytes.size(), 9u);
    EXPECT_EQ(bytes[3], 0x0F);
    EXPECT_EQ(bytes[4], 0x85);
    int32_t rel;
    std::memcpy(&rel, bytes.data() + 5, 4);
    EXPECT_EQ(at + 9 + rel, at);
}

TEST(TrampolineEmit, JumpHelperPicksTheShortestForm) {
    uint8_t out[kAbsoluteJumpSize];
    EXPECT_EQ(EmitJump(X64, 0x140001000, 0x140001000 + 0x7FFFFFFF + 5, out), kRelJumpSize);
    EXPECT_EQ(EmitJump(X64, 0x140001000, 0x140001000 + 0x80000000ull + 5, out), kAbsoluteJumpSize);
    EXPECT_EQ(EmitJump(X64, 0x140001000, 0x140001000 - 0x80000000ull + 5, out), kRelJumpSize);
    // On x86 every address is in reach: offsets wrap around 4 GiB.
    EXPECT_EQ(EmitJump(X86, 0x10, 0xFFFFFF00, out), kRelJumpSize);
    uint32_t rel;
    std::memcpy(&rel, out + 1, 4);
    EXPECT_EQ(static_cast<uint32_t>(0x10 + 5 + rel), 0xFFFFFF00u);
}

TEST(HookStatus, EveryStatusHasItsOwnText) {
    std::vector<std::string> seen;
    for (int s = 0; s <= static_cast<int>(Status::FlushFailed); ++s) {
        const std::string text = StatusText(static_cast<Status>(s));
        EXPECT_FALSE(text.empty());
        for (const std::string& other : seen) EXPECT_NE(text, other);
        seen.push_back(text);
    }
    EXPECT_STREQ(StatusText(static_cast<Status>(200)), "unknown hooking status");
}

}  // namespace
}  // namespace pexaro::hook
