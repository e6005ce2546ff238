// A list run's MX lookups from end to end: the scheduler's passes on the
// pacing timer's ticks, real slots on their threads, and both lookup methods
// (the real `dig` and the resolver kit) against a loopback DNS server.

#include "qstring_printer.h"

#include "lookup/lookup_texts.h"

#include "fake_lookup_window.h"
#include "lookup_test_support.h"
#include "support/dnsmasq_fixture.h"

#include <QElapsedTimer>
#include <QHash>
#include <QRegularExpression>

#include <iostream>

#include <gtest/gtest.h>

namespace {

using lookuptest::FakeLookupWindow;
using lookuptest::TestSettings;
using Cell = FakeLookupWindow::Cell;

struct Expected {
    qint64 code;
    QString text;
};

// Rows per domain: a run of many rows per domain, as a real list has.
const std::pair<const char *, int> kDomains[] = {
    {"a.test", 120},   {"aonly.test", 60}, {"alias.test", 10},   {"bad;name.test", 2},
    {"d.test", 80},    {"nx.test", 40},    {"sub.b.test", 40},   {"t.test", 20},
};

QStringList addresses()
{
    QStringList out;
    for (const auto &[domain, count] : kDomains) {
        for (int i = 0; i < count; ++i)
            out << QStringLiteral("user%1@").arg(i) + QString::fromLatin1(domain);
    }
    out << QStringLiteral("ruled@r.test");
    // Shuffled; the window sorts by domain.
    std::reverse(out.begin(), out.end());
    return out;
}

QString kitStatusText(const QString &detail)
{
    return lookuptexts::errorText(detail);
}

class LookupRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        START_DNSMASQ_OR_SKIP(m_server, (QStringList{
                                             QStringLiteral("--mx-host=a.test,mx1.a.test,10"),
                                             QStringLiteral("--mx-host=a.test,mx2.a.test,5"),
                                             QStringLiteral("--mx-host=d.test,127.0.0.10,10"),
                                             QStringLiteral("--mx-host=b.test,mx.b.test,1"),
                                             QStringLiteral("--cname=alias.test,a.test"),
                                             QStringLiteral("--host-record=aonly.test,127.0.0.7"),
                                             QStringLiteral("--txt-record=t.test,text"),
                                         }));
    }

    // Runs the list with the lookup method and checks every row against the
    // outcome expected for its domain.
    void runAndCheck(FakeLookupWindow &w, const QHash<QString, Expected> &expected)
    {
        w.startRun(3);
        QElapsedTimer clock;
        clock.start();
        ASSERT_TRUE(w.runUntilDone(kTickMs, 60000));
        const qint64 elapsed = clock.elapsed();

        for (const QStringList &row : w.Queue) {
            SCOPED_TRACE(row[Cell::kAddress].toStdString());
            EXPECT_EQ(row[Cell::kDone], QStringLiteral("Done"));
            if (row[Cell::kDomain] == QStringLiteral("r.test")) {
                EXPECT_EQ(row[Cell::kDetail], QStringLiteral("rule"));
                continue;
            }
            const Expected e = expected.value(row[Cell::kDomain]);
            EXPECT_EQ(row[Cell::kDetail], e.text);
            EXPECT_EQ(row[Cell::kExchangers], e.code == kLookupResultFound ? e.text : QString());
            EXPECT_EQ(row[Cell::kCode], e.code == kLookupResultFound ? QString() : QStringLiteral("3"));
        }

        // The scheduler's log lines: one per lookup started, on channel 0;
        // every domain looked up, the ruled address never.
        static const QRegularExpression lookupLine(QStringLiteral("^0\\|> MX Lookup <([^>]*)>\\r$"));
        QSet<QString> lookedUp;
        int lookupLines = 0;
        for (const QString &line : w.log) {
            if (line.startsWith(QStringLiteral("0|> MX Lookup"))) {
                const QRegularExpressionMatch m = lookupLine.match(line);
                ASSERT_TRUE(m.hasMatch()) << line.toStdString();
                lookedUp << reDevuvod::Internet_GetDomainNameFromEmailAddress(m.captured(1), true);
                ++lookupLines;
            }
        }
        EXPECT_EQ(lookupLines, w.lookupsStarted);
        EXPECT_EQ(lookedUp.size(), std::size(kDomains));
        EXPECT_FALSE(lookedUp.contains(QStringLiteral("r.test")));
        EXPECT_GE(w.finishes, 1);
        EXPECT_FALSE(w.LookupRunning);

        // The walk: a domain costs at most two lookups and two passes that
        // move on, whatever its number of rows (a walk of one row per pass
        // would need a pass per row); every other pass found all slots busy
        // with lookups, or every row handed out and waited for results.
        const int domains = int(std::size(kDomains)) + 1;
        EXPECT_LE(w.lookupsStarted, 2 * int(std::size(kDomains)));
        EXPECT_LE(w.productivePasses, 2 * domains + 2);
        EXPECT_EQ(w.idleWithFreeSlot, 0);
        std::cout << "rows " << w.Queue.size() << ", passes " << w.passes << " (" << w.productivePasses
                  << " moving on), lookups " << w.lookupsStarted << ", " << elapsed << " ms\n";
    }

    static constexpr int kTickMs = 20;
    testenv::DnsmasqServer m_server;
};

TEST_F(LookupRun, EveryRowGetsItsDomainsExchangersThroughDig)
{
    TestSettings settings(0, 3, 1);
    FakeLookupWindow w(addresses());
    w.ruledAddresses = {QStringLiteral("ruled@r.test")};
    w.dnsServers = {m_server.address()};
    const QString noAddress = lookuptexts::exitCodeErrorText(0);
    const QHash<QString, Expected> expected{
        {"a.test", {kLookupResultFound, "mx2.a.test,mx1.a.test"}},
        {"aonly.test", {kLookupResultFound, "127.0.0.7"}},
        {"alias.test", {kLookupResultFailed, lookuptexts::mxRecordEmptyText()}},
        {"bad;name.test", {kLookupResultFailed, lookuptexts::badAddressText("bad;name.test")}},
        {"d.test", {kLookupResultFound, "127.0.0.10"}},
        {"nx.test", {kLookupResultFailed, noAddress}},
        {"sub.b.test", {kLookupResultFound, "mx.b.test"}},
        {"t.test", {kLookupResultFailed, noAddress}},
    };
    runAndCheck(w, expected);
    // The raw reply is dig's whole output (of the address query after an
    // MX reply without answer section).
    for (qint64 row = 0; row < w.Queue.size(); ++row) {
        const QString domain = w.Queue[row][Cell::kDomain];
        if (domain == QStringLiteral("a.test"))
            EXPECT_TRUE(w.rawReplies.value(row).contains(QStringLiteral("\tMX\t5 mx2.a.test.")));
        else if (domain == QStringLiteral("aonly.test"))
            EXPECT_EQ(w.rawReplies.value(row), QStringLiteral("127.0.0.7\n"));
    }
}

TEST_F(LookupRun, EveryRowGetsItsDomainsExchangersThroughTheKit)
{
    TestSettings settings(1, 3, 1);
    FakeLookupWindow w(addresses());
    w.ruledAddresses = {QStringLiteral("ruled@r.test")};
    // The kit of the slots asks the loopback server instead of the system's.
    const auto kit = std::make_shared<platform::ResolverDnsKit>(platform::ResolverSettings{m_server.address()});
    w.prepareSlot = [kit](cLookUp &slot) { slot.setDnsKit(kit); };
    const QString noMx = lookuptexts::errorText(kErrors::kError_ImpossibleToExtractInfoFromMXRecord());
    const QHash<QString, Expected> expected{
        {"a.test", {kLookupResultFound, "mx2.a.test,mx1.a.test"}},
        {"aonly.test", {kLookupResultFailed, noMx}},
        // The kit takes every MX answer, also those of the CNAME's target.
        {"alias.test", {kLookupResultFound, "mx2.a.test,mx1.a.test"}},
        {"bad;name.test",
         {kLookupResultFailed,
          kitStatusText(kErrors::kError_ImpossibleToVerifyAddress() + QStringLiteral(" (#2 Malformed Query)"))}},
        {"d.test", {kLookupResultFound, "127.0.0.10"}},
        {"nx.test", {kLookupResultFailed, noMx}},
        {"sub.b.test", {kLookupResultFound, "mx.b.test"}},
        {"t.test", {kLookupResultFailed, noMx}},
    };
    runAndCheck(w, expected);
    for (const QString &raw : std::as_const(w.rawReplies))
        EXPECT_TRUE(raw.isEmpty());
    EXPECT_EQ(w.rawReplies.size(), w.Queue.size() - 1); // all rows but the ruled one
}

} // namespace
