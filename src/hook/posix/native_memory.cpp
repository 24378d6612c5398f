#include <sys/mman.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cinttypes>
#include <cstdio>

#include "hook/hook_os.h"

namespace pexaro::hook {
namespace {

constexpr uint64_t kStep = 0x10000;
constexpr uint64_t kLowest = 0x10000;  // the kernel's usual mmap_min_addr
constexpr int kCodeProtection = PROT_READ | PROT_WRITE | PROT_EXEC;

uint64_t PageSize() {
    static const uint64_t size = static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
    return size;
}

uint64_t Distance(uint64_t a, uint64_t b) { return a > b ? a - b : b - a; }

// Maps exactly at `address`, or anywhere when it is 0; never over an existing mapping.
uint64_t MapAt(uint64_t address, size_t size, bool exact) {
    int flags = MAP_PRIVATE | MAP_ANONYMOUS;
#ifdef MAP_FIXED_NOREPLACE
    if (exact) flags |= MAP_FIXED_NOREPLACE;
#endif
    void* p = mmap(reinterpret_cast<void*>(static_cast<uintptr_t>(address)), size, kCodeProtection, flags, -1, 0);
    if (p == MAP_FAILED) return 0;
    const uint64_t got = reinterpret_cast<uintptr_t>(p);
    if (exact && got != address) {  // a kernel without the flag took the address as a hint only
        munmap(p, size);
        return 0;
    }
    return got;
}

// POSIX has no call that reports a page's protection: the process's own map does.
bool ProtectionOf(uint64_t address, uint32_t* protection) {
    FILE* maps = std::fopen("/proc/self/maps", "r");
    if (!maps) return false;
    char line[512];
    bool found = false;
    while (!found && std::fgets(line, sizeof line, maps)) {
        uint64_t start = 0, end = 0;
        char perms[5] = {};
        if (std::sscanf(line, "%" SCNx64 "-%" SCNx64 " %4s", &start, &end, perms) != 3) continue;
        if (address < start || address >= end) continue;
        *protection =
            (perms[0] == 'r' ? PROT_READ : 0) | (perms[1] == 'w' ? PROT_WRITE : 0) | (perms[2] == 'x' ? PROT_EXEC : 0);
        found = true;
    }
    std::fclose(maps);
    return found;
}

void* PageStart(uint64_t address) {
    return reinterpret_cast<void*>(static_cast<uintptr_t>(address & ~(PageSize() - 1)));
}

size_t PageSpan(uint64_t address, size_t size) {
    const uint64_t start = address & ~(PageSize() - 1);
    const uint64_t end = (address + size + PageSize() - 1) & ~(PageSize() - 1);
    return static_cast<size_t>(end - start);
}

}  // namespace

// The calls NativeMemoryOps() puts in its table.
namespace os {

uint64_t Allocate(void*, uint64_t around, uint64_t maxDistance, size_t size) {
    if (!around) return MapAt(0, size, false);
    auto inReach = [&](uint64_t at) {
        return Distance(at, around) <= maxDistance && Distance(at + size, around) <= maxDistance;
    };
    // The kernel honours a hint when that range is free; otherwise walk outwards from the target.
    if (uint64_t hinted = MapAt(around & ~(kStep - 1), size, false)) {
        if (inReach(hinted)) return hinted;
        munmap(reinterpret_cast<void*>(static_cast<uintptr_t>(hinted)), size);
    }
    const uint64_t base = around & ~(kStep - 1);
    for (uint64_t d = kStep; d <= maxDistance; d += kStep) {
        if (base + d > base && inReach(base + d)) {
            if (uint64_t got = MapAt(base + d, size, true)) return got;
        }
        if (base >= kLowest + d && inReach(base - d)) {
            if (uint64_t got = MapAt(base - d, size, true)) return got;
        }
    }
    return 0;
}

void Release(void*, uint64_t address, size_t size) {
    munmap(reinterpret_cast<void*>(static_cast<uintptr_t>(address)), size);
}

// A read that reports unmapped memory instead of faulting on it.
size_t Read(void*, uint64_t address, void* buffer, size_t size) {
    size_t done = 0;
    while (done < size) {
        const uint64_t at = address + done;
        size_t chunk = static_cast<size_t>(PageSize() - at % PageSize());
        if (chunk > size - done) chunk = size - done;
        iovec local{static_cast<uint8_t*>(buffer) + done, chunk};
        iovec remote{reinterpret_cast<void*>(static_cast<uintptr_t>(at)), chunk};
        const ssize_t n = process_vm_readv(getpid(), &local, 1, &remote, 1, 0);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
        if (static_cast<size_t>(n) < chunk) break;
    }
    return done;
}

// Like VirtualProtect, the first page's protection stands for the whole range.
bool MakeWritable(void*, uint64_t address, size_t size, uint32_t* previous) {
    if (!ProtectionOf(address, previous)) return false;
    return mprotect(PageStart(address), PageSpan(address, size), kCodeProtection) == 0;
}

bool RestoreProtection(void*, uint64_t address, size_t size, uint32_t previous) {
    return mprotect(PageStart(address), PageSpan(address, size), static_cast<int>(previous)) == 0;
}

bool Write(void*, uint64_t address, const void* data, size_t size) {
    WriteCodeBytes(address, data, size);
    return true;
}

bool Flush(void*, uint64_t address, size_t size) {
    char* begin = reinterpret_cast<char*>(static_cast<uintptr_t>(address));
    __builtin___clear_cache(begin, begin + size);
    return true;
}

// No portable call stops another thread where it stands: nothing is held, and the kit patches
// without (the processes that hook here are the tests').
bool SuspendOthers(void*, uint64_t (*)(void*, uint64_t), void*) { return false; }

void ResumeOthers(void*) {}

}  // namespace os
}  // namespace pexaro::hook
