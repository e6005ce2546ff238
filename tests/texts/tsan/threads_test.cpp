// The catalogue and the address functions are called on worker threads (the
// file loader, the lookups) while the main thread uses them too. This test
// runs them from several threads at once; it is built with ThreadSanitizer,
// which fails the run on any data race.
#include "texts/catalogue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

namespace {

// Runs body(threadIndex, iteration) on n threads, all released at once.
// Plain std::thread: its start and join are what ThreadSanitizer sees; Qt's
// own thread classes synchronise inside an uninstrumented library.
void runOnThreads(int threads, int iterations, const std::function<void(int, int)> &body)
{
    std::atomic<bool> go{false};
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            while (!go.load())
                std::this_thread::yield();
            for (int i = 0; i < iterations; ++i)
                body(t, i);
        });
    }
    go = true;
    for (auto &w : workers)
        w.join();
}

TEST(TextsThreads, CatalogueIsReadSafelyFromManyThreads)
{
    catalogue::Translation fr;
    fr.insert(QStringLiteral("Multilingua.kDone"), QStringLiteral("Termin\u00e9"));
    catalogue::installTranslation(QStringLiteral("FR"), fr, true);

    std::atomic<int> mismatches{0};
    runOnThreads(6, 2000, [&](int t, int i) {
        const QString done = Multilingua::kDone();
        const QString retry = catalogue::fill(Multilingua::kRetry() + QStringLiteral(" [%1]"), QString::number(i));
        const QString bad = kErrors::kError_NoMXRecordFound();
        if (done != QStringLiteral("Termin\u00e9") || !retry.startsWith(QStringLiteral("Retry [")) || bad.isEmpty())
            ++mismatches;
    });
    EXPECT_EQ(mismatches.load(), 0);
    catalogue::clearTranslations();
}

} // namespace
