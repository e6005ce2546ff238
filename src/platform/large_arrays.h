#pragma once

// Large temporary arrays (a sort's keys and order over a million rows: tens
// of megabytes made and dropped at each sort).
//
// Memory fresh from the system costs a page fault for each 4 KiB page the
// first time it is written, and on a virtual machine a fault is dear: 64 MiB
// took 0.5-2 s to fill on the project's build machine under load, against
// 20-100 ms in the 2 MiB pages Linux gives to memory marked for them
// (transparent huge pages in "madvise" mode), when it has them at hand; when
// it must first compact memory to make them, they cost about as much as
// small pages. LargeArrayAllocator asks for such pages for every block of
// 2 MiB or more; smaller blocks come from the heap as usual. Where the
// system gives no huge pages, the memory is plain memory.
//
// Large blocks given back are kept (up to kKeptLargeBytes in all) for the
// next large arrays, whose pages are then already there: the next sort
// touches no fresh page. releaseKeptLarge() hands them back to the system
// (the list's sorter does so a few seconds after its last sort). Any thread.

#include <cstddef>
#include <cstdlib>
#include <new>
#include <vector>

namespace platform {

// Memory of at least bytes: for large blocks aligned to 2 MiB and marked
// for huge pages, a kept block where one fits. Throws std::bad_alloc when
// there is none.
void *allocateLarge(std::size_t bytes);
// Gives back memory of allocateLarge(bytes): a large block is kept.
void freeLarge(void *memory, std::size_t bytes) noexcept;
// Hands every kept block back to the system.
void releaseKeptLarge() noexcept;
// The bytes kept.
std::size_t keptLargeBytes() noexcept;

inline constexpr std::size_t kKeptLargeBytes = std::size_t(256) << 20;

template <class T>
struct LargeArrayAllocator {
    using value_type = T;

    LargeArrayAllocator() = default;
    template <class U>
    LargeArrayAllocator(const LargeArrayAllocator<U> &) noexcept
    {
    }

    T *allocate(std::size_t n) { return static_cast<T *>(allocateLarge(n * sizeof(T))); }
    void deallocate(T *p, std::size_t n) noexcept { freeLarge(p, n * sizeof(T)); }

    template <class U>
    bool operator==(const LargeArrayAllocator<U> &) const noexcept
    {
        return true;
    }
};

template <class T>
using LargeVector = std::vector<T, LargeArrayAllocator<T>>;

} // namespace platform
