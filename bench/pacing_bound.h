#pragma once

// The least time a list run can take against servers that answer each
// command after a fixed delay, as the run's pacing and the connections'
// round trips allow it: what verify_bench compares a run's time with.

#include <QtGlobal>

#include <algorithm>
#include <vector>

namespace bench {

// existsPerDomain: for each domain, its rows in list order (a run sorts the
// list by domain), true where the server knows the address.
//
// Batches of one domain's rows (at most a group each) are handed out one
// per pacing tick while a connection is free; a batch takes one reply delay
// for the greeting, HELO, MAIL FROM and RCPT TO, then RSET, MAIL FROM and
// RCPT TO for each further row (RCPT TO alone without RSET). The first batch
// goes on the second tick (the first starts the MX lookups). A session also
// ends at its refusalLimit-th refused address, the rest of its group making
// the next batch. The run ends at the first tick after the last batch is
// through: the lookup scheduler's pass of that tick finds every row with
// its result.
inline double pacingBoundSeconds(const std::vector<std::vector<bool>> &existsPerDomain, qint64 group, bool rset,
                                 qint64 connections, qint64 pacingMs, qint64 delayMs, qint64 refusalLimit)
{
    pacingMs = std::max<qint64>(1, pacingMs);
    std::vector<qint64> batches;
    for (const std::vector<bool> &rows : existsPerDomain) {
        qint64 n = 0, refused = 0;
        const auto cut = [&] {
            if (n > 0)
                batches.push_back((4 + (rset ? 3 : 1) * (n - 1)) * delayMs);
            n = refused = 0;
        };
        for (const bool exists : rows) {
            ++n;
            refused += !exists;
            if (n == group || refused == refusalLimit)
                cut();
        }
        cut();
    }
    std::vector<qint64> freeAt(size_t(std::max<qint64>(1, connections)), 0);
    qint64 tick = pacingMs;
    qint64 end = 0;
    for (qint64 duration : batches) {
        tick += pacingMs;
        auto slot = std::min_element(freeAt.begin(), freeAt.end());
        while (*slot > tick)
            tick += pacingMs;
        *slot = tick + duration;
        end = std::max(end, *slot);
    }
    const qint64 endingTick = (end / pacingMs + 1) * pacingMs;
    return double(endingTick) / 1000.0;
}

} // namespace bench
