// The menu bar and its handlers: the items by name with their captions and
// shortcuts, dispatch by name (window first, then the application), the
// enabling pass before a menu opens and before a shortcut fires, the text
// controls' own editing items, and failures that leave an event handler.

#include "shell_test_support.h"

#include "app/gui/menu.h"
#include "texts/gui/notifier.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QSet>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// A function-local static that gathers every URL the application asks to open through the opener
// set in initTestCase; it lives across tests, so a test that checks it clears it first.
QList<QUrl> &openedUrls()
{
    static QList<QUrl> urls;
    return urls;
}

// The test takes the window the application records in VerifyDlg after creating an untitled
// document as the window just made.
Dlg_Main *newDocument()
{
    App()->Document_Create(QString(), true);
    return App()->VerifyDlg.data();
}

// Stops the whole run with qFatal instead of returning null, so callers use the bar without
// checking it.
Menu *barOf(QWidget *window)
{
    Menu *bar = Menu::ofWindow(window);
    if (!bar)
        qFatal("window without menu bar");
    return bar;
}

// The item as a bar of this window holds it.
QAction *itemOf(QWidget *window, const char *name)
{
    // Looks the item up by its object name in the window's own bar, and like barOf stops the run
    // when it is absent.
    QAction *item = barOf(window)->item(QString::fromLatin1(name));
    if (!item)
        qFatal("no item %s", name);
    return item;
}

} // namespace

// The slots run in declaration order against one application launched once in initTestCase;
// windows opened by earlier tests stay unless closed, so counts are taken relative to a value read
// first.
class MenusTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void itemsHaveTheirNamesCaptionsAndShortcuts_data();
    void itemsHaveTheirNamesCaptionsAndShortcuts();
    void barIsBuiltInTableOrder();
    void windowHandlerRunsBeforeTheApplications();
    void applicationHandlersAnswerTheirItems();
    void enablingRunsBeforeAMenuShows();
    void enablingRunsBeforeAShortcutFires();
    void focusedTextFieldAnswersTheEditingItems();
    void accessorsFindItemsOfTheBarInUse();
    void activationRemovesAttentionRequests();
    void exceptionInASlotIsLoggedAndTheApplicationGoesOn();
    void exceptionInAMenuHandlerIsLogged();
};

void MenusTest::initTestCase()
{
    // The opener is installed before Launch so that help items append their URL to openedUrls
    // instead of opening it.
    App()->setUrlOpener([](const QUrl &url) { openedUrls().append(url); });
    App()->Launch({});
}

// Each row names an item, the submenu that holds it by object name, its caption, its shortcut in
// portable text, and whether it is flagged as enabling itself.
void MenusTest::itemsHaveTheirNamesCaptionsAndShortcuts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("shortcut");
    QTest::addColumn<bool>("autoEnabled");
    const auto row = [](const char *name, const char *menu, const char *caption, const char *shortcut,
                        bool autoEnabled) {
        QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(menu) << QString::fromUtf8(caption)
                            << QString::fromLatin1(shortcut) << autoEnabled;
    };
    row("FileNew", "FileMenu", "New", "Ctrl+N", false);
    row("FileOpen", "FileMenu", "Open...", "Ctrl+O", false);
    row("FileClose", "FileMenu", "Close", "Ctrl+W", false);
    row("FileSave", "FileMenu", "Save", "Ctrl+S", false);
    row("FileSaveas", "FileMenu", "Save As...", "Ctrl+Shift+S", false);
    row("FileMenuRecentDocuments", "FileMenu", "Open Recent", "", false);
    row("FileSelectFile", "FileMenu", "Import...", "Ctrl+Alt+O", false);
    row("FileSaveResult", "FileMenu", "Export...", "Ctrl+Alt+S", false);
    row("FilePageSetupMenu", "FileMenu", "Page Setup...", "", true);
    row("FilePrintMenu", "FileMenu", "Print...", "Ctrl+P", true);
    row("FileQuit", "FileMenu", "Quit", "Ctrl+Q", true);
    row("RecentDocumentNoneMenu", "FileMenuRecentDocuments", "None", "", false);
    row("RecentDocumentsClearMenu", "FileMenuRecentDocuments", "Clear Menu", "", false);
    row("EditUndo", "EditMenu", "Undo", "Ctrl+Z", false);
    row("EditCut", "EditMenu", "Cut", "Ctrl+X", true);
    row("EditCopy", "EditMenu", "Copy", "Ctrl+C", true);
    row("EditPaste", "EditMenu", "Paste", "Ctrl+V", true);
    row("EditClear", "EditMenu", "Clear", "", false);
    row("EditSelectAllMenu", "EditMenu", "Select All", "Ctrl+A", false);
    row("EditFind", "EditMenu", "Find", "Ctrl+F", false);
    row("EditFindAgain", "EditMenu", "Find Again", "Ctrl+G", false);
    row("EditPreferences", "EditMenu", "Preferences...", "", false);
    row("VerifyVerify", "VerifyMenu", "Start", "Ctrl+K", false);
    row("HelpAppMenu", "HelpMenu", "Corvane Help", "Ctrl+?", true);
    row("HelpWhatsNewMenu", "HelpMenu", "What's new?", "", true);
    row("HelpHomePageMenu", "HelpMenu", "Orvenal Home Page", "", true);
    row("HelpSupportMenu", "HelpMenu", "Contact Support", "", true);
    row("AppleAboutMenu", "HelpMenu", "About Corvane...", "", true);
    row("AppleCheckForUpdatesMenu", "HelpMenu", "Check for Updates...", "", true);
}

void MenusTest::itemsHaveTheirNamesCaptionsAndShortcuts()
{
    QFETCH(QString, name);
    QFETCH(QString, menu);
    QFETCH(QString, caption);
    QFETCH(QString, shortcut);
    QFETCH(bool, autoEnabled);
    // A bar as built (after start-up, which fills the "%1" of three captions).
    Menu built;
    Menu *bar = &built;
    QAction *item = bar->item(name);
    QVERIFY(item);
    QCOMPARE(item->text(), caption);
    // PortableText keeps the comparison free of the platform's native modifier names.
    QCOMPARE(item->shortcut().toString(QKeySequence::PortableText), shortcut);
    QCOMPARE(Menu::isAutoEnabled(item), autoEnabled);
    QVERIFY(item->isVisible());
    // menuNamed finds a submenu by object name; for the recent-document items that is the nested
    // Open Recent menu.
    QVERIFY(bar->menuNamed(menu)->actions().contains(item));
}

// The bar's top-level actions are the menus' titles, named by object name; separators get their
// own generated names, so "UntitledMenu6" is a separator despite its name.
void MenusTest::barIsBuiltInTableOrder()
{
    Menu bar;
    QStringList titles;
    for (QAction *title : bar.actions())
        titles.append(title->objectName());
    QCOMPARE(titles, (QStringList{QStringLiteral("FileMenu"), QStringLiteral("EditMenu"), QStringLiteral("VerifyMenu"),
                                  QStringLiteral("WindowMenu"), QStringLiteral("HelpMenu")}));
    const auto names = [&bar](const char *menu) {
        QStringList list;
        for (QAction *item : bar.menuNamed(QString::fromLatin1(menu))->actions())
            list.append(item->objectName());
        return list.join(u' ');
    };
    QCOMPARE(names("FileMenu"), QStringLiteral("FileNew FileOpen FileClose FileSave FileSaveas UntitledSeparator "
                                               "FileMenuRecentDocuments UntitledMenu6 FileSelectFile FileSaveResult "
                                               "UntitledMenu5 FilePageSetupMenu FilePrintMenu UntitledItem11 FileQuit"));
    QCOMPARE(names("FileMenuRecentDocuments"),
             QStringLiteral("RecentDocumentNoneMenu RecentDocumentsSeparator RecentDocumentsClearMenu"));
    QCOMPARE(names("EditMenu"), QStringLiteral("EditUndo UntitledMenu4 EditCut EditCopy EditPaste EditClear "
                                               "EditSelectAllMenu UntitledMenu3 EditFind EditFindAgain "
                                               "UntitledMenu2 EditPreferences"));
    QCOMPARE(names("WindowMenu"), QString());
    QCOMPARE(names("HelpMenu"), QStringLiteral("HelpAppMenu HelpWhatsNewMenu UntitledMenu1 HelpHomePageMenu "
                                               "HelpSupportMenu UntitledMenu0 AppleAboutMenu "
                                               "AppleCheckForUpdatesMenu"));
    // Every name is unique, and the Window menu is built empty.
    QSet<QString> unique;
    // All names being distinct keeps item() lookups by name unambiguous.
    for (QAction *item : bar.namedItems())
        unique.insert(item->objectName());
    QCOMPARE(unique.size(), bar.namedItems().size());
    QVERIFY(bar.item(QStringLiteral("UntitledMenu6"))->isSeparator());
}

// A window handler that answers true ends dispatch, so the application's FileNew does not run and
// the window count stays the same.
void MenusTest::windowHandlerRunsBeforeTheApplications()
{
    Dlg_Main *window = newDocument();
    const int windows = shelltest::openDocumentWindows().size();
    int windowCalls = 0;
    window->AddMenuHandler(QStringLiteral("FileNew"), [&windowCalls] {
        ++windowCalls;
        return true;
    });
    itemOf(window, "FileNew")->trigger();
    QCOMPARE(windowCalls, 1);
    QCOMPARE(shelltest::openDocumentWindows().size(), windows);

    // A window handler that answers false lets the application's run too.
    window->AddMenuHandler(QStringLiteral("FileNew"), [&windowCalls] {
        ++windowCalls;
        return false;
    });
    // The count rises by one, not two, and a window opens, so only the later false-answering
    // handler ran: adding a handler under a name already bound replaces the earlier one.
    itemOf(window, "FileNew")->trigger();
    QCOMPARE(windowCalls, 2);
    QCOMPARE(shelltest::openDocumentWindows().size(), windows + 1);

    // The window's own items: Close closes that window.
    QPointer<Dlg_Main> closing = newDocument();
    // A QPointer is used because closing may delete the window, so the check accepts either a
    // deleted or a hidden window.
    itemOf(closing, "FileClose")->trigger();
    QVERIFY(!closing || !closing->isVisible());
}

void MenusTest::applicationHandlersAnswerTheirItems()
{
    Dlg_Main *window = newDocument();
    openedUrls().clear();
    // Both help items reach the URL opener, which records them in triggering order.
    itemOf(window, "HelpAppMenu")->trigger();
    itemOf(window, "HelpHomePageMenu")->trigger();
    QCOMPARE(openedUrls(), (QList<QUrl>{QUrl(QStringLiteral("https://www.orvenal.com/site/manuals/corvane/mac/us/index.php")),
                                        QUrl(QStringLiteral("https://www.orvenal.com/"))}));
    // run gives back the bound handler's answer; About's handler answers false.
    QCOMPARE(App()->menuHandlers().run(QStringLiteral("HelpAppMenu")), std::optional<bool>(true));
    QCOMPARE(App()->menuHandlers().run(QStringLiteral("HelpWhatsNewMenu")), std::optional<bool>(true));
    QCOMPARE(App()->menuHandlers().run(QStringLiteral("AppleAboutMenu")), std::optional<bool>(false));
    // A name that no item bears is bound without harm and never chosen.
    QCOMPARE(App()->menuHandlers().run(QStringLiteral("WindowMenuUntitled")), std::optional<bool>(false));
    QVERIFY(!barOf(window)->item(QStringLiteral("WindowMenuUntitled")));
}

// Items switched off by hand come back on once the pass that runs on showing the menu has enabled
// them, while items switched on by hand end switched off when nothing enables them, so the pass
// sets every item's state afresh.
void MenusTest::enablingRunsBeforeAMenuShows()
{
    Dlg_Main *window = newDocument();
    Menu *bar = barOf(window);
    QMenu *file = bar->menuNamed(QStringLiteral("FileMenu"));
    QMenu *edit = bar->menuNamed(QStringLiteral("EditMenu"));
    for (const char *name : {"FileNew", "FileOpen", "FileClose", "FileSelectFile", "FilePageSetupMenu", "FileQuit"})
        itemOf(window, name)->setEnabled(false);
    itemOf(window, "FileSaveResult")->setEnabled(true);
    itemOf(window, "EditClear")->setEnabled(true);

    // The menu has to really show for the enabling pass to run; the hide afterwards leaves no
    // popup for later tests.
    file->popup(QPoint(0, 0));
    QTRY_VERIFY_WITH_TIMEOUT(file->isVisible(), 30000);
    file->hide();
    // The application's items, the window's items, and the items that enable
    // themselves because a handler answers them.
    for (const char *name : {"FileNew", "FileOpen", "FileClose", "FileSelectFile", "FilePageSetupMenu", "FileQuit"})
        QVERIFY2(itemOf(window, name)->isEnabled(), name);
    // Items that nobody enables now.
    QVERIFY(!itemOf(window, "FileSaveResult")->isEnabled());
    QVERIFY(!itemOf(window, "EditClear")->isEnabled());
    QVERIFY(!itemOf(window, "EditUndo")->isEnabled());
    // Select All has nothing to select in the window's placeholder.
    QVERIFY(!itemOf(window, "EditSelectAllMenu")->isEnabled());
    // Only confirms that the Edit menu exists in this bar.
    QVERIFY(edit);
}

// Close is switched off by hand, yet Ctrl+W still closes the window, because the enabling pass
// runs before the shortcut's action fires and turns Close back on.
void MenusTest::enablingRunsBeforeAShortcutFires()
{
    QPointer<Dlg_Main> window = newDocument();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    itemOf(window, "FileClose")->setEnabled(false);
    // The key goes to the central widget when there is one, so the window's focus chain receives
    // it.
    QTest::keyClick(window->centralWidget() ? window->centralWidget() : window.data(), Qt::Key_W,
                    Qt::ControlModifier);
    QTRY_VERIFY_WITH_TIMEOUT(!window || !window->isVisible(), 30000);
}

// A line edit becomes the focused widget, and Interface_EnableMenuItems is called directly to run
// the enabling pass at each step.
void MenusTest::focusedTextFieldAnswersTheEditingItems()
{
    Dlg_Main *window = newDocument();
    auto *field = new QLineEdit(QStringLiteral("someone@example.org"));
    window->setCentralWidget(field);
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    field->setFocus();
    QTRY_COMPARE_WITH_TIMEOUT(window->focusWidget(), field, 30000);
    Menu *bar = barOf(window);

    field->deselect();
    App()->Interface_EnableMenuItems(bar);
    // With nothing selected Copy is off, while Select All is on because the field has text.
    QVERIFY(!itemOf(window, "EditCopy")->isEnabled());
    QVERIFY(itemOf(window, "EditSelectAllMenu")->isEnabled());

    itemOf(window, "EditSelectAllMenu")->trigger();
    QCOMPARE(field->selectedText(), field->text());
    App()->Interface_EnableMenuItems(bar);
    QVERIFY(itemOf(window, "EditCopy")->isEnabled());
    QVERIFY(itemOf(window, "EditCut")->isEnabled());
    QVERIFY(itemOf(window, "EditClear")->isEnabled());

    itemOf(window, "EditCopy")->trigger();
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("someone@example.org"));
    // Copy puts the whole field on the clipboard, Clear empties the field, and Paste afterwards
    // restores the text from the clipboard.
    itemOf(window, "EditClear")->trigger();
    QVERIFY(field->text().isEmpty());
    App()->Interface_EnableMenuItems(bar);
    // The field could undo, but a document window offers Undo for its
    // address list only (its own enabling runs after the editing rules).
    QVERIFY(field->isUndoAvailable());
    QVERIFY(!itemOf(window, "EditUndo")->isEnabled());
    itemOf(window, "EditPaste")->trigger();
    QCOMPARE(field->text(), QStringLiteral("someone@example.org"));
}

// The accessors such as FileNew() return the items of the current menu bar, which is the active
// document window's.
void MenusTest::accessorsFindItemsOfTheBarInUse()
{
    Dlg_Main *window = newDocument();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    QCOMPARE(App()->currentMenuBar(), barOf(window));
    QCOMPARE(FileNew(), itemOf(window, "FileNew"));
    QCOMPARE(RecentDocumentsClearMenu(), itemOf(window, "RecentDocumentsClearMenu"));
    QCOMPARE(FileMenuRecentDocuments()->menu<QMenu *>(), barOf(window)->menuNamed(QStringLiteral("FileMenuRecentDocuments")));

    // Without any document window there is no bar to look in.
    shelltest::closeAllDocuments();
    // Once no document window is left, currentMenuBar becomes null and the accessors give null
    // items.
    QTRY_VERIFY_WITH_TIMEOUT(!App()->currentMenuBar(), 30000);
    QVERIFY(!AppleAboutMenu());
    QVERIFY(!EditSelectAllMenu());
}

// After a notifier is made and the application is deactivated and activated again, each stored
// request is null or no longer valid.
void MenusTest::activationRemovesAttentionRequests()
{
    moNotifierModule::NewNotifier(QStringLiteral("done"), true, false, false, 0);
    App()->Event_Deactivated();
    QCOMPARE(App()->Activated, false);
    App()->Event_Activated();
    QCOMPARE(App()->Activated, true);
    for (const auto &request : moNotifierModule::Notifier())
        QVERIFY(!request || !request->isValid());
}

// Two exceptions are thrown from timer slots; each becomes one log line, and the later timer still
// firing shows that the event loop went on.
void MenusTest::exceptionInASlotIsLoggedAndTheApplicationGoesOn()
{
    const int before = shelltest::errorLogLines().size();
    bool later = false;
    QTimer::singleShot(0, this, [] { throw RuntimeException(QStringLiteral("slot failed"), 7); });
    QTimer::singleShot(0, this, [] { throw std::out_of_range("index 9"); });
    QTimer::singleShot(20, this, [&later] { later = true; });
    QTRY_VERIFY_WITH_TIMEOUT(later, 30000);
    const QStringList lines = shelltest::errorLogLines();
    QCOMPARE(lines.size(), before + 2);
    // Only the end of each line is compared, since it begins with text the test does not fix; the
    // RuntimeException's code 7 appears as "Error #7", and a standard exception gets "#0" with its
    // what() text.
    QVERIFY2(lines.at(before).endsWith(QStringLiteral(" [Main] UnhandledException (event) - Error #7 - slot failed")),
             qPrintable(lines.at(before)));
    QVERIFY(lines.at(before + 1).endsWith(QStringLiteral(" - Error #0 - index 9")));
}

// A handler that throws while an item is triggered adds exactly one log line, and the same
// window's other items keep working.
void MenusTest::exceptionInAMenuHandlerIsLogged()
{
    QPointer<Dlg_Main> window = newDocument();
    window->AddMenuHandler(QStringLiteral("FileSelectFile"), []() -> bool {
        throw NilObjectException(QStringLiteral("no find dialog"));
    });
    const int before = shelltest::errorLogLines().size();
    itemOf(window, "FileSelectFile")->trigger();
    QCOMPARE(shelltest::errorLogLines().size(), before + 1);
    QVERIFY(shelltest::errorLogLines().last().endsWith(QStringLiteral("Error #0 - no find dialog")));
    // The window goes on answering its items.
    itemOf(window, "FileClose")->trigger();
    QVERIFY(!window || !window->isVisible());
}

CORVANE_SHELL_TEST_MAIN(Main, MenusTest)

#include "menus_qtest.moc"
