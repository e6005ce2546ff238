#pragma once

// A domain's lookup result, written into the rows of its domain a few at a
// time. A domain may hold thousands of rows; writing them all when the
// result arrives would stop the window for as long. The results wait here in
// the order they arrived, each with the rows it has still to be written into
// (from its own row to the last row of its domain), and are written:
//   - a little at a time, within a delivery's limits (writeSome), by the
//     window's own timer;
//   - at once up to a row that someone is about to read (writeThrough): the
//     verifier's side never reads a row that still waits for its result;
//   - all of them at once when the run ends (writeAll).
// Each row is written whole or not at all, and for each row the results come
// in the order they arrived. The lookup scheduler, which only asks whether a
// row's lookup is done, is told so for a row that waits (waits()): its
// result is on its way and the row needs no lookup of its own.
//
// Main thread only; no widgets.

#include <QString>

#include <deque>
#include <functional>

class LookupRowWrites {
public:
    struct Result {
        qint64 row = 0; // the row the lookup was made for
        QString hosts;
        qint64 code = 0;
        QString rawTag;
    };
    // Writes the result into one row; false when that failed and the
    // result's other rows are to be left alone.
    using Write = std::function<bool(qint64 row, const Result &result)>;

    // rows [first, end) wait for the result.
    void add(qint64 first, qint64 end, Result result);
    bool isEmpty() const { return m_waiting.empty(); }
    // The rows still waiting, over all results.
    qint64 rowsWaiting() const;
    // Whether the row waits for a result to be written into it.
    bool waits(qint64 row) const;

    // Writes every waiting row up to and including row.
    void writeThrough(qint64 row, const Write &write);
    // Writes rows in order: at least `least` rows (one at the least), then
    // more until budgetMs (> 0) is spent; never more than limit (> 0) rows.
    // True when rows are left.
    bool writeSome(int least, int budgetMs, int limit, const Write &write);
    void writeAll(const Write &write);
    // Forgets every waiting result (the rows stay as they are).
    void clear() { m_waiting.clear(); }

private:
    struct Waiting {
        qint64 next;
        qint64 end;
        Result result;
    };
    // Writes the next row of the front result; drops finished results.
    void writeNext(Waiting &waiting, const Write &write);
    void dropFinished();

    std::deque<Waiting> m_waiting;
    bool m_writing = false;
};
