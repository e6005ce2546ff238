#pragma once

// A two-dimensional table of texts indexed from 0 in both dimensions, with
// upper bounds rather than sizes: a table made with bounds (0, 0) holds one
// cell. The rule and DNS-server tables of the settings keep their rows of data
// from row 1 on, so a table that holds only row 0 is empty.

#include <QList>
#include <QString>
#include <QStringList>

class TextTable {
public:
    // A table of one cell, upper bounds (0, 0).
    TextTable() = default;
    TextTable(qsizetype rowBound, qsizetype colBound);

    // Changes the upper bounds. Every cell inside both the old and the new
    // bounds keeps its text; new cells are empty. Negative bounds are an
    // out-of-bounds failure.
    void Redim(qsizetype rowBound, qsizetype colBound);

    // Drops every cell and makes a table of empty cells with these bounds.
    void reset(qsizetype rowBound, qsizetype colBound);

    qsizetype rowBound() const { return m_rowBound; }
    qsizetype colBound() const { return m_colBound; }

    // The text of a cell; a row or column outside the bounds is an
    // out-of-bounds failure (OutOfBoundsException).
    const QString &cell(qsizetype row, qsizetype col) const;
    void setCell(qsizetype row, qsizetype col, const QString &text);

    // Adds a row after the last one (the column bound stays) and fills its
    // columns 1, 2, ... with the texts; a text beyond the column bound is an
    // out-of-bounds failure. Returns the new row's index.
    qsizetype appendRow(const QStringList &cellsFromColumn1);

    bool operator==(const TextTable &other) const = default;

private:
    qsizetype index(qsizetype row, qsizetype col) const;

    qsizetype m_rowBound = 0;
    qsizetype m_colBound = 0;
    QList<QString> m_cells = QList<QString>(1);
};
