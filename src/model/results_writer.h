#pragma once

// Writes the results export of a document window's address list to a
// device, and tells afterwards which rows of the list are the entries it
// wrote.
//
// Each written entry is identified by its block of cell texts, which the
// writer keeps a reference to: a later write to one of that entry's cells
// gives the entry a block of its own, so an entry that changed after it was
// written (a result that came in, a reset) is no longer one of the written
// entries, wherever it stands. Rows that were moved (a sort) are still
// found. An entry whose cells are all empty has no block and is never
// removed.
//
// Main thread: the list is read without lock.

#include "model/queue_entry.h"
#include "model/results_export.h"

#include <QSharedDataPointer>

#include <functional>
#include <vector>

class QIODevice;
class QueueListModel;

class ResultsWriter {
public:
    explicit ResultsWriter(const resultsexport::Choices &choices) : m_choices(choices) { }

    // Writes the title line and the line of every exported entry of the list
    // in list order. progress, when given, is called with the row index and
    // the row count for every exported row whose index is a multiple of 100.
    // False when the device refused a write (the lines given to it so far
    // stay written).
    bool write(QIODevice &device, const QueueListModel &list,
               const std::function<void(qint64 row, qint64 count)> &progress = {});

    // How many entry lines the last write wrote.
    qint64 writtenCount() const { return qint64(m_written.size()); }

    // The rows of the list that hold a written entry unchanged, ascending.
    std::vector<qint64> writtenRows(const QueueListModel &list) const;

    // The values the export reads of a row for its five named columns (write
    // reads the row's entry itself, column by column).
    static resultsexport::EntryValues valuesOf(const QueueListModel &list, qint64 row);

private:
    resultsexport::Choices m_choices;
    std::vector<QSharedDataPointer<EntryCells>> m_written;
};
