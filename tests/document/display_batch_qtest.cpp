// What a tick of a run shows when its records are replayed as one display
// batch: the same reports given to two windows, one record at a time and as
// one replay of a worker queue, leave the same counters, labels, pictures,
// details pane, selection, scrolling, console, menus and commands, while the
// batch draws its pictures and runs the menu pass only once.

#include "document/run_test_support.h"

#include "app/gui/menu.h"
#include "run/connection_log.h"
#include "smtp/result_codes.h"
#include "smtp/worker_queue.h"

#include <QAction>
#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QTableWidget>
#include <QTextBlock>
#include <QTextDocument>

#include <functional>

using namespace runtest;

namespace {

// Counts the progress pictures drawn and the menu passes the window runs.
class CountingWindow : public RunWindow {
public:
    int ringsDrawn = 0;
    int menuPasses = 0;

    QPixmap DoubleDonut_Progress(double progress, double share1, double share2, double share3, double total,
                                 int width, int height, const QString &format, bool flag) override
    {
        ++ringsDrawn;
        return Dlg_Main::DoubleDonut_Progress(progress, share1, share2, share3, total, width, height, format, flag);
    }

    void Event_MenuBarSelected() override
    {
        ++menuPasses;
        Dlg_Main::Event_MenuBarSelected();
    }
};

using Step = std::function<void(Dlg_Main &)>;

// What one pacing tick may bring: progress and status of rows taken by
// connections, log lines of several slots, results of every kind, retries
// and errors, the scheduler's selection and current row, a row selected
// twice, and enough log lines to empty the console on the way.
QList<Step> aTicksReports(int rows, int results, bool toTheEnd)
{
    QList<Step> steps;
    for (int r = 0; r < results; ++r) {
        const QString row = QString::number(r);
        steps << [r](Dlg_Main &w) { w.VerifierInterface_EntryUpdateProgress(r, QStringLiteral("Connecting...")); };
        steps << [r](Dlg_Main &w) { w.VerifierInterface_EntrySetStatus(r, QStringLiteral("[Locked]")); };
        steps << [r, row](Dlg_Main &w) { w.VerifierInterface_UpdateLog(QStringLiteral("> RCPT TO:<r") + row + QStringLiteral("@x.test>\r"), r % 3 + 1); };
        switch (r % 5) {
        case 0:
            steps << [r, row](Dlg_Main &w) { w.VerifierInterface_VerifyResult(r, QStringLiteral("valid."), VerifyResultCode::kValid, QStringLiteral("250 2.1.5 Ok ") + row); };
            break;
        case 1:
            steps << [r, row](Dlg_Main &w) { w.VerifierInterface_VerifyResult(r, QStringLiteral("bad."), VerifyResultCode::kBad, QStringLiteral("550 5.1.1 No such user ") + row); };
            break;
        case 2:
            steps << [r](Dlg_Main &w) { w.VerifierInterface_VerifyResult(r, QStringLiteral("1"), VerifyResultCode::kRetryNotice, QString()); };
            steps << [r](Dlg_Main &w) { w.VerifierInterface_VerifyError(r, 101, 2); };
            break;
        case 3:
            steps << [r, row](Dlg_Main &w) { w.VerifierInterface_VerifyResult(r, QStringLiteral("refused."), VerifyResultCode::kUnableToTest, QStringLiteral("421 busy ") + row); };
            break;
        default:
            steps << [r, row](Dlg_Main &w) { w.VerifierInterface_VerifyResult(r, QStringLiteral("bad?"), VerifyResultCode::kLooksBad, QStringLiteral("553 blocked ") + row); };
            break;
        }
        steps << [r](Dlg_Main &w) { w.VerifierInterface_UpdateLog(QStringLiteral("250 2.1.5 Ok\r\n"), r % 3 + 1); };
        steps << [r](Dlg_Main &w) { w.VerifierInterface_EntryUpdateStatus(r); };
    }
    // The scheduler: a row selected again and again, the current row.
    steps << [](Dlg_Main &w) { w.VerifierInterface_EntrySelect(7); };
    steps << [](Dlg_Main &w) { w.VerifierInterface_EntrySelect(7); };
    steps << [rows](Dlg_Main &w) { w.VerifierInterface_EntrySelect(rows - 1); };
    steps << [results](Dlg_Main &w) { w.VerifierInterface_UpdateEntryNum(results); };
    // Log lines past the console's limit, with line ends of every kind and a
    // frame mark, which the console also breaks at.
    for (int i = 0; i < 1100; ++i) {
        QString line = QStringLiteral("line %1\r").arg(i);
        if (i == 500)
            line = QStringLiteral("two\r\nlines\r");
        if (i == 700)
            line = QStringLiteral("mark") + QChar(0xFDD0) + QStringLiteral("here\r");
        steps << [line, i](Dlg_Main &w) { w.VerifierInterface_UpdateLog(line, i % 10); };
    }
    if (toTheEnd) {
        for (int r = results; r < rows; ++r)
            steps << [r](Dlg_Main &w) { w.VerifierInterface_VerifyResult(r, QStringLiteral("valid."), VerifyResultCode::kValid, QStringLiteral("250 last")); };
        // The event after the last result ends the run.
        steps << [](Dlg_Main &w) { w.VerifierInterface_VerifyError(0, 101, 5); };
    }
    return steps;
}

QImage imageOf(const DesktopCanvas *canvas)
{
    return canvas->Backdrop().toImage();
}

struct MenuItemState {
    QString name, text;
    bool enabled;
    bool operator==(const MenuItemState &) const = default;
};

QList<MenuItemState> menuStates(Dlg_Main &window)
{
    QList<MenuItemState> states;
    for (QAction *item : window.menuBarOfWindow()->namedItems())
        states.append({item->objectName(), item->text(), item->isEnabled()});
    return states;
}

QList<bool> toolbarStates(Dlg_Main &window)
{
    Toolbar_Main *t = window.ToolbarMain();
    return {t->RunButton->isEnabled(),    t->StopButton->isEnabled(),   t->ResetButton->isEnabled(),
            t->ImportButton->isEnabled(), t->ButtonExport->isEnabled(), t->DeleteButton->isEnabled(),
            t->FindButton->isEnabled(),   t->PreferencesButton->isEnabled()};
}

QStringList summaryCells(Dlg_Main &window)
{
    QStringList cells;
    QTableWidget *summary = window.LB_Results();
    for (int row = 0; row < summary->rowCount(); ++row) {
        for (int column = 0; column < summary->columnCount(); ++column)
            cells << (summary->item(row, column) ? summary->item(row, column)->text() : QString());
    }
    return cells;
}

} // namespace

class DisplayBatchTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QPointer<RunWindow> one;   // the reports one by one
    QPointer<RunWindow> batch; // the same reports as one replay

    Main &app() { return *App(); }

    CountingWindow *prepared()
    {
        auto *window = new CountingWindow;
        window->resize(820, 760);
        window->show();
        QStringList addresses;
        for (int i = 0; i < 40; ++i)
            addresses << QStringLiteral("r%1@x.test").arg(i);
        addAddresses(*window, addresses);
        window->RunControl.page = 0;
        window->RunControl.Status_Processing = true;
        // Row 7 holds an earlier reply: the details pane shows what a row
        // holds at the moment it is selected.
        window->queueList().setTag(7, EntryCell::kVerifierStatus, QStringLiteral("250 an earlier reply"));
        // The details tab in front, the user's selection elsewhere.
        window->TabPanel1()->setCurrentIndex(1);
        window->LB_Queue()->selectRow(20);
        return window;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        setErrorLogFolder(m_dir.filePath(QStringLiteral("Error Logs")));
        QDir().mkpath(errorLogFolder());
        platform::setBeeper([] {});
        quietActivities();
    }

    void init()
    {
        applyRunSettings(app(), QString(), m_dir.filePath(QStringLiteral("Connection Logs")));
    }

    void cleanup()
    {
        closeWindow(one);
        closeWindow(batch);
    }

    void aTickShowsWhatTheReportsOneByOneShow_data()
    {
        QTest::addColumn<int>("results");
        QTest::addColumn<bool>("toTheEnd");
        QTest::newRow("during the run") << 25 << false;
        QTest::newRow("to the end of the run") << 30 << true;
    }

    void aTickShowsWhatTheReportsOneByOneShow()
    {
        QFETCH(int, results);
        QFETCH(bool, toTheEnd);
        const int rows = 40;
        auto *single = prepared();
        auto *batched = prepared();
        one = single;
        batch = batched;
        const QList<Step> steps = aTicksReports(rows, toTheEnd ? rows : results, toTheEnd);

        // One by one, as if each record came in a delivery of its own. The
        // menu passes of the step that ends the run are its own.
        single->ringsDrawn = 0;
        single->menuPasses = 0;
        int endsOwnPasses = 0;
        for (const Step &step : steps) {
            const int before = single->menuPasses;
            step(*single);
            if (&step == &steps.last())
                endsOwnPasses = single->menuPasses - before;
        }

        // The same records replayed by a worker queue whose replays are the
        // window's display batches.
        WorkerQueue queue(QStringLiteral("[test] "), 100);
        batched->Display_BatchReplaysOf(queue);
        queue.setDeliver([&](const WorkerRecord &record) { steps.at(record.integer(0))(*batched); });
        for (int i = 0; i < steps.size(); ++i)
            queue.append(QStringLiteral("Step"), {QString::number(i)});
        batched->ringsDrawn = 0;
        batched->menuPasses = 0;
        queue.deliverPending();
        QVERIFY(!batched->Display_InBatch());

        // The batch did its costly work once.
        QVERIFY2(single->ringsDrawn > 20, qPrintable(QString::number(single->ringsDrawn)));
        QCOMPARE(batched->ringsDrawn, 1);
        QVERIFY2(single->menuPasses > 20, qPrintable(QString::number(single->menuPasses)));
        // The end of a run refreshes the menus itself; the batch adds at
        // most one pass.
        if (toTheEnd)
            QVERIFY2(batched->menuPasses <= endsOwnPasses + 1, qPrintable(QString::number(batched->menuPasses)));
        else
            QCOMPARE(batched->menuPasses, 1);

        // Both windows show the same.
        QCOMPARE(batched->RunControl.Status_Processing, single->RunControl.Status_Processing);
        QCOMPARE(batched->RunControl.Status_Processing, !toTheEnd);
        QCOMPARE(batched->RunControl.Good_Count, single->RunControl.Good_Count);
        QCOMPARE(batched->RunControl.Bad_Count, single->RunControl.Bad_Count);
        QCOMPARE(batched->RunControl.Error_Count, single->RunControl.Error_Count);
        QCOMPARE(batched->RunControl.Status_Verified_Count, single->RunControl.Status_Verified_Count);
        QVERIFY(single->RunControl.Status_Verified_Count > 0);
        for (QLabel *(Dlg_Main::*label)() const :
             {&Dlg_Main::ST_Tested, &Dlg_Main::ST_Current, &Dlg_Main::ST_Retries, &Dlg_Main::ST_Items,
              &Dlg_Main::Label_Progress, &Dlg_Main::ST_Status})
            QCOMPARE((batched->*label)()->text(), (single->*label)()->text());
        QCOMPARE(batched->statuses, single->statuses);
        QCOMPARE(batched->CV_GoodAddresses()->FormattedCount(), single->CV_GoodAddresses()->FormattedCount());
        QCOMPARE(batched->CV_BadAddresses()->FormattedCount(), single->CV_BadAddresses()->FormattedCount());
        QCOMPARE(batched->CV_UnableToTestAddresses()->FormattedCount(),
                 single->CV_UnableToTestAddresses()->FormattedCount());
        QCOMPARE(summaryCells(*batched), summaryCells(*single));
        QCOMPARE(imageOf(batched->CV_Progress()), imageOf(single->CV_Progress()));
        QCOMPARE(imageOf(batched->Canvas_Chart()), imageOf(single->Canvas_Chart()));
        QCOMPARE(batched->ED_ServerResponse()->toPlainText(), single->ED_ServerResponse()->toPlainText());
        QCOMPARE(batched->List_SelectedRows(), single->List_SelectedRows());
        QCOMPARE(batched->LB_Queue()->currentIndex().row(), single->LB_Queue()->currentIndex().row());
        QCOMPARE(batched->LB_Queue()->verticalScrollBar()->value(), single->LB_Queue()->verticalScrollBar()->value());
        QVERIFY(batched->LB_Queue()->viewport()->updatesEnabled());
        QCOMPARE(consoleEntries(*batched), consoleEntries(*single));
        QCOMPARE(batched->ED_Log()->document()->blockCount(), single->ED_Log()->document()->blockCount());
        QCOMPARE(batched->ED_Log()->verticalScrollBar()->value(), single->ED_Log()->verticalScrollBar()->value());
        QCOMPARE(batched->isWindowModified(), single->isWindowModified());
        QCOMPARE(toolbarStates(*batched), toolbarStates(*single));
        QCOMPARE(menuStates(*batched), menuStates(*single));
        for (qint64 row = 0; row < rows; ++row) {
            for (int cell = 0; cell < int(EntryCell::kCount); ++cell)
                QCOMPARE(batched->queueList().cell(row, cell), single->queueList().cell(row, cell));
            QCOMPARE(batched->queueList().picture(row), single->queueList().picture(row));
        }
    }

    // Each result, error and retry, applied on its own, leaves the counters,
    // labels and pictures as a full refresh of them shows them; a row's
    // first result draws the progress picture once, and a refresh with the
    // same figures not at all.
    void eachReportShowsWhatAFullRefreshShows()
    {
        auto *window = prepared();
        one = window;
        const auto shown = [window] {
            QStringList texts;
            for (QLabel *(Dlg_Main::*label)() const :
                 {&Dlg_Main::ST_Tested, &Dlg_Main::ST_Current, &Dlg_Main::ST_Retries, &Dlg_Main::ST_Items,
                  &Dlg_Main::Label_Progress})
                texts << (window->*label)()->text();
            for (cColoredCountLabel *badge :
                 {window->CV_GoodAddresses(), window->CV_BadAddresses(), window->CV_UnableToTestAddresses()})
                texts << badge->FormattedCount();
            texts << summaryCells(*window);
            return std::make_tuple(texts, imageOf(window->CV_Progress()), imageOf(window->Canvas_Chart()),
                                   window->RunControl.Status_Verified_Count);
        };
        const int retries = int(app().Prefs_VerifierRetries);
        struct Report {
            const char *what;
            Step step;
            bool firstResult;
        };
        const QList<Report> reports = {
            {"valid", [](Dlg_Main &w) { w.VerifierInterface_VerifyResult(0, QStringLiteral("ok"), VerifyResultCode::kValid, QStringLiteral("250 ok")); }, true},
            {"looks valid", [](Dlg_Main &w) { w.VerifierInterface_VerifyResult(1, QStringLiteral("ok?"), VerifyResultCode::kLooksValid, QStringLiteral("450 later")); }, true},
            {"bad", [](Dlg_Main &w) { w.VerifierInterface_VerifyResult(2, QStringLiteral("no"), VerifyResultCode::kBad, QStringLiteral("550 no")); }, true},
            {"looks bad", [](Dlg_Main &w) { w.VerifierInterface_VerifyResult(3, QStringLiteral("no?"), VerifyResultCode::kLooksBad, QStringLiteral("553 no")); }, true},
            {"unable", [](Dlg_Main &w) { w.VerifierInterface_VerifyResult(4, QStringLiteral("?"), VerifyResultCode::kUnableToTest, QStringLiteral("421 busy")); }, true},
            {"time-out", [](Dlg_Main &w) { w.VerifierInterface_VerifyResult(5, QString(), VerifyResultCode::kTimeOut, QString()); }, true},
            {"retry notice", [](Dlg_Main &w) { w.VerifierInterface_VerifyResult(6, QStringLiteral("1"), VerifyResultCode::kRetryNotice, QString()); }, false},
            {"error, retries left", [](Dlg_Main &w) { w.VerifierInterface_VerifyError(7, 101, 1); }, false},
            {"error, retries spent", [retries](Dlg_Main &w) { w.VerifierInterface_VerifyError(8, 101, retries + 1); }, true},
            {"bad after valid", [](Dlg_Main &w) { w.VerifierInterface_VerifyResult(0, QStringLiteral("no"), VerifyResultCode::kBad, QStringLiteral("550 no")); }, false},
            {"valid after bad", [](Dlg_Main &w) { w.VerifierInterface_VerifyResult(2, QStringLiteral("ok"), VerifyResultCode::kValid, QStringLiteral("250 ok")); }, false},
            {"error after a result", [retries](Dlg_Main &w) { w.VerifierInterface_VerifyError(4, 101, retries + 1); }, false},
        };
        for (const Report &report : reports) {
            window->ringsDrawn = 0;
            report.step(*window);
            QVERIFY2(window->RunControl.Status_Processing, report.what);
            if (report.firstResult)
                QVERIFY2(window->ringsDrawn == 1, qPrintable(QStringLiteral("%1: %2").arg(report.what).arg(window->ringsDrawn)));
            const auto afterReport = shown();
            const int drawn = window->ringsDrawn;
            window->Interface_UpdateResults(false);
            QVERIFY2(shown() == afterReport, report.what);
            // The same figures again: the picture shown is not drawn again.
            QVERIFY2(window->ringsDrawn == drawn, report.what);
        }
        QCOMPARE(window->RunControl.Status_Verified_Count, 7);
    }

    // During a run the list is drawn at most once an interval: a batch that
    // ends within it leaves the list's drawing held, with its selection and
    // scrolling done, until the interval is up or the run ends.
    void theListIsDrawnAtMostOnceAnIntervalDuringARun()
    {
        auto *window = prepared();
        one = window;
        QWidget *viewport = window->LB_Queue()->viewport();
        window->Display_SetListDrawingInterval(3600 * 1000);
        const auto selectInABatch = [window](qint64 row) {
            const Dlg_Main::DisplayBatch scope(*window);
            window->VerifierInterface_EntrySelect(row);
        };
        // The first batch draws the list at its end.
        selectInABatch(3);
        QVERIFY(viewport->updatesEnabled());
        // The next one within the interval leaves it held, with the scroll
        // bar and the headings that follow its scrolling and current row.
        selectInABatch(39);
        QVERIFY(!viewport->updatesEnabled());
        QVERIFY(!window->LB_Queue()->verticalScrollBar()->updatesEnabled());
        QVERIFY(!window->LB_Queue()->horizontalHeader()->viewport()->updatesEnabled());
        QCOMPARE(window->LB_Queue()->currentIndex().row(), 39);
        QVERIFY(window->LB_Queue()->verticalScrollBar()->value() > 0);
        // The interval's end draws it.
        window->Display_SetListDrawingInterval(1);
        QTRY_VERIFY(viewport->updatesEnabled());
        QVERIFY(window->LB_Queue()->verticalScrollBar()->updatesEnabled());
        QVERIFY(window->LB_Queue()->horizontalHeader()->viewport()->updatesEnabled());
        // Held again, the run's end draws it at once.
        window->Display_SetListDrawingInterval(3600 * 1000);
        selectInABatch(5);
        QVERIFY(!viewport->updatesEnabled());
        window->Verify_Finish();
        QVERIFY(viewport->updatesEnabled());
        // Outside a run every batch draws the list.
        selectInABatch(6);
        selectInABatch(7);
        QVERIFY(viewport->updatesEnabled());
    }

    // A picture set straight on its canvas during a batch stands: the
    // batch's deferred one came before it.
    void aPictureSetDuringTheBatchStands()
    {
        auto *window = prepared();
        one = window;
        QPixmap mine(20, 20);
        mine.fill(Qt::magenta);
        {
            const Dlg_Main::DisplayBatch scope(*window);
            window->RunControl.Good_Count = 3;
            window->RunControl.Status_Verified_Count = 3;
            window->Interface_UpdateResults(false);
            window->Chart_Update();
            window->CV_Progress()->setBackdrop(mine);
            window->Canvas_Chart()->setBackdrop(mine);
        }
        QCOMPARE(imageOf(window->CV_Progress()), mine.toImage());
        QCOMPARE(imageOf(window->Canvas_Chart()), mine.toImage());

        // Asked again after that: the batch's picture is drawn.
        {
            const Dlg_Main::DisplayBatch scope(*window);
            window->Interface_UpdateResults(false);
        }
        QVERIFY(imageOf(window->CV_Progress()) != mine.toImage());
        QCOMPARE(window->CV_Progress()->Backdrop().deviceIndependentSize(), QSizeF(window->CV_Progress()->size()));
    }

    // In a batch the counters' texts are made at its end from the figures
    // of the last refresh asked for, not from figures changed since without
    // one; the percentage and the item count set directly after that
    // refresh stand, and a refresh asked for after them is shown.
    void theCountersShowTheLastRefreshAskedFor()
    {
        auto *window = prepared();
        one = window;
        window->LB_Queue()->clearSelection();
        {
            const Dlg_Main::DisplayBatch scope(*window);
            window->RunControl.Good_Count = 3;
            window->RunControl.Bad_Count = 1;
            window->RunControl.Status_Verified_Count = 4;
            window->Interface_UpdateResults(false);
            // Changed without a refresh: not shown.
            window->RunControl.Good_Count = 30;
            window->RunControl.Status_Verified_Count = 31;
        }
        QCOMPARE(window->CV_GoodAddresses()->FormattedCount(), QStringLiteral("3"));
        QCOMPARE(window->CV_BadAddresses()->FormattedCount(), QStringLiteral("1"));
        QCOMPARE(window->ST_Tested()->text(), QStringLiteral("4/40"));
        QCOMPARE(summaryCells(*window).at(1), QStringLiteral("3"));
        QCOMPARE(summaryCells(*window).at(2), QStringLiteral("75.00%"));
        QCOMPARE(window->Label_Progress()->text(), QStringLiteral("10%"));
        QCOMPARE(window->ST_Items()->text(), listdisplay::itemCountText(40, 0));

        {
            const Dlg_Main::DisplayBatch scope(*window);
            window->RunControl.Good_Count = 5;
            window->RunControl.Status_Verified_Count = 6;
            window->Interface_UpdateResults(false);
            window->Label_Progress()->setText(QStringLiteral("mine"));
            window->ST_Items()->setText(QStringLiteral("mine too"));
        }
        QCOMPARE(window->CV_GoodAddresses()->FormattedCount(), QStringLiteral("5"));
        QCOMPARE(window->Label_Progress()->text(), QStringLiteral("mine"));
        QCOMPARE(window->ST_Items()->text(), QStringLiteral("mine too"));

        {
            const Dlg_Main::DisplayBatch scope(*window);
            window->Label_Progress()->setText(QStringLiteral("mine"));
            window->LB_Queue()->selectRow(2);
            window->RunControl.Status_Verified_Count = 8;
            window->Interface_UpdateResults(false);
        }
        QCOMPARE(window->Label_Progress()->text(), QStringLiteral("20%"));
        QCOMPARE(window->ST_Items()->text(), listdisplay::itemCountText(40, 1));
        QCOMPARE(window->ST_Tested()->text(), QStringLiteral("8/40"));
    }

    // The console's own count of pieces at line ends, which a batch relies
    // on to empty it where line by line would, agrees with the document's.
    void theConsoleBreaksWhereItsDocumentDoes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << QStringLiteral("plain");
        QTest::newRow("LF") << QStringLiteral("a\nb\n");
        QTest::newRow("CR") << QStringLiteral("a\rb\r");
        QTest::newRow("CR LF is one") << QStringLiteral("a\r\nb\r\n\r\n");
        QTest::newRow("LF CR is two") << QStringLiteral("a\n\rb");
        QTest::newRow("paragraph separator") << QStringLiteral("a") + QChar(QChar::ParagraphSeparator) + u'b';
        QTest::newRow("line separator stays") << QStringLiteral("a") + QChar(QChar::LineSeparator) + u'b';
        QTest::newRow("frame marks") << QStringLiteral("a") + QChar(0xFDD0) + u'b' + QChar(0xFDD1);
        QTest::newRow("escaped line") << connectionlog::escapeControls(
            connectionlog::withNativeLineEnds(QStringLiteral("250 a\x0b\x0c\r\n") + QChar(0x2029) + u'\r'));
    }

    void theConsoleBreaksWhereItsDocumentDoes()
    {
        QFETCH(QString, text);
        QTextDocument document;
        QTextCursor end(&document);
        end.insertText(QStringLiteral("before\n"));
        const int before = document.blockCount();
        end.movePosition(QTextCursor::End);
        end.insertText(text);
        QCOMPARE(connectionlog::consoleBreaks(text), document.blockCount() - before);
    }
};

CORVANE_SHELL_TEST_MAIN(Main, DisplayBatchTest)

#include "display_batch_qtest.moc"
