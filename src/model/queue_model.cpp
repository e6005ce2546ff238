/*
 * Keeps the list's entries in one vector and shows the views only the first m_shown of them, so
 * rows appended while insertions are held stay unseen until announceRows sends one insertion.
 * Changes call changing() before they touch an entry, which raises the change count and runs the
 * beforeChange hook so that a thread reading the rows can stop. Texts written through the model
 * pass through m_texts, so equal strings and equal blocks are shared between rows. A new order is
 * given as rowAt with its inverse placeOf; applyOrder moves the entries, either by copying bytes
 * gathered earlier by entriesInOrder or through a buffer, then moves the persistent indexes along
 * with their rows.
 */
#include "model/queue_model.h"

#include "app/core/failures.h"
#include "model/entry_mirror.h"
#include "model/row_order.h"
#include "texts/catalogue.h"

#include <QLocale>

#include <algorithm>
#include <cstring>
#include <numeric>

namespace {

// Above this many separate runs of rows, a removal is done in one pass.
constexpr size_t kMostRemovalRuns = 32;

// The text of a cell without copying it; index 0 to 20.
const QString &cellTextOf(const QueueEntry &entry, int index)
{
    // Static, so the returned reference outlives the call; a null block of cells means every cell
    // of the entry is empty.
    static const QString empty;
    const EntryCells *cells = entry.cells().constData();
    return cells ? cells->cell(index) : empty;
}

} // namespace

QueueListModel::QueueListModel(QObject *parent) : QAbstractTableModel(parent) {}

QueueListModel::~QueueListModel() = default;

void QueueListModel::setBeforeChange(std::function<void()> beforeChange)
{
    m_beforeChange = std::move(beforeChange);
}

void QueueListModel::holdInsertions()
{
    // A second hold while one is pending queues no second announcement.
    if (m_holding)
        return;
    m_holding = true;
    // However the holder ends, the views hear of the rows once control is
    // back in the event loop, before anything is drawn or clicked.
    QMetaObject::invokeMethod(this, &QueueListModel::announceRows, Qt::QueuedConnection);
}

void QueueListModel::announceRows()
{
    // The hold ends here, so later appends go back to one insertion per row. With m_shown 10 and
    // count 15, the views hear of rows 10 to 14 in one insertion.
    m_holding = false;
    const qint64 rows = count();
    if (m_shown >= rows)
        return;
    beginInsertRows(QModelIndex(), int(m_shown), int(rows - 1));
    m_shown = rows;
    endInsertRows();
}

void QueueListModel::changing()
{
    // A gathering stamped with an older count no longer matches (applyOrder), so an order computed
    // before this change is not used as if it were current.
    ++m_changes;
    if (m_beforeChange)
        m_beforeChange();
}

// ---- QAbstractItemModel --------------------------------------------------------

int QueueListModel::rowCount(const QModelIndex &parent) const
{
    // Counts only announced rows, so held rows are invisible to views until announceRows.
    return parent.isValid() ? 0 : int(m_shown);
}

int QueueListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : kColumnCount;
}

QVariant QueueListModel::data(const QModelIndex &index, int role) const
{
    // Rejects indexes from other models or outside rowCount; because row < m_shown <= size, the
    // vector access below stays in range.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return QVariant();
    const QueueEntry &e = m_entries[size_t(index.row())];
    const listcolumns::Column &column = listcolumns::kColumns[index.column()];
    switch (role) {
    case Qt::DisplayRole:
        return cellTextOf(e, column.cell);
    case CellTagRole:
        return e.tag(column.cell);
    case Qt::DecorationRole:
        // A decoration appears only in a column whose description uses the picture, only when the
        // row has a picture, and only once a decoration function has been set.
        if ((column.uses & listcolumns::kPicture) && e.picture() != EntryPicture::None && m_pictureDecoration)
            return m_pictureDecoration(e.picture());
        return QVariant();
    case PictureRole:
        return (column.uses & listcolumns::kPicture) ? QVariant(int(e.picture())) : QVariant();
    case Qt::TextAlignmentRole:
        // The column's horizontal alignment combined with vertical centring.
        return int(column.alignment | Qt::AlignVCenter);
    default:
        return QVariant();
    }
}

QVariant QueueListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= kColumnCount)
        return QVariant();
    // value() gives the empty text for a section past the end of the headings set.
    return m_headings.value(section);
}

Qt::ItemFlags QueueListModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemNeverHasChildren;
}

QHash<int, QByteArray> QueueListModel::roleNames() const
{
    QHash<int, QByteArray> names = QAbstractTableModel::roleNames();
    names.insert(CellTagRole, "cellTag");
    names.insert(PictureRole, "picture");
    return names;
}

bool QueueListModel::removeRows(int row, int count, const QModelIndex &parent)
{
    // The sum is taken in qint64 so that a large row plus count cannot overflow int before the
    // comparison.
    if (parent.isValid() || row < 0 || count < 0 || qint64(row) + count > this->count())
        return false;
    removeEntries(row, count);
    return true;
}

void QueueListModel::sort(int column, Qt::SortOrder order)
{
    if (column >= 0 && column < kColumnCount)
        sortByCell(listcolumns::kColumns[column].cell, order);
}

// ---- Headings and presentation ----------------------------------------------------

void QueueListModel::setHeadings(const QStringList &headings)
{
    m_headings = headings;
    // Announces all columns, even when fewer headings were given.
    Q_EMIT headerDataChanged(Qt::Horizontal, 0, kColumnCount - 1);
}

QStringList QueueListModel::standardHeadings()
{
    return listcolumns::headings();
}

Qt::Alignment QueueListModel::columnAlignment(int column)
{
    const listcolumns::Column *described = listcolumns::at(column);
    return described ? described->alignment : Qt::AlignLeft;
}

QString QueueListModel::groupedNumber(qint64 number)
{
    // The magnitude is negated as unsigned so the most negative qint64 still gives its digits; for
    // -1234567 the digits are "1234567" and the sign is added below.
    const QString digits = QString::number(number < 0 ? -quint64(number) : quint64(number));
    QString separator = QLocale().groupSeparator();
    // Falls back to a comma when the locale gives no group separator.
    if (separator.isEmpty())
        separator = QStringLiteral(",");
    QString text;
    text.reserve(digits.size() + (digits.size() / 3) * separator.size() + 1);
    if (number < 0)
        text += u'-';
    for (qsizetype i = 0; i < digits.size(); ++i) {
        // A separator goes before digit i when the digits left are a multiple of three: for
        // "1234567" that is before i=1 (6 left) and i=4 (3 left), giving "1,234,567".
        if (i > 0 && (digits.size() - i) % 3 == 0)
            text += separator;
        text += digits[i];
    }
    return text;
}

// ---- Entries ------------------------------------------------------------------------

void QueueListModel::checkRow(qint64 row) const
{
    if (row < 0 || row >= count())
        throw OutOfBoundsException(QStringLiteral("row %1 is not in the list").arg(row));
}

void QueueListModel::checkInsertRow(qint64 row) const
{
    // Unlike checkRow, row == count() passes, so an insertion may append.
    if (row < 0 || row > count())
        throw OutOfBoundsException(QStringLiteral("row %1 is not in the list").arg(row));
}

const QueueEntry &QueueListModel::entry(qint64 row) const
{
    checkRow(row);
    return m_entries[size_t(row)];
}

void QueueListModel::reserveRows(qint64 rows)
{
    const size_t room = m_entries.capacity();
    // No-op for a nonpositive request or one that already fits.
    if (rows <= 0 || size_t(rows) <= room)
        return;
    // At least half as much again, so that asking for a little more each
    // time never moves the entries each time.
    m_entries.reserve(std::max(size_t(rows), room + room / 2));
}

void QueueListModel::appendEntry(QueueEntry entry)
{
    // Outside a hold this brings m_shown up to the size, so the single-row insertion below starts
    // at the last row the views know.
    if (!m_holding)
        announceRows();
    changing();
    // Shared before it is stored, so the stored entry already holds m_texts's strings.
    entry.shareTexts(m_texts);
    // While holding, no insertion is signalled; m_shown stays behind and announceRows covers these
    // rows later.
    if (m_holding) {
        m_entries.push_back(std::move(entry));
        return;
    }
    const int row = int(m_entries.size());
    beginInsertRows(QModelIndex(), row, row);
    m_entries.push_back(std::move(entry));
    m_shown = qint64(m_entries.size());
    endInsertRows();
}

void QueueListModel::appendEntries(std::vector<QueueEntry> entries)
{
    insertEntries(count(), std::move(entries));
}

void QueueListModel::insertEntries(qint64 row, std::vector<QueueEntry> entries)
{
    checkInsertRow(row);
    if (entries.empty())
        return;
    // Held rows are announced first so that the insertion range refers to rows the views know.
    announceRows();
    changing();
    for (QueueEntry &entry : entries)
        entry.shareTexts(m_texts);
    beginInsertRows(QModelIndex(), int(row), int(row + qint64(entries.size()) - 1));
    m_entries.insert(m_entries.begin() + row, std::make_move_iterator(entries.begin()),
                     std::make_move_iterator(entries.end()));
    m_shown = qint64(m_entries.size());
    endInsertRows();
}

void QueueListModel::removeEntries(qint64 row, qint64 count)
{
    if (count <= 0)
        return;
    // Both ends are checked before anything is removed, so a bad range throws with the list
    // unchanged.
    checkRow(row);
    checkRow(row + count - 1);
    announceRows();
    changing();
    beginRemoveRows(QModelIndex(), int(row), int(row + count - 1));
    m_entries.erase(m_entries.begin() + row, m_entries.begin() + row + count);
    m_shown = qint64(m_entries.size());
    endRemoveRows();
}

void QueueListModel::removeEntriesAt(std::vector<qint64> rows)
{
    // Sorting plus unique makes a repeated row count once and puts the rows in ascending order, so
    // checking the first and last row checks them all.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    if (rows.empty())
        return;
    checkRow(rows.front());
    checkRow(rows.back());

    // Runs of consecutive rows, as (first, count).
    std::vector<std::pair<qint64, qint64>> runs;
    for (qint64 row : rows) {
        // Consecutive rows extend the last run: rows 3, 4, 5, 9 give (3,3) and (9,1).
        if (!runs.empty() && runs.back().first + runs.back().second == row)
            ++runs.back().second;
        else
            runs.emplace_back(row, 1);
    }
    if (runs.size() <= kMostRemovalRuns) {
        // Removed from the last run to the first, so removing a later run never shifts the rows of
        // an earlier one.
        for (auto it = runs.rbegin(); it != runs.rend(); ++it)
            removeEntries(it->first, it->second);
        return;
    }
    // More than kMostRemovalRuns runs: the vector is compacted in place under one model reset
    // instead of many removals.
    announceRows();
    changing();
    beginResetModel();
    size_t next = 0; // the next row to remove, as an index into rows
    size_t kept = 0;
    for (size_t row = 0; row < m_entries.size(); ++row) {
        // next walks the sorted rows in step with row, so each row to drop is matched in one pass.
        if (next < rows.size() && qint64(row) == rows[next]) {
            ++next;
            continue;
        }
        // Skips moving an entry onto itself while no row has been dropped yet.
        if (kept != row)
            m_entries[kept] = std::move(m_entries[row]);
        ++kept;
    }
    // Destroys the moved-from entries left at the tail.
    m_entries.resize(kept);
    m_shown = qint64(kept);
    endResetModel();
}

void QueueListModel::clear()
{
    replaceEntries({});
}

void QueueListModel::replaceEntries(std::vector<QueueEntry> entries)
{
    // clear() passes an empty vector here, which gives a reset to zero rows.
    announceRows();
    changing();
    for (QueueEntry &entry : entries)
        entry.shareTexts(m_texts);
    beginResetModel();
    m_entries = std::move(entries);
    m_shown = qint64(m_entries.size());
    endResetModel();
}

QString QueueListModel::cell(qint64 row, qint64 column) const
{
    return entry(row).cell(column);
}

void QueueListModel::cellChanged(qint64 row, qint64 cell, const QList<int> &roles)
{
    // index() gives an invalid index for a row past rowCount, so held rows must be announced
    // before the indexes are built.
    announceRows(); // a view is told of changes of rows it knows only
    for (int column = 0; column < kColumnCount; ++column) {
        // Cell 20 has no column and so signals nothing; each column that shows the cell gets its
        // own signal.
        if (listcolumns::kColumns[column].cell != cell)
            continue;
        const QModelIndex changed = index(int(row), column);
        Q_EMIT dataChanged(changed, changed, roles);
    }
}

void QueueListModel::setCell(qint64 row, qint64 column, const QString &text)
{
    checkRow(row);
    changing();
    QueueEntry &entry = m_entries[size_t(row)];
    // The text is shared before it is written; shareBlocks then lets the block now holding it
    // merge with an equal block that m_texts holds.
    entry.setCell(column, m_texts.shared(text));
    entry.shareBlocks(m_texts);
    cellChanged(row, column, {Qt::DisplayRole});
}

QString QueueListModel::tag(qint64 row, qint64 column) const
{
    return entry(row).tag(column);
}

void QueueListModel::setTag(qint64 row, qint64 column, const QString &text)
{
    checkRow(row);
    changing();
    QueueEntry &entry = m_entries[size_t(row)];
    entry.setTag(column, text);
    entry.shareTag(column, m_texts);
    cellChanged(row, column, {CellTagRole});
}

EntryPicture QueueListModel::picture(qint64 row) const
{
    return entry(row).picture();
}

void QueueListModel::setPicture(qint64 row, EntryPicture picture)
{
    checkRow(row);
    changing();
    m_entries[size_t(row)].setPicture(picture);
    announceRows();
    // Only the picture column shows the picture, so only that index is signalled.
    const QModelIndex changed = index(int(row), listcolumns::kPictureColumn);
    Q_EMIT dataChanged(changed, changed, {Qt::DecorationRole, PictureRole});
}

qint64 QueueListModel::updateEntries(const std::function<bool(qint64 row, QueueEntry &entry)> &change)
{
    return updateEntriesIn(0, count(), change);
}

qint64 QueueListModel::updateEntriesIn(qint64 from, qint64 end,
                                       const std::function<bool(qint64 row, QueueEntry &entry)> &change)
{
    announceRows();
    changing();
    // The range is clamped to the list; changing() has already counted a change even when no row
    // turns out to change.
    from = std::max<qint64>(from, 0);
    end = std::min<qint64>(end, count());
    qint64 first = -1;
    qint64 last = -1;
    qint64 changed = 0;
    for (qint64 row = from; row < end; ++row) {
        if (!change(row, m_entries[size_t(row)]))
            continue;
        // The callback may have written new strings, so the entry is shared again after each
        // change.
        m_entries[size_t(row)].shareTexts(m_texts);
        if (first < 0)
            first = row;
        last = row;
        ++changed;
    }
    if (changed > 0)
        Q_EMIT dataChanged(index(int(first), 0), index(int(last), kColumnCount - 1));
    return changed;
}

qint64 QueueListModel::resetEntries(const std::function<bool(const QueueEntry &entry)> &which, EntryMirror *mirror)
{
    return resetEntriesIn(0, count(), which, mirror);
}

qint64 QueueListModel::resetEntriesIn(qint64 first, qint64 end, const std::function<bool(const QueueEntry &entry)> &which,
                                      EntryMirror *mirror)
{
    first = std::max<qint64>(first, 0);
    end = std::min<qint64>(end, count());
    if (first >= end)
        return 0;
    announceRows();
    changing();
    qint64 firstReset = -1;
    qint64 lastReset = -1;
    qint64 reset = 0;
    for (qint64 row = first; row < end; ++row) {
        QueueEntry &entry = m_entries[size_t(row)];
        // An empty which selects every row.
        if (which && !which(entry))
            continue;
        // A row the mirror shares is released first so the reset clears the cells in place rather
        // than copying the block; copyRow shares it again afterwards.
        const bool mirrored = mirror && mirror->sharesRow(row, entry);
        if (mirrored)
            mirror->releaseRow(row);
        entry.reset();
        // A reset writes no text: only a block of tags that kept other
        // cells' tags may now equal one the list holds.
        if (entry.tags())
            entry.shareBlocks(m_texts);
        if (mirrored)
            mirror->copyRow(row, entry);
        if (firstReset < 0)
            firstReset = row;
        lastReset = row;
        ++reset;
    }
    if (reset > 0)
        Q_EMIT dataChanged(index(int(firstReset), 0), index(int(lastReset), kColumnCount - 1));
    return reset;
}

void QueueListModel::sortRows(const std::function<bool(const QueueEntry &a, const QueueEntry &b)> &less)
{
    sortRowsByPosition([&](qint64 a, qint64 b) { return less(m_entries[size_t(a)], m_entries[size_t(b)]); });
}

void QueueListModel::sortRowsByPosition(const std::function<bool(qint64 rowA, qint64 rowB)> &less)
{
    std::vector<quint32> order(m_entries.size());
    std::iota(order.begin(), order.end(), quint32(0));
    // Stable, so rows that compare equal keep their present order; less gets row positions while
    // the entries are still in place.
    std::stable_sort(order.begin(), order.end(), less);
    platform::LargeVector<quint32> rowAt(order.begin(), order.end());
    platform::LargeVector<quint32> placeOf(order.size());
    // placeOf is the inverse of rowAt: rowAt [2,0,1] gives placeOf[2]=0, placeOf[0]=1,
    // placeOf[1]=2.
    for (size_t i = 0; i < rowAt.size(); ++i)
        placeOf[rowAt[i]] = quint32(i);
    applyOrder(rowAt, placeOf);
}

EntriesInOrder QueueListModel::entriesInOrder(const platform::LargeVector<quint32> &rowAt, quint64 changeCount,
                                              const std::atomic<bool> *cancelled) const
{
    static_assert(QTypeInfo<QueueEntry>::isRelocatable, "entries move by their bytes");
    EntriesInOrder inOrder;
    // An order of another length gives an empty gathering, which applyOrder does not take as
    // gathered for a non-empty list.
    if (rowAt.size() != m_entries.size())
        return inOrder;
    inOrder.m_bytes.resize(rowAt.size());
    const unsigned char *const from = reinterpret_cast<const unsigned char *>(m_entries.data());
    for (size_t i = 0; i < rowAt.size(); ++i) {
        // Cancellation is checked once every 4096 rows, which keeps the atomic load out of most
        // steps.
        if ((i & 4095) == 0 && cancelled && cancelled->load(std::memory_order_relaxed))
            return EntriesInOrder();
        const quint32 row = rowAt[i];
        if (row >= m_entries.size())
            return EntriesInOrder();
        // Raw bytes are copied, so no reference count changes; the copies own nothing until
        // applyOrder puts them in place.
        std::memcpy(inOrder.m_bytes[i].bytes, from + size_t(row) * sizeof(QueueEntry), sizeof(QueueEntry));
    }
    inOrder.m_changeCount = changeCount;
    return inOrder;
}

void QueueListModel::applyOrder(const platform::LargeVector<quint32> &rowAt,
                                const platform::LargeVector<quint32> &placeOf, EntriesInOrder *inOrder)
{
    const size_t rows = m_entries.size();
    // Thrown before anything changes or is signalled.
    if (rowAt.size() != rows || placeOf.size() != rows)
        throw OutOfBoundsException(QStringLiteral("an order of %1 rows for a list of %2").arg(rowAt.size()).arg(rows));
    // Gathered from the rows as they stand: every change since would have
    // changed the count.
    const bool gathered = inOrder && inOrder->m_changeCount == m_changes && inOrder->m_bytes.size() == rows;
    announceRows();
    changing();
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    if (gathered) {
        // Each entry leaves its old place as its bytes arrive in the new
        // one: the list's entries are the same entries, each once.
        std::memcpy(static_cast<void *>(m_entries.data()), inOrder->m_bytes.data(), rows * sizeof(QueueEntry));
    } else {
        // Entry i takes the one from rowAt[i]: gathered into a buffer in
        // the new order (loads that do not wait for one another), then
        // moved back.
        platform::LargeVector<QueueEntry> sorted;
        sorted.reserve(rows);
        // rowAt holds each row once, so each entry is moved out exactly once.
        for (const quint32 from : rowAt)
            sorted.push_back(std::move(m_entries[from]));
        std::move(sorted.begin(), sorted.end(), m_entries.begin());
    }
    if (inOrder)
        *inOrder = EntriesInOrder(); // copies that own nothing: no destructor runs

    const QModelIndexList from = persistentIndexList();
    QModelIndexList to;
    to.reserve(from.size());
    for (const QModelIndex &old : from)
        to.append(index(int(placeOf[size_t(old.row())]), old.column()));
    changePersistentIndexList(from, to);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void QueueListModel::sortByCell(qint64 cell, Qt::SortOrder order)
{
    // Unlike sort(), which ignores a column outside the table, a cell outside 0 to 20 throws here.
    if (!EntryCell::isCell(cell))
        throw OutOfBoundsException(QStringLiteral("no cell %1 in an entry").arg(cell));
    roworder::Keys keys;
    keys.rule = listdisplay::SortRule::Text;
    keys.cell = int(cell);
    keys.rows.reserve(m_entries.size());
    // The keys hold the entries' shared blocks, so the texts are shared, not copied, while the
    // order is computed.
    for (const QueueEntry &entry : m_entries)
        keys.rows.push_back(entry.cells());
    const roworder::Order sorted = roworder::stableOrder(keys, order == Qt::DescendingOrder);
    // When the computed order is empty, no layout change is made.
    if (!sorted.isEmpty())
        applyOrder(sorted.rowAt, sorted.placeOf);
}
