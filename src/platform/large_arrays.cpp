#include "platform/large_arrays.h"

#include <QtGlobal>

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#endif

namespace platform {

namespace {
constexpr std::size_t kHugePage = std::size_t(2) << 20;
} // namespace

void *allocateLarge(std::size_t bytes)
{
    if (bytes == 0)
        bytes = 1;
    if (bytes < kHugePage) {
        if (void *memory = std::malloc(bytes))
            return memory;
        throw std::bad_alloc();
    }
    // Whole huge pages, so that the last one is not shared with other memory.
    const std::size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    void *memory = nullptr;
    if (posix_memalign(&memory, kHugePage, rounded) != 0 || !memory)
        throw std::bad_alloc();
#ifdef Q_OS_LINUX
    // Only advice: without huge pages the memory is used as it is.
    madvise(memory, rounded, MADV_HUGEPAGE);
#endif
    return memory;
}

void freeLarge(void *memory) noexcept
{
    std::free(memory);
}

} // namespace platform
