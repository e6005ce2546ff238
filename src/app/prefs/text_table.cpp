/*
 * Stores the table as one flat row-major list of (rowBound + 1) * (colBound + 1) cells, and
 * index() is the only place that checks bounds and computes positions. Redim copies the block that
 * both the old and the new bounds cover into a fresh list. appendRow grows the table by one row
 * through Redim and fills that row from column 1, leaving column 0 empty.
 */
#include "app/prefs/text_table.h"

#include "app/core/failures.h"

TextTable::TextTable(qsizetype rowBound, qsizetype colBound)
{
    reset(rowBound, colBound);
}

void TextTable::Redim(qsizetype rowBound, qsizetype colBound)
{
    if (rowBound < 0 || colBound < 0)
        throw OutOfBoundsException(QStringLiteral("negative table bound"));
    // A fresh list is needed because positions shift when the column bound changes: cell (1, 2)
    // sits at 1*3+2 = 5 with column bound 2, but at 1*5+2 = 7 with column bound 4.
    QList<QString> cells((rowBound + 1) * (colBound + 1));
    const qsizetype rows = qMin(rowBound, m_rowBound);
    const qsizetype cols = qMin(colBound, m_colBound);
    for (qsizetype r = 0; r <= rows; ++r) {
        for (qsizetype c = 0; c <= cols; ++c)
            cells[r * (colBound + 1) + c] = std::move(m_cells[index(r, c)]);
    }
    m_cells = std::move(cells);
    m_rowBound = rowBound;
    m_colBound = colBound;
}

void TextTable::reset(qsizetype rowBound, qsizetype colBound)
{
    if (rowBound < 0 || colBound < 0)
        throw OutOfBoundsException(QStringLiteral("negative table bound"));
    m_cells = QList<QString>((rowBound + 1) * (colBound + 1));
    m_rowBound = rowBound;
    m_colBound = colBound;
}

const QString &TextTable::cell(qsizetype row, qsizetype col) const
{
    return m_cells[index(row, col)];
}

void TextTable::setCell(qsizetype row, qsizetype col, const QString &text)
{
    m_cells[index(row, col)] = text;
}

qsizetype TextTable::appendRow(const QStringList &cellsFromColumn1)
{
    // Column 0 is left unfilled, so at most m_colBound texts fit; with column bound 3, the texts
    // go to columns 1 to 3.
    if (cellsFromColumn1.size() > m_colBound)
        throw OutOfBoundsException(QStringLiteral("more cells than columns"));
    const qsizetype row = m_rowBound + 1;
    Redim(row, m_colBound);
    for (qsizetype i = 0; i < cellsFromColumn1.size(); ++i)
        setCell(row, i + 1, cellsFromColumn1[i]);
    return row;
}

qsizetype TextTable::index(qsizetype row, qsizetype col) const
{
    if (row < 0 || row > m_rowBound || col < 0 || col > m_colBound)
        throw OutOfBoundsException(QStringLiteral("table cell (%1, %2) outside bounds (%3, %4)")
                                       .arg(row)
                                       .arg(col)
                                       .arg(m_rowBound)
                                       .arg(m_colBound));
    return row * (m_colBound + 1) + col;
}
