#pragma once

// The list controls of the document window.
//
// CellPaintDelegate: draws the cells of a list view and lets the window take
// over the background or the text of any cell: PaintCellBackground and
// PaintCellText get a painter whose origin is the cell's top-left corner and
// which is clipped to the cell; a handler that returns true has drawn that
// part itself, otherwise the list draws it as usual.
//
// cListBox: the address list. A table view over the window's entry model
// whose columns are sized by a widths text ("62,0,*,28%,94"): a number is a
// width in pixels, "n%" a share of the list's width, "*" the width the other
// columns leave; columns of width 0 and columns past the column count are
// hidden. Its events reach the window through the members named after them.
// It answers Edit > Copy itself while it has the focus (MenuHandler_Copy).

#include "widgets/menu_handlers.h"

#include <QStyledItemDelegate>
#include <QTableView>
#include <QVector>

#include <functional>

class QMimeData;

class CellPaintDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    std::function<bool(QPainter &g, const QSize &cell, int row, int column)> PaintCellBackground;
    std::function<bool(QPainter &g, const QSize &cell, int row, int column, int x, int y)> PaintCellText;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // Where the list would start the cell's text: x from the cell's left
    // edge, y the baseline from its top.
    static QPoint textPosition(const QStyleOptionViewItem &option);
};

class cListBox : public QTableView, public MenuHandlerOwner {
    Q_OBJECT
public:
    explicit cListBox(QWidget *parent = nullptr);

    // --- Settings ---------------------------------------------------------
    int ColumnCount() const { return m_columnCount; }
    void setColumnCount(int count);
    QString ColumnWidths() const { return m_columnWidths; }
    void setColumnWidths(const QString &widths);
    int DefaultRowHeight() const;
    void setDefaultRowHeight(int height);
    // Heading of a column as the list shows it (from the model).
    QString HeaderAt(int column) const;
    // Sets the widths of the columns from the widths text for the present
    // width of the list.
    void applyColumnWidths();
    // The column widths for a list of the given width; -1 for a hidden
    // column.
    static QVector<int> columnWidthsFor(const QString &widths, int columnCount, int listWidth);
    int RowCount() const;

    CellPaintDelegate *paintDelegate() const { return m_delegate; }

    // --- Events, attached by the window -----------------------------------
    // A key was typed: its text (Backspace "\b", Delete "\x7f"); true when
    // the handler took it.
    std::function<bool(const QString &key)> KeyDown;
    // Rows are dragged out of the list, starting at row: the handler fills
    // the drag data and returns true to start the drag.
    std::function<bool(QMimeData &drag, int row)> DragRow;
    // Compares two rows for a sort by column; true when the handler set the
    // result (-1, 0, 1), false to let the list compare the cell texts.
    std::function<bool(int row1, int row2, int column, int &result)> RowComparison;
    // A heading was clicked, before anything is sorted; true refuses the
    // sort (or says the handler took it itself).
    std::function<bool(int column)> ColumnSorted;
    // Sorts the rows by the column in the order; without it the model sorts.
    std::function<void(int column, Qt::SortOrder order)> Sort;
    // Edit > Copy while the list has the focus; true when handled.
    std::function<bool()> MenuHandler_Copy;

    // The list's own handler of the Copy menu item.
    bool _EditCopy_Action();

    void setModel(QAbstractItemModel *model) override;

Q_SIGNALS:
    void DoublePressed();
    void SelectionChanged();
    void FocusReceived();
    // Not raised while a menu or another popup holds the focus for a moment.
    void FocusLost();
    void RowExpanded(int row);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void startDrag(Qt::DropActions supportedActions) override;

private:
    void headingClicked(int column);
    // The vertical header's row count changed (in place of the table
    // view's own handler).
    void rowsCounted(int oldCount, int newCount);

    CellPaintDelegate *m_delegate;
    int m_columnCount = 1;
    QString m_columnWidths;
    // The column the list was last sorted by (-1: none) and its order.
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
};
