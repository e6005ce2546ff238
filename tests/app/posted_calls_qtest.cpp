// Calls that a worker thread posts to the main thread, delivered through the
// application object's own event handling (Main::notify reads every event
// before its receiver does).

#include "shell_test_support.h"

#include "platform/thread_sync.h"

#include <atomic>
#include <thread>
#include <vector>

class PostedCallsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void aPostedCallRunsOnTheReceiversThreadWithWhatThePosterWrote();
};

// The worker fills a list, then posts a call that reads it. The main thread
// learns that the call was posted from a relaxed flag only (no hand-over of
// its own), and then delivers the posted events itself: the call and the
// application's look at the event must see everything the worker wrote
// before posting.
void PostedCallsTest::aPostedCallRunsOnTheReceiversThreadWithWhatThePosterWrote()
{
    threadsync::CallReceiver receiver;
    std::vector<int> written;
    std::vector<int> seen;
    QThread *ranOn = nullptr;
    std::atomic<bool> posted{false};
    std::thread worker([&] {
        for (int i = 1; i <= 1000; ++i)
            written.push_back(i);
        receiver.post([&] {
            seen = written;
            ranOn = QThread::currentThread();
        });
        posted.store(true, std::memory_order_relaxed);
    });
    while (!posted.load(std::memory_order_relaxed))
        std::this_thread::yield();
    QCoreApplication::sendPostedEvents(&receiver, 0);
    worker.join();
    QCOMPARE(ranOn, QCoreApplication::instance()->thread());
    QCOMPARE(seen.size(), size_t(1000));
    QCOMPARE(seen.front(), 1);
    QCOMPARE(seen.back(), 1000);
}

CORVANE_SHELL_TEST_MAIN(Main, PostedCallsTest)

#include "posted_calls_qtest.moc"
