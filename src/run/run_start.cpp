// Starting a verification run: the slots, the running state, the list's
// set-up (reset, sort by domain, mirror, pacing timer) or the typed
// address's rules and lookup, and the pacing tick that starts the schedulers.

#include "run/verification_run.h"

#include "app/prefs/main_settings.h"
#include "model/queue_model.h"
#include "lookup/lookup_handler.h"
#include "lookup/lookup_interface.h"
#include "lookup/lookup_slot.h"
#include "platform/process_activity.h"
#include "platform/syslog.h"
#include "run/run_support.h"
#include "smtp/verifier.h"
#include "smtp/verifier_handler.h"
#include "texts/address_syntax.h"
#include "texts/internet.h"

#include <QElapsedTimer>

#include <algorithm>
#include <limits>

namespace {

int timerPeriod(qint64 ms)
{
    return int(std::clamp<qint64>(ms, 0, std::numeric_limits<int>::max()));
}

// A slot that is replaced hands over what it has queued first, so that no
// record of the last run is lost with it. A lookup is stopped before (a
// stopped lookup reports nothing more).
void retire(std::unique_ptr<cVerifier> &slot)
{
    if (!slot)
        return;
    slot->queue().deliverPending();
    slot.reset();
}

void retire(std::unique_ptr<cLookUp> &slot)
{
    if (!slot)
        return;
    slot->requestStop();
    slot->wait();
    slot->queue().deliverPending();
    slot.reset();
}

} // namespace

void VerificationRun::Verify_DeliveriesOf(WorkerQueue &queue)
{
    // A slot's replays are batches of news: the window shows what one asks
    // for once, at its end.
    queue.setReplayScope([this] { Q_EMIT displayBatchBegins(); }, [this] { Q_EMIT displayBatchEnds(); });
    queue.setTickBudget(deliveryBudgetMs());
    queue.setTickLimit(deliveryLimit());
}

// The slots share one delivery's budget, taking turns from delivery to
// delivery; what is left comes with the next delivery, in order, at the next
// turn of the event loop (a slot that starts its next batch holds its
// records for the pacing tick again, so its last batch's must not wait for
// the tick).
void VerificationRun::Verify_DeliverSlotRecords()
{
    if (!Status_Processing)
        return;
    QElapsedTimer spent;
    spent.start();
    bool left = false;
    const size_t slots = MailVerifier.size() - 1;
    for (size_t turn = 0; turn < slots; ++turn) {
        const size_t slot = 1 + (deliveryTurn + turn) % slots;
        cVerifier *verifier = MailVerifier[slot].get();
        if (!verifier || verifier->queue().pendingCount() == 0)
            continue;
        const qint64 budget = deliveryBudgetMs() - spent.elapsed();
        if (budget <= 0) {
            deliveryTurn = slot - 1; // this slot comes first next time
            left = true;
            break;
        }
        if (verifier->queue().deliverPending(int(budget), deliveryLimit())) {
            deliveryTurn = slot % slots; // the slot after it comes first
            left = true;
            break;
        }
    }
    if (!left)
        return;
    startShareNextTurn(Share::SlotDelivery, [this] {
        const DisplayBatch batch(*this);
        catchAndLog(QStringLiteral("[Dlg_Main] Timer1.Action (Event)"), CatchKinds::Common,
                    [&] { Verify_DeliverSlotRecords(); });
    });
}

std::unique_ptr<cLookUp> VerificationRun::Verify_NewLookupSlot()
{
    if (m_answers.newLookupSlot)
        return m_answers.newLookupSlot();
    return std::make_unique<cLookUp>();
}

void VerificationRun::Verify_Start()
{
    // The last run ends first (its rows may still be marked after a stop,
    // its end still counted).
    Verify_FinishCancelNow();
    Verify_FinishCountNow();
    if (m_answers.refusesRun && m_answers.refusesRun())
        return;
    const bool begun = runsupport::runGuarded(QStringLiteral("[Dlg_Main] Verify_Start (method)"), CatchKinds::Common, [&] {
        const int shown = shownPage();
        QString address;
        if (shown == 1) {
            address = m_answers.typedAddress ? m_answers.typedAddress() : QString();
            if (!Address_isValid(address))
                return;
            // Slot 1 is renewed; slot 2 stays as it is; the others go.
            for (size_t i = 1; i < std::max(MailVerifier.size(), Lookup.size()); ++i) {
                if (i == 2)
                    continue;
                if (i < Lookup.size())
                    retire(Lookup[i]);
                if (i < MailVerifier.size())
                    retire(MailVerifier[i]);
            }
            MailVerifier.resize(3);
            Lookup.resize(3);
            MailVerifier[1] = std::make_unique<cVerifier>();
            Lookup[1] = Verify_NewLookupSlot();
            Verify_DeliveriesOf(MailVerifier[1]->queue());
            if (Lookup[1])
                Verify_DeliveriesOf(Lookup[1]->queue());
        } else {
            if (queueList().count() == 0)
                return;
            // A run would keep every row's result and test nothing: the
            // status line says so, and how to start again.
            const std::vector<QueueEntry> &entries = queueList().entries();
            if (std::all_of(entries.begin(), entries.end(), [](const QueueEntry &entry) {
                    return runsupport::isFinalResult(entry.cellText(EntryCell::kResultCode));
                })) {
                Q_EMIT statusText(kStatus::kStatus_EveryAddressHasAResult(), false);
                return;
            }
            const size_t slots = size_t(std::max<qint64>(runsupport::settings().Prefs_MaxConnections, 0));
            for (size_t i = 1; i < std::max(MailVerifier.size(), Lookup.size()); ++i) {
                if (i < Lookup.size())
                    retire(Lookup[i]);
                if (i < MailVerifier.size())
                    retire(MailVerifier[i]);
            }
            MailVerifier.resize(slots + 1);
            Lookup.resize(slots + 1);
            for (size_t i = 1; i <= slots; ++i) {
                MailVerifier[i] = std::make_unique<cVerifier>();
                Lookup[i] = Verify_NewLookupSlot();
                Verify_DeliveriesOf(MailVerifier[i]->queue());
                if (Lookup[i])
                    Verify_DeliveriesOf(Lookup[i]->queue());
            }
        }
        lookupRows.clear();
        page = shown == 1 ? 1 : 0;
        singleAddress = address;
        singleExchangers.clear();
        singleAttempt = 0;

        Q_EMIT statusText(kStatus::kStatus_VerificationProcessStarted(), false);
        Status_Processing = true;
        Good_Count = 0;
        Bad_Count = 0;
        Error_Count = 0;
        MainRetries = 0;
        Address_Checked.clear();
        reDevuvod::Application_SetAppNapStatus(false, gProcess_Activity, gProcess_Info);
        // The window shows its running view (the typed address stays as the
        // run took it).
        Q_EMIT started();

        if (page == 1)
            Verify_Single(-1, address);
        else
            Verify_File();
        Q_EMIT menusChanged();
    });
    if (!begun)
        Verify_Finish();
}

void VerificationRun::Verify_File()
{
    const bool ready = runsupport::completesOrLogs(QStringLiteral("[Dlg_Main] Verify_File (method)"), CatchKinds::Common, [&] {
        if (queueList().count() == 0)
            return;
        // The run resets, sorts and writes the rows: the document changes.
        Q_EMIT documentChanged();
        runsupport::required(VerifierHandler.get()).Last = 0;
        runsupport::required(LookUpHandler.get()).Last = 0;
        // The run keeps the slots it was given, whatever the preferences say
        // while it goes on.
        const qint64 slots = std::max<qint64>(qint64(std::min(MailVerifier.size(), Lookup.size())) - 1, 0);
        runsupport::required(VerifierHandler.get()).Slots = slots;
        runsupport::required(LookUpHandler.get()).Slots = slots;
        Status_Verified_Count = 0;
        Status_Lookup_Count = 0;
        LookupRunning = false;
        VerifierRunning = false;
        Q_EMIT countsChanged();
        // The rows without a final result go back to untested and the kept
        // ones are counted, in shares over turns of the event loop where a
        // long list takes longer than one share; the window shows the start
        // meanwhile, as while the rows are sorted.
        Status_Processing = false;
        Status_Sorting = true;
        Verify_ResetErrorsBegin();
        if (!Verify_ResetErrorsShare(reset.budgetMs, reset.rowLimit)) {
            Verify_ResetErrorsLater();
            return;
        }
        Verify_FileReset();
    });
    if (!ready) {
        reset.atWork = false;
        sortAtWork = false;
        Status_Sorting = false;
        Verify_Finish();
    }
}

void VerificationRun::Verify_FileReset()
{
    const bool ready = runsupport::completesOrLogs(QStringLiteral("[Dlg_Main] Verify_File (method)"), CatchKinds::Common, [&] {
        Verify_Sort();
        // A long list's sort goes on while the window stays live: the run
        // is set up once the rows are in order.
        if (!sortAtWork)
            Verify_FileSorted();
    });
    if (!ready) {
        sortAtWork = false;
        Status_Sorting = false;
        Verify_Finish();
    }
}

void VerificationRun::Verify_FileSorted()
{
    const bool ready = runsupport::completesOrLogs(QStringLiteral("[Dlg_Main] Verify_File (method)"), CatchKinds::Common, [&] {
        Status_Sorting = false;
        Status_Processing = true;
        List_MirrorToArray(-1, -1);
        // The workers read the list as it is now.
        Interface_UI_To_Params();
        Q_EMIT statusText(kStatus::kStatus_VerifyingList(), false);
        Q_EMIT listRunShown();
        m_timer1->setInterval(timerPeriod(runsupport::settings().Prefs_Bandwidth + 250));
        runsupport::setMultiple(*m_timer1);
        m_verifierTimeout->setInterval(timerPeriod(2 * runsupport::settings().Prefs_VerifierTimeOut));
    });
    if (!ready) {
        Status_Sorting = false;
        Verify_Finish();
    }
}

void VerificationRun::Verify_Sort()
{
    catchAndLog(QStringLiteral("[Dlg_Main] Verify_Sort (method)"), CatchKinds::Common, [&] {
        Q_EMIT sortStarting();
        Q_EMIT statusText(kStatus::kStatus_SortingAddressesByDomain(), false);
        if (queueList().count() >= List_SortInBackgroundFrom) {
            // The window's sorter sorts the rows on its threads; the run
            // goes on once they are in order (sortAtWork meanwhile).
            sortAtWork = true;
            Q_EMIT runSortAsked();
            return;
        }
        queueList().sortByCell(EntryCell::kDomain);
        if (!Status_Processing)
            Q_EMIT sortEnded();
    });
}

void VerificationRun::Verify_FinishStartNow()
{
    if (reset.atWork) {
        // The rest of the reset here and now, then the sort (made now below).
        // Every caller ends the run next, and the end counts the results
        // from the list again and lets go of the counted addresses: the
        // kept results are not counted any more.
        stopShare(Share::Reset);
        reset.counts = false;
        bool done = false;
        const bool shared = runsupport::completesOrLogs(QStringLiteral("[Dlg_Main] Verify_File (method)"),
                                                        CatchKinds::Common, [&] {
            while (!(done = Verify_ResetErrorsShare(0, 0))) {
            }
        });
        reset.atWork = false;
        if (shared)
            Verify_FileReset();
        else
            Status_Sorting = false;
    }
    if (!sortAtWork)
        return;
    // The window's sorter takes the order here and now.
    Q_EMIT runSortNowAsked();
}

void VerificationRun::Verify_Single(qint64 row, const QString &address)
{
    const bool started = runsupport::completesOrLogs(QStringLiteral("[Dlg_Main] Verify_Single (method)"), CatchKinds::Common, [&] {
        Q_EMIT singleStarting();
        Status_SingleEntryLookupResult.clear();
        Status_SingleEntrySMTPResponse.clear();
        Status_Verified_Count = 0;
        Status_CurrentEntry = 1;
        Q_EMIT statusText(
            catalogue::replaceFirst(kStatus::kStatus_VerifyingCustom(), QStringLiteral("%1"), u'<' + address + u'>'),
            false);
        Q_EMIT countsChanged();
        if (CheckWithRules(row, address, true))
            return;
        cLookUp &slot = runsupport::required(Lookup.size() > 1 ? Lookup[1].get() : nullptr);
        slot.Init(1, m_lookupBridge, row, reDevuvod::Internet_GetDomainNameFromEmailAddress(address, true));
        slot.Run();
    });
    if (!started)
        Verify_Finish();
}

void VerificationRun::Timer1_Action()
{
    // What the tick's schedulers and deliveries ask of the display is shown
    // once, at the end of the tick.
    const DisplayBatch batch(*this);
    try {
        if (!Status_Processing) {
            // The pacing belongs to a run in progress only.
            runsupport::setOff(*m_timer1);
            return;
        }
        if (LookUpHandler && !LookupRunning && !LookUpHandler->isRunning())
            LookUpHandler->Event_Run();
        if (VerifierHandler && !VerifierRunning && !VerifierHandler->isRunning())
            VerifierHandler->Run();
        // A connection slot's own delivery stays off after its first batch
        // until the end of each later batch; the tick hands on what the
        // slots have queued so far, so results and signs of life arrive as
        // they come (and the watchdog sees them).
        Verify_DeliverSlotRecords();
        ConnectionLog_Flush();
    } catch (const ThreadAlreadyRunningException &) {
        platform::systemLog(
            QStringLiteral("*** EXCEPTION - [Dlg_Main] Timer1.Action (Event) Thread Already Running Exception"));
    } catch (...) {
        logUnhandledException(std::current_exception());
    }
}

bool VerificationRun::Address_isValid(const QString &address)
{
    return ZovaVizozirAda_v1_Lite::ValidMailAddress(address);
}
