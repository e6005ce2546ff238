// Start-up of the application object: the order of the opening steps, what
// each leaves behind, the first document window, and a failing step.

#include "shell_test_support.h"

#include "app/gui/menu.h"
#include "app/prefs/main_settings.h"
#include "app/prefs/review_store.h"
#include "app/gui/progress_window.h"

#include "prefs_window/dlg_prefs.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

#include <unistd.h>

namespace {

// What the application looked like when a step was about to run.
struct StepView {
    // Name the observer was called with; the lookup in the first test matches on it, and an
    // unknown name gets back a default StepView of false, empty and zero fields.
    QString step;
    bool startingUp = false;
    QString errorLogFolder;
    QString dnsServer1;
    // Window_Number at that moment: the first test expects 0 just before the Window_Number step
    // and -1 just before the next one.
    qint64 windowNumber = 0;
    qsizetype tldEntries = 0;
    int documentWindows = 0;
};

// app() casts App() to this type without a check, so the application object under test must be a
// RecordingMain for trace and the override to be reached.
class RecordingMain : public Main {
public:
    using Main::Main;
    // One list shared by the start-up observer, which appends step names, and newDocumentWindow,
    // which appends its marker, so the order of steps and windows can be read from a single list.
    QStringList trace;

protected:
    // Appends the marker before calling the base, then casts the base's result back to Dlg_Main;
    // the launch-with-documents test counts these markers to see one window per file.
    Dlg_Main *newDocumentWindow() override
    {
        trace.append(QStringLiteral("document window"));
        return static_cast<Dlg_Main *>(Main::newDocumentWindow());
    }
};

RecordingMain *app()
{
    return static_cast<RecordingMain *>(App());
}

} // namespace

// QtTest runs the private slots in declaration order against one application object, so later
// tests rely on what the first Launch left (settings loaded, one untitled window) and call
// closeAllDocuments where they need no windows.
class StartupTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void launchRunsTheOpeningStepsInOrderThenTheFirstDocument();
    void openingLeavesTheSettingsAndMenusReady();
    void failingStepEndsOpeningButTheApplicationGoesOn();
    void launchWithDocumentsOpensThemAndNoUntitledWindow();
    void legacyMoveShowsItsProgress();
    void anUnreadablePreferencesFileIsToldOnceAndLeftAsItIs_data();
    void anUnreadablePreferencesFileIsToldOnceAndLeftAsItIs();

private:
    // Snapshots taken by the first test's observer, one per step, in call order.
    QList<StepView> m_views;
};

void StartupTest::launchRunsTheOpeningStepsInOrderThenTheFirstDocument()
{
    // Before Launch, OpenedDoc holds a single null entry; after the window numbered 1 opens, the
    // second test finds two entries.
    QCOMPARE(App()->Startingup, false);
    QCOMPARE(App()->OpenedDoc.size(), 1);
    QVERIFY(App()->OpenedDoc.at(0).isNull());

    // The observer runs as each step is about to start, so each snapshot shows only what the
    // earlier steps set.
    app()->setStartupObserver([this](const QString &step) {
        app()->trace.append(step);
        m_views.append({step, App()->Startingup, AppSettings()->Folder_ErrorLogs, AppSettings()->Prefs_DNSServer_1,
                        App()->Window_Number, App()->TLDTypeList.size(),
                        int(shelltest::openDocumentWindows().size())});
    });
    // With no files given, start-up ends by making one untitled document window.
    App()->Launch({});

    // Comparing the whole list pins the order, shows that no step runs twice and places the window
    // after the last step.
    const QStringList expected = {
        QStringLiteral("Startingup"),          QStringLiteral("isSandBoxed"),
        QStringLiteral("Prefs_LookupType"),    QStringLiteral("Prefs_AppVersion"),
        QStringLiteral("Prefs_DNSServer"),     QStringLiteral("Prefs_CreateFolders"),
        QStringLiteral("Prefs_CopyOldFiles"),  QStringLiteral("Interface_InitIcons"),
        QStringLiteral("Window_Number"),       QStringLiteral("AppleAboutMenu"),
        QStringLiteral("HelpAppMenu"),         QStringLiteral("HelpHomePageMenu"),
        QStringLiteral("Prefs_Load"),          QStringLiteral("Document_GetTLDList"),
        QStringLiteral("LaunchCount"),         QStringLiteral("Prefs_HostName"),
        QStringLiteral("document window"),
    };
    QCOMPARE(app()->trace, expected);

    // Each step found what the earlier ones had set, and nothing of the later ones.
    const auto view = [this](const char *step) {
        // Returns the first snapshot with that name; a missing step would give a default view that
        // passes the false and empty checks below, which is why the full trace is compared first.
        for (const StepView &v : std::as_const(m_views)) {
            if (v.step == QLatin1String(step))
                return v;
        }
        return StepView{};
    };
    // Startingup is false just before its own step and true before the next, so that step raises
    // the flag.
    QVERIFY(view("Startingup").startingUp == false);
    QVERIFY(view("isSandBoxed").startingUp);
    // The DNS server is already filled by the earlier Prefs_DNSServer step, while the error-log
    // folder is only set once Prefs_CreateFolders has run.
    QVERIFY(view("Prefs_CreateFolders").errorLogFolder.isEmpty());
    QCOMPARE(view("Prefs_CreateFolders").dnsServer1, QStringLiteral("9.9.9.9"));
    QVERIFY(!view("Prefs_CopyOldFiles").errorLogFolder.isEmpty());
    QCOMPARE(view("Window_Number").windowNumber, 0);
    QCOMPARE(view("AppleAboutMenu").windowNumber, -1);
    // The TLD list is empty going into Document_GetTLDList and filled by the time LaunchCount
    // runs.
    QCOMPARE(view("Document_GetTLDList").tldEntries, 0);
    QVERIFY(view("LaunchCount").tldEntries > 0);
    // Even at the last step no document window exists yet.
    QCOMPARE(view("Prefs_HostName").documentWindows, 0);
}

void StartupTest::openingLeavesTheSettingsAndMenusReady()
{
    Main *main = App();
    QCOMPARE(main->isSandBoxed, false);
    QCOMPARE(requireSettings().Prefs_InternalLookupAvailable, true);
    QCOMPARE(requireSettings().Prefs_AppVersion, QStringLiteral("3.8.7-US (59)"));
    QCOMPARE(requireSettings().Prefs_DNSServer_1, QStringLiteral("9.9.9.9"));
    QCOMPARE(requireSettings().Prefs_DNSServer_2, QStringLiteral("1.1.1.1"));
    QCOMPARE(requireSettings().Prefs_DNSServer_Default, QStringLiteral("9.9.9.9"));
    QCOMPARE(requireSettings().Prefs_HostName, QStringLiteral("[127.0.0.1]"));
    // One Launch so far in this process; the failing-step test checks that a broken launch leaves
    // this count unchanged.
    QCOMPARE(moReview::LaunchCount, 1);
    QVERIFY(!main->Prefs_AppIcon.isNull());
    QCOMPARE(main->TLDTypeList.value(QStringLiteral("FR")).isEmpty(), false);
    QVERIFY(QFileInfo(requireSettings().Folder_ErrorLogs).isDir());
    // The folder is made on disk and the error log writes into it.
    QCOMPARE(errorLogFolder(), requireSettings().Folder_ErrorLogs);
    QVERIFY(QFileInfo::exists(requireSettings().Prefs_FilePath()));

    // One untitled window, shown, registered at 1; start-up is over.
    const QList<Dlg_Main *> windows = shelltest::openDocumentWindows();
    QCOMPARE(windows.size(), 1);
    Dlg_Main *window = windows.first();
    QCOMPARE(window->windowTitle(), QStringLiteral("untitled"));
    QVERIFY(window->isVisible());
    QCOMPARE(window->DocumentNumber, 1);
    // OpenedDoc grows from one entry to two, and Window_Number, -1 during start-up, is 0 with the
    // window open.
    QCOMPARE(main->OpenedDoc.size(), 2);
    QCOMPARE(main->Window_Number, 0);
    QCOMPARE(main->MainWindowCount, 1);
    QCOMPARE(main->Startingup, false);
    QCOMPARE(main->VerifyDlg.data(), window);

    // The three captions with their placeholder filled, in the window's bar.
    Menu *bar = Menu::ofWindow(window);
    QVERIFY(bar);
    QCOMPARE(bar->item(QStringLiteral("AppleAboutMenu"))->text(), QStringLiteral("About Corvane..."));
    QCOMPARE(bar->item(QStringLiteral("HelpAppMenu"))->text(), QStringLiteral("Corvane Help"));
    QCOMPARE(bar->item(QStringLiteral("HelpHomePageMenu"))->text(), QStringLiteral("Orvenal Home Page"));
    // ... and in every bar made later.
    Menu later;
    QCOMPARE(later.item(QStringLiteral("AppleAboutMenu"))->text(), QStringLiteral("About Corvane..."));
    // Nothing has reached the error log so far.
    QVERIFY(shelltest::errorLogLines().isEmpty());
}

void StartupTest::failingStepEndsOpeningButTheApplicationGoesOn()
{
    // No windows before launching, so the one window counted at the end comes from this launch.
    shelltest::closeAllDocuments();
    // Empties what the first launch filled, so any step after the failure would show if it ran.
    AppSettings()->Prefs_HostName.clear();
    App()->TLDTypeList = TldTypeList();
    // Kept to show that the LaunchCount step never ran.
    const qint64 launches = moReview::LaunchCount;
    QStringList ran;
    // The throw comes as Document_GetTLDList is about to run, so the list stays empty and
    // LaunchCount and Prefs_HostName never run; ran ends with that step.
    app()->setStartupObserver([&ran](const QString &step) {
        ran.append(step);
        if (step == u"Document_GetTLDList")
            throw RuntimeException(QStringLiteral("the list broke"), 42);
    });
    // Launch does not pass the exception on: it is logged once and the document window is still
    // made.
    App()->Launch({});

    QCOMPARE(ran.last(), QStringLiteral("Document_GetTLDList"));
    QVERIFY(App()->TLDTypeList.isEmpty());
    QCOMPARE(moReview::LaunchCount, launches);
    QVERIFY(AppSettings()->Prefs_HostName.isEmpty());
    const QStringList lines = shelltest::errorLogLines();
    QCOMPARE(lines.size(), 1);
    // The number in the line is the exception's second argument, 42.
    QVERIFY2(lines.first().endsWith(QStringLiteral(" [Main] UnhandledException (event) - Error #42 - the list broke")),
             qPrintable(lines.first()));
    // The document event still ran.
    QCOMPARE(shelltest::openDocumentWindows().size(), 1);

    // A standard exception is logged with number 0 and its text.
    QVERIFY(App()->Event_UnhandledException(std::make_exception_ptr(std::runtime_error("early failure"))));
    // A standard exception carries no number, so 0 is logged with its what() text; the handler
    // returned true.
    QVERIFY(shelltest::errorLogLines().last().endsWith(QStringLiteral("Error #0 - early failure")));
    // Removes the throwing observer so later launches run every step.
    app()->setStartupObserver({});
}

void StartupTest::launchWithDocumentsOpensThemAndNoUntitledWindow()
{
    // Starts from no windows so the count of two covers only these files.
    shelltest::closeAllDocuments();
    const QString folder = shelltest::documentsFolder(QStringLiteral("launch"));
    const QString first = shelltest::writeFile(folder + QStringLiteral("/First.cvq"));
    const QString second = shelltest::writeFile(folder + QStringLiteral("/Second.cvq"));
    // With the observer cleared, only newDocumentWindow adds to trace, so the count below is one
    // marker per window made.
    app()->trace.clear();
    App()->Launch({first, second});

    const QList<Dlg_Main *> windows = shelltest::openDocumentWindows();
    QCOMPARE(windows.size(), 2);
    QCOMPARE(windows.at(0)->VerifyDocumentFile, first);
    // Titles are the files' names without the extension.
    QCOMPARE(windows.at(0)->windowTitle(), QStringLiteral("First"));
    QCOMPARE(windows.at(1)->windowTitle(), QStringLiteral("Second"));
    QVERIFY(windows.at(0)->isVisible() && windows.at(1)->isVisible());
    QCOMPARE(app()->trace.count(QStringLiteral("document window")), 2);
    QCOMPARE(App()->RecentMenuItem.size(), 2);
    // Second, opened last, heads the recent list.
    QCOMPARE(App()->RecentMenuItem.first().Text, QStringLiteral("Second"));
}

void StartupTest::legacyMoveShowsItsProgress()
{
    // The application object is used through its MainSettings base.
    MainSettings &store = *App();
    // Step 1 of 3 shows the progress window with the bar's maximum at the total and its value at
    // the step.
    store.legacyMoveProgress(1, 3);
    QPointer<Dlg_Progress> progress = Dlg_Progress::instance();
    QVERIFY(progress->isVisible());
    QCOMPARE(progress->ST_Status()->text(), QStringLiteral("Updating Preferences..."));
    QCOMPARE(progress->ProgressBar1()->MaximumValue(), 3);
    QCOMPARE(progress->ProgressBar1()->Value(), 1.0);
    store.legacyMoveProgress(3, 3);
    // A later step reuses the same window rather than opening another.
    QCOMPARE(Dlg_Progress::instance(), progress.data());
    QCOMPARE(progress->ProgressBar1()->Value(), 3.0);
    store.legacyMoveDone();
    // Deferred deletes are flushed so a deleteLater takes effect; the check then accepts a deleted
    // window (null QPointer) or a hidden one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!progress || !progress->isVisible());
}

void StartupTest::anUnreadablePreferencesFileIsToldOnceAndLeftAsItIs_data()
{
    QTest::addColumn<QString>("kind");
    // A folder or a link to nothing stops every reader, root as well.
    QTest::newRow("a folder at the file's path") << "folder";
    QTest::newRow("a link to a file that is gone") << "link";
    QTest::newRow("a file without read permission") << "unreadable";
}

// The program starts on its defaults and says so once; whatever this session
// then saves, the user's file (or whatever bears its name) stays as it was.
void StartupTest::anUnreadablePreferencesFileIsToldOnceAndLeftAsItIs()
{
    QFETCH(QString, kind);
    if (kind == u"unreadable" && ::geteuid() == 0)
        QSKIP("root reads files whatever their permissions");
    shelltest::closeAllDocuments();
    // Recreates the program's folders, then clears whatever is at the preferences path, folder or
    // file, so each row builds its case from nothing there.
    App()->Prefs_CreateFolders();
    const QString path = requireSettings().Prefs_FilePath();
    QDir(path).removeRecursively();
    QFile::remove(path);
    // Read, this content would set Prefs_MaxConnections to 3; finding 10 after launch shows the
    // defaults are in use.
    const QByteArray userPrefs = "FileVersion=\t4\nMaxConnections=\t3\n";
    const QString inside = path + QStringLiteral("/kept.txt");
    // Never created, so the link made to it points at nothing.
    const QString target = QDir::home().filePath(QStringLiteral("gone-prefs"));
    if (kind == u"folder") {
        QVERIFY(QDir().mkpath(path));
        shelltest::writeFile(inside, userPrefs);
    } else if (kind == u"link") {
        QVERIFY(QFile::link(target, path));
    } else {
        shelltest::writeFile(path, userPrefs);
        // Write permission only: the file exists but cannot be opened for reading.
        QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
    }
    // Folder: still a folder holding only the one file with its bytes; link: same target, still
    // missing; file: read permission is granted just to compare the bytes, then taken away again
    // so the file is as the row set it.
    const auto leftAsItWas = [&] {
        if (kind == u"folder") {
            QFile kept(inside);
            return QFileInfo(path).isDir() && QDir(path).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size() == 1
                   && kept.open(QIODevice::ReadOnly) && kept.readAll() == userPrefs;
        }
        if (kind == u"link")
            return QFileInfo(path).symLinkTarget() == target && !QFileInfo::exists(target);
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QFile file(path);
        const bool same = file.open(QIODevice::ReadOnly) && file.readAll() == userPrefs;
        QFile::setPermissions(path, QFileDevice::WriteOwner);
        return same;
    };
    // A count rather than a yes or no, so a second alert raised by a later save would show up as
    // 2.
    const auto toldNotRead = [] {
        return int(std::count_if(shelltest::alerts().cbegin(), shelltest::alerts().cend(),
                             [](const reDevuvod::AlertRequest &alert) {
                                 return alert.message == GenericErrors::kError_PrefsNotRead();
                             }));
    };
    // Cleared so only this launch's alerts are counted.
    shelltest::alerts().clear();
    App()->Launch({});

    QCOMPARE(toldNotRead(), 1);
    const reDevuvod::AlertRequest told = *std::find_if(
        shelltest::alerts().cbegin(), shelltest::alerts().cend(),
        [](const reDevuvod::AlertRequest &alert) { return alert.message == GenericErrors::kError_PrefsNotRead(); });
    // The alert's explanation names the unread path.
    QVERIFY2(told.explanation.contains(path), qPrintable(told.explanation));
    QCOMPARE(requireSettings().Prefs_MaxConnections, 10);

    // A session that saves: the preferences window's OK, a document opened,
    // the store's own save.
    QPointer<Dlg_Prefs> prefs = Dlg_Prefs::implicitInstance();
    prefs->show();
    QVERIFY(QTest::qWaitForWindowExposed(prefs));
    // The change is made through the window's own control and confirmed with OK, which closes and
    // deletes the window.
    prefs->Popup_Connections()->setCurrentIndex(4); // "5"
    QTest::mouseClick(prefs->PB_Ok(), Qt::LeftButton);
    QTRY_VERIFY(!prefs);
    const QString document = shelltest::writeFile(shelltest::documentsFolder(QStringLiteral("unread-prefs"))
                                                  + QStringLiteral("/Kept.cvq"));
    // Opening a document is another path that saves preferences.
    App()->Document_Create(document, false);
    // The store's own save reports failure rather than writing at the path.
    QVERIFY(!requireSettings().Prefs_Save());

    // The change is in force for this session, the user was told once, and
    // nothing was written where the file is.
    QCOMPARE(requireSettings().Prefs_MaxConnections, 5);
    QCOMPARE(toldNotRead(), 1);
    QVERIFY(leftAsItWas());

    shelltest::closeAllDocuments();
    // QFile::remove deletes the link itself, not its missing target.
    if (kind == u"folder")
        QVERIFY(QDir(path).removeRecursively());
    else
        QVERIFY(QFile::remove(path));
}

CORVANE_SHELL_TEST_MAIN(RecordingMain, StartupTest)

#include "startup_qtest.moc"
