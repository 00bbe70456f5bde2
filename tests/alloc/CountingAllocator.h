#pragma once

// A binary linked with CountingAllocator.cpp replaces the global allocation functions with
// ones that count, on the calling thread only, while a count is open: only the code between
// opening and reading is measured, and allocations of the test framework or of other threads
// never land in the count. Link it only into binaries that measure allocations: the
// replacement takes the sanitizer's own new/delete checks away from the whole binary.

namespace AllocationCounting {

// Counts this thread's allocations into `*target` from now on; null stops counting.
void CountInto(long* target);

// Counts while it lives, or until Stop.
class AllocationCounter {
public:
    AllocationCounter() { CountInto(&_count); }
    ~AllocationCounter() { CountInto(nullptr); }
    AllocationCounter(const AllocationCounter&) = delete;
    AllocationCounter& operator=(const AllocationCounter&) = delete;
    long Stop()
    {
        CountInto(nullptr);
        return _count;
    }

private:
    long _count = 0;
};

} // namespace AllocationCounting
