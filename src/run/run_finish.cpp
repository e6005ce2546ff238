// The end of a run, whatever ended it, and the user's stop.

#include "run/verification_run.h"

#include "model/queue_model.h"
#include "lookup/lookup_slot.h"
#include "platform/heap_release.h"
#include "platform/process_activity.h"
#include "run/run_support.h"
#include "smtp/verifier.h"

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <limits>


// Finishes every verifier slot of the run and closes its connection.
void VerificationRun::finishVerifierSlots()
{
    for (qint64 slot = 1; slot < qint64(MailVerifier.size()); ++slot) {
        cVerifier *verifier = MailVerifier[size_t(slot)].get();
        if (!verifier)
            continue;
        verifier->Finish();
        if (verifier->IsConnected())
            verifier->Disconnect();
    }
}

// The run's workers stop: timers off, what a held slot holds delivered, no
// lookup reports any more, and every connection slot finished, its
// connection closed.
void VerificationRun::Verify_StopWorkers()
{
    runsupport::setOff(*m_timer1);
    runsupport::setOff(*m_verifierTimeout);
    // Without the pacing tick nothing takes what a slot holds: its last
    // records come with one more delivery.
    for (const std::unique_ptr<cVerifier> &slot : MailVerifier) {
        if (slot && slot->queue().timerMode() == WorkerQueue::TimerMode::Held)
            slot->queue().InterfaceHandlerTimer_Flush();
    }
    // A lookup still at work reports nothing more: its answer would
    // otherwise come after the run, onto rows the user may have replaced,
    // sorted or removed by then.
    for (const std::unique_ptr<cLookUp> &slot : Lookup) {
        if (slot)
            slot->requestStop();
    }
    // Every connection ends with the run, whatever its rows hold: a server
    // that never answered a batch that timed out would otherwise keep it
    // open for as long as it likes.
    finishVerifierSlots();
}

// A row left open at the run's end ends unable to test.
bool VerificationRun::Verify_CloseOpenRow(QueueEntry &entry)
{
    if (!runsupport::isOpen(entry.cell(EntryCell::kProgress)))
        return false;
    entry.setPicture(EntryPicture::IconAlert);
    entry.setCell(EntryCell::kProgress, Multilingua::kUnableToTest());
    entry.setCell(EntryCell::kDetail, Multilingua::kTestAgain());
    if (entry.cell(EntryCell::kResultCode).isEmpty()) {
        if (!Entry_Verified(entry.cell(EntryCell::kAddress)))
            Error_Count += 1;
        entry.setCell(EntryCell::kResultCode, QStringLiteral("3"));
    }
    return true;
}

void VerificationRun::Verify_Finish()
{
    Verify_FinishStartNow();
    // The lookup results that arrived reach all their rows, as they would
    // have had each been written whole on its arrival.
    writeAllLookupRows();
    // A stop has already stopped the workers and closed the open rows, a
    // share at a time.
    const bool rowsClosed = cancelRowsClosed;
    cancelRowsClosed = false;
    catchAndLog(QStringLiteral("[Dlg_Main] Verify_Finish (method)"), CatchKinds::Common, [&] {
        QueueListModel &list = queueList();
        if (!rowsClosed) {
            Verify_StopWorkers();
            if (page == 0 && Status_Verified_Count < list.count())
                list.updateEntries([&](qint64, QueueEntry &entry) { return Verify_CloseOpenRow(entry); });
        }
        if (Status_Processing)
            List_MirrorToArray(-1, -1);
        // The window leaves its running view.
        Q_EMIT ending();
        Status_Processing = false;
        // The figures of the finished run are those its page keeps: the
        // results the list holds, or the typed address's own. A long list
        // is counted a share at a time, and the run ends once it is.
        if (page == 1) {
            Q_EMIT keepSingleCountsAsked();
        } else if (shownPage() == 0) {
            endCount.restart();
            endCountAtWork = true;
            endKeepsStatus = finishKeepsStatus;
            Verify_CountEndShare();
            return;
        } else {
            Q_EMIT countResultsAsked();
        }
        Verify_Ended(finishKeepsStatus);
    });
}

void VerificationRun::Verify_CountEndShare()
{
    // The first share counts a short list whole, so that its run ends as it
    // always did, in the step that ended it.
    constexpr qint64 kLeastRows = 4096;
    const bool counted = endCount.countSome(queueList(), deliveryLimit() > 0 ? 1 : kLeastRows,
                                              deliveryBudgetMs(), deliveryLimit());
    if (!counted) {
        startShareNextTurn(Share::EndCount, [this] {
            if (!endCountAtWork)
                return;
            const DisplayBatch batch(*this);
            catchAndLog(QStringLiteral("[Dlg_Main] Verify_Finish (method)"), CatchKinds::Common,
                        [&] { Verify_CountEndShare(); });
        });
        return;
    }
    endCountAtWork = false;
    stopShare(Share::EndCount);
    // The page shown may have changed meanwhile: the typed address's page
    // shows its own figures.
    if (shownPage() == 0) {
        setResultCounts(endCount.counts());
    } else {
        Q_EMIT countResultsAsked();
    }
    endCount.restart();
    Verify_Ended(endKeepsStatus);
}

void VerificationRun::Verify_FinishCountNow()
{
    if (!endCountAtWork)
        return;
    catchAndLog(QStringLiteral("[Dlg_Main] Verify_Finish (method)"), CatchKinds::Common, [&] {
        endCount.countSome(queueList(), 0, 0, 0);
        Verify_CountEndShare();
    });
}

// The rest of a run's end, once its figures are counted.
void VerificationRun::Verify_Ended(bool keepStatus)
{
    // The window shows its idle state: the counters and charts, the
    // toolbar, the plug, the details, the menus and the attention request.
    Q_EMIT finished();
    // The addresses counted during the run serve that run alone (the
    // figures after it come from the list; the next run's start counts
    // afresh): a set as large as the list is not kept.
    Address_Checked.clear();
    // After the user's stop the line keeps saying so.
    if (!keepStatus)
        Q_EMIT statusText(GenericStatus::kStatus_Idle(), false);
    reDevuvod::Application_SetAppNapStatus(true, gProcess_Activity, gProcess_Info);
    ConnectionLog_Flush();
    // What the run let go of (its copies of the rows' texts, the set of
    // addresses it counted, its records) goes back to the system, not only
    // to the allocator: once a run, a moment after its end is shown.
    platform::releaseFreedHeapSoon();
}

void VerificationRun::Verify_Cancel()
{
    // A stop whose rows are still being marked: the rest now.
    if (cancelAtWork) {
        Verify_FinishCancelNow();
        return;
    }
    // A run whose end is being counted has ended: a stop only hurries the
    // count.
    if (endCountAtWork) {
        Verify_FinishCountNow();
        return;
    }
    Verify_FinishStartNow();
    writeAllLookupRows();
    Status_Processing = false;
    ConnectionLog_Flush();
    // No second stop; a list run's idle toolbar comes once its rows are
    // marked.
    Q_EMIT stopped();
    Q_EMIT statusText(kStatus::kStatus_OperationCancelled(), true);
    runsupport::setOff(*m_timer1);
    runsupport::setOff(*m_verifierTimeout);
    if (page == 0) {
        // A lookup still at work reports nothing more (as the run's end
        // asks it too): no answer reaches the rows while they are marked.
        for (const std::unique_ptr<cLookUp> &slot : Lookup) {
            if (slot)
                slot->requestStop();
        }
        cancelAtWork = true;
        cancelClosing = false;
        cancelRowsClosed = false;
        cancelNext = 0;
        cancelShares = 0;
        Verify_CancelShare();
        return;
    }
    // The typed address's connection ends with the run (Verify_StopWorkers):
    // Stop opens no further attempt.
    {
        const FinishKeepsStatus keep(finishKeepsStatus);
        Verify_Finish();
    }
    Q_EMIT menusChanged();
}

// Marks a share of the rows without a lookup outcome or with an open
// progress "Cancelled" (an open row also takes the untested picture); once
// every row is marked, the workers stop and the rows still open are closed
// as the run's end closes them, in shares too (a share goes on with that
// pass while its limits allow); then the end.
void VerificationRun::Verify_CancelShare()
{
    if (!cancelAtWork)
        return;
    // Marked over several turns: the end comes at a turn of its own.
    if (cancelRowsClosed) {
        Verify_CancelMarked();
        return;
    }
    bool rowsLeft = false;
    const bool shared = runsupport::completesOrLogs(QStringLiteral("[Dlg_Main] Verify_Cancel (method)"),
                                                    CatchKinds::Common, [&] {
        ++cancelShares;
        QueueListModel &list = queueList();
        const QString cancelled = kStatus::kStatus_Cancelled();
        const QString done = Multilingua::kDone();
        const QString unableCode = QStringLiteral("3");
        const auto mark = [&](qint64, QueueEntry &entry) {
            if (cancelClosing)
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
                // A cancelled row has no result and is counted nowhere: it
                // shows the untested picture, not that of a retry or a
                // connection error it was in, as it does once its document
                // is opened again.
                entry.setPicture(EntryPicture::Icon_Recipient_Generic);
                changed = true;
            }
            return changed;
        };
        // The clock is read every so many rows: a list of that many is
        // marked whole in the stop's own step.
        constexpr qint64 kStride = 4096;
        QElapsedTimer clock;
        clock.start();
        qint64 left = deliveryLimit() > 0 ? qint64(deliveryLimit()) : std::numeric_limits<qint64>::max();
        for (;;) {
            const qint64 rows = list.count();
            while (cancelNext < rows && left > 0) {
                const qint64 end = std::min(rows, cancelNext + std::min(kStride, left));
                list.updateEntriesIn(cancelNext, end, mark);
                left -= end - cancelNext;
                cancelNext = end;
                if (clock.elapsed() >= deliveryBudgetMs())
                    left = 0;
            }
            if (cancelNext < rows) {
                rowsLeft = true;
                return;
            }
            if (cancelClosing) {
                cancelClosing = false;
                cancelRowsClosed = true;
                return;
            }
            // Every row marked: the workers stop as at the run's end.
            Verify_StopWorkers();
            cancelRowsClosed = true;
            if (page != 0 || Status_Verified_Count >= rows)
                return;
            cancelRowsClosed = false;
            cancelClosing = true;
            cancelNext = 0;
        }
    });
    if (shared && (rowsLeft || cancelShares > 1)) {
        startShareNextTurn(Share::Cancel, [this] {
            const DisplayBatch batch(*this);
            Verify_CancelShare();
        });
        return;
    }
    // Done (or a share failed, which was logged, and the end makes what
    // is left of its part): the run ends.
    if (!shared)
        cancelRowsClosed = false;
    Verify_CancelMarked();
}

void VerificationRun::Verify_FinishCancelNow()
{
    if (!cancelAtWork)
        return;
    stopShare(Share::Cancel);
    const int budget = deliveryBudgetMs();
    const int limit = deliveryLimit();
    setDeliveryLimits(std::numeric_limits<int>::max(), 0);
    Verify_CancelShare();
    // Its end too, now.
    if (cancelAtWork)
        Verify_CancelShare();
    setDeliveryLimits(budget, limit);
}

// The rest of the user's stop of a list run, once its rows are marked.
void VerificationRun::Verify_CancelMarked()
{
    cancelAtWork = false;
    cancelClosing = false;
    stopShare(Share::Cancel);
    Q_EMIT stopMarked();
    {
        const FinishKeepsStatus keep(finishKeepsStatus);
        Verify_Finish();
    }
    Q_EMIT menusChanged();
}
