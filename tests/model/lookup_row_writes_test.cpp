// The lookup results waiting to be written into their domains' rows: shares
// within a row limit, writes up to a row that is about to be read, every
// row written once per result and, for each row, in the order the results
// arrived; a failed row leaves the rest of its result alone.

#include "model/lookup_row_writes.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

// Each write as (row, the result's own row).
struct Recorder {
    std::vector<std::pair<qint64, qint64>> writes;
    qint64 failAt = -1;

    LookupRowWrites::Write write()
    {
        return [this](qint64 row, const LookupRowWrites::Result &result) {
            writes.emplace_back(row, result.row);
            return row != failAt;
        };
    }
};

LookupRowWrites::Result resultFor(qint64 row)
{
    LookupRowWrites::Result result;
    result.row = row;
    result.hosts = QStringLiteral("mx%1.test").arg(row);
    return result;
}

} // namespace

TEST(LookupRowWrites, SharesWriteInOrderWithinTheirLimit)
{
    LookupRowWrites rows;
    Recorder rec;
    rows.add(10, 15, resultFor(10));
    rows.add(20, 22, resultFor(20));
    EXPECT_EQ(rows.rowsWaiting(), 7);
    EXPECT_TRUE(rows.waits(10));
    EXPECT_TRUE(rows.waits(14));
    EXPECT_FALSE(rows.waits(15));
    EXPECT_FALSE(rows.waits(9));

    // The limit holds whatever the least share and the budget say.
    EXPECT_TRUE(rows.writeSome(100, 60000, 3, rec.write()));
    EXPECT_EQ(rec.writes, (std::vector<std::pair<qint64, qint64>>{{10, 10}, {11, 10}, {12, 10}}));
    EXPECT_FALSE(rows.waits(12));
    EXPECT_TRUE(rows.waits(13));
    // A share goes on into the next result.
    EXPECT_TRUE(rows.writeSome(1, 60000, 3, rec.write()));
    EXPECT_EQ(rec.writes.back(), (std::pair<qint64, qint64>{20, 20}));
    EXPECT_EQ(rows.rowsWaiting(), 1);
    EXPECT_FALSE(rows.writeSome(1, 60000, 3, rec.write()));
    EXPECT_TRUE(rows.isEmpty());
    EXPECT_EQ(rec.writes.size(), 7u);
    // Nothing waits: nothing is written.
    EXPECT_FALSE(rows.writeSome(1, 60000, 0, rec.write()));
    rows.writeThrough(100, rec.write());
    EXPECT_EQ(rec.writes.size(), 7u);
}

// A second result for rows that an earlier one still waits to reach (the
// domain looked up twice): up to any row, the earlier result is written
// first, and a later share finishes the earlier result before the later one.
TEST(LookupRowWrites, AnEarlierResultReachesEachRowFirst)
{
    LookupRowWrites rows;
    Recorder rec;
    rows.add(0, 6, resultFor(0));
    EXPECT_TRUE(rows.writeSome(1, 60000, 2, rec.write()));
    rows.add(1, 6, resultFor(1));
    rows.writeThrough(3, rec.write());
    EXPECT_EQ(rec.writes, (std::vector<std::pair<qint64, qint64>>{
                              {0, 0}, {1, 0}, {2, 0}, {3, 0}, {1, 1}, {2, 1}, {3, 1}}));
    EXPECT_FALSE(rows.waits(3));
    EXPECT_TRUE(rows.waits(4));
    rec.writes.clear();
    EXPECT_TRUE(rows.writeSome(1, 60000, 3, rec.write()));
    EXPECT_EQ(rec.writes, (std::vector<std::pair<qint64, qint64>>{{4, 0}, {5, 0}, {4, 1}}));
    rec.writes.clear();
    rows.writeAll(rec.write());
    EXPECT_EQ(rec.writes, (std::vector<std::pair<qint64, qint64>>{{5, 1}}));
    EXPECT_TRUE(rows.isEmpty());
}

TEST(LookupRowWrites, AFailedRowLeavesTheRestOfItsResult)
{
    LookupRowWrites rows;
    Recorder rec;
    rec.failAt = 2;
    rows.add(0, 5, resultFor(0));
    rows.add(7, 9, resultFor(7));
    rows.writeThrough(3, rec.write());
    EXPECT_EQ(rec.writes, (std::vector<std::pair<qint64, qint64>>{{0, 0}, {1, 0}, {2, 0}}));
    EXPECT_FALSE(rows.waits(4));
    EXPECT_TRUE(rows.waits(7));
    rows.writeAll(rec.write());
    EXPECT_EQ(rec.writes.back(), (std::pair<qint64, qint64>{8, 7}));
    EXPECT_TRUE(rows.isEmpty());
}

// A write that reads another row (and so asks for the rows up to it) does
// not start a second round of writes inside the first.
TEST(LookupRowWrites, AWriteThatReadsARowWritesNothingMore)
{
    LookupRowWrites rows;
    std::vector<qint64> written;
    LookupRowWrites::Write write = [&](qint64 row, const LookupRowWrites::Result &) {
        written.push_back(row);
        rows.writeThrough(row + 10, write);
        rows.writeSome(1, 60000, 0, write);
        return true;
    };
    rows.add(0, 4, resultFor(0));
    EXPECT_FALSE(rows.writeSome(1, 60000, 0, write));
    EXPECT_EQ(written, (std::vector<qint64>{0, 1, 2, 3}));
    rows.add(0, 3, resultFor(0));
    written.clear();
    rows.writeThrough(1, write);
    EXPECT_EQ(written, (std::vector<qint64>{0, 1}));
    EXPECT_TRUE(rows.waits(2));
    rows.clear();
    EXPECT_FALSE(rows.waits(2));
    EXPECT_TRUE(rows.isEmpty());
}
