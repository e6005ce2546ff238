/*
 * Keeps, for each list row, a pointer to the same block of cell texts (EntryCells) that the list
 * entry holds, so copying a row shares the block instead of duplicating its texts. Rows are filled
 * in bulk by copyAll or copyNewRows, or one at a time by copyRow and copyCell. Pointer comparisons
 * detect rows that already match. Readers return empty text outside the mirror, while writers
 * throw OutOfBoundsException. applyOrder moves the row pointers into a new order without touching
 * their texts.
 */
#include "model/entry_mirror.h"

#include "app/core/failures.h"
#include "smtp/worker_queue.h"

#include <algorithm>

QString EntryMirror::cell(qint64 row, qint64 column) const
{
    // Any read outside the held range gives the empty text, including every column of a new or
    // cleared mirror, whose m_columns is 0.
    if (row < 0 || row >= rowCount() || column < 0 || column >= m_columns)
        return QString();
    const EntryCells *cells = m_rows[size_t(row)].constData();
    // A row never copied, or released, holds a null pointer and reads as empty.
    return cells ? cells->cell(int(column)) : QString();
}

qint64 EntryMirror::number(qint64 row, qint64 column) const
{
    const QString text = cell(row, column);
    // An empty cell gives 0 without building a WorkerRecord.
    if (text.isEmpty())
        return 0;
    // The same reading of a number as the workers' records use.
    return WorkerRecord{QString(), QStringList{text}}.integer(0);
}

void EntryMirror::clear()
{
    m_rows.clear();
    // Returns the memory too, so the next resize allocates afresh.
    m_rows.shrink_to_fit();
    m_columns = 0;
}

void EntryMirror::resize(qint64 rows)
{
    // A negative count sizes the mirror to no rows.
    m_rows.resize(size_t(std::max<qint64>(rows, 0)));
    m_columns = kColumnCount;
}

void EntryMirror::reserve(qint64 rows)
{
    const size_t room = m_rows.capacity();
    if (rows <= 0 || size_t(rows) <= room)
        return;
    // Grows by at least half the current room: with room 1000, asking for 1100 reserves 1500, so a
    // run of small increases does not reallocate each time.
    m_rows.reserve(std::max(size_t(rows), room + room / 2));
}

void EntryMirror::copyAll(const std::vector<QueueEntry> &entries)
{
    // The rows' memory is reused, unless the list has become much shorter.
    if (m_rows.capacity() > 2 * entries.size() + 1024)
        clear();
    resize(qint64(entries.size()));
    for (size_t row = 0; row < entries.size(); ++row) {
        // Assigning the block a row already shares would change nothing:
        // the comparison spares the writes (and the reference counts of a
        // million blocks) when the mirror has been kept up with the list.
        if (m_rows[row].constData() != entries[row].cells().constData())
            m_rows[row] = entries[row].cells();
    }
}

void EntryMirror::copyNewRows(const std::vector<QueueEntry> &entries)
{
    const size_t from = m_rows.size();
    if (from >= entries.size())
        return;
    resize(qint64(entries.size()));
    for (size_t row = from; row < entries.size(); ++row)
        m_rows[row] = entries[row].cells();
}

void EntryMirror::checkRow(qint64 row) const
{
    if (row < 0 || row >= rowCount())
        throw OutOfBoundsException(QStringLiteral("row %1 is not in the mirror").arg(row));
}

void EntryMirror::copyRow(qint64 row, const QueueEntry &entry)
{
    checkRow(row);
    m_rows[size_t(row)] = entry.cells();
}

void EntryMirror::copyCell(qint64 row, qint64 column, const QueueEntry &entry)
{
    checkRow(row);
    if (column < 0 || column >= m_columns)
        throw OutOfBoundsException(QStringLiteral("column %1 is not in the mirror").arg(column));
    QSharedDataPointer<EntryCells> &cells = m_rows[size_t(row)];
    // Checked before the text is read: a shared block already holds this very text.
    if (sharesRow(row, entry))
        return; // the very same texts
    const QString text = entry.cell(column);
    if (!cells) {
        // A null row already reads this cell as empty, so no block is allocated for an empty text.
        if (text.isEmpty())
            return;
        cells = new EntryCells;
    }
    cells->setCell(int(column), text); // a block still shared with a list row is copied first
}

void EntryMirror::releaseRow(qint64 row)
{
    // Out-of-range rows are ignored here, unlike in copyRow.
    if (row >= 0 && row < rowCount())
        m_rows[size_t(row)].reset();
}

bool EntryMirror::sharesRow(qint64 row, const QueueEntry &entry) const
{
    if (row < 0 || row >= rowCount())
        return false;
    const EntryCells *mine = m_rows[size_t(row)].constData();
    return mine != nullptr && mine == entry.cells().constData();
}

bool EntryMirror::sharesAllRows(const std::vector<QueueEntry> &entries) const
{
    // A new or cleared mirror never counts as sharing, even with an empty list.
    if (m_columns != kColumnCount || m_rows.size() != entries.size())
        return false;
    for (size_t row = 0; row < entries.size(); ++row) {
        if (m_rows[row].constData() != entries[row].cells().constData())
            return false;
    }
    return true;
}

void EntryMirror::applyOrder(const platform::LargeVector<quint32> &rowAt)
{
    // Throws before any row is moved, leaving the mirror unchanged.
    if (rowAt.size() != m_rows.size())
        throw OutOfBoundsException(QStringLiteral("an order of %1 rows for a mirror of %2").arg(rowAt.size()).arg(m_rows.size()));
    platform::LargeVector<QSharedDataPointer<EntryCells>> sorted;
    sorted.reserve(m_rows.size());
    for (const quint32 from : rowAt)
        sorted.push_back(std::move(m_rows[from]));
    std::move(sorted.begin(), sorted.end(), m_rows.begin());
}
