#pragma once

// The model of a document window's address list LB_Queue: one row per entry
// (QueueEntry), one column per column of the list's table (list_columns.h:
// 20 columns, showing the cells 0 to 19); cell 20 has no column but is held,
// read and written like the others.
//
// What a view gets, for each column as the table describes it:
//   Qt::DisplayRole        the text of the column's cell (column 0: empty
//                          unless something wrote it; the list paints the
//                          row's position there itself, see groupedNumber)
//   CellTagRole            the tag of the column's cell
//   Qt::DecorationRole     the picture column (0): what the picture
//                          decoration makes of the row picture (the window's
//                          pixmap, see setPictureDecoration); none without one
//   PictureRole            the picture column: the row picture as int(EntryPicture)
//   Qt::TextAlignmentRole  the column's alignment (column 0 right, columns 4
//                          and 5 centred, the others left); vertically centred
// Horizontal headings are those set with setHeadings (none at creation);
// standardHeadings() gives the headings of the table (the six of columns 0
// to 5). Which columns are shown, their widths, the row height and the font
// are the view's business (the table's widths show columns 0, 2, 3, 4 and 5).
//
// Texts that many rows hold alike (a run's words, a domain's exchangers and
// DNS reply, a server's reply) share one string once they are written
// through the model (cells, tags, added or replacing entries); see
// RepeatedTexts.
//
// Changes signal as little as a view needs: adding a batch of entries is one
// insertion (and so are the entries appended one by one while insertions
// are held, see holdInsertions), a cell write one dataChanged for the column
// that shows that cell, a bulk update one
// dataChanged over the rows it touched, a sort one layout change with the
// persistent indexes (the selection) following their rows.
//
// Row and column arguments are checked: a row outside the list, or a cell
// outside 0 to 20 when writing (below 0 when reading), throws
// OutOfBoundsException. Reading a cell above 20 gives the empty text.
// Main thread only, but for what reads the rows on another thread while
// they do not change (entries(), entriesInOrder; see setBeforeChange).

#include "model/list_columns.h"
#include "model/queue_entry.h"
#include "model/repeated_texts.h"
#include "platform/large_arrays.h"

#include <QAbstractTableModel>
#include <QStringList>

#include <atomic>
#include <functional>
#include <vector>

class EntryMirror;

// The entries of a list in a new order, as copies of their bytes
// (QueueEntry moves that way): they own nothing until the list takes them in
// place of its own entries (QueueListModel::applyOrder), and are dropped
// without a destructor otherwise.
class EntriesInOrder {
public:
    bool isEmpty() const { return m_bytes.empty(); }

private:
    friend class QueueListModel;
    struct alignas(QueueEntry) Bytes {
        unsigned char bytes[sizeof(QueueEntry)];
    };
    platform::LargeVector<Bytes> m_bytes;
    quint64 m_changeCount = 0;
};

class QueueListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kColumnCount = listcolumns::kCount;

    enum Role {
        CellTagRole = Qt::UserRole + 1,
        PictureRole,
    };

    explicit QueueListModel(QObject *parent = nullptr);
    ~QueueListModel() override;

    // --- QAbstractItemModel ----------------------------------------------------
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QHash<int, QByteArray> roleNames() const override;
    // Removes count rows from row; false when they are not all in the list.
    bool removeRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;
    // Sorts by the text of the cell the column shows (sortByCell).
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // --- Headings and presentation ------------------------------------------------
    // The headings of columns 0, 1, 2, ...; columns past the list have none.
    void setHeadings(const QStringList &headings);
    QStringList headings() const { return m_headings; }
    // The headings of the address list in the interface language: Status | #,
    // Original Data, E-mail Address, Type, Server, Result (listcolumns::headings).
    static QStringList standardHeadings();
    // The horizontal alignment of a column's texts (left outside the table).
    static Qt::Alignment columnAlignment(int column);
    // A whole number with its digits grouped by threes with the locale's
    // group separator, as "###,###,###" shows it: 1234567 gives "1,234,567".
    // The list's row position in column 0 is groupedNumber(row + 1).
    static QString groupedNumber(qint64 number);
    // What a view draws for a row picture other than None (Qt::DecorationRole
    // of the picture column): the window's pixmaps, which the model does not
    // know. Without one the role gives nothing.
    using PictureDecoration = QVariant (*)(EntryPicture picture);
    void setPictureDecoration(PictureDecoration decoration) { m_pictureDecoration = decoration; }

    // --- Entries -------------------------------------------------------------------
    qint64 count() const { return qint64(m_entries.size()); }
    const std::vector<QueueEntry> &entries() const { return m_entries; }
    const QueueEntry &entry(qint64 row) const;

    // Makes room for rows entries in all, so that the list grows to that
    // many without moving the entries it holds: a list moves every entry
    // (and touches as much fresh memory) each time it outgrows its room,
    // which for a long list is a pause of the window. Room is only added,
    // never taken away; nothing a view sees changes.
    void reserveRows(qint64 rows);
    qint64 capacity() const { return qint64(m_entries.capacity()); }

    // Adds entries at the end, or before row (0 to count()), in one insertion.
    // While insertions are held, appendEntry adds the entry at once (count(),
    // entries() and entry() have it) but the views hear of it only when the
    // rows are announced.
    void appendEntry(QueueEntry entry);
    void appendEntries(std::vector<QueueEntry> entries);
    void insertEntries(qint64 row, std::vector<QueueEntry> entries);
    // Removes count rows from row (one removal).
    void removeEntries(qint64 row, qint64 count);
    // Removes the given rows, in any order (repeats count once). Rows outside
    // the list throw before anything is removed. Many scattered rows are
    // removed in one pass with a model reset, which also clears the views'
    // selection.
    void removeEntriesAt(std::vector<qint64> rows);
    // Holds back the views' notice of the entries appendEntry adds until
    // announceRows(), which tells them of all of them in one insertion: a
    // view handles each insertion (its header, its layout, its selection),
    // and a load appends thousands of rows between two redraws. Every other
    // change of the rows announces the held ones first, and so does the
    // event loop's next pass at the latest; until then rowCount() (what the
    // views know) is below count().
    void holdInsertions();
    void announceRows();
    // Entries appended and not yet announced to the views.
    qint64 heldRows() const { return count() - m_shown; }

    // Removes every row.
    void clear();
    // Replaces every row by entries (one model reset).
    void replaceEntries(std::vector<QueueEntry> entries);

    QString cell(qint64 row, qint64 column) const;
    void setCell(qint64 row, qint64 column, const QString &text);
    QString tag(qint64 row, qint64 column) const;
    void setTag(qint64 row, qint64 column, const QString &text);
    EntryPicture picture(qint64 row) const;
    void setPicture(qint64 row, EntryPicture picture);

    // Bulk change: calls change for every row in order; change edits the
    // entry in place and returns whether it changed anything. One dataChanged
    // covers the rows changed. Returns how many rows changed.
    qint64 updateEntries(const std::function<bool(qint64 row, QueueEntry &entry)> &change);
    // The same for the rows from first up to (not including) end.
    qint64 updateEntriesIn(qint64 first, qint64 end, const std::function<bool(qint64 row, QueueEntry &entry)> &change);
    // Returns the entries that which selects to their first state
    // (QueueEntry::reset); every entry when which is empty. Returns how many.
    // mirror: the window's mirror of the list; a row it shares lets go of
    // its cells for the reset (which then clears them in place instead of
    // copying them) and shares the row's cells again after.
    qint64 resetEntries(const std::function<bool(const QueueEntry &entry)> &which = {},
                        EntryMirror *mirror = nullptr);
    // The same for the rows first to end - 1 alone (one dataChanged for the
    // rows reset among them).
    qint64 resetEntriesIn(qint64 first, qint64 end, const std::function<bool(const QueueEntry &entry)> &which = {},
                          EntryMirror *mirror = nullptr);

    // Puts the rows in a new order in one layout change: rowAt[i] is the
    // row (as it stands now) that comes i-th, placeOf its inverse; both hold
    // one element per row. Whole entries move (pictures and tags with them)
    // and the persistent indexes (the selection) follow their rows.
    //
    // inOrder: the entries already gathered in that order (entriesInOrder),
    // taken in one sequential copy where they were gathered from the rows as
    // they stand (same change count); otherwise the entries are gathered
    // here.
    void applyOrder(const std::vector<quint32, platform::LargeArrayAllocator<quint32>> &rowAt,
                    const std::vector<quint32, platform::LargeArrayAllocator<quint32>> &placeOf,
                    EntriesInOrder *inOrder = nullptr);

    // The entries in the order rowAt gives, gathered on any thread while the
    // rows do not change (the thread stops when told, see setBeforeChange):
    // for a million rows the scattered reads of a gathering take longer than
    // a window may pause. changeCount: the list's changeCount() when rowAt
    // was computed. Gives an empty gathering when cancelled becomes true
    // meanwhile (checked every few thousand rows).
    EntriesInOrder entriesInOrder(const std::vector<quint32, platform::LargeArrayAllocator<quint32>> &rowAt,
                                  quint64 changeCount, const std::atomic<bool> *cancelled = nullptr) const;

    // A number that changes with every change of the rows, their cell
    // texts, tags or pictures (additions, removals, a new order, a cell,
    // tag or picture written): an order computed from the rows still fits
    // them while it is the same.
    quint64 changeCount() const { return m_changes; }
    // Called at the start of every such change, before anything is changed:
    // where the rows are read on another thread (roworder::Keys), that
    // reading stops here.
    void setBeforeChange(std::function<void()> beforeChange);

    // Stable sort of the rows by less, moving whole entries (pictures and
    // tags with them).
    void sortRows(const std::function<bool(const QueueEntry &a, const QueueEntry &b)> &less);
    // The same by the rows' positions before the sort: the entries stay in
    // place while less runs, so it may read them (cell(), entry()) by those
    // positions.
    void sortRowsByPosition(const std::function<bool(qint64 rowA, qint64 rowB)> &less);
    // Stable sort by the text of cell, letter case ignored (the case-folded
    // texts are compared, as a click on a column heading compares them).
    void sortByCell(qint64 cell, Qt::SortOrder order = Qt::AscendingOrder);

private:
    void checkRow(qint64 row) const;
    void checkInsertRow(qint64 row) const;
    // Tells the views of a change of the cell in the columns that show it.
    void cellChanged(qint64 row, qint64 cell, const QList<int> &roles);
    // Counts a change and lets the readers of the rows stop first.
    void changing();

    std::vector<QueueEntry> m_entries;
    // The rows the views know of (rowCount()): all but the held ones.
    qint64 m_shown = 0;
    bool m_holding = false;
    QStringList m_headings;
    // Texts written into many rows alike share one string.
    RepeatedTexts m_texts;
    quint64 m_changes = 0;
    std::function<void()> m_beforeChange;
    PictureDecoration m_pictureDecoration = nullptr;
};
