// The document window's display and commands as a user meets them, in a
// real window with the real application object: the details pane and the
// item count follow the selection (click, keys, Select All), copy and drag,
// sorting by each column (refused while the rows are held), the keys that
// remove rows, the toolbar's dispatch by item name, the enabling of the
// toolbar and the menus in each state, the typed-address field's rules,
// the counters each input page keeps, and the counters after Delete, Reset
// and an import.

#include "document/run_test_support.h"
#include "support/leaks_ignored.h"

#include "app/gui/menu.h"
#include "charts/pie_chart.h"
#include "widgets/graffiti_html_label.h"
#include "model/list_sorter.h"
#include "loading/load_file.h"
#include "smtp/result_codes.h"
#include "texts/gui/email_field.h"

#include <QClipboard>
#include <QHeaderView>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QUrl>

using namespace runtest;

namespace {

// A window that records the commands the toolbar and the keys reach.
class RecordingWindow : public RunWindow {
public:
    QStringList calls;
    bool record = false;
    bool failCounting = false;

    void Verify_Start() override { record ? void(calls << "Verify_Start") : RunWindow::Verify_Start(); }
    void Verify_Cancel() override { record ? void(calls << "Verify_Cancel") : RunWindow::Verify_Cancel(); }
    void Verify_Reset_Full() override
    {
        if (record)
            calls << "Verify_Reset_Full";
        else
            RunWindow::Verify_Reset_Full();
    }
    void File_Select() override { record ? void(calls << "File_Select") : RunWindow::File_Select(); }
    void Entry_Remove(qint64 row) override
    {
        if (record)
            calls << QStringLiteral("Entry_Remove %1").arg(row);
        else
            RunWindow::Entry_Remove(row);
    }
    void Interface_UpdateListCount() override
    {
        if (failCounting && isControlLocked)
            throw NilObjectException(QStringLiteral("no count"));
        RunWindow::Interface_UpdateListCount();
    }
};

// Rows with results and replies: row r has the address u<r>@d<r % 3>.test.
struct Filled {
    QString address;
    QString server;
    QString result;
    QString code;
};

const QList<Filled> kSix = {
    {"u0@d0.test", "Found", "Valid", "2"},
    {"u1@d1.test", "Found", "Bad", "-2"},
    {"u2@d2.test", "Not found", "Unable to test", "3"},
    {"u3@d0.test", "Found", "Looks valid", "1"},
    {"u4@d1.test", "", "", ""},
    {"u5@d2.test", "Found", "Looks Bad", "-1"},
};

QString mailReply(int row)
{
    return QStringLiteral("550 5.1.1 <u%1@d%2.test> reply of row %1").arg(row).arg(row % 3);
}

QString dnsReply(int row)
{
    return QStringLiteral("d%1.test. MX 10 mx.d%1.test. – row %2").arg(row % 3).arg(row);
}

// Whether the window's pie shows the shares (valid, bad, unable, pending).
bool pieShows(Dlg_Main &window, charts::PieShares shares)
{
    DesktopCanvas *canvas = window.Canvas_Chart();
    const QImage drawn = canvas->Backdrop().toImage();
    const QImage expected =
        charts::pieChartPixmap(shares, canvas->width(), canvas->height(), canvas->devicePixelRatioF()).toImage();
    return !drawn.isNull() && drawn == expected;
}

} // namespace

class DlgMainCommandsTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QPointer<RecordingWindow> window;

    Main &app() { return *App(); }
    QueueListModel &list() { return window->queueList(); }
    Menu *bar() { return window->menuBarOfWindow(); }
    QAction *menuItem(const char *name) { return bar()->item(QString::fromLatin1(name)); }
    cListBox *view() { return window->LB_Queue(); }

    void fill(const QList<Filled> &rows)
    {
        QStringList addresses;
        for (const Filled &row : rows)
            addresses << row.address;
        addAddresses(*window, addresses);
        for (qint64 r = 0; r < rows.size(); ++r) {
            list().setCell(r, EntryCell::kLookupOutcome, rows[r].server);
            list().setCell(r, EntryCell::kProgress, rows[r].result);
            list().setCell(r, EntryCell::kResultCode, rows[r].code);
            if (!rows[r].code.isEmpty()) {
                list().setTag(r, EntryCell::kVerifierStatus, mailReply(int(r)));
                list().setTag(r, EntryCell::kDetail, QString::fromLatin1(dnsReply(int(r)).toUtf8().toBase64()));
            }
        }
        window->List_MirrorToArray(-1, -1);
        window->Interface_CountResults();
        window->Interface_UpdateResults(false);
    }

    QPoint rowPoint(int row, int column = 2)
    {
        return view()->visualRect(list().index(row, column)).center();
    }

    void clickRow(int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::mouseClick(view()->viewport(), Qt::LeftButton, modifiers, rowPoint(row));
    }

    QString pane() { return window->ED_ServerResponse()->toPlainText(); }
    QString items() { return window->ST_Items()->text(); }

    QStringList addresses()
    {
        QStringList all;
        for (qint64 row = 0; row < list().count(); ++row)
            all << list().cell(row, EntryCell::kAddress);
        return all;
    }

    void clickHeading(int column, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QHeaderView *header = view()->horizontalHeader();
        const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
        QTest::mouseClick(header->viewport(), Qt::LeftButton, modifiers, QPoint(x, header->height() / 2));
    }

    void refreshMenus() { app().Interface_EnableMenuItems(bar()); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        setErrorLogFolder(m_dir.filePath(QStringLiteral("Error Logs")));
        QDir().mkpath(errorLogFolder());
        platform::setBeeper([] { ++beeps(); });
        quietActivities();
    }

    void init()
    {
        applyRunSettings(app(), QString(), m_dir.filePath(QStringLiteral("Connection Logs")));
        beeps() = 0;
        window = new RecordingWindow;
        window->resize(820, 760);
        window->show();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        QGuiApplication::clipboard()->clear();
    }

    void cleanup()
    {
        if (window)
            window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // ---- Selection, details and item count ------------------------------------------------

    void detailsAndItemCountFollowTheSelection()
    {
        fill(kSix);
        QCOMPARE(items(), QStringLiteral("6 items"));
        clickRow(2);
        QCOMPARE(pane(), mailReply(2));
        QCOMPARE(items(), QStringLiteral("1 of 6 selected"));
        // Keys: Shift+Down adds row 3; the pane keeps the lowest row.
        QTest::keyClick(view(), Qt::Key_Down, Qt::ShiftModifier);
        QCOMPARE(items(), QStringLiteral("2 of 6 selected"));
        QCOMPARE(pane(), mailReply(2));
        // Down alone moves the selection to row 4, which has no reply.
        QTest::keyClick(view(), Qt::Key_Down);
        QCOMPARE(items(), QStringLiteral("1 of 6 selected"));
        QCOMPARE(pane(), QString());
        // Ctrl+click adds row 0, now the lowest.
        clickRow(0, Qt::ControlModifier);
        QCOMPARE(items(), QStringLiteral("2 of 6 selected"));
        QCOMPARE(pane(), mailReply(0));
        // The DNS view shows the decoded reply of the same row.
        window->RB_DNSServerResponse()->setChecked(true);
        QCOMPARE(pane(), dnsReply(0));
        window->RB_MailServerResponse()->setChecked(true);
        // Select All from the menu, with the list focused.
        view()->setFocus();
        QTRY_COMPARE(window->FocusedControl.data(), static_cast<QWidget *>(view()));
        refreshMenus();
        QVERIFY(menuItem("EditSelectAllMenu")->isEnabled());
        menuItem("EditSelectAllMenu")->trigger();
        QVERIFY(!window->isControlLocked);
        QCOMPARE(items(), QStringLiteral("6 of 6 selected"));
        QCOMPARE(pane(), mailReply(0));
        QVERIFY(window->ToolbarMain()->DeleteButton->isEnabled());
        // Nothing selected: an empty pane.
        view()->clearSelection();
        QCOMPARE(items(), QStringLiteral("6 items"));
        QCOMPARE(pane(), QString());
        QVERIFY(!window->ToolbarMain()->DeleteButton->isEnabled());
    }

    void selectAllReleasesItsGuardWhateverHappens()
    {
        fill(kSix);
        view()->setFocus();
        QTRY_COMPARE(window->FocusedControl.data(), static_cast<QWidget *>(view()));
        window->failCounting = true;
        bool failed = false;
        try {
            // The failure passes through Qt's selection code, which then
            // keeps what it had allocated.
            const testenv::LeaksIgnored qtKeeps;
            window->menuHandlers().run(QStringLiteral("EditSelectAllMenu"));
        } catch (const NilObjectException &) {
            failed = true;
        }
        QVERIFY(failed);
        QVERIFY(!window->isControlLocked);
        window->failCounting = false;
        // The typed-address field: its text is selected, no guard is set.
        window->PagePanel_Input()->setCurrentIndex(1);
        window->ED_EmailAddress()->setText(QStringLiteral("someone@example.org"));
        window->ED_EmailAddress()->setFocus();
        QTRY_COMPARE(window->focusWidget(), static_cast<QWidget *>(window->ED_EmailAddress()));
        QCOMPARE(window->menuHandlers().run(QStringLiteral("EditSelectAllMenu")), std::optional<bool>(true));
        QCOMPARE(window->ED_EmailAddress()->selectedText(), QStringLiteral("someone@example.org"));
        QVERIFY(!window->isControlLocked);
    }

    // A menu opened over the list keeps the list as the window's focus.
    void aMenuOverTheListKeepsItFocused()
    {
        fill(kSix);
        view()->setFocus();
        QTRY_COMPARE(window->FocusedControl.data(), static_cast<QWidget *>(view()));
        QMenu *edit = bar()->menuNamed(QStringLiteral("EditMenu"));
        edit->popup(QPoint(0, 0));
        QTRY_VERIFY(edit->isVisible());
        QCOMPARE(window->FocusedControl.data(), static_cast<QWidget *>(view()));
        QVERIFY(menuItem("EditCopy")->isEnabled());
        edit->hide();
        // A real change of focus clears it.
        window->ED_Log()->setFocus();
        QTRY_VERIFY(!window->FocusedControl);
    }

    // ---- Copy and drag ---------------------------------------------------------------------

    void copyPutsCellsTwoToFiveOfTheSelectedRows()
    {
        fill(kSix);
        clickRow(3);
        clickRow(1, Qt::ControlModifier);
        view()->setFocus();
        QTRY_VERIFY(view()->hasFocus());
        refreshMenus();
        QVERIFY(menuItem("EditCopy")->isEnabled());
        menuItem("EditCopy")->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 QStringLiteral("u1@d1.test\t--\tFound\tBad\nu3@d0.test\t--\tFound\tLooks valid"));
        // Nothing selected: the clipboard gets the empty text.
        view()->clearSelection();
        menuItem("EditCopy")->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), QString());
    }

    void draggingARowGivesItsAddress()
    {
        fill(kSix);
        window->ED_EmailAddress()->setText(QStringLiteral("typed@example.org"));
        clickRow(1);
        clickRow(4, Qt::ControlModifier);
        QMimeData drag;
        QVERIFY(window->LB_Queue_DragRow(drag, 4));
        QCOMPARE(drag.text(), QStringLiteral("u4@d1.test"));
        QVERIFY(!drag.hasHtml());
        QCOMPARE(window->ED_EmailAddress()->text(), QString());
    }

    // ---- Sorting ---------------------------------------------------------------------------

    void sortingByEachColumn()
    {
        fill(kSix);
        clickRow(2); // u2@d2.test
        clickHeading(0);
        QCOMPARE(addresses(), QStringList({"u1@d1.test", "u5@d2.test", "u4@d1.test", "u3@d0.test", "u0@d0.test",
                                           "u2@d2.test"}));
        // The selection and the workers' mirror follow the rows.
        QCOMPARE(window->List_SelectedRows(), std::vector<qint64>({5}));
        QCOMPARE(pane(), mailReply(2));
        for (qint64 row = 0; row < list().count(); ++row)
            QCOMPARE(window->Queue.cell(row, EntryCell::kAddress), list().cell(row, EntryCell::kAddress));
        QVERIFY(window->isWindowModified());
        clickHeading(0);
        QCOMPARE(addresses(), QStringList({"u2@d2.test", "u0@d0.test", "u3@d0.test", "u4@d1.test", "u5@d2.test",
                                           "u1@d1.test"}));
        QCOMPARE(view()->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
        clickHeading(2);
        QCOMPARE(addresses(), QStringList({"u0@d0.test", "u1@d1.test", "u2@d2.test", "u3@d0.test", "u4@d1.test",
                                           "u5@d2.test"}));
        // With Ctrl (Command) down the address column sorts by domain.
        clickHeading(3);
        clickHeading(2, Qt::ControlModifier);
        QCOMPARE(addresses(), QStringList({"u0@d0.test", "u3@d0.test", "u1@d1.test", "u4@d1.test", "u2@d2.test",
                                           "u5@d2.test"}));
        clickHeading(5);
        QCOMPARE(addresses(), QStringList({"u4@d1.test", "u1@d1.test", "u5@d2.test", "u3@d0.test", "u2@d2.test",
                                           "u0@d0.test"}));
        clickHeading(4);
        QCOMPARE(addresses().first(), QStringLiteral("u4@d1.test"));
        QCOMPARE(addresses().last(), QStringLiteral("u2@d2.test"));
    }

    void sortingIsRefusedWhileTheRowsAreHeld()
    {
        fill(kSix);
        const QStringList before = addresses();
        clickHeading(2);
        clickHeading(2);
        const QStringList sorted = addresses();
        QVERIFY(sorted != before);
        bool *flags[] = {&window->RunControl.Status_Processing, &window->Status_LoadingDocument,
                         &window->Status_Saving_Document};
        for (bool *flag : flags) {
            *flag = true;
            clickHeading(0);
            QCOMPARE(addresses(), sorted);
            QCOMPARE(view()->horizontalHeader()->sortIndicatorSection(), -1);
            window->List_Sort(2, Qt::AscendingOrder);
            QCOMPARE(addresses(), sorted);
            *flag = false;
        }
        clickHeading(2);
        QCOMPARE(addresses(), before);
    }

    // A long list sorts on a thread of its own (every list here, with the
    // bound lowered); the order is applied once the window's event loop
    // takes it, so the rows can be changed in between.
    void aLongListSortsOnItsOwnThread()
    {
        window->List_SortInBackgroundFrom = 1;
        fill(kSix);
        clickRow(2); // u2@d2.test
        window->List_Sort(0, Qt::AscendingOrder);
        QVERIFY(window->listSorter().isWorking());
        QCOMPARE(addresses().first(), QStringLiteral("u0@d0.test")); // not yet
        QTRY_VERIFY(!window->listSorter().isWorking());
        QCOMPARE(addresses(), QStringList({"u1@d1.test", "u5@d2.test", "u4@d1.test", "u3@d0.test", "u0@d0.test",
                                           "u2@d2.test"}));
        QCOMPARE(window->List_SelectedRows(), std::vector<qint64>({5}));
        QCOMPARE(pane(), mailReply(2));
        for (qint64 row = 0; row < list().count(); ++row)
            QCOMPARE(window->Queue.cell(row, EntryCell::kAddress), list().cell(row, EntryCell::kAddress));
        QVERIFY(window->isWindowModified());

        // A later sort takes the place of one still at work.
        window->List_Sort(0, Qt::DescendingOrder);
        window->List_Sort(2, Qt::DescendingOrder);
        QTRY_VERIFY(!window->listSorter().isWorking());
        const QStringList byAddress = {"u5@d2.test", "u4@d1.test", "u3@d0.test", "u2@d2.test", "u1@d1.test",
                                       "u0@d0.test"};
        QCOMPARE(addresses(), byAddress);
        QCoreApplication::processEvents();
        QCOMPARE(addresses(), byAddress);
    }

    void rowsThatChangeWhileTheListSortsEndSortedAsTheyAreThen()
    {
        window->List_SortInBackgroundFrom = 1;
        fill(kSix);
        // A result that changes while the order is computed counts as it is
        // after the change.
        window->List_Sort(0, Qt::AscendingOrder);
        list().setCell(4, EntryCell::kResultCode, QStringLiteral("-2")); // u4: untested -> bad
        QTRY_COMPARE(addresses(), QStringList({"u1@d1.test", "u4@d1.test", "u5@d2.test", "u3@d0.test", "u0@d0.test",
                                               "u2@d2.test"}));
        // Rows added and removed meanwhile take their places too.
        window->List_Sort(2, Qt::DescendingOrder);
        addAddresses(*window, {QStringLiteral("u9@d0.test"), QStringLiteral("a0@d0.test")});
        list().removeEntries(0, 1); // u1@d1.test
        QTRY_COMPARE(addresses(), QStringList({"u9@d0.test", "u5@d2.test", "u4@d1.test", "u3@d0.test", "u2@d2.test",
                                               "u0@d0.test", "a0@d0.test"}));
        QVERIFY(!window->listSorter().isWorking());
        for (qint64 row = 0; row < list().count(); ++row)
            QCOMPARE(window->Queue.cell(row, EntryCell::kAddress), list().cell(row, EntryCell::kAddress));

        // Rows changed after the order was computed, before the window took
        // it: the order computed is dropped, never applied to other rows.
        window->List_Sort(2, Qt::AscendingOrder);
        window->listSorter().waitForThreads(); // the order waits in the event queue
        QVERIFY(window->listSorter().isWorking());
        list().removeEntries(0, 2); // u9 and u5
        QTRY_COMPARE(addresses(), QStringList({"a0@d0.test", "u0@d0.test", "u2@d2.test", "u3@d0.test", "u4@d1.test"}));
    }

    // A sort on its own thread abandoned for one made at once: the abandoned
    // thread may still read the rows, so the new order is applied, and the
    // rows change, only once that thread has ended and been waited for.
    void anAbandonedSortsThreadEndsBeforeTheRowsChange()
    {
        window->List_SortInBackgroundFrom = 1;
        fill(kSix);
        window->List_Sort(0, Qt::AscendingOrder);
        QVERIFY(window->listSorter().isWorking());
        window->List_SortInBackgroundFrom = 1000; // six rows now sort here and now
        window->List_Sort(2, Qt::DescendingOrder);
        QVERIFY(!window->listSorter().isWorking());
        QVERIFY(!window->listSorter().hasThreads());
        const QStringList byAddress = {"u5@d2.test", "u4@d1.test", "u3@d0.test", "u2@d2.test", "u1@d1.test",
                                       "u0@d0.test"};
        QCOMPARE(addresses(), byAddress);
        list().setCell(0, EntryCell::kResultCode, QStringLiteral("-2"));
        list().removeEntries(0, 2); // u5 and u4: their texts are freed
        QCoreApplication::processEvents();
        QCOMPARE(addresses(), byAddress.mid(2));
    }

    void aSortIsDroppedWhenTheRowsAreHeldMeanwhile()
    {
        window->List_SortInBackgroundFrom = 1;
        fill(kSix);
        const QStringList before = addresses();
        QHeaderView *header = view()->horizontalHeader();
        bool *flags[] = {&window->RunControl.Status_Processing, &window->Status_LoadingDocument,
                         &window->Status_Saving_Document};
        for (bool *flag : flags) {
            header->setSortIndicator(0, Qt::AscendingOrder); // as the click sets it
            window->List_Sort(0, Qt::AscendingOrder);
            *flag = true;
            QTRY_VERIFY(!window->listSorter().isWorking());
            QCoreApplication::processEvents();
            QCOMPARE(addresses(), before);
            QCOMPARE(header->sortIndicatorSection(), -1);
            *flag = false;
        }
        // A window closed while its list sorts waits for the sort's thread.
        window->List_Sort(2, Qt::DescendingOrder);
        QVERIFY(window->listSorter().isWorking());
        window->Document_HasChanged(false);
        window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!window);
    }

    // ---- Keys ------------------------------------------------------------------------------

    void keysRemoveTheSelectedRows()
    {
        fill(kSix);
        view()->setFocus();
        window->record = true;
        view()->clearSelection();
        QTest::keyClick(view(), Qt::Key_Delete);
        QVERIFY(window->calls.isEmpty());
        QTest::keyClick(view(), Qt::Key_Backspace);
        QCOMPARE(window->calls, QStringList({"Entry_Remove -1"}));
        window->record = false;
        clickRow(1);
        clickRow(3, Qt::ControlModifier);
        QCOMPARE(pane(), mailReply(1));
        QVERIFY(!pane().isEmpty());
        QTest::keyClick(view(), Qt::Key_Delete);
        QCOMPARE(addresses(), QStringList({"u0@d0.test", "u2@d2.test", "u4@d1.test", "u5@d2.test"}));
        // The details pane no longer shows a row that went.
        QCOMPARE(pane(), QString());
        // The counters count what is left: one valid, one bad, one unable.
        QCOMPARE(window->CV_GoodAddresses()->FormattedCount(), QStringLiteral("1"));
        QCOMPARE(window->CV_BadAddresses()->FormattedCount(), QStringLiteral("1"));
        QCOMPARE(window->CV_UnableToTestAddresses()->FormattedCount(), QStringLiteral("1"));
        QCOMPARE(window->LB_Results()->item(0, 2)->text(), QStringLiteral("33.33%"));
        QCOMPARE(items(), QStringLiteral("4 items"));
    }

    // ---- Toolbar -----------------------------------------------------------------------------

    void toolbarDispatchesByItemName()
    {
        fill(kSix);
        window->record = true;
        Toolbar_Main *toolbar = window->ToolbarMain();
        const auto press = [&](QAction *item) {
            window->calls.clear();
            window->ToolbarMain_Pressed(item);
            return window->calls;
        };
        QCOMPARE(press(toolbar->RunButton), QStringList({"Verify_Start"}));
        QCOMPARE(press(toolbar->StopButton), QStringList({"Verify_Cancel"}));
        QCOMPARE(press(toolbar->ResetButton), QStringList({"Verify_Reset_Full"}));
        QCOMPARE(press(toolbar->ImportButton), QStringList({"File_Select"}));
        // Delete acts on a selection only.
        view()->clearSelection();
        QCOMPARE(press(toolbar->DeleteButton), QStringList());
        clickRow(2);
        QCOMPARE(press(toolbar->DeleteButton), QStringList({"Entry_Remove -1"}));
        // Spacers and unknown names do nothing; an item is known by its
        // name, not by the object.
        for (QAction *item : {toolbar->Separator1, toolbar->Separator2, toolbar->FlexibleSpace})
            QCOMPARE(press(item), QStringList());
        QAction stranger(QStringLiteral("Start"));
        stranger.setObjectName(QStringLiteral("SomethingElse"));
        QCOMPARE(press(&stranger), QStringList());
        QAction lookalike(QStringLiteral("Anything"));
        lookalike.setObjectName(QStringLiteral("RunButton"));
        QCOMPARE(press(&lookalike), QStringList({"Verify_Start"}));
        // The single-address page: Reset clears the shown result first,
        // Delete clears the typed address.
        window->PagePanel_Input()->setCurrentIndex(1);
        window->ED_EmailAddress()->setText(QStringLiteral("someone@example.org"));
        window->ST_SingleResult()->setText(QStringLiteral("Address is Valid"));
        window->StatusIcon()->setBackdrop(Icon_OK_Thick());
        QCOMPARE(press(toolbar->ResetButton), QStringList({"Verify_Reset_Full"}));
        QCOMPARE(window->ST_SingleResult()->text(), QString());
        QVERIFY(window->StatusIcon()->Backdrop().isNull());
        QCOMPARE(press(toolbar->DeleteButton), QStringList());
        QCOMPARE(window->ED_EmailAddress()->text(), QString());
        QCOMPARE(list().count(), 6);
    }

    // ---- Enabling ------------------------------------------------------------------------------

    void toolbarAndMenusFollowTheWindowsState()
    {
        Toolbar_Main *toolbar = window->ToolbarMain();
        const auto state = [&] {
            window->Interface_EnableVerifyButton();
            refreshMenus();
            QString text;
            for (QAction *item : {toolbar->RunButton, toolbar->StopButton, toolbar->ResetButton, toolbar->ImportButton,
                                  toolbar->ButtonExport, toolbar->DeleteButton, toolbar->FindButton,
                                  toolbar->HelpButton, toolbar->PreferencesButton})
                text += item->isEnabled() ? u'+' : u'-';
            text += u' ';
            for (const char *name : {"FileSelectFile", "FileClose", "FileSave", "FileSaveas", "VerifyVerify",
                                     "FileSaveResult", "EditFind", "EditFindAgain", "FilePrintMenu", "EditPaste"})
                text += menuItem(name)->isEnabled() ? u'+' : u'-';
            return text + u' ' + menuItem("VerifyVerify")->text();
        };
        // Compared with the command table for the same state: the window
        // shows exactly what the table says.
        const auto expected = [&] {
            const CommandEnabling e = commandEnabling(window->Interface_CommandState(true));
            QString text;
            for (const bool on : {e.start, e.stop, e.reset, e.import, e.exportResults, e.remove, e.find, e.help,
                                  e.preferences})
                text += on ? u'+' : u'-';
            text += u' ';
            for (const bool on : {e.menuImport, e.menuClose, e.menuSave, e.menuSave, e.menuVerify, e.menuExport,
                                  e.menuFind, e.menuFindAgain, e.menuPrint, e.menuPaste})
                text += on ? u'+' : u'-';
            return text + u' ' + (e.verifyStops ? QStringLiteral("Stop") : QStringLiteral("Start"));
        };
        // What is offered agrees with what the window refuses.
        using Change = Dlg_Main::ListChange;
        const auto agrees = [&] {
            QCOMPARE(toolbar->ImportButton->isEnabled(), !window->List_RefusesChange(Change::Replace));
            QCOMPARE(menuItem("FileSelectFile")->isEnabled(), !window->List_RefusesChange(Change::Replace));
            if (toolbar->RunButton->isEnabled())
                QVERIFY(!window->List_RefusesChange(Change::Run));
            if (toolbar->DeleteButton->isEnabled() && window->PagePanel_Input()->currentIndex() == 0)
                QVERIFY(!window->List_RefusesChange(Change::Remove));
            if (menuItem("FileSave")->isEnabled())
                QVERIFY(!window->List_RefusesChange(Change::Save));
        };
        // Idle, empty list: Import, Help and Preferences (and the window's Close).
        QCOMPARE(state().left(9), QStringLiteral("---+---++"));
        QCOMPARE(state(), expected());
        agrees();
        fill(kSix);
        QCOMPARE(state().left(9), QStringLiteral("+-+++-+++"));
        QCOMPARE(state(), expected());
        clickRow(1);
        QCOMPARE(state().left(9), QStringLiteral("+-+++++++"));
        QCOMPARE(state(), expected());
        agrees();
        // Loading: no run, no removal; Import may replace the list.
        window->Status_LoadingDocument = true;
        QCOMPARE(state().left(9), QStringLiteral("---++-+++"));
        QCOMPARE(state().mid(10, 2), QStringLiteral("+-"));
        QCOMPARE(state(), expected());
        agrees();
        window->Status_LoadingDocument = false;
        // Saving: the same.
        window->Status_Saving_Document = true;
        QCOMPARE(state().left(9), QStringLiteral("----+-+++"));
        QCOMPARE(state(), expected());
        agrees();
        window->Status_Saving_Document = false;
        // Running: Stop, and the Verify item stops.
        window->RunControl.Status_Processing = true;
        window->Interface_ApplyCommandEnabling();
        refreshMenus();
        QCOMPARE(menuItem("VerifyVerify")->text(), QStringLiteral("Stop"));
        QVERIFY(menuItem("VerifyVerify")->isEnabled());
        QVERIFY(!menuItem("FileSelectFile")->isEnabled());
        QVERIFY(!menuItem("FileClose")->isEnabled());
        QVERIFY(toolbar->StopButton->isEnabled());
        QVERIFY(!toolbar->RunButton->isEnabled());
        QVERIFY(!window->GL_Instructions()->isEnabled());
        QCOMPARE(state(), expected());
        agrees();
        window->RunControl.Status_Processing = false;
        // The single-address page: Start for an address that can be tested.
        window->PagePanel_Input()->setCurrentIndex(1);
        QCOMPARE(state().left(9), QStringLiteral("--++---++"));
        window->ED_EmailAddress()->setText(QStringLiteral("someone@"));
        QCOMPARE(state().left(9), QStringLiteral("--++-+-++"));
        QVERIFY(!window->PushButton2()->isEnabled());
        window->ED_EmailAddress()->setText(QStringLiteral("someone@example.org"));
        QCOMPARE(state().left(9), QStringLiteral("+-++-+-++"));
        QVERIFY(window->PushButton2()->isEnabled());
        QCOMPARE(state(), expected());
    }

    // ---- The typed address -----------------------------------------------------------------------

    void theTypedAddressField()
    {
        window->PagePanel_Input()->setCurrentIndex(1);
        EmailField *field = window->ED_EmailAddress();
        // A text with a Tab or a line break keeps its first part only; the
        // result of an earlier test disappears.
        window->ST_SingleResult()->setText(QStringLiteral("Address is bad"));
        window->StatusIcon()->setBackdrop(Icon_KO_Thick());
        field->setText(QStringLiteral("first@example.org\tSmith"));
        QCOMPARE(field->text(), QStringLiteral("first@example.org"));
        QCOMPARE(window->ST_SingleResult()->text(), QString());
        QVERIFY(window->StatusIcon()->Backdrop().isNull());
        field->setText(QStringLiteral("a@b.example\r\nsecond@line.example"));
        QCOMPARE(field->text(), QStringLiteral("a@b.example"));
        field->setText(QStringLiteral("\nnothing"));
        QCOMPARE(field->text(), QString());
        // A drop puts in the address the line holds.
        QMimeData text;
        text.setText(QStringLiteral("Write to Jane <jane.doe@example.org> today"));
        window->ED_EmailAddress_DropObject(&text, Qt::CopyAction);
        QCOMPARE(field->text(), QStringLiteral("jane.doe@example.org"));
        // A mail-header line is refused silently; no text beeps.
        QMimeData header;
        header.setText(QStringLiteral("Delivered-To: other@example.org"));
        window->ED_EmailAddress_DropObject(&header, Qt::CopyAction);
        QCOMPARE(field->text(), QStringLiteral("jane.doe@example.org"));
        QCOMPARE(beeps(), 0);
        QMimeData none;
        none.setData(QStringLiteral("application/x-picture"), QByteArrayLiteral("\x89PNG"));
        window->ED_EmailAddress_DropObject(&none, Qt::CopyAction);
        QCOMPARE(beeps(), 1);
        QCOMPARE(field->text(), QStringLiteral("jane.doe@example.org"));
        // While a run holds the typed address, a drop changes nothing.
        field->setReadOnly(true);
        window->ED_EmailAddress_DropObject(&text, Qt::CopyAction);
        field->setReadOnly(false);
        // Focus: the field becomes the window's focus and stays so after.
        field->setFocus();
        QTRY_COMPARE(window->FocusedControl.data(), static_cast<QWidget *>(field));
        window->ED_Log()->setFocus();
        QTRY_VERIFY(!field->hasFocus());
        QCOMPARE(window->FocusedControl.data(), static_cast<QWidget *>(field));
    }

    // ---- Counters ------------------------------------------------------------------------------

    // The typed address's counts stay on its page; the list page shows the
    // list's.
    void eachPageShowsItsOwnCounts()
    {
        fill(kSix);
        QCOMPARE(window->CV_GoodAddresses()->FormattedCount(), QStringLiteral("2"));
        window->PagePanel_Input()->setCurrentIndex(1);
        window->ED_EmailAddress()->setText(QStringLiteral("someone@example.org"));
        // Nothing tested on this page yet.
        QCOMPARE(window->CV_GoodAddresses()->FormattedCount(), QStringLiteral("0"));
        // The test of the typed address ends unable to test.
        window->RunControl.page = 1;
        window->RunControl.Status_Processing = true;
        window->RunControl.Good_Count = window->RunControl.Bad_Count = window->RunControl.Error_Count = 0;
        window->RunControl.Status_Verified_Count = 0;
        window->VerifierInterface_VerifyResult(-1, QString(), VerifyResultCode::kUnableToTest, QStringLiteral("451"));
        QVERIFY(!window->RunControl.Status_Processing);
        QCOMPARE(window->CV_UnableToTestAddresses()->FormattedCount(), QStringLiteral("1"));
        QCOMPARE(window->CV_GoodAddresses()->FormattedCount(), QStringLiteral("0"));
        // The pie and the percentage are the typed address's too.
        QVERIFY(pieShows(*window, {0, 0, 100, 0}));
        QCOMPARE(window->Label_Progress()->text(), QStringLiteral("100%"));
        // Cancel: back to the list's counts.
        window->PushButton1()->click();
        QCOMPARE(window->PagePanel_Input()->currentIndex(), 0);
        QVERIFY(pieShows(*window, {100.0 * 2 / 6, 100.0 * 2 / 6, 100.0 / 6, 100.0 / 6}));
        QCOMPARE(window->Label_Progress()->text(), QStringLiteral("83%"));
        QCOMPARE(window->CV_GoodAddresses()->FormattedCount(), QStringLiteral("2"));
        QCOMPARE(window->CV_BadAddresses()->FormattedCount(), QStringLiteral("2"));
        QCOMPARE(window->CV_UnableToTestAddresses()->FormattedCount(), QStringLiteral("1"));
        QCOMPARE(window->ST_Tested()->text(), QStringLiteral("5/6"));
        // And back again to the typed address's.
        Q_EMIT window->GL_Instructions()->linkActivated(QStringLiteral("ManualCheck"));
        QCOMPARE(window->CV_UnableToTestAddresses()->FormattedCount(), QStringLiteral("1"));
        QCOMPARE(window->CV_GoodAddresses()->FormattedCount(), QStringLiteral("0"));
        // Reset on this page forgets them.
        window->ToolbarMain_Pressed(window->ToolbarMain()->ResetButton);
        QCOMPARE(window->CV_UnableToTestAddresses()->FormattedCount(), QStringLiteral("0"));
        window->PushButton1()->click();
        QCOMPARE(window->CV_UnableToTestAddresses()->FormattedCount(), QStringLiteral("1"));
        window->PagePanel_Input()->setCurrentIndex(1);
        QCOMPARE(window->CV_UnableToTestAddresses()->FormattedCount(), QStringLiteral("0"));
    }

    // A document saved on the typed address's page opens on it with that
    // page's figures (nothing tested there yet), not the list's over one
    // address; the list page shows the list's.
    void aDocumentOpenedOnTheTypedAddressPageShowsThatPagesFigures()
    {
        fill(kSix);
        window->PagePanel_Input()->setCurrentIndex(1);
        window->ED_EmailAddress()->setText(QStringLiteral("someone@example.org"));
        const QString path = m_dir.filePath(QStringLiteral("typed-page.cvq"));
        window->VerifyDocumentFile = path;
        window->Document_Save();
        QVERIFY(QFile::exists(path));

        QPointer<RunWindow> opened = new RunWindow;
        opened->resize(820, 760);
        opened->VerifyDocumentFile = path;
        QVERIFY(opened->Document_Open());
        QCOMPARE(opened->PagePanel_Input()->currentIndex(), 1);
        QCOMPARE(opened->Label_Progress()->text(), QStringLiteral("0%"));
        QCOMPARE(opened->CV_GoodAddresses()->FormattedCount(), QStringLiteral("0"));
        QVERIFY(pieShows(*opened, {0, 0, 0, 100}));
        opened->PagePanel_Input()->setCurrentIndex(0);
        QCOMPARE(opened->Label_Progress()->text(), QStringLiteral("83%"));
        QCOMPARE(opened->CV_GoodAddresses()->FormattedCount(), QStringLiteral("2"));
        QVERIFY(pieShows(*opened, {100.0 * 2 / 6, 100.0 * 2 / 6, 100.0 / 6, 100.0 / 6}));
        opened->Document_HasChanged(false);
        closeWindow(opened);
    }

    void countersFollowTheListAfterResetAndAnImport()
    {
        fill(kSix);
        QCOMPARE(window->LB_Results()->item(0, 1)->text(), QStringLiteral("2"));
        QCOMPARE(window->LB_Results()->item(0, 2)->text(), QStringLiteral("40.00%"));
        window->ToolbarMain_Pressed(window->ToolbarMain()->ResetButton);
        for (cColoredCountLabel *badge :
             {window->CV_GoodAddresses(), window->CV_BadAddresses(), window->CV_UnableToTestAddresses()})
            QCOMPARE(badge->FormattedCount(), QStringLiteral("0"));
        QCOMPARE(window->ST_Tested()->text(), QStringLiteral("Idle..."));
        // A dropped file adds its addresses; the counters stay those of the list.
        list().setCell(0, EntryCell::kResultCode, QStringLiteral("2"));
        list().setCell(0, EntryCell::kProgress, QStringLiteral("Valid"));
        const QString file = m_dir.filePath(QStringLiteral("more.txt"));
        shelltest::writeFile(file, QByteArrayLiteral("new1@n.test\nnew2@n.test\n"));
        QMimeData drop;
        drop.setUrls({QUrl::fromLocalFile(file)});
        window->Event_DropObject(&drop, Qt::CopyAction);
        QVERIFY(spinUntil([&] { return list().count() == 8 && !window->Status_LoadingDocument; }, 10000));
        QCOMPARE(window->CV_GoodAddresses()->FormattedCount(), QStringLiteral("1"));
        QCOMPARE(window->LB_Results()->item(0, 2)->text(), QStringLiteral("100.00%"));
        QCOMPARE(items(), QStringLiteral("1 of 8 selected"));
        QVERIFY(window->ToolbarMain()->RunButton->isEnabled());
        QVERIFY(window->ToolbarMain()->ImportButton->isEnabled());
    }

    // Labels that show addresses, server text and file names show them as
    // plain text.
    void outsideTextIsShownAsPlainText()
    {
        const QString markup = QStringLiteral("<b>x</b>@example.org");
        window->Interface_UpdateStatus(markup, false);
        window->PagePanel_Input()->setCurrentIndex(1);
        window->Interface_UpdateSingleResult(markup, false);
        for (QLabel *label : {window->ST_Status(), window->ST_SingleResult(), window->ST_Items(),
                              window->ST_Tested(), window->ST_Current()})
            QCOMPARE(label->textFormat(), Qt::PlainText);
        QCOMPARE(window->ST_Status()->text(), markup);
    }
};

CORVANE_SHELL_TEST_MAIN(Main, DlgMainCommandsTest)
#include "dlg_main_commands_qtest.moc"
