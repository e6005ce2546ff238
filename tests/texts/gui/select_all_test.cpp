// Select All on each kind of control, on the controls inside them, and the
// enabled state of the window's Select All item.
#include "texts/gui/reDevuvod_gui.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <gtest/gtest.h>

namespace {

// Whether the item is enabled after the enabling function ran, starting from
// the opposite state so that a function that leaves it alone is caught.
bool enabledFor(QWidget *control, bool startEnabled)
{
    // The item is passed in directly, so these checks need no window or menu; the one-argument
    // form is tested at the end of this file.
    QAction item;
    item.setEnabled(startEnabled);
    reDevuvod::Interface_Control_SelectAll_Enable(control, &item);
    return item.isEnabled();
}

void expectEnabled(QWidget *control, bool expected)
{
    // Starting from the opposite state means a call that never touches the item returns !expected
    // and fails. For example, expected true starts the item disabled.
    EXPECT_EQ(enabledFor(control, !expected), expected);
}

TEST(SelectAll, LineEdit)
{
    QLineEdit field;
    // An empty line edit has nothing to select, so the item is disabled. One character is enough
    // to enable it.
    expectEnabled(&field, false);
    field.setText(QStringLiteral("a"));
    expectEnabled(&field, true);
    field.setText(QStringLiteral("jo@example.org"));
    reDevuvod::Interface_Control_SelectAll(&field);
    EXPECT_EQ(field.selectedText(), QStringLiteral("jo@example.org"));
}

TEST(SelectAll, TextEditAndItsViewport)
{
    QTextEdit area;
    expectEnabled(&area, false);
    // The viewport is a child widget of the text edit. Both functions must answer for it as they
    // do for the control.
    expectEnabled(area.viewport(), false);
    area.setPlainText(QStringLiteral("line one\nline two"));
    expectEnabled(area.viewport(), true);
    reDevuvod::Interface_Control_SelectAll(area.viewport());
    // The selection is read through a fragment's plain text, which keeps the newline.
    // QTextCursor::selectedText would give a paragraph separator instead.
    EXPECT_EQ(area.textCursor().selection().toPlainText(), QStringLiteral("line one\nline two"));
}

TEST(SelectAll, PlainTextEditAndItsViewport)
{
    QPlainTextEdit area;
    expectEnabled(area.viewport(), false);
    area.setPlainText(QStringLiteral("550 user unknown"));
    expectEnabled(&area, true);
    reDevuvod::Interface_Control_SelectAll(area.viewport());
    EXPECT_EQ(area.textCursor().selectedText(), QStringLiteral("550 user unknown"));
}

TEST(SelectAll, EditableComboBoxAndItsLineEdit)
{
    QComboBox combo;
    combo.setEditable(true);
    expectEnabled(&combo, false);
    combo.setEditText(QStringLiteral("8.8.8.8"));
    expectEnabled(&combo, true);
    expectEnabled(combo.lineEdit(), true);

    // A partial selection comes first, so the call must widen it to the whole text rather than
    // keep what was selected.
    combo.lineEdit()->setSelection(0, 1);
    reDevuvod::Interface_Control_SelectAll(&combo);
    EXPECT_EQ(combo.lineEdit()->selectionStart(), 0);
    EXPECT_EQ(combo.lineEdit()->selectedText(), QStringLiteral("8.8.8.8"));

    // The selection is cleared again, so the call on the inner line edit is checked from no
    // selection.
    combo.lineEdit()->deselect();
    reDevuvod::Interface_Control_SelectAll(combo.lineEdit());
    EXPECT_EQ(combo.lineEdit()->selectedText(), QStringLiteral("8.8.8.8"));
}

TEST(SelectAll, ComboBoxThatCannotBeEditedIsLikeAnyOtherControl)
{
    QComboBox popup;
    popup.addItems({QStringLiteral("Valid"), QStringLiteral("Bad")});
    expectEnabled(&popup, false);
    reDevuvod::Interface_Control_SelectAll(&popup); // nothing to select; must not fail
    // The current item is unchanged, so the call did not move through the items.
    EXPECT_EQ(popup.currentText(), QStringLiteral("Valid"));
}

TEST(SelectAll, ListWithSeveralRowsAllowed)
{
    QListWidget list;
    // ExtendedSelection lets several rows be selected at once. The single-selection list further
    // down shows the other case.
    list.setSelectionMode(QAbstractItemView::ExtendedSelection);
    expectEnabled(&list, false);
    expectEnabled(list.viewport(), false);
    list.addItems({QStringLiteral("a@x.org"), QStringLiteral("b@x.org"), QStringLiteral("c@x.org")});
    expectEnabled(list.viewport(), true);

    int changes = 0;
    // Counting selectionChanged signals shows whether the rows were selected in one step or one at
    // a time.
    QObject::connect(list.selectionModel(), &QItemSelectionModel::selectionChanged, [&] { ++changes; });
    reDevuvod::Interface_Control_SelectAll(list.viewport());
    EXPECT_EQ(list.selectedItems().size(), 3);
    EXPECT_EQ(changes, 1); // all rows at once
}

TEST(SelectAll, TableSelectsEveryRow)
{
    // The table has 4 rows and 3 columns even with no items set, so the item is enabled straight
    // away.
    QTableWidget table(4, 3);
    table.setSelectionMode(QAbstractItemView::MultiSelection);
    table.setSelectionBehavior(QAbstractItemView::SelectRows);
    expectEnabled(&table, true);
    reDevuvod::Interface_Control_SelectAll(&table);
    // selectedRows counts rows whose every column is selected, so 4 means all 12 cells.
    EXPECT_EQ(table.selectionModel()->selectedRows().size(), 4);
}

TEST(SelectAll, ListWithOneRowOnlyIsLeftAlone)
{
    QListWidget list;
    list.setSelectionMode(QAbstractItemView::SingleSelection);
    list.addItems({QStringLiteral("a@x.org"), QStringLiteral("b@x.org")});
    // Rows exist, but only one can be selected at a time, so the item is disabled and the call
    // changes nothing.
    expectEnabled(&list, false);
    reDevuvod::Interface_Control_SelectAll(&list);
    EXPECT_TRUE(list.selectedItems().isEmpty());
}

TEST(SelectAll, OtherControlsAndNone)
{
    QPushButton button(QStringLiteral("Start"));
    QCheckBox check(QStringLiteral("Log"));
    QWidget plain;
    // The null pointer is in the list so that both functions are shown to accept no control.
    for (QWidget *control : {static_cast<QWidget *>(&button), static_cast<QWidget *>(&check), &plain,
                             static_cast<QWidget *>(nullptr)}) {
        expectEnabled(control, false);
        reDevuvod::Interface_Control_SelectAll(control); // nothing happens, nothing fails
    }
}

// Polls the condition, processing events for up to 20 ms per pass, until it holds or 30 seconds
// have passed. The condition is checked once more at the end, so a success on the last pass
// counts.
bool waitFor(const std::function<bool()> &condition)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < 30000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    return condition();
}

TEST(SelectAll, FindsTheItemInTheControlsWindow)
{
    QMainWindow window;
    QAction *item = window.menuBar()->addMenu(QStringLiteral("Edit"))->addAction(QStringLiteral("Select All"));
    // Both windows' items get the same object name, so the test shows that only the item in the
    // field's own window changes.
    item->setObjectName(QStringLiteral("EditSelectAllMenu"));
    // setCentralWidget gives the window ownership of the field, so it is deleted with the window.
    auto *field = new QLineEdit;
    window.setCentralWidget(field);

    QMainWindow other; // another window's item is not touched
    QAction *otherItem = other.menuBar()->addMenu(QStringLiteral("Edit"))->addAction(QStringLiteral("Select All"));
    otherItem->setObjectName(QStringLiteral("EditSelectAllMenu"));

    // The one-argument form finds the item from the field's window. The empty field disables it,
    // while the other window's item keeps QAction's default enabled state.
    reDevuvod::Interface_Control_SelectAll_Enable(field);
    EXPECT_FALSE(item->isEnabled());
    EXPECT_TRUE(otherItem->isEnabled());
    field->setText(QStringLiteral("x"));
    reDevuvod::Interface_Control_SelectAll_Enable(field);
    EXPECT_TRUE(item->isEnabled());

    // No control: the active window's item is disabled.
    window.show();
    // Activation arrives through the event loop, so the test waits for it. The ASSERT stops the
    // test if it never comes within the timeout.
    window.activateWindow();
    ASSERT_TRUE(waitFor([&] { return QApplication::activeWindow() == &window; }));
    // With no control, the item of the active window is the one changed.
    reDevuvod::Interface_Control_SelectAll_Enable(nullptr);
    EXPECT_FALSE(item->isEnabled());
    EXPECT_TRUE(otherItem->isEnabled());
}

TEST(ButtonSetUp, LeavesTheButtonAsItIs)
{
    QPushButton button(QStringLiteral("OK"));
    button.setGeometry(10, 20, 80, 30);
    // The button's geometry is set first, so any move or resize by the call would show up in the
    // comparison.
    reDevuvod::Interface_SetButtonHeight(&button);
    EXPECT_EQ(button.geometry(), QRect(10, 20, 80, 30));
}

} // namespace
