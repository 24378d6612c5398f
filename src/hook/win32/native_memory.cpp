#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>
// The thread snapshot header needs the Windows types declared first.
#include <tlhelp32.h>

#include <cstddef>
#include <type_traits>
#include <vector>

#include "hook/hook_os.h"

namespace pexaro::hook {
namespace {

void* Pointer(uint64_t address) { return reinterpret_cast<void*>(static_cast<uintptr_t>(address)); }
uint64_t Address(const void* p) { return reinterpret_cast<uintptr_t>(p); }

uint64_t TryAllocateAt(uint64_t address, size_t size) {
    return Address(VirtualAlloc(Pointer(address), size, MEM_COMMIT | MEM_RESERVE, PAGE_EXECUTE_READWRITE));
}

// The threads SuspendOthers holds.
std::vector<HANDLE>& HeldThreads() {
    static std::vector<HANDLE> threads;
    return threads;
}

}  // namespace

// The calls NativeMemoryOps() puts in its table.
namespace os {

// Walks the free regions below and then above `around`, taking the first that fits within reach.
uint64_t Allocate(void*, uint64_t around, uint64_t maxDistance, size_t size) {
    if (!around || sizeof(void*) == 4) return TryAllocateAt(0, size);
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    const uint64_t granularity = info.dwAllocationGranularity;
    const uint64_t minimum = Address(info.lpMinimumApplicationAddress);
    const uint64_t maximum = Address(info.lpMaximumApplicationAddress);
    const uint64_t lowest = around > minimum + maxDistance ? around - maxDistance : minimum;
    const uint64_t highest = maximum - around > maxDistance ? around + maxDistance : maximum;
    MEMORY_BASIC_INFORMATION region;

    uint64_t probe = around;
    while (probe >= lowest && VirtualQuery(Pointer(probe), &region, sizeof region)) {
        const uint64_t base = Address(region.BaseAddress), end = base + region.RegionSize;
        if (region.State == MEM_FREE && end - base >= size) {
            const uint64_t top = (probe < end - size ? probe : end - size) & ~(granularity - 1);
            if (top >= base && top >= lowest) {
                if (uint64_t got = TryAllocateAt(top, size)) return got;
            }
        }
        if (base <= lowest || base < granularity) break;
        probe = base - 1;
    }

    probe = around;
    while (probe <= highest && VirtualQuery(Pointer(probe), &region, sizeof region)) {
        const uint64_t base = Address(region.BaseAddress), end = base + region.RegionSize;
        if (region.State == MEM_FREE) {
            const uint64_t start = ((probe > base ? probe : base) + granularity - 1) & ~(granularity - 1);
            if (start + size <= end && start + size <= highest) {
                if (uint64_t got = TryAllocateAt(start, size)) return got;
            }
        }
        if (end <= probe) break;
        probe = end;
    }
    return 0;
}

void Release(void*, uint64_t address, size_t) { VirtualFree(Pointer(address), 0, MEM_RELEASE); }

size_t Read(void*, uint64_t address, void* buffer, size_t size) {
    constexpr uint64_t kPage = 0x1000;
    size_t done = 0;
    while (done < size) {
        const uint64_t at = address + done;
        size_t chunk = static_cast<size_t>(kPage - at % kPage);
        if (chunk > size - done) chunk = size - done;
        SIZE_T got = 0;
        if (!ReadProcessMemory(GetCurrentProcess(), Pointer(at), static_cast<char*>(buffer) + done, chunk, &got)) {
            break;
        }
        done += got;
        if (got < chunk) break;
    }
    return done;
}

bool MakeWritable(void*, uint64_t address, size_t size, uint32_t* previous) {
    DWORD old = 0;
    if (!VirtualProtect(Pointer(address), size, PAGE_EXECUTE_READWRITE, &old)) return false;
    *previous = old;
    return true;
}

bool RestoreProtection(void*, uint64_t address, size_t size, uint32_t previous) {
    DWORD ignored = 0;
    return VirtualProtect(Pointer(address), size, previous, &ignored) != 0;
}

bool Write(void*, uint64_t address, const void* data, size_t size) {
    WriteCodeBytes(address, data, size);
    return true;
}

bool Flush(void*, uint64_t address, size_t size) {
    return FlushInstructionCache(GetCurrentProcess(), Pointer(address), size) != 0;
}

// The render thread may be inside the very bytes being patched: hold every other thread of the process and
// move any that stopped there into the trampoline's copy of the same instruction.
bool SuspendOthers(void*, uint64_t (*relocate)(void*, uint64_t), void* user) {
    // Collect first: allocating once a thread is held could wait forever on a heap lock that thread owns.
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return false;
    const DWORD process = GetCurrentProcessId(), self = GetCurrentThreadId();
    std::vector<DWORD> ids;
    THREADENTRY32 entry;
    entry.dwSize = sizeof entry;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
        const bool hasOwner = entry.dwSize >= offsetof(THREADENTRY32, th32OwnerProcessID) + sizeof(DWORD);
        if (hasOwner && entry.th32OwnerProcessID == process && entry.th32ThreadID != self) {
            ids.push_back(entry.th32ThreadID);
        }
        entry.dwSize = sizeof entry;
    }
    CloseHandle(snapshot);
    HeldThreads().reserve(ids.size());

    for (DWORD id : ids) {
        HANDLE thread = OpenThread(THREAD_SUSPEND_RESUME | THREAD_GET_CONTEXT | THREAD_SET_CONTEXT, FALSE, id);
        if (!thread) continue;
        if (SuspendThread(thread) == static_cast<DWORD>(-1)) {
            CloseHandle(thread);
            continue;
        }
        HeldThreads().push_back(thread);
        CONTEXT context = {};
        context.ContextFlags = CONTEXT_CONTROL;
        if (!GetThreadContext(thread, &context)) continue;
#ifdef _WIN64
        auto& ip = context.Rip;
#else
        auto& ip = context.Eip;
#endif
        const uint64_t moved = relocate(user, ip);
        if (moved != ip) {
            ip = static_cast<std::remove_reference_t<decltype(ip)>>(moved);
            SetThreadContext(thread, &context);
        }
    }
    return true;
}

void ResumeOthers(void*) {
    for (HANDLE thread : HeldThreads()) {
        ResumeThread(thread);
        CloseHandle(thread);
    }
    HeldThreads().clear();
}

}  // namespace os
}  // namespace pexaro::hook
