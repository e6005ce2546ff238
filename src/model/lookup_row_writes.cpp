#include "model/lookup_row_writes.h"

#include <QElapsedTimer>
#include <QScopedValueRollback>

#include <algorithm>
#include <limits>

void LookupRowWrites::add(qint64 first, qint64 end, Result result)
{
    if (first >= end)
        return;
    m_waiting.push_back(Waiting{first, end, std::move(result)});
}

qint64 LookupRowWrites::rowsWaiting() const
{
    qint64 rows = 0;
    for (const Waiting &waiting : m_waiting)
        rows += waiting.end - waiting.next;
    return rows;
}

bool LookupRowWrites::waits(qint64 row) const
{
    return std::any_of(m_waiting.begin(), m_waiting.end(),
                       [row](const Waiting &waiting) { return row >= waiting.next && row < waiting.end; });
}

void LookupRowWrites::writeNext(Waiting &waiting, const Write &write)
{
    const qint64 row = waiting.next++;
    if (!write(row, waiting.result))
        waiting.next = waiting.end;
}

void LookupRowWrites::dropFinished()
{
    m_waiting.erase(std::remove_if(m_waiting.begin(), m_waiting.end(),
                                   [](const Waiting &waiting) { return waiting.next >= waiting.end; }),
                    m_waiting.end());
}

void LookupRowWrites::writeThrough(qint64 row, const Write &write)
{
    // A write that reads a row (the rules) asks for nothing more here.
    if (m_writing || m_waiting.empty())
        return;
    const QScopedValueRollback<bool> scope(m_writing, true);
    // Results in the order they came, each up to the row: for any row, an
    // earlier result is written before a later one, as when each result was
    // written whole on its arrival.
    for (size_t i = 0; i < m_waiting.size(); ++i) {
        while (m_waiting[i].next <= row && m_waiting[i].next < m_waiting[i].end)
            writeNext(m_waiting[i], write);
    }
    dropFinished();
}

bool LookupRowWrites::writeSome(int least, int budgetMs, int limit, const Write &write)
{
    if (m_writing)
        return !m_waiting.empty();
    const QScopedValueRollback<bool> scope(m_writing, true);
    QElapsedTimer clock;
    clock.start();
    int written = 0;
    while (!m_waiting.empty()) {
        if (limit > 0 && written >= limit)
            break;
        if (written >= std::max(least, 1) && budgetMs > 0 && clock.elapsed() >= budgetMs)
            break;
        writeNext(m_waiting.front(), write);
        ++written;
        if (m_waiting.front().next >= m_waiting.front().end)
            m_waiting.pop_front();
    }
    return !m_waiting.empty();
}

void LookupRowWrites::writeAll(const Write &write)
{
    writeThrough(std::numeric_limits<qint64>::max(), write);
}
