#include "AllocationCounter.h"

#include <cerrno>
#include <cstdlib>

namespace
{
    // Plain thread-locals of trivial type: touching them never allocates.
    thread_local bool armed = false;
    thread_local std::size_t numAllocations = 0;
    thread_local std::size_t numBytes = 0;

    inline void noteAllocation (std::size_t size) noexcept
    {
        if (armed)
        {
            ++numAllocations;
            numBytes += size;
        }
    }
}

ScopedAllocationCount::ScopedAllocationCount() noexcept
    : allocationsBefore (numAllocations), bytesBefore (numBytes), wasArmed (armed)
{
    armed = true;
}

ScopedAllocationCount::~ScopedAllocationCount() noexcept
{
    armed = wasArmed;
}

std::size_t ScopedAllocationCount::allocations() const noexcept { return numAllocations - allocationsBefore; }
std::size_t ScopedAllocationCount::bytes() const noexcept { return numBytes - bytesBefore; }

#if ORV_ADDRESS_SANITIZER

#include <sanitizer/allocator_interface.h>

// AddressSanitizer brings an allocator of its own and calls this hook on every
// allocation it hands out, whichever entry point was used.
extern "C" void __sanitizer_malloc_hook (const volatile void*, std::size_t size)
{
    noteAllocation (size);
}

#else

#if ! defined (__GLIBC__)
 #error "The allocation counter interposes glibc's allocator"
#endif

// glibc lets a program interpose its allocator by defining these; forwarding to
// glibc's own entry points keeps free() and everything else working unchanged.
extern "C"
{
    void* __libc_malloc (std::size_t);
    void* __libc_calloc (std::size_t, std::size_t);
    void* __libc_realloc (void*, std::size_t);
    void* __libc_memalign (std::size_t, std::size_t);

    void* malloc (std::size_t size) noexcept
    {
        noteAllocation (size);
        return __libc_malloc (size);
    }

    void* calloc (std::size_t count, std::size_t size) noexcept
    {
        noteAllocation (count * size);
        return __libc_calloc (count, size);
    }

    void* realloc (void* block, std::size_t size) noexcept
    {
        noteAllocation (size);
        return __libc_realloc (block, size);
    }

    void* aligned_alloc (std::size_t alignment, std::size_t size) noexcept
    {
        noteAllocation (size);
        return __libc_memalign (alignment, size);
    }

    void* memalign (std::size_t alignment, std::size_t size) noexcept
    {
        noteAllocation (size);
        return __libc_memalign (alignment, size);
    }

    int posix_memalign (void** result, std::size_t alignment, std::size_t size) noexcept
    {
        noteAllocation (size);

        if (alignment % sizeof (void*) != 0 || (alignment & (alignment - 1)) != 0)
            return EINVAL;

        auto* block = __libc_memalign (alignment, size);

        if (block == nullptr)
            return ENOMEM;

        *result = block;
        return 0;
    }
}

#endif
