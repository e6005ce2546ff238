#include "smtp/worker_queue.h"

#include "app/core/exception_log.h"
#include "app/core/failures.h"

#include "support/test_env.h"

#include <QCoreApplication>
#include <QDate>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

// Runs the event loop until pred holds or the (generous) time is up.
template <class Pred>
bool spinUntil(Pred pred, int ms = 30000)
{
    QDeadlineTimer deadline(testenv::safetyLimitMs(ms));
    while (!pred() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return pred();
}

void spinFor(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

struct Recorder {
    std::vector<WorkerRecord> got;
    WorkerQueue::Deliver fn()
    {
        return [this](const WorkerRecord &r) { got.push_back(r); };
    }
};

TEST(WorkerRecord, FieldsReadAsIntegersAndTexts)
{
    const WorkerRecord r{QStringLiteral("VerifyResult"),
                         {QStringLiteral("-1"), QStringLiteral("text\twith tab\r\n"), QStringLiteral("500abc"),
                          QString(), QStringLiteral("x12")}};
    EXPECT_EQ(r.integer(0), -1);
    EXPECT_EQ(r.text(1), QStringLiteral("text\twith tab\r\n"));
    EXPECT_EQ(r.integer(2), 500);
    EXPECT_EQ(r.integer(3), 0);
    EXPECT_EQ(r.integer(4), 0);
    EXPECT_EQ(r.integer(9), 0);
    EXPECT_EQ(r.text(9), QString());
    EXPECT_TRUE(WorkerRecord({QString(), {QStringLiteral("1")}}).boolean(0));
}

TEST(WorkerQueue, RepeatingTimerDeliversInOrderAndKeepsFieldsWhole)
{
    WorkerQueue q(QStringLiteral("[cVerifier] "), 20);
    Recorder rec;
    q.setDeliver(rec.fn());
    q.InterfaceHandlerTimer_Create();
    EXPECT_EQ(q.timerMode(), WorkerQueue::TimerMode::Repeating);

    // A reply holding a Tab and a line end must not shift the fields after it.
    q.append(QStringLiteral("VerifyResult"),
             {QStringLiteral("-1"), QStringLiteral("[Bad]\t500\r\n"), QStringLiteral("213"), QStringLiteral("550 no")});
    q.append(QStringLiteral("UpdateLog"), {QStringLiteral("line"), QStringLiteral("3")});
    ASSERT_TRUE(spinUntil([&] { return rec.got.size() == 2; }));
    EXPECT_EQ(rec.got[0].name, QStringLiteral("VerifyResult"));
    EXPECT_EQ(rec.got[0].integer(0), -1);
    EXPECT_EQ(rec.got[0].text(1), QStringLiteral("[Bad]\t500\r\n"));
    EXPECT_EQ(rec.got[0].integer(2), 213);
    EXPECT_EQ(rec.got[1].name, QStringLiteral("UpdateLog"));

    // Ticks with nothing pending raise nothing and leave the timer repeating.
    spinFor(60);
    EXPECT_EQ(rec.got.size(), 2u);
    EXPECT_EQ(q.timerMode(), WorkerQueue::TimerMode::Repeating);
}

TEST(WorkerQueue, CreateNeverRestartsAnExistingTimerAndFlushDeliversOnce)
{
    WorkerQueue q(QStringLiteral("[cLookup] "), 30);
    Recorder rec;
    q.setDeliver(rec.fn());
    q.InterfaceHandlerTimer_Create();
    q.InterfaceHandlerTimer_Flush();
    ASSERT_TRUE(spinUntil([&] { return q.timerMode() == WorkerQueue::TimerMode::Off; }));

    // A second run of the worker: the timer is not restarted repeating ...
    q.InterfaceHandlerTimer_Create();
    EXPECT_EQ(q.timerMode(), WorkerQueue::TimerMode::Off);

    // ... and the run's closing flush delivers in one tick everything
    // pending, including a record appended while that tick runs.
    q.setDeliver([&](const WorkerRecord &r) {
        rec.got.push_back(r);
        if (r.name == QLatin1String("A"))
            q.append(QStringLiteral("C"));
    });
    q.append(QStringLiteral("A"));
    q.append(QStringLiteral("B"));
    q.InterfaceHandlerTimer_Flush();
    ASSERT_TRUE(spinUntil([&] { return rec.got.size() == 3; }));
    EXPECT_EQ(rec.got[0].name, QStringLiteral("A"));
    EXPECT_EQ(rec.got[1].name, QStringLiteral("B"));
    EXPECT_EQ(rec.got[2].name, QStringLiteral("C"));
    ASSERT_TRUE(spinUntil([&] { return q.timerMode() == WorkerQueue::TimerMode::Off; }));
}

// A record appended after the last flush has fired (a server's goodbye after
// the slot's batch, a worker's later run) re-arms the delivery by itself:
// nothing waits in the queue for a flush that may never come. From the
// queue's own thread and from worker threads alike.
TEST(WorkerQueue, ARecordAppendedWhileTheTimerIsOffIsStillDelivered)
{
    WorkerQueue q(QStringLiteral("[cVerifier] "), 30);
    Recorder rec;
    q.setDeliver(rec.fn());
    q.InterfaceHandlerTimer_Create();
    q.append(QStringLiteral("BeforeFlush"));
    q.InterfaceHandlerTimer_Flush();
    ASSERT_TRUE(spinUntil([&] { return rec.got.size() == 1 && q.timerMode() == WorkerQueue::TimerMode::Off; }));

    q.append(QStringLiteral("UpdateLog"), {QStringLiteral("221 2.0.0 Bye\r"), QStringLiteral("1")});
    ASSERT_TRUE(spinUntil([&] { return rec.got.size() == 2; }));
    EXPECT_EQ(rec.got[1].text(0), QStringLiteral("221 2.0.0 Bye\r"));
    ASSERT_TRUE(spinUntil([&] { return q.timerMode() == WorkerQueue::TimerMode::Off; }));

    std::thread worker([&q] {
        for (int i = 0; i < 100; ++i)
            q.append(QStringLiteral("FromThread"), {QString::number(i)});
    });
    worker.join();
    ASSERT_TRUE(spinUntil([&] { return rec.got.size() == 102; }));
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(rec.got[size_t(i) + 2].integer(0), i);
    EXPECT_EQ(q.pendingCount(), 0);

    // A closed queue (its worker is going away) keeps what it holds.
    q.InterfaceHandlerTimer_Close();
    q.append(QStringLiteral("AfterClose"));
    spinFor(50);
    EXPECT_EQ(rec.got.size(), 102u);
}

// A held queue (a list run's connection slot) leaves its records to the
// receiver's own deliveries (the pacing tick) and to its next flush: its
// timer delivers nothing meanwhile and a new record arms nothing. After the
// flush a late record is delivered by itself again.
TEST(WorkerQueue, AHeldQueueWaitsForItsReceiverOrItsNextFlush)
{
    WorkerQueue q(QStringLiteral("[cVerifier] "), 10);
    Recorder rec;
    q.setDeliver(rec.fn());
    q.InterfaceHandlerTimer_Create();
    q.InterfaceHandlerTimer_Hold();
    EXPECT_EQ(q.timerMode(), WorkerQueue::TimerMode::Held);
    q.append(QStringLiteral("A"));
    q.append(QStringLiteral("B"));
    q.InterfaceHandlerTimer_Create(); // the worker's next batch keeps the hold
    EXPECT_EQ(q.timerMode(), WorkerQueue::TimerMode::Held);
    spinFor(60);
    EXPECT_TRUE(rec.got.empty());
    EXPECT_EQ(q.pendingCount(), 2);

    q.deliverPending();
    ASSERT_EQ(rec.got.size(), 2u);
    EXPECT_EQ(rec.got[0].name, QStringLiteral("A"));
    EXPECT_EQ(rec.got[1].name, QStringLiteral("B"));

    q.append(QStringLiteral("C"));
    spinFor(60);
    EXPECT_EQ(rec.got.size(), 2u);
    q.InterfaceHandlerTimer_Flush();
    ASSERT_TRUE(spinUntil([&] { return rec.got.size() == 3 && q.timerMode() == WorkerQueue::TimerMode::Off; }));
    EXPECT_EQ(rec.got[2].name, QStringLiteral("C"));

    q.append(QStringLiteral("LateGoodbye"));
    ASSERT_TRUE(spinUntil([&] { return rec.got.size() == 4; }));
    EXPECT_EQ(rec.got[3].name, QStringLiteral("LateGoodbye"));
}

// The replay scope brackets every replay that delivers records, whoever
// starts it (the timer or the receiver), and no replay that finds nothing;
// a failing end is reported like a record.
TEST(WorkerQueue, TheReplayScopeBracketsEachReplayWithRecords)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    setErrorLogFolder(dir.path());
    WorkerQueue q(QStringLiteral("[cVerifier] "), 10);
    QStringList events;
    int depth = 0;
    q.setDeliver([&](const WorkerRecord &r) { events << (depth == 1 ? r.name : QStringLiteral("outside ") + r.name); });
    bool failEnd = false;
    q.setReplayScope([&] { ++depth; events << QStringLiteral("begin"); },
                     [&] {
                         --depth;
                         events << QStringLiteral("end");
                         if (failEnd)
                             throw OutOfBoundsException();
                     });
    q.deliverPending();
    EXPECT_TRUE(events.isEmpty());

    q.append(QStringLiteral("A"));
    q.append(QStringLiteral("B"));
    q.deliverPending();
    EXPECT_EQ(events, QStringList({"begin", "A", "B", "end"}));

    events.clear();
    failEnd = true;
    q.InterfaceHandlerTimer_Create();
    q.append(QStringLiteral("C"));
    ASSERT_TRUE(spinUntil([&] { return events.size() == 3; }));
    EXPECT_EQ(events, QStringList({"begin", "C", "end"}));
    EXPECT_EQ(depth, 0);
    QFile log(dir.path() + u'/' + errorLogFileName(QDate::currentDate()));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(log.readAll())
                    .contains(QStringLiteral("[cVerifier] InterfaceHandlerTimer_Callback (method) - Out of Bounds Exception")));
    setErrorLogFolder(QString());
}

TEST(WorkerQueue, AClosedWorkerThatRunsAgainStillDeliversAtItsFlush)
{
    WorkerQueue q(QStringLiteral("[cLookup] "), 30);
    Recorder rec;
    q.setDeliver(rec.fn());
    q.InterfaceHandlerTimer_Create();
    q.InterfaceHandlerTimer_Close();
    EXPECT_EQ(q.timerMode(), WorkerQueue::TimerMode::Closed);
    q.InterfaceHandlerTimer_Create();
    q.append(QStringLiteral("LookupResult"), {QStringLiteral("4")});
    q.InterfaceHandlerTimer_Flush();
    ASSERT_TRUE(spinUntil([&] { return rec.got.size() == 1; }));
}

TEST(WorkerQueue, AFailingDeliveryIsLoggedOnceAndSkipped)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString logs = dir.path();
    setErrorLogFolder(logs);
    WorkerQueue q(QStringLiteral("[cVerifierHandler] "), 10);
    std::vector<QString> delivered;
    int attempts = 0;
    q.setDeliver([&](const WorkerRecord &r) {
        if (r.name == QLatin1String("Bad")) {
            ++attempts;
            throw NilObjectException();
        }
        delivered.push_back(r.name);
    });
    q.append(QStringLiteral("Bad"));
    q.append(QStringLiteral("Good"));
    q.InterfaceHandlerTimer_Create();
    ASSERT_TRUE(spinUntil([&] { return delivered.size() == 1; }));
    spinFor(50);
    EXPECT_EQ(attempts, 1);
    EXPECT_EQ(delivered.front(), QStringLiteral("Good"));

    QFile log(logs + u'/' + errorLogFileName(QDate::currentDate()));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    EXPECT_EQ(text.count(QStringLiteral("[cVerifierHandler] InterfaceHandlerTimer_Callback (method) - Nil Object Exception")), 1);
    setErrorLogFolder(QString());
}

TEST(WorkerQueue, RecordsFromWorkerThreadsArriveInEachThreadsOrder)
{
    WorkerQueue q(QStringLiteral("[cLookup] "), 5);
    Recorder rec;
    q.setDeliver(rec.fn());
    q.InterfaceHandlerTimer_Create();
    constexpr int kThreads = 4;
    constexpr int kPerThread = 500;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&q, t] {
            for (int i = 0; i < kPerThread; ++i)
                q.append(QStringLiteral("R"), {QString::number(t), QString::number(i)});
            q.InterfaceHandlerTimer_Flush(); // from the worker's own thread
        });
    }
    for (auto &t : threads)
        t.join();
    ASSERT_TRUE(spinUntil([&] { return rec.got.size() == size_t(kThreads * kPerThread); }));
    std::vector<int> next(kThreads, 0);
    for (const WorkerRecord &r : rec.got) {
        const int t = int(r.integer(0));
        ASSERT_EQ(r.integer(1), next[t]) << "thread " << t;
        ++next[t];
    }
    EXPECT_EQ(q.pendingCount(), 0);
}

// A receiver that takes a queue's records at a rhythm of its own (a run's
// pacing tick) may give the delivery a time budget and a record limit: it
// ends once the budget is spent (at least one record delivered) or the limit
// reached, and the rest stay in order for the next delivery, limited or not.
// Each record here takes longer than the budget.
TEST(WorkerQueue, ALimitedDeliveryLeavesTheRestInOrder)
{
    WorkerQueue q(QStringLiteral("[cVerifier] "), 100);
    std::vector<qint64> got;
    int ticks = 0;
    q.setDeliver([&](const WorkerRecord &r) {
        got.push_back(r.integer(0));
        QElapsedTimer busy;
        busy.start();
        while (busy.elapsed() < 3) {
        }
    });
    q.setTickEnd([&] { ++ticks; });
    for (int i = 0; i < 9; ++i)
        q.append(QStringLiteral("R"), {QString::number(i)});
    EXPECT_TRUE(q.deliverPending(1, 0));
    EXPECT_EQ(got, (std::vector<qint64>{0}));
    EXPECT_EQ(q.pendingCount(), 8);
    EXPECT_TRUE(q.deliverPending(1, 5));
    EXPECT_EQ(got, (std::vector<qint64>{0, 1}));
    // A generous budget: the limit ends the delivery.
    EXPECT_TRUE(q.deliverPending(60000, 3));
    EXPECT_EQ(got, (std::vector<qint64>{0, 1, 2, 3, 4}));
    EXPECT_FALSE(q.deliverPending(60000, 4));
    EXPECT_EQ(got, (std::vector<qint64>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(ticks, 4);
    EXPECT_FALSE(q.deliverPending(1, 1));
    q.deliverPending();
    EXPECT_EQ(ticks, 4);
    EXPECT_EQ(q.pendingCount(), 0);
}

// A tick with a time budget or a record limit stops there and leaves the
// rest, in order, to the ticks that follow, in a repeating queue and in one
// that only had its end-of-run flush; the tick-end function runs once after
// every tick that delivered something, never within one.
TEST(WorkerQueue, ALimitedTickLeavesTheRestInOrderToTheNextTicks)
{
    struct Case {
        const char *name;
        int budgetMs;
        int limit;
        bool repeating;
        int mostPerTick;
    };
    // Each record takes at least 2 ms to deliver: a 5 ms budget is spent
    // after the third at the latest, however fast the machine.
    const Case cases[] = {
        {"budget, repeating", 5, 0, true, 3},
        {"budget, flushed only", 5, 0, false, 3},
        {"limit, repeating", 0, 7, true, 7},
        {"limit, flushed only", 0, 7, false, 7},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        WorkerQueue q(QStringLiteral("[cLoadFile] "), 1);
        q.setTickBudget(c.budgetMs);
        q.setTickLimit(c.limit);
        const int records = c.budgetMs > 0 ? 20 : 100;
        std::vector<qint64> got;
        std::vector<int> perTick;
        int inTick = 0;
        bool tickEndInsideDelivery = false;
        bool delivering = false;
        q.setDeliver([&](const WorkerRecord &r) {
            delivering = true;
            got.push_back(r.integer(0));
            ++inTick;
            if (c.budgetMs > 0) {
                QElapsedTimer busy;
                busy.start();
                while (busy.elapsed() < 2) {
                }
            }
            delivering = false;
        });
        q.setTickEnd([&] {
            tickEndInsideDelivery = tickEndInsideDelivery || delivering;
            perTick.push_back(inTick);
            inTick = 0;
        });
        for (int i = 0; i < records; ++i)
            q.append(QStringLiteral("R"), {QString::number(i)});
        if (c.repeating)
            q.InterfaceHandlerTimer_Create();
        else {
            q.InterfaceHandlerTimer_Create();
            q.InterfaceHandlerTimer_Flush();
        }
        ASSERT_TRUE(spinUntil([&] { return got.size() == size_t(records); }));
        for (int i = 0; i < records; ++i)
            ASSERT_EQ(got[size_t(i)], i);
        EXPECT_FALSE(tickEndInsideDelivery);
        EXPECT_GE(perTick.size(), size_t((records + c.mostPerTick - 1) / c.mostPerTick));
        for (int n : perTick) {
            EXPECT_GE(n, 1);
            EXPECT_LE(n, c.mostPerTick);
        }
        EXPECT_EQ(q.pendingCount(), 0);
    }
}

// Records handed over in batches from a worker thread arrive in order, each
// batch after the single records appended before it.
TEST(WorkerQueue, BatchesFromAThreadKeepTheirOrder)
{
    WorkerQueue q(QStringLiteral("[cLoadFile] "), 1);
    Recorder rec;
    q.setDeliver(rec.fn());
    q.InterfaceHandlerTimer_Create();
    std::thread worker([&q] {
        int next = 0;
        for (int batch = 0; batch < 50; ++batch) {
            q.append(QStringLiteral("R"), {QString::number(next++)});
            std::vector<WorkerRecord> records;
            for (int i = 0; i < 37; ++i)
                records.push_back(WorkerRecord{QStringLiteral("R"), {QString::number(next++)}});
            q.appendAll(records);
            if (!records.empty())
                std::abort(); // appendAll empties the batch
        }
        q.InterfaceHandlerTimer_Flush();
    });
    worker.join();
    ASSERT_TRUE(spinUntil([&] { return rec.got.size() == size_t(50 * 38); }));
    for (size_t i = 0; i < rec.got.size(); ++i)
        ASSERT_EQ(rec.got[i].integer(0), qint64(i));
}

// deliverPending() has no budget: everything pending, in one go.
TEST(WorkerQueue, DeliverPendingIgnoresTheTickLimits)
{
    WorkerQueue q(QStringLiteral("[cLoadFile] "), 1);
    q.setTickBudget(1);
    q.setTickLimit(2);
    Recorder rec;
    q.setDeliver(rec.fn());
    int ticks = 0;
    q.setTickEnd([&] { ++ticks; });
    for (int i = 0; i < 50; ++i)
        q.append(QStringLiteral("R"), {QString::number(i)});
    q.deliverPending();
    ASSERT_EQ(rec.got.size(), size_t(50));
    EXPECT_EQ(rec.got.back().integer(0), 49);
    EXPECT_EQ(ticks, 1);
}

} // namespace
