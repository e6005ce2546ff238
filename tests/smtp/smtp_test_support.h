#pragma once

// GoogleTest glue for the SMTP tests: a fixture with the test settings and
// fake servers on loopback port 25 (skipped where port 25 cannot be bound).

#include "smtp_fakes.h"

#include <gtest/gtest.h>

#include <QHash>

#include <ostream>

// Readable QString values in failure messages.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace smtptest {

using smtpfake::FakeSmtpServer;
using smtpfake::FakeWindow;
using smtpfake::ListenResult;
using smtpfake::spinFor;
using smtpfake::spinUntil;

// An address on which nothing ever listens (servers use 127.25.*.*).
inline const QString kDeadHost = QStringLiteral("127.26.255.7");

class SmtpTest : public ::testing::Test {
protected:
    MainSettings prefs;

    void SetUp() override { smtpfake::applyTestSettings(prefs); }

    // A seed of server addresses of its own for every test (and server).
    static unsigned seedFor(unsigned server)
    {
        const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
        const QString name = QString::fromLatin1(info->test_suite_name()) + u'.' + QString::fromLatin1(info->name());
        return (qHash(name) % 600) * 100 + server * 7;
    }
};

// The events up to and including the last VerifyResult or VerifyError: what
// follows (the server's 221 and the closing of its connection after QUIT)
// may or may not have been delivered yet.
inline QStringList upToLastResult(const QStringList &events)
{
    qsizetype last = -1;
    for (qsizetype i = 0; i < events.size(); ++i) {
        if (events[i].startsWith(QLatin1String("VerifyResult|")) || events[i].startsWith(QLatin1String("VerifyError|")))
            last = i;
    }
    return events.mid(0, last + 1);
}

} // namespace smtptest

// Starts a fake server (index distinguishes several servers of one test).
#define START_SERVER(server, index)                                                                  \
    do {                                                                                             \
        const auto started_ = (server).listenLoopback(seedFor(index));                               \
        if (started_ == smtpfake::ListenResult::NotPermitted)                                        \
            GTEST_SKIP() << "binding port 25 needs root (or CAP_NET_BIND_SERVICE)";                  \
        ASSERT_EQ(started_, smtpfake::ListenResult::Ok) << "no free loopback address for port 25"; \
    } while (0)
