// The results export of a real document window, with the application
// object: the options dialog answered as a user would, the file written into
// a temporary folder, the window's status line, progress bar and item count,
// the removal of exactly the exported entries, a cancelled dialog, a file
// that cannot be written, removal refused during a run, the attention
// request, the save dialog's proposed name, and the menu item and toolbar
// button that start it.

#include "app/shell_test_support.h"
#include "document/run_test_support.h"

#include "app/gui/menu.h"
#include "app/prefs/main_settings.h"
#include "widgets/list_box.h"
#include "document/toolbar_main.h"
#include "export/dlg_save_results.h"
#include "support/file_dialog_answer.h"
#include "texts/gui/notifier.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>

namespace {

// A window whose save dialog answers with a preset path (or the real dialog
// when none is set), and which keeps every status text.
class ExportWindow : public Dlg_Main {
public:
    // When unset, the real save dialog runs. The cancel test sets it to an empty QString and
    // expects ResultFile to end up empty.
    std::optional<QString> answer;  // the save dialog's answer
    // Records every call, in order. Tests use it to check the proposed name, or an empty list to
    // show the save dialog was never reached.
    QStringList proposedNames;      // what the save dialog was asked to propose
    // Every status text in the order it was posted. verifyAtRest reads only the last one.
    QStringList statuses;
    bool failOnSaving = false;      // the "Saving results to" status throws

    // Records the proposal before answering, so a test sees what the window proposed even when a
    // preset path bypasses the real dialog.
    QString File_ChooseResultFile(const QString &proposedName) override
    {
        proposedNames << proposedName;
        return answer ? *answer : Dlg_Main::File_ChooseResultFile(proposedName);
    }

    void Interface_UpdateStatus(const QString &text, bool isError) override
    {
        statuses << text;
        // Throws before the base call, so the failure starts inside the export itself.
        // aFailureIsLoggedAndTheWindowReturnsToRest expects File_Save to catch it, log it and
        // still return the window to rest.
        if (failOnSaving && text.startsWith(QLatin1String("Saving results to ")))
            throw NilObjectException(QStringLiteral("no status line"));
        Dlg_Main::Interface_UpdateStatus(text, isError);
    }
};

// Answers the next options dialog: lets the test change it, then presses
// OK (or Cancel). Waits for the dialog to show, not for a time.
class OptionsAnswer : public QObject {
public:
    // Must be constructed before File_Save. The options dialog runs its own event loop, and only
    // inside that loop does the timer fire and find the dialog.
    explicit OptionsAnswer(bool ok, std::function<void(Dlg_SaveResults *)> choose = {})
        : m_ok(ok), m_choose(std::move(choose))
    {
        connect(&m_poll, &QTimer::timeout, this, [this] {
            Dlg_SaveResults *dialog = Dlg_SaveResults::openInstance();
            // Keeps polling until the dialog exists and is visible. A click sent earlier would
            // reach no dialog and leave the modal loop hanging.
            if (!dialog || !dialog->isVisible())
                return;
            // Stopped first so each instance answers exactly one dialog. A later dialog in the
            // same test needs a new OptionsAnswer.
            m_poll.stop();
            shown = true;
            // Runs before the click so a test can change check boxes and radio buttons, which OK
            // then applies.
            if (m_choose)
                m_choose(dialog);
            QTest::mouseClick(m_ok ? dialog->PB_Ok() : dialog->PB_Cancel(), Qt::LeftButton);
        });
        // Polls every 5 ms rather than waiting a fixed time, so slow machines still find the
        // dialog.
        m_poll.start(5);
    }
    // Lets the caller verify the dialog appeared at all. Without it, a File_Save that never opened
    // the options would pass unnoticed.
    bool shown = false;

private:
    bool m_ok;
    std::function<void(Dlg_SaveResults *)> m_choose;
    QTimer m_poll;
};

// One row for fillList. code goes to the result-code cell, a non-empty reply becomes the
// verifier-status tag, and an empty source falls back to the address bytes.
struct Entry {
    const char *address;
    const char *code;
    const char *reply = "";
    QByteArray source = {};
};

QString readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QStringLiteral("<none>");
}

} // namespace

class ExportWindowTest : public QObject {
    Q_OBJECT

    ExportWindow *window = nullptr;
    // Recreated in every init, so each test writes into a fresh, empty folder.
    std::unique_ptr<QTemporaryDir> folder;

    QString path(const char *name) const { return QDir(folder->path()).filePath(QLatin1String(name)); }

    // Admits the entries and gives them their results, as a run would.
    void fillList(const std::vector<Entry> &entries)
    {
        for (const Entry &e : entries) {
            const QString address = QString::fromLatin1(e.address);
            const QByteArray source = e.source.isEmpty() ? QByteArray(e.address) : e.source;
            window->Entry_Add(address, QString::fromLatin1(source.toBase64()), QStringLiteral("--"), false);
            // Relies on Entry_Add appending at the end, so the new entry is the last row.
            const qint64 row = window->queueList().count() - 1;
            window->queueList().setCell(row, EntryCell::kResultCode, QString::fromLatin1(e.code));
            // e.reply defaults to "", so *e.reply is the terminating zero and entries without a
            // reply get no tag.
            if (*e.reply)
                window->queueList().setTag(row, EntryCell::kVerifierStatus, QString::fromLatin1(e.reply));
        }
        // Copies the list into the window's array and parameters as a run would, then clears the
        // changed flag. Tests can then tell that only an export's removal makes the window
        // modified.
        window->List_MirrorToArray(-1, -1);
        window->Interface_UI_To_Params();
        window->Document_HasChanged(false);
    }

    // Addresses in display order, used to check which rows an export removed and that the rest
    // kept their order.
    QStringList addresses() const
    {
        QStringList list;
        for (qint64 row = 0; row < window->queueList().count(); ++row)
            list << window->queueList().cell(row, EntryCell::kAddress);
        return list;
    }

    // Sets the preferences the options dialog starts from, plus the save answer, then runs
    // File_Save with an answerer already polling. ok false presses Cancel.
    void exportWith(qint64 filter, const QString &custom, const QString &delimiter, const QString &target,
                    bool ok = true)
    {
        AppSettings()->Prefs_SaveResultFilter = filter;
        AppSettings()->Prefs_SaveResultCustom = custom;
        AppSettings()->Prefs_ExportDelimiter = delimiter;
        window->answer = target;
        OptionsAnswer answer(ok);
        window->File_Save();
        // A failing QVERIFY returns only from this helper; the calling test goes on with its own
        // checks.
        QVERIFY(answer.shown);
    }

    // "At rest" means the last status is "Idle...", the progress bar is hidden and the item count
    // is shown. value() on an empty list gives an empty string, so the comparison fails instead of
    // reading out of range.
    void verifyAtRest()
    {
        QCOMPARE(window->statuses.value(window->statuses.size() - 1), QStringLiteral("Idle..."));
        QVERIFY(window->ProgressBar_Verify()->isHidden());
        QVERIFY(!window->ST_Items()->isHidden());
    }

private Q_SLOTS:
    void initTestCase()
    {
        AppSettings()->Prefs_CreateFolders();
        AppSettings()->Prefs_Load();
    }

    // Each test gets a new exposed window in the foreground, with no alerts or notifiers left
    // over, and the same eight entries.
    void init()
    {
        folder = std::make_unique<QTemporaryDir>();
        window = new ExportWindow();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        App()->Activated = true;
        shelltest::alerts().clear();
        moNotifierModule::KillNotifiers();
        // Result codes 2, 1, -2, -1, empty, 3 and 9 give one entry per class the filters select,
        // and 9 belongs to none. The third reply carries quotes and a CR LF to test quoting and
        // line joining.
        fillList({
            {"valid@a.com", "2", "250 2.1.5 OK", "1;\"Valid, Ann\";valid@a.com"},
            {"looks@b.com", "1", "250 Accepted"},
            {"bad@c.com", "-2", "550 5.1.1 \"bad\"\r\n550 gone"},
            {"looksbad@d.com", "-1"},
            {"new@e.com", ""},
            {"error@f.com", "3"},
            {"odd@g.com", "9"},
            {"valid2@h.com", "2", "250 OK"},
        });
    }

    void cleanup()
    {
        // Reset because removalIsRefusedDuringARun leaves it true, and the window is closed with
        // that state otherwise still set.
        window->RunControl.Status_Processing = false;
        window->close();
        delete window;
        window = nullptr;
        // Flushes objects queued with deleteLater, so nothing of this window outlives the test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void theChosenEntriesAreWrittenToTheChosenFile()
    {
        window->statuses.clear();
        const QString target = path("out.csv");
        // Filter 1+4+16 writes the rows with codes 2, -2 and empty. The custom string "1,0,1,1,0"
        // picks the first, third and fourth of the five columns seen in the full header: address,
        // response and result.
        exportWith(1 + 4 + 16, QStringLiteral("1,0,1,1,0"), QStringLiteral(","), target);
        QCOMPARE(window->proposedNames, QStringList{QStringLiteral("Results.csv")});
        // Each field is quoted and ends with the delimiter. In the reply, inner quotes are doubled
        // and the CR LF becomes a single space.
        QCOMPARE(readFile(target), QStringLiteral("E-mail Address,Test Response,Test Result,\n"
                                                  "\"valid@a.com\",\"250 2.1.5 OK\",\"Valid\",\n"
                                                  "\"bad@c.com\",\"550 5.1.1 \"\"bad\"\" 550 gone\",\"Bad\",\n"
                                                  "\"new@e.com\",\"\",\"Not tested\",\n"
                                                  "\"valid2@h.com\",\"250 OK\",\"Valid\",\n"));
        QCOMPARE(window->ResultFile, target);
        // The status names the file by its name only, not its full path.
        QCOMPARE(window->statuses.value(0), QStringLiteral("Saving results to \"out.csv\""));
        verifyAtRest();
        // Nothing of the list changed.
        QCOMPARE(window->queueList().count(), 8);
        QVERIFY(!window->isWindowModified());
        // The dialog stores the filter it ran with: 1+4+16 = 21.
        QCOMPARE(AppSettings()->Prefs_SaveResultFilter, qint64(21));
        QVERIFY(shelltest::alerts().isEmpty());
    }

    void sourceLinesAreWrittenAsTheyWereRead()
    {
        // A vCard entry kept as Base64 and one kept as plain text.
        window->Entry_Add(QStringLiteral("ann@v.com"),
                          QString::fromLatin1(QByteArray("Ann\tLee\tAcme\tann@v.com").toBase64()),
                          QStringLiteral("--"), false);
        // Kept as plain text rather than Base64. The export still writes it exactly as read, "ë"
        // and the empty field included.
        window->Entry_Add(QStringLiteral("zoe@v.com"), QStringLiteral("Zoë\tBrun\t\tzoe@v.com"), QStringLiteral("--"),
                          false);
        const QString target = path("lines.txt");
        // Filter 2+16+64 with no custom columns and no delimiter gives a tab-separated header of
        // all five columns. The rows of codes 1 and empty come first, then the two source lines.
        // The proposal turns to "Results.txt".
        exportWith(2 + 16 + 64, QString(), QString(), target);
        QCOMPARE(window->proposedNames, QStringList{QStringLiteral("Results.txt")});
        QCOMPARE(readFile(target), QStringLiteral("E-mail Address\tEmail Type\tTest Response\tTest Result\tComment\n"
                                                  "looks@b.com\nnew@e.com\n"
                                                  "Ann\tLee\tAcme\tann@v.com\nZoë\tBrun\t\tzoe@v.com\n"));
        verifyAtRest();
    }

    void removalTakesExactlyTheWrittenEntries()
    {
        const QString target = path("removed.txt");
        // The first row, which goes, is the one whose reply is on show.
        window->LB_Queue()->selectRow(0);
        // Row 0's reply is on show before the export, so the next check shows the pane is cleared
        // when its row is removed.
        QCOMPARE(window->ED_ServerResponse()->toPlainText(), QStringLiteral("250 2.1.5 OK"));
        // Filter 1+8+32+128 with ";" writes and removes the rows of codes 2, -1, 3 and 2, leaving
        // codes 1, -2, empty and 9.
        exportWith(1 + 8 + 32 + 128, QStringLiteral("1,0,0,0,0"), QStringLiteral(";"), target);
        QCOMPARE(window->ED_ServerResponse()->toPlainText(), QString());
        QCOMPARE(readFile(target), QStringLiteral("E-mail Address;\nvalid@a.com;\nlooksbad@d.com;\n"
                                                  "error@f.com;\nvalid2@h.com;\n"));
        // The others stay in their order; the entry of no class stays too.
        QCOMPARE(addresses(), (QStringList{"looks@b.com", "bad@c.com", "new@e.com", "odd@g.com"}));
        // The stored count and the status label both follow the removal: 8 - 4 = 4.
        QCOMPARE(window->Queue_ListCount, qint64(4));
        QCOMPARE(window->ST_Items()->text(), QStringLiteral("4 items"));
        // The removed addresses may come back; the kept ones are still known.
        QVERIFY(!window->Entry_isDuplicate(QStringLiteral("VALID@a.com"), false));
        QVERIFY(window->Entry_isDuplicate(QStringLiteral("odd@g.com"), false));
        QVERIFY(window->isWindowModified());
        verifyAtRest();

        // Removing every entry empties the list of known addresses.
        exportWith(63 + 128, QString(), QStringLiteral(","), path("rest.csv"));
        QCOMPARE(addresses(), QStringList{"odd@g.com"});
        exportWith(1, QString(), QStringLiteral(","), path("none.csv"));
        // Nothing left is valid, so filter 1 writes only the header. With no custom columns, that
        // header lists all five columns.
        QCOMPARE(readFile(path("none.csv")), QStringLiteral("E-mail Address,Email Type,Test Response,Test Result,Comment\n"));
    }

    // The rows a user's stop marks cancelled were never tested: the export
    // writes them, and removes them, with the untested rows the window shows
    // them as, never with the rows that could not be tested; the counters
    // and badges follow what is left.
    void rowsAStopCancelledAreExportedAndRemovedAsUntested_data()
    {
        QTest::addColumn<qint64>("filter");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("left");
        // The expected Good, Bad and Error counters after the export, in that order.
        QTest::addColumn<QList<qint64>>("counts"); // good, bad, unable

        // Filter 16+128 writes and removes the four cancelled rows as "Not tested", leaving one
        // good row and one unable row.
        QTest::newRow("untested") << qint64(16 + 128)
                                  << QStringLiteral("E-mail Address,Test Result,\n"
                                                    "\"waiting@c.test\",\"Not tested\",\n"
                                                    "\"connecting@c.test\",\"Not tested\",\n"
                                                    "\"retried@c.test\",\"Not tested\",\n"
                                                    "\"failing@c.test\",\"Not tested\",\n")
                                  << QStringList{"ok@a.test", "down@b.test"} << QList<qint64>{1, 0, 1};
        QTest::newRow("errors") << qint64(32 + 128)
                                << QStringLiteral("E-mail Address,Test Result,\n"
                                                  "\"down@b.test\",\"Unable to test\",\n")
                                << QStringList{"ok@a.test", "waiting@c.test", "connecting@c.test", "retried@c.test",
                                               "failing@c.test"}
                                << QList<qint64>{1, 0, 0};
    }

    void rowsAStopCancelledAreExportedAndRemovedAsUntested()
    {
        QFETCH(qint64, filter);
        QFETCH(QString, file);
        QFETCH(QStringList, left);
        QFETCH(QList<qint64>, counts);

        // The user stops a list run whose rows are in every state.
        window->queueList().clear();
        window->gAddressBase.clear();
        QVERIFY(runtest::stopARunWithRowsInEveryState(*window));
        // Each cancelled row must carry "Cancelled" progress, result code 3 and the generic icon
        // before the export runs.
        for (const char *address : {"waiting@c.test", "connecting@c.test", "retried@c.test", "failing@c.test"}) {
            const qint64 row = addresses().indexOf(QLatin1String(address));
            QCOMPARE(window->queueList().cell(row, EntryCell::kProgress), QStringLiteral("Cancelled"));
            QCOMPARE(window->queueList().cell(row, EntryCell::kResultCode), QStringLiteral("3"));
            QVERIFY(window->queueList().picture(row) == EntryPicture::Icon_Recipient_Generic);
        }

        const QString target = path("stopped.csv");
        // Custom "1,0,0,1,0" keeps only address and result, matching the two-column expected
        // files.
        exportWith(filter, QStringLiteral("1,0,0,1,0"), QStringLiteral(","), target);
        QCOMPARE(readFile(target), file);
        QCOMPARE(addresses(), left);
        // The counters and badges say what is left.
        const VerificationRun &run = window->RunControl;
        QCOMPARE((QList<qint64>{run.Good_Count, run.Bad_Count, run.Error_Count}), counts);
        // The verified total is the sum of the three counters. For "untested" that is 1+0+1 = 2,
        // matching the two rows left.
        QCOMPARE(run.Status_Verified_Count, counts[0] + counts[1] + counts[2]);
        QCOMPARE((QStringList{window->CV_GoodAddresses()->FormattedCount(), window->CV_BadAddresses()->FormattedCount(),
                              window->CV_UnableToTestAddresses()->FormattedCount()}),
                 (QStringList{QString::number(counts[0]), QString::number(counts[1]),
                              QString::number(counts[2])}));
        QCOMPARE(window->ST_Items()->text(), QStringLiteral("%1 items").arg(left.size()));
        verifyAtRest();
    }

    void cancellingTheOptionsDialogChangesNothing()
    {
        window->statuses.clear();
        // 1+128 would remove the valid rows if the export ran. The unchanged count below shows
        // Cancel stopped it.
        AppSettings()->Prefs_SaveResultFilter = 1 + 128;
        window->answer = path("never.txt");
        OptionsAnswer answer(false);
        window->File_Save();
        QVERIFY(answer.shown);
        QCOMPARE(AppSettings()->Prefs_SaveResultFilter, qint64(1 + 128));
        // No proposal and no status mean Cancel ended the command before the save dialog and
        // before any progress.
        QVERIFY(window->proposedNames.isEmpty());
        QVERIFY(window->statuses.isEmpty());
        QVERIFY(!QFileInfo::exists(path("never.txt")));
        QCOMPARE(window->queueList().count(), 8);
    }

    void okWithNothingChosenEndsAsCancelled()
    {
        AppSettings()->Prefs_SaveResultFilter = 1;
        window->answer = path("never.txt");
        // Unchecks the class the filter of 1 had chosen and switches to custom data. OK on this
        // empty choice must act as Cancel and keep the stored filter.
        OptionsAnswer answer(true, [](Dlg_SaveResults *d) {
            d->CK_Good()->setChecked(false);
            d->RB_CustomData()->setChecked(true);
        });
        window->File_Save();
        QVERIFY(answer.shown);
        QCOMPARE(AppSettings()->Prefs_SaveResultFilter, qint64(1));
        QVERIFY(window->proposedNames.isEmpty());
        QVERIFY(!QFileInfo::exists(path("never.txt")));
    }

    void cancellingTheSaveDialogEndsAtRest()
    {
        window->statuses.clear();
        // A result file from earlier. An empty save answer clears it and posts only "Idle...",
        // never "Saving results to".
        window->ResultFile = QStringLiteral("/earlier.txt");
        exportWith(63 + 128, QString(), QString(), QString());
        QCOMPARE(window->ResultFile, QString());
        QCOMPARE(window->statuses, QStringList{QStringLiteral("Idle...")});
        verifyAtRest();
        QCOMPARE(window->queueList().count(), 8);
    }

    void aFileThatCannotBeWrittenIsReportedAndNothingIsRemoved()
    {
        QDir().mkpath(path("a folder"));
        // Two paths that cannot be created as files: one under folders that do not exist, and one
        // that is itself a folder.
        for (const QString &target : {path("missing/folder/out.txt"), path("a folder")}) {
            shelltest::alerts().clear();
            // 63+128 would remove every classified row if writing succeeded, so count 8 and an
            // unmodified window show nothing was removed.
            exportWith(63 + 128, QString(), QString(), target);
            QCOMPARE(shelltest::alerts().size(), 1);
            const reDevuvod::AlertRequest alert = shelltest::alerts().constFirst();
            QCOMPARE(alert.icon, int(reDevuvod::kAlertStop));
            QCOMPARE(alert.title, QStringLiteral("Error"));
            QCOMPARE(alert.message, QStringLiteral("Error creating file!"));
            QVERIFY(alert.explanation.startsWith(target));
            QCOMPARE(window->queueList().count(), 8);
            QVERIFY(!window->isWindowModified());
            verifyAtRest();
        }
        // The export does not create missing folders.
        QVERIFY(!QFileInfo::exists(path("missing")));
    }

    void removalIsRefusedDuringARun()
    {
        // Marks a run in progress. The file is still written, but removal is refused with a
        // caution alert.
        window->RunControl.Status_Processing = true;
        const QString target = path("during.txt");
        // Custom "1" keeps the address column only, and the empty delimiter falls back to a tab.
        exportWith(1 + 128, QStringLiteral("1"), QString(), target);
        QCOMPARE(readFile(target), QStringLiteral("E-mail Address\t\nvalid@a.com\t\nvalid2@h.com\t\n"));
        QCOMPARE(window->queueList().count(), 8);
        QCOMPARE(shelltest::alerts().size(), 1);
        QCOMPARE(shelltest::alerts().constFirst().icon, int(reDevuvod::kAlertCaution));
        QVERIFY(shelltest::alerts().constFirst().message.contains(QLatin1String("not removed")));
        // The bulk removal refuses by itself too.
        QCOMPARE(window->Entry_RemoveRows({0, 1}), qint64(0));
        QCOMPARE(window->queueList().count(), 8);
    }

    void theUserIsCalledBackWhenTheApplicationIsInTheBackground()
    {
        App()->Activated = true;
        exportWith(1, QString(), QString(), path("front.txt"));
        // No notifier while the application is active. The background export below creates exactly
        // one, with sound.
        QCOMPARE(moNotifierModule::Notifier().size(), size_t(0));
        App()->Activated = false;
        exportWith(1, QString(), QString(), path("back.txt"));
        QCOMPARE(moNotifierModule::Notifier().size(), size_t(1));
        QVERIFY(moNotifierModule::Notifier().front()->sound());
        App()->Activated = true;
    }

    void aFailureIsLoggedAndTheWindowReturnsToRest()
    {
        window->failOnSaving = true;
        exportWith(1 + 128, QString(), QString(), path("failed.txt"));
        QVERIFY(shelltest::errorLogLines().join(u'\n').contains(
            QLatin1String("[Dlg_Main] File_Save (method) - Nil Object Exception")));
        QVERIFY(!QFileInfo::exists(path("failed.txt")));
        QCOMPARE(window->queueList().count(), 8);
        verifyAtRest();
    }

    // answer is reset so the real QFileDialog runs, letting the test read its proposed name.
    void theSaveDialogProposesResultsWithTheExtension()
    {
        const QString target = path("chosen.csv");
        AppSettings()->Prefs_SaveResultFilter = 2;
        AppSettings()->Prefs_ExportDelimiter = QStringLiteral(",");
        window->answer.reset();
        QString proposed;
        QTimer poll;
        connect(&poll, &QTimer::timeout, [&] {
            // The cast filters out the options dialog, which is also modal, so only the save
            // dialog is answered.
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            // Recorded once, because the poll may fire again before the dialog has closed.
            if (proposed.isEmpty())
                proposed = QFileInfo(dialog->selectedFiles().value(0)).fileName();
            QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
            testenv::chooseInFileDialog(*dialog, target);
        });
        // Started before File_Save, like OptionsAnswer. Both timers fire inside the dialogs' modal
        // loops.
        poll.start(5);
        OptionsAnswer answer(true);
        window->File_Save();
        QCOMPARE(proposed, QStringLiteral("Results.csv"));
        QCOMPARE(window->ResultFile, target);
        // Filter 2 with "," writes all five columns. "--" is the type given at Entry_Add, and the
        // comment field is empty.
        QVERIFY(readFile(target).endsWith(QLatin1String("\"looks@b.com\",\"--\",\"250 Accepted\",\"Looks valid\",\"\"\n")));
    }

    void theMenuItemAndTheToolbarButtonStartTheExport()
    {
        AppSettings()->Prefs_SaveResultFilter = 4;
        AppSettings()->Prefs_ExportDelimiter = QStringLiteral(":");
        window->answer = path("menu.txt");
        QAction *item = window->menuBarOfWindow()->item(QStringLiteral("FileSaveResult"));
        QVERIFY(item);
        // Refreshes the menu's enabled state, which the check below relies on.
        window->Event_MenuBarSelected();
        QVERIFY(item->isEnabled());
        {
            // Scoped so the answerer and its timer end before the toolbar part creates its own.
            OptionsAnswer answer(true);
            item->trigger();
            QVERIFY(answer.shown);
        }
        // With ":" the fields are unquoted, and the reply's CR LF still becomes a space.
        QVERIFY(readFile(path("menu.txt")).endsWith(QLatin1String("bad@c.com:--:550 5.1.1 \"bad\" 550 gone:Bad:\n")));

        window->answer = path("toolbar.txt");
        // Refreshes the toolbar's enabled state before the button is triggered.
        window->Interface_EnableVerifyButton();
        QVERIFY(window->ToolbarMain()->ButtonExport->isEnabled());
        {
            OptionsAnswer answer(true);
            window->ToolbarMain()->ButtonExport->trigger();
            QVERIFY(answer.shown);
        }
        // Same filter, delimiter and list, so both routes must write identical files.
        QCOMPARE(readFile(path("toolbar.txt")), readFile(path("menu.txt")));

        // An empty list offers no export.
        window->queueList().clear();
        // With the list cleared, the refresh disables the export item.
        window->Event_MenuBarSelected();
        QVERIFY(!item->isEnabled());
    }
};

CORVANE_SHELL_TEST_MAIN(Main, ExportWindowTest)

#include "export_window_qtest.moc"
