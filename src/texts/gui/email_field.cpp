#include "texts/gui/email_field.h"

#include <QInputMethodEvent>
#include <QKeyEvent>

namespace {

bool isAllowedControlKey(int key)
{
    switch (key) {
    case Qt::Key_Backspace:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Tab:
    case Qt::Key_Backtab: // Shift+Tab: the Tab key
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_Delete:
        return true;
    default:
        return false;
    }
}

bool consistsOfAllowedCharacters(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (QChar c : text) {
        if (!EmailField::allowedCharacters().contains(c))
            return false;
    }
    return true;
}

// True when the text holds a character that a line edit would insert but
// that is not allowed; control characters (Ctrl+C gives "\x03") insert nothing.
bool insertsRefusedCharacter(const QString &text)
{
    for (QChar c : text) {
        if (c.isPrint() && !EmailField::allowedCharacters().contains(c))
            return true;
    }
    return false;
}

} // namespace

EmailField::EmailField(QWidget *parent)
    : QLineEdit(parent)
{
}

const QString &EmailField::allowedCharacters()
{
    static const QString characters = QStringLiteral(
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789!#$%&+-/=?^_{}~@.");
    return characters;
}

bool EmailField::refusesKey(const QKeyEvent &event)
{
    if (consistsOfAllowedCharacters(event.text()))
        return false;
    if (isAllowedControlKey(event.key()))
        return false;
    const Qt::KeyboardModifiers shortcutModifiers = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    if (event.modifiers() & shortcutModifiers)
        return insertsRefusedCharacter(event.text());
    return true;
}

void EmailField::keyPressEvent(QKeyEvent *event)
{
    if (refusesKey(*event)) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

// Characters composed by an input method (dead keys, compose sequences) are
// typed too: a commit holding a refused character is dropped, while the
// composition shown meanwhile is left to the line edit.
void EmailField::inputMethodEvent(QInputMethodEvent *event)
{
    const QString commit = event->commitString();
    if (commit.isEmpty() || consistsOfAllowedCharacters(commit)) {
        QLineEdit::inputMethodEvent(event);
        return;
    }
    QInputMethodEvent withoutCommit(event->preeditString(), event->attributes());
    QLineEdit::inputMethodEvent(&withoutCommit);
    event->accept();
}
