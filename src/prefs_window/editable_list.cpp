/*
 * Provides an editable table built on QTableWidget, with a column type or cell type (normal, text
 * field, check box) per cell, pinned rows, tags and pictures kept in the items' data, and rows the
 * user can drag into a new order. cEditableList keeps that state on its QTableWidgetItems under
 * its own data roles and tells the window what happens through optional callback members, each
 * called only when set. The delegate opens a cCellEditor only on text-field cells, passes typed
 * text through EditorTextFilter, and paints a check box that is alone in its cell. A mouse press
 * goes first to the window's callbacks, then to drag reordering, then to the table itself;
 * m_dragRow of -2 marks a press whose moves and release are ignored.
 */
#include "prefs_window/editable_list.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

namespace {

// Roles start above Qt::UserRole so that they never meet Qt's own roles; the row tag and the
// pinned flag live only on the item in column 0.
constexpr int kRowTagRole = Qt::UserRole + 1;
constexpr int kCellTagRole = Qt::UserRole + 2;
constexpr int kCellTypeRole = Qt::UserRole + 3;
constexpr int kPinnedRole = Qt::UserRole + 4;

// Widths up to this keep their size: the picture and check-box columns.
constexpr int kFixedColumnWidth = 24;

} // namespace

// ---- cCellEditor --------------------------------------------------------------------

void cCellEditor::keyPressEvent(QKeyEvent *event)
{
    // The base class handles the key first, so the text and the cursor change as usual; only after
    // that is Return marked as handled.
    QLineEdit::keyPressEvent(event);
    // The list's delegate ends the edit on Return; the key must not go on to
    // the dialog, whose default button would take it.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        event->accept();
}

// ---- cEditableListDelegate ------------------------------------------------------------

cEditableListDelegate::cEditableListDelegate(cEditableList *list) : CellPaintDelegate(list), m_list(list) { }

void cEditableListDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    CellPaintDelegate::initStyleOption(option, index);
    // A check box alone in its cell sits in the middle of it.
    if (option->features.testFlag(QStyleOptionViewItem::HasCheckIndicator)
        && !option->features.testFlag(QStyleOptionViewItem::HasDisplay))
        option->displayAlignment = Qt::AlignCenter;
}

// A cell that is not a text field gets no editor, so it cannot be edited even when an edit trigger
// fires. Its effective type counts: a cell with no type of its own takes its column's type.
QWidget *cEditableListDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                             const QModelIndex &index) const
{
    if (m_list->effectiveCellType(index.row(), index.column()) != cEditableList::CellType::TextField)
        return nullptr;
    auto *editor = new cCellEditor(parent);
    editor->setFrame(false);
    editor->setFont(option.font);
    // The persistent index follows the cell when rows are added or removed while the editor is
    // open, and becomes invalid once its row is gone, so the text report below is then skipped.
    const QPersistentModelIndex cell(index);
    cEditableList *list = m_list;
    connect(editor, &QLineEdit::textChanged, editor, [list, editor, cell](const QString &text) {
        // The filter changes the text as it is typed; only text the filter leaves as it is reaches
        // CellTextChanged.
        if (list->EditorTextFilter) {
            const QString allowed = list->EditorTextFilter(text);
            if (allowed != text) {
                // Runs this handler again with the allowed text.
                editor->setText(allowed);
                return;
            }
        }
        if (cell.isValid())
            list->reportEditorText(cell.row(), cell.column());
    });
    // CellFocusReceived runs once each time an editor opens, before the editor is shown.
    if (m_list->CellFocusReceived)
        m_list->CellFocusReceived(index.row(), index.column());
    return editor;
}

void cEditableListDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    auto *field = qobject_cast<QLineEdit *>(editor);
    if (!field) {
        CellPaintDelegate::setModelData(editor, model, index);
        return;
    }
    // The filter runs once more at commit, so the stored text is the filtered text even when
    // setText inside the handler above was skipped. After the model holds the text, CellAction
    // tells the window the cell changed.
    QString text = field->text();
    if (m_list->EditorTextFilter)
        text = m_list->EditorTextFilter(text);
    model->setData(index, text, Qt::EditRole);
    m_list->reportCellAction(index.row(), index.column());
}

void cEditableListDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                                 const QModelIndex &index) const
{
    Q_UNUSED(index);
    // The frameless editor covers the whole cell.
    editor->setGeometry(option.rect);
}

void cEditableListDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                  const QModelIndex &index) const
{
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    // Cells with text, or with no check box, are painted by the base delegate as they come.
    const bool checkOnly = item.features.testFlag(QStyleOptionViewItem::HasCheckIndicator)
        && !item.features.testFlag(QStyleOptionViewItem::HasDisplay);
    if (!checkOnly) {
        CellPaintDelegate::paint(painter, option, index);
        return;
    }
    // A check box alone: the row's background, then the box in the style's
    // own colours, readable on a selected row too.
    const QWidget *view = item.widget;
    QStyle *style = view ? view->style() : QApplication::style();
    // The painter is moved to the cell's corner and clipped to it, so PaintCellBackground draws in
    // cell coordinates from (0, 0) to the cell's size.
    painter->save();
    painter->translate(item.rect.topLeft());
    painter->setClipRect(QRect(QPoint(0, 0), item.rect.size()));
    // The callback returns true when it has painted the background; otherwise the style's own item
    // panel is drawn, selected or not.
    const bool background = PaintCellBackground
        && PaintCellBackground(*painter, item.rect.size(), index.row(), index.column());
    painter->restore();
    if (!background)
        style->drawPrimitive(QStyle::PE_PanelItemViewItem, &item, painter, view);
    QStyleOptionViewItem box = item;
    box.rect = style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &item, view);
    // The box is drawn as if the row were not selected, hovered or focused, so its colours are the
    // style's plain ones; on or off comes from the cell's check state alone.
    box.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus | QStyle::State_MouseOver);
    box.state |= item.checkState == Qt::Checked ? QStyle::State_On : QStyle::State_Off;
    box.palette = view ? view->palette() : QApplication::palette();
    style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &box, painter, view);
}

bool cEditableListDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                        const QModelIndex &index)
{
    // An invalid check state before the event means the cell has no check box. A click that
    // toggles the box changes the state, and only then is CellAction called.
    const QVariant before = index.data(Qt::CheckStateRole);
    const bool handled = CellPaintDelegate::editorEvent(event, model, option, index);
    if (before.isValid() && index.isValid() && index.data(Qt::CheckStateRole) != before)
        m_list->reportCellAction(index.row(), index.column());
    return handled;
}

// ---- cEditableList --------------------------------------------------------------------

cEditableList::cEditableList(QWidget *parent) : QTableWidget(parent), m_delegate(new cEditableListDelegate(this))
{
    // Single row selection and no sorting keep the row numbers the window uses the same as the
    // rows on screen.
    setItemDelegate(m_delegate);
    setShowGrid(false);
    setWordWrap(false);
    setSortingEnabled(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    // Editing starts by a double click, a click on a cell already selected, or the platform's edit
    // key; typing alone does not open an editor.
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked
                    | QAbstractItemView::EditKeyPressed);
    setTabKeyNavigation(false);
    setDragEnabled(false);
    setAcceptDrops(false);
    setCornerButtonEnabled(false);
    // With ScrollPerItem the vertical scroll bar counts rows, which setScrollPosition and the drag
    // auto-scroll depend on.
    setIconSize(QSize(16, 16));
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setStretchLastSection(false);
    horizontalHeader()->setMinimumSectionSize(0);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Mouse tracking delivers moves with no button held, which mouseMoveEvent passes to MouseMove.
    viewport()->setMouseTracking(true);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (SelectionChanged)
            SelectionChanged();
    });
}

// ---- Settings -------------------------------------------------------------------------

void cEditableList::setColumnWidths(const QString &widths)
{
    m_columnWidths = widths;
    applyColumnWidths();
}

void cEditableList::applyColumnWidths()
{
    // widths is a list split at commas, one part per column. A part ending in "*" stretches the
    // column, and a column with no part counts as "*". Other columns take the width computed by
    // cListBox::columnWidthsFor for the viewport's width. A width up to 24 stays fixed, and a
    // wider one can be dragged. For "24,120,*" with four columns, column 0 is fixed if its
    // computed width is 24 or less, column 1 is interactive at its computed width, and columns 2
    // and 3 stretch.
    const QStringList parts = m_columnWidths.split(u',');
    const QVector<int> widths = cListBox::columnWidthsFor(m_columnWidths, columnCount(), viewport()->width());
    QHeaderView *header = horizontalHeader();
    for (int column = 0; column < columnCount(); ++column) {
        const QString part = column < parts.size() ? parts.at(column).trimmed() : QStringLiteral("*");
        if (part.endsWith(u'*')) {
            header->setSectionResizeMode(column, QHeaderView::Stretch);
            continue;
        }
        const int width = std::max(widths.value(column), 0);
        header->setSectionResizeMode(column,
                                     width <= kFixedColumnWidth ? QHeaderView::Fixed : QHeaderView::Interactive);
        header->resizeSection(column, width);
    }
}

void cEditableList::setDefaultRowHeight(int height)
{
    // The minimum section size is lowered when the new height is below it, so that the height can
    // apply; it is never raised.
    verticalHeader()->setMinimumSectionSize(std::min(height, verticalHeader()->minimumSectionSize()));
    verticalHeader()->setDefaultSectionSize(height);
}

int cEditableList::defaultRowHeight() const
{
    return verticalHeader()->defaultSectionSize();
}

void cEditableList::setHeaderShown(bool shown)
{
    horizontalHeader()->setVisible(shown);
}

void cEditableList::setHeading(int column, const QString &text)
{
    auto *item = horizontalHeaderItem(column);
    if (!item) {
        item = new QTableWidgetItem;
        setHorizontalHeaderItem(column, item);
    }
    item->setText(text);
}

QString cEditableList::heading(int column) const
{
    const QTableWidgetItem *item = horizontalHeaderItem(column);
    return item ? item->text() : QString();
}

void cEditableList::setColumnType(int column, CellType type)
{
    // A negative column is ignored. Columns with no type read as Normal, and Default is stored as
    // Normal, so a column never resolves to Default. Cells that already exist get their flags
    // again.
    if (column < 0)
        return;
    if (m_columnTypes.size() <= column)
        m_columnTypes.resize(column + 1, CellType::Normal);
    m_columnTypes[column] = type == CellType::Default ? CellType::Normal : type;
    for (int row = 0; row < rowCount(); ++row) {
        if (QTableWidgetItem *cell = item(row, column))
            applyFlags(cell);
    }
}

cEditableList::CellType cEditableList::columnType(int column) const
{
    return m_columnTypes.value(column, CellType::Normal);
}

// ---- Rows and cells -------------------------------------------------------------------

int cEditableList::insertListRow(int index)
{
    // The index is clamped into 0..rowCount: -5 inserts at the top, and 99 on a three-row list
    // appends at 3. Every cell gets an item, so flags and check states exist before the row is
    // used.
    index = std::clamp(index, 0, rowCount());
    insertRow(index);
    for (int column = 0; column < columnCount(); ++column)
        ensureItem(index, column);
    m_lastAdded = index;
    return index;
}

void cEditableList::removeListRow(int row)
{
    // A row out of range is ignored.
    if (row >= 0 && row < rowCount())
        removeRow(row);
}

QTableWidgetItem *cEditableList::ensureItem(int row, int column)
{
    QTableWidgetItem *cell = item(row, column);
    if (!cell) {
        cell = new QTableWidgetItem;
        // Flags are applied only after setItem, because applyFlags reads the item's row and
        // column, which are -1 while the item is outside the table.
        setItem(row, column, cell);
        applyFlags(cell);
    }
    return cell;
}

void cEditableList::applyFlags(QTableWidgetItem *cell)
{
    const int row = cell->row();
    const int column = cell->column();
    const CellType type = effectiveCellType(row, column);
    const bool pinned = isRowPinned(row);
    // A pinned row can be neither selected nor edited. A check-box cell starts unchecked. Any
    // other cell loses its check state, so that no indicator shows. Only a text field on a row
    // that is not pinned becomes editable.
    Qt::ItemFlags flags = Qt::ItemIsEnabled;
    if (!pinned)
        flags |= Qt::ItemIsSelectable;
    if (type == CellType::CheckBox) {
        flags |= Qt::ItemIsUserCheckable;
        if (!cell->data(Qt::CheckStateRole).isValid())
            cell->setData(Qt::CheckStateRole, Qt::Unchecked);
    } else if (cell->data(Qt::CheckStateRole).isValid()) {
        cell->setData(Qt::CheckStateRole, QVariant());
    }
    if (type == CellType::TextField && !pinned)
        flags |= Qt::ItemIsEditable;
    cell->setFlags(flags);
}

QString cEditableList::rowTag(int row) const
{
    const QTableWidgetItem *cell = item(row, 0);
    return cell ? cell->data(kRowTagRole).toString() : QString();
}

void cEditableList::setRowTag(int row, const QString &tag)
{
    ensureItem(row, 0)->setData(kRowTagRole, tag);
}

QPixmap cEditableList::rowPicture(int row) const
{
    const QTableWidgetItem *cell = item(row, 0);
    return cell ? cell->data(Qt::DecorationRole).value<QPixmap>() : QPixmap();
}

void cEditableList::setRowPicture(int row, const QPixmap &picture)
{
    QTableWidgetItem *cell = ensureItem(row, 0);
    // Pictures are shared: the same one again changes nothing.
    if (cell->data(Qt::DecorationRole).value<QPixmap>().cacheKey() != picture.cacheKey())
        cell->setData(Qt::DecorationRole, picture);
}

bool cEditableList::isRowPinned(int row) const
{
    const QTableWidgetItem *cell = item(row, 0);
    return cell && cell->data(kPinnedRole).toBool();
}

void cEditableList::setRowPinned(int row, bool pinned)
{
    // Pinning changes whether each cell can be selected and edited, so the flags of every cell in
    // the row are worked out again.
    ensureItem(row, 0)->setData(kPinnedRole, pinned);
    for (int column = 0; column < columnCount(); ++column)
        applyFlags(ensureItem(row, column));
}

QString cEditableList::cellText(int row, int column) const
{
    const QTableWidgetItem *cell = item(row, column);
    return cell ? cell->text() : QString();
}

void cEditableList::setCellText(int row, int column, const QString &text)
{
    ensureItem(row, column)->setText(text);
}

QVariant cEditableList::cellTag(int row, int column) const
{
    const QTableWidgetItem *cell = item(row, column);
    return cell ? cell->data(kCellTagRole) : QVariant();
}

void cEditableList::setCellTag(int row, int column, const QVariant &tag)
{
    ensureItem(row, column)->setData(kCellTagRole, tag);
}

cEditableList::CellType cEditableList::cellType(int row, int column) const
{
    const QTableWidgetItem *cell = item(row, column);
    // A cell with no item, or with no type of its own, reads as Default, which effectiveCellType
    // turns into the column's type.
    return cell ? CellType(cell->data(kCellTypeRole).toInt()) : CellType::Default;
}

void cEditableList::setCellType(int row, int column, CellType type)
{
    QTableWidgetItem *cell = ensureItem(row, column);
    cell->setData(kCellTypeRole, int(type));
    applyFlags(cell);
}

cEditableList::CellType cEditableList::effectiveCellType(int row, int column) const
{
    const CellType own = cellType(row, column);
    return own == CellType::Default ? columnType(column) : own;
}

bool cEditableList::cellCheck(int row, int column) const
{
    const QTableWidgetItem *cell = item(row, column);
    return cell && cell->data(Qt::CheckStateRole).toInt() == Qt::Checked;
}

void cEditableList::setCellCheck(int row, int column, bool checked)
{
    QTableWidgetItem *cell = ensureItem(row, column);
    // The item is created either way, but only a check-box cell takes a check state; on any other
    // cell the call changes nothing else.
    if (effectiveCellType(row, column) == CellType::CheckBox)
        cell->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

int cEditableList::selectedListRow() const
{
    const QModelIndexList rows = selectionModel()->selectedRows();
    // With single selection this is the one selected row, or -1 when none is selected.
    return rows.isEmpty() ? -1 : rows.first().row();
}

void cEditableList::selectListRow(int row)
{
    // A row out of range clears the selection instead of keeping the old one.
    if (row < 0 || row >= rowCount()) {
        clearSelection();
        return;
    }
    setCurrentCell(row, 0, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

bool cEditableList::isRowSelected(int row) const
{
    return row >= 0 && row < rowCount() && selectionModel()->isRowSelected(row, QModelIndex());
}

int cEditableList::scrollPosition() const
{
    return verticalScrollBar()->value();
}

void cEditableList::setScrollPosition(int row)
{
    // Rows just added are not laid out yet: the scroll range must know them.
    updateGeometries();
    // In ScrollPerItem mode the value is a row index: 3 puts row 3 at the top.
    verticalScrollBar()->setValue(row);
}

int cEditableList::rowAtPoint(int x, int y) const
{
    Q_UNUSED(x);
    return rowAt(y);
}

int cEditableList::rowsAreaHeight() const
{
    return viewport()->height();
}

void cEditableList::editCell(int row, int column)
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return;
    // The cell is remembered so that the second press of a double click can open the editor again
    // after taking the focus from it.
    const QModelIndex cell = model()->index(row, column);
    setCurrentIndex(cell);
    scrollTo(cell);
    edit(cell);
    m_editedSincePress = cell;
}

QModelIndex cEditableList::openEditorIndex() const
{
    // An editor counts as open only while the view is in EditingState and holds a widget at the
    // current cell.
    if (state() != QAbstractItemView::EditingState)
        return QModelIndex();
    const QModelIndex current = currentIndex();
    return indexWidget(current) ? current : QModelIndex();
}

void cEditableList::commitOpenEditor()
{
    const QModelIndex cell = openEditorIndex();
    if (!cell.isValid())
        return;
    QWidget *editor = indexWidget(cell);
    // commitData goes through the delegate's setModelData, so the text is filtered and CellAction
    // runs before the editor closes. NoHint keeps the focus from moving to another cell.
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void cEditableList::moveListRow(int row, int before)
{
    if (row < 0 || row >= rowCount())
        return;
    // before is a position in the list as it is before the move. With five rows, moving row 1
    // before 4 removes row 1 first, so its target is 3. A before of row or row + 1 leaves the row
    // where it is, but it is still selected.
    before = std::clamp(before, 0, rowCount());
    const int target = before > row ? before - 1 : before;
    if (target != row) {
        // takeItem keeps the items, with their tags, pictures and pinned flag, so the moved row
        // keeps them; a missing item is created fresh.
        QList<QTableWidgetItem *> cells;
        for (int column = 0; column < columnCount(); ++column)
            cells.append(takeItem(row, column));
        removeRow(row);
        insertRow(target);
        for (int column = 0; column < columnCount(); ++column) {
            if (cells.at(column))
                setItem(target, column, cells.at(column));
            else
                ensureItem(target, column);
        }
    }
    selectListRow(target);
}

int cEditableList::lastInsertionIndex() const
{
    // Pinned rows at the bottom stay there: with five rows and rows 3 and 4 pinned, the last
    // insertion point is 3.
    int index = rowCount();
    while (index > 0 && isRowPinned(index - 1))
        --index;
    return index;
}

int cEditableList::insertionIndexAt(int y) const
{
    int index;
    const int row = rowAt(y);
    // Above the rows (y < 0) the insertion point is the first visible row; below them it is the
    // end. On a row, the upper half inserts before it and the lower half after it. With 20-pixel
    // rows, row 2 spans y 40 to 59 with centre 49, so y 45 gives 2 and y 55 gives 3.
    if (row < 0) {
        index = y < 0 ? scrollPosition() : rowCount();
    } else {
        const QRect rect = visualRect(model()->index(row, 0));
        index = y < rect.center().y() ? row : row + 1;
    }
    return std::clamp(index, 0, lastInsertionIndex());
}

void cEditableList::reportCellAction(int row, int column)
{
    if (CellAction)
        CellAction(row, column);
}

void cEditableList::reportEditorText(int row, int column)
{
    if (CellTextChanged)
        CellTextChanged(row, column);
}

// ---- Pointer ----------------------------------------------------------------------

bool cEditableList::pressHandledByWindow(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    // When MouseDown takes the press, the later moves and the release go to MouseDrag and MouseUp.
    // A press that CellPressed handles, with coordinates inside the cell, is not taken: its moves
    // and release are dropped.
    if (MouseDown && MouseDown(at.x(), at.y())) {
        m_pressTaken = true;
        return true;
    }
    const int row = rowAt(at.y());
    const int column = columnAt(at.x());
    if (row >= 0 && column >= 0 && CellPressed) {
        const QRect cell = visualRect(model()->index(row, column));
        if (CellPressed(row, column, at.x() - cell.left(), at.y() - cell.top()))
            return true;
    }
    return false;
}

void cEditableList::mousePressEvent(QMouseEvent *event)
{
    m_pressTaken = false;
    m_dragRow = -1;
    m_dragging = false;
    // The pressed row is recorded for every button, before the check below, so that a double click
    // can compare its second press with it.
    const int pressed = rowAt(event->position().toPoint().y());
    m_editedSincePress = QPersistentModelIndex();
    m_pressedOnRow = pressed >= 0;
    m_pressedRow = m_pressedOnRow ? QPersistentModelIndex(model()->index(pressed, 0)) : QPersistentModelIndex();
    if (event->button() != Qt::LeftButton) {
        QTableWidget::mousePressEvent(event);
        return;
    }
    if (pressHandledByWindow(event)) {
        event->accept();
        if (!m_pressTaken)
            m_dragRow = -2; // the window handled the press; its release is no click
        return;
    }
    const QPoint at = event->position().toPoint();
    const int row = rowAt(at.y());
    // A drag can start only when reordering is on and the row is not pinned; the press position is
    // the start for the drag distance.
    if (m_reorderable && row >= 0 && !isRowPinned(row)) {
        m_dragRow = row;
        m_pressPos = at;
    }
    // The table still sees the press, so the row is selected and an edit trigger can fire.
    QTableWidget::mousePressEvent(event);
}

void cEditableList::mouseDoubleClickEvent(QMouseEvent *event)
{
    m_pressTaken = false;
    m_dragRow = -1;
    m_dragging = false;
    // The second press of a double click acts only on the row the first one
    // pressed. When the first click's button removed that row, or added a
    // row that moved it from under the pointer, the second press does
    // nothing (its release neither): a double click on a button acts once.
    const int row = rowAt(event->position().toPoint().y());
    // A first press on no row matches only a second press on no row.
    const bool sameRow = m_pressedOnRow ? (m_pressedRow.isValid() && m_pressedRow.row() == row) : row < 0;
    if (!sameRow) {
        m_dragRow = -2;
        event->accept();
        // The press took the focus and so closed an editor that the first
        // click opened: it opens again, as the first click left it.
        if (m_editedSincePress.isValid() && !openEditorIndex().isValid())
            editCell(m_editedSincePress.row(), m_editedSincePress.column());
        return;
    }
    // A second press on the same row is handled like a first press: the window's callbacks first,
    // then the table's own double click.
    if (event->button() == Qt::LeftButton && pressHandledByWindow(event)) {
        event->accept();
        if (!m_pressTaken)
            m_dragRow = -2;
        return;
    }
    QTableWidget::mouseDoubleClickEvent(event);
}

void cEditableList::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    // With no button held, the move is a hover, which goes to MouseMove and then to the table.
    if (event->buttons() == Qt::NoButton) {
        if (MouseMove)
            MouseMove(at.x(), at.y());
        QTableWidget::mouseMoveEvent(event);
        return;
    }
    if (m_pressTaken) {
        if (MouseDrag)
            MouseDrag(at.x(), at.y());
        return;
    }
    if (m_dragRow == -2)
        return;
    if (m_dragRow >= 0) {
        // The drag starts once the pointer has moved the platform's drag distance, by Manhattan
        // length. An open editor is committed and closed first, so its text is kept and it does
        // not stay over a row that moves.
        if (!m_dragging && (at - m_pressPos).manhattanLength() >= QApplication::startDragDistance()) {
            m_dragging = true;
            commitOpenEditor();
        }
        if (m_dragging) {
            // Near an edge the list scrolls one row per move.
            const int margin = defaultRowHeight() / 2;
            // The margin is half a row. Because the scroll bar counts rows, each move inside it
            // scrolls one row.
            if (at.y() < margin)
                verticalScrollBar()->setValue(verticalScrollBar()->value() - 1);
            else if (at.y() > viewport()->height() - margin)
                verticalScrollBar()->setValue(verticalScrollBar()->value() + 1);
            // The table's own move handling is skipped during a drag, so the selection does not
            // follow the pointer; only the drop line is redrawn.
            m_dropIndex = insertionIndexAt(at.y());
            viewport()->update();
        }
        return;
    }
    QTableWidget::mouseMoveEvent(event);
}

void cEditableList::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    if (m_pressTaken) {
        m_pressTaken = false;
        if (MouseUp)
            MouseUp(at.x(), at.y());
        return;
    }
    // The release of a press the window handled is swallowed, and the drag state is reset for the
    // next press.
    if (m_dragRow == -2) {
        m_dragRow = -1;
        return;
    }
    if (m_dragging) {
        const int row = m_dragRow;
        m_dragging = false;
        m_dragRow = -1;
        // The view's state is reset because the table saw the press but never sees this release.
        setState(QAbstractItemView::NoState);
        // The drop point comes from the release position, not the last move, so a release inside
        // the edge margin still lands where the pointer is.
        moveListRow(row, insertionIndexAt(at.y()));
        viewport()->update();
        return;
    }
    m_dragRow = -1;
    QTableWidget::mouseReleaseEvent(event);
}

bool cEditableList::viewportEvent(QEvent *event)
{
    // Leave arrives when the pointer leaves the rows' area; the table still handles the event
    // afterwards.
    if (event->type() == QEvent::Leave && MouseExit)
        MouseExit();
    return QTableWidget::viewportEvent(event);
}

void cEditableList::paintEvent(QPaintEvent *event)
{
    QTableWidget::paintEvent(event);
    if (!m_dragging || m_dropIndex < 0)
        return;
    // The place where the dragged row will land: a line between two rows.
    int y;
    // The line sits on the top edge of the row at the drop index, or just below the last row when
    // the drop is at the end, in the highlight colour and two pixels wide.
    if (m_dropIndex < rowCount())
        y = visualRect(model()->index(m_dropIndex, 0)).top();
    else
        y = rowCount() > 0 ? visualRect(model()->index(rowCount() - 1, 0)).bottom() + 1 : 0;
    QPainter painter(viewport());
    painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
    painter.drawLine(QPoint(0, y), QPoint(viewport()->width(), y));
}

void cEditableList::resizeEvent(QResizeEvent *event)
{
    QTableWidget::resizeEvent(event);
    // Stretched and computed widths depend on the viewport's width, so they are worked out again
    // after each resize.
    applyColumnWidths();
}
