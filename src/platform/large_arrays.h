#pragma once

// Large temporary arrays (a sort's keys and order over a million rows: tens
// of megabytes made and dropped at each sort).
//
// Memory fresh from the system costs a page fault for each 4 KiB page the
// first time it is written, and on a virtual machine a fault is dear: 32 MiB
// took 170-200 ms to fill on the project's build machine, against a few
// milliseconds in the 2 MiB pages Linux gives to memory marked for them
// (transparent huge pages in "madvise" mode). LargeArrayAllocator asks for
// such pages for every block of 2 MiB or more; smaller blocks come from the
// heap as usual. Where the system gives no huge pages, the memory is plain
// memory. Any thread.

#include <cstddef>
#include <cstdlib>
#include <new>
#include <vector>

namespace platform {

// Memory of at least bytes: for large blocks aligned to 2 MiB and marked
// for huge pages. Throws std::bad_alloc when there is none.
void *allocateLarge(std::size_t bytes);
void freeLarge(void *memory) noexcept;

template <class T>
struct LargeArrayAllocator {
    using value_type = T;

    LargeArrayAllocator() = default;
    template <class U>
    LargeArrayAllocator(const LargeArrayAllocator<U> &) noexcept
    {
    }

    T *allocate(std::size_t n) { return static_cast<T *>(allocateLarge(n * sizeof(T))); }
    void deallocate(T *p, std::size_t) noexcept { freeLarge(p); }

    template <class U>
    bool operator==(const LargeArrayAllocator<U> &) const noexcept
    {
        return true;
    }
};

template <class T>
using LargeVector = std::vector<T, LargeArrayAllocator<T>>;

} // namespace platform
