/*
 * Keeps menu handlers by item name, finds the handler owners that answer a window's menu, and lets
 * a focused text control answer the five editing items itself. menuHandlerChain lists owners from
 * the focused control outward to the window, nearest first. MenuHandlers::run returns nothing for
 * an unbound name, so a caller can tell "no handler" apart from "the handler declined".
 * textControlCanDo and textControlDo both find the control through focusedText, so enabling and
 * action always concern the same control.
 */
#include "widgets/menu_handlers.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

void MenuHandlers::AddMenuHandler(const QString &itemName, MenuHandler handler)
{
    m_handlers.insert(itemName, std::move(handler));
}

bool MenuHandlers::has(const QString &itemName) const
{
    return m_handlers.contains(itemName);
}

std::optional<bool> MenuHandlers::run(const QString &itemName) const
{
    // A name bound to an empty function counts as unbound here, although has() still reports true
    // for it.
    const auto found = m_handlers.constFind(itemName);
    if (found == m_handlers.constEnd() || !*found)
        return std::nullopt;
    // A copy: the handler may rebind names (or close the window that owns
    // this registry) while it runs.
    const MenuHandler handler = *found;
    return handler();
}

QStringList MenuHandlers::names() const
{
    // QHash keeps no order, so the names come back in no particular order.
    return m_handlers.keys();
}

QList<MenuHandlerOwner *> menuHandlerChain(QWidget *window)
{
    QList<MenuHandlerOwner *> chain;
    if (!window)
        return chain;
    // Without a focused widget the walk starts at the window, so the chain holds at most the
    // window itself.
    QWidget *start = window->focusWidget() ? window->focusWidget() : window;
    for (QWidget *widget = start; widget; widget = widget->parentWidget()) {
        if (auto *owner = dynamic_cast<MenuHandlerOwner *>(widget))
            chain.append(owner);
        // Stopping at the window keeps the owners of its enclosing widgets out. A focused control
        // inside an owning container gives control, container, window, where each of them derives
        // from MenuHandlerOwner.
        if (widget == window)
            break;
    }
    return chain;
}

namespace {

// The focused text control of the window, by its kind.
struct FocusedText {
    QLineEdit *field = nullptr;
    QTextEdit *area = nullptr;
    QPlainTextEdit *plainArea = nullptr;

    bool found() const { return field || area || plainArea; }
};

FocusedText focusedText(QWidget *window)
{
    FocusedText text;
    QWidget *focus = window ? window->focusWidget() : nullptr;
    if (!focus)
        return text;
    // Only an editable combo box answers, through its line edit. A non-editable one yields no text
    // control, and its parent is never examined.
    if (auto *combo = qobject_cast<QComboBox *>(focus)) {
        text.field = combo->isEditable() ? combo->lineEdit() : nullptr;
        return text;
    }
    // A text area's viewport may hold the focus for its area.
    for (QWidget *widget : {focus, focus->parentWidget()}) {
        if (!widget || text.found())
            break;
        text.field = qobject_cast<QLineEdit *>(widget);
        text.area = qobject_cast<QTextEdit *>(widget);
        text.plainArea = qobject_cast<QPlainTextEdit *>(widget);
    }
    return text;
}

bool clipboardHasText()
{
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    // A clipboard holding empty text counts as having none, which keeps Paste disabled.
    return data && data->hasText() && !data->text().isEmpty();
}

template <class Area>
bool areaCanDo(const Area *area, const QString &item)
{
    const bool editable = !area->isReadOnly();
    const bool selection = area->textCursor().hasSelection();
    if (item == u"EditUndo")
        return editable && area->document()->isUndoAvailable();
    if (item == u"EditCut" || item == u"EditClear")
        return editable && selection;
    if (item == u"EditCopy")
        return selection;
    if (item == u"EditPaste")
        return editable && clipboardHasText();
    return false;
}

template <class Area>
void areaDo(Area *area, const QString &item)
{
    if (item == u"EditUndo")
        area->undo();
    else if (item == u"EditCut")
        area->cut();
    else if (item == u"EditCopy")
        area->copy();
    else if (item == u"EditPaste")
        area->paste();
    else if (item == u"EditClear")
        area->textCursor().removeSelectedText();
}

bool fieldCanDo(const QLineEdit *field, const QString &item)
{
    const bool editable = !field->isReadOnly();
    const bool selection = field->hasSelectedText();
    // In password and no-echo fields, Copy and Cut are refused because the text is hidden. Clear
    // still works on a selection.
    const bool visibleText = field->echoMode() == QLineEdit::Normal;
    if (item == u"EditUndo")
        return editable && field->isUndoAvailable();
    if (item == u"EditCut")
        return editable && selection && visibleText;
    if (item == u"EditCopy")
        return selection && visibleText;
    if (item == u"EditPaste")
        return editable && clipboardHasText();
    if (item == u"EditClear")
        return editable && selection;
    return false;
}

void fieldDo(QLineEdit *field, const QString &item)
{
    if (item == u"EditUndo")
        field->undo();
    else if (item == u"EditCut")
        field->cut();
    else if (item == u"EditCopy")
        field->copy();
    else if (item == u"EditPaste")
        field->paste();
    else if (item == u"EditClear")
        field->del();
}

} // namespace

bool isTextEditingItem(const QString &itemName)
{
    return itemName == u"EditUndo" || itemName == u"EditCut" || itemName == u"EditCopy"
        || itemName == u"EditPaste" || itemName == u"EditClear";
}

std::optional<bool> textControlCanDo(QWidget *window, const QString &itemName)
{
    if (!isTextEditingItem(itemName))
        return std::nullopt;
    const FocusedText text = focusedText(window);
    // The line edit is checked before the two area kinds, so it wins if more than one pointer is
    // ever set.
    if (text.field)
        return fieldCanDo(text.field, itemName);
    if (text.area)
        return areaCanDo(text.area, itemName);
    if (text.plainArea)
        return areaCanDo(text.plainArea, itemName);
    // Nothing means no text control has the focus, and the caller's own enabling decides.
    return std::nullopt;
}

bool textControlDo(QWidget *window, const QString &itemName)
{
    if (!isTextEditingItem(itemName))
        return false;
    const FocusedText text = focusedText(window);
    if (text.field)
        fieldDo(text.field, itemName);
    else if (text.area)
        areaDo(text.area, itemName);
    else if (text.plainArea)
        areaDo(text.plainArea, itemName);
    // True whenever a text control has the focus, even when the action changed nothing, such as
    // Paste with an empty clipboard. The item then counts as handled.
    return text.found();
}
