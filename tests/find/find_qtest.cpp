// Find and Find Again on a real document window with the real application
// object: the find dialog (its field, Find, Cancel, Return, Escape and the
// close box, its place), the rows selected, the beeps, FindNext and the
// menu items and toolbar button that start them.

#include "app/shell_test_support.h"

#include "app/gui/menu.h"
#include "find/dlg_find.h"
#include "widgets/list_box.h"
#include "model/queue_model.h"
#include "document/toolbar_main.h"
#include "platform/gui/attention.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <functional>

namespace {

// Counts the beeps of the beeper set in initTestCase; init resets it, so each test's count starts
// at zero.
int gBeeps = 0;

// Acts on the find dialog as soon as it shows (the call that opens it
// blocks until it closes): records what the field showed, then act.
struct DialogAnswer {
    // The text, selection and geometry are recorded before the action runs, so they show what the
    // dialog offered when it opened, not what was typed into it.
    QString shownText;
    int selectionStart = -1;
    QString selectedText;
    QRect geometry;
    // Stays false if no visible find dialog ever became the active modal widget, which is how a
    // test tells that the dialog was never shown.
    bool seen = false;
};

// Must be called before the call that opens the dialog, because that call blocks in the dialog's
// modal loop; the 5 ms timer fires inside that loop, and the action must close the dialog so the
// blocking call returns. The answer is captured by reference, so it has to outlive that call;
// callers keep it as a local across it.
void answerDialog(DialogAnswer &answer, std::function<void(Dlg_Find &)> act)
{
    // The timer has no parent; deleteLater frees it once control returns to the event loop after
    // the dialog is found.
    auto *poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, &answer, act] {
        auto *dialog = qobject_cast<Dlg_Find *>(QApplication::activeModalWidget());
        // Any other modal widget, or a dialog not yet visible, is skipped and polling goes on.
        if (!dialog || !dialog->isVisible())
            return;
        // Stopping before acting makes the handler run once per answerDialog call.
        poll->stop();
        poll->deleteLater();
        answer.seen = true;
        answer.shownText = dialog->ED_Find()->text();
        answer.selectionStart = dialog->ED_Find()->selectionStart();
        answer.selectedText = dialog->ED_Find()->selectedText();
        answer.geometry = dialog->geometry();
        act(*dialog);
    });
    poll->start();
}

// Selecting all and pressing Backspace empties whatever text the dialog offered, so the typed text
// replaces the remembered search rather than being appended to it.
void typeAndFind(Dlg_Find &dialog, const QString &text)
{
    dialog.ED_Find()->selectAll();
    QTest::keyClick(dialog.ED_Find(), Qt::Key_Backspace);
    QTest::keyClicks(dialog.ED_Find(), text);
    dialog.PB_Find()->click();
}

} // namespace

class FindTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // QPointer turns null if the window is destroyed elsewhere, so cleanup deletes either the live
    // window or nothing.
    QPointer<Dlg_Main> window;

    Main &app() { return *App(); }

    // Rows 0 to count - 1; rows 3 and 7 hold "Needle" (in the address and
    // in the result text).
    void fill(int count)
    {
        // Each row's first cell holds the Base64 form of "line i". Row 3's cell 2 and row 7's cell
        // 5 are overwritten afterwards, so "needle" matches exactly rows 3 and 7.
        QueueListModel &list = window->queueList();
        for (int i = 0; i < count; ++i) {
            QueueEntry entry = QueueEntry::makeNew(
                QString::fromLatin1(QStringLiteral("line %1").arg(i).toUtf8().toBase64()),
                QStringLiteral("person%1@example.test").arg(i), QStringLiteral("--"), QStringLiteral("example.test"));
            if (i == 3)
                entry.setCell(2, QStringLiteral("needle3@example.test"));
            if (i == 7)
                entry.setCell(5, QStringLiteral("Needle found"));
            list.appendEntry(entry);
        }
        window->Interface_UI_To_Params();
    }

    qint64 selected() const
    {
        const QModelIndexList rows = window->LB_Queue()->selectionModel()->selectedRows();
        // Returns the single selected row, -1 when none is selected and -2 when several are. The
        // qint64 type matches the qint64 literals the tests compare against.
        return rows.size() == 1 ? rows.first().row() : (rows.isEmpty() ? -1 : -2);
    }

    void select(int row)
    {
        // ClearAndSelect with Rows drops any earlier selection and selects the whole row as
        // current, so selected() then returns exactly this row.
        window->LB_Queue()->selectionModel()->setCurrentIndex(window->queueList().index(row, 0),
                                                             QItemSelectionModel::ClearAndSelect
                                                                 | QItemSelectionModel::Rows);
    }

    // Find with the dialog answered by typing the text and pressing Find.
    DialogAnswer find(const QString &text)
    {
        // The dialog handler is registered before List_Find blocks. The returned answer holds what
        // the field showed at opening, before typeAndFind replaced it.
        DialogAnswer answer;
        answerDialog(answer, [text](Dlg_Find &dialog) { typeAndFind(dialog, text); });
        window->List_Find();
        return answer;
    }

private Q_SLOTS:
    // Error logs go into the temporary folder. The beeper is replaced with a counter, so beeps can
    // be counted without sound.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        setErrorLogFolder(m_dir.filePath(QStringLiteral("Error Logs")));
        QDir().mkpath(errorLogFolder());
        platform::setBeeper([] { ++gBeeps; });
    }

    // Find_String lives on the application object and is shared by every window, so it is cleared
    // here. Each test also gets a fresh window with a known frame, which the centring check relies
    // on.
    void init()
    {
        app().Find_String.clear();
        gBeeps = 0;
        window = new Dlg_Main;
        window->setGeometry(100, 120, 640, 720);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
    }

    void cleanup()
    {
        // Checks that no find dialog is left after the window goes.
        delete window.data();
        QVERIFY(!Dlg_Find::hasInstance());
    }

    void theDialogAsDesigned()
    {
        DialogAnswer answer;
        // These checks run while the modal dialog is open. Clicking Cancel ends its loop so
        // List_Find returns.
        answerDialog(answer, [](Dlg_Find &dialog) {
            QCOMPARE(dialog.windowTitle(), QStringLiteral("Find"));
            QCOMPARE(dialog.size(), QSize(371, 105));
            QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
            QVERIFY(dialog.isModal());
            QCOMPARE(dialog.StaticText1()->text(), QStringLiteral("Find:"));
            QCOMPARE(dialog.StaticText1()->geometry(), QRect(7, 27, 72, 16));
            QVERIFY(dialog.StaticText1()->alignment() & Qt::AlignRight);
            QCOMPARE(dialog.ED_Find()->geometry(), QRect(82, 24, 276, 22));
            QCOMPARE(dialog.PB_Find()->text(), QStringLiteral("Find"));
            QCOMPARE(dialog.PB_Find()->geometry(), QRect(273, 65, 85, 20));
            QVERIFY(dialog.PB_Find()->isDefault());
            QCOMPARE(dialog.PB_Cancel()->text(), QStringLiteral("Cancel"));
            QCOMPARE(dialog.PB_Cancel()->geometry(), QRect(177, 65, 85, 20));
            QCOMPARE(dialog.ED_Find()->nextInFocusChain(), dialog.PB_Find());
            QCOMPARE(dialog.PB_Find()->nextInFocusChain(), dialog.PB_Cancel());
            dialog.PB_Cancel()->click();
        });
        window->List_Find();
        QVERIFY(answer.seen);
        // Centred over the window.
        const QRect frame = window->geometry();
        // The dialog's top-left is the frame's centre minus half of 371 by 105, truncated. With
        // the 100,120,640,720 frame set in init, that gives 234.5 → 234 and 427.5 → 427.
        QCOMPARE(answer.geometry.topLeft(),
                 QPoint(int(frame.left() + frame.width() / 2.0 - 371 / 2.0),
                        int(frame.top() + frame.height() / 2.0 - 105 / 2.0)));
    }

    // Even with no rows the dialog is shown and its text is kept. The failed search beeps once and
    // switches Find Again off.
    void anEmptyListStillAsksThenBeepsAndTurnsFindAgainOff()
    {
        window->FindNext = true;
        const DialogAnswer answer = find(QStringLiteral("anything"));
        QVERIFY(answer.seen);
        QCOMPARE(app().Find_String, QStringLiteral("anything"));
        QCOMPARE(gBeeps, 1);
        QVERIFY(!window->FindNext);
    }

    void findThenFindAgainWalkDownWithoutWrapping()
    {
        fill(10);
        select(8);
        // The search ignores case ("NEEDLE" matches "needle3" and "Needle"). Row 8 was selected,
        // yet the match is row 3, so Find starts from the top.
        const DialogAnswer answer = find(QStringLiteral("NEEDLE"));
        QCOMPARE(answer.shownText, QString());
        QCOMPARE(selected(), qint64(3)); // the selection was cleared first: from row 0
        QVERIFY(window->FindNext);
        QCOMPARE(gBeeps, 0);

        window->List_FindNext();
        QCOMPARE(selected(), qint64(7));
        QVERIFY(window->FindNext);

        // After row 7 nothing below matches. There is no wrap to row 3: one beep, Find Again turns
        // off, and row 7 stays selected.
        window->List_FindNext();
        QCOMPARE(gBeeps, 1);
        QVERIFY(!window->FindNext);
        QCOMPARE(selected(), qint64(7));

        // The next dialog, of any window, offers the text all selected.
        DialogAnswer again;
        // Find is clicked on the offered text unchanged, and the search again starts from row 0.
        answerDialog(again, [](Dlg_Find &dialog) { dialog.PB_Find()->click(); });
        window->List_Find();
        QCOMPARE(again.shownText, QStringLiteral("NEEDLE"));
        QCOMPARE(again.selectionStart, 0);
        QCOMPARE(again.selectedText, QStringLiteral("NEEDLE"));
        QCOMPARE(selected(), qint64(3));
    }

    void findAgainFromTheLastRowOrNoneSelected()
    {
        fill(10);
        app().Find_String = QStringLiteral("needle");
        select(9);
        window->FindNext = true;
        // Row 9 is the last, so Find Again has nothing below it to search.
        window->List_FindNext();
        QCOMPARE(gBeeps, 1);
        QVERIFY(!window->FindNext);
        QCOMPARE(selected(), qint64(9));

        // With no selection, Find Again starts from row 0 and turns itself back on.
        window->LB_Queue()->selectionModel()->clearSelection();
        window->List_FindNext();
        QCOMPARE(selected(), qint64(3));
        QVERIFY(window->FindNext);
    }

    void noMatchLeavesFindWithoutSelectionAndFindAgainWithItsSelection()
    {
        fill(10);
        select(5);
        // A failed Find clears the selection; row 5 is no longer selected.
        find(QStringLiteral("nowhere"));
        QCOMPARE(selected(), qint64(-1));
        QCOMPARE(gBeeps, 1);
        QVERIFY(!window->FindNext);

        select(4);
        // A failed Find Again keeps the current selection, unlike Find, and beeps again.
        window->List_FindNext();
        QCOMPARE(selected(), qint64(4));
        QCOMPARE(gBeeps, 2);
    }

    void cancelEmptiesTheTextForEveryWindow()
    {
        fill(10);
        app().Find_String = QStringLiteral("needle");
        DialogAnswer answer;
        // The typed text is thrown away: Cancel empties the shared string even though "needle" was
        // offered, and it beeps.
        answerDialog(answer, [](Dlg_Find &dialog) {
            QTest::keyClicks(dialog.ED_Find(), QStringLiteral("typed"));
            dialog.PB_Cancel()->click();
        });
        window->List_Find();
        QCOMPARE(answer.shownText, QStringLiteral("needle"));
        QCOMPARE(app().Find_String, QString());
        QCOMPARE(gBeeps, 1);
        QVERIFY(!window->FindNext);

        // Another window whose Find Again was on is refused now.
        QPointer<Dlg_Main> other = new Dlg_Main;
        other->FindNext = true;
        other->List_FindNext();
        QCOMPARE(gBeeps, 2);
        QVERIFY(!other->FindNext);
        delete other.data();
    }

    void findWithAnEmptyFieldIsLikeCancel()
    {
        fill(4);
        app().Find_String = QStringLiteral("needle");
        // An empty field with Find behaves like Cancel: the text is emptied and one beep follows.
        find(QString());
        QCOMPARE(app().Find_String, QString());
        QCOMPARE(gBeeps, 1);
    }

    void textKeepsItsBlanksAndMatchesAcrossCells()
    {
        fill(10);
        // Row 7: cell 4 empty, cell 5 "Needle found": "-- " + " Needle".
        find(QStringLiteral("--  needle "));
        // Blanks at both ends and the double blank are stored as typed, not trimmed.
        QCOMPARE(app().Find_String, QStringLiteral("--  needle "));
        QCOMPARE(selected(), qint64(7));
        // One blank finds the first row with any text.
        find(QStringLiteral(" "));
        // A lone blank falls between joined cells of any row with text, so row 0 matches first.
        QCOMPARE(selected(), qint64(0));
    }

    void theCloseBoxKeepsTheTextFromBefore()
    {
        fill(10);
        app().Find_String = QStringLiteral("needle");
        DialogAnswer answer;
        answerDialog(answer, [](Dlg_Find &dialog) {
            QTest::keyClicks(dialog.ED_Find(), QStringLiteral("edited"));
            // The close box discards the edit, but the search still runs with the earlier "needle"
            // and selects row 3.
            dialog.close();
        });
        window->List_Find();
        QCOMPARE(app().Find_String, QStringLiteral("needle"));
        QCOMPARE(selected(), qint64(3));

        app().Find_String.clear();
        // answer is reused. With no earlier text, closing the window searches nothing and beeps
        // even though "needle" was typed.
        answerDialog(answer, [](Dlg_Find &dialog) {
            QTest::keyClicks(dialog.ED_Find(), QStringLiteral("needle"));
            dialog.close();
        });
        window->List_Find();
        QCOMPARE(gBeeps, 1);
    }

    void returnPressesFindAndEscapeCancel()
    {
        fill(10);
        DialogAnswer answer;
        answerDialog(answer, [](Dlg_Find &dialog) {
            QTest::keyClicks(dialog.ED_Find(), QStringLiteral("needle"));
            // Return activates Find, the default button.
            QTest::keyClick(dialog.ED_Find(), Qt::Key_Return);
        });
        window->List_Find();
        QCOMPARE(app().Find_String, QStringLiteral("needle"));
        QCOMPARE(selected(), qint64(3));

        // Escape acts as Cancel and empties the stored text.
        answerDialog(answer, [](Dlg_Find &dialog) { QTest::keyClick(dialog.ED_Find(), Qt::Key_Escape); });
        window->List_Find();
        QCOMPARE(app().Find_String, QString());
    }

    void theEncodedSourceLineHidesNothing()
    {
        fill(10);
        // "bGluZSA" begins the Base64 of every "line n".
        find(QStringLiteral("bGluZSA"));
        QCOMPARE(selected(), qint64(-1));
        QCOMPARE(gBeeps, 1);
        find(QStringLiteral("line 5"));
        QCOMPARE(selected(), qint64(5));
    }

    void theMenuItemsAndTheToolbarButtonFind()
    {
        fill(10);
        Menu *bar = window->menuBarOfWindow();
        // Re-running the enabling pass before each read makes the result reflect the current state
        // rather than an earlier pass.
        const auto enabled = [&](const char *name) {
            app().Interface_EnableMenuItems(bar);
            return bar->item(QString::fromLatin1(name))->isEnabled();
        };
        // Find is offered; Find Again only after a Find that found a row.
        QVERIFY(enabled("EditFind"));
        QVERIFY(!enabled("EditFindAgain"));
        // The toolbar's enabling is applied separately from the menu bar's.
        window->Interface_ApplyCommandEnabling();
        QVERIFY(window->ToolbarMain()->FindButton->isEnabled());
        DialogAnswer answer;
        answerDialog(answer, [](Dlg_Find &dialog) { typeAndFind(dialog, QStringLiteral("needle")); });
        app().MenuItem_Chosen(bar, bar->item(QStringLiteral("EditFind")));
        QVERIFY(answer.seen);
        QCOMPARE(selected(), qint64(3));
        QVERIFY(enabled("EditFindAgain"));
        app().MenuItem_Chosen(bar, bar->item(QStringLiteral("EditFindAgain")));
        QCOMPARE(selected(), qint64(7));
        QVERIFY(enabled("EditFindAgain"));
        // Once a Find Again finds nothing, the menu item turns off with the window's flag.
        app().MenuItem_Chosen(bar, bar->item(QStringLiteral("EditFindAgain")));
        QCOMPARE(selected(), qint64(7));
        QVERIFY(!enabled("EditFindAgain"));

        DialogAnswer fromToolbar;
        answerDialog(fromToolbar, [](Dlg_Find &dialog) { dialog.PB_Find()->click(); });
        // The toolbar button opens the same dialog. It offers "needle", and Find restarts from row
        // 0.
        window->ToolbarMain_Pressed(window->ToolbarMain()->FindButton);
        QVERIFY(fromToolbar.seen);
        QCOMPARE(selected(), qint64(3));
    }
};

CORVANE_SHELL_TEST_MAIN(Main, FindTest)
#include "find_qtest.moc"
