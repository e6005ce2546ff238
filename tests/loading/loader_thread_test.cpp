// A loader's thread waiting for the window: it goes on once no more than
// half of the most reports it may leave queued wait, at once when it is not
// over that, and when a stop is asked.

#include "loading/loader_thread.h"

#include "smtp/worker_queue.h"

#include <QThread>

#include <gtest/gtest.h>

#include <atomic>

namespace {

struct Waited {
    std::atomic<bool> appended{false};
    std::atomic<bool> returned{false};
    std::atomic<bool> waitedForWindow{false};
    std::atomic<int> pendingAtReturn{-1};
};

// Starts work that queues reports, then waits for the window.
void startWork(LoaderThread &thread, WorkerQueue &queue, Waited &waited, int reports, int mostQueued)
{
    thread.start(
        [&thread, &queue, &waited, reports, mostQueued] {
            for (int i = 0; i < reports; ++i)
                queue.append(QStringLiteral("Report"), {QString::number(i)});
            waited.appended = true;
            waited.waitedForWindow = thread.waitForWindow(queue, mostQueued);
            waited.pendingAtReturn = queue.pendingCount();
            waited.returned = true;
            thread.setDone();
        },
        QStringLiteral("started twice"));
    while (!waited.appended)
        QThread::yieldCurrentThread();
}

TEST(LoaderThread, WaitsForTheWindowUntilHalfIsLeft)
{
    // The window takes one report at a time as soon as the ten are queued;
    // a thread that meets more than eight waits until four or fewer are
    // left. On a busy machine the window may take some before the thread
    // looks, and then, at eight or fewer, it rightly goes on at once: the
    // case is tried again, the window starting a little later each time,
    // until the thread has waited.
    int waits = 0;
    for (int attempt = 0; attempt < 50 && waits == 0; ++attempt) {
        WorkerQueue queue(QStringLiteral("[test] "), 100);
        queue.setDeliver([](const WorkerRecord &) {});
        LoaderThread thread;
        Waited waited;
        startWork(thread, queue, waited, 10, 8);
        QThread::msleep(attempt);
        while (!waited.returned) {
            if (queue.pendingCount() > 0)
                queue.deliverPending(1000, 1);
            QThread::yieldCurrentThread();
        }
        ASSERT_TRUE(thread.wait());
        EXPECT_GE(waited.pendingAtReturn.load(), 0);
        if (waited.waitedForWindow) {
            ++waits;
            EXPECT_LE(waited.pendingAtReturn.load(), 4);
        } else {
            EXPECT_LE(waited.pendingAtReturn.load(), 8);
        }
    }
    EXPECT_EQ(waits, 1) << "the thread never met more than eight reports";
}

TEST(LoaderThread, GoesOnAtOnceWithinTheMost)
{
    WorkerQueue queue(QStringLiteral("[test] "), 100);
    LoaderThread thread;
    Waited waited;
    // Nothing is delivered: the thread ends all the same.
    startWork(thread, queue, waited, 8, 8);
    ASSERT_TRUE(thread.wait());
    EXPECT_EQ(waited.pendingAtReturn.load(), 8);
}

TEST(LoaderThread, AStopEndsTheWait)
{
    WorkerQueue queue(QStringLiteral("[test] "), 100);
    LoaderThread thread;
    Waited waited;
    startWork(thread, queue, waited, 10, 8);
    thread.stop();
    ASSERT_TRUE(thread.wait());
    EXPECT_TRUE(waited.returned);
    EXPECT_EQ(waited.pendingAtReturn.load(), 10);
}

} // namespace
