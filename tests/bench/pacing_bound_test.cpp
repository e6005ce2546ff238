// The bound verify_bench holds a run's time against: batches handed out one a
// pacing tick, their round trips, sessions cut at the refusal limit, and the
// tick that ends the run.

#include "pacing_bound.h"

#include <gtest/gtest.h>

namespace {

std::vector<std::vector<bool>> domains(int count, int rows, bool exists)
{
    return std::vector<std::vector<bool>>(size_t(count), std::vector<bool>(size_t(rows), exists));
}

struct BoundCase {
    const char *what;
    std::vector<std::vector<bool>> rows;
    qint64 group;
    bool rset;
    qint64 connections;
    qint64 pacingMs;
    qint64 delayMs;
    double seconds;
};

TEST(PacingBound, CountsTicksRoundTripsRefusalCutsAndTheEndingTick)
{
    const BoundCase cases[] = {
        // 20 batches on ticks 2 to 21 (251 ms each), through at once; the
        // 22nd tick ends the run.
        {"instant server", domains(10, 500, true), 250, false, 10, 251, 0, 22 * 0.251},
        // One batch on tick 2: greeting, HELO, MAIL FROM, RCPT TO, then nine
        // RCPT TO, 50 ms each: through at 502 + 650 ms, ended by tick 5.
        {"round trips", domains(1, 10, true), 10, false, 1, 251, 50, 5 * 0.251},
        // RSET, MAIL FROM and RCPT TO for each further row: 502 + (4 + 27) * 50
        // = 2052 ms, ended by tick 9.
        {"with RSET", domains(1, 10, true), 10, true, 1, 251, 50, 9 * 0.251},
        // Thirty unknown addresses, group 100: three sessions of ten on one
        // connection, each 650 ms, handed out on ticks 2, 5 and 8; the last
        // is through at 2658 ms, ended by tick 11.
        {"refusal limit", domains(1, 30, false), 100, false, 1, 251, 50, 11 * 0.251},
        // A batch through exactly on a tick: its results come after that
        // tick's pass, so the next tick ends the run.
        {"through on a tick", domains(1, 1, true), 10, false, 1, 100, 25, 0.4},
    };
    for (const BoundCase &c : cases) {
        EXPECT_NEAR(bench::pacingBoundSeconds(c.rows, c.group, c.rset, c.connections, c.pacingMs, c.delayMs, 10),
                    c.seconds, 1e-9)
            << c.what;
    }
}

} // namespace
