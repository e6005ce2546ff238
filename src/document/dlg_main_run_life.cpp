// What the window shows of its run's life: the start, the sort by domain,
// the full reset, the end and the user's stop. The run (VerificationRun)
// does the work and tells the window through its signals; the window's
// sorter sorts the rows for it.

#include "document/dlg_main.h"

#include "app/gui/shell_services.h"
#include "app/gui/required.h"
#include "document/toolbar_main.h"
#include "lookup/lookup_slot.h"
#include "texts/catalogue.h"
#include "texts/gui/email_field.h"
#include "texts/gui/notifier.h"
#include "widgets/desktop_canvas.h"
#include "widgets/graffiti_html_label.h"
#include "widgets/list_box.h"

#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScopeGuard>
#include <QStackedWidget>


namespace {

// The icon number of the attention request at the end of a run.
constexpr qint64 kRunEndedIconID = 128;

} // namespace

void Dlg_Main::connectRunLife()
{
    VerificationRun *run = &RunControl;
    VerificationRun::WindowAnswers answers;
    answers.shownPage = [this] { return requireControl(PagePanel_Input()).currentIndex(); };
    answers.typedAddress = [this] { return requireControl(ED_EmailAddress()).text(); };
    answers.refusesRun = [this] { return List_RefusesChange(ListChange::Run); };
    answers.newLookupSlot = [this] { return Verify_NewLookupSlot(); };
    RunControl.setWindowAnswers(std::move(answers));
    RunControl.attachBridges(VerifierInterface(), LookupInterface());

    // The start: the running view.
    connect(run, &VerificationRun::started, this, [this] {
        Toolbar_Main &toolbar = requireControl(ToolbarMain());
        toolbar.RunButton->setEnabled(false);
        toolbar.StopButton->setEnabled(true);
        for (QAction *item : {toolbar.ResetButton, toolbar.ImportButton, toolbar.DeleteButton, toolbar.FindButton,
                              toolbar.PreferencesButton})
            item->setEnabled(false);
        requireControl(GL_Instructions()).setEnabled(false);
        Interface_UpdatePlugStatus(true);
        requireControl(ED_Log()).clear();
        requireControl(ED_ServerResponse()).clear();
        requireControl(Label_Progress()).setText(QStringLiteral("0%"));
        DesktopCanvas &progress = requireControl(CV_Progress());
        progress.setBackdrop(DoubleDonut_Progress(0, 0, 0, 0, 100, progress.width(), progress.height(),
                                                  QStringLiteral("###,###,###"), false));
        // The typed address stays as the run took it.
        requireControl(ED_EmailAddress()).setReadOnly(true);
        Interface_ApplyCommandEnabling();
    });
    connect(run, &VerificationRun::listRunShown, this, [this] { requireControl(PagePanel_Top()).setCurrentIndex(1); });
    connect(run, &VerificationRun::singleStarting, this, [this] {
        requireControl(StatusIcon()).setBackdrop(QPixmap());
        requireControl(ST_SingleResult()).setText(QString());
        requireControl(ST_Status()).setText(QString());
    });

    // The sort by domain: the busy bar, and the window's sorter.
    connect(run, &VerificationRun::sortStarting, this, [this] {
        QProgressBar &bar = requireControl(ProgressBar_Verify());
        bar.setValue(0);
        bar.setMaximum(0);
        bar.setVisible(true);
        requireControl(ST_Items()).setVisible(false);
        update();
        requireControl(LB_Queue()).horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    });
    connect(run, &VerificationRun::sortEnded, this, [this] { Verify_SortShownEnded(); });
    connect(run, &VerificationRun::runSortAsked, this, [this] {
        // A sort that failed to start leaves the rows as they are, and the
        // run goes on.
        const auto checked = qScopeGuard([this] {
            if (RunControl.sortAtWork && !listSorter().isWorking())
                RunControl.sortAtWork = false;
        });
        // A column's sort that is still at work (or to be made again) gives
        // way to the run's.
        ++m_sortTicket;
        ListSortRequest request;
        request.forRun = true;
        List_StartSort(request);
    });
    connect(run, &VerificationRun::runSortNowAsked, this, [this] {
        ListSorter &sorter = listSorter();
        if (sorter.isWorking() && sorter.finishNow())
            return;
        // The sort is to be made again for rows that changed: made here and
        // now.
        ++m_sortTicket;
        sorter.abandon();
        ListSortRequest request;
        request.forRun = true;
        request.attempts = 3;
        List_StartSort(request);
    });

    // Batches of news are display batches.

    // The full reset: the logs emptied, the figures shown.
    connect(run, &VerificationRun::fullResetDone, this, [this] {
        requireControl(ED_Log()).clear();
        requireControl(ED_ServerResponse()).clear();
        // A reset on the typed address's page forgets its counts too.
        if (requireControl(PagePanel_Input()).currentIndex() == 1)
            m_singleCounts = {};
        Interface_UpdateResults(false);
        Chart_UpdateLinear();
        Chart_Update();
        // The line that asked for a Reset has had it: it holds no text any
        // more. Whatever else the line says stays.
        if (gCurrentStatusString.compare(kStatus::kStatus_EveryAddressHasAResult(), Qt::CaseInsensitive) == 0)
            Interface_UpdateStatus(QString(), false);
    });

    // The end and the stop.
    connect(run, &VerificationRun::ending, this, [this] {
        // A list whose drawing waits for its interval is drawn now (in a
        // batch, at the batch's end).
        if (!Display_InBatch())
            Display_ReleaseListDrawing();
        requireControl(Label_Progress()).setText(QStringLiteral("0"));
        requireControl(PagePanel_Top()).setCurrentIndex(0);
        requireControl(GL_Instructions()).setEnabled(true);
        requireControl(ED_EmailAddress()).setReadOnly(false);
    });
    connect(run, &VerificationRun::finished, this, [this] {
        Interface_UpdateResults(true);
        Toolbar_Main &toolbar = requireControl(ToolbarMain());
        toolbar.RunButton->setEnabled(true);
        toolbar.StopButton->setEnabled(false);
        Interface_EnableVerifyButton();
        toolbar.ImportButton->setEnabled(true);
        toolbar.PreferencesButton->setEnabled(true);
        Interface_UpdatePlugStatus(false);
        Entry_ShowResultDetails();
        requireShell().Interface_RefreshMenus();
        if (!requireShell().Activated)
            moNotifierModule::NewNotifier(QString(), true, true, true, kRunEndedIconID);
    });
    const auto idleToolbar = [this] {
        Toolbar_Main &toolbar = requireControl(ToolbarMain());
        toolbar.RunButton->setEnabled(true);
        toolbar.StopButton->setEnabled(false);
        toolbar.ImportButton->setEnabled(true);
        toolbar.PreferencesButton->setEnabled(true);
        Interface_EnableVerifyButton();
    };
    connect(run, &VerificationRun::stopped, this, [this, idleToolbar] {
        if (RunControl.page != 0)
            idleToolbar();
        else
            requireControl(ToolbarMain()).StopButton->setEnabled(false);
    });
    connect(run, &VerificationRun::stopMarked, this, idleToolbar);
    connect(run, &VerificationRun::menusChanged, this, [] { requireShell().Interface_RefreshMenus(); });

    // What the run asks of its window.
    connect(run, &VerificationRun::countResultsAsked, this, [this] { Interface_CountResults(); });
    connect(run, &VerificationRun::keepSingleCountsAsked, this, [this] { Interface_KeepSingleCounts(); });
}

std::unique_ptr<cLookUp> Dlg_Main::Verify_NewLookupSlot()
{
    return std::make_unique<cLookUp>();
}

void Dlg_Main::Verify_SortShownEnded()
{
    requireControl(ProgressBar_Verify()).setVisible(false);
    requireControl(ST_Items()).setVisible(true);
}

void Dlg_Main::Verify_RunSorted(ListSorter::Sorted &sorted)
{
    if (!RunControl.sortAtWork)
        return;
    RunControl.sortAtWork = false;
    catchAndLog(QStringLiteral("[Dlg_Main] Verify_Sort (method)"), CatchKinds::Common, [&] {
        List_PutInOrder(sorted);
        if (!RunControl.Status_Processing)
            Verify_SortShownEnded();
    });
    RunControl.Verify_FileSorted();
}
