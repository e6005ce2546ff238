// The lookup slot: its two tries, its report, its queue, its thread, and the
// lookup through the DNS kit (on a stand-in kit for every status).

#include "qstring_printer.h"

#include "lookup/lookup_interface.h"
#include "lookup/lookup_slot.h"
#include "lookup/lookup_texts.h"

#include "app/core/failures.h"
#include "dig_output_samples.h"
#include "lookup_test_support.h"
#include "texts/catalogue.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

using lookuptest::FakeDig;
using lookuptest::FakeKit;
using lookuptest::kOutlastsTheTest;
using lookuptest::LogCatcher;
using lookuptest::mxReply;
using lookuptest::replyWithStatus;
using lookuptest::spinUntil;
using lookuptest::TestSettings;
using platform::DnsReply;

// One LookupResult call as the slot sent it: the row, result text, result code, raw reply and
// failed flag.
struct Report {
    qint64 row;
    QString text;
    qint64 code;
    QString raw;
    bool failed;
};

// A bridge that records the slot's reports and answers the server rotation.
struct Bridge : cLookupInterface {
    // Each bridge records reports in arrival order and serves the DNS server rotation from
    // `servers`.
    Bridge()
    {
        handlers.LookupResult = [this](qint64 row, const QString &text, qint64 code, const QString &raw,
                                       bool failed) { reports.push_back({row, text, code, raw, failed}); };
        // Rotation by count: with two servers, the first ask gets index 0, the second index 1 and
        // the third index 0 again. An empty list answers an empty string, and serverAsked still
        // counts each ask.
        handlers.LookupGetNextDNSAddress = [this] {
            ++serverAsked;
            return servers.isEmpty() ? QString() : servers.at((serverAsked - 1) % servers.size());
        };
    }
    std::vector<Report> reports;
    QStringList servers;
    int serverAsked = 0;
};

// Runs one lookup on the slot and waits for its report (or its end).
void lookUp(cLookUp &slot, Bridge &bridge, qint64 row, const QString &domain)
{
    // The count taken before the lookup lets the wait below tell this lookup's report apart from
    // earlier ones.
    const size_t before = bridge.reports.size();
    slot.Init(1, &bridge, row, domain);
    slot.Run();
    // The thread ends before the report is delivered, since the report arrives through the event
    // loop, so spinning is still needed after wait. A lookup that reports nothing simply times out
    // here, and the caller's report checks decide the outcome.
    ASSERT_TRUE(slot.wait(30000));
    spinUntil([&] { return bridge.reports.size() > before; }, 30000);
}

// A kit whose answers are keyed by the queried name.
std::shared_ptr<FakeKit> kitWith(std::map<QString, FakeKit::Answer> answers)
{
    auto kit = std::make_shared<FakeKit>();
    kit->answers = std::move(answers);
    return kit;
}

// An answer that returns the same reply on every query.
FakeKit::Answer always(const DnsReply &reply)
{
    return [reply] { return std::optional<DnsReply>(reply); };
}

// The text a kit failure produces: the catalogue's verify-address error followed by a detail such
// as ' (#3 Timeout)'.
QString kitError(const QString &detail)
{
    return lookuptexts::errorText(kErrors::kError_ImpossibleToVerifyAddress() + detail);
}

TEST(LookupSlotKit, EveryStatusGivesItsErrorText)
{
    TestSettings settings(1);
    const std::pair<int, QString> cases[] = {
        {1, kitError(" (#1 Bad Handle)")},       {2, kitError(" (#2 Malformed Query)")},
        {3, kitError(" (#3 Timeout)")},          {4, kitError(" (#4 Send Failed)")},
        {5, kitError(" (#5 Receive Failed)")},   {6, kitError(" (#6 Connection Failed)")},
        {7, kitError(" (#7 Wrong Server)")},     {8, kitError(" (#8 Wrong XID)")},
        {9, kitError(" (#9 Wrong Question)")},
        // A status outside the table leaves the text as it was: empty.
        {12, lookuptexts::mxRecordEmptyText()},
    };
    for (const auto &[status, text] : cases) {
        SCOPED_TRACE(status);
        // A fresh bridge and slot for each status, so that no report or kept reply carries over
        // between cases.
        Bridge bridge;
        cLookUp slot;
        slot.setDnsKit(kitWith({{"a.test", always(replyWithStatus(status))}}));
        lookUp(slot, bridge, 4, QStringLiteral("a.test"));
        ASSERT_EQ(bridge.reports.size(), 1u);
        EXPECT_EQ(bridge.reports[0].row, 4);
        EXPECT_EQ(bridge.reports[0].text, text);
        EXPECT_EQ(bridge.reports[0].code, kLookupResultFailed);
        EXPECT_TRUE(bridge.reports[0].failed);
        // The kit path carries no raw reply, unlike dig.
        EXPECT_EQ(bridge.reports[0].raw, QString());
        EXPECT_FALSE(slot.isRunning());
    }
    // Pins the full text for status 3, so any change to the catalogue text shows up here.
    EXPECT_EQ(kitError(" (#3 Timeout)"),
              QStringLiteral("[Error] Impossible to verify this e-mail address. (#3 Timeout)"));
}

TEST(LookupSlotKit, ASecondTryOnTheLastTwoLabelsFindsTheExchangers)
{
    TestSettings settings(1);
    Bridge bridge;
    cLookUp slot;
    auto kit = kitWith({{"x.y.z", always(replyWithStatus(3))},
                        {"y.z", always(mxReply({{10, "b.test"}, {5, "a.test"}, {20, "c.test"}}))}});
    slot.setDnsKit(kit);
    lookUp(slot, bridge, 0, QStringLiteral("x.y.z"));
    EXPECT_EQ(kit->asked(), (QStringList{"x.y.z", "y.z"}));
    // The kit is queried for MX records in the Internet class.
    EXPECT_EQ(kit->lastType, platform::kDnsTypeMX);
    EXPECT_EQ(kit->lastClass, platform::kDnsClassInternet);
    ASSERT_EQ(bridge.reports.size(), 1u);
    // The preferred exchanger (lowest preference) first.
    EXPECT_EQ(bridge.reports[0].text, QStringLiteral("a.test,b.test,c.test"));
    EXPECT_EQ(bridge.reports[0].code, kLookupResultFound);
    EXPECT_FALSE(bridge.reports[0].failed);
}

TEST(LookupSlotKit, AFirstTryWithExchangersIsReportedAtOnce)
{
    TestSettings settings(1);
    Bridge bridge;
    cLookUp slot;
    auto kit = kitWith({{"mail.a.test", always(mxReply({{0, "a"}}))}});
    slot.setDnsKit(kit);
    lookUp(slot, bridge, 2, QStringLiteral("mail.a.test"));
    EXPECT_EQ(kit->asked(), QStringList{"mail.a.test"});
    ASSERT_EQ(bridge.reports.size(), 1u);
    EXPECT_EQ(bridge.reports[0].text, QStringLiteral("a"));
    EXPECT_EQ(bridge.reports[0].code, kLookupResultFound);
}

TEST(LookupSlotKit, AnErrorTextNeverPassesForAHostList)
{
    TestSettings settings(1);
    struct Case {
        const char *what;
        DnsReply second;
        QString text;
        qint64 code;
    };
    const Case cases[] = {
        // The first try's error text is still held when the second finds no
        // MX record: it must not be turned into a host list.
        {"second try without MX record", mxReply({{0, QString()}}), lookuptexts::mxRecordEmptyText(),
         kLookupResultFailed},
        {"second try without answers", replyWithStatus(0),
         lookuptexts::errorText(kErrors::kError_ImpossibleToExtractInfoFromMXRecord()), kLookupResultFailed},
        // A rejected exchanger leaves no empty host behind.
        {"root and malformed exchangers", mxReply({{0, "."}, {1, "a(b).test"}, {2, "a,b.test"}, {3, "ok.test"}}),
         QStringLiteral("ok.test"), kLookupResultFound},
        {"same record twice", mxReply({{10, "a.test"}, {10, "a.test"}}), QStringLiteral("a.test,a.test"),
         kLookupResultFound},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Bridge bridge;
        cLookUp slot;
        slot.setDnsKit(kitWith({{"x.a.test", always(replyWithStatus(3))}, {"a.test", always(c.second)}}));
        lookUp(slot, bridge, 0, QStringLiteral("x.a.test"));
        ASSERT_EQ(bridge.reports.size(), 1u);
        EXPECT_EQ(bridge.reports[0].text, c.text);
        EXPECT_EQ(bridge.reports[0].code, c.code);
        // failed is set exactly when the code is kLookupResultFailed.
        EXPECT_EQ(bridge.reports[0].failed, c.code == kLookupResultFailed);
    }
}

TEST(LookupSlotKit, TheKitReplyIsKeptUntilTheNextQuery)
{
    FakeKit kit;
    kit.answers = {{"a.test", always(replyWithStatus(3))}, {"none.test", [] { return std::nullopt; }}};
    std::optional<DnsReply> kept;
    QString result;
    EXPECT_EQ(cLookUp::Lookup_MBS_macOS(result, QStringLiteral("a.test"), kit, kept), QString());
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(kept->Status, 3);
    // No reply at all: "(#6)", and nothing is kept any more.
    cLookUp::Lookup_MBS_macOS(result, QStringLiteral("none.test"), kit, kept);
    EXPECT_EQ(result, kitError(" (#6)"));
    EXPECT_FALSE(kept.has_value());
}

TEST(LookupSlotKit, KitFailuresAreLoggedAndTheLookupGoesOn)
{
    TestSettings settings(1);
    LogCatcher log;
    Bridge bridge;
    cLookUp slot;
    auto kit = std::make_shared<FakeKit>();
    kit->fallback = []() -> std::optional<DnsReply> { throw NilObjectException(); };
    slot.setDnsKit(kit);
    lookUp(slot, bridge, 0, QStringLiteral("a.test"));
    EXPECT_TRUE(LogCatcher::has(QStringLiteral("[cLookup] Lookup_MBS (method)"),
                                QStringLiteral("Nil Object Exception")));
    ASSERT_EQ(bridge.reports.size(), 1u);
    EXPECT_EQ(bridge.reports[0].text, lookuptexts::mxRecordEmptyText());
    EXPECT_FALSE(slot.isRunning());
}

TEST(LookupSlot, AFailureThatStopsTheLookupHoldsTheSlot)
{
    TestSettings settings(1);
    LogCatcher log;
    Bridge bridge;
    cLookUp slot;
    auto kit = std::make_shared<FakeKit>();
    kit->fallback = []() -> std::optional<DnsReply> { throw UnsupportedOperationException(); };
    slot.setDnsKit(kit);
    slot.Init(1, &bridge, 0, QStringLiteral("a.test"));
    slot.Run();
    ASSERT_TRUE(slot.wait(30000));
    // Gives a late report time to arrive before checking that there is none.
    lookuptest::spinFor(50);
    EXPECT_TRUE(bridge.reports.empty());
    EXPECT_TRUE(slot.isRunning());
    EXPECT_FALSE(slot.isThreadRunning());
    EXPECT_TRUE(LogCatcher::has(QStringLiteral("[cLookup] Run (event)"),
                                QStringLiteral("Unsupported Operation Exception")));
}

TEST(LookupSlot, AnotherLookupMethodValueRunsNoMethod)
{
    TestSettings settings(2);
    Bridge bridge;
    cLookUp slot;
    auto kit = std::make_shared<FakeKit>();
    slot.setDnsKit(kit);
    FakeDig dig;
    slot.setDigProgram(dig.program());
    lookUp(slot, bridge, 0, QStringLiteral("a.test"));
    EXPECT_TRUE(kit->asked().isEmpty());
    EXPECT_TRUE(dig.calls().isEmpty());
    ASSERT_EQ(bridge.reports.size(), 1u);
    EXPECT_EQ(bridge.reports[0].text, QStringLiteral("[Error] MX record is empty."));
    EXPECT_EQ(bridge.reports[0].code, kLookupResultFailed);
    EXPECT_TRUE(bridge.reports[0].failed);
}

TEST(LookupSlotDig, OneServerOfTheRotationServesBothTries)
{
    CORVANE_SKIP_PROCESS_ON_A_THREAD_UNDER_TSAN();
    // Dig with custom servers taken from the rotation; one rotation entry serves both tries of a
    // lookup.
    TestSettings settings(0, 3, 1);
    Bridge bridge;
    bridge.servers = {QStringLiteral("127.0.0.53"), QStringLiteral("127.0.0.54")};
    cLookUp slot;
    FakeDig dig;
    dig.setMx(digsample::kNxDomain, 0);
    slot.setDigProgram(dig.program());
    lookUp(slot, bridge, 7, QStringLiteral("x.nx.test"));
    // One ask covers both tries, so a server is taken once per lookup, not once per query.
    EXPECT_EQ(bridge.serverAsked, 1);
    const QList<QStringList> calls = dig.calls();
    // Each try runs dig twice, so two tries make four calls. Only the MX calls, at positions 0 and
    // 2, are checked.
    ASSERT_EQ(calls.size(), 4);
    EXPECT_EQ(calls[0], (QStringList{"@127.0.0.53", "x.nx.test", "mx"}));
    EXPECT_EQ(calls[2], (QStringList{"@127.0.0.53", "nx.test", "mx"}));
    ASSERT_EQ(bridge.reports.size(), 1u);
    // The NXDOMAIN sample with exit code 0 yields the exit-code-0 error text.
    EXPECT_EQ(bridge.reports[0].text, lookuptexts::exitCodeErrorText(0));
    EXPECT_EQ(bridge.reports[0].code, kLookupResultFailed);

    // The next lookup takes the next server.
    dig.clearCalls();
    // The rotation moves on per lookup: the second lookup asks again and gets the second server.
    lookUp(slot, bridge, 8, QStringLiteral("nx.test"));
    EXPECT_EQ(bridge.serverAsked, 2);
    EXPECT_EQ(dig.calls().value(0).value(0), QStringLiteral("@127.0.0.54"));
}

TEST(LookupSlotDig, WithoutCustomServersNoServerIsTaken)
{
    CORVANE_SKIP_PROCESS_ON_A_THREAD_UNDER_TSAN();
    // Neither dig without custom servers (0, 0) nor the kit with the server setting on (1, 1)
    // takes a server from the rotation. Dig then runs with only the name and 'mx'.
    for (const auto &[type, lookupServer] : {std::pair<qint64, qint64>{0, 0}, {1, 1}}) {
        TestSettings settings(type, 3, lookupServer);
        Bridge bridge;
        bridge.servers = {QStringLiteral("127.0.0.53")};
        cLookUp slot;
        FakeDig dig;
        dig.setMx(digsample::kTwoMx, 0);
        slot.setDigProgram(dig.program());
        slot.setDnsKit(kitWith({{"a.test", always(mxReply({{1, "k.test"}}))}}));
        lookUp(slot, bridge, 0, QStringLiteral("a.test"));
        EXPECT_EQ(bridge.serverAsked, 0);
        if (type == 0) {
            EXPECT_EQ(dig.calls().value(0), (QStringList{"a.test", "mx"}));
        }
    }
}

TEST(LookupSlotDig, TheRawReplyArrivesWholeWithTabsAndLineEnds)
{
    CORVANE_SKIP_PROCESS_ON_A_THREAD_UNDER_TSAN();
    TestSettings settings(0);
    Bridge bridge;
    cLookUp slot;
    FakeDig dig;
    dig.setMx(digsample::kTwoMx, 0);
    slot.setDigProgram(dig.program());
    lookUp(slot, bridge, 3, QStringLiteral("a.test"));
    ASSERT_EQ(bridge.reports.size(), 1u);
    EXPECT_EQ(bridge.reports[0].raw, digsample::kTwoMx);
    EXPECT_EQ(bridge.reports[0].text, QStringLiteral("mx2.a.test,mx1.a.test"));
    EXPECT_FALSE(bridge.reports[0].failed);
}

TEST(LookupSlotDig, BadDomainsGetTheBadAddressTextAndRunNothing)
{
    CORVANE_SKIP_PROCESS_ON_A_THREAD_UNDER_TSAN();
    TestSettings settings(0);
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("a;rm -rf ~.test"), QStringLiteral("a;rm -rf ~.test")},
        // One label: the second try is "." and the label.
        {QStringLiteral("x"), QStringLiteral(".x")},
        {QStringLiteral("-rf.test"), QStringLiteral("-rf.test")},
    };
    // For the two-label names, the second try is the whole name; for the single label 'x', it is
    // '.x'.
    for (const auto &[domain, second] : cases) {
        Bridge bridge;
        cLookUp slot;
        FakeDig dig;
        slot.setDigProgram(dig.program());
        lookUp(slot, bridge, 0, domain);
        EXPECT_TRUE(dig.calls().isEmpty());
        ASSERT_EQ(bridge.reports.size(), 1u);
        EXPECT_EQ(bridge.reports[0].text, lookuptexts::badAddressText(second));
        EXPECT_EQ(bridge.reports[0].raw, bridge.reports[0].text);
        EXPECT_EQ(bridge.reports[0].code, kLookupResultFailed);
    }
}

TEST(LookupSlot, LookupsOneAfterTheOtherAreDeliveredInOrder)
{
    TestSettings settings(1);
    Bridge bridge;
    cLookUp slot;
    slot.setDnsKit(kitWith({{"a.test", always(mxReply({{1, "mx.a.test"}}))},
                            {"b.test", always(mxReply({{1, "mx.b.test"}}))}}));
    slot.Init(1, &bridge, 0, QStringLiteral("a.test"));
    slot.Run();
    ASSERT_TRUE(slot.wait(30000));
    slot.Init(1, &bridge, 5, QStringLiteral("b.test"));
    slot.Run();
    ASSERT_TRUE(slot.wait(30000));
    ASSERT_TRUE(spinUntil([&] { return bridge.reports.size() == 2; }));
    EXPECT_EQ(bridge.reports[0].row, 0);
    EXPECT_EQ(bridge.reports[0].text, QStringLiteral("mx.a.test"));
    EXPECT_EQ(bridge.reports[1].row, 5);
    EXPECT_EQ(bridge.reports[1].text, QStringLiteral("mx.b.test"));
}

TEST(LookupSlot, ASlotWithoutBridgeLooksUpAndReportsNothing)
{
    TestSettings settings(1);
    cLookUp slot;
    auto kit = kitWith({{"a.test", always(mxReply({{1, "mx.a.test"}}))}});
    slot.setDnsKit(kit);
    slot.Init(1, nullptr, 0, QStringLiteral("a.test"));
    EXPECT_TRUE(slot.isRunning());
    slot.Run();
    ASSERT_TRUE(slot.wait(30000));
    EXPECT_EQ(kit->asked(), QStringList{"a.test"});
    EXPECT_FALSE(slot.isRunning());
    EXPECT_EQ(slot.queue().pendingCount(), 0);
}

TEST(LookupSlot, InitRecordsTheLookupAndMarksTheSlotRunning)
{
    TestSettings settings(1);
    Bridge bridge;
    cLookUp slot;
    EXPECT_FALSE(slot.isRunning());
    slot.Init(3, &bridge, 9, QStringLiteral("a.test"));
    EXPECT_TRUE(slot.isRunning());
    EXPECT_EQ(slot.ConsoleID(), 3);
    EXPECT_EQ(slot.CurrentIndex(), 9);
    EXPECT_EQ(slot.TargetDomain(), QStringLiteral("a.test"));
    EXPECT_EQ(slot.queue().timerMode(), WorkerQueue::TimerMode::Repeating);
}

TEST(LookupSlot, AFailingRotationIsLoggedByInitAndTheLookupUsesTheSystemsServer)
{
    CORVANE_SKIP_PROCESS_ON_A_THREAD_UNDER_TSAN();
    TestSettings settings(0, 3, 1);
    LogCatcher log;
    Bridge bridge;
    bridge.handlers.LookupGetNextDNSAddress = []() -> QString { throw OutOfBoundsException(); };
    cLookUp slot;
    FakeDig dig;
    dig.setMx(digsample::kTwoMx, 0);
    slot.setDigProgram(dig.program());
    lookUp(slot, bridge, 0, QStringLiteral("a.test"));
    EXPECT_TRUE(LogCatcher::has(QStringLiteral("[cLookup] Init (method)"), QStringLiteral("Out of Bounds Exception")));
    EXPECT_EQ(dig.calls().value(0), (QStringList{"a.test", "mx"}));
    ASSERT_EQ(bridge.reports.size(), 1u);
    EXPECT_EQ(bridge.reports[0].code, kLookupResultFound);
}

TEST(LookupSlot, StoppingAndClosingDoNotWaitForDig)
{
    CORVANE_SKIP_PROCESS_ON_A_THREAD_UNDER_TSAN();
    TestSettings settings(0);
    Bridge bridge;
    FakeDig dig;
    dig.setMxSleep(kOutlastsTheTest);
    {
        cLookUp slot;
        slot.setDigProgram(dig.program());
        slot.Init(1, &bridge, 0, QStringLiteral("a.test"));
        slot.Run();
        ASSERT_TRUE(spinUntil([&] { return !dig.calls().isEmpty(); }));
        // The slot is busy: it cannot start another lookup.
        EXPECT_THROW(slot.Run(), ThreadAlreadyRunningException);
        slot.requestStop();
        // Ended long before the stand-in would have ended by itself.
        EXPECT_TRUE(slot.wait(kOutlastsTheTest * 1000 / 2));
        // Time for a stray report to arrive before checking that none did.
        lookuptest::spinFor(30);
        EXPECT_TRUE(bridge.reports.empty()); // a stopped lookup reports nothing
        EXPECT_FALSE(slot.isRunning());

        // The slot takes new work afterwards.
        dig.clearCalls();
        slot.Init(1, &bridge, 0, QStringLiteral("b.test"));
        slot.Run();
        ASSERT_TRUE(spinUntil([&] { return !dig.calls().isEmpty(); }));
    } // the destructor stops and joins
    SUCCEED();
}

TEST(LookupSlot, DestroyingASlotJoinsItsLookup)
{
    CORVANE_SKIP_PROCESS_ON_A_THREAD_UNDER_TSAN();
    TestSettings settings(0);
    FakeDig dig;
    dig.setMxSleep(kOutlastsTheTest);
    QElapsedTimer clock;
    auto slot = std::make_unique<cLookUp>();
    slot->setDigProgram(dig.program());
    slot->Init(1, nullptr, 0, QStringLiteral("a.test"));
    slot->Run();
    ASSERT_TRUE(spinUntil([&] { return !dig.calls().isEmpty(); }));
    clock.start();
    slot.reset();
    // Back long before the stand-in would have ended by itself: it was stopped.
    EXPECT_LT(clock.elapsed(), kOutlastsTheTest * 1000 / 2);
}

TEST(LookupSlot, SortExchangersOrdersByTheNumericPreference)
{
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("10:b\r5:a"), QStringLiteral("a,b")},
        {QStringLiteral("5:a\r20:c\r10:b"), QStringLiteral("a,b,c")},
        {QStringLiteral("20:x\r3:y"), QStringLiteral("y,x")},
        {QStringLiteral("10:a\r10:a"), QStringLiteral("a,a")},
        {QStringLiteral("10:b\r10:a\r10:C"), QStringLiteral("a,b,C")},
        {QStringLiteral("0:a"), QStringLiteral("a")},
        {QString(), QString()},
        // Lines without a host add nothing.
        {QStringLiteral("10:a\r20:"), QStringLiteral("a")},
        {QStringLiteral("no colon"), QString()},
        {QStringLiteral("[Bad Address] No MX record found for [A.TEST].\r10:mx1.a.test"), QStringLiteral("mx1.a.test")},
    };
    for (const auto &[lines, hosts] : cases)
        EXPECT_EQ(cLookUp::SortExchangers(lines), hosts) << lines.toStdString();
}

TEST(LookupSlot, ServerAddressesMustBeDottedIPv4)
{
    EXPECT_TRUE(cLookUp::DNSServer_isValid(QStringLiteral("1.2.3.4")));
    EXPECT_TRUE(cLookUp::DNSServer_isValid(QStringLiteral(" 1.2.3.4 ")));
    for (const char *bad : {"", "  ", "1.2.3", "1.2.3.4.", "a.b.c.d", "1.2.3.4;id", "-1.2.3.4"})
        EXPECT_FALSE(cLookUp::DNSServer_isValid(QString::fromLatin1(bad))) << bad;
}

TEST(LookupTexts, ErrorAndBlankTests)
{
    EXPECT_TRUE(lookuptexts::isErrorText(QStringLiteral("x (y)")));
    EXPECT_TRUE(lookuptexts::isErrorText(QStringLiteral("[]")));
    EXPECT_FALSE(lookuptexts::isErrorText(QStringLiteral("a.test,b.test")));
    EXPECT_TRUE(lookuptexts::isBlank(QStringLiteral(" \t\r")));
    EXPECT_FALSE(lookuptexts::isBlank(QStringLiteral("a")));
}

} // namespace
