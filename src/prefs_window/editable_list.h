#pragma once

// The in-place editable list of the preferences window: a table of rows with
// a row tag and a row picture, a tag and a kind per cell (plain text, a text
// field edited in place, a check box), optional column headings, and rows the
// user may reorder by dragging.
//
// Its events reach the window through the members named after them. The
// press contract: MouseDown runs first for every press, also for the second
// press of a double click while the row under the pointer is still the row
// the first press was on; a second press over another row (the first
// click removed its row, or added one and moved it) is nobody's, nor is its
// release. When MouseDown returns true the list takes no part in
// that press (no selection, no cell press, no editing, no row dragging) and
// reports the pointer's moves as MouseDrag and the release as MouseUp. When
// it returns false, CellPressed runs for the cell under the pointer; true
// from it ends the press there too. MouseMove comes while no button is held,
// MouseExit when the pointer leaves the rows' area. Every coordinate is in
// pixels from the top-left corner of the rows' area (below the headings).
//
// Rows can be pinned: a pinned row is never selected, edited or dragged,
// and a dragged row always lands above the pinned rows at the end of the
// list, so a row kept pinned last stays last.
//
// Editing: a text-field cell opens its editor on a double click, on a click
// in the selected row, on F2 or by editCell(). Return or Enter ends the edit
// and keeps the text, Escape ends it and drops the text; neither reaches the
// window. What the editor holds passes through EditorTextFilter at each
// change, so a pasted text is cut before it is seen.

#include "widgets/list_box.h"

#include <QLineEdit>
#include <QPixmap>
#include <QTableWidget>
#include <QVariant>

#include <functional>

class cEditableList;

// The editor of a text-field cell: Return and Enter end the edit here.
class cCellEditor : public QLineEdit {
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;

protected:
    void keyPressEvent(QKeyEvent *event) override;
};

// Draws the cells through the window's painting events, opens the editors
// and tells the list when the user changed a cell.
class cEditableListDelegate : public CellPaintDelegate {
    Q_OBJECT
public:
    explicit cEditableListDelegate(cEditableList *list);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private:
    cEditableList *m_list;
};

class cEditableList : public QTableWidget {
    Q_OBJECT
public:
    enum class CellType { Default, Normal, CheckBox, TextField };

    explicit cEditableList(QWidget *parent = nullptr);

    // --- Settings -----------------------------------------------------------
    // Column widths as a text: pixels, "n%" of the list's width, "*" the rest.
    void setColumnWidths(const QString &widths);
    QString columnWidths() const { return m_columnWidths; }
    void setDefaultRowHeight(int height);
    int defaultRowHeight() const;
    void setHeaderShown(bool shown);
    void setHeading(int column, const QString &text);
    QString heading(int column) const;
    // The kind of every cell of the column that has no kind of its own.
    void setColumnType(int column, CellType type);
    CellType columnType(int column) const;
    // Whether the user may reorder rows by dragging them.
    void setRowsReorderable(bool reorderable) { m_reorderable = reorderable; }
    bool rowsReorderable() const { return m_reorderable; }

    // --- Rows and cells -----------------------------------------------------
    // Inserts an empty row at the index (0 to the row count) and returns it.
    int insertListRow(int index);
    int addListRow() { return insertListRow(rowCount()); }
    void removeListRow(int row);
    int lastAddedIndex() const { return m_lastAdded; }

    QString rowTag(int row) const;
    void setRowTag(int row, const QString &tag);
    QPixmap rowPicture(int row) const;
    void setRowPicture(int row, const QPixmap &picture);
    bool isRowPinned(int row) const;
    void setRowPinned(int row, bool pinned);

    QString cellText(int row, int column) const;
    void setCellText(int row, int column, const QString &text);
    QVariant cellTag(int row, int column) const;
    void setCellTag(int row, int column, const QVariant &tag);
    // The cell's own kind (Default: the column's).
    CellType cellType(int row, int column) const;
    void setCellType(int row, int column, CellType type);
    // The kind the cell has: its own or its column's.
    CellType effectiveCellType(int row, int column) const;
    bool cellCheck(int row, int column) const;
    // Sets a check box from code; no CellAction follows.
    void setCellCheck(int row, int column, bool checked);

    int selectedListRow() const;
    void selectListRow(int row);
    bool isRowSelected(int row) const;
    // Index of the first visible row; setting it scrolls as far as it can.
    int scrollPosition() const;
    void setScrollPosition(int row);
    // The row under a point of the rows' area, -1 for none.
    int rowAtPoint(int x, int y) const;
    // The height that shows rows, for the picture updates.
    int rowsAreaHeight() const;

    // Opens the editor of a text-field cell.
    void editCell(int row, int column);
    // The cell whose editor is open, or an invalid index.
    QModelIndex openEditorIndex() const;
    // Stores the text of an open editor in its cell and closes the editor.
    void commitOpenEditor();
    // Moves a row so that it lands before the row that is at `before` now
    // (before <= row count); the moved row becomes the selected row.
    void moveListRow(int row, int before);

    // --- Events, attached by the window -------------------------------------
    std::function<bool(int x, int y)> MouseDown;
    std::function<void(int x, int y)> MouseDrag;
    std::function<void(int x, int y)> MouseMove;
    std::function<void()> MouseExit;
    std::function<void(int x, int y)> MouseUp;
    // x and y from the cell's top-left corner; true when handled.
    std::function<bool(int row, int column, int x, int y)> CellPressed;
    // The user toggled a check box or ended an edit that kept its text.
    std::function<void(int row, int column)> CellAction;
    std::function<void(int row, int column)> CellTextChanged;
    std::function<void(int row, int column)> CellFocusReceived;
    std::function<void()> SelectionChanged;
    // The text an editor may hold, from the text it was given.
    std::function<QString(const QString &text)> EditorTextFilter;

    cEditableListDelegate *delegate() const { return m_delegate; }

    // Where a dragged row would land now (an insertion index), -1 while no
    // row is dragged.
    int dropIndex() const { return m_dragging ? m_dropIndex : -1; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    friend class cEditableListDelegate;

    // True when the press was taken by MouseDown or CellPressed.
    bool pressHandledByWindow(QMouseEvent *event);
    void applyColumnWidths();
    QTableWidgetItem *ensureItem(int row, int column);
    void applyFlags(QTableWidgetItem *item);
    int lastInsertionIndex() const;
    int insertionIndexAt(int y) const;
    void reportCellAction(int row, int column);
    void reportEditorText(int row, int column);

    cEditableListDelegate *m_delegate;
    QString m_columnWidths;
    QList<CellType> m_columnTypes;
    bool m_reorderable = false;
    int m_lastAdded = -1;

    bool m_pressTaken = false;
    // The row of the last press, followed as rows come and go; whether that
    // press was on a row at all.
    QPersistentModelIndex m_pressedRow;
    bool m_pressedOnRow = false;
    // The cell that editCell() opened since the last press.
    QPersistentModelIndex m_editedSincePress;
    int m_dragRow = -1;
    bool m_dragging = false;
    int m_dropIndex = -1;
    QPoint m_pressPos;
};
