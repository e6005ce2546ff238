// Handing the heap's freed memory back: memory freed in the middle of the
// heap (below a block still in use) stays in the process until it is handed
// back, and then leaves it, at once or from a release asked for soon.

#include "platform/heap_release.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <unistd.h>

// Under a sanitizer the allocator is the sanitizer's own.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define CORVANE_OWN_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define CORVANE_OWN_ALLOCATOR 1
#endif
#endif

namespace {

// The process's resident memory in bytes, -1 where it cannot be read.
long long residentBytes()
{
    std::FILE *statm = std::fopen("/proc/self/statm", "r");
    if (!statm)
        return -1;
    long long size = 0, resident = -1;
    if (std::fscanf(statm, "%lld %lld", &size, &resident) != 2)
        resident = -1;
    std::fclose(statm);
    return resident < 0 ? -1 : resident * ::sysconf(_SC_PAGESIZE);
}

constexpr std::size_t kBlocks = 48 * 1024;
constexpr std::size_t kBlockBytes = 1000; // from the heap, not mapped apart
constexpr long long kFreed = (long long)(kBlocks * kBlockBytes);

// Fills 47 MB of the heap and frees it all but its last block, which was
// carved from the heap's top after all the others: the top cannot shrink
// past it. Returns that block.
char *freeBelowABlockInUse()
{
    std::vector<char *> blocks;
    blocks.reserve(kBlocks);
    for (std::size_t i = 0; i < kBlocks; ++i) {
        blocks.push_back(static_cast<char *>(std::malloc(kBlockBytes)));
        if (!blocks.back())
            std::abort();
        std::memset(blocks.back(), int(i), kBlockBytes);
    }
    char *above = blocks.back();
    blocks.pop_back();
    for (char *block : blocks)
        std::free(block);
    return above;
}

} // namespace

#if defined(__GLIBC__) && !defined(CORVANE_OWN_ALLOCATOR)

TEST(HeapRelease, MemoryFreedBelowABlockInUseLeavesTheProcess)
{
    char *above = freeBelowABlockInUse();
    const long long kept = residentBytes();
    ASSERT_GT(kept, 0);
    EXPECT_TRUE(platform::releaseFreedHeap());
    const long long released = residentBytes();
    // Most of the 47 MB freed goes back (what the allocator keeps for its
    // own records stays).
    EXPECT_LT(released, kept - kFreed / 2) << kept << " -> " << released;
    std::free(above);
}

TEST(HeapRelease, ARequestedReleaseHappensOnceItsDelayIsOver)
{
    ASSERT_NE(QCoreApplication::instance(), nullptr);
    char *above = freeBelowABlockInUse();
    const long long kept = residentBytes();
    ASSERT_GT(kept, 0);
    // Two requests: the second restarts the delay; one release follows.
    platform::releaseFreedHeapSoon(0);
    platform::releaseFreedHeapSoon(0);
    EXPECT_TRUE(platform::heapReleasePending());
    // Nothing yet: the release waits for the event loop.
    EXPECT_GT(residentBytes(), kept - kFreed / 2);
    const QDeadlineTimer limit(60'000);
    while (platform::heapReleasePending() && !limit.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_FALSE(platform::heapReleasePending());
    const long long released = residentBytes();
    EXPECT_LT(released, kept - kFreed / 2) << kept << " -> " << released;
    std::free(above);
}

#else

TEST(HeapRelease, NotTheCLibrarysOwnAllocator)
{
    GTEST_SKIP() << "the allocator is not the C library's own";
}

#endif
