// The document file in real document windows with the application object:
// round trips through Save and opening (every cell, tag and log line, the
// counters, the mode and the known addresses), Save and Save As with their
// dialogs, titles, alerts and tags, failed saves that leave the previous
// document whole, the closing question (and the name its Save proposes for
// a window named after an address list) and quitting, and the refusals
// while a run or a save is under way.

#include "app/shell_test_support.h"
#include "docfile/docfile_test_support.h"
#include "document/run_test_support.h"

#include "model/document_format.h"
#include "docfile/document_open.h"
#include "docfile/file_dialogs.h"
#include "widgets/desktop_canvas.h"
#include "widgets/list_box.h"
#include "document/toolbar_main.h"
#include "platform/file_tags.h"
#include "texts/catalogue.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QScopeGuard>
#include <QWindow>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/mount.h>
#include <sys/resource.h>

namespace {

using docfiletest::Answers;
using docfiletest::contentOf;
using docfiletest::fill;
using docfiletest::isIdle;
using docfiletest::openDocument;
using docfiletest::SaveDialog;

// A window that records the run being stopped.
class RecordingWindow : public Dlg_Main {
public:
    QStringList *events = nullptr;
    void Verify_Cancel() override
    {
        if (events)
            events->append(QStringLiteral("cancel"));
        RunControl.Status_Processing = false;
    }
};

class TestMain : public Main {
public:
    using Main::Main;

protected:
    Dlg_Main *newDocumentWindow() override { return new RecordingWindow; }
};

Dlg_Main *newDocument()
{
    App()->Document_Create(QString(), true);
    return App()->VerifyDlg.data();
}

QString documentPath(const QString &name)
{
    return shelltest::documentsFolder(QStringLiteral("docfile")) + u'/' + name;
}

// Writes beyond the given size fail (EFBIG) while the object lives.
struct FileSizeLimit {
    rlimit before{};
    explicit FileSizeLimit(rlim_t bytes)
    {
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &before);
        rlimit limited = before;
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &before); }
};

void compareDocuments(const Dlg_Main *saved, const Dlg_Main *opened)
{
    const QueueListModel &a = saved->queueList();
    const QueueListModel &b = opened->queueList();
    QCOMPARE(b.count(), a.count());
    for (qint64 row = 0; row < a.count(); ++row) {
        for (int c = 0; c < EntryCell::kCount; ++c) {
            if (a.cell(row, c) != b.cell(row, c) || a.tag(row, c) != b.tag(row, c))
                QFAIL(qPrintable(QStringLiteral("row %1 cell %2 differs").arg(row).arg(c)));
        }
        QCOMPARE(b.picture(row), entryPictureForResultCode(a.cell(row, EntryCell::kResultCode).toLongLong()));
    }
    QCOMPARE(const_cast<Dlg_Main *>(opened)->ED_Log()->toPlainText(),
             const_cast<Dlg_Main *>(saved)->ED_Log()->toPlainText());
}

} // namespace

class DocfileWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cleanup();
    void roundTrips_data();
    void roundTrips();
    void openingRestoresModeSizeAndKnownAddresses();
    void saveAskFirstThenKeepsTheFileAndItsTags();
    void saveAlertsAndTitles();
    void saveAsCancelledLeavesNoFile();
    void failedSaveKeepsThePreviousDocument();
    void closingQuestionAnswers();
    void closingQuestionsSaveOfAListProposesADocument_data();
    void closingQuestionsSaveOfAListProposesADocument();
    void quittingAsksEveryWindowAndStopsARunFirst();
    void quittingAsksAboutAWindowWithItInFront();
    void countsOfAStoppedRunSurviveTheFile();
    void rowsAStopMarkedLookTheSameOnceSavedAndOpened();
    void anAddressTwiceInADocumentCountsOnce();
    void aLongDocumentOpensABatchAtATimeWhileTheEventLoopRuns();
    void aFileThatIsNoDocumentLeavesNoRows();
    void refusalsDuringASaveAndARun();
    void everyChangeOfTheRowsMarksTheDocument_data();
    void everyChangeOfTheRowsMarksTheDocument();
    void theTitleBarShowsUnsavedChanges();
    void entriesLeftOutOnOpeningAreToldAndKeepTheDocumentChanged();
    void cancelAtTheClosingQuestionLeavesTheRunGoing();
    void aReadOnlyDocumentIsRefusedByEverySave_data();
    void aReadOnlyDocumentIsRefusedByEverySave();
    void saveReportsWhatTheFileLayerTells();
    void aDocumentCutShortIsToldAndCountsAsChanged_data();
    void aDocumentCutShortIsToldAndCountsAsChanged();
    void aSaveDuringARunWritesTheRowsBeingTestedUntested_data();
    void aSaveDuringARunWritesTheRowsBeingTestedUntested();
};

void DocfileWindowTest::cleanup()
{
    shelltest::answerAlertsSilently();
    shelltest::closeAllDocuments();
}

void DocfileWindowTest::roundTrips_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("multiLine");
    QTest::addColumn<QString>("log");
    QTest::addColumn<bool>("listMode");
    QTest::newRow("empty") << 0 << false << QString() << true;
    QTest::newRow("small") << 12 << false << QStringLiteral("[01] 12/14 10:00:00 Connected\n[01] 12/14 10:00:01 250 Ok")
                           << true;
    QTest::newRow("one row, single page") << 1 << false << QStringLiteral("x\n") << false;
    QTest::newRow("multi-line replies") << 30 << true
                                        << QStringLiteral("\nfirst line empty\n250-a\t250-b\n\nend\n") << true;
    QTest::newRow("100,000 entries") << 100000 << true << QStringLiteral("log line\n").repeated(999) << true;
}

void DocfileWindowTest::roundTrips()
{
    QFETCH(int, rows);
    QFETCH(bool, multiLine);
    QFETCH(QString, log);
    QFETCH(bool, listMode);
    Dlg_Main *window = newDocument();
    fill(window, rows, multiLine, log);
    window->PagePanel_Input()->setCurrentIndex(listMode ? 0 : 1);
    const QString path = documentPath(QStringLiteral("round %1.cvq").arg(rows));
    QFile::remove(path);
    SaveDialog dialog;
    dialog.answer = path;
    window->menuHandlers().run(QStringLiteral("FileSave"));
    QCOMPARE(dialog.shown, 1);
    QVERIFY(!window->isWindowModified());
    QVERIFY(!window->Status_Saving_Document);
    QCOMPARE(window->windowTitle(), QStringLiteral("round %1").arg(rows));
    QCOMPARE(App()->RecentMenuItem.first().Tag, path);
    if (!multiLine) // plain values: the file is exactly the plain format
        QVERIFY(!contentOf(path).contains('\x01'));

    // Opened again in a window of its own (the saved window lets go of it).
    window->VerifyDocumentFile.clear();
    Dlg_Main *opened = openDocument(path);
    QVERIFY(opened && opened != window);
    QVERIFY(opened->isVisible());
    QVERIFY(!opened->isWindowModified());
    compareDocuments(window, opened);
    QCOMPARE(opened->PagePanel_Input()->currentIndex(), listMode ? 0 : 1);
    // Each row with a result counts once.
    const qint64 good = rows / 6 * 2 + std::min(rows % 6, 2);
    QCOMPARE(opened->RunControl.Good_Count, good);
    QCOMPARE(opened->RunControl.Good_Count + opened->RunControl.Bad_Count + opened->RunControl.Error_Count, opened->RunControl.Status_Verified_Count);
    QCOMPARE(opened->Queue_ListCount, qint64(rows));
    QVERIFY(!opened->LB_Queue()->selectionModel()->hasSelection());
    // Saved again unchanged, the file is the same.
    const QByteArray first = contentOf(path);
    const QString again = documentPath(QStringLiteral("again.cvq"));
    opened->VerifyDocumentFile = again;
    opened->move(window->pos());
    opened->setContentSize(window->contentSize());
    opened->Document_Save();
    QCOMPARE(contentOf(again).mid(contentOf(again).indexOf("ListTesting")),
             first.mid(first.indexOf("ListTesting")));
}

void DocfileWindowTest::openingRestoresModeSizeAndKnownAddresses()
{
    // A crafted file: the domain and exchangers of its entry are not the
    // address's, and a second entry has no address.
    QStringList fields(docfile::kEntryFieldCount);
    fields[0] = QStringLiteral("/emailAddress");
    fields[1 + 2 * EntryCell::kAddress] = QStringLiteral("Ann@Example.com");
    fields[1 + 2 * EntryCell::kDomain] = QStringLiteral("evil.example -x");
    fields[1 + 2 * EntryCell::kExchangers] = QStringLiteral("mx.example.com,$(reboot)");
    fields[1 + 2 * EntryCell::kResultCode] = QStringLiteral("2");
    const QByteArray record = fields.join(u'\t').toUtf8();
    const QString path = shelltest::writeFile(
        documentPath(QStringLiteral("crafted.cvq")),
        "filversion\t1\nFileVersion\t2\nWindowWidth\t10\nWindowHeight\t900\nListTesting\t0\nEmailCount\t5\n"
            + record + "\n/emailAddress\t\t\t\t\tnot an address\n/log\tone\n/log\ttwo\n");
    Dlg_Main *window = openDocument(path);
    QVERIFY(window);
    QCOMPARE(window->queueList().count(), 1);
    QCOMPARE(window->queueList().cell(0, EntryCell::kDomain), QStringLiteral("Example.com"));
    QVERIFY(window->queueList().cell(0, EntryCell::kExchangers).isEmpty());
    QCOMPARE(window->RunControl.Good_Count, 1);
    QCOMPARE(window->PagePanel_Input()->currentIndex(), 1);
    QCOMPARE(window->contentSize().width(), Dlg_Main::kDesignWidth);
    QCOMPARE(window->ED_Log()->toPlainText(), QStringLiteral("one\ntwo"));
    // The loaded address is known: the same address again is a duplicate.
    QVERIFY(window->Entry_isDuplicate(QStringLiteral("ann@example.COM"), false));
    window->Entry_Add(QStringLiteral("ann@example.com"), QString(), QStringLiteral("--"), true);
    QCOMPARE(window->queueList().count(), 1);
}

void DocfileWindowTest::saveAskFirstThenKeepsTheFileAndItsTags()
{
    const QString path = documentPath(QStringLiteral("tagged.cvq"));
    QFile::remove(path);
    Dlg_Main *window = newDocument();
    fill(window, 3, false, QStringLiteral("log"));
    SaveDialog dialog;
    dialog.answer = path;
    window->menuHandlers().run(QStringLiteral("FileSave"));
    QCOMPARE(dialog.shown, 1);
    const bool tagsWork = platform::setFileTags(path, {QStringLiteral("Clients"), QStringLiteral("Q4")});
    fill(window, 2, false, QStringLiteral("more"));
    window->menuHandlers().run(QStringLiteral("FileSave"));
    QCOMPARE(dialog.shown, 1); // the file is known: no second dialog
    QVERIFY(!window->isWindowModified());
    QVERIFY(docfile::readDocument(QString::fromUtf8(contentOf(path))).entries.size() == 5);
    if (tagsWork)
        QCOMPARE(platform::fileTags(path), (QStringList{"Clients", "Q4"}));
}

void DocfileWindowTest::saveAlertsAndTitles()
{
    Answers answers;
    Dlg_Main *window = newDocument();
    // Proposed names.
    const struct {
        const char *title, *proposed;
    } names[] = {{"untitled 2", "untitled 2.cvq"}, {" two words ", "two words .cvq"}, {"   ", "untitled.cvq"},
                 {".cvq", "untitled.cvq"},          {"report.cvq.cvq", "report.cvq"}};
    for (const auto &n : names) {
        window->setWindowTitle(QString::fromLatin1(n.title));
        QCOMPARE(window->Document_DefaultFileName(), QString::fromLatin1(n.proposed));
    }
    // Untitled, dialog cancelled: the no-file error, still no file.
    SaveDialog dialog;
    window->menuHandlers().run(QStringLiteral("FileSave"));
    QCOMPARE(shelltest::alerts().size(), 1);
    QCOMPARE(shelltest::alerts().first().explanation, QStringLiteral("Error creating file!"));
    QVERIFY(window->VerifyDocumentFile.isEmpty());
    // A read-only document: the warning, nothing written, and again without a dialog.
    const QString locked = shelltest::writeFile(documentPath(QStringLiteral("locked.cvq")), "FileVersion\t2\n");
    QFile::setPermissions(locked, QFileDevice::ReadOwner);
    dialog.answer = locked;
    shelltest::alerts().clear();
    fill(window, 1, false, QString());
    window->menuHandlers().run(QStringLiteral("FileSave"));
    window->menuHandlers().run(QStringLiteral("FileSave"));
    QCOMPARE(dialog.shown, 2);
    QCOMPARE(shelltest::alerts().size(), 2);
    QCOMPARE(shelltest::alerts().first().message,
             QStringLiteral("The file can't be saved because it is locked or read only."));
    QCOMPARE(contentOf(locked), QByteArray("FileVersion\t2\n"));
    QVERIFY(window->isWindowModified());
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // A file whose name holds ".cvq" twice: the title is the part before the first.
    window->VerifyDocumentFile.clear();
    dialog.answer = documentPath(QStringLiteral("report.cvq.cvq"));
    window->menuHandlers().run(QStringLiteral("FileSave"));
    QCOMPARE(window->windowTitle(), QStringLiteral("report"));
}

void DocfileWindowTest::saveAsCancelledLeavesNoFile()
{
    Answers answers;
    Dlg_Main *window = newDocument();
    fill(window, 2, false, QString());
    SaveDialog dialog;
    dialog.answer = documentPath(QStringLiteral(" first .cvq"));
    window->menuHandlers().run(QStringLiteral("FileSaveas"));
    QCOMPARE(window->windowTitle(), QStringLiteral("first")); // trimmed
    const QByteArray firstContent = contentOf(dialog.answer);
    dialog.answer.clear();
    const QString title = window->windowTitle();
    window->menuHandlers().run(QStringLiteral("FileSaveas"));
    QVERIFY(shelltest::alerts().isEmpty());
    QVERIFY(window->VerifyDocumentFile.isEmpty());
    QCOMPARE(window->windowTitle(), title);
    // The next Save asks again, with the title-derived name.
    window->menuHandlers().run(QStringLiteral("FileSave"));
    QCOMPARE(dialog.shown, 3);
    QCOMPARE(dialog.proposed, QStringLiteral("first.cvq"));
    QCOMPARE(contentOf(documentPath(QStringLiteral(" first .cvq"))), firstContent);
}

void DocfileWindowTest::failedSaveKeepsThePreviousDocument()
{
    Answers answers;
    const QString path = documentPath(QStringLiteral("precious.cvq"));
    QFile::remove(path);
    Dlg_Main *window = newDocument();
    fill(window, 5, false, QStringLiteral("before"));
    window->VerifyDocumentFile = path;
    window->Document_Save();
    const QByteArray before = contentOf(path);
    QVERIFY(!before.isEmpty());

    fill(window, 20000, true, QStringLiteral("after"));
    shelltest::alerts().clear();
    {
        const FileSizeLimit limit(64 * 1024);
        window->Document_Save();
    }
    QCOMPARE(shelltest::alerts().size(), 1);
    QCOMPARE(shelltest::alerts().first().icon, int(reDevuvod::kAlertStop));
    QVERIFY(window->isWindowModified());
    QVERIFY(!window->Status_Saving_Document);
    QCOMPARE(contentOf(path), before);
    // Nothing half-written is left beside it.
    QCOMPARE(QDir(QFileInfo(path).absolutePath()).entryList({QStringLiteral("precious*")}, QDir::Files),
             QStringList{"precious.cvq"});

    // The closing question does not close after a failed save.
    answers.answers = {int(reDevuvod::kAlertAction)};
    QPointer<Dlg_Main> guard = window;
    {
        const FileSizeLimit limit(64 * 1024);
        window->close();
    }
    QVERIFY(guard && guard->isVisible());
    QVERIFY(window->isWindowModified());
    QCOMPARE(contentOf(path), before);
}

void DocfileWindowTest::closingQuestionAnswers()
{
    Answers answers;
    SaveDialog dialog;
    // An unchanged window closes without a question.
    QPointer<Dlg_Main> window = newDocument();
    window->close();
    QVERIFY(shelltest::alerts().isEmpty());
    QVERIFY(!window || !window->isVisible());

    // Cancel: stays, changed.
    window = newDocument();
    fill(window, 2, false, QString());
    answers.answers = {int(reDevuvod::kAlertCancel)};
    window->close();
    QVERIFY(window && window->isVisible() && window->isWindowModified());
    QCOMPARE(shelltest::alerts().size(), 1);
    const reDevuvod::AlertRequest question = shelltest::alerts().first();
    QCOMPARE(question.icon, int(reDevuvod::kAlertQuestion));
    QCOMPARE(question.title, QStringLiteral("Caution"));
    QCOMPARE(question.explanation, QStringLiteral("If you don\u2019t save, your changes will be lost."));
    QCOMPARE(question.actionCaption, QStringLiteral("Save"));
    QCOMPARE(question.cancelCaption, QStringLiteral("Cancel"));
    QCOMPARE(question.alternateCaption, QStringLiteral("&Don't Save"));

    // Save with the dialog cancelled: stays, changed; the document name of
    // File > Save was offered.
    answers.answers = {int(reDevuvod::kAlertAction)};
    window->close();
    QVERIFY(window && window->isVisible() && window->isWindowModified());
    QCOMPARE(dialog.proposed, window->Document_DefaultFileName());

    // Save with a file: written, closed, titled with the full name on the way.
    const QString path = documentPath(QStringLiteral("closing.cvq"));
    QFile::remove(path);
    dialog.answer = path;
    answers.answers = {int(reDevuvod::kAlertAction)};
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!window);
    QCOMPARE(docfile::readDocument(QString::fromUtf8(contentOf(path))).entries.size(), size_t(2));

    // Don't Save: closes, nothing written.
    window = newDocument();
    fill(window, 2, false, QString());
    window->VerifyDocumentFile = path;
    const QByteArray kept = contentOf(path);
    fill(window, 1, false, QString());
    answers.answers = {int(reDevuvod::kAlertAlternate)};
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!window);
    QCOMPARE(contentOf(path), kept);
}

void DocfileWindowTest::closingQuestionsSaveOfAListProposesADocument_data()
{
    QTest::addColumn<bool>("dropped");
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("proposed");
    QTest::newRow("imported list.txt") << false << QStringLiteral("list.txt") << QStringLiteral("list.txt.cvq");
    QTest::newRow("imported list.cvq") << false << QStringLiteral("list.cvq") << QStringLiteral("list.cvq.cvq");
    QTest::newRow("dropped list.txt") << true << QStringLiteral("list.txt") << QStringLiteral("list.cvq");
    QTest::newRow("dropped list.txt.cvq") << true << QStringLiteral("list.txt.cvq")
                                          << QStringLiteral("list.txt.cvq.cvq");
}

// A window named after the address list it was loaded from: File > Save and
// the closing question's Save propose the same document name, never the
// list's own; accepted as proposed, the document goes beside the list and
// the list stays as it was.
void DocfileWindowTest::closingQuestionsSaveOfAListProposesADocument()
{
    QFETCH(bool, dropped);
    QFETCH(QString, list);
    QFETCH(QString, proposed);
    Answers answers;
    SaveDialog dialog;
    const QString folder = shelltest::documentsFolder(QStringLiteral("lists"));
    QDir(folder).removeRecursively();
    const QByteArray addresses = "ann@example.com\nbob@example.org\n";
    const QString listPath = shelltest::writeFile(folder + u'/' + list, addresses);
    QPointer<Dlg_Main> window = newDocument();
    if (dropped) {
        QMimeData drop;
        drop.setUrls({QUrl::fromLocalFile(listPath)});
        window->Event_DropObject(&drop, Qt::CopyAction);
    } else {
        docfile::setOpenFileChooser([&](QWidget *, const QString &) { return listPath; });
        window->File_Select();
        docfile::setOpenFileChooser({});
    }
    QTRY_VERIFY_WITH_TIMEOUT(isIdle(window), 30000);
    QCOMPARE(window->queueList().count(), 2);

    window->menuHandlers().run(QStringLiteral("FileSave")); // the dialog cancelled
    QCOMPARE(dialog.proposed, proposed);
    dialog.proposed.clear();
    dialog.folder = folder;
    answers.answers = {int(reDevuvod::kAlertAction)};
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!window);
    QCOMPARE(dialog.proposed, proposed);
    QCOMPARE(contentOf(listPath), addresses);
    QCOMPARE(docfile::readDocument(QString::fromUtf8(contentOf(folder + u'/' + proposed))).entries.size(), size_t(2));
}

void DocfileWindowTest::quittingAsksEveryWindowAndStopsARunFirst()
{
    Answers answers;
    QStringList events;
    QPointer<Dlg_Main> first = newDocument();
    QPointer<Dlg_Main> second = newDocument();
    QPointer<Dlg_Main> clean = newDocument();
    fill(first, 3, false, QString());
    fill(second, 3, false, QString());
    static_cast<RecordingWindow *>(first.data())->events = &events;
    first->RunControl.Status_Processing = true;
    reDevuvod::setAlertPresenter([&](const reDevuvod::AlertRequest &request) {
        events.append(shelltest::isClosingQuestion(request) ? QStringLiteral("question") : request.message);
        return int(reDevuvod::kAlertAlternate);
    });
    App()->Quit();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // One question per changed window, none for the clean one; the run
    // stopped once its window's question let the window close.
    QCOMPARE(events.count(QStringLiteral("question")), 2);
    QCOMPARE(events.count(QStringLiteral("cancel")), 1);
    QCOMPARE(events.value(events.indexOf(QStringLiteral("cancel")) - 1), QStringLiteral("question"));
    QVERIFY(!first && !second && !clean);

    // A Cancel keeps that window with its run going, and quitting stops
    // there: the window after it is not asked and its run goes on too.
    events.clear();
    first = newDocument();
    second = newDocument();
    fill(first, 1, false, QString());
    fill(second, 1, false, QString());
    for (Dlg_Main *window : {first.data(), second.data()}) {
        static_cast<RecordingWindow *>(window)->events = &events;
        window->RunControl.Status_Processing = true;
    }
    reDevuvod::setAlertPresenter([&](const reDevuvod::AlertRequest &) {
        events.append(QStringLiteral("question"));
        return int(reDevuvod::kAlertCancel);
    });
    App()->Quit();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(events, QStringList{"question"});
    QVERIFY(first && first->isVisible() && first->isWindowModified() && first->RunControl.Status_Processing);
    QVERIFY(second && second->isVisible() && second->RunControl.Status_Processing);
    first->RunControl.Status_Processing = false;
    second->RunControl.Status_Processing = false;
}

// Quitting asks about each changed window with that window in front, also
// when it lay behind another window or was minimized; the questions and
// their answers stay those of quitting.
void DocfileWindowTest::quittingAsksAboutAWindowWithItInFront()
{
    QPointer<Dlg_Main> behind = newDocument();
    QPointer<Dlg_Main> minimized = newDocument();
    QPointer<Dlg_Main> front = newDocument();
    fill(behind, 1, false, QString());
    fill(minimized, 1, false, QString());
    minimized->showMinimized();
    front->activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), front.data());
    QStringList inFront;
    reDevuvod::setAlertPresenter([&](const reDevuvod::AlertRequest &request) {
        if (!shelltest::isClosingQuestion(request))
            return int(reDevuvod::kAlertAction);
        // What the window system does meanwhile arrives while the alert waits
        // for its answer.
        QCoreApplication::processEvents();
        const QWidget *active = QApplication::activeWindow();
        QString seen = active == behind.data()      ? QStringLiteral("behind")
                       : active == minimized.data() ? QStringLiteral("minimized")
                       : active == front.data()     ? QStringLiteral("front")
                                                    : QStringLiteral("none");
        if (active && active->isMinimized())
            seen += QStringLiteral(" (still minimized)");
        inFront.append(seen);
        return int(reDevuvod::kAlertAlternate);
    });
    App()->Quit();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    inFront.sort();
    QCOMPARE(inFront, QStringList({QStringLiteral("behind"), QStringLiteral("minimized")}));
    QVERIFY(!behind && !minimized && !front);
}

// A stopped run's list counts the same once saved and opened again: a row
// the stop marked cancelled is not counted unable to test.
void DocfileWindowTest::countsOfAStoppedRunSurviveTheFile()
{
    Answers answers;
    Dlg_Main *window = newDocument();
    const struct {
        const char *address, *progress, *code;
    } rows[] = {
        {"ok@a.test", "Valid", "2"},
        {"no@a.test", "Bad", "-2"},
        {"down@b.test", "Unable to test", "3"},
        {"later@c.test", "Cancelled", "3"},
        {"later2@c.test", "Cancelled", "3"},
    };
    for (const auto &row : rows) {
        QueueEntry entry = QueueEntry::makeNew(QString(), QString::fromLatin1(row.address), QStringLiteral("--"),
                                               QString::fromLatin1(row.address).section(u'@', 1));
        entry.setCell(EntryCell::kProgress, QString::fromLatin1(row.progress));
        entry.setCell(EntryCell::kResultCode, QString::fromLatin1(row.code));
        window->gAddressBase.add(entry.cell(EntryCell::kAddress));
        window->queueList().appendEntry(std::move(entry));
    }
    window->Interface_CountResults();
    window->Interface_UpdateResults(false);
    const QString counted[] = {window->CV_GoodAddresses()->FormattedCount(), window->CV_BadAddresses()->FormattedCount(),
                               window->CV_UnableToTestAddresses()->FormattedCount()};
    QCOMPARE(counted[2], QStringLiteral("1"));
    const QString path = documentPath(QStringLiteral("stopped.cvq"));
    QFile::remove(path);
    SaveDialog dialog;
    dialog.answer = path;
    window->menuHandlers().run(QStringLiteral("FileSave"));
    QCOMPARE(dialog.shown, 1);
    window->VerifyDocumentFile.clear();
    Dlg_Main *opened = openDocument(path);
    QVERIFY(opened && opened != window);
    QCOMPARE(opened->RunControl.Good_Count, 1);
    QCOMPARE(opened->RunControl.Bad_Count, 1);
    QCOMPARE(opened->RunControl.Error_Count, 1);
    QCOMPARE(opened->RunControl.Status_Verified_Count, 3);
    QCOMPARE(opened->CV_GoodAddresses()->FormattedCount(), counted[0]);
    QCOMPARE(opened->CV_BadAddresses()->FormattedCount(), counted[1]);
    QCOMPARE(opened->CV_UnableToTestAddresses()->FormattedCount(), counted[2]);
    QCOMPARE(opened->LB_Results()->item(2, 2)->text(), window->LB_Results()->item(2, 2)->text());
}

// The rows of a list run that the user stopped, with a result, waiting, in
// a connection or in a retry, look and count the same once the document is
// saved and opened again: the same texts and pictures, the same counters.
void DocfileWindowTest::rowsAStopMarkedLookTheSameOnceSavedAndOpened()
{
    Answers answers;
    Dlg_Main *window = newDocument();
    QVERIFY(runtest::stopARunWithRowsInEveryState(*window));
    QCOMPARE(window->queueList().cell(4, EntryCell::kProgress), QStringLiteral("Cancelled"));

    const auto look = [](const Dlg_Main *shown) {
        QStringList texts;
        const QueueListModel &list = shown->queueList();
        for (qint64 row = 0; row < list.count(); ++row) {
            texts << list.cell(row, EntryCell::kAddress) + u'|' + list.cell(row, EntryCell::kLookupOutcome) + u'|'
                         + list.cell(row, EntryCell::kProgress) + u'|' + list.cell(row, EntryCell::kResultCode) + u'|'
                         + QString::number(int(list.picture(row)));
        }
        Dlg_Main *window = const_cast<Dlg_Main *>(shown);
        const VerificationRun &run = window->RunControl;
        texts << QStringLiteral("counts %1 %2 %3 %4")
                     .arg(run.Good_Count)
                     .arg(run.Bad_Count)
                     .arg(run.Error_Count)
                     .arg(run.Status_Verified_Count);
        texts << QStringLiteral("badges %1 %2 %3")
                     .arg(window->CV_GoodAddresses()->FormattedCount(), window->CV_BadAddresses()->FormattedCount(),
                          window->CV_UnableToTestAddresses()->FormattedCount());
        for (int line = 0; line < 3; ++line)
            texts << window->LB_Results()->item(line, 1)->text() + u' ' + window->LB_Results()->item(line, 2)->text();
        return texts;
    };
    const QStringList stopped = look(window);
    QCOMPARE(stopped.mid(6), QStringList({"counts 1 0 1 2", "badges 1 0 1", "1 50.00%", "0 0.00%", "1 50.00%"}));

    const QString path = documentPath(QStringLiteral("stopped rows.cvq"));
    QFile::remove(path);
    SaveDialog dialog;
    dialog.answer = path;
    window->menuHandlers().run(QStringLiteral("FileSave"));
    QCOMPARE(dialog.shown, 1);
    window->VerifyDocumentFile.clear();
    Dlg_Main *opened = openDocument(path);
    QVERIFY(opened && opened != window);
    QCOMPARE(look(opened), stopped);
}

// A document edited by hand may hold an address twice (letter case
// ignored): the counters count it once, by its first row with a result, as
// a run would; every row with a result still counts as looked up.
void DocfileWindowTest::anAddressTwiceInADocumentCountsOnce()
{
    QByteArray text = "FileVersion\t2\nListTesting\t1\n";
    const struct {
        const char *address, *code;
    } rows[] = {{"Ann@x.test", "2"}, {"bob@x.test", "3"}, {"ann@X.TEST", "-2"}, {"cy@x.test", ""}, {"cy@x.test", "-1"}};
    for (const auto &row : rows) {
        QStringList fields(docfile::kEntryFieldCount);
        fields[0] = QStringLiteral("/emailAddress");
        fields[1 + 2 * EntryCell::kAddress] = QString::fromLatin1(row.address);
        fields[1 + 2 * EntryCell::kResultCode] = QString::fromLatin1(row.code);
        text += fields.join(u'\t').toUtf8() + '\n';
    }
    const QString path = shelltest::writeFile(documentPath(QStringLiteral("twice.cvq")), text);
    Dlg_Main *window = openDocument(path);
    QVERIFY(window);
    QCOMPARE(window->queueList().count(), 5);
    QCOMPARE(window->RunControl.Good_Count, 1);
    QCOMPARE(window->RunControl.Bad_Count, 1); // cy@x.test, by its row with a result
    QCOMPARE(window->RunControl.Error_Count, 1);
    QCOMPARE(window->RunControl.Status_Verified_Count, 4);
    QCOMPARE(window->RunControl.Status_Lookup_Count, 4);
}

// The entries of a document reach the window a batch of lines at a time, one
// report per delivery tick here, and the event loop turns between them: a
// long list never holds the window for the whole read. The rows, their
// order, the counters and the known addresses are those of the document.
void DocfileWindowTest::aLongDocumentOpensABatchAtATimeWhileTheEventLoopRuns()
{
    const int rows = 5017;
    Dlg_Main *saved = newDocument();
    fill(saved, rows, true, QStringLiteral("first\nsecond"));
    const QString path = documentPath(QStringLiteral("batches.cvq"));
    saved->VerifyDocumentFile = path;
    saved->Document_Save();
    QVERIFY(!saved->isWindowModified());

    auto *opened = new Dlg_Main;
    opened->VerifyDocumentFile = path;
    opened->DocumentOpen_ReportsPerTick = 1;
    // A turn of the event loop sees the rows that have arrived by then.
    QList<qint64> seen;
    QTimer turns;
    turns.setInterval(0);
    connect(&turns, &QTimer::timeout, opened, [&] {
        if (seen.isEmpty() || seen.constLast() != opened->queueList().count())
            seen << opened->queueList().count();
    });
    turns.start();
    QVERIFY(opened->Document_Open());
    turns.stop();

    QVERIFY(seen.size() >= 6);
    for (qsizetype i = 1; i < seen.size(); ++i) {
        QVERIFY(seen.at(i) > seen.at(i - 1));
        // An entry's record is well over a hundred bytes.
        QVERIFY2(seen.at(i) - seen.at(i - 1) <= cOpenDocument::kBatchBytes / 100,
                 qPrintable(QString::number(seen.at(i) - seen.at(i - 1))));
    }
    compareDocuments(saved, opened);
    const qint64 good = rows / 6 * 2 + std::min(rows % 6, 2);
    QCOMPARE(opened->RunControl.Good_Count, good);
    QCOMPARE(opened->RunControl.Good_Count + opened->RunControl.Bad_Count + opened->RunControl.Error_Count, opened->RunControl.Status_Verified_Count);
    QCOMPARE(opened->RunControl.Status_Verified_Count, qint64(rows) - rows / 6);
    QCOMPARE(opened->gAddressBase.size(), qsizetype(rows));
    QVERIFY(opened->Entry_isDuplicate(QStringLiteral("USER4321@d2.example"), false));
    QVERIFY(!opened->Status_LoadingDocument);
    opened->Document_Discard();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A file without the version record is no document of ours, whatever
// entry records it holds; a file that cannot be read is none either. The
// window keeps no row and no address of it.
void DocfileWindowTest::aFileThatIsNoDocumentLeavesNoRows()
{
    QByteArray text;
    for (int i = 0; i < 2500; ++i) {
        QStringList fields(docfile::kEntryFieldCount);
        fields[0] = QStringLiteral("/emailAddress");
        fields[1 + 2 * EntryCell::kAddress] = QStringLiteral("row%1@x.test").arg(i);
        text += fields.join(u'\t').toUtf8() + '\n';
    }
    const QString noVersion = shelltest::writeFile(documentPath(QStringLiteral("no version.cvq")), text);
    const QString unreadable = shelltest::writeFile(documentPath(QStringLiteral("unreadable.cvq")), text);
    QFile::setPermissions(unreadable, QFileDevice::Permissions());
    const bool asRoot = QFile(unreadable).open(QIODevice::ReadOnly);
    for (const QString &path : {noVersion, unreadable}) {
        if (path == unreadable && asRoot)
            continue; // the administrator reads any file
        auto *window = new Dlg_Main;
        window->VerifyDocumentFile = path;
        window->DocumentOpen_ReportsPerTick = 1;
        QVERIFY2(!window->Document_Open(), qPrintable(path));
        QCOMPARE(window->queueList().count(), 0);
        QCOMPARE(window->gAddressBase.size(), 0);
        QVERIFY(!window->Status_LoadingDocument);
        window->Document_Discard();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QFile::setPermissions(unreadable, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

void DocfileWindowTest::refusalsDuringASaveAndARun()
{
    Answers answers;
    Dlg_Main *window = newDocument();
    fill(window, 2, false, QString());
    using Change = Dlg_Main::ListChange;
    const struct {
        const char *state;
        bool run, save, load;
        bool add, replace, reorder, remove, start, saveAgain;
    } table[] = {
        {"idle", false, false, false, false, false, false, false, false, false},
        {"run", true, false, false, true, true, true, true, true, false},
        {"save", false, true, false, true, true, true, true, true, true},
        {"load", false, false, true, false, false, true, true, true, false},
    };
    for (const auto &row : table) {
        window->RunControl.Status_Processing = row.run;
        window->Status_Saving_Document = row.save;
        window->Status_LoadingDocument = row.load;
        QCOMPARE(window->List_RefusesChange(Change::Add), row.add);
        QCOMPARE(window->List_RefusesChange(Change::Replace), row.replace);
        QCOMPARE(window->List_RefusesChange(Change::Reorder), row.reorder);
        QCOMPARE(window->List_RefusesChange(Change::Remove), row.remove);
        QCOMPARE(window->List_RefusesChange(Change::Run), row.start);
        QCOMPARE(window->List_RefusesChange(Change::Save), row.saveAgain);
    }
    window->RunControl.Status_Processing = false;
    window->Status_LoadingDocument = false;

    // During a save: no second save, no import, no paste, no drop, no vCard,
    // and the window does not close.
    window->Status_Saving_Document = true;
    SaveDialog dialog;
    const QString path = documentPath(QStringLiteral("busy.cvq"));
    QFile::remove(path);
    window->VerifyDocumentFile = path;
    window->Document_Save();
    window->menuHandlers().run(QStringLiteral("FileSave"));
    window->menuHandlers().run(QStringLiteral("FileSaveas"));
    QVERIFY(!QFile::exists(path));
    QCOMPARE(dialog.shown, 0);
    int opened = 0;
    docfile::setOpenFileChooser([&](QWidget *, const QString &) {
        ++opened;
        return QString();
    });
    window->File_Select();
    QCOMPARE(opened, 0);
    QMimeData text;
    text.setText(QStringLiteral("new@example.com"));
    QVERIFY(window->Event_DragEnter(&text, Qt::CopyAction)); // the drag is refused
    window->Event_DropObject(&text, Qt::CopyAction);
    window->List_ImportVCFData(QStringLiteral("BEGIN:VCARD\nEMAIL;X=y:v@example.com\nEND:VCARD\n"), QString());
    QVERIFY(!window->LoadFile);
    QCOMPARE(window->queueList().count(), 2);
    // Delete and Start wait for the save too.
    window->LB_Queue()->selectAll();
    window->Entry_Remove(-1);
    QCOMPARE(window->queueList().count(), 2);
    window->Verify_Start();
    QVERIFY(!window->RunControl.Status_Processing);
    QPointer<Dlg_Main> guard = window;
    window->close();
    QVERIFY(guard && guard->isVisible());
    QVERIFY(shelltest::alerts().isEmpty());
    window->Status_Saving_Document = false;
    docfile::setOpenFileChooser({});

    // During a run the window's own document opened again (from the command
    // line, Open or Open Recent) only brings the window forward: the list is
    // not read again under the run, and no other window opens.
    const QString held = documentPath(QStringLiteral("held.cvq"));
    QFile::remove(held);
    {
        SaveDialog saving;
        saving.answer = held;
        window->VerifyDocumentFile.clear();
        window->menuHandlers().run(QStringLiteral("FileSave"));
    }
    QVERIFY(QFile::exists(held));
    window->queueList().setCell(0, EntryCell::kProgress, QStringLiteral("Scanning..."));
    window->RunControl.Status_Processing = true;
    const qsizetype windows = shelltest::openDocumentWindows().size();
    App()->Document_Create(held, false);
    QCOMPARE(shelltest::openDocumentWindows().size(), windows);
    QCOMPARE(window->queueList().count(), 2);
    QCOMPARE(window->queueList().cell(0, EntryCell::kProgress), QStringLiteral("Scanning..."));
    window->RunControl.Status_Processing = false;
}

// Every change of the rows is a change of the document: after each, the
// closing question comes, and nothing is lost without being asked. Each
// case starts from a document just opened, unchanged.
void DocfileWindowTest::everyChangeOfTheRowsMarksTheDocument_data()
{
    QTest::addColumn<QString>("change");
    for (const char *change : {"delete", "delete key", "sort", "run", "reset", "import", "vcard", "export removal"})
        QTest::newRow(change) << QString::fromLatin1(change);
}

void DocfileWindowTest::everyChangeOfTheRowsMarksTheDocument()
{
    QFETCH(QString, change);
    Answers answers;
    const QString path = documentPath(QStringLiteral("changes.cvq"));
    QFile::remove(path);
    {
        Dlg_Main *saved = newDocument();
        fill(saved, 6, false, QStringLiteral("log"));
        // Rows still to test, for the run and the reset to act on.
        saved->queueList().setCell(1, EntryCell::kResultCode, QString());
        saved->queueList().setCell(2, EntryCell::kResultCode, QStringLiteral("3"));
        saved->VerifyDocumentFile = path;
        saved->Document_Save();
        QVERIFY(!saved->isWindowModified());
        saved->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QPointer<Dlg_Main> window = openDocument(path);
    QVERIFY(window && !window->isWindowModified());
    const QByteArray before = contentOf(path);
    const auto selectFirstRow = [&] {
        window->LB_Queue()->selectionModel()->select(window->queueList().index(0, 0),
                                                     QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    };
    if (change == QLatin1String("delete")) {
        selectFirstRow();
        window->ToolbarMain_Pressed(window->ToolbarMain()->DeleteButton);
        QCOMPARE(window->queueList().count(), 5);
    } else if (change == QLatin1String("delete key")) {
        selectFirstRow();
        window->LB_Queue_KeyDown(QStringLiteral("\x7f"));
        QCOMPARE(window->queueList().count(), 5);
    } else if (change == QLatin1String("sort")) {
        window->List_Sort(EntryCell::kAddress, Qt::DescendingOrder);
        QCOMPARE(window->queueList().cell(0, EntryCell::kAddress), QStringLiteral("user5@d5.example"));
    } else if (change == QLatin1String("run")) {
        // Started and stopped at once: the rows still to test are marked.
        window->Verify_Start();
        QVERIFY(window->RunControl.Status_Processing || window->RunControl.Status_Sorting);
        window->Dlg_Main::Verify_Cancel();
        QTRY_VERIFY(!window->RunControl.Status_Processing && !window->Verify_Stopping() && !window->Verify_CountingEnd());
    } else if (change == QLatin1String("reset")) {
        window->ToolbarMain_Pressed(window->ToolbarMain()->ResetButton);
        QVERIFY(window->queueList().cell(0, EntryCell::kResultCode).isEmpty());
    } else if (change == QLatin1String("import")) {
        QVERIFY(window->File_LoadText(QStringLiteral("new@example.com\n")));
        QTRY_VERIFY(!window->Loading_isRunning() && !window->LoadFile);
        QCOMPARE(window->queueList().count(), 7);
    } else if (change == QLatin1String("vcard")) {
        window->List_ImportVCFData(QStringLiteral("BEGIN:VCARD\nEMAIL;X=y:card@example.com\nEND:VCARD\n"), QString());
        QTRY_VERIFY(!window->VCard_isRunning());
        QCOMPARE(window->queueList().count(), 7);
    } else if (change == QLatin1String("export removal")) {
        QCOMPARE(window->Entry_RemoveRows({0, 3}), qint64(2));
    }
    QVERIFY(window->isWindowModified());
    // Closing asks; Don't Save leaves the file as it was.
    shelltest::alerts().clear();
    answers.answers = {int(reDevuvod::kAlertAlternate)};
    window->close();
    QCOMPARE(shelltest::alerts().size(), 1);
    QVERIFY(shelltest::isClosingQuestion(shelltest::alerts().first()));
    QCOMPARE(contentOf(path), before);
}

// The title bar shows "*" after the title while the document has unsaved
// changes; the title itself (the Window menu, the proposed file name) is
// the document's name alone.
void DocfileWindowTest::theTitleBarShowsUnsavedChanges()
{
    Answers answers;
    Dlg_Main *window = newDocument();
    QVERIFY(window->windowHandle());
    const auto shown = [window] { return window->windowHandle()->title(); };
    QCOMPARE(shown(), window->windowTitle());
    QVERIFY(!shown().endsWith(u'*'));
    fill(window, 2, false, QString());
    QCOMPARE(shown(), window->windowTitle() + u'*');
    const QString path = documentPath(QStringLiteral("mark [*] me.cvq"));
    QFile::remove(path);
    SaveDialog dialog;
    dialog.answer = path;
    window->menuHandlers().run(QStringLiteral("FileSave"));
    QCOMPARE(window->windowTitle(), QStringLiteral("mark [*] me"));
    QCOMPARE(shown(), QStringLiteral("mark [*] me"));
    QCOMPARE(window->Document_DefaultFileName(), QStringLiteral("mark [*] me.cvq"));
    window->Document_HasChanged(true);
    QCOMPARE(shown(), QStringLiteral("mark [*] me*"));
    window->Document_HasChanged(false);
    QCOMPARE(shown(), QStringLiteral("mark [*] me"));
}

// A document whose entries hold addresses that are not valid (edited by
// hand, or written by an older version) opens without them, but never
// silently: the user is told how many were left out, and the document
// counts as changed, so that closing asks before the file loses them.
void DocfileWindowTest::entriesLeftOutOnOpeningAreToldAndKeepTheDocumentChanged()
{
    Answers answers;
    QByteArray text = "FileVersion\t2\nListTesting\t1\n";
    for (const char *address : {"ann@x.test", "not an address", "bob@x.test", "@x.test", "nobody.x.test"}) {
        QStringList fields(docfile::kEntryFieldCount);
        fields[0] = QStringLiteral("/emailAddress");
        fields[1 + 2 * EntryCell::kAddress] = QString::fromLatin1(address);
        text += fields.join(u'\t').toUtf8() + '\n';
    }
    const QString path = shelltest::writeFile(documentPath(QStringLiteral("left out.cvq")), text);
    Dlg_Main *window = openDocument(path);
    QVERIFY(window && window->isVisible());
    QCOMPARE(window->queueList().count(), 2);
    QCOMPARE(shelltest::alerts().size(), 1);
    const reDevuvod::AlertRequest told = shelltest::alerts().first();
    QCOMPARE(told.icon, int(reDevuvod::kAlertCaution));
    QCOMPARE(told.message, GenericErrors::kError_EntriesLeftOut());
    QVERIFY2(told.explanation.contains(QStringLiteral(": 3.")), qPrintable(told.explanation));
    QVERIFY(window->isWindowModified());

    // A document whose entries are all sound opens unchanged, without a word.
    shelltest::alerts().clear();
    const QString sound = shelltest::writeFile(documentPath(QStringLiteral("sound.cvq")),
                                               "FileVersion\t2\n/emailAddress\t1\t\t\t\tann@x.test\n");
    Dlg_Main *other = openDocument(sound);
    QVERIFY(other && other != window);
    QCOMPARE(other->queueList().count(), 1);
    QVERIFY(shelltest::alerts().isEmpty());
    QVERIFY(!other->isWindowModified());
}

// The closing question comes before anything of a run is touched: Cancel
// leaves the window and its run as they were; Don't Save closes it, and
// only then is the run stopped.
void DocfileWindowTest::cancelAtTheClosingQuestionLeavesTheRunGoing()
{
    QStringList events;
    QPointer<Dlg_Main> window = newDocument();
    fill(window, 3, false, QString());
    static_cast<RecordingWindow *>(window.data())->events = &events;
    window->RunControl.Status_Processing = true;
    QList<int> answers = {int(reDevuvod::kAlertCancel), int(reDevuvod::kAlertAlternate)};
    reDevuvod::setAlertPresenter([&](const reDevuvod::AlertRequest &request) {
        events.append(shelltest::isClosingQuestion(request) ? QStringLiteral("question") : request.message);
        return answers.takeFirst();
    });
    window->close();
    QCOMPARE(events, QStringList{"question"});
    QVERIFY(window && window->isVisible() && window->isWindowModified());
    QVERIFY(window->RunControl.Status_Processing);

    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(events, (QStringList{"question", "question", "cancel"}));
    QVERIFY(!window);
}

// A document the user has made read-only is not written over, whichever
// Save reaches it (the administrator, who may write any file, included):
// the read-only warning, the file as it was, the window open and changed.
void DocfileWindowTest::aReadOnlyDocumentIsRefusedByEverySave_data()
{
    QTest::addColumn<bool>("closing");
    QTest::newRow("File > Save") << false;
    QTest::newRow("the closing question's Save") << true;
}

void DocfileWindowTest::aReadOnlyDocumentIsRefusedByEverySave()
{
    QFETCH(bool, closing);
    Answers answers;
    SaveDialog dialog;
    const QString path = shelltest::writeFile(documentPath(QStringLiteral("read only.cvq")), "FileVersion\t2\n");
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    const auto writable = qScopeGuard(
        [&] { QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner); });
    QPointer<Dlg_Main> window = newDocument();
    window->VerifyDocumentFile = path;
    fill(window, 2, false, QStringLiteral("log"));
    answers.answers = {int(reDevuvod::kAlertAction), int(reDevuvod::kAlertAction)};
    if (closing)
        window->close();
    else
        window->menuHandlers().run(QStringLiteral("FileSave"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(contentOf(path), QByteArray("FileVersion\t2\n"));
    QCOMPARE(shelltest::alerts().constLast().message, GenericErrors::kError_CantSaveFile());
    QCOMPARE(shelltest::alerts().constLast().icon, int(reDevuvod::kAlertCaution));
    QCOMPARE(shelltest::alerts().size(), closing ? 2 : 1);
    QVERIFY(window && window->isVisible() && window->isWindowModified());
    QCOMPARE(dialog.shown, 0);
}

// A save that the file layer refuses names the reason by its code: the
// folder that is gone (100), a link to a file whose folder is gone (101),
// a file in use (104: a file that another file is mounted on cannot be
// replaced). The file as it was stays, the document stays changed.
void DocfileWindowTest::saveReportsWhatTheFileLayerTells()
{
    Answers answers;
    const QString folder = documentPath(QStringLiteral("codes"));
    QDir(folder).removeRecursively();
    QVERIFY(QDir().mkpath(folder));
    const QString link = folder + QStringLiteral("/link.cvq");
    QVERIFY(QFile::link(folder + QStringLiteral("/gone/target.cvq"), link));
    const QString busy = shelltest::writeFile(folder + QStringLiteral("/busy.cvq"), "FileVersion\t2\n");
    const QString other = shelltest::writeFile(folder + QStringLiteral("/other.cvq"), "FileVersion\t2\nWindowTop\t1\n");
    const bool mounted = ::mount(QFile::encodeName(other).constData(), QFile::encodeName(busy).constData(), nullptr,
                                 MS_BIND, nullptr) == 0;
    const auto unmount = qScopeGuard([&] {
        if (mounted)
            ::umount2(QFile::encodeName(busy).constData(), MNT_DETACH);
    });
    const struct {
        QString path;
        int code;
        QString explanation;
    } cases[] = {
        {folder + QStringLiteral("/missing/doc.cvq"), 100, QStringLiteral("File does not exist.")},
        {link, 101, QStringLiteral("File not found.")},
        {busy, 104, QStringLiteral("File is in use.")},
    };
    Dlg_Main *window = newDocument();
    fill(window, 3, false, QString());
    for (const auto &c : cases) {
        if (c.code == 104 && !mounted) {
            qWarning("no bind mount here (%s): the file in use is not tried", std::strerror(errno));
            continue;
        }
        const QByteArray before = contentOf(c.path);
        shelltest::alerts().clear();
        window->VerifyDocumentFile = c.path;
        window->Document_Save();
        QCOMPARE(shelltest::alerts().size(), 1);
        const reDevuvod::AlertRequest alert = shelltest::alerts().first();
        QCOMPARE(alert.message, QStringLiteral("Error %1Error creating file!").arg(c.code));
        QCOMPARE(alert.explanation, c.explanation);
        QCOMPARE(contentOf(c.path), before);
        QVERIFY(window->isWindowModified());
    }
    QVERIFY(!QFileInfo::exists(folder + QStringLiteral("/gone")));
}

// A document whose file was cut short (a copy or a download that ended
// early) opens with what it holds, but never silently, as entries left out
// are not: the rows its count promises and that did not come are told, and
// the document counts as changed, so that a Save does not make the loss
// permanent unasked. A last row cut in its middle is not read: no half row
// with a result it never had. Files of an older version and files without
// the count open as they always did.
void DocfileWindowTest::aDocumentCutShortIsToldAndCountsAsChanged_data()
{
    // cut: where the file ends; version and count: of the file's header;
    // rows: those that open (-1: the rows held whole before the cut); told:
    // whether the missing rows are told.
    QTest::addColumn<QString>("cut");
    QTest::addColumn<QByteArray>("version");
    QTest::addColumn<bool>("count");
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("told");
    QTest::newRow("whole") << QStringLiteral("end") << QByteArray("2") << true << 22 << false;
    QTest::newRow("45 % of the file") << QStringLiteral("45 %") << QByteArray("2") << true << -1 << true;
    QTest::newRow("after row 15") << QStringLiteral("after row 15") << QByteArray("2") << true << 15 << true;
    QTest::newRow("in the middle of row 16") << QStringLiteral("in row 16") << QByteArray("2") << true << 15 << true;
    QTest::newRow("in the last log line") << QStringLiteral("in the log") << QByteArray("2") << true << 22 << true;
    QTest::newRow("version 1, in row 16") << QStringLiteral("in row 16") << QByteArray("1") << true << 16 << false;
    QTest::newRow("no count, in row 16") << QStringLiteral("in row 16") << QByteArray("2") << false << 16 << false;
}

void DocfileWindowTest::aDocumentCutShortIsToldAndCountsAsChanged()
{
    QFETCH(QString, cut);
    QFETCH(QByteArray, version);
    QFETCH(bool, count);
    QFETCH(int, rows);
    QFETCH(bool, told);
    Answers answers;
    Dlg_Main *saved = newDocument();
    fill(saved, 22, false, QStringLiteral("first line\nlast line of the log"));
    const QString path = documentPath(QStringLiteral("cut short.cvq"));
    saved->VerifyDocumentFile = path;
    saved->Document_Save();
    saved->VerifyDocumentFile.clear();
    QByteArray text = contentOf(path);
    text.replace("FileVersion\t2\n", "FileVersion\t" + version + '\n');
    if (!count)
        text.replace("EmailCount\t22\n", "");
    // Where each row's record ends (its line end).
    QList<qsizetype> rowEnds;
    for (qsizetype at = text.indexOf("\n/emailAddress"); at >= 0; at = text.indexOf("\n/emailAddress", at + 1))
        rowEnds.append(text.indexOf('\n', at + 1));
    QCOMPARE(rowEnds.size(), 22);
    const qsizetype at = cut == QLatin1String("45 %")           ? text.size() * 45 / 100
                         : cut == QLatin1String("after row 15") ? rowEnds[14] + 1
                         : cut == QLatin1String("in row 16")    ? (rowEnds[14] + rowEnds[15]) / 2
                         : cut == QLatin1String("in the log")   ? text.size() - 3
                                                                : text.size();
    if (rows < 0) {
        rows = int(std::count_if(rowEnds.cbegin(), rowEnds.cend(), [at](qsizetype end) { return end < at; }));
        QVERIFY(rows < 22 && rowEnds[rows] > at); // the cut falls inside a row
    }
    shelltest::writeFile(path, text.left(at));

    shelltest::alerts().clear();
    Dlg_Main *opened = openDocument(path);
    QVERIFY(opened && opened != saved && opened->isVisible());
    QCOMPARE(opened->queueList().count(), qint64(rows));
    // Each row that opens is the row that was saved, the last one too (but
    // the half row that a file of an older version or without the count
    // still gives, as it always did).
    const int whole = cut == QLatin1String("in row 16") && !told ? rows - 1 : rows;
    for (qint64 row = 0; row < whole; ++row) {
        for (int c = 0; c < EntryCell::kCount; ++c)
            QCOMPARE(opened->queueList().cell(row, c), saved->queueList().cell(row, c));
    }
    QCOMPARE(opened->isWindowModified(), told);
    if (!told) {
        QVERIFY(shelltest::alerts().isEmpty());
        return;
    }
    QCOMPARE(shelltest::alerts().size(), 1);
    const reDevuvod::AlertRequest alert = shelltest::alerts().first();
    QCOMPARE(alert.icon, int(reDevuvod::kAlertCaution));
    QVERIFY2(alert.explanation.contains(QStringLiteral(": %1.").arg(22 - rows)), qPrintable(alert.explanation));
}

// A save during a run writes each row as a Stop would leave it: a row being
// tested (connecting, scanning, waiting for a retry) as cancelled, untested
// and counted nowhere, so that it opens as a row still to test; every other
// row as it stands. The window's own rows go on as the run has them.
void DocfileWindowTest::aSaveDuringARunWritesTheRowsBeingTestedUntested_data()
{
    QTest::addColumn<QString>("progress");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("savedProgress");
    QTest::addColumn<QString>("savedCode");
    QTest::addColumn<int>("picture");
    QTest::addColumn<int>("verified");
    const QString cancelled = QStringLiteral("Cancelled");
    const int untested = int(EntryPicture::Icon_Recipient_Generic);
    QTest::newRow("connecting") << QStringLiteral("Connecting...") << QString() << cancelled << QStringLiteral("3")
                                << untested << 0;
    QTest::newRow("scanning") << QStringLiteral("Scanning...") << QString() << cancelled << QStringLiteral("3")
                              << untested << 0;
    QTest::newRow("waiting for a retry") << QStringLiteral("Retry [1]") << QString() << cancelled
                                         << QStringLiteral("3") << untested << 0;
    QTest::newRow("tested again after unable to test")
        << QStringLiteral("Connecting...") << QStringLiteral("3") << cancelled << QStringLiteral("3") << untested << 0;
    QTest::newRow("waiting") << QString() << QString() << QString() << QString() << untested << 0;
    QTest::newRow("valid") << QStringLiteral("Valid") << QStringLiteral("2") << QStringLiteral("Valid")
                           << QStringLiteral("2") << int(EntryPicture::Icon_OK_Thick) << 1;
    QTest::newRow("unable to test") << QStringLiteral("Unable to test") << QStringLiteral("3")
                                    << QStringLiteral("Unable to test") << QStringLiteral("3")
                                    << int(EntryPicture::IconAlert) << 1;
}

void DocfileWindowTest::aSaveDuringARunWritesTheRowsBeingTestedUntested()
{
    QFETCH(QString, progress);
    QFETCH(QString, code);
    QFETCH(QString, savedProgress);
    QFETCH(QString, savedCode);
    QFETCH(int, picture);
    QFETCH(int, verified);
    Answers answers;
    Dlg_Main *window = newDocument();
    const QString address = QStringLiteral("row@c.test");
    QueueEntry entry = QueueEntry::makeNew(QString(), address, QStringLiteral("--"), QStringLiteral("c.test"));
    entry.setCell(EntryCell::kLookupOutcome, QStringLiteral("Found"));
    entry.setCell(EntryCell::kLookupDone, QStringLiteral("Done"));
    entry.setCell(EntryCell::kProgress, progress);
    entry.setCell(EntryCell::kResultCode, code);
    window->gAddressBase.add(address);
    window->queueList().appendEntry(std::move(entry));
    const QString path = documentPath(QStringLiteral("saved during a run.cvq"));
    QFile::remove(path);
    window->VerifyDocumentFile = path;
    window->RunControl.Status_Processing = true;
    window->Document_Save();
    QCOMPARE(window->queueList().cell(0, EntryCell::kProgress), progress);
    QCOMPARE(window->queueList().cell(0, EntryCell::kResultCode), code);
    window->RunControl.Status_Processing = false;
    window->VerifyDocumentFile.clear();

    Dlg_Main *opened = openDocument(path);
    QVERIFY(opened && opened != window);
    QCOMPARE(opened->queueList().count(), 1);
    QCOMPARE(opened->queueList().cell(0, EntryCell::kProgress), savedProgress);
    QCOMPARE(opened->queueList().cell(0, EntryCell::kResultCode), savedCode);
    QCOMPARE(int(opened->queueList().picture(0)), picture);
    QCOMPARE(opened->RunControl.Status_Verified_Count, qint64(verified));
}

CORVANE_SHELL_TEST_MAIN(TestMain, DocfileWindowTest)
#include "docfile_window_qtest.moc"
