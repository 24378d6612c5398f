// Counts heap allocations made through operator new in the test process, so a test can prove
// that a per-frame step allocates nothing.
#pragma once
#include <cstdint>

namespace pexaro::testing {

uint64_t AllocationCount();

// Allocations made between construction and Count().
class AllocationScope {
  public:
    AllocationScope() : start_(AllocationCount()) {}
    uint64_t Count() const { return AllocationCount() - start_; }

  private:
    uint64_t start_;
};

// While one lives, every allocation of `from` bytes or more throws std::bad_alloc, as a process
// out of memory does for the large blocks first.
class RefuseLargeAllocations {
  public:
    explicit RefuseLargeAllocations(uint64_t from);
    ~RefuseLargeAllocations();
    RefuseLargeAllocations(const RefuseLargeAllocations&) = delete;
    RefuseLargeAllocations& operator=(const RefuseLargeAllocations&) = delete;
};

}  // namespace pexaro::testing
