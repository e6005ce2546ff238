// Large temporary arrays: blocks given back are kept for the next ones (up
// to a bound) and handed back to the system when asked.

#include "platform/large_arrays.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

TEST(LargeArraysTest, LargeBlocksAreKeptForTheNextOnesUntilReleased)
{
    platform::releaseKeptLarge();
    constexpr std::size_t kBlock = std::size_t(6) << 20;
    void *first = platform::allocateLarge(kBlock);
    std::memset(first, 1, kBlock);
    platform::freeLarge(first, kBlock);
    EXPECT_EQ(platform::keptLargeBytes(), kBlock);
    // A block of about the same size is the one kept; a much smaller one is
    // not taken from it.
    constexpr std::size_t kSmall = std::size_t(2) << 20;
    void *small = platform::allocateLarge(kSmall);
    EXPECT_NE(small, first);
    void *again = platform::allocateLarge(kBlock - 100);
    EXPECT_EQ(again, first);
    EXPECT_EQ(platform::keptLargeBytes(), 0u);
    platform::freeLarge(again, kBlock - 100);
    platform::freeLarge(small, kSmall);
    EXPECT_EQ(platform::keptLargeBytes(), kBlock + kSmall);

    // Never more than the bound is kept: the rest goes back at once.
    std::vector<void *> many;
    for (std::size_t kept = 0; kept <= platform::kKeptLargeBytes; kept += kBlock)
        many.push_back(platform::allocateLarge(kBlock));
    for (void *block : many)
        platform::freeLarge(block, kBlock);
    EXPECT_LE(platform::keptLargeBytes(), platform::kKeptLargeBytes);
    EXPECT_GT(platform::keptLargeBytes(), platform::kKeptLargeBytes - kBlock - (std::size_t(4) << 20));

    platform::releaseKeptLarge();
    EXPECT_EQ(platform::keptLargeBytes(), 0u);
    // Small blocks come from the heap and are never kept.
    void *tiny = platform::allocateLarge(100);
    platform::freeLarge(tiny, 100);
    EXPECT_EQ(platform::keptLargeBytes(), 0u);
}
