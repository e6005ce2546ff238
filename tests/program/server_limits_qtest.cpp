// List runs in a real document window against servers that defend
// themselves: a scripted server that, like a stock Postfix, counts the
// refused recipients of a session (whatever RSET does) and ends the session
// with "421 4.7.0 Error: too many errors" once there are too many. Large
// groups hit that limit on every connection; the rows the server was not
// asked about go back to the queue and are tested on new connections,
// without spending their retries, and every verdict is the server's truth.

#include "document/run_test_support.h"

#include "support/dnsmasq_fixture.h"

using namespace runtest;
using smtpfake::FakeSmtpServer;
using smtpfake::ListenResult;
using smtpfake::Script;

namespace {

constexpr int kErrorLimit = 3;

bool known(int i)
{
    return i % 2 == 0;
}

} // namespace

class ServerLimitsTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    testenv::DnsmasqServer m_dns;
    FakeSmtpServer m_strict; // ends a session after kErrorLimit refused recipients
    std::map<int, int> m_errors; // refused commands by connection
    QPointer<RunWindow> window;

    Main &app() { return *App(); }

    static QStringList addresses()
    {
        QStringList list;
        for (int i = 0; i < 40; ++i)
            list << QStringLiteral("user%1@strict.test").arg(i);
        return list;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        setErrorLogFolder(m_dir.filePath(QStringLiteral("Error Logs")));
        QDir().mkpath(errorLogFolder());
        quietActivities();
        const ListenResult listening = m_strict.listenLoopback(unsigned(getpid()) * 13u + 5000u);
        if (listening == ListenResult::NotPermitted)
            QSKIP("port 25 cannot be bound here");
        QVERIFY(listening == ListenResult::Ok);
        m_strict.respond = [this](const QString &command, int connection) -> Script {
            int &errors = m_errors[connection];
            if (errors >= kErrorLimit)
                return {{"421 4.7.0 mx.strict.test Error: too many errors\r\n", 0, true}};
            if (command.startsWith(QLatin1String("RCPT"))) {
                const int i = command.section(u'<', 1).section(u'@', 0, 0).mid(4).toInt();
                if (!known(i)) {
                    ++errors;
                    return {{"550 5.1.1 <x>: Recipient address rejected: User unknown in virtual mailbox table\r\n"}};
                }
            }
            return m_strict.defaultAnswer(command);
        };
        QString whyNot;
        if (!m_dns.start({QStringLiteral("--mx-host=strict.test,%1,10").arg(m_strict.host)}, &whyNot))
            QSKIP(qPrintable(QStringLiteral("no loopback DNS server: ") + whyNot));
    }

    void init()
    {
        applyRunSettings(app(), m_dns.address(), m_dir.filePath(QStringLiteral("Connection Logs")));
        app().Prefs_VerifierTimeOut = 5000;
        window = newWindow();
    }

    void cleanup() { closeWindow(window); }

    // Groups far beyond the server's limit, with and without RSET.
    void largeGroupsGetTheServersTruth_data()
    {
        QTest::addColumn<int>("rset");
        QTest::addColumn<int>("connections");
        QTest::newRow("RSET off, one connection") << 0 << 1;
        QTest::newRow("RSET on, three connections") << 1 << 3;
    }

    void largeGroupsGetTheServersTruth()
    {
        QFETCH(int, rset);
        QFETCH(int, connections);
        app().Prefs_Group = 100;
        app().Prefs_TryRSET = rset;
        app().Prefs_MaxConnections = connections;
        app().Prefs_VerifierRetries = 1; // a spent retry would show
        const int before = m_strict.connections;
        addAddresses(*window, addresses());
        window->ToolbarMain()->RunButton->trigger();
        QVERIFY(spinUntil([&] { return !window->RunControl.Status_Processing; }, 120000));

        for (int i = 0; i < 40; ++i) {
            const QString address = QStringLiteral("user%1@strict.test").arg(i);
            const QString code = cellOf(*window, address, EntryCell::kResultCode);
            QVERIFY2(code == (known(i) ? QStringLiteral("2") : QStringLiteral("-2")),
                     qPrintable(address + u' ' + code + u' ' + cellOf(*window, address, EntryCell::kDetail)));
            // Tested once: the attempts the server cut short were not counted.
            QCOMPARE(cellOf(*window, address, EntryCell::kRetries), QStringLiteral("1"));
        }
        QCOMPARE(window->RunControl.Good_Count, 20);
        QCOMPARE(window->RunControl.Bad_Count, 20);
        QCOMPARE(window->RunControl.Error_Count, 0);
        // Twenty refused recipients, three a session: at least seven sessions.
        QVERIFY2(m_strict.connections - before >= 7, qPrintable(QString::number(m_strict.connections - before)));
        QVERIFY(!consoleEntries(*window).filter(QStringLiteral("go back to the queue")).isEmpty());
        QVERIFY(window->statuses.contains(QStringLiteral("[Done] 40/40 e-mail(s) verified.")));
    }
};

CORVANE_SHELL_TEST_MAIN(Main, ServerLimitsTest)
#include "server_limits_qtest.moc"
