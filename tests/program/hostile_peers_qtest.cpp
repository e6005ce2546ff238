// Verification runs against hostile peers, on loopback only, in a real
// document window: mail servers that send a 10 MB line, drip one byte a
// second, send binary and NUL bytes, close in the middle of a reply, put
// Tab, CR or LF inside replies, or never greet; and a DNS server of the
// test's own that answers with a huge MX set, with malformed messages (a
// compression loop, records missing, names that are no host names) or not
// at all. Each run ends, every row gets a sound result, what the window
// keeps stays bounded, and the saved document reads back the same.

#include "document/run_test_support.h"

#include "model/document_format.h"

#include <QFile>
#include <QHostAddress>
#include <QNetworkDatagram>
#include <QUdpSocket>

#include <unistd.h>

using namespace runtest;
using smtpfake::FakeSmtpServer;
using smtpfake::ListenResult;
using smtpfake::Say;
using smtpfake::Script;

namespace {

// ---- A DNS server that answers as the test says ------------------------------------------

QByteArray u16(int value)
{
    QByteArray out(2, '\0');
    out[0] = char((value >> 8) & 0xff);
    out[1] = char(value & 0xff);
    return out;
}

// A name in wire format, labels as given (any bytes).
QByteArray wireName(const QList<QByteArray> &labels)
{
    QByteArray out;
    for (const QByteArray &label : labels)
        out += char(label.size()) + label;
    return out + '\0';
}

QByteArray wireName(const QString &dotted)
{
    QList<QByteArray> labels;
    for (const QString &label : dotted.split(u'.', Qt::SkipEmptyParts))
        labels << label.toLatin1();
    return wireName(labels);
}

// One MX record whose owner points at the question's name (offset 12).
QByteArray mxRecord(int preference, const QByteArray &exchange)
{
    const QByteArray data = u16(preference) + exchange;
    return QByteArray::fromHex("c00c000f000100000e10") + u16(int(data.size())) + data;
}

// The reply to a query (its id and question copied), with the answer records
// and the counts given; the counts need not match what follows.
QByteArray reply(const QByteArray &query, int answerCount, const QByteArray &answers, int rcode = 0)
{
    const qsizetype questionEnd = query.indexOf('\0', 12) + 5;
    QByteArray out = query.left(2);
    out += char(0x85);        // QR, AA, RD
    out += char(0x80 | rcode); // RA
    out += u16(1) + u16(answerCount) + u16(0) + u16(0);
    out += query.mid(12, questionEnd - 12);
    return out + answers;
}

// The question's name, lower case, dotted.
QString questionName(const QByteArray &query)
{
    QStringList labels;
    qsizetype at = 12;
    while (at < query.size() && query[at] != '\0') {
        const int length = quint8(query[at]);
        labels << QString::fromLatin1(query.mid(at + 1, length)).toLower();
        at += 1 + length;
    }
    return labels.join(u'.');
}

class HostileDnsServer : public QObject {
public:
    // Answers for a name: the bytes to send for a query (its id and
    // question in it), or an empty array for silence.
    std::map<QString, std::function<QByteArray(const QByteArray &query)>> answers;
    QString host;
    int queries = 0;

    bool listen(unsigned seed)
    {
        for (unsigned i = 0; i < 200; ++i) {
            const unsigned n = (seed + i) % 60000;
            const QString address = QStringLiteral("127.54.%1.%2").arg(n / 250).arg(n % 250 + 1);
            if (m_socket.bind(QHostAddress(address), 53)) {
                host = address;
                connect(&m_socket, &QUdpSocket::readyRead, this, [this] { answerAll(); });
                return true;
            }
        }
        return false;
    }

private:
    void answerAll()
    {
        while (m_socket.hasPendingDatagrams()) {
            const QNetworkDatagram query = m_socket.receiveDatagram();
            const QByteArray data = query.data();
            if (data.size() < 17)
                continue;
            ++queries;
            const auto it = answers.find(questionName(data));
            const QByteArray out = it == answers.end() ? reply(data, 0, QByteArray(), 3) : it->second(data);
            if (!out.isEmpty())
                m_socket.writeDatagram(out, query.senderAddress(), quint16(query.senderPort()));
        }
    }

    QUdpSocket m_socket;
};

// The bytes of a literal, NUL bytes inside it included.
template <size_t N>
QByteArray raw(const char (&text)[N])
{
    return QByteArray(text, qsizetype(N - 1));
}

// The final result codes of a row.
const QStringList kFinalCodes = {"2", "1", "-1", "-2", "3"};

const qsizetype kTenMegabytes = 10 * 1024 * 1024;

} // namespace

class HostilePeersTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    HostileDnsServer m_dns;
    FakeSmtpServer m_good;      // a plain server, for the huge MX set
    FakeSmtpServer m_flood;     // a 10 MB line for a reply
    FakeSmtpServer m_drip;      // one byte a second
    FakeSmtpServer m_binary;    // binary and NUL bytes in its replies
    FakeSmtpServer m_cut;       // closes in the middle of a reply
    FakeSmtpServer m_breaks;    // Tab, CR and LF inside its replies
    FakeSmtpServer m_mute;      // never greets
    QPointer<RunWindow> window;

    Main &app() { return *App(); }

    // The addresses of a run: two rows for each hostile peer.
    QStringList addresses() const
    {
        QStringList list;
        for (const char *domain : {"huge.test", "loop.test", "short.test", "evil.test", "silent.test", "flood.test",
                                   "drip.test", "binary.test", "cut.test", "breaks.test", "mute.test"}) {
            for (const char *user : {"ann", "bob"})
                list << QStringLiteral("%1@%2").arg(QLatin1String(user), QLatin1String(domain));
        }
        return list;
    }

    void answerWithServer(const QString &domain, const FakeSmtpServer &server)
    {
        const QByteArray exchange = wireName(server.host);
        m_dns.answers[domain] = [exchange](const QByteArray &query) { return reply(query, 1, mxRecord(10, exchange)); };
    }

    // Runs the list to its end with the lookup method, then checks every
    // row, the window's bounds and the saved document.
    void runAndCheck()
    {
        addAddresses(*window, addresses());
        window->ToolbarMain()->RunButton->trigger();
        QVERIFY(spinUntil([&] { return !window->RunControl.Status_Processing; }, 240000));

        const QueueListModel &list = window->queueList();
        QCOMPARE(list.count(), qint64(addresses().size()));
        for (qint64 row = 0; row < list.count(); ++row) {
            const QString address = list.cell(row, EntryCell::kAddress);
            const QString code = list.cell(row, EntryCell::kResultCode);
            const QString domain = address.section(u'@', 1);
            QVERIFY2(kFinalCodes.contains(code), qPrintable(address + u' ' + code));
            // Nothing could be tested where no sound exchanger or session exists.
            if (QStringList{"loop.test", "evil.test", "silent.test", "flood.test", "drip.test", "mute.test"}
                    .contains(domain))
                QVERIFY2(code == QStringLiteral("3"), qPrintable(address + u' ' + code));
            // The huge MX set names the plain server: it answers for real,
            // unless the busy process (a 10 MB line goes through it) kept
            // its reply past the short time-out.
            if (domain == QStringLiteral("huge.test"))
                QVERIFY2(code == QStringLiteral("2") || code == QStringLiteral("3"), qPrintable(address + u' ' + code));
            // No exchanger that is no host name is kept.
            for (const QString &host : list.cell(row, EntryCell::kExchangers).split(u',', Qt::SkipEmptyParts))
                QVERIFY2(reDevuvod::Internet_isValidHostName(host), qPrintable(address + u' ' + host));
            // What a row keeps stays bounded, whatever the server sent.
            for (int cell = 0; cell < EntryCell::kCount; ++cell) {
                QVERIFY2(list.cell(row, cell).size() <= cVerifier::kMaxReplyBytes, qPrintable(address));
                QVERIFY2(list.entries()[size_t(row)].tag(cell).size() <= 2 * cVerifier::kMaxReplyBytes,
                         qPrintable(address));
            }
        }
        // The console keeps a cut piece of the 10 MB line, not the line: a
        // logged reply is cut, and a slot keeps little once its batch ended.
        QVERIFY2(window->ED_Log()->toPlainText().size() < 1024 * 1024,
                 qPrintable(QString::number(window->ED_Log()->toPlainText().size())));
        // The servers were met (their domains' lookups answered in time).
        QVERIFY(m_flood.connections + m_drip.connections + m_binary.connections + m_cut.connections
                    + m_breaks.connections + m_mute.connections
                > 0);

        // Saved and read back: every cell and tag of every row, and the log.
        window->VerifyDocumentFile = m_dir.filePath(QStringLiteral("hostile.cvq"));
        window->Document_Save();
        QFile saved(window->VerifyDocumentFile);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        const docfile::DocumentContent read = docfile::readDocument(QByteArrayView(saved.readAll()));
        QCOMPARE(read.refusedEntries, qint64(0));
        QCOMPARE(qint64(read.entries.size()), list.count());
        for (qint64 row = 0; row < list.count(); ++row) {
            for (int cell = 0; cell < EntryCell::kCount; ++cell) {
                QCOMPARE(read.entries[size_t(row)].cell(cell), list.cell(row, cell));
                QCOMPARE(read.entries[size_t(row)].tag(cell), list.entries()[size_t(row)].tag(cell));
            }
        }
        QCOMPARE(read.log, docfile::logLines(window->ED_Log()->toPlainText()).join(u'\n'));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        setErrorLogFolder(m_dir.filePath(QStringLiteral("Error Logs")));
        QDir().mkpath(errorLogFolder());
        platform::setBeeper([] {});
        quietActivities();
        const unsigned seed = unsigned(getpid()) * 11u;
        unsigned offset = 0;
        for (FakeSmtpServer *server : {&m_good, &m_flood, &m_drip, &m_binary, &m_cut, &m_breaks, &m_mute}) {
            const ListenResult listening = server->listenLoopback(seed + 1000u * offset++);
            if (listening == ListenResult::NotPermitted)
                QSKIP("port 25 cannot be bound here");
            QVERIFY(listening == ListenResult::Ok);
        }
        if (!m_dns.listen(seed))
            QSKIP("port 53 cannot be bound here");

        // A 10 MB line for the reply to HELO.
        m_flood.respond = [this](const QString &command, int) -> Script {
            if (command.startsWith(QLatin1String("HELO")))
                return {{QByteArray(kTenMegabytes, 'x') + "\r\n"}};
            return m_flood.defaultAnswer(command);
        };
        // The greeting, one byte a second.
        m_drip.greeting.clear();
        for (char c : QByteArray("220 drip.test ESMTP\r\n"))
            m_drip.greeting.push_back({QByteArray(1, c), 1000});
        // Binary and NUL bytes in every reply.
        m_binary.greeting = {{raw("220 \x00\xff\x01\x7f binary\r\n")}};
        m_binary.respond = [this](const QString &command, int) -> Script {
            if (command.startsWith(QLatin1String("RCPT")))
                return {{raw("550 \x00\x00 5.1.1 \xfe\xff no\r\n")}};
            if (command.startsWith(QLatin1String("HELO")))
                return {{raw("250\x00 hello\r\n250 ok\x00\r\n")}};
            return m_binary.defaultAnswer(command);
        };
        // The reply to RCPT TO cut off, then the connection closed.
        m_cut.respond = [this](const QString &command, int) -> Script {
            if (command.startsWith(QLatin1String("RCPT")))
                return {{"550 5.1", 0, true}};
            return m_cut.defaultAnswer(command);
        };
        // Tab, CR and LF inside replies.
        m_breaks.respond = [this](const QString &command, int) -> Script {
            if (command.startsWith(QLatin1String("HELO")))
                return {{"250-breaks\ttest\r250-more\nlines\r\n250 ok\r\n"}};
            if (command.startsWith(QLatin1String("RCPT")))
                return {{"550\t5.1.1 no\rsuch\nuser\tVerifyResult\t2\r\n"}};
            return m_breaks.defaultAnswer(command);
        };
        m_mute.greeting.clear();

        // The DNS answers.
        m_dns.answers[QStringLiteral("huge.test")] = [this](const QByteArray &query) {
            QByteArray records;
            const QByteArray exchange = wireName(m_good.host);
            for (int i = 0; i < 300; ++i)
                records += mxRecord(i % 7, exchange);
            return reply(query, 300, records);
        };
        m_dns.answers[QStringLiteral("loop.test")] = [](const QByteArray &query) {
            // The exchange's name points at itself.
            const qsizetype at = query.indexOf('\0', 12) + 5 + 12 + 2;
            const QByteArray loop = char(0xc0 | ((at >> 8) & 0x3f)) + QByteArray(1, char(at & 0xff));
            return reply(query, 1, mxRecord(10, loop));
        };
        m_dns.answers[QStringLiteral("short.test")] = [this](const QByteArray &query) {
            // Five records announced, one and a half sent.
            const QByteArray one = mxRecord(10, wireName(m_good.host));
            return reply(query, 5, one + one.left(9));
        };
        m_dns.answers[QStringLiteral("evil.test")] = [](const QByteArray &query) {
            QByteArray records;
            records += mxRecord(1, wireName(QList<QByteArray>{"mx\r\nRSET", "evil", "test"}));
            records += mxRecord(2, wireName(QList<QByteArray>{QByteArray("a\0b", 3), "test"}));
            records += mxRecord(3, wireName(QList<QByteArray>{"-x", "evil", "test"}));
            records += mxRecord(4, wireName(QList<QByteArray>{"a;id", "test"}));
            records += mxRecord(5, wireName(QList<QByteArray>{QByteArray(63, 'a'), QByteArray(63, 'b'),
                                                               QByteArray(63, 'c'), QByteArray(63, 'd'), "test"}));
            return reply(query, 5, records);
        };
        m_dns.answers[QStringLiteral("silent.test")] = [](const QByteArray &) { return QByteArray(); };
        answerWithServer(QStringLiteral("flood.test"), m_flood);
        answerWithServer(QStringLiteral("drip.test"), m_drip);
        answerWithServer(QStringLiteral("binary.test"), m_binary);
        answerWithServer(QStringLiteral("cut.test"), m_cut);
        answerWithServer(QStringLiteral("breaks.test"), m_breaks);
        answerWithServer(QStringLiteral("mute.test"), m_mute);
    }

    void init()
    {
        applyRunSettings(app(), m_dns.host, m_dir.filePath(QStringLiteral("Connection Logs")));
        window = newWindow();
    }

    void cleanup() { closeWindow(window); }

    void throughDig() { runAndCheck(); }

    void throughTheDnsKit()
    {
        app().Prefs_LookupType = 1;
        window->lookupKit =
            std::make_shared<platform::ResolverDnsKit>(platform::ResolverSettings{m_dns.host, 53, 1, 1});
        runAndCheck();
    }
};

CORVANE_SHELL_TEST_MAIN(Main, HostilePeersTest)
#include "hostile_peers_qtest.moc"
