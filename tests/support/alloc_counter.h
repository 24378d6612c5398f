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

}  // namespace pexaro::testing
