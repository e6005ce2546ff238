// Document windows: creation, numbering of untitled windows, the table of
// open windows, one window per file, placement and closing.

#include "shell_test_support.h"

#include "app/gui/menu.h"
#include "app/prefs/main_settings.h"
#include "app/gui/progress_window.h"

namespace {

// Document windows whose reading of the document can be made to ask for
// another document, as a second open request would arrive while a document
// is being read (reading lets the event loop run).
class ReadingWindow : public Dlg_Main {
public:
    std::function<void()> whileReading;

    // Runs and clears the pending request before the real reading, so a second Document_Create
    // arrives while the first is still inside Document_Open.
    bool Document_Open() override
    {
        if (auto request = std::exchange(whileReading, {}))
            request();
        return Dlg_Main::Document_Open();
    }
};

// Makes the application build ReadingWindow document windows, so a test can hook the reading of
// the next window it opens.
class TestMain : public Main {
public:
    using Main::Main;
    // Runs once, for the next window made.
    std::function<void(ReadingWindow *)> onNewWindow;

protected:
    // std::exchange empties onNewWindow before the hook runs, so each hook applies to a single
    // window.
    Dlg_Main *newDocumentWindow() override
    {
        auto *window = new ReadingWindow;
        if (auto hook = std::exchange(onNewWindow, {}))
            hook(window);
        return window;
    }
};

// The static_cast holds only because the application object is built as TestMain, which is the
// class named to the test main macro below.
TestMain *app()
{
    return static_cast<TestMain *>(App());
}

// One screen of 1280 x 1025 whose usable area starts below a 25-high panel.
QList<reDevuvod::ScreenArea> panelScreen(int availableHeight = 1000)
{
    // The default gives a full area of 1280 x 1025 and a usable area of 1280 x 1000 starting at
    // (0, 25).
    return {{QRect(0, 0, 1280, availableHeight + 25), QRect(0, 25, 1280, availableHeight)}};
}

// Document_Create leaves the new window in VerifyDlg, which the tests take as the newest window.
Dlg_Main *newDocument()
{
    App()->Document_Create(QString(), true);
    return App()->VerifyDlg.data();
}

} // namespace

// The slots run in declaration order against one application, so each test inherits the windows,
// counters and settings left by earlier ones; several begin by closing all documents for that
// reason.
class DocumentsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void untitledWindowsAreNumberedByTheWindowCounter();
    void openedDocumentTakesItsFileNameAsTitle();
    void windowNumbersAreNeverReused();
    void closingStoresTheBoundsAndEmptiesTheSlot();
    void sameFileOpensOnlyOneWindow();
    void sameFileRequestedWhileReadingOpensOneWindow();
    void missingFileIsReportedWithoutAWindow();
    void openingWithoutFileCreatesNothing();
    void firstWindowStartsAtTheUsableCorner();
    void newWindowsCascadeFromTheLastOne();
    void offScreenPositionKeepsTheDefaultPlace();
    void windowMenuListsTheOpenDocuments();
    void showDialogCentresOnTheDocumentWindow();
};

void DocumentsTest::initTestCase()
{
    // The provider is set before Launch so the start-up window is placed on the 1280 x 1000 usable
    // area, which every test keeps unless it swaps the provider.
    App()->setScreenAreasProvider([] { return panelScreen(); });
    App()->Launch({});
    QCOMPARE(shelltest::openDocumentWindows().size(), 1);
}

void DocumentsTest::untitledWindowsAreNumberedByTheWindowCounter()
{
    // The first window after start-up (counter 0) keeps the plain title;
    // every later one advances the counter, and new ones show it.
    Dlg_Main *first = shelltest::openDocumentWindows().first();
    QCOMPARE(first->windowTitle(), QStringLiteral("untitled"));
    Dlg_Main *second = newDocument();
    QCOMPARE(second->windowTitle(), QStringLiteral("untitled 1"));
    // Closing the second window does not give its number back, so the third is numbered 2.
    second->close();
    Dlg_Main *third = newDocument();
    QCOMPARE(third->windowTitle(), QStringLiteral("untitled 2"));
    QCOMPARE(App()->Window_Number, 2);
    QVERIFY(third->isVisible());
    // The minimum is 620 wide and 700 of content plus chromeHeight().
    QCOMPARE(third->minimumSize(), QSize(620, 700 + third->chromeHeight()));
}

void DocumentsTest::openedDocumentTakesItsFileNameAsTitle()
{
    const QString folder = shelltest::documentsFolder(QStringLiteral("titles"));
    const QString mailing = shelltest::writeFile(folder + QStringLiteral("/Mailing.cvq"));
    // The counter is read here because earlier tests have already advanced it.
    const qint64 counter = App()->Window_Number;
    App()->Document_Create(mailing, false);
    QCOMPARE(App()->VerifyDlg->windowTitle(), QStringLiteral("Mailing"));
    QCOMPARE(App()->VerifyDlg->VerifyDocumentFile, mailing);
    // Opening a file advances the counter too, even though its title is the file name without the
    // extension.
    QCOMPARE(App()->Window_Number, counter + 1);
    // Numbers skip the opened document: the next new window shows the counter.
    QCOMPARE(newDocument()->windowTitle(), QStringLiteral("untitled %1").arg(counter + 2));

    // A file named just ".cvq" has an empty name, so it is numbered too.
    const QString bare = shelltest::writeFile(folder + QStringLiteral("/.cvq"));
    // The empty base name falls back to untitled numbering, at counter + 3 after the extra new
    // window above.
    App()->Document_Create(bare, false);
    QCOMPARE(App()->VerifyDlg->windowTitle(), QStringLiteral("untitled %1").arg(counter + 3));
}

void DocumentsTest::windowNumbersAreNeverReused()
{
    shelltest::closeAllDocuments();
    // OpenedDoc keeps the now-empty slots of closed windows, so new windows are numbered from its
    // size rather than from 0.
    const qsizetype slots = App()->OpenedDoc.size();
    QCOMPARE(App()->MainWindowCount, 0);
    Dlg_Main *a = newDocument();
    Dlg_Main *b = newDocument();
    QCOMPARE(a->DocumentNumber, slots);
    QCOMPARE(b->DocumentNumber, slots + 1);
    // DocumentNumber indexes OpenedDoc, whose slot holds the window while it is open.
    QCOMPARE(App()->OpenedDoc.at(a->DocumentNumber).data(), a);
    a->close();
    // Closing empties the slot but does not shrink the table, so c takes slots + 2 instead of
    // reusing a's slot.
    QCOMPARE(App()->OpenedDoc.size(), slots + 2);
    QVERIFY(App()->OpenedDoc.at(slots).isNull());
    Dlg_Main *c = newDocument();
    QCOMPARE(c->DocumentNumber, slots + 2);
    QVERIFY(App()->OpenedDoc.at(0).isNull());
    // MainWindowCount counts only the open windows, b and c.
    QCOMPARE(App()->MainWindowCount, 2);
}

void DocumentsTest::closingStoresTheBoundsAndEmptiesTheSlot()
{
    Dlg_Main *window = newDocument();
    window->move(140, 160);
    window->setContentSize(QSize(650, 720));
    const qint64 number = window->DocumentNumber;
    const qint64 count = App()->MainWindowCount;
    // Deleting the preferences file first means finding it afterwards shows that closing wrote it.
    QFile::remove(AppSettings()->Prefs_FilePath());
    window->close();
    QCOMPARE(App()->MainWindowCount, count - 1);
    // Left and top come from the frame position, while width and height come from the content
    // size.
    QCOMPARE(AppSettings()->Prefs_Window_Left, 140);
    QCOMPARE(AppSettings()->Prefs_Window_Top, 160);
    QCOMPARE(AppSettings()->Prefs_Window_Width, 650);
    QCOMPARE(AppSettings()->Prefs_Window_Height, 720);
    QVERIFY(App()->VerifyDlg.isNull());
    QVERIFY(App()->OpenedDoc.at(number).isNull());
    // The preferences were saved on closing.
    QFile prefs(AppSettings()->Prefs_FilePath());
    QVERIFY(prefs.open(QIODevice::ReadOnly));
    QVERIFY(prefs.readAll().contains("WindowLeft=\t140"));
}

void DocumentsTest::sameFileOpensOnlyOneWindow()
{
    const QString folder = shelltest::documentsFolder(QStringLiteral("twice"));
    const QString file = shelltest::writeFile(folder + QStringLiteral("/List.cvq"));
    // QFile::link makes a symbolic link, giving the same file a second path.
    QFile::link(file, folder + QStringLiteral("/Link.cvq"));
    App()->Document_Create(file, false);
    Dlg_Main *window = App()->VerifyDlg.data();
    const int windows = shelltest::openDocumentWindows().size();
    const qint64 counter = App()->Window_Number;
    const int recent = App()->RecentMenuItem.size();

    // The same file, also under another spelling of its path or a link.
    for (const QString &again : {file, folder + QStringLiteral("/sub/../List.cvq"), folder + QStringLiteral("/Link.cvq")}) {
        // Each spelling resolves to the file already open, so no window is added.
        App()->Document_Create(again, false);
        QCOMPARE(shelltest::openDocumentWindows().size(), windows);
    }
    QCOMPARE(App()->VerifyDlg.data(), window);
    // A repeated open leaves both the window counter and the Open Recent list unchanged.
    QCOMPARE(App()->Window_Number, counter);
    QCOMPARE(App()->RecentMenuItem.size(), recent);

    // Letter case makes another file on Linux.
    const QString other = shelltest::writeFile(folder + QStringLiteral("/list.cvq"));
    App()->Document_Create(other, false);
    QCOMPARE(shelltest::openDocumentWindows().size(), windows + 1);
}

void DocumentsTest::sameFileRequestedWhileReadingOpensOneWindow()
{
    const QString file = shelltest::writeFile(shelltest::documentsFolder(QStringLiteral("reentrant"))
                                              + QStringLiteral("/Busy.cvq"));
    const int windows = shelltest::openDocumentWindows().size();
    // The hook arms only the next window made, which is the one for file; that window's reading
    // then asks for file again.
    app()->onNewWindow = [file](ReadingWindow *window) {
        window->whileReading = [file] { App()->Document_Create(file, false); };
    };
    // The nested request for the same file runs inside this window's Document_Open, and the checks
    // below expect it to add no second window.
    App()->Document_Create(file, false);
    QCOMPARE(shelltest::openDocumentWindows().size(), windows + 1);
    int holding = 0;
    for (Dlg_Main *window : shelltest::openDocumentWindows())
        holding += window->VerifyDocumentFile == file ? 1 : 0;
    QCOMPARE(holding, 1);
}

void DocumentsTest::missingFileIsReportedWithoutAWindow()
{
    const QString missing = QDir::home().filePath(QStringLiteral("nowhere/Gone.cvq"));
    const QString notADocument =
        shelltest::writeFile(shelltest::documentsFolder(QStringLiteral("plain")) + QStringLiteral("/list.txt"),
                             QByteArrayLiteral("ann@example.com\nbob@example.org\n"));
    // The two cases are a path under a folder that does not exist and an existing text file that
    // is not a document; each must give one stop alert and no window.
    for (const QString &file : {missing, notADocument}) {
        const int recent = App()->RecentMenuItem.size();
        const qsizetype slots = App()->OpenedDoc.size();
        const qint64 windows = App()->MainWindowCount;
        // alerts() collects alert requests rather than showing them, and clearing it lets the
        // check count only this call's alert.
        shelltest::alerts().clear();
        App()->Document_Create(file, false);
        QCOMPARE(shelltest::alerts().size(), 1);
        const reDevuvod::AlertRequest alert = shelltest::alerts().first();
        QCOMPARE(alert.icon, int(reDevuvod::kAlertStop));
        QCOMPARE(alert.title, QStringLiteral("Error"));
        QCOMPARE(alert.message, QStringLiteral("An unexpected error has occurred."));
        QCOMPARE(alert.explanation, file == missing ? QStringLiteral("Selected file cannot be found.")
                                                    : QStringLiteral("This file is not a Corvane document."));
        QCOMPARE(alert.actionCaption, QStringLiteral("OK"));
        // No window: its slot is empty, nothing is left hidden, Open Recent unchanged.
        QCOMPARE(App()->OpenedDoc.size(), slots + 1);
        QVERIFY(App()->OpenedDoc.last().isNull());
        QCOMPARE(App()->MainWindowCount, windows);
        QCOMPARE(App()->RecentMenuItem.size(), recent);
        // Deferred deletes are flushed first so a window scheduled for deletion no longer appears
        // among the top-level widgets.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (QWidget *top : QApplication::topLevelWidgets()) {
            // Any document window left must be visible, and no progress window may still be
            // showing.
            QVERIFY(!qobject_cast<Dlg_Main *>(top) || top->isVisible());
            QVERIFY(!qobject_cast<Dlg_Progress *>(top) || !top->isVisible());
        }
    }
}

void DocumentsTest::openingWithoutFileCreatesNothing()
{
    const qsizetype slots = App()->OpenedDoc.size();
    const qint64 counter = App()->Window_Number;
    // An empty path with false as the second argument adds no slot and leaves the counter
    // unchanged.
    App()->Document_Create(QString(), false);
    QCOMPARE(App()->OpenedDoc.size(), slots);
    QCOMPARE(App()->Window_Number, counter);
}

void DocumentsTest::firstWindowStartsAtTheUsableCorner()
{
    shelltest::closeAllDocuments();
    // The first window at start-up: (2, 2) raised to the usable top, 700 wide
    // and 1000 / 1.2 high (its content, below the menu bar and toolbar).
    AppSettings()->Prefs_Window_Left = 400;
    AppSettings()->Prefs_Window_Top = 300;
    // With Startingup set, the stored left and top of 400 and 300 are ignored; creating the window
    // clears the flag.
    App()->Startingup = true;
    Dlg_Main *window = newDocument();
    // x stays at 2 and y is raised from 2 to 25, the top of the usable area.
    QCOMPARE(window->pos(), QPoint(2, 25));
    // 1000 / 1.2 is 833.33, truncated to 833.
    const int content = 833;
    QCOMPARE(window->contentSize(), QSize(700, content));
    QCOMPARE(App()->Startingup, false);
    // The chosen bounds are written back to the preferences.
    QCOMPARE(AppSettings()->Prefs_Window_Left, 2);
    QCOMPARE(AppSettings()->Prefs_Window_Top, 25);
    QCOMPARE(AppSettings()->Prefs_Window_Width, 700);
    QCOMPARE(AppSettings()->Prefs_Window_Height, content);
}

void DocumentsTest::newWindowsCascadeFromTheLastOne()
{
    Dlg_Main *second = newDocument();
    // Each new window sits 25 right and 25 down from the last: (2, 25), then (27, 50), then (52,
    // 75).
    QCOMPARE(second->pos(), QPoint(27, 50));
    Dlg_Main *third = newDocument();
    QCOMPARE(third->pos(), QPoint(52, 75));

    // The only document window starts from the corner again.
    shelltest::closeAllDocuments();
    QCOMPARE(newDocument()->pos(), QPoint(2, 25));

    // The main screen's available height picks the row of the size table,
    // at the table's own thresholds; a small screen gives the minimum size.
    const struct {
        // The usable height of the main screen.
        int available;
        // The expected content height for that screen.
        int height;
    } kScreens[] = {{1575, 875}, {1500, 833}, {1499, 937}, {1300, 813}, {1250, 893},
                    {850, 708},  {849, 841},  {800, 792}};
    for (const auto &screen : kScreens) {
        // The lambda refers to the current row; the provider is replaced again before the test
        // ends, while kScreens is still in scope.
        App()->setScreenAreasProvider([&] { return panelScreen(screen.available); });
        QCOMPARE(newDocument()->contentSize(), QSize(700, screen.height));
    }
    App()->setScreenAreasProvider([] { return panelScreen(500); });
    // A 500-high screen gives the minimum content size, 620 x 700.
    QCOMPARE(newDocument()->contentSize(), QSize(620, 700));
    // Restores the default screen for the tests that follow.
    App()->setScreenAreasProvider([] { return panelScreen(); });
}

void DocumentsTest::offScreenPositionKeepsTheDefaultPlace()
{
    newDocument();
    // The stored place, 5000 and 4000, lies off the 1280-wide screen, so the window keeps its
    // default place, and that place is written back to the preferences.
    AppSettings()->Prefs_Window_Left = 5000;
    AppSettings()->Prefs_Window_Top = 4000;
    Dlg_Main *window = newDocument();
    const QPoint defaultPlace = window->pos();
    QVERIFY(defaultPlace.x() < 1280);
    QCOMPARE(AppSettings()->Prefs_Window_Left, defaultPlace.x());
    QCOMPARE(AppSettings()->Prefs_Window_Top, defaultPlace.y());
}

void DocumentsTest::windowMenuListsTheOpenDocuments()
{
    shelltest::closeAllDocuments();
    Dlg_Main *a = newDocument();
    Dlg_Main *b = newDocument();
    // The Window menu comes from b's own menu bar and stays empty until Interface_ListWindows
    // fills it.
    Menu *bar = Menu::ofWindow(b);
    QMenu *windowMenu = bar->menuNamed(QStringLiteral("WindowMenu"));
    QVERIFY(windowMenu->actions().isEmpty());
    App()->Interface_ListWindows(windowMenu);
    const QList<QAction *> entries = windowMenu->actions();
    // There is one entry per open document, a's first, and only b's entry, the window whose menu
    // this is, is checked.
    QCOMPARE(entries.size(), 2);
    QCOMPARE(entries.at(0)->text(), a->windowTitle());
    QVERIFY(!entries.at(0)->isChecked());
    QVERIFY(entries.at(1)->isChecked());
}

void DocumentsTest::showDialogCentresOnTheDocumentWindow()
{
    Dlg_Main *window = newDocument();
    window->move(300, 100);
    window->setMinimumSize(0, 0); // an odd total height shows the truncation
    // A frame of 700 x 701 at (300, 100) has its integer centre at (650, 450), so the 200 x 200
    // dialog lands at (550, 350).
    window->resize(700, 701);
    QWidget dialog;
    dialog.resize(200, 200);
    App()->ShowDialog(&dialog, window, false);
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.pos(), QPoint(550, 350));

    // Without a dialog the failure is logged and the call returns.
    const int before = shelltest::errorLogLines().size();
    // A null dialog is caught as Nil Object and written as one error-log line under [Main]
    // ShowDialog (method), and the call returns normally.
    App()->ShowDialog(nullptr, window, false);
    QCOMPARE(shelltest::errorLogLines().size(), before + 1);
    QVERIFY(shelltest::errorLogLines().last().endsWith(
        QStringLiteral(" [Main] ShowDialog (method) - Nil Object Exception")));
}

CORVANE_SHELL_TEST_MAIN(TestMain, DocumentsTest)

#include "documents_qtest.moc"
