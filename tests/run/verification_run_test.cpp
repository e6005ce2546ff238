// The run without a window: its connection and lookup slots as the
// schedulers ask about them, the addresses it has counted, its delivery
// and reset limits, the shares of its work and its DNS servers in turn.

#include "run/verification_run.h"

#include "app/core/failures.h"
#include "app/prefs/text_table.h"
#include "lookup/lookup_slot.h"
#include "smtp/verifier.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

TEST(VerificationRunTest, SlotQueriesTreatMissingSlotsAsEmpty)
{
    VerificationRun run;
    run.MailVerifier.resize(3);
    run.MailVerifier[1] = std::make_unique<cVerifier>();
    EXPECT_FALSE(run.VerifierInterface_VerifierIsNil(1));
    EXPECT_FALSE(run.VerifierInterface_VerifierIsLocked(1));
    run.VerifierInterface_VerifierLock(1);
    EXPECT_TRUE(run.VerifierInterface_VerifierIsLocked(1));
    run.VerifierInterface_VerifierSetRetries(1, 4);
    EXPECT_EQ(run.MailVerifier[1]->Retries, 4);
    // An empty slot, and one past the array (connections raised during
    // a run), read as done, locked and not connected.
    for (qint64 slot : {2, 7}) {
        EXPECT_TRUE(run.VerifierInterface_VerifierIsNil(slot));
        EXPECT_TRUE(run.VerifierInterface_VerifierIsDone(slot));
        EXPECT_TRUE(run.VerifierInterface_VerifierIsLocked(slot));
        EXPECT_FALSE(run.VerifierInterface_VerifierIsConnected(slot));
        run.VerifierInterface_VerifierClose(slot);
    }
    run.VerifierInterface_VerifierClose(1);
    EXPECT_TRUE(run.MailVerifier[1]->isDone);
    EXPECT_FALSE(run.MailVerifier[1]->isLocked);
    // Lookup slots past the array read as busy and empty.
    EXPECT_TRUE(run.LookupInterface_LookupisRunning(7));
    EXPECT_TRUE(run.LookupInterface_LookupIsNil(7));
}

TEST(VerificationRunTest, EachAddressIsCountedOncePerRun)
{
    VerificationRun run;
    EXPECT_FALSE(run.Entry_Verified(QStringLiteral("ann@example.com")));
    EXPECT_TRUE(run.Entry_Verified(QStringLiteral("ann@example.com")));
    EXPECT_TRUE(run.Entry_Verified(QStringLiteral("ANN@example.com")));
    EXPECT_FALSE(run.Entry_Verified(QString()));
    EXPECT_TRUE(run.Entry_Verified(QString()));
    run.Address_Checked.clear(); // the start of the next run
    EXPECT_FALSE(run.Entry_Verified(QStringLiteral("ann@example.com")));
}

namespace {

// Turns of the event loop until the condition holds (at most five seconds).
bool turnUntil(const std::function<bool()> &condition)
{
    const QDeadlineTimer deadline(5000);
    while (!condition() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return condition();
}

} // namespace

TEST(VerificationRunTest, LimitsStayWithinTheirBounds)
{
    VerificationRun run;
    EXPECT_EQ(run.deliveryBudgetMs(), 20);
    EXPECT_EQ(run.deliveryLimit(), 0);
    EXPECT_EQ(run.reset.budgetMs, 20);
    EXPECT_EQ(run.reset.rowLimit, 0);
    struct Case {
        int budgetMs;
        int records;
        int keptBudgetMs;
        int keptRecords;
    };
    for (const Case &c : {Case{60000, 7, 60000, 7}, Case{0, -3, 1, 0}, Case{-5, 0, 1, 0}, Case{1, 1, 1, 1}}) {
        run.setDeliveryLimits(c.budgetMs, c.records);
        EXPECT_EQ(run.deliveryBudgetMs(), c.keptBudgetMs) << c.budgetMs;
        EXPECT_EQ(run.deliveryLimit(), c.keptRecords) << c.records;
        run.setResetLimits(c.budgetMs, c.records);
        EXPECT_EQ(run.reset.budgetMs, c.keptBudgetMs) << c.budgetMs;
        EXPECT_EQ(run.reset.rowLimit, c.keptRecords) << c.records;
    }
}

TEST(VerificationRunTest, AShareComesAtTheNextTurnOnItsOwnTimer)
{
    using Share = VerificationRun::Share;
    int counted = 0;
    int marked = 0;
    VerificationRun run;
    run.stopShare(Share::EndCount); // none made yet: nothing to stop
    EXPECT_FALSE(run.shareWaiting(Share::EndCount));
    run.startShareNextTurn(Share::EndCount, [&] { ++counted; });
    EXPECT_EQ(counted, 0); // not at once
    EXPECT_TRUE(run.shareWaiting(Share::EndCount));
    EXPECT_FALSE(run.shareWaiting(Share::Cancel));
    ASSERT_TRUE(turnUntil([&] { return counted == 1; }));
    EXPECT_FALSE(run.shareWaiting(Share::EndCount));
    // The timer keeps the work it was made with.
    run.startShareNextTurn(Share::EndCount, [&] { counted += 100; });
    ASSERT_TRUE(turnUntil([&] { return counted == 2; }));
    // A stopped share does not come; another share still does.
    run.startShareNextTurn(Share::EndCount, [&] { ++counted; });
    run.stopShare(Share::EndCount);
    EXPECT_FALSE(run.shareWaiting(Share::EndCount));
    run.startShareNextTurn(Share::Cancel, [&] { ++marked; });
    ASSERT_TRUE(turnUntil([&] { return marked == 1; }));
    EXPECT_EQ(counted, 2);
}

TEST(VerificationRunTest, DnsRotationTakesTheEnabledServersInTurn)
{
    VerificationRun run;
    const QString fallback = QStringLiteral("9.9.9.9");
    EXPECT_EQ(run.LookupInterface_LookupGetNextDNSAddress(TextTable(0, 2), fallback), fallback);
    EXPECT_EQ(run.DNSServerIndex, 1);
    TextTable servers(0, 2);
    servers.appendRow({QStringLiteral("10.0.0.1"), QStringLiteral("1")});
    servers.appendRow({QStringLiteral("10.0.0.9"), QStringLiteral("0")});
    servers.appendRow({QStringLiteral(" 10.0.0.2 "), QStringLiteral("1")});
    servers.appendRow({QStringLiteral("dns.test"), QStringLiteral("1")});
    servers.appendRow({QStringLiteral("10.0.0.3"), QStringLiteral("yes")});
    QStringList answers;
    for (int i = 0; i < 5; ++i)
        answers << run.LookupInterface_LookupGetNextDNSAddress(servers, fallback);
    // The row with a host name gives the default server; the search that
    // then finds no enabled row up to the end gives it too and sends the
    // rotation back to the first row.
    EXPECT_EQ(answers, QStringList({"10.0.0.1", "10.0.0.2", "9.9.9.9", "9.9.9.9", "10.0.0.1"}));
    EXPECT_EQ(run.DNSServerIndex, 2);
}
