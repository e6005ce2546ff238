// The typed-address field: typed keys are filtered, shortcuts, pasted text and
// text set by code are not.
#include "texts/gui/email_field.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QTest>

// Each slot builds its own EmailField, so no text, cursor or selection carries over from one test
// to the next.
class EmailFieldTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void typesEveryAllowedCharacter();
    void refusesCharacters_data();
    void refusesCharacters();
    void filtersKeys_data();
    void filtersKeys();
    void editingKeysWork();
    void returnAndEnterArePassedOn();
    void tabMovesFocus();
    void shortcutsStillWork();
    void shortcutsDoNotInsertRefusedCharacters();
    void pastedAndSetTextIsNotFiltered();
    void composedCharactersAreFiltered();
};

void EmailFieldTest::typesEveryAllowedCharacter()
{
    EmailField field;
    // allowedCharacters() must hold 79 characters. Typing them all as key clicks and getting the
    // same string back shows that each one is accepted, in order.
    QCOMPARE(EmailField::allowedCharacters().size(), 79);
    QTest::keyClicks(&field, EmailField::allowedCharacters());
    QCOMPARE(field.text(), EmailField::allowedCharacters());
}

void EmailFieldTest::refusesCharacters_data()
{
    QTest::addColumn<QString>("character");
    // Space, quotes, brackets and other punctuation, plus four characters beyond ASCII, are each
    // expected to be dropped when typed.
    const QStringList refused = {
        QStringLiteral(" "), QStringLiteral("'"), QStringLiteral("*"), QStringLiteral("|"),
        QStringLiteral(","), QStringLiteral(";"), QStringLiteral(":"), QStringLiteral("\""),
        QStringLiteral("["), QStringLiteral("]"), QStringLiteral("("), QStringLiteral(")"),
        QStringLiteral("<"), QStringLiteral(">"), QStringLiteral("\\"), QStringLiteral("`"),
        QStringLiteral("\u00e9"), QStringLiteral("\u00df"), QStringLiteral("\u20ac"), QStringLiteral("\u00a0"),
    };
    for (const QString &c : refused)
        QTest::newRow(qPrintable(QStringLiteral("U+%1").arg(c.at(0).unicode(), 4, 16, QLatin1Char('0')))) << c;
}

void EmailFieldTest::refusesCharacters()
{
    QFETCH(QString, character);
    EmailField field;
    field.setText(QStringLiteral("ab"));
    // With Key_unknown, only the event's text decides the outcome. The same text is sent again
    // with Shift, since Shift does not make a keystroke a shortcut.
    QTest::sendKeyEvent(QTest::Click, &field, Qt::Key_unknown, character, Qt::NoModifier);
    QCOMPARE(field.text(), QStringLiteral("ab"));
    QTest::sendKeyEvent(QTest::Click, &field, Qt::Key_unknown, character, Qt::ShiftModifier);
    QCOMPARE(field.text(), QStringLiteral("ab"));
}

void EmailFieldTest::filtersKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("refused");

    // refused false means the key goes on to QLineEdit. Left, Right, Backspace, Delete, Tab,
    // Return, Enter and Escape pass. Up, Down, Home, End, Page Up, Page Down, Insert and F1 are
    // refused even though they carry no text.
    const int none = Qt::NoModifier;
    QTest::newRow("backspace") << int(Qt::Key_Backspace) << QStringLiteral("\b") << none << false;
    QTest::newRow("left") << int(Qt::Key_Left) << QString() << none << false;
    QTest::newRow("right") << int(Qt::Key_Right) << QString() << none << false;
    QTest::newRow("shift+left") << int(Qt::Key_Left) << QString() << int(Qt::ShiftModifier) << false;
    QTest::newRow("tab") << int(Qt::Key_Tab) << QStringLiteral("\t") << none << false;
    QTest::newRow("return") << int(Qt::Key_Return) << QStringLiteral("\r") << none << false;
    QTest::newRow("enter") << int(Qt::Key_Enter) << QStringLiteral("\r") << int(Qt::KeypadModifier) << false;
    QTest::newRow("escape") << int(Qt::Key_Escape) << QStringLiteral("\x1b") << none << false;
    QTest::newRow("delete") << int(Qt::Key_Delete) << QStringLiteral("\x7f") << none << false;
    // The keypad digit passes because "5" is allowed text; KeypadModifier does not count as a
    // shortcut modifier.
    QTest::newRow("keypad digit") << int(Qt::Key_5) << QStringLiteral("5") << int(Qt::KeypadModifier) << false;
    QTest::newRow("up") << int(Qt::Key_Up) << QString() << none << true;
    QTest::newRow("down") << int(Qt::Key_Down) << QString() << none << true;
    QTest::newRow("home") << int(Qt::Key_Home) << QString() << none << true;
    QTest::newRow("end") << int(Qt::Key_End) << QString() << none << true;
    QTest::newRow("shift+home") << int(Qt::Key_Home) << QString() << int(Qt::ShiftModifier) << true;
    QTest::newRow("page up") << int(Qt::Key_PageUp) << QString() << none << true;
    QTest::newRow("page down") << int(Qt::Key_PageDown) << QString() << none << true;
    QTest::newRow("insert") << int(Qt::Key_Insert) << QString() << none << true;
    QTest::newRow("f1") << int(Qt::Key_F1) << QString() << none << true;
    // With Control or Meta held, a key is a shortcut and passes, even Home, which is refused on
    // its own.
    QTest::newRow("ctrl+c") << int(Qt::Key_C) << QStringLiteral("\x03") << int(Qt::ControlModifier) << false;
    QTest::newRow("ctrl+home") << int(Qt::Key_Home) << QString() << int(Qt::ControlModifier) << false;
    QTest::newRow("meta+a") << int(Qt::Key_A) << QStringLiteral("a") << int(Qt::MetaModifier) << false;
    // Alt alone, or with Control, does not make a shortcut here: the refused text (a space or a
    // comma) still gets the key refused.
    QTest::newRow("alt+space") << int(Qt::Key_Space) << QStringLiteral(" ") << int(Qt::AltModifier) << true;
    QTest::newRow("ctrl+alt+comma") << int(Qt::Key_Comma) << QStringLiteral(",")
                                    << int(Qt::ControlModifier | Qt::AltModifier) << true;
}

void EmailFieldTest::filtersKeys()
{
    QFETCH(int, key);
    QFETCH(QString, text);
    QFETCH(int, modifiers);
    QFETCH(bool, refused);
    // refusesKey is static, so the rule is checked on a bare event with no widget.
    const QKeyEvent event(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers), text);
    QCOMPARE(EmailField::refusesKey(event), refused);
}

void EmailFieldTest::editingKeysWork()
{
    EmailField field;
    field.setText(QStringLiteral("abcd"));
    // The cursor sits between "b" and "c".
    field.setCursorPosition(2);

    // Home and End are refused, so the cursor stays at 2 after both.
    QTest::keyClick(&field, Qt::Key_Home);
    QCOMPARE(field.cursorPosition(), 2); // refused
    QTest::keyClick(&field, Qt::Key_End);
    QCOMPARE(field.cursorPosition(), 2); // refused
    QTest::keyClick(&field, Qt::Key_Left);
    QCOMPARE(field.cursorPosition(), 1);
    QTest::keyClick(&field, Qt::Key_Right);
    QCOMPARE(field.cursorPosition(), 2);
    // Backspace removes "b" and leaves the cursor at 1. Delete then removes "c", giving "ad".
    // Space is refused, and "@" is inserted at 1, giving "a@d".
    QTest::keyClick(&field, Qt::Key_Backspace);
    QCOMPARE(field.text(), QStringLiteral("acd"));
    QTest::keyClick(&field, Qt::Key_Delete);
    QCOMPARE(field.text(), QStringLiteral("ad"));
    QTest::keyClick(&field, Qt::Key_Space);
    QCOMPARE(field.text(), QStringLiteral("ad"));
    QTest::keyClick(&field, '@');
    QCOMPARE(field.text(), QStringLiteral("a@d"));
}

void EmailFieldTest::returnAndEnterArePassedOn()
{
    QWidget window;
    auto *field = new EmailField(&window);
    field->setText(QStringLiteral("a@b.c"));
    QSignalSpy returns(field, &QLineEdit::returnPressed);

    // The line edit leaves Return and Enter to its window (a dialog's
    // default button): they must reach it, not be swallowed here.
    QKeyEvent returnKey(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::sendEvent(field, &returnKey);
    // Not accepted means the event goes on to the parent. returnPressed is still emitted for both
    // keys (count 2), and the text stays unchanged.
    QVERIFY(!returnKey.isAccepted());
    QKeyEvent enterKey(QEvent::KeyPress, Qt::Key_Enter, Qt::KeypadModifier, QStringLiteral("\r"));
    QApplication::sendEvent(field, &enterKey);
    QVERIFY(!enterKey.isAccepted());
    QCOMPARE(returns.count(), 2);
    QCOMPARE(field->text(), QStringLiteral("a@b.c"));

    QKeyEvent upKey(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
    QApplication::sendEvent(field, &upKey);
    // Refused keys are accepted, so they do not propagate to the parent.
    QVERIFY(upKey.isAccepted()); // refused keys stop here
}

void EmailFieldTest::tabMovesFocus()
{
    QWidget window;
    auto *field = new EmailField(&window);
    auto *next = new QLineEdit(&window);
    // Tab only moves focus inside an active window, so the window is shown and the test waits for
    // it to become active first.
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    field->setFocus();
    QTRY_VERIFY_WITH_TIMEOUT(field->hasFocus(), 30000);
    QTest::keyClick(field, Qt::Key_Tab);
    QTRY_VERIFY_WITH_TIMEOUT(next->hasFocus(), 30000);
}

void EmailFieldTest::shortcutsStillWork()
{
    EmailField field;
    QTest::keyClicks(&field, QStringLiteral("ab"));
    // Ctrl+A selects all, Ctrl+C copies, Delete clears the selection and Ctrl+Z restores it.
    // Ctrl+Left from position 2 jumps to the start of the word at 0.
    QTest::keyClick(&field, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(field.selectedText(), QStringLiteral("ab"));
    QTest::keyClick(&field, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("ab"));
    QTest::keyClick(&field, Qt::Key_Delete);
    QCOMPARE(field.text(), QString());
    QTest::keyClick(&field, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(field.text(), QStringLiteral("ab"));
    field.setCursorPosition(2);
    QTest::keyClick(&field, Qt::Key_Left, Qt::ControlModifier); // word move
    QCOMPARE(field.cursorPosition(), 0);
}

void EmailFieldTest::shortcutsDoNotInsertRefusedCharacters()
{
    EmailField field;
    field.setText(QStringLiteral("ab"));
    // Alt+Space and Ctrl+Alt+Comma carry refused text, so neither inserts anything.
    QTest::sendKeyEvent(QTest::Click, &field, Qt::Key_Space, QStringLiteral(" "), Qt::AltModifier);
    QTest::sendKeyEvent(QTest::Click, &field, Qt::Key_Comma, QStringLiteral(","),
                        Qt::ControlModifier | Qt::AltModifier);
    QCOMPARE(field.text(), QStringLiteral("ab"));
}

void EmailFieldTest::pastedAndSetTextIsNotFiltered()
{
    EmailField field;
    // setText bypasses the filter, so the space is kept. A paste keeps the quotes, the space and
    // the angle brackets.
    field.setText(QStringLiteral("a b"));
    QCOMPARE(field.text(), QStringLiteral("a b"));
    field.clear();
    QApplication::clipboard()->setText(QStringLiteral("\"Jo\" <jo@x.org>"));
    QTest::keyClick(&field, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(field.text(), QStringLiteral("\"Jo\" <jo@x.org>"));
}

void EmailFieldTest::composedCharactersAreFiltered()
{
    EmailField field;
    field.setText(QStringLiteral("ab"));
    // Text committed by an input method is filtered like typed keys: "é" is dropped, and "c" is
    // added at the end, where setText left the cursor.
    QInputMethodEvent refused;
    refused.setCommitString(QStringLiteral("\u00e9"));
    QApplication::sendEvent(&field, &refused);
    QCOMPARE(field.text(), QStringLiteral("ab"));

    QInputMethodEvent allowed;
    allowed.setCommitString(QStringLiteral("c"));
    QApplication::sendEvent(&field, &allowed);
    QCOMPARE(field.text(), QStringLiteral("abc"));
}

QTEST_MAIN(EmailFieldTest)
#include "email_field_qtest.moc"
