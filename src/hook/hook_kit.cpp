/*
 * Redirects functions by overwriting their first instructions with a jump, after copying those
 * instructions to a trampoline that still runs the original code. CreateHook does all the
 * preparation and stores the finished patch and the original bytes in a HookRecord. EnableAllHooks
 * later writes the pending patches, and DisableAllHooks puts the original bytes back. Target and
 * trampoline memory is reached only through kit.ops, with addresses as plain 64-bit numbers.
 * Trampoline space is carved from blocks that stay allocated until ReleaseKit.
 */
#include "hook/hook_kit.h"

#include <algorithm>
#include <cstring>

namespace pexaro::hook {
namespace {

// `reserved` is the rounded size taken from the block; GiveBack needs it to tell whether this slot
// is still the last one carved.
struct Slot {
    size_t block = 0;
    uint64_t at = 0;
    size_t reserved = 0;
};

// Rounds up to a multiple of 16: 17 becomes 32, while 32 and 0 stay as they are.
size_t AlignUp16(size_t n) { return (n + 15) & ~size_t{15}; }

// Subtracts the smaller address from the larger, since an unsigned difference the other way round
// would wrap to a huge distance.
bool WithinNearDistance(uint64_t a, uint64_t b) { return (a > b ? a - b : b - a) <= kNearDistance; }

// Carves `size` bytes out of a code block within reach of `around` (anywhere when `around` is 0), taking a fresh
// block from the memory layer when no block has room.
bool AllocateSlot(HookKit& kit, uint64_t around, size_t size, Slot* slot) {
    const size_t reserved = AlignUp16(size);
    auto fits = [&](uint64_t at) {
        return !around || (WithinNearDistance(around, at) && WithinNearDistance(around, at + size));
    };
    for (size_t i = 0; i < kit.blocks.size(); ++i) {
        CodeBlock& block = kit.blocks[i];
        if (block.size - block.used < reserved || !fits(block.base + block.used)) continue;
        *slot = {i, block.base + block.used, reserved};
        block.used += reserved;
        return true;
    }
    const size_t blockSize = std::max(kCodeBlockSize, reserved);
    const uint64_t base = kit.ops.allocate(kit.ops.context, around, kNearDistance, blockSize);
    if (!base) return false;
    // Tests the first and the last place a slot of this size could take, so the whole block is
    // within reach. A block that fails is released at once and never enters the list.
    if (!fits(base) || !fits(base + blockSize - size)) {
        kit.ops.release(kit.ops.context, base, blockSize);
        return false;
    }
    kit.blocks.push_back({base, blockSize, reserved});
    *slot = {kit.blocks.size() - 1, base, reserved};
    return true;
}

// Shrinks a slot to the `keep` bytes actually used, when nothing was carved after it.
void GiveBack(HookKit& kit, const Slot& slot, size_t keep) {
    // Only the most recent slot can shrink, because space is handed out in one direction. A slot
    // of 64 bytes at offset 32 with 20 bytes kept moves `used` from 96 back to 64; keeping 0
    // returns it all.
    CodeBlock& block = kit.blocks[slot.block];
    const size_t start = static_cast<size_t>(slot.at - block.base);
    if (block.used == start + slot.reserved) block.used = start + AlignUp16(keep);
}

// The old protection is put back even when the write failed. A write failure is reported first, so
// RestoreProtectionFailed and FlushFailed both tell the caller that the new bytes are already in
// place.
Status WriteProtected(HookKit& kit, uint64_t address, const uint8_t* bytes, size_t size) {
    const MemoryOps& ops = kit.ops;
    uint32_t previous = 0;
    if (!ops.makeWritable(ops.context, address, size, &previous)) return Status::ProtectFailed;
    const bool written = ops.write(ops.context, address, bytes, size);
    const bool restored = ops.restoreProtection(ops.context, address, size, previous);
    if (!written) return Status::WriteFailed;
    if (!restored) return Status::RestoreProtectionFailed;
    if (!ops.flush(ops.context, address, size)) return Status::FlushFailed;
    return Status::Ok;
}

uint64_t RelocateFromKit(void* user, uint64_t ip) {
    return RelocateInstructionPointer(*static_cast<const HookKit*>(user), ip);
}

// Both ranges exclude their end. A hook at 100 with 5 patched bytes overlaps a 5-byte range at 96,
// but not one at 105.
bool Overlaps(const HookRecord& hook, uint64_t target, size_t length) {
    return hook.target < target + length && target < hook.target + hook.patchedLength;
}

}  // namespace

Status CreateHook(HookKit& kit, uint64_t target, uint64_t detour, uint64_t* trampoline) {
    if (!target || !detour) return Status::InvalidArgument;
    if (kit.mode == Mode::X86 && (target > UINT32_MAX || detour > UINT32_MAX)) return Status::InvalidArgument;
    // Done before reading the target, since an enabled hook has replaced its code with a jump. One
    // byte is enough for now, as the length to be patched is not known yet.
    for (const HookRecord& hook : kit.hooks) {
        if (Overlaps(hook, target, 1)) return Status::AlreadyCreated;
    }

    uint8_t code[kScanWindow];
    // Fewer bytes than asked for may come back, so the analysis is given the number really read.
    const size_t available = kit.ops.read(kit.ops.context, target, code, sizeof code);
    if (available == 0) return Status::UnreadableTarget;

    Prologue prologue;
    if (Status s = AnalyzePrologue(kit.mode, target, code, available, kRelJumpSize, &prologue); s != Status::Ok) {
        return s;
    }
    // Room for the trampoline and, on x86-64, a relay to a detour the target cannot reach.
    Slot slot;
    // In 32-bit code a relative jump wraps around the address space and reaches every address, so
    // any location will do.
    if (kit.mode == Mode::X86) {
        if (!AllocateSlot(kit, 0, TrampolineSizeBound(prologue), &slot)) return Status::AllocationFailed;
    } else if (!AllocateSlot(kit, target, TrampolineSizeBound(prologue) + kAbsoluteJumpSize, &slot)) {
        // Nothing free within reach of the target: the trampoline may live anywhere, but then the target itself
        // must reach the detour, or have room for an absolute jump.
        if (!RelativeReaches(kit.mode, target + kRelJumpSize, detour)) {
            const Status wide = AnalyzePrologue(kit.mode, target, code, available, kAbsoluteJumpSize, &prologue);
            // The function did have room for the short jump, so the distance to the detour is the
            // real obstacle and is what gets reported.
            if (wide == Status::FunctionTooShort) return Status::OutOfReach;
            if (wide != Status::Ok) return wide;
        }
        if (!AllocateSlot(kit, 0, TrampolineSizeBound(prologue), &slot)) return Status::AllocationFailed;
    }
    // Repeated now that the patch length is final: a hook starting a few bytes further on would be
    // overwritten too.
    for (const HookRecord& hook : kit.hooks) {
        if (Overlaps(hook, target, prologue.patchedLength)) {
            GiveBack(kit, slot, 0);
            return Status::AlreadyCreated;
        }
    }

    TrampolineCode emitted;
    // The slot's final address is needed here, because relative operands in the copied
    // instructions are recomputed for it.
    if (Status s = EmitTrampoline(kit.mode, target, code, prologue, slot.at, &emitted); s != Status::Ok) {
        GiveBack(kit, slot, 0);
        return s;
    }
    uint8_t bytes[kMaxTrampoline + kAbsoluteJumpSize];
    std::memcpy(bytes, emitted.bytes, emitted.size);
    size_t used = emitted.size;

    HookRecord record;
    record.target = target;
    record.detour = detour;
    record.trampoline = slot.at;
    uint64_t jumpTo = detour;
    // A relay is needed when the detour is too far for a relative jump and the patched bytes
    // cannot hold an absolute one. The distance counts from the end of the jump, as the processor
    // does.
    if (prologue.patchedLength < kAbsoluteJumpSize && !RelativeReaches(kit.mode, target + kRelJumpSize, detour)) {
        record.relay = slot.at + used;
        used += EmitJump(kit.mode, record.relay, detour, bytes + used);
        jumpTo = record.relay;
    }
    const size_t jumpSize = EmitJump(kit.mode, target, jumpTo, record.patch);
    // This must precede the fill below, whose length would otherwise wrap around to a huge value.
    if (jumpSize > prologue.patchedLength) {
        GiveBack(kit, slot, 0);
        return Status::OutOfReach;
    }
    // Fills the rest with int3, so a 5-byte jump over 7 patched bytes leaves two traps instead of
    // half an instruction.
    std::memset(record.patch + jumpSize, 0xCC, prologue.patchedLength - jumpSize);
    std::memcpy(record.original, code, prologue.patchedLength);
    record.patchedLength = prologue.patchedLength;
    record.count = prologue.count;
    for (int i = 0; i < prologue.count; ++i) {
        record.originalOffsets[i] = prologue.copied[i].offset;
        record.trampolineOffsets[i] = emitted.offsets[i];
    }

    if (!kit.ops.write(kit.ops.context, slot.at, bytes, used)) {
        GiveBack(kit, slot, 0);
        return Status::WriteFailed;
    }
    if (!kit.ops.flush(kit.ops.context, slot.at, used)) {
        GiveBack(kit, slot, 0);
        return Status::FlushFailed;
    }
    // The slot was sized by an upper bound; the unused tail goes back now that the real length is
    // known. The hook is recorded only after this, so a failed attempt leaves no record.
    GiveBack(kit, slot, used);
    kit.hooks.push_back(record);
    if (trampoline) *trampoline = slot.at;
    return Status::Ok;
}

Status EnableAllHooks(HookKit& kit) {
    // With nothing pending, the other threads need not be stopped.
    if (std::all_of(kit.hooks.begin(), kit.hooks.end(), [](const HookRecord& h) { return h.enabled; })) {
        return Status::Ok;
    }
    const MemoryOps& ops = kit.ops;
    // The callback moves threads out of bytes about to be replaced, so it must run while the hooks
    // still count as pending. Patching goes ahead even when suspension is not offered or fails.
    const bool suspended = ops.suspendOthers && ops.suspendOthers(ops.context, RelocateFromKit, &kit);
    Status first = Status::Ok;
    for (HookRecord& hook : kit.hooks) {
        if (hook.enabled) continue;
        const Status s = WriteProtected(kit, hook.target, hook.patch, hook.patchedLength);
        // Past the write the jump is in place, whatever the later steps report.
        if (s == Status::Ok || s == Status::RestoreProtectionFailed || s == Status::FlushFailed) hook.enabled = true;
        if (s != Status::Ok && first == Status::Ok) first = s;
    }
    if (suspended && ops.resumeOthers) ops.resumeOthers(ops.context);
    return first;
}

// Unlike enabling, this neither suspends nor moves threads. A hook whose write fails stays marked
// as enabled, and the first failure is returned.
Status DisableAllHooks(HookKit& kit) {
    Status first = Status::Ok;
    for (HookRecord& hook : kit.hooks) {
        if (!hook.enabled) continue;
        const Status s = WriteProtected(kit, hook.target, hook.original, hook.patchedLength);
        if (s == Status::Ok || s == Status::RestoreProtectionFailed || s == Status::FlushFailed) hook.enabled = false;
        if (s != Status::Ok && first == Status::Ok) first = s;
    }
    return first;
}

void ReleaseKit(HookKit& kit) {
    for (const CodeBlock& block : kit.blocks) kit.ops.release(kit.ops.context, block.base, block.size);
    kit.blocks.clear();
    kit.hooks.clear();
}

uint64_t RelocateInstructionPointer(const HookKit& kit, uint64_t ip) {
    for (const HookRecord& hook : kit.hooks) {
        // A thread at the very start has run nothing yet: it may as well take the new jump into the detour.
        if (hook.enabled || ip <= hook.target || ip >= hook.target + hook.patchedLength) continue;
        // Only exact instruction starts are translated. With the target at 0x1000, the trampoline
        // at 0x5000 and an instruction at offset 3 in both, 0x1003 becomes 0x5003. Any other
        // address is returned unchanged.
        for (int i = 0; i < hook.count; ++i) {
            if (hook.target + hook.originalOffsets[i] == ip) return hook.trampoline + hook.trampolineOffsets[i];
        }
    }
    return ip;
}

}  // namespace pexaro::hook
