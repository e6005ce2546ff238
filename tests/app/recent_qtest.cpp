// Open Recent: order, hidden entries, the limit of 26, the Clear item, the
// entries' own choice, and the list kept across a restart by the preferences.

#include "shell_test_support.h"

#include "app/gui/menu.h"

#include <QAction>
#include <QMenu>

namespace {

// Writes a small file in the test's documents folder and returns its absolute path; Open Recent
// accepts only files that exist.
QString documentFile(const QString &name)
{
    return shelltest::writeFile(shelltest::documentsFolder(QStringLiteral("recent")) + u'/' + name);
}

// Captions of the entries not hidden, newest first. Hidden entries are the older copies left when
// a document is reopened.
QStringList visibleCaptions()
{
    QStringList captions;
    for (const cRecentMenuItem &entry : std::as_const(App()->RecentMenuItem)) {
        if (entry.Visible)
            captions.append(entry.Text);
    }
    return captions;
}

// The bar of the window opened last, as it comes in OpenedDoc.
Menu *frontBar()
{
    return Menu::ofWindow(shelltest::openDocumentWindows().last());
}

// The captions of the document entries shown in the bar's Open Recent.
QStringList shownCaptions(Menu *bar)
{
    QStringList captions;
    for (const QAction *entry : bar->recentEntryActions())
        captions.append(entry->text());
    return captions;
}

// Empties the list and refreshes every bar, so each test starts with an empty Open Recent.
void clearList()
{
    App()->RecentMenuItem.clear();
    App()->Interface_RefreshMenus();
}

} // namespace

// Slots run in the declared order, and init clears the list before each one.
class RecentTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init() { clearList(); }
    void newestEntryComesFirstInEveryBar();
    void reopenedDocumentMovesUpAndLeavesAHiddenEntry();
    void noMoreThan26EntriesHiddenOnesIncluded();
    void missingFileLeavesTheListUnchanged();
    void pathsAreComparedAsCanonicalPathsWithLetterCase();
    void fixedItemsFollowWhetherTheListIsEmpty();
    void clearItemEmptiesTheListAndTheFile();
    void documentNamedLikeTheClearItemOpens();
    void chosenEntryOfAMissingFileWarnsAndStays();
    void listSurvivesARestart();
    void cleanupTestCase();
};

void RecentTest::initTestCase()
{
    // Launching with no arguments opens one document window, which the tests use as their first
    // bar.
    App()->Launch({});
    QCOMPARE(shelltest::openDocumentWindows().size(), 1);
}

void RecentTest::newestEntryComesFirstInEveryBar()
{
    App()->Interface_UpdateRecentItemMenu(documentFile(QStringLiteral("Alpha.cvq")));
    // A second window, to show that every bar is refreshed rather than only the front one.
    App()->Document_Create(QString(), true);
    App()->Interface_UpdateRecentItemMenu(documentFile(QStringLiteral("Beta.CVQ")));
    App()->Interface_UpdateRecentItemMenu(documentFile(QStringLiteral("notes.txt")));
    // The caption drops the ".cvq" extension whatever its case, but a file of another type keeps
    // its extension.
    QCOMPARE(visibleCaptions(), (QStringList{QStringLiteral("notes.txt"), QStringLiteral("Beta"), QStringLiteral("Alpha")}));
    for (Dlg_Main *window : shelltest::openDocumentWindows())
        QCOMPARE(shownCaptions(Menu::ofWindow(window)), visibleCaptions());
    const cRecentMenuItem &top = App()->RecentMenuItem.first();
    // The tag holds the full path, while the caption shows only the name.
    QCOMPARE(top.Tag, documentFile(QStringLiteral("notes.txt")));
    QVERIFY(top.AutoEnabled);
    // An "&" in a document's name is shown, not taken for a mnemonic.
    App()->Interface_UpdateRecentItemMenu(documentFile(QStringLiteral("R&D.cvq")));
    // The caption's "&" is doubled, so the menu shows it rather than taking it as a shortcut mark.
    QCOMPARE(frontBar()->recentEntryActions().first()->text(), QStringLiteral("R&&D"));
}

void RecentTest::reopenedDocumentMovesUpAndLeavesAHiddenEntry()
{
    const QString alpha = documentFile(QStringLiteral("Alpha.cvq"));
    App()->Interface_UpdateRecentItemMenu(alpha);
    App()->Interface_UpdateRecentItemMenu(documentFile(QStringLiteral("Beta.cvq")));
    App()->Interface_UpdateRecentItemMenu(alpha);
    // Reopening Alpha adds a new entry at the top and hides the old one instead of removing it,
    // which gives 3 entries with 2 visible.
    QCOMPARE(App()->RecentMenuItem.size(), 3);
    QCOMPARE(visibleCaptions(), (QStringList{QStringLiteral("Alpha"), QStringLiteral("Beta")}));
    QVERIFY(!App()->RecentMenuItem.at(2).Visible);
    QCOMPARE(shownCaptions(frontBar()), visibleCaptions());
    // Only visible entries are handed to the preferences, newest first.
    QCOMPARE(App()->recentDocumentTags(), (QStringList{alpha, documentFile(QStringLiteral("Beta.cvq"))}));
}

void RecentTest::noMoreThan26EntriesHiddenOnesIncluded()
{
    for (int i = 1; i <= 30; ++i)
        App()->Interface_UpdateRecentItemMenu(documentFile(QStringLiteral("Doc %1.cvq").arg(i)));
    // 30 documents leave 26 entries: Doc 30 down to Doc 5, with Doc 1 to Doc 4 dropped.
    QCOMPARE(App()->RecentMenuItem.size(), 26);
    QCOMPARE(App()->RecentMenuItem.first().Text, QStringLiteral("Doc 30"));
    QCOMPARE(App()->RecentMenuItem.last().Text, QStringLiteral("Doc 5"));

    // Reopening the newest again and again pushes the others off the bottom:
    // each time a hidden entry is added and the last one dropped.
    for (int i = 0; i < 3; ++i)
        App()->Interface_UpdateRecentItemMenu(documentFile(QStringLiteral("Doc 30.cvq")));
    QCOMPARE(App()->RecentMenuItem.size(), 26);
    // Each reopening adds one entry and hides the previous Doc 30, and the bottom entry drops out:
    // Doc 5, 6 and 7 go, and Doc 8 is last.
    QCOMPARE(App()->RecentMenuItem.last().Text, QStringLiteral("Doc 8"));
    // 26 entries minus the 3 hidden Doc 30 copies.
    QCOMPARE(visibleCaptions().size(), 23);
    QCOMPARE(shownCaptions(frontBar()).size(), 23);
}

void RecentTest::missingFileLeavesTheListUnchanged()
{
    App()->Interface_UpdateRecentItemMenu(documentFile(QStringLiteral("Alpha.cvq")));
    // A path that does not exist and an empty path are both ignored.
    App()->Interface_UpdateRecentItemMenu(QDir::home().filePath(QStringLiteral("missing.cvq")));
    App()->Interface_UpdateRecentItemMenu(QString());
    QCOMPARE(visibleCaptions(), QStringList{QStringLiteral("Alpha")});
}

void RecentTest::pathsAreComparedAsCanonicalPathsWithLetterCase()
{
    const QString lower = documentFile(QStringLiteral("case.cvq"));
    const QString upper = documentFile(QStringLiteral("CASE.cvq"));
    const QString link = QFileInfo(lower).absolutePath() + QStringLiteral("/alias.cvq");
    QFile::remove(link);
    QVERIFY(QFile::link(lower, link));
    App()->Interface_UpdateRecentItemMenu(lower);
    App()->Interface_UpdateRecentItemMenu(upper);
    // Names differing only in letter case are separate entries; the newer comes first.
    QCOMPARE(visibleCaptions(), (QStringList{QStringLiteral("CASE"), QStringLiteral("case")}));
    // The link is the same document: its older entry is hidden.
    App()->Interface_UpdateRecentItemMenu(link);
    QCOMPARE(visibleCaptions(), (QStringList{QStringLiteral("alias"), QStringLiteral("CASE")}));
    // The caption is the link's name, but the tag is the canonical path of the target.
    QCOMPARE(App()->RecentMenuItem.first().Tag, lower);
}

void RecentTest::fixedItemsFollowWhetherTheListIsEmpty()
{
    Menu *bar = frontBar();
    QAction *none = bar->item(QStringLiteral("RecentDocumentNoneMenu"));
    QAction *separator = bar->item(QStringLiteral("RecentDocumentsSeparator"));
    QAction *clear = bar->item(QStringLiteral("RecentDocumentsClearMenu"));
    // With an empty list, only the disabled "none" item shows; the separator and Clear stay
    // hidden, while the Recent submenu itself stays enabled.
    App()->Interface_EnableMenuItems(bar);
    QVERIFY(bar->item(QStringLiteral("FileMenuRecentDocuments"))->isEnabled());
    QVERIFY(none->isVisible());
    QVERIFY(!none->isEnabled());
    QVERIFY(!separator->isVisible());
    QVERIFY(!clear->isVisible());

    // Adding an entry updates the fixed items with no further call to Interface_EnableMenuItems.
    App()->Interface_UpdateRecentItemMenu(documentFile(QStringLiteral("Alpha.cvq")));
    QVERIFY(!none->isVisible());
    QVERIFY(separator->isVisible());
    QVERIFY(clear->isVisible());
    QVERIFY(clear->isEnabled());
    QVERIFY(bar->recentEntryActions().first()->isEnabled());
}

void RecentTest::clearItemEmptiesTheListAndTheFile()
{
    const QString alpha = documentFile(QStringLiteral("Alpha.cvq"));
    App()->Interface_UpdateRecentItemMenu(alpha);
    App()->Interface_UpdateRecentItemMenu(documentFile(QStringLiteral("Beta.cvq")));
    App()->Interface_UpdateRecentItemMenu(alpha);
    // Saves first, so the file holds recent-document lines that Clear must remove.
    QVERIFY(AppSettings()->Prefs_Save());
    Menu *bar = frontBar();
    App()->Interface_EnableMenuItems(bar);
    bar->item(QStringLiteral("RecentDocumentsClearMenu"))->trigger();
    QVERIFY(App()->RecentMenuItem.isEmpty());
    QVERIFY(bar->recentEntryActions().isEmpty());
    QFile prefs(AppSettings()->Prefs_FilePath());
    QVERIFY(prefs.open(QIODevice::ReadOnly));
    // Clear also rewrites the preferences file without the list.
    QVERIFY(!prefs.readAll().contains("Recent_Document"));
    App()->Interface_EnableMenuItems(bar);
    QVERIFY(bar->item(QStringLiteral("RecentDocumentNoneMenu"))->isVisible());
}

void RecentTest::documentNamedLikeTheClearItemOpens()
{
    // The Clear item is told apart by what it is, not by its caption: the
    // entry of a document called "Clear Menu" opens that document.
    const QString clearNamed = documentFile(QStringLiteral("Clear Menu.cvq"));
    App()->Interface_UpdateRecentItemMenu(documentFile(QStringLiteral("Alpha.cvq")));
    App()->Interface_UpdateRecentItemMenu(clearNamed);
    QAction *entry = frontBar()->recentEntryActions().first();
    QCOMPARE(entry->text(), QStringLiteral("Clear Menu"));
    const int windows = shelltest::openDocumentWindows().size();
    entry->trigger();
    // One new window opens, for the document in that entry.
    QCOMPARE(shelltest::openDocumentWindows().size(), windows + 1);
    QCOMPARE(App()->VerifyDlg->VerifyDocumentFile, clearNamed);
    // Opening the file through its own entry keeps the list in the same order.
    QCOMPARE(visibleCaptions(), (QStringList{QStringLiteral("Clear Menu"), QStringLiteral("Alpha")}));

    // Choosing it again brings that window to the front and changes nothing.
    const int entries = App()->RecentMenuItem.size();
    // The document is already open, so no new window or entry is added.
    frontBar()->recentEntryActions().first()->trigger();
    QCOMPARE(shelltest::openDocumentWindows().size(), windows + 1);
    QCOMPARE(App()->RecentMenuItem.size(), entries);
}

void RecentTest::chosenEntryOfAMissingFileWarnsAndStays()
{
    const QString doomed = documentFile(QStringLiteral("Doomed.cvq"));
    App()->Interface_UpdateRecentItemMenu(doomed);
    // The file goes away after it was listed, so choosing its entry meets a missing file.
    QFile::remove(doomed);
    shelltest::alerts().clear();
    const int windows = shelltest::openDocumentWindows().size();
    frontBar()->recentEntryActions().first()->trigger();
    // A single caution alert is shown, and the fixture's presenter records it.
    QCOMPARE(shelltest::alerts().size(), 1);
    QCOMPARE(shelltest::alerts().first().icon, int(reDevuvod::kAlertCaution));
    QCOMPARE(shelltest::alerts().first().title, QStringLiteral("Warning"));
    QCOMPARE(shelltest::alerts().first().message, QStringLiteral("Selected file cannot be found."));
    // No window opens, and the entry stays in the list.
    QCOMPARE(shelltest::openDocumentWindows().size(), windows);
    QCOMPARE(visibleCaptions(), QStringList{QStringLiteral("Doomed")});
}

void RecentTest::listSurvivesARestart()
{
    const QString alpha = documentFile(QStringLiteral("Alpha.cvq"));
    const QString beta = documentFile(QStringLiteral("Beta.cvq"));
    const QString gamma = documentFile(QStringLiteral("Gamma.cvq"));
    App()->Interface_UpdateRecentItemMenu(alpha);
    App()->Interface_UpdateRecentItemMenu(beta);
    App()->Interface_UpdateRecentItemMenu(gamma);
    // Reopening Alpha leaves a hidden entry, which should not reach the file.
    App()->Interface_UpdateRecentItemMenu(alpha);
    QVERIFY(AppSettings()->Prefs_Save());

    // A new run: the list is rebuilt from the preferences file alone, without
    // the hidden entry and without a document deleted meanwhile.
    QFile::remove(beta);
    // Empties the in-memory list, so whatever shows afterward comes from the file.
    clearList();
    AppSettings()->Prefs_Load();
    QCOMPARE(visibleCaptions(), (QStringList{QStringLiteral("Alpha"), QStringLiteral("Gamma")}));
    // Only the two visible entries of documents that still exist are rebuilt.
    QCOMPARE(App()->RecentMenuItem.size(), 2);
    QCOMPARE(shownCaptions(frontBar()), visibleCaptions());
}

void RecentTest::cleanupTestCase()
{
    // No window is left open at exit: what it holds would be reported as
    // leaked.
    shelltest::closeAllDocuments();
    // Every window is closed and the deferred deletes are run, so the list is empty.
    QVERIFY(shelltest::openDocumentWindows().isEmpty());
}

// Main is the real application class, so these tests drive the shell itself.
CORVANE_SHELL_TEST_MAIN(Main, RecentTest)

#include "recent_qtest.moc"
#include "app/prefs/main_settings.h"
