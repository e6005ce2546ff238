/*
 * CellPaintDelegate lets two callbacks paint a cell's background and text in cell-local
 * coordinates; the style draws whatever they leave to it. cListBox is a table view that selects
 * whole rows. It turns a comma-separated width text into pixel widths and hides columns that get
 * none. It hands keys, header clicks, drags, double clicks, focus changes and copying to callbacks
 * or signals. It also skips the full relayout when rows are only appended below the visible area.
 */
#include "widgets/list_box.h"

#include <QApplication>
#include <QDrag>
#include <QHeaderView>
#include <QKeyEvent>
#include <QFocusEvent>
#include <QMimeData>
#include <QPainter>

#include <algorithm>
#include <memory>
#include <optional>

// ---- CellPaintDelegate ---------------------------------------------------------------

QPoint CellPaintDelegate::textPosition(const QStyleOptionViewItem &option)
{
    // The baseline is centred vertically: for a cell 20 high with ascent 12 and descent 3, y is
    // (20 + 12 - 3) / 2 = 14. x is 4, or moves past a decoration plus 4 more pixels.
    const QFontMetrics metrics(option.font);
    int x = 4;
    if (option.features.testFlag(QStyleOptionViewItem::HasDecoration))
        x += option.decorationSize.width() + 4;
    const int y = (option.rect.height() + metrics.ascent() - metrics.descent()) / 2;
    return QPoint(x, y);
}

void CellPaintDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    const QWidget *view = item.widget;
    QStyle *style = view ? view->style() : QApplication::style();
    const QSize cell = item.rect.size();

    // Each handler draws with the origin at the cell's top left, clipped to the cell. save() and
    // restore() keep its painter changes from reaching the next steps.
    const auto inCell = [&](const auto &draw) {
        painter->save();
        painter->translate(item.rect.topLeft());
        painter->setClipRect(QRect(QPoint(0, 0), cell));
        const bool handled = draw();
        painter->restore();
        return handled;
    };

    const bool background = PaintCellBackground
        && inCell([&] { return PaintCellBackground(*painter, cell, index.row(), index.column()); });
    // Without a handler, or when it returns false, the style paints the panel, selection and hover
    // fill included.
    if (!background)
        style->drawPrimitive(QStyle::PE_PanelItemViewItem, &item, painter, view);

    // A handler that draws no text may still choose the text's colour by
    // setting the painter's pen.
    const QPoint at = textPosition(item);
    std::optional<QColor> textColor;
    const bool text = PaintCellText && inCell([&] {
        const QColor before = painter->pen().color();
        const bool handled = PaintCellText(*painter, cell, index.row(), index.column(), at.x(), at.y());
        // Only a changed pen colour counts as a chosen text colour; an unchanged pen leaves the
        // palette colour alone.
        if (painter->pen().color() != before)
            textColor = painter->pen().color();
        return handled;
    });

    // The picture and, unless the handler drew it, the text; the panel is
    // already painted, so it is drawn without selection fill.
    QStyleOptionViewItem content = item;
    if (content.state.testFlag(QStyle::State_Selected)) {
        const QPalette::ColorGroup group =
            content.state.testFlag(QStyle::State_Active) ? QPalette::Active : QPalette::Inactive;
        // Selection is cleared from the state below, so the highlighted text colour is put in
        // explicitly to keep selected text readable.
        content.palette.setColor(QPalette::Text, content.palette.color(group, QPalette::HighlightedText));
    }
    // A colour chosen by the text handler wins over the selection colour.
    if (textColor)
        content.palette.setColor(QPalette::Text, *textColor);
    // With selection, focus, hover, background and alternate fill cleared, the style draws only
    // content over the panel that is already painted.
    content.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus | QStyle::State_MouseOver);
    content.backgroundBrush = Qt::NoBrush;
    content.features &= ~QStyleOptionViewItem::Alternate;
    if (text) {
        // The handler drew the text, so the display text is removed and only the decoration is
        // drawn.
        content.text.clear();
        content.features &= ~QStyleOptionViewItem::HasDisplay;
    }
    style->drawControl(QStyle::CE_ItemViewItem, &content, painter, view);
}

// ---- cListBox ----------------------------------------------------------------------

cListBox::cListBox(QWidget *parent) : QTableView(parent), m_delegate(new CellPaintDelegate(this))
{
    setItemDelegate(m_delegate);
    setShowGrid(false);
    setWordWrap(false);
    setTextElideMode(Qt::ElideRight);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setCornerButtonEnabled(false);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setStretchLastSection(false);
    horizontalHeader()->setSortIndicatorShown(false);
    // Header clicks go to headingClicked(), which decides between the callback, a custom Sort and
    // the model's own sort.
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &cListBox::headingClicked);
    // A mark taken away (a refused sort, the run's own sort) forgets the order.
    connect(horizontalHeader(), &QHeaderView::sortIndicatorChanged, this, [this](int section) {
        // A section below 0 means the mark was removed, so the next click on any column starts
        // ascending.
        if (section < 0)
            m_sortColumn = -1;
    });
    connect(this, &QAbstractItemView::doubleClicked, this, [this] { Q_EMIT DoublePressed(); });
    // The table view's own handling of a new row count lays the list out
    // again and redraws every row in sight; rowsCounted spares that where
    // nothing in sight changes.
    disconnect(verticalHeader(), &QHeaderView::sectionCountChanged, this, nullptr);
    connect(verticalHeader(), &QHeaderView::sectionCountChanged, this, &cListBox::rowsCounted);
    // Registers _EditCopy_Action() under the name "EditCopy" through AddMenuHandler.
    AddMenuHandler(QStringLiteral("EditCopy"), [this] { return _EditCopy_Action(); });
}

void cListBox::rowsCounted(int oldCount, int newCount)
{
    // Rows added below the last row in sight change the scroll bar, not the
    // picture (a load adds rows many times a second, each time redrawing
    // the whole list otherwise): the geometry is brought up to date and
    // nothing is drawn again. Any other change is the table view's.
    if (newCount > oldCount && oldCount > 0 && isVisible()) {
        // rowAt() gives -1 when the rows end above the viewport's last pixel. New rows then come
        // into sight, so the full handling runs. Traced: 100 rows growing to 120 with row 30 last
        // in sight only updates the geometry.
        const int lastInSight = rowAt(viewport()->height() - 1);
        if (lastInSight >= 0 && lastInSight < oldCount) {
            updateGeometries();
            return;
        }
    }
    rowCountChanged(oldCount, newCount);
}

void cListBox::setColumnCount(int count)
{
    // A negative count is treated as 0, which hides every column.
    m_columnCount = std::max(count, 0);
    applyColumnWidths();
}

void cListBox::setColumnWidths(const QString &widths)
{
    m_columnWidths = widths;
    applyColumnWidths();
}

int cListBox::DefaultRowHeight() const
{
    return verticalHeader()->defaultSectionSize();
}

void cListBox::setDefaultRowHeight(int height)
{
    // The minimum is lowered first when the new height is below it, and never raised, so a small
    // default height is not held up by the minimum.
    verticalHeader()->setMinimumSectionSize(std::min(height, verticalHeader()->minimumSectionSize()));
    verticalHeader()->setDefaultSectionSize(height);
}

QString cListBox::HeaderAt(int column) const
{
    return model() ? model()->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString() : QString();
}

int cListBox::RowCount() const
{
    return model() ? model()->rowCount() : 0;
}

QVector<int> cListBox::columnWidthsFor(const QString &widths, int columnCount, int listWidth)
{
    const QStringList parts = widths.split(QLatin1Char(','));
    QVector<int> result(std::max(columnCount, 0), 0);
    QVector<int> starShares(result.size(), 0);
    int used = 0;
    int shares = 0;
    for (int column = 0; column < result.size(); ++column) {
        // Columns with no entry in the text count as "*".
        const QString part = column < parts.size() ? parts.at(column).trimmed() : QStringLiteral("*");
        if (part.endsWith(QLatin1Char('*'))) {
            // "*" alone, or a share that does not parse to a positive number, counts as 1.
            const int share = part.size() > 1 ? std::max(part.chopped(1).toInt(), 1) : 1;
            starShares[column] = share;
            shares += share;
        } else if (part.endsWith(QLatin1Char('%'))) {
            // Percentages are of the list width and are not clamped.
            result[column] = int(part.chopped(1).toDouble() * listWidth / 100.0);
        } else {
            result[column] = std::max(part.toInt(), 0);
        }
        used += result[column];
    }
    // Traced for "100,25%,*,2*", 4 columns and width 500: 100 and 125 are used and 275 is left.
    // The star columns get 275 * 1 / 3 = 91 and 275 * 2 / 3 = 183; the pixel lost to integer
    // division is not given out.
    const int left = std::max(listWidth - used, 0);
    for (int column = 0; column < result.size(); ++column) {
        if (starShares[column] > 0)
            result[column] = left * starShares[column] / shares;
        // A width of 0 becomes -1, meaning hidden. This covers a text that does not parse, an
        // explicit 0, and star columns when fixed widths already fill the list.
        if (result[column] == 0)
            result[column] = -1;
    }
    return result;
}

void cListBox::applyColumnWidths()
{
    if (!model())
        return;
    const int columns = model()->columnCount();
    const QVector<int> widths = columnWidthsFor(m_columnWidths, m_columnCount, viewport()->width());
    for (int column = 0; column < columns; ++column) {
        // Model columns beyond the configured count get -1 and are hidden.
        const int width = column < widths.size() ? widths.at(column) : -1;
        setColumnHidden(column, width < 0);
        if (width > 0)
            setColumnWidth(column, width);
    }
}

void cListBox::setModel(QAbstractItemModel *newModel)
{
    QTableView::setModel(newModel);
    // setModel() creates a new selection model each time, so its signal is connected again here.
    if (selectionModel())
        connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { Q_EMIT SelectionChanged(); });
    // Columns inserted later get widths at once, instead of waiting for the next resize.
    if (newModel)
        connect(newModel, &QAbstractItemModel::columnsInserted, this, &cListBox::applyColumnWidths);
    applyColumnWidths();
}

bool cListBox::_EditCopy_Action()
{
    // Without a copy handler the command reports that it was not handled.
    return MenuHandler_Copy ? MenuHandler_Copy() : false;
}

void cListBox::keyPressEvent(QKeyEvent *event)
{
    QString key = event->text();
    // Backspace and Delete reach KeyDown as "\b" and "\x7f". Keys without text, such as the
    // arrows, never reach it and go straight to the table view.
    if (event->key() == Qt::Key_Backspace)
        key = QStringLiteral("\b");
    else if (event->key() == Qt::Key_Delete)
        key = QStringLiteral("\x7f");
    if (KeyDown && !key.isEmpty() && KeyDown(key)) {
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void cListBox::focusInEvent(QFocusEvent *event)
{
    // The base class updates the view first, and only then is focus reported.
    QTableView::focusInEvent(event);
    Q_EMIT FocusReceived();
}

void cListBox::focusOutEvent(QFocusEvent *event)
{
    QTableView::focusOutEvent(event);
    // A menu opened over the list takes the focus only while it is shown;
    // the commands it offers are still the list's.
    if (event->reason() != Qt::PopupFocusReason)
        Q_EMIT FocusLost();
}

void cListBox::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    // Percentage and star widths depend on the viewport width, so they are recomputed on every
    // resize.
    applyColumnWidths();
}

void cListBox::startDrag(Qt::DropActions supportedActions)
{
    // Only the current row is dragged, whatever else is selected.
    const QModelIndex start = currentIndex();
    if (!DragRow || !start.isValid())
        return;
    auto data = std::make_unique<QMimeData>();
    // If DragRow refuses, no drag starts and unique_ptr frees the unused data.
    if (!DragRow(*data, start.row()))
        return;
    auto *drag = new QDrag(this);
    // QDrag takes ownership of the mime data, so it is released from the unique_ptr.
    drag->setMimeData(data.release());
    drag->exec(supportedActions, Qt::CopyAction);
}

void cListBox::headingClicked(int column)
{
    // A ColumnSorted that returns true handles the click entirely: no mark is shown and nothing is
    // sorted here.
    if (ColumnSorted && ColumnSorted(column))
        return;
    if (!model())
        return;
    // A second click on the sorted column reverses its order. (The header
    // flips its mark by itself before it reports the click: the order is
    // kept here.)
    const Qt::SortOrder order = m_sortColumn == column && m_sortOrder == Qt::AscendingOrder ? Qt::DescendingOrder
                                                                                             : Qt::AscendingOrder;
    m_sortColumn = column;
    m_sortOrder = order;
    QHeaderView *header = horizontalHeader();
    header->setSortIndicatorShown(true);
    header->setSortIndicator(column, order);
    // A Sort callback, when set, replaces the model's own sort.
    if (Sort)
        Sort(column, order);
    else
        model()->sort(column, order);
}
