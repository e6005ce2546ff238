#pragma once

// The one-line field in which the user types an e-mail address. Typed keys are
// filtered one by one: only the characters of an address and a few editing
// keys get through. Text pasted, dropped or set by code is not filtered.

#include <QLineEdit>

class QInputMethodEvent;
class QKeyEvent;

class EmailField : public QLineEdit
{
    Q_OBJECT

public:
    explicit EmailField(QWidget *parent = nullptr);

    // The 79 characters an address may be typed with.
    static const QString &allowedCharacters();

    // True when the field refuses the typed key: it is neither one of the
    // allowed characters nor Backspace, Left, Right, Tab, Return, Enter,
    // Escape or Delete. Keys pressed with Ctrl, Alt or Meta are shortcuts
    // (copy, paste, undo, select all, word moves), not typed characters, and
    // pass unless they would insert a character outside the allowed set.
    static bool refusesKey(const QKeyEvent &event);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
};
