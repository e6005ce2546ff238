// The address loader and the lookups run the address syntax, the domain cut
// and the host-name and DNS-server checks on several worker threads at once.
// Built with ThreadSanitizer, which fails the run on any data race.
#include "texts/address_syntax.h"
#include "texts/internet.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

using namespace Qt::StringLiterals;

// Everything the functions answer for one line, as text.
QString answersFor(const QString &line)
{
    using namespace ZovaVizozirAda_v1_Lite;
    const QString address = ExtractMailFromText(line);
    const QString domain = reDevuvod::Internet_GetDomainNameFromEmailAddress(address, true);
    return QStringList{QString::number(ValidLine(line)), address, QString::number(ValidMailAddress(address)),
                       ZapGremlins(line), domain,
                       reDevuvod::Internet_GetDomainNameFromEmailAddress(address, false),
                       reDevuvod::Internet_HostNameToAce(domain),
                       QString::number(reDevuvod::Internet_isValidDNSServer(line))}
        .join(u'|');
}

TEST(AddressThreads, SameAnswersOnManyThreadsAtOnce)
{
    const QStringList lines = {
        u"From: \"John Doe\" <JOHN@EXAMPLE.COM>"_s,
        u"Doe, John; jdoe@mail.example.co.uk; (work)"_s,
        u"Received: from mx.example.com by x@y.z"_s,
        u"j\u00EAan=3Ddupont@b\u00FCcher.de\tparis"_s,
        u"x\U0001F600y@example.\U0001F600"_s,
        u" 10.0.0.1 "_s,
    };
    QStringList expected;
    for (const QString &line : lines)
        expected << answersFor(line);

    std::atomic<bool> go{false};
    std::atomic<int> mismatches{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < 6; ++t) {
        workers.emplace_back([&, t] {
            while (!go.load())
                std::this_thread::yield();
            for (int i = 0; i < 300; ++i) {
                const qsizetype n = (t + i) % lines.size();
                if (answersFor(lines[n]) != expected[n])
                    ++mismatches;
            }
        });
    }
    go = true;
    for (std::thread &w : workers)
        w.join();
    EXPECT_EQ(mismatches.load(), 0);
}

} // namespace
