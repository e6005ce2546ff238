// The verifier scheduler: which rows it hands to which slots, the records it
// sends, and a whole list run paced like the window's Timer1.

#include "smtp_test_support.h"

#include "app/core/exception_log.h"
#include "app/core/failures.h"

#include <QDate>
#include <QDir>
#include <QFile>

#include <set>

namespace {

using namespace smtptest;

class Scheduler : public SmtpTest {
protected:
    FakeWindow window{3};
    cVerifierHandler handler{&window.VerifierInterface};
    int slotQueries = 0;

    void SetUp() override
    {
        SmtpTest::SetUp();
        window.connectOnInit = false; // no network here: only the records count
        auto isNil = window.VerifierInterface.VerifierIsNil;
        window.VerifierInterface.VerifierIsNil = [this, isNil](qint64 k) {
            ++slotQueries;
            return isNil(k);
        };
    }

    // A row whose lookup is done, with its exchangers.
    qint64 ready(const QString &address) { return window.addRow(address, QStringLiteral("mx.test")); }

    // One run whose records are then applied, as the flush tick would.
    void run()
    {
        handler.Run();
        handler.queue().deliverPending();
    }

    QStringList progressOf(qint64 row) const
    {
        return window.eventsNamed(QStringLiteral("EntryUpdateProgress|") + QString::number(row));
    }
};

TEST_F(Scheduler, AnEmptyListOnlyReportsTheRun)
{
    run();
    EXPECT_EQ(window.events, (QStringList{QStringLiteral("VerifierHandlerRunning|1"),
                                          QStringLiteral("VerifierActivateTimeout|0"),
                                          QStringLiteral("UpdateEntryNum|0"), QStringLiteral("VerifierHandlerRunning|0")}));
    EXPECT_EQ(slotQueries, 0);
    EXPECT_FALSE(window.VerifierRunning);
}

TEST_F(Scheduler, AReadyRowIsHandedToTheFirstFreeSlot)
{
    ready(QStringLiteral("a@one.test"));
    run();
    EXPECT_EQ(window.events,
              (QStringList{QStringLiteral("VerifierHandlerRunning|1"), QStringLiteral("VerifierLock|1"),
                           QStringLiteral("EntryUpdateProgress|0|Connecting..."), QStringLiteral("VerifierSetRetries|1|1"),
                           QStringLiteral("EntrySetRetries|0|1"), QStringLiteral("VerifierInit|1|0"),
                           QStringLiteral("EntrySelect|0"), QStringLiteral("VerifierActivateTimeout|1"),
                           QStringLiteral("UpdateEntryNum|1"), QStringLiteral("VerifierHandlerRunning|0")}));
    window.slot(1).queue().deliverPending(); // the slot's own records
    EXPECT_EQ(window.rows[0][13], QStringLiteral("[Locked]"));
    EXPECT_TRUE(window.slot(1).isLocked);
}

// Rows already under way or finished are passed over in the same run,
// instead of costing one pacing tick each.
TEST_F(Scheduler, OneRunPassesOverEveryRowUnderWayOrFinished)
{
    for (int i = 0; i < 5; ++i)
        ready(QStringLiteral("r%1@one.test").arg(i));
    window.rows[0][5] = QStringLiteral("Valid");
    window.rows[0][15] = QStringLiteral("2");
    window.rows[1][5] = QStringLiteral("Connecting...");
    window.rows[2][13] = QStringLiteral("[Locked]");
    window.rows[3][5] = QStringLiteral("Retry [1]");
    run();
    EXPECT_TRUE(window.events.contains(QStringLiteral("VerifierInit|1|4")));
    EXPECT_EQ(handler.Last, 5);
    EXPECT_EQ(window.rows[0][5], QStringLiteral("Valid"));
}

TEST_F(Scheduler, ARowNotReadyEndsTheRunWithoutASweep)
{
    window.addRow(QStringLiteral("a@one.test"), QStringLiteral("mx.test"), false);
    window.addRow(QStringLiteral("b@one.test"), QString());
    window.slot(1).isDone = true;
    run();
    EXPECT_EQ(handler.Last, 0);
    EXPECT_EQ(slotQueries, 0);
    EXPECT_TRUE(window.eventsNamed(QStringLiteral("VerifierClose")).isEmpty());

    window.rows[0][10] = QStringLiteral("DONE"); // letter case does not matter
    window.rows[0][12].clear();                  // but the exchangers must be known
    run();
    EXPECT_TRUE(window.eventsNamed(QStringLiteral("VerifierInit")).isEmpty());
}

TEST_F(Scheduler, TheSweepPollsConnectedSlotsAndClosesFinishedOnes)
{
    ready(QStringLiteral("a@one.test"));
    for (int k = 1; k <= 3; ++k)
        window.slot(k).isLocked = true;
    window.connectedOverride[2] = true;
    window.slot(3).isDone = true;
    run();
    const QStringList events = window.events;
    EXPECT_TRUE(events.contains(QStringLiteral("VerifierPoll|2")));
    EXPECT_TRUE(events.contains(QStringLiteral("VerifierClose|3")));
    EXPECT_FALSE(events.contains(QStringLiteral("VerifierClose|1")));
    // Every slot read as locked: no batch, the row waits.
    EXPECT_TRUE(window.eventsNamed(QStringLiteral("VerifierInit")).isEmpty());
    EXPECT_EQ(handler.Last, 0);
    // The close freed slot 3, so the next run takes it.
    run();
    EXPECT_TRUE(window.events.contains(QStringLiteral("VerifierInit|3|0")));
}

// The slots of a run are the ones it started with: a connection count
// changed in the preferences meanwhile neither strands a busy slot nor hands
// out one the run does not have.
TEST_F(Scheduler, TheRunKeepsItsSlotsWhateverTheSettingSays)
{
    ready(QStringLiteral("a@one.test"));
    handler.Slots = 3;
    prefs.Prefs_MaxConnections = 1;
    window.slot(1).isLocked = true;
    window.slot(2).isLocked = true;
    window.slot(3).isDone = true;
    run();
    EXPECT_TRUE(window.events.contains(QStringLiteral("VerifierClose|3")));
    run();
    EXPECT_TRUE(window.events.contains(QStringLiteral("VerifierInit|3|0")));

    ready(QStringLiteral("b@two.test"));
    window.slot(2).isLocked = false;
    handler.Slots = 1;
    prefs.Prefs_MaxConnections = 3;
    window.events.clear();
    run();
    EXPECT_TRUE(window.eventsNamed(QStringLiteral("VerifierInit")).isEmpty());
}

TEST_F(Scheduler, ABatchMarksItsFollowingRowsUpToTheGroupSize)
{
    prefs.Prefs_Group = 5;
    for (int i = 0; i < 4; ++i) {
        ready(QStringLiteral("r%1@zero.test").arg(i));
        window.rows[i][5] = QStringLiteral("Valid");
        window.rows[i][15] = QStringLiteral("2");
    }
    for (int i = 4; i < 10; ++i)
        ready(QStringLiteral("r%1@one.test").arg(i));
    run();
    EXPECT_TRUE(window.events.contains(QStringLiteral("VerifierInit|1|4")));
    for (int row = 5; row <= 8; ++row)
        EXPECT_EQ(progressOf(row), (QStringList{QStringLiteral("EntryUpdateProgress|%1|Connecting...").arg(row)}));
    EXPECT_TRUE(progressOf(9).isEmpty());
    EXPECT_EQ(handler.Last, 8);
    // Only the taken row counts an attempt.
    EXPECT_EQ(window.eventsNamed(QStringLiteral("EntrySetRetries")), (QStringList{QStringLiteral("EntrySetRetries|4|1")}));

    run(); // passes over row 8 and takes row 9 on the next free slot
    EXPECT_TRUE(window.events.contains(QStringLiteral("VerifierInit|2|9")));
    EXPECT_EQ(handler.Last, 10);
}

TEST_F(Scheduler, ABatchStopsAtAnotherDomain)
{
    ready(QStringLiteral("a@one.test"));
    ready(QStringLiteral("b@ONE.test")); // domains compare without letter case
    ready(QStringLiteral("c@two.test"));
    run();
    EXPECT_EQ(progressOf(1), (QStringList{QStringLiteral("EntryUpdateProgress|1|Connecting...")}));
    EXPECT_TRUE(progressOf(2).isEmpty());
    EXPECT_EQ(handler.Last, 2);
}

// Marking a batch never overwrites a row that already has its result: the
// marks stop there, as the connection will.
TEST_F(Scheduler, MarkingStopsAtARowWithAResult)
{
    for (int i = 0; i < 4; ++i)
        ready(QStringLiteral("r%1@one.test").arg(i));
    window.rows[2][5] = QStringLiteral("Bad");
    window.rows[2][15] = QStringLiteral("-2");
    run();
    EXPECT_EQ(progressOf(1).size(), 1);
    EXPECT_TRUE(progressOf(2).isEmpty());
    EXPECT_TRUE(progressOf(3).isEmpty());
    EXPECT_EQ(window.rows[2][5], QStringLiteral("Bad"));
    EXPECT_EQ(handler.Last, 2);
}

// A run starts only once the previous run's records are applied, so two
// runs in a row never hand out the same slot or the same row.
TEST_F(Scheduler, BackToBackRunsNeverHandOutASlotOrARowTwice)
{
    ready(QStringLiteral("a@one.test"));
    ready(QStringLiteral("b@two.test"));
    window.rows[1][8] = QStringLiteral("1"); // tried once before
    handler.Run();
    handler.Run();
    handler.queue().deliverPending();
    EXPECT_EQ(window.eventsNamed(QStringLiteral("VerifierInit")),
              (QStringList{QStringLiteral("VerifierInit|1|0"), QStringLiteral("VerifierInit|2|1")}));
    EXPECT_TRUE(window.events.contains(QStringLiteral("VerifierSetRetries|2|2")));
    EXPECT_TRUE(window.events.contains(QStringLiteral("EntrySetRetries|1|2")));
}

TEST_F(Scheduler, RecordsReachTheWindowByTheFlushAfterTheRun)
{
    ready(QStringLiteral("a@one.test"));
    handler.Run();
    EXPECT_TRUE(window.events.isEmpty());
    ASSERT_TRUE(spinUntil([&] { return handler.queue().pendingCount() == 0; }));
    EXPECT_EQ(window.events.value(window.events.size() - 1), QStringLiteral("VerifierHandlerRunning|0"));
}

TEST_F(Scheduler, AFailedRunIsLoggedAndLeavesTheRunningFlagSet)
{
    const QString logs = QDir::tempPath() + QStringLiteral("/scheduler-logs");
    QDir().mkpath(logs);
    setErrorLogFolder(logs);
    window.VerifierInterface.EntryGetListCount = []() -> qint64 { throw NilObjectException(); };
    run();
    setErrorLogFolder(QString());

    EXPECT_EQ(window.events, (QStringList{QStringLiteral("VerifierHandlerRunning|1")}));
    EXPECT_TRUE(window.VerifierRunning);
    EXPECT_FALSE(handler.isRunning());
    QFile log(logs + u'/' + errorLogFileName(QDate::currentDate()));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(log.readAll())
                    .contains(QStringLiteral("[cVerifierHandler] Run (event) - Nil Object Exception")));
}

// ---- A whole list run -------------------------------------------------------------------

class ListRun : public SmtpTest {
protected:
    void SetUp() override
    {
        SmtpTest::SetUp();
        prefs.Prefs_VerifierTimeOut = 2000;
    }
};

// Batches of Prefs_Group rows go over one connection each, and at most
// Prefs_MaxConnections dialogues run at once.
TEST_F(ListRun, BatchesOfTheGroupSizeOnAtMostMaxConnectionsAtOnce)
{
    prefs.Prefs_MaxConnections = 3;
    prefs.Prefs_Group = 2;
    FakeSmtpServer server;
    START_SERVER(server, 0);
    // Each batch lasts long enough for the scheduler's ticks to hand out
    // the next ones meanwhile, also on a busy machine.
    server.lineDelayMs = 80;
    FakeWindow window(3);
    cVerifierHandler handler(&window.VerifierInterface);
    for (int d = 0; d < 4; ++d) {
        for (int i = 0; i < 3; ++i)
            window.addRow(QStringLiteral("u%1@d%2.test").arg(i).arg(d), server.host);
    }
    server.rcptReplies[QStringLiteral("u1@d2.test")] = "550 5.1.1 User unknown\r\n";

    window.startPacing(handler, 20);
    ASSERT_TRUE(spinUntil([&] { return window.everyRowFinal(); }, 60000));
    window.stopPacing();

    for (std::size_t row = 0; row < window.rows.size(); ++row)
        EXPECT_EQ(window.rows[row][15], row == 7 ? QStringLiteral("-2") : QStringLiteral("2")) << row;
    EXPECT_EQ(server.maxActiveSessions, 3);
    // 4 domains of 3 rows in groups of 2: 8 connections, each for 1 or 2 rows of one domain.
    EXPECT_EQ(server.connections, 8);
    for (const QStringList &commands : server.byConnection) {
        std::set<QString> domains;
        int rcpt = 0;
        for (const QString &c : commands) {
            if (c.startsWith(QLatin1String("RCPT"))) {
                ++rcpt;
                domains.insert(c.section(u'@', 1));
            }
        }
        EXPECT_TRUE(rcpt == 1 || rcpt == 2);
        EXPECT_EQ(domains.size(), 1u);
    }
    std::set<QString> slotsUsed;
    for (const QString &e : window.eventsNamed(QStringLiteral("VerifierInit")))
        slotsUsed.insert(e.section(u'|', 1, 1));
    EXPECT_EQ(slotsUsed, (std::set<QString>{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
}

// ---- The bridge -------------------------------------------------------------------------

TEST(Bridge, QueriesWithoutAnAnswererGiveNothing)
{
    cVerifierInterface bridge;
    EXPECT_EQ(bridge.SendEntryGetListCount(), 0);
    EXPECT_EQ(bridge.SendEntryGetRetries(3), 0);
    EXPECT_EQ(bridge.SendEntryGetDomain(3), QString());
    EXPECT_EQ(bridge.SendEntryGetCellValueStr(-1, 5), QString());
    EXPECT_FALSE(bridge.SendEntryIsVerified(0));
    EXPECT_FALSE(bridge.SendVerifierIsNil(1));
    EXPECT_FALSE(bridge.SendVerifierIsLocked(1));
}

TEST(Bridge, QueriesAreAnsweredAtOnceAndNotificationsRaiseTheirSignal)
{
    cVerifierInterface bridge;
    bridge.VerifierIsNil = [](qint64 slot) { return slot == 2; };
    EXPECT_TRUE(bridge.SendVerifierIsNil(2));
    EXPECT_FALSE(bridge.SendVerifierIsNil(1));
    QStringList got;
    QObject::connect(&bridge, &cVerifierInterface::VerifyResult, &bridge,
                     [&](qint64 row, const QString &text, qint64 code, const QString &response) {
                         got << QString::number(row) << text << QString::number(code) << response;
                     });
    bridge.SendVerifyResult(-1, QStringLiteral("t\tx"), 500, QStringLiteral("250 a\r\n250 b"));
    EXPECT_EQ(got, (QStringList{QStringLiteral("-1"), QStringLiteral("t\tx"), QStringLiteral("500"),
                                QStringLiteral("250 a\r\n250 b")}));
}

} // namespace
