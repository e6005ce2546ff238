#pragma once

// Test doubles for the SMTP engine, used by the tests and the benchmark:
// scripted SMTP servers listening on 127.x.y.z port 25 inside the test
// process, and a small document window that answers the bridge's queries
// from a table of rows and applies the engine's records to it.
//
// Header-only (the test folder compiles only *_test.cpp files) and free of
// GoogleTest, so that the benchmark can include it.

#include "app/prefs/main_settings.h"
#include "smtp/verifier.h"
#include "smtp/verifier_handler.h"
#include "smtp/verifier_interface.h"
#include "texts/internet.h"

#include "support/test_env.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace smtpfake {

// Runs the event loop (sleeping while nothing happens) until pred holds or
// ms have passed; returns pred(). The time limit only ends a test whose
// condition never comes, so it is generous for a busy machine.
template <class Pred>
bool spinUntil(Pred pred, int ms = 30000)
{
    if (pred())
        return true;
    QDeadlineTimer deadline(testenv::safetyLimitMs(ms));
    QEventLoop loop;
    QTimer check;
    check.setInterval(2);
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (pred() || deadline.hasExpired())
            loop.quit();
    });
    check.start();
    loop.exec();
    return pred();
}

inline void spinFor(int ms)
{
    QDeadlineTimer deadline(ms);
    spinUntil([&] { return deadline.hasExpired(); }, ms + 1000);
}

// One step of a server's answer: bytes to send after a delay, optionally
// closing the connection afterwards. Empty bytes with close only closes.
struct Say {
    QByteArray bytes;
    int delayMs = 0;
    bool close = false;
};
using Script = std::vector<Say>;

enum class ListenResult { Ok, NotPermitted, Failed };

// A scripted SMTP server. By default it behaves like a plain, accepting
// server: 220 greeting, 250 to HELO, MAIL FROM, RCPT TO and RSET, 252 to
// VRFY, 221 to QUIT and then closes. Tests change the greeting, the replies
// to RCPT TO per address, or the whole responder.
class FakeSmtpServer : public QObject {
public:
    Script greeting = {{"220 fake.test ESMTP ready\r\n"}};
    // Replies to RCPT TO by address (lower case); other addresses get rcptDefault.
    std::map<QString, QByteArray> rcptReplies;
    QByteArray rcptDefault = "250 2.1.5 Recipient OK\r\n";
    QByteArray vrfyReply = "252 2.5.2 Cannot VRFY user\r\n";
    // Waited before every reply (the greeting included).
    int lineDelayMs = 0;
    // Replaces the default answers when set: the script for one command line
    // (without CR LF) on the connection numbered from 0.
    std::function<Script(const QString &command, int connection)> respond;

    QStringList commands;            // every command received, in order
    std::vector<QStringList> byConnection;
    int connections = 0;             // connections accepted so far
    int openNow = 0;
    int maxOpenAtOnce = 0;
    // Sessions between HELO and QUIT (or the end of the connection): the
    // dialogues going on at once.
    int activeSessions = 0;
    int maxActiveSessions = 0;
    QString host;

    FakeSmtpServer()
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] { acceptAll(); });
    }

    // Listens on port 25 of the first free loopback address from a seed:
    // 127.25.a.b (tests pass distinct seeds so that parallel tests rarely
    // meet; an address in use moves on to the next one).
    ListenResult listenLoopback(unsigned seed)
    {
        for (unsigned i = 0; i < 400; ++i) {
            const unsigned n = (seed + i) % 62500;
            const QString address = QStringLiteral("127.25.%1.%2").arg(n / 250).arg(n % 250 + 1);
            if (m_server.listen(QHostAddress(address), 25)) {
                host = address;
                return ListenResult::Ok;
            }
            if (m_server.serverError() == QAbstractSocket::SocketAccessError)
                return ListenResult::NotPermitted;
        }
        return ListenResult::Failed;
    }

    // The default answer to one command.
    Script defaultAnswer(const QString &command) const
    {
        const QString verb = command.left(4).toUpper();
        if (verb == QLatin1String("HELO") || verb == QLatin1String("EHLO"))
            return {{"250 fake.test Hello\r\n"}};
        if (verb == QLatin1String("MAIL"))
            return {{"250 2.1.0 Sender OK\r\n"}};
        if (verb == QLatin1String("RCPT")) {
            const qsizetype open = command.indexOf(u'<');
            const qsizetype close = command.lastIndexOf(u'>');
            const QString address = command.mid(open + 1, close - open - 1).toLower();
            const auto it = rcptReplies.find(address);
            return {{it == rcptReplies.end() ? rcptDefault : it->second}};
        }
        if (verb == QLatin1String("VRFY"))
            return {{vrfyReply}};
        if (verb == QLatin1String("RSET"))
            return {{"250 2.0.0 Reset OK\r\n"}};
        if (verb == QLatin1String("QUIT"))
            return {{"221 2.0.0 Bye\r\n", 0, true}};
        return {{"500 5.5.1 Unknown command\r\n"}};
    }

private:
    struct Connection {
        QPointer<QTcpSocket> socket;
        int index = 0;
        QByteArray input;
        std::deque<Say> pending;
        bool busy = false;
        bool inSession = false;
    };

    void sessionStep(Connection &c, const QString &line)
    {
        const QString verb = line.left(4).toUpper();
        if (verb == QLatin1String("HELO") && !c.inSession) {
            c.inSession = true;
            maxActiveSessions = std::max(maxActiveSessions, ++activeSessions);
        } else if (verb == QLatin1String("QUIT")) {
            endSession(c);
        }
    }

    void endSession(Connection &c)
    {
        if (c.inSession) {
            c.inSession = false;
            --activeSessions;
        }
    }

    void acceptAll()
    {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            auto c = std::make_shared<Connection>();
            c->socket = socket;
            c->index = connections++;
            byConnection.emplace_back();
            maxOpenAtOnce = std::max(maxOpenAtOnce, ++openNow);
            connect(socket, &QTcpSocket::readyRead, this, [this, c] { readLines(c); });
            connect(socket, &QTcpSocket::disconnected, this, [this, socket, c] {
                --openNow;
                endSession(*c);
                socket->deleteLater();
            });
            queue(c, greeting);
        }
    }

    void readLines(const std::shared_ptr<Connection> &c)
    {
        if (!c->socket)
            return;
        c->input += c->socket->readAll();
        qsizetype end;
        while ((end = c->input.indexOf("\r\n")) >= 0) {
            const QString line = QString::fromUtf8(c->input.left(end));
            c->input.remove(0, end + 2);
            commands << line;
            byConnection[c->index] << line;
            sessionStep(*c, line);
            queue(c, respond ? respond(line, c->index) : defaultAnswer(line));
        }
    }

    void queue(const std::shared_ptr<Connection> &c, Script script)
    {
        if (script.empty())
            return; // silence
        script.front().delayMs += lineDelayMs;
        for (Say &say : script)
            c->pending.push_back(std::move(say));
        if (!c->busy)
            next(c);
    }

    void next(const std::shared_ptr<Connection> &c)
    {
        if (c->pending.empty() || !c->socket) {
            c->busy = false;
            return;
        }
        c->busy = true;
        const Say say = c->pending.front();
        c->pending.pop_front();
        const auto act = [this, c, say] {
            if (!c->socket)
                return;
            if (!say.bytes.isEmpty())
                c->socket->write(say.bytes);
            if (say.close) {
                c->pending.clear();
                c->busy = false;
                c->socket->disconnectFromHost();
                return;
            }
            next(c);
        };
        if (say.delayMs > 0)
            QTimer::singleShot(say.delayMs, c->socket.data(), act);
        else
            act();
    }

    QTcpServer m_server;
};

// The settings of a test run: short time-outs, plain defaults otherwise.
inline void applyTestSettings(MainSettings &s)
{
    s.Prefs_MaxConnections = 3;
    s.Prefs_VerifierTimeOut = 400;
    s.Prefs_VerifierRetries = 1;
    s.Prefs_Group = 10;
    s.Prefs_TryVRFY = 0;
    s.Prefs_TryRCPT = 1;
    s.Prefs_TryRSET = 1;
    s.Prefs_SenderEmail = QStringLiteral("probe@sender.test");
    s.Prefs_UseCustomHelo = 0;
    s.Prefs_CustomHeloStr.clear();
    s.Prefs_HostName = QStringLiteral("[127.0.0.1]");
    s.Prefs_HighestMXOnly = 0;
    s.Prefs_Bandwidth = 1;
}

// A document window as far as the engine sees it: the mirror of the list
// (21 cells per row), the slots, the bridge with its queries answered, and
// handlers that apply the records as the window does. Every notification is
// also written to `events` as "Name|field|field...", in delivery order.
class FakeWindow : public QObject {
public:
    cVerifierInterface VerifierInterface;
    std::vector<std::unique_ptr<cVerifier>> MailVerifier; // index = slot number; 0 unused
    std::vector<QStringList> rows;
    QStringList events;
    bool VerifierRunning = false;
    qint64 singleVerifiedCount = 0;
    bool connectOnInit = true;
    std::map<qint64, bool> connectedOverride; // slot -> connected, for scheduler tests

    explicit FakeWindow(int slotCount)
    {
        MailVerifier.resize(slotCount + 1);
        for (int k = 1; k <= slotCount; ++k)
            MailVerifier[k] = std::make_unique<cVerifier>();
        answerQueries();
        applyRecords();
    }

    // Adds a list row with its address, domain, lookup and exchangers.
    qint64 addRow(const QString &address, const QString &exchangers, bool lookupDone = true)
    {
        QStringList cells(21);
        cells[2] = address;
        cells[9] = reDevuvod::Internet_GetDomainNameFromEmailAddress(address, true);
        cells[10] = lookupDone ? QStringLiteral("Done") : QString();
        cells[12] = exchangers;
        rows.push_back(cells);
        return qint64(rows.size()) - 1;
    }

    bool inList(qint64 row) const { return row >= 0 && row < qint64(rows.size()); }
    QString cell(qint64 row, int column) const { return inList(row) ? rows[row][column] : QString(); }
    cVerifier &slot(qint64 k) { return *MailVerifier.at(k); }

    // What the scheduler's records do for a batch, without the scheduler:
    // lock the slot, count the attempt, prepare and connect it.
    void startBatch(qint64 k, qint64 row)
    {
        const qint64 attempt = cell(row, 8).toLongLong() + 1;
        rows[row][8] = QString::number(attempt);
        slot(k).isLocked = true;
        slot(k).Retries = attempt;
        slot(k).Init(k, &VerifierInterface, row, cell(row, 2), cell(row, 12));
        slot(k).Connect();
    }

    // The single-address start: slot 1, row -1, attempt 1.
    void startSingle(const QString &address, const QString &exchangers)
    {
        slot(1).Init(1, &VerifierInterface, -1, address, exchangers);
        slot(1).Retries = 1;
        slot(1).Connect();
    }

    // The slot has ended its work and every record of it has been applied.
    bool settled(qint64 k) { return slot(k).isDone && slot(k).queue().pendingCount() == 0; }

    bool everyRowFinal() const
    {
        for (const QStringList &r : rows) {
            if (r[15].isEmpty())
                return false;
        }
        return true;
    }

    QStringList eventsNamed(const QString &name) const
    {
        QStringList found;
        for (const QString &e : events) {
            if (e.startsWith(name + u'|'))
                found << e;
        }
        return found;
    }

    // The pacing timer of a list run: one scheduler run per tick while the
    // window's flag is down.
    void startPacing(cVerifierHandler &handler, int periodMs)
    {
        m_timer1.setInterval(periodMs);
        QObject::disconnect(&m_timer1, nullptr, this, nullptr);
        connect(&m_timer1, &QTimer::timeout, this, [this, &handler] {
            if (!VerifierRunning && !handler.isRunning())
                handler.Run();
        });
        m_timer1.start();
    }
    void stopPacing() { m_timer1.stop(); }

private:
    static QString retryLabel(qint64 n) { return QStringLiteral("Retry [") + QString::number(n) + u']'; }

    void log(const QStringList &parts) { events << parts.join(u'|'); }

    void answerQueries()
    {
        cVerifierInterface &b = VerifierInterface;
        b.EntryGetStatus = [this](qint64 row) { return cell(row, 13); };
        b.EntryGetRetries = [this](qint64 row) { return cell(row, 8).toLongLong(); };
        b.EntryGetListCount = [this] { return qint64(rows.size()); };
        b.EntryGetDomain = [this](qint64 row) { return cell(row, 9); };
        b.EntryGetEmail = [this](qint64 row) { return cell(row, 2); };
        b.EntryIsVerified = [this](qint64 row) {
            if (row == -1)
                return singleVerifiedCount > 0;
            return inList(row) && cell(row, 15).toLongLong() != 0;
        };
        b.EntryGetCellValueStr = [this](qint64 row, qint64 column) { return cell(row, int(column)); };
        b.VerifierIsNil = [this](qint64 k) { return !MailVerifier.at(k); };
        b.VerifierIsDone = [this](qint64 k) { return !MailVerifier.at(k) || slot(k).isDone; };
        b.VerifierIsLocked = [this](qint64 k) { return !MailVerifier.at(k) || slot(k).isLocked; };
        b.VerifierIsConnected = [this](qint64 k) {
            const auto o = connectedOverride.find(k);
            if (o != connectedOverride.end())
                return o->second;
            return MailVerifier.at(k) && slot(k).IsConnected();
        };
    }

    void setCell(qint64 row, int column, const QString &text)
    {
        if (inList(row))
            rows[row][column] = text;
    }

    void onVerifyResult(qint64 row, const QString &text, qint64 code, const QString &response)
    {
        log({QStringLiteral("VerifyResult"), QString::number(row), text, QString::number(code), response});
        if (row == -1) {
            if (code != 1007)
                ++singleVerifiedCount;
            return;
        }
        if (code == 1007) {
            setCell(row, 5, retryLabel(text.toLongLong()));
            setCell(row, 8, text);
            return;
        }
        static const std::map<qint64, std::pair<const char *, const char *>> kOutcome = {
            {500, {"Valid", "2"}},        {501, {"Looks valid", "1"}}, {213, {"Bad", "-2"}},
            {2037, {"Looks Bad", "-1"}},  {2036, {"Timeout", "3"}},    {5000, {"Unable to test", "3"}},
        };
        const auto it = kOutcome.find(code);
        if (it == kOutcome.end())
            return;
        setCell(row, 5, QString::fromLatin1(it->second.first));
        setCell(row, 11, text);
        setCell(row, 15, QString::fromLatin1(it->second.second));
    }

    void onVerifyError(qint64 row, qint64 error, qint64 retries)
    {
        log({QStringLiteral("VerifyError"), QString::number(row), QString::number(error), QString::number(retries)});
        if (row == -1) {
            ++singleVerifiedCount;
            return;
        }
        if (retries <= AppSettings()->Prefs_VerifierRetries) {
            setCell(row, 5, retryLabel(retries));
            setCell(row, 13, QString());
        } else {
            setCell(row, 5, QStringLiteral("[Error #") + QString::number(error) + u']');
            setCell(row, 15, QStringLiteral("3"));
        }
    }

    void applyRecords()
    {
        cVerifierInterface *b = &VerifierInterface;
        connect(b, &cVerifierInterface::VerifyResult, this, &FakeWindow::onVerifyResult);
        connect(b, &cVerifierInterface::VerifyError, this, &FakeWindow::onVerifyError);
        connect(b, &cVerifierInterface::EntrySetStatus, this, [this](qint64 row, const QString &status) {
            log({QStringLiteral("EntrySetStatus"), QString::number(row), status});
            setCell(row, 13, status);
        });
        connect(b, &cVerifierInterface::UpdateLog, this, [this](const QString &text, qint64 channel) {
            log({QStringLiteral("UpdateLog"), QString::number(channel), text});
        });
        connect(b, &cVerifierInterface::EntryUpdateProgress, this, [this](qint64 row, const QString &text) {
            log({QStringLiteral("EntryUpdateProgress"), QString::number(row), text});
            setCell(row, 5, text);
        });
        connect(b, &cVerifierInterface::EntrySetRetries, this, [this](qint64 row, qint64 n) {
            log({QStringLiteral("EntrySetRetries"), QString::number(row), QString::number(n)});
            setCell(row, 8, QString::number(n));
        });
        connect(b, &cVerifierInterface::EntryUpdateStatus, this, [this](qint64 row) {
            log({QStringLiteral("EntryUpdateStatus"), QString::number(row)});
        });
        connect(b, &cVerifierInterface::EntryRequeue, this, [this](qint64 row, qint64 retries) {
            log({QStringLiteral("EntryRequeue"), QString::number(row), QString::number(retries)});
            setCell(row, 5, QString());
            setCell(row, 13, QString());
            setCell(row, 8, retries > 0 ? QString::number(retries) : QString());
        });
        connect(b, &cVerifierInterface::VerifierHandlerRunning, this, [this](bool running) {
            log({QStringLiteral("VerifierHandlerRunning"), running ? QStringLiteral("1") : QStringLiteral("0")});
            VerifierRunning = running;
        });
        connect(b, &cVerifierInterface::EntrySelect, this,
                [this](qint64 row) { log({QStringLiteral("EntrySelect"), QString::number(row)}); });
        connect(b, &cVerifierInterface::UpdateEntryNum, this,
                [this](qint64 row) { log({QStringLiteral("UpdateEntryNum"), QString::number(row)}); });
        connect(b, &cVerifierInterface::VerifierActivateTimeout, this,
                [this](qint64 row) { log({QStringLiteral("VerifierActivateTimeout"), QString::number(row)}); });
        connect(b, &cVerifierInterface::VerifierLock, this, [this](qint64 k) {
            log({QStringLiteral("VerifierLock"), QString::number(k)});
            if (MailVerifier.at(k))
                slot(k).isLocked = true;
        });
        connect(b, &cVerifierInterface::VerifierSetRetries, this, [this](qint64 k, qint64 n) {
            log({QStringLiteral("VerifierSetRetries"), QString::number(k), QString::number(n)});
            if (MailVerifier.at(k))
                slot(k).Retries = n;
        });
        connect(b, &cVerifierInterface::VerifierInit, this, [this](qint64 k, qint64 row) {
            log({QStringLiteral("VerifierInit"), QString::number(k), QString::number(row)});
            slot(k).Init(k, &VerifierInterface, row, cell(row, 2), cell(row, 12));
            if (connectOnInit)
                slot(k).Connect();
        });
        connect(b, &cVerifierInterface::VerifierPoll, this,
                [this](qint64 k) { log({QStringLiteral("VerifierPoll"), QString::number(k)}); });
        connect(b, &cVerifierInterface::VerifierClose, this, [this](qint64 k) {
            log({QStringLiteral("VerifierClose"), QString::number(k)});
            if (!MailVerifier.at(k))
                return;
            slot(k).Finish();
            if (slot(k).IsConnected())
                slot(k).Disconnect();
            slot(k).InterfaceHandlerTimer_Flush();
        });
    }

    QTimer m_timer1;
};

} // namespace smtpfake
