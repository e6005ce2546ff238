// The end of a run, whatever ended it, and the user's stop.

#include "document/dlg_main.h"

#include "app/gui/named_pictures.h"
#include "widgets/graffiti_html_label.h"
#include "document/toolbar_main.h"
#include "lookup/lookup_slot.h"
#include "platform/heap_release.h"
#include "platform/process_activity.h"
#include "run/run_support.h"
#include "smtp/verifier.h"
#include "texts/gui/email_field.h"
#include "texts/gui/notifier.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QStackedWidget>
#include <QTimer>

#include <algorithm>
#include <limits>


namespace {

// The icon number of the attention request at the end of a run.
constexpr qint64 kRunEndedIconID = 128;

} // namespace

// Finishes every verifier slot of the run and closes its connection.
void Dlg_Main::finishVerifierSlots()
{
    for (qint64 slot = 1; slot < qint64(RunControl.MailVerifier.size()); ++slot) {
        cVerifier *verifier = RunControl.MailVerifier[size_t(slot)].get();
        if (!verifier)
            continue;
        verifier->Finish();
        if (verifier->IsConnected())
            verifier->Disconnect();
    }
}

// The run's workers stop: timers off, what a held slot holds delivered, no
// lookup reports any more, and on a list with open rows every connection
// slot is finished.
void Dlg_Main::Verify_StopWorkers()
{
    runsupport::setOff(requireControl(Timer1()));
    runsupport::setOff(requireControl(VerifierTimeout()));
    // Without the pacing tick nothing takes what a slot holds: its last
    // records come with one more delivery.
    for (const std::unique_ptr<cVerifier> &slot : RunControl.MailVerifier) {
        if (slot && slot->queue().timerMode() == WorkerQueue::TimerMode::Held)
            slot->queue().InterfaceHandlerTimer_Flush();
    }
    // A lookup still at work reports nothing more: its answer would
    // otherwise come after the run, onto rows the user may have replaced,
    // sorted or removed by then.
    for (const std::unique_ptr<cLookUp> &slot : RunControl.Lookup) {
        if (slot)
            slot->requestStop();
    }
    if (RunControl.page == 0 && RunControl.Status_Verified_Count < queueList().count())
        finishVerifierSlots();
}

// A row left open at the run's end ends unable to test.
bool Dlg_Main::Verify_CloseOpenRow(QueueEntry &entry)
{
    if (!runsupport::isOpen(entry.cell(EntryCell::kProgress)))
        return false;
    entry.setPicture(EntryPicture::IconAlert);
    entry.setCell(EntryCell::kProgress, Multilingua::kUnableToTest());
    entry.setCell(EntryCell::kDetail, Multilingua::kTestAgain());
    if (entry.cell(EntryCell::kResultCode).isEmpty()) {
        if (!Entry_Verified(entry.cell(EntryCell::kAddress)))
            RunControl.Error_Count += 1;
        entry.setCell(EntryCell::kResultCode, QStringLiteral("3"));
    }
    return true;
}

void Dlg_Main::Verify_Finish()
{
    Verify_FinishStartNow();
    // The lookup results that arrived reach all their rows, as they would
    // have had each been written whole on its arrival.
    writeAllLookupRows();
    // A stop has already stopped the workers and closed the open rows, a
    // share at a time.
    const bool rowsClosed = RunControl.cancelRowsClosed;
    RunControl.cancelRowsClosed = false;
    catchAndLog(QStringLiteral("[Dlg_Main] Verify_Finish (method)"), CatchKinds::Common, [&] {
        QueueListModel &list = queueList();
        if (!rowsClosed) {
            Verify_StopWorkers();
            if (RunControl.page == 0 && RunControl.Status_Verified_Count < list.count())
                list.updateEntries([&](qint64, QueueEntry &entry) { return Verify_CloseOpenRow(entry); });
        }
        if (RunControl.Status_Processing)
            List_MirrorToArray(-1, -1);
        // A list whose drawing waits for its interval is drawn now (in a
        // batch, at the batch's end).
        if (!Display_InBatch())
            Display_ReleaseListDrawing();
        requireControl(Label_Progress()).setText(QStringLiteral("0"));
        requireControl(PagePanel_Top()).setCurrentIndex(0);
        requireControl(GL_Instructions()).setEnabled(true);
        RunControl.Status_Processing = false;
        requireControl(ED_EmailAddress()).setReadOnly(false);
        // The figures of the finished run are those its page keeps: the
        // results the list holds, or the typed address's own. A long list
        // is counted a share at a time, and the run ends once it is.
        if (RunControl.page == 1) {
            Interface_KeepSingleCounts();
        } else if (requireControl(PagePanel_Input()).currentIndex() == 0) {
            RunControl.endCount.restart();
            RunControl.endCountAtWork = true;
            RunControl.endKeepsStatus = RunControl.finishKeepsStatus;
            Verify_CountEndShare();
            return;
        } else {
            Interface_CountResults();
        }
        Verify_Ended(RunControl.finishKeepsStatus);
    });
}

void Dlg_Main::Verify_CountEndShare()
{
    // The first share counts a short list whole, so that its run ends as it
    // always did, in the step that ended it.
    constexpr qint64 kLeastRows = 4096;
    const bool counted = RunControl.endCount.countSome(queueList(), RunControl.deliveryLimit() > 0 ? 1 : kLeastRows,
                                              RunControl.deliveryBudgetMs(), RunControl.deliveryLimit());
    if (!counted) {
        RunControl.startShareNextTurn(VerificationRun::Share::EndCount, [this] {
            if (!RunControl.endCountAtWork)
                return;
            const DisplayBatch batch(*this);
            catchAndLog(QStringLiteral("[Dlg_Main] Verify_Finish (method)"), CatchKinds::Common,
                        [&] { Verify_CountEndShare(); });
        });
        return;
    }
    RunControl.endCountAtWork = false;
    RunControl.stopShare(VerificationRun::Share::EndCount);
    // The page shown may have changed meanwhile: the typed address's page
    // shows its own figures.
    if (requireControl(PagePanel_Input()).currentIndex() == 0) {
        const listdisplay::ResultCounts &counts = RunControl.endCount.counts();
        RunControl.Good_Count = counts.good;
        RunControl.Bad_Count = counts.bad;
        RunControl.Error_Count = counts.unable;
        RunControl.Status_Verified_Count = counts.verified;
    } else {
        Interface_CountResults();
    }
    RunControl.endCount.restart();
    Verify_Ended(RunControl.endKeepsStatus);
}

void Dlg_Main::Verify_FinishCountNow()
{
    if (!RunControl.endCountAtWork)
        return;
    catchAndLog(QStringLiteral("[Dlg_Main] Verify_Finish (method)"), CatchKinds::Common, [&] {
        RunControl.endCount.countSome(queueList(), 0, 0, 0);
        Verify_CountEndShare();
    });
}

// The rest of a run's end, once its figures are counted.
void Dlg_Main::Verify_Ended(bool keepStatus)
{
    Interface_UpdateResults(true);
    // The addresses counted during the run serve that run alone (the
    // figures after it come from the list; the next run's start counts
    // afresh): a set as large as the list is not kept.
    RunControl.Address_Checked.clear();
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
    // After the user's stop the line keeps saying so.
    if (!keepStatus)
        Interface_UpdateStatus(GenericStatus::kStatus_Idle(), false);
    reDevuvod::Application_SetAppNapStatus(true, RunControl.gProcess_Activity, RunControl.gProcess_Info);
    ConnectionLog_Flush();
    // What the run let go of (its copies of the rows' texts, the set of
    // addresses it counted, its records) goes back to the system, not only
    // to the allocator: once a run, a moment after its end is shown.
    platform::releaseFreedHeapSoon();
}

void Dlg_Main::Verify_Cancel()
{
    // A stop whose rows are still being marked: the rest now.
    if (RunControl.cancelAtWork) {
        Verify_FinishCancelNow();
        return;
    }
    // A run whose end is being counted has ended: a stop only hurries the
    // count.
    if (RunControl.endCountAtWork) {
        Verify_FinishCountNow();
        return;
    }
    Verify_FinishStartNow();
    writeAllLookupRows();
    RunControl.Status_Processing = false;
    ConnectionLog_Flush();
    Toolbar_Main &toolbar = requireControl(ToolbarMain());
    if (RunControl.page != 0) {
        toolbar.RunButton->setEnabled(true);
        toolbar.StopButton->setEnabled(false);
        toolbar.ImportButton->setEnabled(true);
        toolbar.PreferencesButton->setEnabled(true);
        Interface_EnableVerifyButton();
    } else {
        // No second stop; the idle toolbar comes once the rows are marked.
        toolbar.StopButton->setEnabled(false);
    }
    Interface_UpdateStatus(kStatus::kStatus_OperationCancelled(), true);
    runsupport::setOff(requireControl(Timer1()));
    runsupport::setOff(requireControl(VerifierTimeout()));
    if (RunControl.page == 0) {
        // A lookup still at work reports nothing more (as the run's end
        // asks it too): no answer reaches the rows while they are marked.
        for (const std::unique_ptr<cLookUp> &slot : RunControl.Lookup) {
            if (slot)
                slot->requestStop();
        }
        RunControl.cancelAtWork = true;
        RunControl.cancelClosing = false;
        RunControl.cancelRowsClosed = false;
        RunControl.cancelNext = 0;
        RunControl.cancelShares = 0;
        Verify_CancelShare();
        return;
    }
    // The typed address's connection ends here too: Stop opens no further
    // attempt.
    if (RunControl.MailVerifier.size() > 1 && RunControl.MailVerifier[1]) {
        RunControl.MailVerifier[1]->Finish();
        if (RunControl.MailVerifier[1]->IsConnected())
            RunControl.MailVerifier[1]->Disconnect();
    }
    {
        const FinishKeepsStatus keep(RunControl.finishKeepsStatus);
        Verify_Finish();
    }
    requireShell().Interface_RefreshMenus();
}

// Marks a share of the rows without a lookup outcome or with an open
// progress "Cancelled"; once every row is marked, the workers stop and the
// rows still open are closed as the run's end closes them, in shares too
// (a share goes on with that pass while its limits allow); then the end.
void Dlg_Main::Verify_CancelShare()
{
    if (!RunControl.cancelAtWork)
        return;
    // Marked over several turns: the end comes at a turn of its own.
    if (RunControl.cancelRowsClosed) {
        Verify_CancelMarked();
        return;
    }
    bool rowsLeft = false;
    const bool shared = runsupport::completesOrLogs(QStringLiteral("[Dlg_Main] Verify_Cancel (method)"),
                                                    CatchKinds::Common, [&] {
        ++RunControl.cancelShares;
        QueueListModel &list = queueList();
        const QString cancelled = kStatus::kStatus_Cancelled();
        const QString done = Multilingua::kDone();
        const QString unableCode = QStringLiteral("3");
        const auto mark = [&](qint64, QueueEntry &entry) {
            if (RunControl.cancelClosing)
                return Verify_CloseOpenRow(entry);
            bool changed = false;
            if (entry.cell(EntryCell::kLookupOutcome).isEmpty()) {
                entry.setCell(EntryCell::kLookupOutcome, cancelled);
                entry.setCell(EntryCell::kLookupDone, done);
                entry.setCell(EntryCell::kExchangers, QString());
                entry.setCell(EntryCell::kResultCode, unableCode);
                changed = true;
            }
            if (runsupport::isOpen(entry.cell(EntryCell::kProgress))) {
                entry.setCell(EntryCell::kProgress, cancelled);
                entry.setCell(EntryCell::kResultCode, unableCode);
                changed = true;
            }
            return changed;
        };
        // The clock is read every so many rows: a list of that many is
        // marked whole in the stop's own step.
        constexpr qint64 kStride = 4096;
        QElapsedTimer clock;
        clock.start();
        qint64 left = RunControl.deliveryLimit() > 0 ? qint64(RunControl.deliveryLimit()) : std::numeric_limits<qint64>::max();
        for (;;) {
            const qint64 rows = list.count();
            while (RunControl.cancelNext < rows && left > 0) {
                const qint64 end = std::min(rows, RunControl.cancelNext + std::min(kStride, left));
                list.updateEntriesIn(RunControl.cancelNext, end, mark);
                left -= end - RunControl.cancelNext;
                RunControl.cancelNext = end;
                if (clock.elapsed() >= RunControl.deliveryBudgetMs())
                    left = 0;
            }
            if (RunControl.cancelNext < rows) {
                rowsLeft = true;
                return;
            }
            if (RunControl.cancelClosing) {
                RunControl.cancelClosing = false;
                RunControl.cancelRowsClosed = true;
                return;
            }
            // Every row marked: the workers stop as at the run's end.
            Verify_StopWorkers();
            RunControl.cancelRowsClosed = true;
            if (RunControl.page != 0 || RunControl.Status_Verified_Count >= rows)
                return;
            RunControl.cancelRowsClosed = false;
            RunControl.cancelClosing = true;
            RunControl.cancelNext = 0;
        }
    });
    if (shared && (rowsLeft || RunControl.cancelShares > 1)) {
        RunControl.startShareNextTurn(VerificationRun::Share::Cancel, [this] {
            const DisplayBatch batch(*this);
            Verify_CancelShare();
        });
        return;
    }
    // Done (or a share failed, which was logged, and the end makes what
    // is left of its part): the run ends.
    if (!shared)
        RunControl.cancelRowsClosed = false;
    Verify_CancelMarked();
}

void Dlg_Main::Verify_FinishCancelNow()
{
    if (!RunControl.cancelAtWork)
        return;
    RunControl.stopShare(VerificationRun::Share::Cancel);
    const int budget = RunControl.deliveryBudgetMs();
    const int limit = RunControl.deliveryLimit();
    RunControl.setDeliveryLimits(std::numeric_limits<int>::max(), 0);
    Verify_CancelShare();
    // Its end too, now.
    if (RunControl.cancelAtWork)
        Verify_CancelShare();
    RunControl.setDeliveryLimits(budget, limit);
}

// The rest of the user's stop of a list run, once its rows are marked.
void Dlg_Main::Verify_CancelMarked()
{
    RunControl.cancelAtWork = false;
    RunControl.cancelClosing = false;
    RunControl.stopShare(VerificationRun::Share::Cancel);
    Toolbar_Main &toolbar = requireControl(ToolbarMain());
    toolbar.RunButton->setEnabled(true);
    toolbar.StopButton->setEnabled(false);
    toolbar.ImportButton->setEnabled(true);
    toolbar.PreferencesButton->setEnabled(true);
    Interface_EnableVerifyButton();
    {
        const FinishKeepsStatus keep(RunControl.finishKeepsStatus);
        Verify_Finish();
    }
    requireShell().Interface_RefreshMenus();
}
