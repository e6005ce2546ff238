#include "platform/large_arrays.h"

#include <QtGlobal>

#include <algorithm>
#include <mutex>
#include <utility>

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#endif

namespace platform {

namespace {

constexpr std::size_t kHugePage = std::size_t(2) << 20;

// Whole huge pages, so that the last one is not shared with other memory.
std::size_t roundedSize(std::size_t bytes)
{
    return (bytes + kHugePage - 1) / kHugePage * kHugePage;
}

struct KeptBlocks {
    std::mutex mutex;
    // (memory, bytes): blocks of whole huge pages.
    std::vector<std::pair<void *, std::size_t>> blocks;
    std::size_t bytes = 0;
};

KeptBlocks &kept()
{
    static KeptBlocks *const blocks = new KeptBlocks(); // never destroyed: frees may come at exit
    return *blocks;
}

// The smallest kept block of bytes to twice that, taken out; null if none.
void *takeKept(std::size_t bytes)
{
    KeptBlocks &k = kept();
    const std::lock_guard lock(k.mutex);
    auto best = k.blocks.end();
    for (auto it = k.blocks.begin(); it != k.blocks.end(); ++it) {
        if (it->second >= bytes && it->second <= 2 * bytes && (best == k.blocks.end() || it->second < best->second))
            best = it;
    }
    if (best == k.blocks.end())
        return nullptr;
    void *const memory = best->first;
    k.bytes -= best->second;
    k.blocks.erase(best);
    return memory;
}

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
    const std::size_t rounded = roundedSize(bytes);
    if (void *memory = takeKept(rounded))
        return memory;
    void *memory = nullptr;
    if (posix_memalign(&memory, kHugePage, rounded) != 0 || !memory)
        throw std::bad_alloc();
#ifdef Q_OS_LINUX
    // Only advice: without huge pages the memory is used as it is.
    madvise(memory, rounded, MADV_HUGEPAGE);
#endif
    return memory;
}

void freeLarge(void *memory, std::size_t bytes) noexcept
{
    if (!memory)
        return;
    if (bytes == 0 || bytes < kHugePage) {
        std::free(memory);
        return;
    }
    // A block taken from the kept ones may be larger than bytes: it is kept
    // as the size asked for, which it holds at least.
    const std::size_t rounded = roundedSize(bytes);
    KeptBlocks &k = kept();
    {
        const std::lock_guard lock(k.mutex);
        if (k.bytes + rounded <= kKeptLargeBytes) {
            try {
                k.blocks.emplace_back(memory, rounded);
                k.bytes += rounded;
                return;
            } catch (...) {
                // No room to note it: given back below.
            }
        }
    }
    std::free(memory);
}

void releaseKeptLarge() noexcept
{
    std::vector<std::pair<void *, std::size_t>> blocks;
    {
        KeptBlocks &k = kept();
        const std::lock_guard lock(k.mutex);
        blocks.swap(k.blocks);
        k.bytes = 0;
    }
    for (const auto &[memory, bytes] : blocks)
        std::free(memory);
}

std::size_t keptLargeBytes() noexcept
{
    KeptBlocks &k = kept();
    const std::lock_guard lock(k.mutex);
    return k.bytes;
}

} // namespace platform
