#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// The few memory operations the kit needs, as a table of functions so that the same builder can patch this
// process (the Windows and POSIX layers) or another address space (an emulator in the tests).
namespace pexaro::hook {

struct MemoryOps {
    void* context = nullptr;
    // At least `size` bytes of read-write-execute memory, within `maxDistance` of `around` unless `around` is 0;
    // 0 when there is none.
    uint64_t (*allocate)(void* context, uint64_t around, uint64_t maxDistance, size_t size) = nullptr;
    void (*release)(void* context, uint64_t address, size_t size) = nullptr;
    // Copies up to `size` bytes, stopping at the first unreadable one; returns how many were copied.
    size_t (*read)(void* context, uint64_t address, void* buffer, size_t size) = nullptr;
    bool (*makeWritable)(void* context, uint64_t address, size_t size, uint32_t* previous) = nullptr;
    bool (*restoreProtection)(void* context, uint64_t address, size_t size, uint32_t previous) = nullptr;
    bool (*write)(void* context, uint64_t address, const void* data, size_t size) = nullptr;
    bool (*flush)(void* context, uint64_t address, size_t size) = nullptr;
    // Optional: hold every other thread while code is patched, moving any that stands inside the patched bytes
    // to where `relocate` says.
    bool (*suspendOthers)(void* context, uint64_t (*relocate)(void* user, uint64_t ip), void* user) = nullptr;
    void (*resumeOthers)(void* context) = nullptr;
};

// This process's memory (native_memory.cpp), over the calls below.
MemoryOps NativeMemoryOps();

// The operating-system layer (hook/win32, hook/posix): one function for each entry of MemoryOps, the
// context unused.
namespace os {
uint64_t Allocate(void* context, uint64_t around, uint64_t maxDistance, size_t size);
void Release(void* context, uint64_t address, size_t size);
size_t Read(void* context, uint64_t address, void* buffer, size_t size);
bool MakeWritable(void* context, uint64_t address, size_t size, uint32_t* previous);
bool RestoreProtection(void* context, uint64_t address, size_t size, uint32_t previous);
bool Write(void* context, uint64_t address, const void* data, size_t size);
bool Flush(void* context, uint64_t address, size_t size);
// False where the system holds no threads: the kit then patches without.
bool SuspendOthers(void* context, uint64_t (*relocate)(void* user, uint64_t ip), void* user);
void ResumeOthers(void* context);
}  // namespace os

// Stores code bytes into this process. A patch that fits one aligned 8-byte word goes in with a single store, so
// a thread running through the target meets either the old bytes or the whole jump, never half of it.
inline void WriteCodeBytes(uint64_t address, const void* data, size_t size) {
    if (size == 0) return;
    const uintptr_t start = static_cast<uintptr_t>(address);
    const uintptr_t word = start & ~uintptr_t{7};
    if (((start + size - 1) & ~uintptr_t{7}) == word) {
        auto* slot = reinterpret_cast<uint64_t*>(word);
        uint64_t value = __atomic_load_n(slot, __ATOMIC_RELAXED);
        std::memcpy(reinterpret_cast<uint8_t*>(&value) + (start - word), data, size);
        __atomic_store_n(slot, value, __ATOMIC_SEQ_CST);
    } else {
        std::memcpy(reinterpret_cast<void*>(start), data, size);
    }
}

}  // namespace pexaro::hook
