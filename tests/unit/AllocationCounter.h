#pragma once

#include <cstddef>

// Counts the heap allocations (malloc and its relatives, which operator new and
// juce::HeapBlock both end in) that the calling thread makes while one of these
// is alive. Other threads' allocations are not counted.
class ScopedAllocationCount final
{
public:
    ScopedAllocationCount() noexcept;
    ~ScopedAllocationCount() noexcept;

    std::size_t allocations() const noexcept;
    std::size_t bytes() const noexcept;

private:
    std::size_t allocationsBefore, bytesBefore;
    bool wasArmed;

    ScopedAllocationCount (const ScopedAllocationCount&) = delete;
    ScopedAllocationCount& operator= (const ScopedAllocationCount&) = delete;
};
