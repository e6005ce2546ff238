#include "texts/gui/reDevuvod_gui.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace reDevuvod {
namespace {

// The controls Select All knows, in the order they are tested. A combo box
// that cannot be edited is a pop-up menu without text to select: it counts
// as any other control.
struct SelectAllTarget {
    QLineEdit *field = nullptr;
    QTextEdit *area = nullptr;
    QPlainTextEdit *plainArea = nullptr;
    QComboBox *combo = nullptr;
    QAbstractItemView *list = nullptr;

    bool found() const { return field || area || plainArea || combo || list; }
};

SelectAllTarget targetOf(QWidget *widget)
{
    SelectAllTarget target;
    if (!widget)
        return target;
    if ((target.field = qobject_cast<QLineEdit *>(widget)))
        return target;
    if ((target.area = qobject_cast<QTextEdit *>(widget)))
        return target;
    if ((target.plainArea = qobject_cast<QPlainTextEdit *>(widget)))
        return target;
    if (auto *combo = qobject_cast<QComboBox *>(widget)) {
        if (combo->isEditable())
            target.combo = combo;
        return target;
    }
    target.list = qobject_cast<QAbstractItemView *>(widget);
    return target;
}

// The control itself when Select All knows it, else the control that holds
// it (the viewport of a text area or list, the line edit of a combo box).
SelectAllTarget selectAllTarget(QWidget *control)
{
    const SelectAllTarget own = targetOf(control);
    if (own.found() || !control)
        return own;
    return targetOf(control->parentWidget());
}

bool allowsSeveralRows(const QAbstractItemView *list)
{
    switch (list->selectionMode()) {
    case QAbstractItemView::MultiSelection:
    case QAbstractItemView::ExtendedSelection:
    case QAbstractItemView::ContiguousSelection:
        return true;
    default:
        return false;
    }
}

bool hasRows(const QAbstractItemView *list)
{
    return list->model() && list->model()->rowCount(list->rootIndex()) > 0;
}

bool selectAllApplies(QWidget *control)
{
    const SelectAllTarget target = selectAllTarget(control);
    if (target.field)
        return !target.field->text().isEmpty();
    if (target.area)
        return !target.area->document()->isEmpty();
    if (target.plainArea)
        return !target.plainArea->document()->isEmpty();
    if (target.combo)
        return !target.combo->currentText().isEmpty();
    if (target.list)
        return allowsSeveralRows(target.list) && hasRows(target.list);
    return false;
}

} // namespace

void Interface_Control_SelectAll(QWidget *control)
{
    const SelectAllTarget target = selectAllTarget(control);
    if (target.field)
        target.field->selectAll();
    else if (target.area)
        target.area->selectAll();
    else if (target.plainArea)
        target.plainArea->selectAll();
    else if (target.combo)
        target.combo->lineEdit()->selectAll();
    else if (target.list && allowsSeveralRows(target.list))
        target.list->selectAll(); // one selection change for all rows
}

void Interface_Control_SelectAll_Enable(QWidget *control, QAction *selectAllItem)
{
    if (selectAllItem)
        selectAllItem->setEnabled(selectAllApplies(control));
}

void Interface_Control_SelectAll_Enable(QWidget *control)
{
    QWidget *window = control ? control->window() : QApplication::activeWindow();
    if (!window)
        return;
    const auto items = window->findChildren<QAction *>(QStringLiteral("EditSelectAllMenu"));
    for (QAction *item : items)
        Interface_Control_SelectAll_Enable(control, item);
}

void Interface_SetButtonHeight(QWidget *control)
{
    Q_UNUSED(control);
}

} // namespace reDevuvod
