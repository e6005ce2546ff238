// The two editable lists of the preferences window, used with the mouse
// and the keyboard: adding and removing rows with their buttons, the hover
// and press pictures, editing in place, the rules' menus and check boxes,
// the activate-all box, reordering by dragging, and what OK stores of them.

#include "prefs_test_support.h"

#include "app/prefs/main_settings.h"
#include "prefs_window/toolbar_prefs.h"
#include "texts/catalogue.h"

#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>

using namespace prefstest;

namespace {

bool hasPicture(cEditableList *list, int row, const QPixmap &picture)
{
    return list->rowPicture(row).cacheKey() == picture.cacheKey();
}

void addRule(const char *condition, const char *value, const char *mark, const char *active)
{
    AppSettings()->CustomRules.appendRow({QString::fromLatin1(condition), QString::fromUtf8(value),
                                  QString::fromLatin1(mark), QString::fromLatin1(active)});
}

// Drags the row by its middle to the point, in small steps.
void dragRow(cEditableList *list, int row, QPoint to)
{
    const QPoint from = rowPoint(list, row, 200);
    QTest::mousePress(list->viewport(), Qt::LeftButton, Qt::NoModifier, from);
    const int steps = 6;
    for (int i = 1; i <= steps; ++i)
        QTest::mouseMove(list->viewport(), from + (to - from) * i / steps);
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, Qt::NoModifier, to);
}

// The mouse events that reach a widget, by type.
class MouseEventRecorder : public QObject {
public:
    explicit MouseEventRecorder(QWidget *widget) { widget->installEventFilter(this); }
    QList<QEvent::Type> types;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            types.append(event->type());
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }
};

// Types the text into the open editor of the list and ends the edit.
void typeIntoEditor(cEditableList *list, const QString &text)
{
    QLineEdit *editor = openEditor(list);
    QVERIFY(editor);
    editor->setText(text);
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_VERIFY(!list->openEditorIndex().isValid());
}

} // namespace

class PrefsListsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void aServerIsAddedTypedAndStored();
    void aRuleIsAddedWithItsDefaultsAndNoEditor();
    void aRuleWithoutTextIsShownToDecideNothing();
    void aDoubleClickOnAButtonActsOnce();
    void removeButtonsRemoveDataRowsOnly();
    void theButtonZoneIsStrictlyInsideItsEdges_data();
    void theButtonZoneIsStrictlyInsideItsEdges();
    void aReleaseActsOnlyInThePressedRowsZone();
    void buttonsShowHoverAndPress();
    void conditionAndMarkMenusSetTheCells();
    void codesOutsideTheMenusAreShownAndStoredAsTheyAre();
    void activateAllActsOnTheUsersClicksOnly();
    void rulesAreReorderedByDraggingAndTheAddRowStaysLast();
    void ruleValuesAreCutAtTheirFirstControlCharacter();
    void okStoresAnEditStillOpen();
    void escapeInACellEditorKeepsTheWindowOpen();
    void serversAreStoredOnlyInPlainDottedForm_data();
    void serversAreStoredOnlyInPlainDottedForm();
    void invalidServersAreNamedAtOkOrDeleted();
    void aServerStoredInAnOlderFormIsKeptInPlainForm();
    void storedRowsAreReadFieldByField();
};

void PrefsListsTest::init()
{
    alerts().clear();
    answerAlertsSilently();
    setKnownSettings();
}

void PrefsListsTest::cleanup()
{
    closeLeftWindows();
}

void PrefsListsTest::aServerIsAddedTypedAndStored()
{
    AppSettings()->Prefs_LookupServer = 1;
    QPointer<Dlg_Prefs> window = openWindow();
    cEditableList *servers = window->LB_Servers_DNS();
    QCOMPARE(servers->rowCount(), 1);
    QCOMPARE(servers->rowTag(0), QStringLiteral("1"));
    QVERIFY(hasPicture(servers, 0, Icon_Add_Deactivated()));

    clickButton(servers, 0);
    QCOMPARE(servers->rowCount(), 2);
    QCOMPARE(servers->rowTag(0), QStringLiteral("0"));
    QCOMPARE(servers->rowTag(1), QStringLiteral("1"));
    QVERIFY(servers->cellCheck(0, 2));
    QCOMPARE(servers->selectedListRow(), 0);
    // The new address opens for typing at once.
    QCOMPARE(servers->openEditorIndex(), servers->model()->index(0, 1));
    QLineEdit *editor = openEditor(servers);
    QVERIFY(editor);
    QTest::keyClicks(editor, QStringLiteral("127.0.0.53"));
    QTest::keyClick(editor, Qt::Key_Return);
    // Return ended the edit; it did not press OK.
    QTRY_VERIFY(!servers->openEditorIndex().isValid());
    QVERIFY(window->isVisible());
    QCOMPARE(servers->cellText(0, 1), QStringLiteral("127.0.0.53"));

    // The second server's check box is cleared with the mouse.
    clickButton(servers, 1);
    QTest::keyClicks(openEditor(servers), QStringLiteral("192.0.2.1"));
    QTest::keyClick(openEditor(servers), Qt::Key_Return);
    QTRY_VERIFY(!servers->openEditorIndex().isValid());
    click(servers, cellPoint(servers, 1, 2));
    QVERIFY(!servers->cellCheck(1, 2));

    QTest::mouseClick(window->PB_Ok(), Qt::LeftButton);
    QTRY_VERIFY(!window);
    QCOMPARE(prefsFileLinesOf(QStringLiteral("\\DNS_Servers=")),
             QStringList({"\\DNS_Servers=\t127.0.0.53\t1", "\\DNS_Servers=\t192.0.2.1\t0"}));
    QCOMPARE(AppSettings()->Prefs_LookupServer, 1);
}

void PrefsListsTest::aRuleIsAddedWithItsDefaultsAndNoEditor()
{
    addRule("5", "@example.com", "0", "0");
    Dlg_Prefs *window = openWindow();
    window->ToolbarPrefs()->RulesButton->trigger();
    cEditableList *rules = window->LB_Rules();
    QCOMPARE(window->CK_ActivateAllRules()->checkState(), Qt::Unchecked);

    clickButton(rules, 1);
    QCOMPARE(rules->rowCount(), 3);
    QCOMPARE(rowTexts(rules, {1, 2, 3}), QStringList({"ends with|@example.com|Valid", "contains||Valid"}));
    QVERIFY(rules->cellCheck(1, 4));
    QCOMPARE(rules->cellTag(1, 1).toLongLong(), 0);
    QCOMPARE(rules->cellTag(1, 3).toLongLong(), 0);
    QVERIFY(!rules->openEditorIndex().isValid());
    QCOMPARE(rules->selectedListRow(), 1);
    // Adding a rule leaves the summary box as it was.
    QCOMPARE(window->CK_ActivateAllRules()->checkState(), Qt::Unchecked);
    QVERIFY(hasPicture(rules, 2, Icon_Add_Activated()) || hasPicture(rules, 2, Icon_Add_Deactivated()));
}

// The add button's rule keeps its text empty until the user types one, and
// an empty text decides no address: the pane says so while an active rule
// has no text.
void PrefsListsTest::aRuleWithoutTextIsShownToDecideNothing()
{
    addRule("0", "", "1", "0"); // inactive: no note
    QPointer<Dlg_Prefs> window = openWindow();
    window->ToolbarPrefs()->RulesButton->trigger();
    cEditableList *rules = window->LB_Rules();
    auto *note = qobject_cast<QLabel *>(window->controlNamed(QStringLiteral("ST_EmptyRuleNote")));
    QVERIFY(note);
    QVERIFY(!note->isVisible());

    clickButton(rules, 1);
    QCOMPARE(rowTexts(rules, {1, 2, 3}), QStringList({"contains||Bad", "contains||Valid"}));
    QVERIFY(rules->cellCheck(1, 4));
    QVERIFY(note->isVisible());
    QCOMPARE(note->text(), QStringLiteral("A rule with an empty text decides no address."));
    doubleClick(rules, cellPoint(rules, 1, 2));
    typeIntoEditor(rules, QStringLiteral("@spam.test"));
    QVERIFY(!note->isVisible());
    doubleClick(rules, cellPoint(rules, 1, 2));
    typeIntoEditor(rules, QString());
    QVERIFY(note->isVisible());
    click(rules, cellPoint(rules, 1, 4)); // the rule made inactive
    QVERIFY(!note->isVisible());
    click(rules, cellPoint(rules, 1, 4));
    QVERIFY(note->isVisible());
    cSummaryCheckBox *all = window->CK_ActivateAllRules();
    QCOMPARE(all->checkState(), Qt::PartiallyChecked);
    QTest::mouseClick(all, Qt::LeftButton, Qt::NoModifier, QPoint(8, 10)); // both rules active
    QVERIFY(note->isVisible());
    QTest::mouseClick(all, Qt::LeftButton, Qt::NoModifier, QPoint(8, 10)); // none
    QVERIFY(!note->isVisible());
    QTest::mouseClick(all, Qt::LeftButton, Qt::NoModifier, QPoint(8, 10));
    clickButton(rules, 1);
    QVERIFY(note->isVisible()); // the first rule is active now
    clickButton(rules, 0);
    QVERIFY(!note->isVisible());
    clickButton(rules, 0);
    QVERIFY(note->isVisible());

    // Stored as the user left it; the window opens with the note.
    QTest::mouseClick(window->PB_Ok(), Qt::LeftButton);
    QTRY_VERIFY(!window);
    QCOMPARE(prefsFileLinesOf(QStringLiteral("\\Custom_Rules=")),
             QStringList(QStringLiteral("\\Custom_Rules=\t0\t\t0\t1")));
    window = openWindow();
    window->ToolbarPrefs()->RulesButton->trigger();
    note = qobject_cast<QLabel *>(window->controlNamed(QStringLiteral("ST_EmptyRuleNote")));
    QVERIFY(note->isVisible());
}

// Qt makes a double click of two clicks: press, release, a double-click
// press and release. The first click does the button's work; the second
// press acts only on the row the first one pressed, so it does nothing once
// that row has gone or moved from under the pointer.
void PrefsListsTest::aDoubleClickOnAButtonActsOnce()
{
    addRule("0", "a", "0", "1");
    addRule("0", "b", "0", "1");
    addRule("0", "c", "0", "1");
    AppSettings()->Prefs_LookupServer = 1;
    AppSettings()->DNSServers.appendRow({QStringLiteral("192.0.2.1"), QStringLiteral("1")});
    AppSettings()->DNSServers.appendRow({QStringLiteral("192.0.2.2"), QStringLiteral("1")});
    QPointer<Dlg_Prefs> window = openWindow();
    window->ToolbarPrefs()->RulesButton->trigger();
    cEditableList *rules = window->LB_Rules();
    MouseEventRecorder events(rules->viewport());

    doubleClick(rules, rowPoint(rules, 0, 10));
    QCOMPARE(events.types, QList<QEvent::Type>({QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                                                 QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}));
    QCOMPARE(rowTexts(rules, {2}), QStringList({"b", "c"}));
    // The last rule: the add row that moves up under the pointer adds nothing.
    doubleClick(rules, rowPoint(rules, 1, 10));
    QCOMPARE(rowTexts(rules, {2}), QStringList({"b"}));
    QCOMPARE(rules->rowCount(), 2);
    // The add button adds one rule, and the new rule under the pointer stays.
    doubleClick(rules, rowPoint(rules, 1, 10));
    QCOMPARE(rowTexts(rules, {2}), QStringList({"b", ""}));
    QCOMPARE(rules->rowTag(2), QStringLiteral("1"));
    // Where the first click did nothing, the second press is a press of its own.
    doubleClick(rules, cellPoint(rules, 0, 2));
    QVERIFY(rules->openEditorIndex().isValid()); // a double click on a text opens its editor
    QTest::keyClick(openEditor(rules), Qt::Key_Escape);
    QTRY_VERIFY(!rules->openEditorIndex().isValid());
    QCOMPARE(rowTexts(rules, {2}), QStringList({"b", ""}));

    window->ToolbarPrefs()->GeneralButton->trigger();
    cEditableList *servers = window->LB_Servers_DNS();
    doubleClick(servers, rowPoint(servers, 0, 10));
    QCOMPARE(rowTexts(servers, {1}), QStringList({"192.0.2.2"}));
    doubleClick(servers, rowPoint(servers, 1, 10));
    QCOMPARE(rowTexts(servers, {1}), QStringList({"192.0.2.2", ""}));
    // The new server's address is open for typing.
    QCOMPARE(servers->openEditorIndex(), servers->model()->index(1, 1));
    typeIntoEditor(servers, QStringLiteral("192.0.2.3"));
    doubleClick(servers, rowPoint(servers, 1, 10));
    QCOMPARE(rowTexts(servers, {1}), QStringList({"192.0.2.2"}));

    QTest::mouseClick(window->PB_Ok(), Qt::LeftButton);
    QTRY_VERIFY(!window);
    QCOMPARE(AppSettings()->CustomRules.rowBound(), 2);
    QCOMPARE(AppSettings()->DNSServers.rowBound(), 1);
}

void PrefsListsTest::removeButtonsRemoveDataRowsOnly()
{
    addRule("0", "a", "0", "1");
    addRule("0", "b", "0", "1");
    QPointer<Dlg_Prefs> window = openWindow();
    window->ToolbarPrefs()->RulesButton->trigger();
    cEditableList *rules = window->LB_Rules();

    clickButton(rules, 0);
    QCOMPARE(rowTexts(rules, {2}), QStringList({"b"}));
    // A press anywhere on the add row is taken: it is neither selected nor
    // edited, and outside its button nothing is added.
    rules->clearSelection();
    QTest::mouseClick(rules->viewport(), Qt::LeftButton, Qt::NoModifier, cellPoint(rules, 1, 2));
    doubleClick(rules, cellPoint(rules, 1, 2));
    QCOMPARE(rules->rowCount(), 2);
    QCOMPARE(rules->selectedListRow(), -1);
    QVERIFY(!rules->openEditorIndex().isValid());
    clickButton(rules, 0);
    QCOMPARE(rules->rowCount(), 1);
    QCOMPARE(rules->rowTag(0), QStringLiteral("1"));
    clickButton(rules, 0); // the add row's button adds, never removes
    QCOMPARE(rules->rowCount(), 2);
    clickButton(rules, 0);

    QTest::mouseClick(window->PB_Ok(), Qt::LeftButton);
    QTRY_VERIFY(!window);
    QCOMPARE(AppSettings()->CustomRules.rowBound(), 0);
    QVERIFY(prefsFileLinesOf(QStringLiteral("\\Custom_Rules=")).isEmpty());
}

void PrefsListsTest::theButtonZoneIsStrictlyInsideItsEdges_data()
{
    QTest::addColumn<int>("x");
    QTest::addColumn<bool>("acts");
    QTest::newRow("x 0") << 0 << false;
    QTest::newRow("x 1") << 1 << true;
    QTest::newRow("x 19") << 19 << true;
    QTest::newRow("x 20") << 20 << false;
    QTest::newRow("x 23") << 23 << false;
}

void PrefsListsTest::theButtonZoneIsStrictlyInsideItsEdges()
{
    QFETCH(int, x);
    QFETCH(bool, acts);
    addRule("0", "a", "0", "1");
    Dlg_Prefs *window = openWindow();
    window->ToolbarPrefs()->RulesButton->trigger();
    cEditableList *rules = window->LB_Rules();
    click(rules, rowPoint(rules, 0, x)); // a remove button
    QCOMPARE(rules->rowCount(), acts ? 1 : 2);
    const int before = rules->rowCount();
    click(rules, rowPoint(rules, before - 1, x)); // the add button
    QCOMPARE(rules->rowCount(), before + (acts ? 1 : 0));
}

void PrefsListsTest::aReleaseActsOnlyInThePressedRowsZone()
{
    addRule("0", "a", "0", "1");
    addRule("0", "b", "0", "1");
    Dlg_Prefs *window = openWindow();
    window->ToolbarPrefs()->RulesButton->trigger();
    cEditableList *rules = window->LB_Rules();
    QWidget *rows = rules->viewport();

    // Pressed on one row's button, released on another's: nothing.
    QTest::mousePress(rows, Qt::LeftButton, Qt::NoModifier, rowPoint(rules, 0, 10));
    QTest::mouseMove(rows, rowPoint(rules, 1, 10));
    QTest::mouseRelease(rows, Qt::LeftButton, Qt::NoModifier, rowPoint(rules, 1, 10));
    QCOMPARE(rules->rowCount(), 3);
    // Released on the same row outside the zone: nothing.
    QTest::mousePress(rows, Qt::LeftButton, Qt::NoModifier, rowPoint(rules, 0, 10));
    QTest::mouseMove(rows, rowPoint(rules, 0, 100));
    QTest::mouseRelease(rows, Qt::LeftButton, Qt::NoModifier, rowPoint(rules, 0, 100));
    QCOMPARE(rules->rowCount(), 3);
    QVERIFY(!rules->openEditorIndex().isValid());
    // Out of the zone and back before the release: it acts.
    QTest::mousePress(rows, Qt::LeftButton, Qt::NoModifier, rowPoint(rules, 0, 10));
    QTest::mouseMove(rows, rowPoint(rules, 0, 100));
    QTest::mouseMove(rows, rowPoint(rules, 0, 12));
    QTest::mouseRelease(rows, Qt::LeftButton, Qt::NoModifier, rowPoint(rules, 0, 12));
    QCOMPARE(rowTexts(rules, {2}), QStringList({"b"}));
}

void PrefsListsTest::buttonsShowHoverAndPress()
{
    addRule("0", "a", "0", "1");
    addRule("0", "b", "0", "1");
    Dlg_Prefs *window = openWindow();
    window->ToolbarPrefs()->RulesButton->trigger();
    cEditableList *rules = window->LB_Rules();
    QWidget *rows = rules->viewport();
    QCOMPARE(window->LastMouseOverRow_Rules, -1);
    QVERIFY(!window->Status_MouseDown);

    QTest::mouseMove(rows, rowPoint(rules, 0, 10));
    QVERIFY(hasPicture(rules, 0, Icon_Remove_Activated()));
    QCOMPARE(window->LastMouseOverRow_Rules, 0);
    QTest::mouseMove(rows, rowPoint(rules, 2, 10));
    QVERIFY(hasPicture(rules, 0, Icon_Remove_Deactivated()));
    QVERIFY(hasPicture(rules, 2, Icon_Add_Activated()));
    QTest::mouseMove(rows, rowPoint(rules, 2, 60));
    QVERIFY(hasPicture(rules, 2, Icon_Add_Deactivated()));

    QTest::mousePress(rows, Qt::LeftButton, Qt::NoModifier, rowPoint(rules, 1, 10));
    QVERIFY(window->Status_MouseDown);
    QVERIFY(hasPicture(rules, 1, Icon_Remove_Pressed()));
    QTest::mouseMove(rows, rowPoint(rules, 1, 60));
    QVERIFY(hasPicture(rules, 1, Icon_Remove_Deactivated()));
    QTest::mouseMove(rows, rowPoint(rules, 1, 10));
    QVERIFY(hasPicture(rules, 1, Icon_Remove_Pressed()));
    // Leaving the list drops the press and the hover.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(rows, &leave);
    QVERIFY(!window->Status_MouseDown);
    QVERIFY(hasPicture(rules, 1, Icon_Remove_Deactivated()));
    QTest::mouseRelease(rows, Qt::LeftButton, Qt::NoModifier, rowPoint(rules, 1, 100));
    QCOMPARE(rules->rowCount(), 3);

    // Below the last row, in the zone, the last hovered button stays hovered.
    QTest::mouseMove(rows, rowPoint(rules, 2, 10));
    QTest::mouseMove(rows, QPoint(10, rows->height() - 5));
    QVERIFY(hasPicture(rules, 2, Icon_Add_Activated()));
    QTest::mouseMove(rows, QPoint(100, rows->height() - 5));
    QVERIFY(hasPicture(rules, 2, Icon_Add_Deactivated()));
    // The other list keeps its own hover memory.
    QCOMPARE(window->LastMouseOverRow_DNSServers, -1);
}

void PrefsListsTest::conditionAndMarkMenusSetTheCells()
{
    addRule("0", "spam", "0", "1");
    QPointer<Dlg_Prefs> window = openWindow();
    window->ToolbarPrefs()->RulesButton->trigger();
    cEditableList *rules = window->LB_Rules();
    rules->clearSelection();
    const auto markerOf = [&](int column) {
        return rules->visualRect(rules->model()->index(0, column)).topLeft() + QPoint(5, 8);
    };

    QStringList items;
    QString checked;
    whenMenuOpens([&](QMenu *menu) {
        for (QAction *item : menu->actions()) {
            items.append(item->text());
            if (item->isChecked())
                checked = item->text();
        }
        chooseMenuItem(menu, kisnotequalto::kendswith());
    });
    click(rules, markerOf(1));
    QCOMPARE(items, QStringList({"contains", "doesn't contain", "is equal to", "is not equal to", "starts with",
                                 "ends with"}));
    QCOMPARE(checked, QStringLiteral("contains"));
    QCOMPARE(rules->cellText(0, 1), QStringLiteral("ends with"));
    QCOMPARE(rules->cellTag(0, 1).toLongLong(), 5);
    // The menu's press neither selects the row nor opens an editor.
    QCOMPARE(rules->selectedListRow(), -1);
    QVERIFY(!rules->openEditorIndex().isValid());

    whenMenuOpens([](QMenu *menu) { chooseMenuItem(menu, Multilingua::kBad()); });
    click(rules, markerOf(3));
    QCOMPARE(rules->cellText(0, 3), QStringLiteral("Bad"));
    QCOMPARE(rules->cellTag(0, 3).toLongLong(), 1);
    // Dismissed, the menu changes nothing.
    whenMenuOpens([](QMenu *menu) { QTest::keyClick(menu, Qt::Key_Escape); });
    click(rules, markerOf(3));
    QCOMPARE(rules->cellText(0, 3), QStringLiteral("Bad"));
    // Right of the marker the press is the list's: the row is selected.
    click(rules, markerOf(1) + QPoint(15, 0));
    QCOMPARE(rules->selectedListRow(), 0);
    QVERIFY(!QApplication::activePopupWidget());

    QTest::mouseClick(window->PB_Ok(), Qt::LeftButton);
    QTRY_VERIFY(!window);
    QCOMPARE(prefsFileLinesOf(QStringLiteral("\\Custom_Rules=")),
             QStringList(QStringLiteral("\\Custom_Rules=\t5\tspam\t1\t1")));
}

void PrefsListsTest::codesOutsideTheMenusAreShownAndStoredAsTheyAre()
{
    addRule("7", "x", "2", "1");
    QPointer<Dlg_Prefs> window = openWindow();
    window->ToolbarPrefs()->RulesButton->trigger();
    cEditableList *rules = window->LB_Rules();
    QCOMPARE(rowTexts(rules, {1, 2, 3}), QStringList({"is smaller than|x|"}));
    int checkedItems = -1;
    whenMenuOpens([&](QMenu *menu) {
        checkedItems = 0;
        for (QAction *item : menu->actions())
            checkedItems += item->isChecked() ? 1 : 0;
        menu->close();
    });
    click(rules, rules->visualRect(rules->model()->index(0, 1)).topLeft() + QPoint(5, 8));
    QCOMPARE(checkedItems, 0);
    QTest::mouseClick(window->PB_Ok(), Qt::LeftButton);
    QTRY_VERIFY(!window);
    QCOMPARE(AppSettings()->CustomRules.cell(1, 1), QStringLiteral("7"));
    QCOMPARE(AppSettings()->CustomRules.cell(1, 3), QStringLiteral("2"));
}

void PrefsListsTest::activateAllActsOnTheUsersClicksOnly()
{
    {
        // Without rules the box shows checked, and a click changes nothing.
        Dlg_Prefs *window = openWindow();
        window->ToolbarPrefs()->RulesButton->trigger();
        cSummaryCheckBox *all = window->CK_ActivateAllRules();
        QCOMPARE(all->checkState(), Qt::Checked);
        QTest::mouseClick(all, Qt::LeftButton, Qt::NoModifier, QPoint(8, 10));
        QCOMPARE(all->checkState(), Qt::Checked);
        closeLeftWindows();
    }
    addRule("0", "a", "0", "1");
    addRule("0", "b", "0", "1");
    addRule("0", "c", "0", "1");
    QPointer<Dlg_Prefs> window = openWindow();
    window->ToolbarPrefs()->RulesButton->trigger();
    cSummaryCheckBox *all = window->CK_ActivateAllRules();
    cEditableList *rules = window->LB_Rules();
    QCOMPARE(all->checkState(), Qt::Checked);
    const auto checks = [&] {
        QString marks;
        for (int row = 0; row < rules->rowCount() - 1; ++row)
            marks += rules->cellCheck(row, 4) ? u'1' : u'0';
        return marks;
    };

    QTest::mouseClick(all, Qt::LeftButton, Qt::NoModifier, QPoint(8, 10));
    QCOMPARE(checks(), QStringLiteral("000"));
    QCOMPARE(all->checkState(), Qt::Unchecked);
    QVERIFY(!rules->item(3, 4) || !rules->item(3, 4)->data(Qt::CheckStateRole).isValid());

    click(rules, cellPoint(rules, 1, 4));
    QCOMPARE(checks(), QStringLiteral("010"));
    QCOMPARE(all->checkState(), Qt::PartiallyChecked);
    // The mixed state set by code acts on no rule.
    window->UpdateRulesCheckBoxValue();
    QCOMPARE(checks(), QStringLiteral("010"));
    // A click on the mixed box checks every rule.
    QTest::mouseClick(all, Qt::LeftButton, Qt::NoModifier, QPoint(8, 10));
    QCOMPARE(checks(), QStringLiteral("111"));
    QCOMPARE(all->checkState(), Qt::Checked);
    click(rules, cellPoint(rules, 0, 4));
    QCOMPARE(all->checkState(), Qt::PartiallyChecked);
    click(rules, cellPoint(rules, 0, 4));
    QCOMPARE(all->checkState(), Qt::Checked);
    // Space on the focused box is a user's change too.
    all->setFocus();
    QTest::keyClick(all, Qt::Key_Space);
    QCOMPARE(checks(), QStringLiteral("000"));

    QTest::mouseClick(window->PB_Ok(), Qt::LeftButton);
    QTRY_VERIFY(!window);
    for (int row = 1; row <= 3; ++row)
        QCOMPARE(AppSettings()->CustomRules.cell(row, 4), QStringLiteral("0"));
}

void PrefsListsTest::rulesAreReorderedByDraggingAndTheAddRowStaysLast()
{
    addRule("0", "a", "0", "1");
    addRule("0", "b", "0", "1");
    addRule("0", "c", "0", "1");
    QPointer<Dlg_Prefs> window = openWindow();
    window->ToolbarPrefs()->RulesButton->trigger();
    cEditableList *rules = window->LB_Rules();

    dragRow(rules, 2, rowPoint(rules, 0, 200) - QPoint(0, 5));
    QCOMPARE(rowTexts(rules, {2}), QStringList({"c", "a", "b"}));
    QCOMPARE(rules->selectedListRow(), 0);
    // Dropped on the add row or below it, a rule lands just above it.
    dragRow(rules, 0, rowPoint(rules, 3, 200) + QPoint(0, 5));
    QCOMPARE(rowTexts(rules, {2}), QStringList({"a", "b", "c"}));
    dragRow(rules, 0, QPoint(200, rules->viewport()->height() - 3));
    QCOMPARE(rowTexts(rules, {2}), QStringList({"b", "c", "a"}));
    QCOMPARE(rules->rowTag(3), QStringLiteral("1"));
    // The add row cannot be dragged.
    dragRow(rules, 3, rowPoint(rules, 0, 200));
    QCOMPARE(rules->rowTag(3), QStringLiteral("1"));
    QCOMPARE(rowTexts(rules, {2}), QStringList({"b", "c", "a"}));
    // A short move is a click, not a drag.
    dragRow(rules, 1, rowPoint(rules, 1, 202));
    QCOMPARE(rowTexts(rules, {2}), QStringList({"b", "c", "a"}));

    QTest::mouseClick(window->PB_Ok(), Qt::LeftButton);
    QTRY_VERIFY(!window);
    QCOMPARE(AppSettings()->CustomRules.cell(1, 2), QStringLiteral("b"));
    QCOMPARE(AppSettings()->CustomRules.cell(2, 2), QStringLiteral("c"));
    QCOMPARE(AppSettings()->CustomRules.cell(3, 2), QStringLiteral("a"));
}

void PrefsListsTest::ruleValuesAreCutAtTheirFirstControlCharacter()
{
    addRule("0", "old", "0", "1");
    QPointer<Dlg_Prefs> window = openWindow();
    window->ToolbarPrefs()->RulesButton->trigger();
    cEditableList *rules = window->LB_Rules();
    doubleClick(rules, cellPoint(rules, 0, 2));
    QLineEdit *editor = openEditor(rules);
    QVERIFY(editor);
    editor->selectAll();
    QGuiApplication::clipboard()->setText(QStringLiteral("@spam.test\tx\r\n=extra"));
    QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(editor->text(), QStringLiteral("@spam.test"));
    editor->setText(QStringLiteral("line one\x1b rest"));
    QCOMPARE(editor->text(), QStringLiteral("line one"));
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_VERIFY(!rules->openEditorIndex().isValid());
    QCOMPARE(rules->cellText(0, 2), QStringLiteral("line one"));
    QVERIFY(window->isVisible());

    // Blanks are a rule's own and are kept.
    doubleClick(rules, cellPoint(rules, 0, 2));
    QVERIFY(openEditor(rules));
    openEditor(rules)->setText(QStringLiteral("  padded  "));
    QTest::keyClick(openEditor(rules), Qt::Key_Return);
    QTest::mouseClick(window->PB_Ok(), Qt::LeftButton);
    QTRY_VERIFY(!window);
    QCOMPARE(prefsFileLinesOf(QStringLiteral("\\Custom_Rules=")),
             QStringList(QStringLiteral("\\Custom_Rules=\t0\t  padded  \t0\t1")));
}

void PrefsListsTest::okStoresAnEditStillOpen()
{
    AppSettings()->Prefs_LookupServer = 1;
    addRule("0", "old", "0", "1");
    QPointer<Dlg_Prefs> window = openWindow();
    cEditableList *servers = window->LB_Servers_DNS();
    clickButton(servers, 0);
    QVERIFY(openEditor(servers));
    QTest::keyClicks(openEditor(servers), QStringLiteral("127.0.0.54"));
    cEditableList *rules = window->LB_Rules();
    window->ToolbarPrefs()->RulesButton->trigger();
    doubleClick(rules, cellPoint(rules, 0, 2));
    QVERIFY(openEditor(rules));
    openEditor(rules)->setText(QStringLiteral("new"));
    QVERIFY(rules->openEditorIndex().isValid());
    // OK pressed from the keyboard shortcut of the button: no focus change.
    window->PB_Ok()->click();
    QTRY_VERIFY(!window);
    QCOMPARE(AppSettings()->CustomRules.cell(1, 2), QStringLiteral("new"));
    QCOMPARE(AppSettings()->DNSServers.rowBound(), 1);
    QCOMPARE(AppSettings()->DNSServers.cell(1, 1), QStringLiteral("127.0.0.54"));
}

void PrefsListsTest::escapeInACellEditorKeepsTheWindowOpen()
{
    addRule("0", "keep", "0", "1");
    Dlg_Prefs *window = openWindow();
    window->ToolbarPrefs()->RulesButton->trigger();
    cEditableList *rules = window->LB_Rules();
    doubleClick(rules, cellPoint(rules, 0, 2));
    QVERIFY(openEditor(rules));
    QTest::keyClicks(openEditor(rules), QStringLiteral("-typed"));
    QTest::keyClick(openEditor(rules), Qt::Key_Escape);
    QTRY_VERIFY(!rules->openEditorIndex().isValid());
    QVERIFY(window->isVisible());
    QCOMPARE(rules->cellText(0, 2), QStringLiteral("keep"));
}

void PrefsListsTest::serversAreStoredOnlyInPlainDottedForm_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored"); // empty: not an address
    QTest::newRow("plain") << "192.0.2.1" << "192.0.2.1";
    QTest::newRow("blanks around") << "  10.0.0.1 " << "10.0.0.1";
    QTest::newRow("zeros") << "0.0.0.0" << "0.0.0.0";
    // Leading zeros are decimal, as the lookups read them.
    QTest::newRow("leading zero") << "010.0.0.1" << "10.0.0.1";
    QTest::newRow("leading zero last") << "10.0.0.01" << "10.0.0.1";
    QTest::newRow("older form") << "127.000.000.001" << "127.0.0.1";
    QTest::newRow("three fields") << "10.0.1" << "";
    QTest::newRow("five fields") << "10.0.0.1.5" << "";
    QTest::newRow("above 255") << "10.0.0.256" << "";
    QTest::newRow("negative") << "10.0.-1.1" << "";
    QTest::newRow("not a number") << "dns.example" << "";
    QTest::newRow("empty field") << "10..0.1" << "";
    QTest::newRow("inner blank") << "10.0. 0.1" << "";
    QTest::newRow("hexadecimal") << "0x7f.0.0.1" << "";
}

// A server that is no address is named at OK, which then stores nothing
// and keeps the window open on the first such row.
void PrefsListsTest::serversAreStoredOnlyInPlainDottedForm()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    AppSettings()->Prefs_LookupServer = 1;
    QPointer<Dlg_Prefs> window = openWindow();
    cEditableList *servers = window->LB_Servers_DNS();
    for (int row = 0; row < 2; ++row) { // twice: a duplicate keeps its own row
        clickButton(servers, row);
        typeIntoEditor(servers, typed);
    }
    const QByteArray before = prefsFileBytes();
    window->ToolbarPrefs()->RulesButton->trigger();
    QTest::mouseClick(window->PB_Ok(), Qt::LeftButton);
    if (!stored.isEmpty()) {
        QTRY_VERIFY(!window);
        QVERIFY(alerts().isEmpty());
        const QString line = QStringLiteral("\\DNS_Servers=\t") + stored + QStringLiteral("\t1");
        QCOMPARE(prefsFileLinesOf(QStringLiteral("\\DNS_Servers=")), QStringList({line, line}));
        return;
    }
    QVERIFY(window && window->isVisible());
    QCOMPARE(alerts().size(), 1);
    QCOMPARE(alerts().first().message, QStringLiteral("These DNS servers are not valid IPv4 addresses: %1, %1")
                                           .arg(typed.trimmed()));
    QCOMPARE(window->TabPanel1()->currentIndex(), 0);
    QCOMPARE(servers->selectedListRow(), 0);
    QCOMPARE(prefsFileBytes(), before);
    QCOMPARE(AppSettings()->DNSServers.rowBound(), 0);
    QCOMPARE(AppSettings()->Prefs_LookupServer, 1);
    // Removed, they hold up nothing.
    clickButton(servers, 0);
    clickButton(servers, 0);
    QTest::mouseClick(window->PB_Ok(), Qt::LeftButton);
    QTRY_VERIFY(!window);
    QCOMPARE(alerts().size(), 1);
    QVERIFY(prefsFileLinesOf(QStringLiteral("\\DNS_Servers=")).isEmpty());
}

// The alert's Delete drops the rows that are no address and OK goes on; an
// empty row is no server and is left out without a word.
void PrefsListsTest::invalidServersAreNamedAtOkOrDeleted()
{
    reDevuvod::setAlertPresenter([](const reDevuvod::AlertRequest &request) {
        alerts().append(request);
        return int(reDevuvod::kAlertAlternate);
    });
    AppSettings()->Prefs_LookupServer = 1;
    QPointer<Dlg_Prefs> window = openWindow();
    cEditableList *servers = window->LB_Servers_DNS();
    const QStringList typed = {"192.0.2.1", "dns.example", "", " 10.0.0.256 "};
    for (int row = 0; row < typed.size(); ++row) {
        clickButton(servers, row);
        typeIntoEditor(servers, typed.at(row));
    }
    QTest::mouseClick(window->PB_Ok(), Qt::LeftButton);
    QTRY_VERIFY(!window);
    QCOMPARE(alerts().size(), 1);
    const reDevuvod::AlertRequest &alert = alerts().first();
    QCOMPARE(alert.message, QStringLiteral("These DNS servers are not valid IPv4 addresses: dns.example, 10.0.0.256"));
    QCOMPARE(alert.actionCaption, QStringLiteral("OK"));
    QVERIFY(alert.showAlternate);
    QCOMPARE(alert.alternateCaption, QStringLiteral("Delete"));
    QCOMPARE(prefsFileLinesOf(QStringLiteral("\\DNS_Servers=")),
             QStringList(QStringLiteral("\\DNS_Servers=\t192.0.2.1\t1")));
}

// The preferences file of an older version may hold a server with leading
// zeros; the lookups use it, so the window shows and keeps it in plain form.
void PrefsListsTest::aServerStoredInAnOlderFormIsKeptInPlainForm()
{
    AppSettings()->DNSServers.appendRow({QStringLiteral("127.000.000.001"), QStringLiteral("1")});
    AppSettings()->DNSServers.appendRow({QStringLiteral("010.001.0.09"), QStringLiteral("0")});
    QPointer<Dlg_Prefs> window = openWindow();
    QCOMPARE(rowTexts(window->LB_Servers_DNS(), {1}), QStringList({"127.0.0.1", "10.1.0.9"}));
    QTest::mouseClick(window->PB_Ok(), Qt::LeftButton); // an unrelated OK
    QTRY_VERIFY(!window);
    QVERIFY(alerts().isEmpty());
    QCOMPARE(prefsFileLinesOf(QStringLiteral("\\DNS_Servers=")),
             QStringList({"\\DNS_Servers=\t127.0.0.1\t1", "\\DNS_Servers=\t10.1.0.9\t0"}));
}

void PrefsListsTest::storedRowsAreReadFieldByField()
{
    Dlg_Prefs *window = openWindow();
    cEditableList *rules = window->LB_Rules();
    cEditableList *servers = window->LB_Servers_DNS();
    window->InlineEditionList_AddRow(*rules, 0, QStringLiteral("3"));
    window->InlineEditionList_AddRow(*rules, 1, QStringLiteral("none\tv\t1\t0"));
    window->InlineEditionList_AddRow(*rules, 2, QStringLiteral("7.9abc\tv w\t2\tyes\textra"));
    window->InlineEditionList_AddRow(*rules, 3, QStringLiteral("12\t\t1\t1"));
    QCOMPARE(rowTexts(rules, {1, 2, 3}), QStringList({"is not equal to||Valid", "contains|v|Bad",
                                                      "is smaller than|v w|", "||Bad"}));
    QCOMPARE(rules->cellCheck(0, 4), true);
    QCOMPARE(rules->cellCheck(1, 4), false);
    QCOMPARE(rules->cellCheck(2, 4), false);
    QCOMPARE(rules->cellTag(2, 1).toLongLong(), 7);
    QCOMPARE(rules->cellTag(3, 1).toLongLong(), 12);
    QCOMPARE(rules->selectedListRow(), 3);
    QCOMPARE(rules->rowTag(4), QStringLiteral("1"));

    window->InlineEditionList_AddRow(*servers, 0, QStringLiteral(" 192.0.2.9 "));
    window->InlineEditionList_AddRow(*servers, 1, QStringLiteral("192.0.2.10\t0"));
    QCOMPARE(rowTexts(servers, {1}), QStringList({"192.0.2.9", "192.0.2.10"}));
    QVERIFY(servers->cellCheck(0, 2));
    QVERIFY(!servers->cellCheck(1, 2));
    // Neither adds nor shows a check box on the add row.
    QVERIFY(!servers->item(2, 2)->data(Qt::CheckStateRole).isValid());
}

CORVANE_PREFS_TEST_MAIN(PrefsListsTest)
#include "prefs_lists_qtest.moc"
