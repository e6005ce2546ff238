// SMTP engine benchmark: a list run of 1,000 addresses over 10 domains with
// 10 connections and group size 10, against 10 loopback SMTP servers that
// wait 50 ms before every reply. The window's pacing timer (Timer1, the
// bandwidth delay + 250 ms) hands out one batch per tick, as in the program.
//
// Prints the time the run took beside the least time that the pacing and the
// round trips allow. Needs root (port 25 on 127.27.0.x).
//
//   smtp_bench [addresses per domain] [bandwidth delay ms]

#include "../tests/smtp/smtp_fakes.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int perDomain = argc > 1 ? std::atoi(argv[1]) : 100;
    const int bandwidth = argc > 2 ? std::atoi(argv[2]) : 1;
    constexpr int kDomains = 10;
    constexpr int kLineDelayMs = 50;

    MainSettings prefs;
    smtpfake::applyTestSettings(prefs);
    prefs.Prefs_MaxConnections = 10;
    prefs.Prefs_Group = 10;
    prefs.Prefs_VerifierTimeOut = 5000;
    prefs.Prefs_VerifierRetries = 1;
    prefs.Prefs_Bandwidth = bandwidth;

    std::vector<std::unique_ptr<smtpfake::FakeSmtpServer>> servers;
    for (int d = 0; d < kDomains; ++d) {
        auto server = std::make_unique<smtpfake::FakeSmtpServer>();
        server->lineDelayMs = kLineDelayMs;
        if (server->listenLoopback(500 + d * 3) != smtpfake::ListenResult::Ok) {
            std::fprintf(stderr, "cannot listen on loopback port 25 (root needed)\n");
            return 2;
        }
        servers.push_back(std::move(server));
    }

    smtpfake::FakeWindow window(int(prefs.Prefs_MaxConnections));
    cVerifierHandler handler(&window.VerifierInterface);
    for (int d = 0; d < kDomains; ++d) {
        for (int i = 0; i < perDomain; ++i)
            window.addRow(QStringLiteral("user%1@domain%2.test").arg(i).arg(d), servers[d]->host);
    }

    const int pacingMs = int(prefs.Prefs_Bandwidth) + 250;
    QElapsedTimer clock;
    clock.start();
    window.startPacing(handler, pacingMs);
    const bool finished = smtpfake::spinUntil([&] { return window.everyRowFinal(); }, 600000);
    window.stopPacing();
    const qint64 elapsed = clock.elapsed();

    int valid = 0;
    int connections = 0;
    int maxSessions = 0;
    for (const auto &row : window.rows)
        valid += row[15] == QLatin1String("2");
    for (const auto &server : servers) {
        connections += server->connections;
        maxSessions += server->maxActiveSessions;
    }
    const int rows = kDomains * perDomain;
    const int batches = kDomains * ((perDomain + int(prefs.Prefs_Group) - 1) / int(prefs.Prefs_Group));
    // A batch needs the greeting, HELO, MAIL FROM and RCPT TO, and RSET,
    // MAIL FROM and RCPT TO for each further row: one reply delay each. The
    // last batch is handed out on tick number `batches` at the earliest, and
    // the connections can run only so many batches at once.
    const int batchRows = std::min<int>(perDomain, int(prefs.Prefs_Group));
    const qint64 batchMs = qint64(4 + 3 * (batchRows - 1)) * kLineDelayMs;
    const qint64 waves = (batches + prefs.Prefs_MaxConnections - 1) / prefs.Prefs_MaxConnections;
    const qint64 bound = std::max(qint64(batches) * pacingMs + batchMs, waves * batchMs);

    std::printf("rows %d, valid %d, finished %s\n", rows, valid, finished ? "yes" : "NO");
    std::printf("connections %d, batches %d, pacing %d ms\n", connections, batches, pacingMs);
    std::printf("elapsed %.2f s; pacing and round trips allow %.2f s (%.1f%% over)\n", elapsed / 1000.0,
                bound / 1000.0, 100.0 * double(elapsed - bound) / double(bound));
    std::printf("throughput %.1f addresses/s\n", rows * 1000.0 / double(elapsed));
    return finished && valid == rows ? 0 : 1;
}
