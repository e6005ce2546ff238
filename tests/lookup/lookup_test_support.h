#pragma once

// Helpers of the MX-lookup tests: event-loop spinning, a stand-in `dig`
// program that records its arguments and prints what the test gives it, a
// stand-in DNS kit, and a catcher of the system-log records of logged failures.

#include "app/prefs/main_settings.h"
#include "platform/dns_kit.h"
#include "platform/syslog.h"

#include "support/test_env.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <map>
#include <mutex>
#include <stdexcept>

namespace lookuptest {

// Runs the event loop until pred holds; the time limit only ends a test
// whose condition never comes, so it is generous for a busy machine.
template <class Pred>
bool spinUntil(Pred pred, int ms = 30000)
{
    QDeadlineTimer deadline(testenv::safetyLimitMs(ms));
    while (!pred() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return pred();
}

inline void spinFor(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Settings of a test: registered as the application's while they live.
struct TestSettings : MainSettings {
    TestSettings(qint64 lookupType, qint64 maxConnections = 3, qint64 lookupServer = 0)
    {
        Prefs_LookupType = lookupType;
        Prefs_MaxConnections = maxConnections;
        Prefs_LookupServer = lookupServer;
    }
};

// Seconds a sleeping stand-in outlasts anything a test waits for (the test
// time-out is 120 s): a call that returns within half of it did not wait for
// the program to end by itself.
constexpr int kOutlastsTheTest = 100;

// A stand-in for `dig`: a script in a folder of its own that appends its
// arguments to "calls" (one per line, each call ended by "--"), then prints
// the file "mx.out" and exits with "mx.rc" for an MX query, or "a.out" and
// "a.rc" for a query with "+short". With "mx.sleep" present it first prints
// "mx.out" and then sleeps that many seconds.
class FakeDig {
public:
    FakeDig()
    {
        write(QStringLiteral("dig"), QStringLiteral("#!/bin/sh\n"
                                                    "d=$(dirname \"$0\")\n"
                                                    "printf '%s\\n' \"$@\" -- >> \"$d/calls\"\n"
                                                    "k=mx\n"
                                                    "for a in \"$@\"; do [ \"$a\" = +short ] && k=a; done\n"
                                                    "[ -f \"$d/$k.out\" ] && cat \"$d/$k.out\"\n"
                                                    "if [ -f \"$d/$k.sleep\" ]; then exec sleep \"$(cat \"$d/$k.sleep\")\"; fi\n"
                                                    "exit $(cat \"$d/$k.rc\" 2>/dev/null || echo 0)\n"));
        QFile::setPermissions(program(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        setMx(QString(), 0);
        setA(QString(), 0);
    }
    QString program() const { return m_dir.filePath(QStringLiteral("dig")); }
    void setMx(const QString &output, int rc)
    {
        write(QStringLiteral("mx.out"), output);
        write(QStringLiteral("mx.rc"), QString::number(rc));
    }
    void setA(const QString &output, int rc)
    {
        write(QStringLiteral("a.out"), output);
        write(QStringLiteral("a.rc"), QString::number(rc));
    }
    void setMxSleep(int seconds) { write(QStringLiteral("mx.sleep"), QString::number(seconds)); }
    // The argument lists of the calls so far.
    QList<QStringList> calls() const
    {
        QFile f(m_dir.filePath(QStringLiteral("calls")));
        QList<QStringList> out;
        if (!f.open(QIODevice::ReadOnly))
            return out;
        QStringList current;
        for (const QString &line : QString::fromUtf8(f.readAll()).split(u'\n')) {
            if (line == QStringLiteral("--")) {
                out << current;
                current.clear();
            } else if (!line.isEmpty()) {
                current << line;
            }
        }
        return out;
    }
    void clearCalls() { QFile::remove(m_dir.filePath(QStringLiteral("calls"))); }

private:
    void write(const QString &name, const QString &text)
    {
        QFile f(m_dir.filePath(name));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw std::runtime_error("cannot write the stand-in dig");
        f.write(text.toUtf8());
    }
    QTemporaryDir m_dir;
};

// A DNS kit that answers from a table by name and records the names asked.
class FakeKit : public platform::DnsKit {
public:
    using Answer = std::function<std::optional<platform::DnsReply>()>;
    std::optional<platform::DnsReply> Lookup(const QString &name, int dnsClass, int dnsType) override
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_asked << name;
            lastClass = dnsClass;
            lastType = dnsType;
        }
        const auto it = answers.find(name);
        if (it == answers.end())
            return fallback ? fallback() : std::nullopt;
        return it->second();
    }
    QStringList asked() const
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_asked;
    }

    std::map<QString, Answer> answers;
    Answer fallback;
    int lastClass = 0;
    int lastType = 0;

private:
    mutable std::mutex m_mutex; // a standard mutex: ThreadSanitizer sees it
    QStringList m_asked;
};

inline platform::DnsReply replyWithStatus(int status)
{
    platform::DnsReply r;
    r.Status = status;
    return r;
}

// A reply of status 0 with MX records (preference, host) and, for each
// empty host, a CNAME record without MX part.
inline platform::DnsReply mxReply(const QList<std::pair<qint64, QString>> &records)
{
    platform::DnsReply r;
    r.answerCount = int(records.size());
    QList<platform::DnsResourceRecord> answers;
    for (const auto &[preference, host] : records) {
        platform::DnsResourceRecord rec;
        rec.name = QStringLiteral("a.test");
        if (host.isEmpty()) {
            rec.type = platform::kDnsTypeCNAME;
        } else {
            rec.type = platform::kDnsTypeMX;
            rec.MX = platform::DnsMXRecord{preference, host};
        }
        answers << rec;
    }
    r.Answers = answers;
    return r;
}

// Catches the system-log records that logged failures write.
class LogCatcher {
public:
    LogCatcher()
    {
        {
            const std::lock_guard<std::mutex> lock(mutex());
            store().clear();
        }
        m_previous = platform::setSystemLogSink(&LogCatcher::sink);
    }
    ~LogCatcher() { platform::setSystemLogSink(m_previous); }
    static QStringList records()
    {
        const std::lock_guard<std::mutex> lock(mutex());
        return store();
    }
    static bool has(const QString &location, const QString &kind)
    {
        return records().contains(QStringLiteral("*** EXCEPTION - ") + location + QStringLiteral(" - ") + kind);
    }

private:
    static void sink(const QString &text)
    {
        const std::lock_guard<std::mutex> lock(mutex());
        store() << text;
    }
    static std::mutex &mutex()
    {
        static std::mutex m;
        return m;
    }
    static QStringList &store()
    {
        static QStringList s;
        return s;
    }
    platform::SystemLogSink m_previous = nullptr;
};

} // namespace lookuptest
