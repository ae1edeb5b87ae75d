#ifndef QUIRN__TESTS__SUPPORT__ALLOC_COUNTER_HPP
#define QUIRN__TESTS__SUPPORT__ALLOC_COUNTER_HPP

// Counts heap allocations and frees made by the calling thread while a scope is armed, by
// replacing the global operator new and delete (in alloc_counter.cpp, which every test program
// links). The nothrow forms are replaced too: the standard library's temporary buffers
// (std::stable_sort) use them, and their frees must meet the same allocator.

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace QUIRN::Testing
{

struct AllocationCounts
{
        long allocations = 0;
        long frees = 0;
};

inline thread_local bool allocation_counting_armed = false;
inline thread_local AllocationCounts allocation_counts;

/// While alive, counts what the current thread allocates and frees.
class CountAllocations
{
    public:
        CountAllocations() noexcept
        {
            allocation_counts = AllocationCounts();
            allocation_counting_armed = true;
        }

        ~CountAllocations() noexcept
        {
            allocation_counting_armed = false;
        }

        AllocationCounts counts() const noexcept
        {
            return allocation_counts;
        }
};

inline void* counted_allocate_or_null(std::size_t size) noexcept
{
    if (allocation_counting_armed) {
        ++allocation_counts.allocations;
    }

    return std::malloc(size == 0 ? 1 : size);
}

inline void* counted_allocate(std::size_t size)
{
    void* const memory = counted_allocate_or_null(size);

    if (memory == nullptr) {
        throw std::bad_alloc();
    }

    return memory;
}

inline void counted_free(void* memory) noexcept
{
    if (memory != nullptr && allocation_counting_armed) {
        ++allocation_counts.frees;
    }

    std::free(memory);
}

}

#endif
