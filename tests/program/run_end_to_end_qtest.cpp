// Verification runs from end to end in a real document window, on loopback
// only: a DNS server of the test's own (dnsmasq) whose MX records name the
// test's scripted SMTP servers by their addresses, the real `dig` (and the
// DNS kit pointed at the same server), and the real SMTP engine on port 25.
// A typed address, a list entered by hand across several domains (rules,
// domains without MX, a dead exchanger, time-outs with retries), Stop in the
// middle of a run, and a run of fifty rows whose window is kept as a picture.

#include "document/run_test_support.h"

#include "app/gui/menu.h"
#include "docfile/file_dialogs.h"
#include "widgets/graffiti_html_label.h"
#include "run/connection_log.h"
#include "support/dnsmasq_fixture.h"
#include "support/test_env.h"
#include "texts/gui/email_field.h"

#include <QClipboard>
#include <QHeaderView>
#include <QMimeData>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QUrl>

#include <condition_variable>
#include <mutex>

#include <unistd.h>

using namespace runtest;
using smtpfake::FakeSmtpServer;
using smtpfake::ListenResult;

namespace {

// What a row must end with.
struct Expected {
    QString server;   // cell 4
    QString result;   // cell 5
    QString code;     // cell 15
    EntryPicture picture;
    QString detail;   // cell 11; empty: any non-empty text
};

const QByteArray kBadReply = QByteArrayLiteral("550 5.1.1 No such user here\r\n");

// A DNS kit that holds every query until it is let go, then names one
// exchanger for the name asked.
class HeldDnsKit final : public platform::DnsKit {
public:
    explicit HeldDnsKit(QString exchanger) : m_exchanger(std::move(exchanger)) { }

    std::optional<platform::DnsReply> Lookup(const QString &name, int dnsClass, int) override
    {
        std::unique_lock lock(m_mutex);
        ++m_asked;
        m_changed.wait(lock, [&] { return m_released; });
        platform::DnsResourceRecord record;
        record.name = name;
        record.type = platform::kDnsTypeMX;
        record.dnsClass = dnsClass;
        record.ttl = 60;
        record.MX = platform::DnsMXRecord{10, m_exchanger};
        platform::DnsReply reply;
        reply.answerCount = 1;
        reply.Answers = QList<platform::DnsResourceRecord>{record};
        return reply;
    }

    int asked()
    {
        const std::lock_guard lock(m_mutex);
        return m_asked;
    }

    void release()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_released = true;
        }
        m_changed.notify_all();
    }

private:
    const QString m_exchanger;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_asked = 0;
    bool m_released = false;
};

} // namespace

class RunEndToEndTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    testenv::DnsmasqServer m_dns;
    FakeSmtpServer m_good;   // answers like a plain server
    FakeSmtpServer m_silent; // never greets: every connection times out
    FakeSmtpServer m_slow;   // answers every line after a while
    FakeSmtpServer m_refusing; // greets with a refusal
    FakeSmtpServer m_notSmtp;  // another service on port 25
    QString m_deadHost;      // nothing listens there
    QPointer<RunWindow> window;

    Main &app() { return *App(); }
    QString logFolder() const { return m_dir.filePath(QStringLiteral("Connection Logs")); }

    bool waitForTheEnd(int ms)
    {
        return spinUntil([&] { return !window->RunControl.Status_Processing && !window->Verify_CountingEnd(); }, ms);
    }

    void checkRow(const QString &address, const Expected &e)
    {
        const QString where = address;
        const qint64 row = rowOf(*window, address);
        QVERIFY2(row >= 0, qPrintable(where));
        const QueueListModel &list = window->queueList();
        QCOMPARE(list.cell(row, EntryCell::kLookupOutcome), e.server);
        QCOMPARE(list.cell(row, EntryCell::kProgress), e.result);
        QCOMPARE(list.cell(row, EntryCell::kResultCode), e.code);
        QCOMPARE(list.cell(row, EntryCell::kLookupDone), QStringLiteral("Done"));
        QVERIFY2(list.picture(row) == e.picture, qPrintable(where));
        if (e.detail.isEmpty())
            QVERIFY2(!list.cell(row, EntryCell::kDetail).isEmpty(), qPrintable(where));
        else
            QCOMPARE(list.cell(row, EntryCell::kDetail), e.detail);
        // The workers' mirror holds what the list holds.
        QCOMPARE(window->Queue.cell(row, EntryCell::kResultCode), e.code);
    }

    void checkIdle(const QString &status = QStringLiteral("Idle..."))
    {
        QVERIFY(!window->RunControl.Status_Processing);
        QVERIFY(!window->Timer1()->isActive());
        QVERIFY(!window->VerifierTimeout()->isActive());
        QVERIFY(window->ToolbarMain()->RunButton->isEnabled());
        QVERIFY(!window->ToolbarMain()->StopButton->isEnabled());
        QVERIFY(window->ToolbarMain()->ImportButton->isEnabled());
        QVERIFY(samePicture(window->CV_ConnectionStatus()->Backdrop(), IconUnplugged()));
        QCOMPARE(window->PagePanel_Top()->currentIndex(), 0);
        QVERIFY(!window->ED_EmailAddress()->isReadOnly());
        QCOMPARE(window->statuses.last(), status);
        window->Event_MenuBarSelected();
        QCOMPARE(window->menuBarOfWindow()->item(QStringLiteral("VerifyVerify"))->text(), QStringLiteral("Start"));
    }

    void typeAndTest(const QString &address)
    {
        window->PagePanel_Input()->setCurrentIndex(1);
        window->ED_EmailAddress()->setText(address);
        QTest::mouseClick(window->PushButton2(), Qt::LeftButton);
    }

    QStringList serverCommandsFor(const FakeSmtpServer &server, const QString &address) const
    {
        return server.commands.filter(address, Qt::CaseInsensitive);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        setErrorLogFolder(m_dir.filePath(QStringLiteral("Error Logs")));
        QDir().mkpath(errorLogFolder());
        platform::setBeeper([] { ++beeps(); });
        quietActivities();
        const unsigned seed = unsigned(getpid()) * 7u;
        for (auto [server, offset] :
             {std::pair{&m_good, 0u}, {&m_silent, 1u}, {&m_slow, 2u}, {&m_refusing, 3u}, {&m_notSmtp, 4u}}) {
            const ListenResult listening = server->listenLoopback(seed + offset * 1000u);
            if (listening == ListenResult::NotPermitted)
                QSKIP("port 25 cannot be bound here");
            QVERIFY(listening == ListenResult::Ok);
        }
        m_good.rcptReplies[QStringLiteral("bob@good.test")] = kBadReply;
        m_silent.greeting = {};
        m_slow.lineDelayMs = 150;
        m_refusing.greeting = {{"554 5.7.1 No SMTP service here\r\n"}};
        m_notSmtp.greeting = {{"SSH-2.0-OpenSSH_9.2p1 Debian-2+deb12u3\r\n"}};
        m_notSmtp.respond = [](const QString &, int) -> smtpfake::Script {
            return {{"Invalid SSH identification string.\r\n", 0, true}};
        };
        m_deadHost = QStringLiteral("127.26.%1.%2").arg(getpid() % 250).arg(getpid() / 250 % 250 + 1);
        QStringList records = {
            QStringLiteral("--mx-host=good.test,%1,10").arg(m_good.host),
            QStringLiteral("--mx-host=also.test,%1,10").arg(m_good.host),
            QStringLiteral("--mx-host=silent.test,%1,10").arg(m_silent.host),
            QStringLiteral("--mx-host=dead.test,%1,10").arg(m_deadHost),
            QStringLiteral("--mx-host=refuse.test,%1,10").arg(m_refusing.host),
            QStringLiteral("--mx-host=ssh.test,%1,10").arg(m_notSmtp.host),
        };
        for (int i = 1; i <= 6; ++i)
            records << QStringLiteral("--mx-host=lag%1.test,%2,10").arg(i).arg(m_slow.host);
        for (int i = 1; i <= 5; ++i)
            records << QStringLiteral("--mx-host=shop%1.test,%2,10").arg(i).arg(m_good.host);
        QString whyNot;
        if (!m_dns.start(records, &whyNot))
            QSKIP(qPrintable(QStringLiteral("no loopback DNS server: ") + whyNot));
    }

    void init()
    {
        applyRunSettings(app(), m_dns.address(), logFolder());
        // Servers that answer at once are never timed out, however busy the
        // machine; the tests of time-outs set a short one of their own.
        app().Prefs_VerifierTimeOut = 3000;
        m_slow.lineDelayMs = 150;
        beeps() = 0;
        window = newWindow();
    }

    void cleanup() { closeWindow(window); }

    // ---- The typed address ---------------------------------------------------------------

    void aTypedAddressIsTested()
    {
        typeAndTest(QStringLiteral("alice@good.test"));
        // Under way: the field keeps the address, Stop is offered, the plug is in.
        QVERIFY(window->RunControl.Status_Processing);
        QVERIFY(window->ED_EmailAddress()->isReadOnly());
        QVERIFY(window->ToolbarMain()->StopButton->isEnabled());
        QVERIFY(!window->ToolbarMain()->RunButton->isEnabled());
        QVERIFY(samePicture(window->CV_ConnectionStatus()->Backdrop(), IconPlugged()));
        QVERIFY(window->statuses.contains(QStringLiteral("Verifying <alice@good.test>...")));
        QVERIFY(waitForTheEnd(60000));

        QCOMPARE(window->ST_SingleResult()->text(), QStringLiteral("Address is Valid"));
        QVERIFY(samePicture(window->StatusIcon()->Backdrop(), Icon_OK_Thick()));
        QCOMPARE(window->RunControl.Good_Count, 1);
        QCOMPARE(window->RunControl.Status_Verified_Count, 1);
        QVERIFY(window->RunControl.Status_SingleEntrySMTPResponse.startsWith(QStringLiteral("250")));
        QVERIFY(window->RunControl.Status_SingleEntryLookupResult.contains(QStringLiteral("MX")));
        QCOMPARE(window->ST_Tested()->text(), QStringLiteral("1/1"));
        const QStringList log = consoleEntries(*window);
        QVERIFY2(log.contains(QStringLiteral("-01|MX <alice@good.test> -> [%1]").arg(m_good.host)), qPrintable(log.join('\n')));
        QVERIFY(log.contains(QStringLiteral("01|> CONNECT TO: [%1]").arg(m_good.host)));
        QVERIFY(!serverCommandsFor(m_good, QStringLiteral("RCPT TO:<alice@good.test>")).isEmpty());
        checkIdle();

        // A bad address, then one whose domain has no MX record: the window
        // runs a new test each time.
        typeAndTest(QStringLiteral("bob@good.test"));
        QVERIFY(waitForTheEnd(60000));
        QCOMPARE(window->ST_SingleResult()->text(), QStringLiteral("Address is bad"));
        QVERIFY(samePicture(window->StatusIcon()->Backdrop(), Icon_KO_Thick()));
        QCOMPARE(window->RunControl.Bad_Count, 1);
        QCOMPARE(window->RunControl.Good_Count, 0);

        typeAndTest(QStringLiteral("eve@nomx.test"));
        QVERIFY(waitForTheEnd(60000));
        QCOMPARE(window->ST_SingleResult()->text(), QStringLiteral("Unable to test"));
        QVERIFY(samePicture(window->StatusIcon()->Backdrop(), IconAlert()));
        QCOMPARE(window->RunControl.Error_Count, 1);
        QVERIFY(consoleEntries(*window).filter(QStringLiteral("CONNECT TO")).isEmpty());
        checkIdle();
    }

    void aTypedAddressTimesOutAfterItsRetries()
    {
        app().Prefs_VerifierTimeOut = 300;
        app().Prefs_VerifierRetries = 2;
        typeAndTest(QStringLiteral("hal@silent.test"));
        // The retry notice is shown while the second attempt runs, however
        // briefly the machine lets the test look at it.
        QVERIFY(spinUntil([&] { return window->singleResults.contains(QStringLiteral("Retry [2]")); }, 60000));
        if (window->ST_SingleResult()->text() == QStringLiteral("Retry [2]")) {
            QVERIFY(samePicture(window->StatusIcon()->Backdrop(), Icon_Refresh()));
            QCOMPARE(window->RunControl.Status_Verified_Count, 0);
        }
        QVERIFY(waitForTheEnd(60000));
        QCOMPARE(window->singleResults.filter(QStringLiteral("Retry [")), QStringList({QStringLiteral("Retry [2]")}));
        QCOMPARE(window->ST_SingleResult()->text(), QStringLiteral("Timeout"));
        QVERIFY(samePicture(window->StatusIcon()->Backdrop(), IconAlert()));
        QCOMPARE(window->RunControl.Error_Count, 1);
        QVERIFY(consoleEntries(*window).contains(
            QStringLiteral("01|> CONNECT TO: [%1] (Retry #2)").arg(m_silent.host)));
        checkIdle();
    }

    // ---- A list entered by hand ------------------------------------------------------------

    void aListIsVerifiedAcrossItsDomains()
    {
        app().Prefs_VerifierTimeOut = 1000; // the silent exchanger's rows time out
        addRule(app(), QStringLiteral("5"), QStringLiteral("@ruled.test"), QStringLiteral("0"));
        addRule(app(), QStringLiteral("4"), QStringLiteral("spam*"), QStringLiteral("1"));
        addRule(app(), QStringLiteral("0"), QStringLiteral("(*"), QStringLiteral("0")); // no valid pattern
        const QStringList addresses = {
            "ivy@silent.test", "spammer@good.test", "eve@nomx.test", "alice@good.test", "vip@ruled.test",
            "gil@dead.test",   "bob@good.test",     "dan@also.test", "fay@nomx.test",   "carol@good.test",
            "hal@silent.test",
        };
        addAddresses(*window, addresses);
        window->ToolbarMain()->RunButton->trigger();
        QVERIFY(window->RunControl.Status_Processing);
        QVERIFY(waitForTheEnd(90000));

        const QString valid = QStringLiteral("Valid");
        const QString found = QStringLiteral("Found");
        const QString timedOut = QStringLiteral("Connection closed after 1 unsuccessful retries.");
        const QList<std::pair<QString, Expected>> expected = {
            {"alice@good.test", {found, valid, "2", EntryPicture::Icon_OK_Thick, {}}},
            {"carol@good.test", {found, valid, "2", EntryPicture::Icon_OK_Thick, {}}},
            {"dan@also.test", {found, valid, "2", EntryPicture::Icon_OK_Thick, {}}},
            {"bob@good.test", {found, "Bad", "-2", EntryPicture::Icon_KO_Thick, {}}},
            {"vip@ruled.test", {"Rules", "Valid (R1)", "2", EntryPicture::Icon_OK_Thick, "Marked as valid by rule #1"}},
            {"spammer@good.test", {"Rules", "Bad (R2)", "-2", EntryPicture::Icon_KO_Thick, "Marked as bad by rule #2"}},
            {"eve@nomx.test", {"No response", "Unable to test", "3", EntryPicture::IconAlert, {}}},
            {"fay@nomx.test", {"No response", "Unable to test", "3", EntryPicture::IconAlert, {}}},
            {"gil@dead.test",
             {found, "[Error #-3260]", "3", EntryPicture::IconAlert, "[Error #-3260] Connection refused (!!)."}},
            {"hal@silent.test", {found, "Timeout", "3", EntryPicture::IconAlert, timedOut}},
            {"ivy@silent.test", {found, "Timeout", "3", EntryPicture::IconAlert, timedOut}},
        };
        for (const auto &[address, e] : expected)
            checkRow(address, e);
        // The rows stand sorted by domain.
        for (qint64 row = 1; row < window->queueList().count(); ++row) {
            QVERIFY(window->queueList().cell(row - 1, EntryCell::kDomain)
                        .compare(window->queueList().cell(row, EntryCell::kDomain), Qt::CaseInsensitive)
                    <= 0);
        }

        QCOMPARE(window->RunControl.Good_Count, 4);
        QCOMPARE(window->RunControl.Bad_Count, 2);
        QCOMPARE(window->RunControl.Error_Count, 5);
        QCOMPARE(window->RunControl.Status_Verified_Count, 11);
        QCOMPARE(window->CV_GoodAddresses()->FormattedCount(), QStringLiteral("4"));
        QCOMPARE(window->CV_UnableToTestAddresses()->FormattedCount(), QStringLiteral("5"));
        QCOMPARE(window->LB_Results()->item(1, 2)->text(), QStringLiteral("18.18%"));
        QVERIFY(window->statuses.contains(QStringLiteral("Verifying List...")));
        QVERIFY(window->statuses.contains(QStringLiteral("[Done] 11/11 e-mail(s) verified.")));
        QCOMPARE(window->RunControl.MainRetries, 0);
        checkIdle();

        // The connection log: the scheduler's lookups, their results, the
        // rules, the connections and the retry after the time-out.
        const QStringList log = consoleEntries(*window);
        const auto has = [&](const QString &entry) {
            if (!log.contains(entry))
                qWarning("missing log entry: %s", qPrintable(entry));
            return log.contains(entry);
        };
        QVERIFY(has(QStringLiteral("00|MX Result <eve@nomx.test> -> [")
                    .append(window->queueList().cell(rowOf(*window, "eve@nomx.test"), EntryCell::kDetail))
                    .append(u']')));
        QVERIFY(has(QStringLiteral("00|~ <vip@ruled.test> Marked as valid by rule #1")));
        QVERIFY(has(QStringLiteral("00|~ <spammer@good.test> Marked as bad by rule #2")));
        QVERIFY(log.filter(QStringLiteral("> MX Lookup <")).filter(QStringLiteral("ruled.test")).isEmpty());
        QVERIFY(log.filter(QStringLiteral("> MX Lookup <")).filter(QStringLiteral("spammer")).isEmpty());
        for (const QString &domain : {"good.test", "also.test", "nomx.test", "dead.test", "silent.test"})
            QVERIFY2(!log.filter(QStringLiteral("|> MX Lookup <")).filter(u'@' + domain).isEmpty(), qPrintable(domain));
        QVERIFY(!log.filter(QStringLiteral("> CONNECT TO: [%1]").arg(m_deadHost)).isEmpty());
        QVERIFY(serverCommandsFor(m_good, QStringLiteral("spammer@good.test")).isEmpty());

        // The day's connection-log file holds the console's lines.
        QFile file(QDir(logFolder()).filePath(connectionlog::fileName(QDate::currentDate())));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(QString::fromUtf8(file.readAll()).contains(window->ED_Log()->toPlainText()));
        // The rule without a valid pattern was reported once.
        QCOMPARE(shelltest::errorLogLines().filter(QStringLiteral("Invalid rule pattern")).size(), 1);
    }

    // A rule decides every row it holds for, also rows that are not the
    // first of their domain: they get no exchangers and no SMTP test, and
    // neither a failed lookup of their domain nor a connection of their
    // domain that times out replaces their verdict. With both lookup methods.
    void aRuleDecidesRowsThatAreNotFirstInTheirDomain_data()
    {
        QTest::addColumn<bool>("kit");
        QTest::newRow("dig") << false;
        QTest::newRow("kit") << true;
    }

    void aRuleDecidesRowsThatAreNotFirstInTheirDomain()
    {
        QFETCH(bool, kit);
        app().Prefs_VerifierTimeOut = 1000; // the silent exchanger's rows time out
        if (kit) {
            app().Prefs_LookupType = 1;
            window->lookupKit =
                std::make_shared<platform::ResolverDnsKit>(platform::ResolverSettings{m_dns.address()});
        }
        addRule(app(), QStringLiteral("0"), QStringLiteral("noreply"), QStringLiteral("1"));
        addAddresses(*window, {QStringLiteral("alice@good.test"), QStringLiteral("noreply@good.test"),
                               QStringLiteral("carol@good.test"), QStringLiteral("eve@nomx.test"),
                               QStringLiteral("noreply@nomx.test"), QStringLiteral("fay@nomx.test"),
                               QStringLiteral("ivy@silent.test"), QStringLiteral("noreply@silent.test"),
                               QStringLiteral("jay@silent.test")});
        const int connectionsBefore = m_good.connections;
        window->ToolbarMain()->RunButton->trigger();
        QVERIFY(waitForTheEnd(60000));
        QVERIFY(rowOf(*window, "noreply@good.test") > rowOf(*window, "alice@good.test"));
        QVERIFY(rowOf(*window, "noreply@nomx.test") > rowOf(*window, "eve@nomx.test"));
        QVERIFY(rowOf(*window, "noreply@silent.test") > rowOf(*window, "ivy@silent.test"));

        const Expected ruled{QStringLiteral("Rules"), QStringLiteral("Bad (R1)"), QStringLiteral("-2"),
                             EntryPicture::Icon_KO_Thick, QStringLiteral("Marked as bad by rule #1")};
        const Expected valid{QStringLiteral("Found"), QStringLiteral("Valid"), QStringLiteral("2"),
                             EntryPicture::Icon_OK_Thick, {}};
        const Expected noMx{QStringLiteral("No response"), QStringLiteral("Unable to test"), QStringLiteral("3"),
                            EntryPicture::IconAlert, {}};
        checkRow(QStringLiteral("alice@good.test"), valid);
        checkRow(QStringLiteral("noreply@good.test"), ruled);
        checkRow(QStringLiteral("carol@good.test"), valid);
        checkRow(QStringLiteral("eve@nomx.test"), noMx);
        checkRow(QStringLiteral("noreply@nomx.test"), ruled);
        checkRow(QStringLiteral("fay@nomx.test"), noMx);
        const Expected timedOut{QStringLiteral("Found"), QStringLiteral("Timeout"), QStringLiteral("3"),
                                EntryPicture::IconAlert,
                                QStringLiteral("Connection closed after 1 unsuccessful retries.")};
        checkRow(QStringLiteral("ivy@silent.test"), timedOut);
        checkRow(QStringLiteral("noreply@silent.test"), ruled);
        checkRow(QStringLiteral("jay@silent.test"), timedOut);
        for (const char *address : {"noreply@good.test", "noreply@nomx.test", "noreply@silent.test"})
            QCOMPARE(cellOf(*window, QString::fromLatin1(address), EntryCell::kExchangers), QString());
        QVERIFY(serverCommandsFor(m_good, QStringLiteral("noreply@good.test")).isEmpty());
        QVERIFY(m_good.connections > connectionsBefore);

        QCOMPARE(window->RunControl.Good_Count, 2);
        QCOMPARE(window->RunControl.Bad_Count, 3);
        QCOMPARE(window->RunControl.Error_Count, 4);
        QVERIFY(window->statuses.contains(QStringLiteral("[Done] 9/9 e-mail(s) verified.")));
        const QStringList log = consoleEntries(*window);
        for (const char *address : {"noreply@good.test", "noreply@nomx.test", "noreply@silent.test"}) {
            QCOMPARE(log.filter(QStringLiteral("|~ <%1> Marked as bad by rule #1").arg(QString::fromLatin1(address))).size(),
                     1);
        }
        checkIdle();
    }

    // A server that refuses the session, or a service on port 25 that does
    // not speak SMTP, tests no address: every row of the batch is unable to
    // test, none passes for valid, and the connection ends with QUIT.
    void aRefusedSessionLeavesItsWholeBatchUnableToTest()
    {
        const QStringList refused = {"ann@refuse.test", "ben@refuse.test", "cy@refuse.test", "di@refuse.test"};
        const QStringList notSmtp = {"ed@ssh.test", "flo@ssh.test", "gus@ssh.test"};
        addAddresses(*window, refused + notSmtp + QStringList{QStringLiteral("alice@good.test")});
        const int refusingBefore = m_refusing.connections;
        window->ToolbarMain()->RunButton->trigger();
        QVERIFY(waitForTheEnd(60000));

        const Expected unable = {QStringLiteral("Found"), QStringLiteral("Unable to test"), QStringLiteral("3"),
                                 EntryPicture::IconAlert, QStringLiteral("Impossible to verify this e-mail address.")};
        for (const QString &address : refused + notSmtp)
            checkRow(address, unable);
        checkRow(QStringLiteral("alice@good.test"),
                 {QStringLiteral("Found"), QStringLiteral("Valid"), QStringLiteral("2"), EntryPicture::Icon_OK_Thick, {}});
        QCOMPARE(window->RunControl.Good_Count, 1);
        QCOMPARE(window->RunControl.Error_Count, 7);
        // One connection for the batch, no recipient asked for, QUIT at the end.
        QCOMPARE(m_refusing.connections - refusingBefore, 1);
        QVERIFY(m_refusing.commands.filter(QStringLiteral("RCPT")).isEmpty());
        QCOMPARE(m_refusing.commands.value(m_refusing.commands.size() - 1), QStringLiteral("QUIT"));
        QVERIFY(m_notSmtp.commands.filter(QStringLiteral("RCPT")).isEmpty());
        const QStringList log = consoleEntries(*window);
        QVERIFY(!log.filter(QStringLiteral("|554 5.7.1 No SMTP service here")).isEmpty());
        QVERIFY(!log.filter(QStringLiteral("|SSH-2.0-OpenSSH_9.2p1")).isEmpty());
        QVERIFY(window->statuses.contains(QStringLiteral("[Done] 8/8 e-mail(s) verified.")));
        checkIdle();
    }

    // The set of addresses a run counts is let go at the run's end and made
    // again by the next run's start from the results the list holds: the
    // rows kept from the first run are counted once, the rows tested again
    // are counted when their new results come.
    void theCountedAddressesAreReleasedAtTheEndAndMadeAgainAtTheNextStart()
    {
        const QStringList good = {"alice@good.test", "carol@good.test", "dan@also.test"};
        const QStringList refused = {"ann@refuse.test", "ben@refuse.test"};
        addAddresses(*window, good + refused + QStringList{QStringLiteral("bob@good.test")});
        window->ToolbarMain()->RunButton->trigger();
        QVERIFY(waitForTheEnd(60000));
        QCOMPARE(window->RunControl.Good_Count, 3);
        QCOMPARE(window->RunControl.Bad_Count, 1);
        QCOMPARE(window->RunControl.Error_Count, 2);
        QVERIFY(window->RunControl.Address_Checked.isEmpty());

        const int refusingBefore = m_refusing.connections;
        const qsizetype aliceAsked = serverCommandsFor(m_good, QStringLiteral("RCPT TO:<alice@good.test>")).size();
        window->ToolbarMain()->RunButton->trigger();
        // The start counted the four rows that keep their verdicts, once each.
        QCOMPARE(window->RunControl.Address_Checked.size(), 4);
        QCOMPARE(window->RunControl.Good_Count, 3);
        QCOMPARE(window->RunControl.Bad_Count, 1);
        QCOMPARE(window->RunControl.Status_Verified_Count, 4);
        QVERIFY(waitForTheEnd(60000));
        QCOMPARE(m_refusing.connections - refusingBefore, 1); // only the unable rows were tested again
        QCOMPARE(serverCommandsFor(m_good, QStringLiteral("RCPT TO:<alice@good.test>")).size(), aliceAsked);
        QCOMPARE(window->RunControl.Good_Count, 3);
        QCOMPARE(window->RunControl.Bad_Count, 1);
        QCOMPARE(window->RunControl.Error_Count, 2);
        QCOMPARE(window->RunControl.Status_Verified_Count, 6);
        checkCountersFollowTheList();
        QVERIFY(window->statuses.contains(QStringLiteral("[Done] 6/6 e-mail(s) verified.")));
        QVERIFY(window->RunControl.Address_Checked.isEmpty());
        checkIdle();
    }

    // With two retries a time-out tries the exchanger again before the
    // rows of its batch end as timed out.
    void timeOutsInAListAreRetried()
    {
        app().Prefs_VerifierTimeOut = 300;
        app().Prefs_VerifierRetries = 2;
        addAddresses(*window, {QStringLiteral("hal@silent.test"), QStringLiteral("ivy@silent.test")});
        CellHistory progress(*window, QStringLiteral("hal@silent.test"), EntryCell::kProgress);
        CellHistory retries(*window, QStringLiteral("hal@silent.test"), EntryCell::kRetries);
        window->ToolbarMain()->RunButton->trigger();
        QVERIFY(waitForTheEnd(60000));
        // The row went through its retry before its final result.
        QVERIFY2(progress.texts.contains(QStringLiteral("Retry [2]")), qPrintable(progress.texts.join(u'|')));
        QVERIFY(progress.texts.indexOf(QStringLiteral("Retry [2]")) < progress.texts.indexOf(QStringLiteral("Timeout")));
        QVERIFY(retries.texts.contains(QStringLiteral("2")));
        const QString timedOut = QStringLiteral("Connection closed after 2 unsuccessful retries.");
        for (const char *address : {"hal@silent.test", "ivy@silent.test"}) {
            checkRow(QString::fromLatin1(address), {QStringLiteral("Found"), QStringLiteral("Timeout"),
                                                    QStringLiteral("3"), EntryPicture::IconAlert, timedOut});
        }
        QCOMPARE(window->RunControl.Error_Count, 2);
        QVERIFY(!consoleEntries(*window).filter(QStringLiteral("> CONNECT TO: [%1] (Retry #2)").arg(m_silent.host)).isEmpty());
        QVERIFY(window->statuses.contains(QStringLiteral("[Done] 2/2 e-mail(s) verified.")));
        checkIdle();
    }

    // A server that never answers keeps the connection of a batch that timed
    // out open for as long as the client likes: the run's end closes it, for
    // a list and for the typed address alike.
    void theRunsEndClosesAConnectionWhoseBatchTimedOut_data()
    {
        QTest::addColumn<bool>("typed");
        QTest::newRow("list") << false;
        QTest::newRow("typed address") << true;
    }

    void theRunsEndClosesAConnectionWhoseBatchTimedOut()
    {
        QFETCH(bool, typed);
        app().Prefs_VerifierTimeOut = 300;
        // What earlier tests left open there is gone with their windows.
        QVERIFY(spinUntil([&] { return m_silent.openNow == 0; }, 30000));
        const int connectionsBefore = m_silent.connections;
        if (typed) {
            typeAndTest(QStringLiteral("hal@silent.test"));
        } else {
            addAddresses(*window, {QStringLiteral("hal@silent.test"), QStringLiteral("ivy@silent.test")});
            window->ToolbarMain()->RunButton->trigger();
        }
        QVERIFY(waitForTheEnd(60000));
        if (typed) {
            QCOMPARE(window->ST_SingleResult()->text(), QStringLiteral("Timeout"));
        } else {
            for (const char *address : {"hal@silent.test", "ivy@silent.test"}) {
                checkRow(QString::fromLatin1(address),
                         {QStringLiteral("Found"), QStringLiteral("Timeout"), QStringLiteral("3"), EntryPicture::IconAlert,
                          QStringLiteral("Connection closed after 1 unsuccessful retries.")});
            }
        }
        QVERIFY(m_silent.connections > connectionsBefore);
        // The server sees the connection end at once, not when it gives up.
        QElapsedTimer sinceEnd;
        sinceEnd.start();
        spinUntil([&] { return m_silent.openNow == 0 || sinceEnd.elapsed() > 3000; }, 10000);
        QCOMPARE(m_silent.openNow, 0);
        checkIdle();
    }

    // A refused connection within the retries waits for the watchdog, which
    // sends the row round again until it gives up and ends the run.
    void theWatchdogSendsARefusedRowRoundUntilItGivesUp()
    {
        app().Prefs_VerifierTimeOut = 600; // the watchdog fires after twice that
        app().Prefs_VerifierRetries = 2;
        addAddresses(*window, {QStringLiteral("alice@good.test"), QStringLiteral("gil@dead.test")});
        window->ToolbarMain()->RunButton->trigger();
        QVERIFY(waitForTheEnd(60000));
        checkRow(QStringLiteral("alice@good.test"),
                 {QStringLiteral("Found"), QStringLiteral("Valid"), QStringLiteral("2"), EntryPicture::Icon_OK_Thick, {}});
        checkRow(QStringLiteral("gil@dead.test"), {QStringLiteral("Found"), QStringLiteral("Unable to test"),
                                                   QStringLiteral("3"), EntryPicture::IconAlert,
                                                   QStringLiteral("Try to test the address again.")});
        QCOMPARE(window->RunControl.MainRetries, 3);
        QCOMPARE(window->RunControl.Error_Count, 1);
        const QString gilRow = QStringLiteral("%1").arg(rowOf(*window, "gil@dead.test"), 2, 10, QLatin1Char('0'));
        QCOMPARE(consoleEntries(*window)
                     .filter(gilRow + QStringLiteral("|~ Resetting: [%1] for <gil@dead.test> verifiy retry").arg(m_deadHost))
                     .size(),
                 3);
        QVERIFY(beeps() >= 4); // one per firing
        checkIdle();
    }

    // A server that answers every line slowly (the first result of a batch
    // comes after more than the watchdog's period) is waited for: the
    // dialogue's lines keep the watchdog from sending its rows round. And a
    // slot whose batch has ended keeps its reply time-out off: the rows of
    // the next batch of the domain, on another slot, get no retry count, no
    // retry notice and no time-out from it.
    void aSlowServerIsWaitedForBatchByBatch()
    {
        // Each line comes well within the reply time-out; the first result of
        // a batch (greeting, HELO, MAIL FROM, RCPT TO) after more than the
        // watchdog's period (twice the time-out). Sanitizer builds, several
        // times slower, keep the proportions on a longer scale.
        app().Prefs_VerifierTimeOut = testenv::safetyLimitMs(800);
        m_slow.lineDelayMs = testenv::safetyLimitMs(450);
        app().Prefs_TryRSET = 0;
        app().Prefs_Group = 2;
        app().Prefs_MaxConnections = 2;
        QStringList addresses;
        for (int i = 1; i <= 6; ++i)
            addresses << QStringLiteral("user%1@lag1.test").arg(i);
        addAddresses(*window, addresses);
        const int connectionsBefore = m_slow.connections;
        window->ToolbarMain()->RunButton->trigger();
        QVERIFY(waitForTheEnd(testenv::safetyLimitMs(60000)));
        for (const QString &address : addresses) {
            checkRow(address,
                     {QStringLiteral("Found"), QStringLiteral("Valid"), QStringLiteral("2"), EntryPicture::Icon_OK_Thick, {}});
            QCOMPARE(cellOf(*window, address, EntryCell::kRetries), QStringLiteral("1"));
        }
        QVERIFY(consoleEntries(*window).filter(QStringLiteral("(Retry #")).isEmpty());
        QVERIFY(consoleEntries(*window).filter(QStringLiteral("Resetting")).isEmpty());
        QCOMPARE(window->RunControl.MainRetries, 0);
        QCOMPARE(m_slow.connections - connectionsBefore, 3);
        QVERIFY(window->statuses.contains(QStringLiteral("[Done] 6/6 e-mail(s) verified.")));
    }

    // While a run holds row numbers, nothing replaces or reorders the rows:
    // the sort by a heading, Import from the menu, the toolbar and the
    // instructions' link, a dropped file, the delete keys. Every result then
    // lands on its own address.
    void nothingReplacesOrReordersTheRowsOfARun()
    {
        app().Prefs_Group = 2;
        app().Prefs_MaxConnections = 2;
        QStringList addresses;
        for (int domain = 1; domain <= 3; ++domain) {
            for (const char *user : {"keep", "drop", "take"}) {
                const QString address = QStringLiteral("%1%2@lag%3.test").arg(QLatin1String(user)).arg(domain).arg(domain);
                addresses << address;
                if (QLatin1String(user) == u"drop")
                    m_slow.rcptReplies[address] = kBadReply;
            }
        }
        addAddresses(*window, addresses);
        const QString other = m_dir.filePath(QStringLiteral("other list.txt"));
        shelltest::writeFile(other, QByteArrayLiteral("zed@also.test\nann@also.test\n"));

        // Any dialog that opens is recorded and closed.
        QStringList dialogs;
        QTimer closer;
        connect(&closer, &QTimer::timeout, this, [&] {
            if (QWidget *modal = QApplication::activeModalWidget()) {
                dialogs << modal->metaObject()->className();
                modal->close();
            }
        });
        closer.start(20);

        window->ToolbarMain()->RunButton->trigger();
        QVERIFY(spinUntil([&] { return window->RunControl.Status_Verified_Count > 0; }, 20000));
        QVERIFY(window->RunControl.Status_Processing);
        QStringList before;
        for (qint64 row = 0; row < window->queueList().count(); ++row)
            before << window->queueList().cell(row, EntryCell::kAddress);
        // The paths that changed the rows, checked once the run has ended.
        QStringList changedBy;
        const auto check = [&](const char *path) {
            QStringList now;
            for (qint64 row = 0; row < window->queueList().count(); ++row)
                now << window->queueList().cell(row, EntryCell::kAddress);
            if (now != before) {
                changedBy << QString::fromLatin1(path);
                before = now;
            }
        };

        // A heading click (twice: descending).
        QHeaderView *header = window->LB_Queue()->horizontalHeader();
        const int x = header->sectionViewportPosition(2) + header->sectionSize(2) / 2;
        for (int i = 0; i < 2; ++i)
            QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(x, header->height() / 2));
        check("sort");
        // Import: the menu item and the toolbar button are not offered, and
        // neither they nor the link open anything.
        app().Interface_EnableMenuItems(window->menuBarOfWindow());
        QStringList offered;
        for (const char *name : {"FileSelectFile", "FileClose", "EditPaste"}) {
            if (window->menuBarOfWindow()->item(QString::fromLatin1(name))->isEnabled())
                offered << QString::fromLatin1(name);
        }
        if (window->ToolbarMain()->ImportButton->isEnabled())
            offered << QStringLiteral("ImportButton");
        if (window->GL_Instructions()->isEnabled())
            offered << QStringLiteral("GL_Instructions");
        window->menuHandlers().run(QStringLiteral("FileSelectFile"));
        check("Import menu item");
        window->ToolbarMain_Pressed(window->ToolbarMain()->ImportButton);
        check("Import button");
        Q_EMIT window->GL_Instructions()->linkActivated(QStringLiteral("OpenDialog"));
        check("instructions link");
        // A dropped file is refused at the door and when dropped.
        QMimeData drop;
        drop.setUrls({QUrl::fromLocalFile(other)});
        const bool dragRefused = window->Event_DragEnter(&drop, Qt::CopyAction);
        window->Event_DropObject(&drop, Qt::CopyAction);
        spinFor(200);
        check("drop");
        // Pasted text and a dropped contact card.
        QGuiApplication::clipboard()->setText(QStringLiteral("pasted@also.test"));
        window->LB_Queue()->setFocus();
        window->FocusedControl = window->LB_Queue();
        window->menuHandlers().run(QStringLiteral("EditPaste"));
        spinFor(200);
        check("paste");
        QMimeData card;
        card.setText(QStringLiteral("BEGIN:VCARD\nEMAIL:card@also.test\nEND:VCARD\n"));
        window->Event_DropObject(&card, Qt::CopyAction);
        check("contact card");
        // The delete keys.
        window->LB_Queue()->selectAll();
        QTest::keyClick(window->LB_Queue(), Qt::Key_Delete);
        check("Delete key");

        QVERIFY(waitForTheEnd(30000));
        closer.stop();
        // Every address has its own verdict.
        for (const QString &address : addresses) {
            const bool bad = address.startsWith(QStringLiteral("drop"));
            QCOMPARE(cellOf(*window, address, EntryCell::kProgress),
                     bad ? QStringLiteral("Bad") : QStringLiteral("Valid"));
            QCOMPARE(cellOf(*window, address, EntryCell::kResultCode), bad ? QStringLiteral("-2") : QStringLiteral("2"));
        }
        QCOMPARE(changedBy, QStringList());
        QCOMPARE(dialogs, QStringList());
        QCOMPARE(offered, QStringList());
        QVERIFY(dragRefused);
        QCOMPARE(window->RunControl.Good_Count, 6);
        QCOMPARE(window->RunControl.Bad_Count, 3);
        // Idle again: Import is offered and a drop is taken.
        QVERIFY(window->ToolbarMain()->ImportButton->isEnabled());
        QVERIFY(!window->Event_DragEnter(&drop, Qt::CopyAction));
    }

    // Both lookup methods: the DNS kit, pointed at the same server.
    void aListIsVerifiedThroughTheDnsKit()
    {
        app().Prefs_LookupType = 1;
        window->lookupKit =
            std::make_shared<platform::ResolverDnsKit>(platform::ResolverSettings{m_dns.address()});
        addAddresses(*window, {QStringLiteral("alice@good.test"), QStringLiteral("eve@nomx.test")});
        window->ToolbarMain()->RunButton->trigger();
        QVERIFY(waitForTheEnd(60000));
        checkRow(QStringLiteral("alice@good.test"),
                 {QStringLiteral("Found"), QStringLiteral("Valid"), QStringLiteral("2"), EntryPicture::Icon_OK_Thick, {}});
        checkRow(QStringLiteral("eve@nomx.test"), {QStringLiteral("No response"), QStringLiteral("Unable to test"),
                                                   QStringLiteral("3"), EntryPicture::IconAlert, {}});
        QCOMPARE(window->queueList().cell(0, EntryCell::kExchangers), m_good.host);
        checkIdle();
    }

    // ---- Stop ---------------------------------------------------------------------------------

    void stopEndsTheRunAndStartsNothingMore()
    {
        QStringList addresses;
        for (int domain = 1; domain <= 6; ++domain) {
            for (int i = 1; i <= 3; ++i)
                addresses << QStringLiteral("user%1@lag%2.test").arg(i).arg(domain);
        }
        addAddresses(*window, addresses);
        window->ToolbarMain()->RunButton->trigger();
        const auto anyResult = [&] {
            for (qint64 row = 0; row < window->queueList().count(); ++row) {
                if (!window->queueList().cell(row, EntryCell::kResultCode).isEmpty())
                    return true;
            }
            return false;
        };
        QVERIFY(spinUntil(anyResult, 60000));
        QVERIFY(window->RunControl.Status_Processing);
        window->ToolbarMain()->StopButton->trigger();
        QVERIFY(!window->RunControl.Status_Processing);
        checkIdle(QStringLiteral("Operation cancelled by user!"));

        spinFor(50);
        const int connections = m_slow.connections;
        const qsizetype lookups = consoleEntries(*window).filter(QStringLiteral("> MX Lookup <")).size();
        spinFor(1500);
        QCOMPARE(m_slow.connections, connections);
        QCOMPARE(consoleEntries(*window).filter(QStringLiteral("> MX Lookup <")).size(), lookups);
        QVERIFY(spinUntil([&] { return m_slow.openNow == 0; }, 60000));
        // Every row is closed: a result, or cancelled; none left waiting or in progress.
        qint64 cancelled = 0;
        for (qint64 row = 0; row < window->queueList().count(); ++row) {
            const QString progress = window->queueList().cell(row, EntryCell::kProgress);
            QVERIFY2(!progress.isEmpty() && progress != QStringLiteral("Connecting...")
                         && progress != QStringLiteral("Scanning...") && !progress.contains(QStringLiteral("Retry")),
                     qPrintable(progress));
            QVERIFY(!window->queueList().cell(row, EntryCell::kResultCode).isEmpty());
            cancelled += progress == QStringLiteral("Cancelled") ? 1 : 0;
        }
        QVERIFY(cancelled > 0);
        QVERIFY(!window->Timer1()->isActive());
        // Reports still on their way named rows in work: the line keeps the
        // user's stop.
        QCOMPARE(window->ST_Status()->text(), QStringLiteral("Operation cancelled by user!"));
        checkCountersFollowTheList();
    }

    // A stop while connections are in the middle of their dialogues (rows
    // waiting for their retry after a silent server, rows on a slow server
    // between two commands) leaves no row showing a test in progress: a row
    // the stop marks shows the untested picture, every other row the picture
    // of its result, and the reports that still come in change that for none.
    void aStopLeavesNoRowShowingATestInProgress()
    {
        app().Prefs_VerifierTimeOut = 300;
        app().Prefs_VerifierRetries = 5;
        app().Prefs_MaxConnections = 6; // every domain has its connection at once
        QStringList addresses;
        for (int i = 1; i <= 3; ++i)
            addresses << QStringLiteral("wait%1@silent.test").arg(i);
        for (int domain = 1; domain <= 3; ++domain) {
            for (int i = 1; i <= 3; ++i)
                addresses << QStringLiteral("user%1@lag%2.test").arg(i).arg(domain);
        }
        addAddresses(*window, addresses);
        const QueueListModel &list = window->queueList();
        const auto rowsWith = [&](EntryPicture picture) {
            qint64 rows = 0;
            for (qint64 row = 0; row < list.count(); ++row)
                rows += list.picture(row) == picture ? 1 : 0;
            return rows;
        };
        window->ToolbarMain()->RunButton->trigger();
        // A retry notice came (that row shows it is being tried again) while
        // the slow server is in a dialogue.
        QVERIFY(spinUntil([&] { return rowsWith(EntryPicture::Icon_Refresh) > 0 && m_slow.openNow > 0; }, 60000));
        QVERIFY(window->RunControl.Status_Processing);
        window->ToolbarMain()->StopButton->trigger();
        QVERIFY(spinUntil([&] { return !window->Verify_Stopping() && !window->Verify_CountingEnd(); }, 30000));

        const auto checkPictures = [&] {
            qint64 cancelled = 0;
            for (qint64 row = 0; row < list.count(); ++row) {
                const QString progress = list.cell(row, EntryCell::kProgress);
                const QString where = list.cell(row, EntryCell::kAddress) + u' ' + progress;
                const EntryPicture picture = list.picture(row);
                QVERIFY2(picture != EntryPicture::Icon_Refresh, qPrintable(where));
                if (progress == QStringLiteral("Cancelled")) {
                    ++cancelled;
                    QVERIFY2(picture == EntryPicture::Icon_Recipient_Generic, qPrintable(where));
                } else {
                    QVERIFY2(picture == entryPictureForResultCode(list.cell(row, EntryCell::kResultCode).toLongLong()),
                             qPrintable(where));
                }
            }
            QVERIFY(cancelled > 0);
        };
        checkPictures();
        if (QTest::currentTestFailed())
            return;
        // What the servers and the slots still had on their way.
        QVERIFY(spinUntil([&] { return m_slow.openNow == 0 && m_silent.openNow == 0; }, 60000));
        spinFor(500);
        checkPictures();
        if (QTest::currentTestFailed())
            return;
        checkCountersFollowTheList();
    }

    // A lookup still on its way when the user stops the run never answers
    // onto the list that replaces the stopped one, nor onto rows sorted
    // since: the end of the run stops it.
    void aLookupOnItsWayAfterStopLandsOnNoRow()
    {
        app().Prefs_LookupType = 1;
        const auto kit = std::make_shared<HeldDnsKit>(m_good.host);
        window->lookupKit = kit;
        // Whatever happens, the held queries end with the test.
        const auto releaseKit = qScopeGuard([&] { kit->release(); });
        addAddresses(*window, {QStringLiteral("ann@held.test"), QStringLiteral("bob@held.test"),
                               QStringLiteral("cid@held2.test")});
        window->ToolbarMain()->RunButton->trigger();
        QVERIFY(spinUntil([&] { return kit->asked() >= 2; }, 30000));
        window->ToolbarMain()->StopButton->trigger();
        QVERIFY(!window->RunControl.Status_Processing);

        // Import... replaces the list with another.
        const QString fresh = m_dir.filePath(QStringLiteral("fresh list.txt"));
        shelltest::writeFile(fresh, QByteArrayLiteral("new1@fresh.test\nnew2@fresh.test\nnew3@fresh.test\n"));
        docfile::setOpenFileChooser([&](QWidget *, const QString &) { return fresh; });
        const auto chooser = qScopeGuard([] { docfile::setOpenFileChooser({}); });
        window->ToolbarMain()->ImportButton->trigger();
        QVERIFY(spinUntil([&] {
            return window->queueList().count() == 3 && !window->Loading_isRunning() && !window->Status_LoadingDocument;
        }, 30000));

        // The held lookups answer now; their slots end and deliver.
        kit->release();
        const auto settled = [&] {
            for (const std::unique_ptr<cLookUp> &slot : window->RunControl.Lookup) {
                if (slot && (slot->isThreadRunning() || slot->queue().pendingCount() > 0))
                    return false;
            }
            return true;
        };
        QVERIFY(spinUntil(settled, 30000));
        spinFor(150); // a delivery tick after the last record
        for (qint64 row = 0; row < 3; ++row) {
            const QString address = window->queueList().cell(row, EntryCell::kAddress);
            QVERIFY2(address.endsWith(QStringLiteral("@fresh.test")), qPrintable(address));
            for (const int cell : {EntryCell::kLookupOutcome, EntryCell::kExchangers, EntryCell::kLookupDone,
                                   EntryCell::kProgress, EntryCell::kResultCode})
                QVERIFY2(window->queueList().cell(row, cell).isEmpty(), qPrintable(address));
        }
        QCOMPARE(consoleEntries(*window).filter(QStringLiteral("@fresh.test")), QStringList());
        QCOMPARE(window->RunControl.Status_Verified_Count, 0);
        QCOMPARE(window->RunControl.Good_Count + window->RunControl.Bad_Count + window->RunControl.Error_Count, 0);
    }

    // The counters, badges, summary and shares say what the list holds.
    void checkCountersFollowTheList()
    {
        qint64 good = 0, bad = 0, unable = 0;
        for (qint64 row = 0; row < window->queueList().count(); ++row) {
            const QString code = window->queueList().cell(row, EntryCell::kResultCode);
            const QString result = window->queueList().cell(row, EntryCell::kProgress);
            good += code == u"2" || code == u"1";
            bad += code == u"-1" || code == u"-2";
            unable += code == u"3" && result != u"Cancelled";
        }
        const qint64 verified = good + bad + unable;
        QCOMPARE(window->RunControl.Good_Count, good);
        QCOMPARE(window->RunControl.Bad_Count, bad);
        QCOMPARE(window->RunControl.Error_Count, unable);
        QCOMPARE(window->RunControl.Status_Verified_Count, verified);
        const qint64 counts[] = {good, bad, unable};
        cColoredCountLabel *badges[] = {window->CV_GoodAddresses(), window->CV_BadAddresses(),
                                        window->CV_UnableToTestAddresses()};
        double shares = 0;
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(badges[i]->FormattedCount(), QString::number(counts[i]));
            QCOMPARE(window->LB_Results()->item(i, 1)->text(), QString::number(counts[i]));
            QString ratio = window->LB_Results()->item(i, 2)->text();
            QVERIFY(ratio.endsWith(u'%'));
            ratio.chop(1);
            shares += ratio.toDouble();
        }
        if (verified > 0)
            QVERIFY2(qAbs(shares - 100.0) < 0.02, qPrintable(QString::number(shares)));
    }

    // A run whose deliveries take one record, and whose lookup results reach
    // one row, at a time ends as any other: every row with its domain's
    // exchangers and its verdict, the counters right, and no row handed to
    // a connection before its domain's result was written into it.
    void aRunOfTinyDeliveriesEndsAsAnyOther()
    {
        app().Prefs_Group = 20;
        window->Verify_SetDeliveryLimits(60000, 1);
        QStringList addresses;
        for (int i = 0; i < 160; ++i) {
            const QString address = QStringLiteral("p%1@shop%2.test").arg(i).arg(i < 120 ? 1 : 2);
            if (i % 9 == 4)
                m_good.rcptReplies[address] = kBadReply;
            addresses << address;
        }
        addAddresses(*window, addresses);
        QStringList takenTooEarly;
        connect(&window->queueList(), &QAbstractItemModel::dataChanged, window,
                [&](const QModelIndex &from, const QModelIndex &to) {
                    const QueueListModel &list = window->queueList();
                    for (int row = from.row(); row <= to.row(); ++row) {
                        if (list.cell(row, EntryCell::kProgress) == QStringLiteral("Connecting...")
                            && (list.cell(row, EntryCell::kExchangers).isEmpty()
                                || list.cell(row, EntryCell::kLookupDone).isEmpty()))
                            takenTooEarly << list.cell(row, EntryCell::kAddress);
                    }
                });
        window->ToolbarMain()->RunButton->trigger();
        QVERIFY(waitForTheEnd(120000));
        QCOMPARE(takenTooEarly, QStringList());
        qint64 bad = 0;
        for (const QString &address : addresses) {
            const bool refused = m_good.rcptReplies.count(address) > 0;
            bad += refused ? 1 : 0;
            checkRow(address, {QStringLiteral("Found"), refused ? QStringLiteral("Bad") : QStringLiteral("Valid"),
                               refused ? QStringLiteral("-2") : QStringLiteral("2"),
                               refused ? EntryPicture::Icon_KO_Thick : EntryPicture::Icon_OK_Thick, {}});
            QCOMPARE(cellOf(*window, address, EntryCell::kExchangers), m_good.host);
            m_good.rcptReplies.erase(address);
        }
        QCOMPARE(window->RunControl.Bad_Count, bad);
        QCOMPARE(window->RunControl.Good_Count, 160 - bad);
        QVERIFY(window->statuses.contains(QStringLiteral("[Done] 160/160 e-mail(s) verified.")));
        checkCountersFollowTheList();
        checkIdle();
    }

    // ---- Fifty rows ---------------------------------------------------------------------------

    void aRunOfFiftyRows()
    {
        QStringList addresses;
        for (int i = 0; i < 50; ++i) {
            const QString address = i % 10 == 9 ? QStringLiteral("someone%1@nomx.test").arg(i)
                                                : QStringLiteral("user%1@shop%2.test").arg(i).arg(i % 5 + 1);
            if (i % 7 == 3)
                m_good.rcptReplies[address] = kBadReply;
            addresses << address;
        }
        addAddresses(*window, addresses);
        const QString picture = qEnvironmentVariable("CORVANE_RUN_SCREENSHOT",
                                                     m_dir.filePath(QStringLiteral("fifty-rows.png")));
        window->ToolbarMain()->RunButton->trigger();
        // Under way: the progress picture's page and the counters so far.
        QVERIFY(spinUntil([&] { return window->RunControl.Status_Verified_Count >= 20; }, 90000));
        QVERIFY(window->RunControl.Status_Processing);
        QCOMPARE(window->PagePanel_Top()->currentIndex(), 1);
        QVERIFY(window->ST_Tested()->text().endsWith(QStringLiteral("/50")));
        QVERIFY(window->grab().save(QString(picture).replace(QStringLiteral(".png"), QStringLiteral("-running.png"))));
        QVERIFY(waitForTheEnd(90000));
        qint64 good = 0;
        qint64 bad = 0;
        qint64 unable = 0;
        for (qint64 row = 0; row < 50; ++row) {
            const QString code = window->queueList().cell(row, EntryCell::kResultCode);
            good += code == QStringLiteral("2");
            bad += code == QStringLiteral("-2");
            unable += code == QStringLiteral("3");
        }
        QCOMPARE(good + bad + unable, 50);
        QCOMPARE(unable, 5);
        QCOMPARE(bad, 7);
        QVERIFY(window->statuses.contains(QStringLiteral("[Done] 50/50 e-mail(s) verified.")));
        QCOMPARE(window->RunControl.Good_Count, good);
        QCOMPARE(window->RunControl.Bad_Count, bad);
        QCOMPARE(window->RunControl.Error_Count, unable);
        checkIdle();

        // The window as the user sees it at the end of the run.
        window->LB_Queue()->selectRow(3);
        window->TabPanel1()->setCurrentIndex(0);
        spinFor(100);
        QVERIFY(window->grab().save(picture));
    }
};

CORVANE_SHELL_TEST_MAIN(Main, RunEndToEndTest)
#include "run_end_to_end_qtest.moc"
