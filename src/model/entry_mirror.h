#pragma once

// The entry mirror `Queue` of a document window: a two-dimensional copy of
// the cell texts (cells 0 to 20) of every entry of the address list, which
// is what the lookup and verifier schedulers read instead of the list.
//
// A new mirror has no rows and no columns. Once sized it has 21 columns and
// as many rows as the list had when it was last sized; cells of rows that
// have not been copied read as empty text. The mirror holds texts only: no
// tags, no pictures.
//
// A copied row shares the list's block of cell texts (EntryCells) until the
// list or the mirror writes a cell of it, so a full copy of a million rows
// costs a pointer per row and takes no time worth yielding for. A text
// written to the list alone (a cancelled run's marks, a sort) is not seen in
// the mirror until the row or cell is copied again.
//
// Main thread only, like the list.

#include "model/queue_entry.h"
#include "platform/large_arrays.h"

#include <QString>

#include <vector>

class EntryMirror {
public:
    static constexpr qint64 kColumnCount = EntryCell::kCount;

    // The rows held (the first upper bound + 1).
    qint64 rowCount() const { return qint64(m_rows.size()); }
    // 0 for a new or emptied mirror, 21 once sized.
    qint64 columnCount() const { return m_columns; }

    // The text of (row, column); the empty text for any row or column the
    // mirror does not hold.
    QString cell(qint64 row, qint64 column) const;
    // The numeric value of (row, column): the decimal number its text starts
    // with, 0 for an empty or non-numeric text and for a cell not held.
    qint64 number(qint64 row, qint64 column) const;

    // No rows and no columns.
    void clear();
    // Sizes the mirror to rows by 21 cells, keeping the rows it holds up to
    // the new size; added rows are empty.
    void resize(qint64 rows);

    // Makes room for rows in all, as QueueListModel::reserveRows does for
    // the list: sizing the mirror up to that many moves no row.
    void reserve(qint64 rows);

    // Copies every row of the list (the mirror is first sized to the list).
    // A row that already shares its entry's cells is left as it is, so a
    // mirror kept up with the list costs only the comparison.
    void copyAll(const std::vector<QueueEntry> &entries);
    // Copies the rows of the list past the mirror's end, from rowCount()
    // on (the mirror is sized to the list); the rows it holds are left as
    // they are. Nothing when the mirror holds as many rows or more.
    void copyNewRows(const std::vector<QueueEntry> &entries);
    // Copies the 21 cells of entry into row. Throws OutOfBoundsException for
    // a row the mirror does not hold.
    void copyRow(qint64 row, const QueueEntry &entry);
    // Copies cell column of entry into (row, column). Throws
    // OutOfBoundsException for a row or column the mirror does not hold.
    void copyCell(qint64 row, qint64 column, const QueueEntry &entry);
    // Lets go of the block of cell texts that row holds (the row then reads
    // as empty until it is copied again), so that a list entry that shared
    // it can write into it in place instead of copying it first. Nothing for
    // a row the mirror does not hold.
    void releaseRow(qint64 row);

    // Whether row holds exactly the cells of entry because it shares them
    // (false for a row the mirror does not hold).
    bool sharesRow(qint64 row, const QueueEntry &entry) const;
    // Whether the mirror holds as many rows as entries, each sharing the
    // cells of its entry (compares pointers only).
    bool sharesAllRows(const std::vector<QueueEntry> &entries) const;
    // Puts the rows in a new order: row i takes the one from rowAt[i]
    // (rowAt holds every row once). For a mirror that shares every row of
    // the list, the same as copying the list again once its rows have been
    // put in that order, without touching any row's texts.
    void applyOrder(const std::vector<quint32, platform::LargeArrayAllocator<quint32>> &rowAt);

private:
    void checkRow(qint64 row) const;

    std::vector<QSharedDataPointer<EntryCells>> m_rows;
    qint64 m_columns = 0;
};
