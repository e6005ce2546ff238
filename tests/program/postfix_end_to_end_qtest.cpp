// A list run in a real document window against a real mail server: a
// private Postfix (its own folders on a loopback address of the test's own,
// a recipient map, nothing delivered) and dnsmasq naming it as the exchanger
// of the test domains. Every verdict must be the server's own truth: an
// address in its map valid, any other address of its domains bad. Skipped
// with the reason where Postfix cannot be run (not root, not installed).

#include "document/run_test_support.h"

#include "support/dnsmasq_fixture.h"
#include "support/private_postfix.h"

#include <QSet>

using namespace runtest;

namespace {

const QStringList kDomains = {QStringLiteral("alpha.test"), QStringLiteral("beta.test"), QStringLiteral("gamma.test")};
// Served by a second Postfix that ends a session at its fourth refused
// recipient ("421 4.7.0 ... Error: too many errors").
const QString kStrictDomain = QStringLiteral("delta.test");

// Twelve addresses a domain, mixed; the server knows two in three.
QStringList listAddresses()
{
    QStringList addresses;
    for (int i = 0; i < 12; ++i) {
        for (const QString &domain : kDomains)
            addresses << QStringLiteral("user%1@%2").arg(i).arg(domain);
    }
    return addresses;
}

bool known(const QString &address)
{
    return address.section(u'@', 0, 0).mid(4).toInt() % 3 != 2;
}

} // namespace

class PostfixEndToEndTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    testenv::DnsmasqServer m_dns;
    testenv::PrivatePostfix m_postfix;
    testenv::PrivatePostfix m_strict;
    QPointer<RunWindow> window;

    Main &app() { return *App(); }

    static QStringList strictAddresses()
    {
        QStringList addresses;
        for (int i = 0; i < 30; ++i)
            addresses << QStringLiteral("user%1@%2").arg(i).arg(kStrictDomain);
        return addresses;
    }

    // Every row ends with the server's truth: valid when the map has it, bad
    // otherwise; none untested or unable to test.
    void checkVerdicts(const QStringList &addresses)
    {
        const QueueListModel &list = window->queueList();
        QCOMPARE(list.count(), qint64(addresses.size()));
        qint64 valid = 0;
        for (qint64 row = 0; row < list.count(); ++row) {
            const QString address = list.cell(row, EntryCell::kAddress);
            const QString expected = known(address) ? QStringLiteral("2") : QStringLiteral("-2");
            QVERIFY2(list.cell(row, EntryCell::kResultCode) == expected,
                     qPrintable(address + QStringLiteral(": ") + list.cell(row, EntryCell::kResultCode) + u' '
                                + list.cell(row, EntryCell::kProgress) + u' ' + list.cell(row, EntryCell::kDetail) + QStringLiteral(" | ")
                                + list.tag(row, EntryCell::kVerifierStatus)));
            valid += known(address);
        }
        QCOMPARE(window->RunControl.Good_Count, valid);
        QCOMPARE(window->RunControl.Bad_Count, list.count() - valid);
        QCOMPARE(window->RunControl.Error_Count, 0);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        setErrorLogFolder(m_dir.filePath(QStringLiteral("Error Logs")));
        QDir().mkpath(errorLogFolder());
        quietActivities();
        QStringList recipients;
        for (const QString &address : listAddresses()) {
            if (known(address))
                recipients << address;
        }
        QString whyNot;
        if (!m_postfix.start(kDomains, recipients, &whyNot))
            QSKIP(qPrintable(QStringLiteral("no private Postfix: ") + whyNot));
        QStringList strictRecipients;
        for (const QString &address : strictAddresses()) {
            if (known(address))
                strictRecipients << address;
        }
        // Its limits low and without the slowing down before them, so that
        // a short list meets them several times.
        if (!m_strict.start({kStrictDomain}, strictRecipients, &whyNot, QString(),
                            {QStringLiteral("smtpd_soft_error_limit = 2"), QStringLiteral("smtpd_hard_error_limit = 4"),
                             QStringLiteral("smtpd_error_sleep_time = 0s"), QStringLiteral("in_flow_delay = 0s")}))
            QSKIP(qPrintable(QStringLiteral("no second private Postfix: ") + whyNot));
        QStringList records;
        // The exchanger by its address: the program resolves exchanger names
        // through the system's resolver, which knows no test domain.
        for (const QString &domain : kDomains)
            records << QStringLiteral("--mx-host=%1,%2,10").arg(domain, m_postfix.address());
        records << QStringLiteral("--mx-host=%1,%2,10").arg(kStrictDomain, m_strict.address());
        if (!m_dns.start(records, &whyNot))
            QSKIP(qPrintable(QStringLiteral("no loopback DNS server: ") + whyNot));
    }

    void init()
    {
        applyRunSettings(app(), m_dns.address(), m_dir.filePath(QStringLiteral("Connection Logs")));
        // A real server on a busy machine: time-outs far beyond its replies.
        app().Prefs_VerifierTimeOut = 20000;
        window = newWindow();
    }

    void cleanup() { closeWindow(window); }

    void aListIsVerifiedAgainstARealMailServer()
    {
        app().Prefs_MaxConnections = 3;
        app().Prefs_Group = 10;
        app().Prefs_TryRSET = 1;
        addAddresses(*window, listAddresses());
        window->ToolbarMain()->RunButton->trigger();
        QVERIFY(spinUntil([&] { return !window->RunControl.Status_Processing; }, 90000));
        checkVerdicts(listAddresses());
        QVERIFY(window->statuses.contains(QStringLiteral("[Done] 36/36 e-mail(s) verified.")));
        // The server saw the program's dialogue: its refusals are in its log.
        QVERIFY2(spinUntil([&] { return m_postfix.log().contains(QStringLiteral("User unknown in virtual mailbox table")); },
                           10000),
                 qPrintable(m_postfix.log().right(2000)));
    }

    // A large group against a server that ends the session at its fourth
    // refused recipient: the rows it was not asked about go back to the
    // queue and are tested on new connections, their retries unspent; every
    // verdict is still the server's truth.
    void aServerThatEndsSessionsAtItsErrorLimitGetsEveryVerdictRight()
    {
        app().Prefs_MaxConnections = 2;
        app().Prefs_Group = 100;
        app().Prefs_TryRSET = 0;
        app().Prefs_VerifierRetries = 1;
        addAddresses(*window, strictAddresses());
        window->ToolbarMain()->RunButton->trigger();
        QVERIFY(spinUntil([&] { return !window->RunControl.Status_Processing; }, 90000));
        checkVerdicts(strictAddresses());
        for (const QString &address : strictAddresses())
            QCOMPARE(cellOf(*window, address, EntryCell::kRetries), QStringLiteral("1"));
        QVERIFY(!consoleEntries(*window).filter(QStringLiteral("Error: too many errors")).isEmpty());
        QVERIFY(!consoleEntries(*window).filter(QStringLiteral("go back to the queue")).isEmpty());
        QVERIFY(window->statuses.contains(QStringLiteral("[Done] 30/30 e-mail(s) verified.")));
    }
};

CORVANE_SHELL_TEST_MAIN(Main, PostfixEndToEndTest)
#include "postfix_end_to_end_qtest.moc"
