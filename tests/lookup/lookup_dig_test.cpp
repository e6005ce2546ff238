// The MX lookup through `dig`: the decisions on a stand-in program, the
// argument lists, the domains that never reach a process, the time-out, and
// the real tool against a loopback DNS server.

#include "qstring_printer.h"

#include "lookup/lookup_slot.h"
#include "lookup/lookup_texts.h"

#include "dig_output_samples.h"
#include "lookup_test_support.h"
#include "support/dnsmasq_fixture.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <thread>

namespace {

using lookuptest::FakeDig;
using lookuptexts::exitCodeErrorText;
using lookuptest::kOutlastsTheTest;

cLookUp::DigSetup setupFor(const FakeDig &dig, const QString &server = QStringLiteral("127.0.0.1"))
{
    cLookUp::DigSetup setup;
    setup.program = dig.program();
    setup.server = server;
    setup.timeoutMs = 3000;
    return setup;
}

TEST(LookupNS, DecidesOnStatusExitCodeAndAnswerSection)
{
    QString servfail = digsample::kTwoMx;
    servfail.replace(QStringLiteral("status: NOERROR"), QStringLiteral("status: SERVFAIL"));
    QString noerrorWithoutAnswer = digsample::kNxDomain;
    noerrorWithoutAnswer.replace(QStringLiteral("NXDOMAIN"), QStringLiteral("NOERROR"));
    const QString rejectedThenAccepted = digsample::withAnswers(
        QStringLiteral("a.test.\t0\tIN\tMX\t0 .\na.test.\t0\tIN\tMX\t10 mx1.a.test.\n"));

    struct Case {
        const char *what;
        QString domain;
        QString mxOut;
        int mxRc;
        QString aOut;
        int aRc;
        QString result;
        bool rawIsA; // the raw reply is the address query's output
        int calls;
    };
    const Case cases[] = {
        // Preference 5 is preferred to 10: numeric order, not text order.
        {"two MX records", "a.test", digsample::kTwoMx, 0, "", 0, "mx2.a.test,mx1.a.test", false, 1},
        {"SERVFAIL with answers", "a.test", servfail, 0, "", 0, "[SERVFAIL]", false, 1},
        {"NXDOMAIN, address query prints nothing", "nx.test", digsample::kNxDomain, 0, "", 0, exitCodeErrorText(0),
         true, 2},
        {"NXDOMAIN, address query gives an address", "nx.test", digsample::kNxDomain, 0, "127.0.0.7\n", 0,
         "127.0.0.7", true, 2},
        {"NOERROR without answer section", "nx.test", noerrorWithoutAnswer, 0, "a.test.\n127.0.0.8\n", 0,
         "a.test,127.0.0.8", true, 2},
        {"address query prints only a comment", "nx.test", digsample::kNxDomain, 0,
         ";; connection timed out; no servers could be reached\n", 0, exitCodeErrorText(0), true, 2},
        {"address query fails", "nx.test", digsample::kNxDomain, 0, "1.2.3.4\n", 9, exitCodeErrorText(9), true, 2},
        {"no status, non-zero exit code", "x.test", digsample::kNoServer, 9, "", 0, "[]", false, 1},
        {"NOERROR, non-zero exit code", "a.test", digsample::kTwoMx, 1, "", 0, exitCodeErrorText(1), false, 1},
        {"NXDOMAIN, non-zero exit code", "nx.test", digsample::kNxDomain, 1, "", 0, "[NXDOMAIN]", false, 1},
        // Neither the bad-address text nor an error text passes for a host.
        {"CNAME only", "alias.test", digsample::kCname, 0, "", 0, "", false, 1},
        {"rejected record before an accepted one", "a.test", rejectedThenAccepted, 0, "", 0, "mx1.a.test", false, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        FakeDig dig;
        dig.setMx(c.mxOut, c.mxRc);
        dig.setA(c.aOut, c.aRc);
        QString result = QStringLiteral("held before");
        const QString raw = cLookUp::Lookup_NS(result, c.domain, setupFor(dig));
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(raw, c.rawIsA ? c.aOut : c.mxOut);
        EXPECT_EQ(dig.calls().size(), c.calls);
    }
}

TEST(LookupNS, RunsDigWithAnArgumentListInTheServerOrPlainForm)
{
    FakeDig dig;
    dig.setMx(digsample::kNxDomain, 0);
    QString result;
    cLookUp::Lookup_NS(result, QStringLiteral("d.test"), setupFor(dig, QStringLiteral(" 127.0.0.53 ")));
    ASSERT_EQ(dig.calls().size(), 2);
    EXPECT_EQ(dig.calls()[0], (QStringList{"@127.0.0.53", "d.test", "mx"}));
    EXPECT_EQ(dig.calls()[1], (QStringList{"@127.0.0.53", "d.test", "a", "+short"}));

    // No server, or one that is no dotted IPv4 address: the plain form.
    for (const QString &server : {QString(), QStringLiteral("a.b.c.d"), QStringLiteral("1.2.3.4 -x")}) {
        dig.clearCalls();
        cLookUp::Lookup_NS(result, QStringLiteral("d.test"), setupFor(dig, server));
        ASSERT_EQ(dig.calls().size(), 2);
        EXPECT_EQ(dig.calls()[0], (QStringList{"d.test", "mx"}));
        EXPECT_EQ(dig.calls()[1], (QStringList{"d.test", "a", "+short"}));
    }

    // A name with a non-ASCII label goes to the tool in its ASCII form.
    dig.clearCalls();
    cLookUp::Lookup_NS(result, QStringLiteral("b\u00fccher.test"), setupFor(dig, QString()));
    ASSERT_FALSE(dig.calls().isEmpty());
    EXPECT_EQ(dig.calls()[0], (QStringList{"xn--bcher-kva.test", "mx"}));
}

TEST(LookupNS, DomainsThatAreNoHostNamesNeverReachAProcess)
{
    FakeDig dig;
    dig.setMx(digsample::kTwoMx, 0);
    const QString domains[] = {
        QString(),
        QStringLiteral("   "),
        QStringLiteral("localhost"),
        QStringLiteral("a.test;touch x"),
        QStringLiteral("a.test && id"),
        QStringLiteral("$(id).test"),
        QStringLiteral("`id`.test"),
        QStringLiteral("a.test|cat"),
        QStringLiteral("a.test > /tmp/x"),
        QStringLiteral("-x.test"),
        QStringLiteral("-f.test"),
        QStringLiteral("a.test mx &"),
        QStringLiteral("a\tb.test"),
        QStringLiteral("a\nb.test"),
        QStringLiteral("a\rb.test"),
        QStringLiteral("a\x01.test"),
        QStringLiteral("a\\b.test"),
        QStringLiteral("'a'.test"),
        QStringLiteral("\"a\".test"),
        QStringLiteral("*.test"),
        QStringLiteral("a..test"),
    };
    for (const QString &domain : domains) {
        SCOPED_TRACE(domain.toStdString());
        QString result;
        const QString raw = cLookUp::Lookup_NS(result, domain, setupFor(dig));
        EXPECT_EQ(result, lookuptexts::badAddressText(domain));
        EXPECT_EQ(raw, result);
    }
    EXPECT_TRUE(dig.calls().isEmpty());
    EXPECT_EQ(lookuptexts::badAddressText(QStringLiteral("ab.test")),
              QStringLiteral("[Bad Address] No MX record found for [AB.TEST]."));
}

TEST(LookupNS, ACommandThatRunsIntoTheTimeOutIsKilled)
{
    FakeDig dig;
    dig.setMx(QString(), 0);
    dig.setMxSleep(kOutlastsTheTest);
    cLookUp::DigSetup setup = setupFor(dig);
    setup.timeoutMs = 300;
    QElapsedTimer clock;
    clock.start();
    QString result;
    cLookUp::Lookup_NS(result, QStringLiteral("a.test"), setup);
    // Back long before the stand-in would have ended by itself: it was killed.
    EXPECT_LT(clock.elapsed(), kOutlastsTheTest * 1000 / 2);
    // Killed without a status: a non-zero exit code and no status give "[]".
    EXPECT_EQ(result, QStringLiteral("[]"));
    // No address query after it. (On a busy machine the time-out may kill
    // the stand-in before it has written down its call.)
    EXPECT_LE(dig.calls().size(), 1);
    for (const QStringList &call : dig.calls())
        EXPECT_EQ(call, (QStringList{"@127.0.0.1", "a.test", "mx"}));
}

TEST(LookupNS, AStopRequestEndsTheCommandAtOnce)
{
    FakeDig dig;
    dig.setMxSleep(kOutlastsTheTest);
    std::atomic<bool> stop{false};
    cLookUp::DigSetup setup = setupFor(dig);
    // Neither the stand-in's sleep nor the time-out can end the call before
    // the stop does.
    setup.timeoutMs = kOutlastsTheTest * 1000;
    setup.stop = &stop;
    QElapsedTimer sinceStop;
    std::atomic<bool> started{false};
    std::atomic<bool> returned{false};
    std::thread stopper([&] {
        // The stop comes once the command runs, however long it takes to start.
        while (dig.calls().isEmpty() && !returned)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        started = !returned;
        sinceStop.start();
        stop = true;
    });
    QString result;
    cLookUp::Lookup_NS(result, QStringLiteral("a.test"), setup);
    returned = true;
    stopper.join();
    ASSERT_TRUE(started);
    EXPECT_LT(sinceStop.elapsed(), kOutlastsTheTest * 1000 / 2);
    EXPECT_EQ(result, QStringLiteral("[]"));
    EXPECT_EQ(dig.calls().size(), 1); // no address query after the stop
}

TEST(LookupNS, AMissingToolGivesTheEmptyStatusText)
{
    cLookUp::DigSetup setup;
    setup.program = QStringLiteral("/nonexistent/dig");
    QString result;
    cLookUp::Lookup_NS(result, QStringLiteral("a.test"), setup);
    EXPECT_EQ(result, QStringLiteral("[]"));
}

class LookupNSServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        START_DNSMASQ_OR_SKIP(m_server, (QStringList{
                                             QStringLiteral("--mx-host=a.test,mx1.a.test,10"),
                                             QStringLiteral("--mx-host=a.test,mx2.a.test,5"),
                                             QStringLiteral("--mx-host=d.test,127.0.0.10,10"),
                                             QStringLiteral("--cname=alias.test,a.test"),
                                             QStringLiteral("--host-record=aonly.test,127.0.0.7"),
                                         }));
    }
    QString lookup(const QString &domain, QString *raw = nullptr)
    {
        cLookUp::DigSetup setup;
        setup.server = m_server.address();
        QString result;
        const QString out = cLookUp::Lookup_NS(result, domain, setup);
        if (raw)
            *raw = out;
        return result;
    }
    testenv::DnsmasqServer m_server;
};

TEST_F(LookupNSServer, RealDigAgainstTheLoopbackServer)
{
    QString raw;
    EXPECT_EQ(lookup(QStringLiteral("a.test"), &raw), QStringLiteral("mx2.a.test,mx1.a.test"));
    EXPECT_TRUE(raw.contains(QStringLiteral(";; ANSWER SECTION:")));
    EXPECT_TRUE(raw.contains(QStringLiteral("\tMX\t10 mx1.a.test.")));
    // An exchanger named by an address, printed with a trailing dot.
    EXPECT_EQ(lookup(QStringLiteral("d.test")), QStringLiteral("127.0.0.10"));
    // No MX record: the address of the name.
    EXPECT_EQ(lookup(QStringLiteral("aonly.test"), &raw), QStringLiteral("127.0.0.7"));
    EXPECT_EQ(raw, QStringLiteral("127.0.0.7\n"));
    // NXDOMAIN: the address query prints nothing.
    EXPECT_EQ(lookup(QStringLiteral("nx.test"), &raw), exitCodeErrorText(0));
    EXPECT_TRUE(raw.isEmpty());
    EXPECT_EQ(lookup(QStringLiteral("alias.test")), QString());
}

TEST_F(LookupNSServer, RealDigWithNoServerListening)
{
    cLookUp::DigSetup setup;
    setup.server = m_server.deadAddress();
    QString result;
    const QString raw = cLookUp::Lookup_NS(result, QStringLiteral("a.test"), setup);
    EXPECT_EQ(result, QStringLiteral("[]"));
    EXPECT_TRUE(raw.contains(QStringLiteral("no servers could be reached")));
}

} // namespace
