// Starting a verification run: the slots, the window's running state, the
// list's set-up (reset, sort by domain, mirror, pacing timer) or the typed
// address's rules and lookup, and the pacing tick that starts the schedulers.

#include "document/dlg_main.h"

#include "app/gui/menu.h"
#include "app/prefs/main_settings.h"
#include "widgets/desktop_canvas.h"
#include "widgets/graffiti_html_label.h"
#include "widgets/list_box.h"
#include "document/toolbar_main.h"
#include "lookup/lookup_handler.h"
#include "lookup/lookup_interface.h"
#include "lookup/lookup_slot.h"
#include "platform/process_activity.h"
#include "platform/syslog.h"
#include "run/run_support.h"
#include "smtp/verifier.h"
#include "smtp/verifier_handler.h"
#include "texts/address_syntax.h"
#include "texts/gui/email_field.h"
#include "texts/internet.h"

#include <QElapsedTimer>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QStackedWidget>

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

void Dlg_Main::Verify_DeliveriesOf(WorkerQueue &queue)
{
    Display_BatchReplaysOf(queue);
    queue.setTickBudget(RunControl.deliveryBudgetMs());
    queue.setTickLimit(RunControl.deliveryLimit());
}

// The slots share one delivery's budget, taking turns from delivery to
// delivery; what is left comes with the next delivery, in order, at the next
// turn of the event loop (a slot that starts its next batch holds its
// records for the pacing tick again, so its last batch's must not wait for
// the tick).
void Dlg_Main::Verify_DeliverSlotRecords()
{
    if (!RunControl.Status_Processing)
        return;
    QElapsedTimer spent;
    spent.start();
    bool left = false;
    const size_t slots = RunControl.MailVerifier.size() - 1;
    for (size_t turn = 0; turn < slots; ++turn) {
        const size_t slot = 1 + (RunControl.deliveryTurn + turn) % slots;
        cVerifier *verifier = RunControl.MailVerifier[slot].get();
        if (!verifier || verifier->queue().pendingCount() == 0)
            continue;
        const qint64 budget = RunControl.deliveryBudgetMs() - spent.elapsed();
        if (budget <= 0) {
            RunControl.deliveryTurn = slot - 1; // this slot comes first next time
            left = true;
            break;
        }
        if (verifier->queue().deliverPending(int(budget), RunControl.deliveryLimit())) {
            RunControl.deliveryTurn = slot % slots; // the slot after it comes first
            left = true;
            break;
        }
    }
    if (!left)
        return;
    RunControl.startShareNextTurn(VerificationRun::Share::SlotDelivery, [this] {
        const DisplayBatch batch(*this);
        catchAndLog(QStringLiteral("[Dlg_Main] Timer1.Action (Event)"), CatchKinds::Common,
                    [&] { Verify_DeliverSlotRecords(); });
    });
}

std::unique_ptr<cLookUp> Dlg_Main::Verify_NewLookupSlot()
{
    return std::make_unique<cLookUp>();
}

void Dlg_Main::Verify_Start()
{
    // The last run ends first (its rows may still be marked after a stop,
    // its end still counted).
    Verify_FinishCancelNow();
    Verify_FinishCountNow();
    if (List_RefusesChange(ListChange::Run))
        return;
    const bool started = runsupport::runGuarded(QStringLiteral("[Dlg_Main] Verify_Start (method)"), CatchKinds::Common, [&] {
        const int page = requireControl(PagePanel_Input()).currentIndex();
        QString address;
        if (page == 1) {
            address = requireControl(ED_EmailAddress()).text();
            if (!Address_isValid(address))
                return;
            // Slot 1 is renewed; slot 2 stays as it is; the others go.
            for (size_t i = 1; i < std::max(RunControl.MailVerifier.size(), RunControl.Lookup.size()); ++i) {
                if (i == 2)
                    continue;
                if (i < RunControl.Lookup.size())
                    retire(RunControl.Lookup[i]);
                if (i < RunControl.MailVerifier.size())
                    retire(RunControl.MailVerifier[i]);
            }
            RunControl.MailVerifier.resize(3);
            RunControl.Lookup.resize(3);
            RunControl.MailVerifier[1] = std::make_unique<cVerifier>();
            RunControl.Lookup[1] = Verify_NewLookupSlot();
            Verify_DeliveriesOf(RunControl.MailVerifier[1]->queue());
            if (RunControl.Lookup[1])
                Verify_DeliveriesOf(RunControl.Lookup[1]->queue());
        } else {
            if (queueList().count() == 0)
                return;
            // A run would keep every row's result and test nothing: the
            // status line says so, and how to start again.
            const std::vector<QueueEntry> &entries = queueList().entries();
            if (std::all_of(entries.begin(), entries.end(), [](const QueueEntry &entry) {
                    return runsupport::isFinalResult(entry.cellText(EntryCell::kResultCode));
                })) {
                Interface_UpdateStatus(kStatus::kStatus_EveryAddressHasAResult(), false);
                return;
            }
            const size_t slots = size_t(std::max<qint64>(requireSettings().Prefs_MaxConnections, 0));
            for (size_t i = 1; i < std::max(RunControl.MailVerifier.size(), RunControl.Lookup.size()); ++i) {
                if (i < RunControl.Lookup.size())
                    retire(RunControl.Lookup[i]);
                if (i < RunControl.MailVerifier.size())
                    retire(RunControl.MailVerifier[i]);
            }
            RunControl.MailVerifier.resize(slots + 1);
            RunControl.Lookup.resize(slots + 1);
            for (size_t i = 1; i <= slots; ++i) {
                RunControl.MailVerifier[i] = std::make_unique<cVerifier>();
                RunControl.Lookup[i] = Verify_NewLookupSlot();
                Verify_DeliveriesOf(RunControl.MailVerifier[i]->queue());
                if (RunControl.Lookup[i])
                    Verify_DeliveriesOf(RunControl.Lookup[i]->queue());
            }
        }
        RunControl.lookupRows.clear();
        RunControl.page = page == 1 ? 1 : 0;
        RunControl.singleAddress = address;
        RunControl.singleExchangers.clear();
        RunControl.singleAttempt = 0;

        Interface_UpdateStatus(kStatus::kStatus_VerificationProcessStarted(), false);
        RunControl.Status_Processing = true;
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
        RunControl.Good_Count = 0;
        RunControl.Bad_Count = 0;
        RunControl.Error_Count = 0;
        RunControl.MainRetries = 0;
        requireControl(Label_Progress()).setText(QStringLiteral("0%"));
        DesktopCanvas &progress = requireControl(CV_Progress());
        progress.setBackdrop(DoubleDonut_Progress(0, 0, 0, 0, 100, progress.width(), progress.height(),
                                                  QStringLiteral("###,###,###"), false));
        RunControl.Address_Checked.clear();
        reDevuvod::Application_SetAppNapStatus(false, RunControl.gProcess_Activity, RunControl.gProcess_Info);
        // The typed address stays as the run took it.
        requireControl(ED_EmailAddress()).setReadOnly(true);
        Interface_ApplyCommandEnabling();

        if (RunControl.page == 1)
            Verify_Single(-1, address);
        else
            Verify_File();
        requireShell().Interface_RefreshMenus();
    });
    if (!started)
        Verify_Finish();
}

void Dlg_Main::Verify_File()
{
    const bool ready = runsupport::completesOrLogs(QStringLiteral("[Dlg_Main] Verify_File (method)"), CatchKinds::Common, [&] {
        if (queueList().count() == 0)
            return;
        // The run resets, sorts and writes the rows: the document changes.
        Document_HasChanged(true);
        requireControl(RunControl.VerifierHandler.get()).Last = 0;
        requireControl(RunControl.LookUpHandler.get()).Last = 0;
        // The run keeps the slots it was given, whatever the preferences say
        // while it goes on.
        const qint64 slots = std::max<qint64>(qint64(std::min(RunControl.MailVerifier.size(), RunControl.Lookup.size())) - 1, 0);
        requireControl(RunControl.VerifierHandler.get()).Slots = slots;
        requireControl(RunControl.LookUpHandler.get()).Slots = slots;
        RunControl.Status_Verified_Count = 0;
        RunControl.Status_Lookup_Count = 0;
        RunControl.LookupRunning = false;
        RunControl.VerifierRunning = false;
        Interface_UpdateResults(false);
        // The rows without a final result go back to untested and the kept
        // ones are counted, in shares over turns of the event loop where a
        // long list takes longer than one share; the window shows the start
        // meanwhile, as while the rows are sorted.
        RunControl.Status_Processing = false;
        RunControl.Status_Sorting = true;
        Verify_ResetErrorsBegin();
        if (!Verify_ResetErrorsShare(RunControl.reset.budgetMs, RunControl.reset.rowLimit)) {
            Verify_ResetErrorsLater();
            return;
        }
        Verify_FileReset();
    });
    if (!ready) {
        RunControl.reset.atWork = false;
        RunControl.sortAtWork = false;
        RunControl.Status_Sorting = false;
        Verify_Finish();
    }
}

void Dlg_Main::Verify_FileReset()
{
    const bool ready = runsupport::completesOrLogs(QStringLiteral("[Dlg_Main] Verify_File (method)"), CatchKinds::Common, [&] {
        Verify_Sort();
        // A long list's sort goes on while the window stays live: the run
        // is set up once the rows are in order.
        if (!RunControl.sortAtWork)
            Verify_FileSorted();
    });
    if (!ready) {
        RunControl.sortAtWork = false;
        RunControl.Status_Sorting = false;
        Verify_Finish();
    }
}

void Dlg_Main::Verify_FileSorted()
{
    const bool ready = runsupport::completesOrLogs(QStringLiteral("[Dlg_Main] Verify_File (method)"), CatchKinds::Common, [&] {
        RunControl.Status_Sorting = false;
        RunControl.Status_Processing = true;
        List_MirrorToArray(-1, -1);
        // The workers read the list as it is now.
        Interface_UI_To_Params();
        Interface_UpdateStatus(kStatus::kStatus_VerifyingList(), false);
        requireControl(PagePanel_Top()).setCurrentIndex(1);
        QTimer &pacing = requireControl(Timer1());
        pacing.setInterval(timerPeriod(requireSettings().Prefs_Bandwidth + 250));
        runsupport::setMultiple(pacing);
        requireControl(VerifierTimeout()).setInterval(timerPeriod(2 * requireSettings().Prefs_VerifierTimeOut));
    });
    if (!ready) {
        RunControl.Status_Sorting = false;
        Verify_Finish();
    }
}

void Dlg_Main::Verify_Sort()
{
    catchAndLog(QStringLiteral("[Dlg_Main] Verify_Sort (method)"), CatchKinds::Common, [&] {
        QProgressBar &bar = requireControl(ProgressBar_Verify());
        bar.setValue(0);
        bar.setMaximum(0);
        bar.setVisible(true);
        requireControl(ST_Items()).setVisible(false);
        Interface_UpdateStatus(kStatus::kStatus_SortingAddressesByDomain(), false);
        update();
        requireControl(LB_Queue()).horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
        if (queueList().count() >= List_SortInBackgroundFrom) {
            // A column's sort that is still at work (or to be made again)
            // gives way to the run's.
            ++m_sortTicket;
            ListSortRequest request;
            request.forRun = true;
            RunControl.sortAtWork = true;
            List_StartSort(request);
            return;
        }
        queueList().sortByCell(EntryCell::kDomain);
        if (!RunControl.Status_Processing) {
            bar.setVisible(false);
            requireControl(ST_Items()).setVisible(true);
        }
    });
    // A sort that failed to start leaves the rows as they are, and the run
    // goes on.
    if (RunControl.sortAtWork && !listSorter().isWorking())
        RunControl.sortAtWork = false;
}

void Dlg_Main::Verify_RunSorted(ListSorter::Sorted &sorted)
{
    if (!RunControl.sortAtWork)
        return;
    RunControl.sortAtWork = false;
    catchAndLog(QStringLiteral("[Dlg_Main] Verify_Sort (method)"), CatchKinds::Common, [&] {
        List_PutInOrder(sorted);
        if (!RunControl.Status_Processing) {
            requireControl(ProgressBar_Verify()).setVisible(false);
            requireControl(ST_Items()).setVisible(true);
        }
    });
    Verify_FileSorted();
}

void Dlg_Main::Verify_FinishStartNow()
{
    if (RunControl.reset.atWork) {
        // The rest of the reset here and now, then the sort (made now below).
        // Every caller ends the run next, and the end counts the results
        // from the list again and lets go of the counted addresses: the
        // kept results are not counted any more.
        RunControl.stopShare(VerificationRun::Share::Reset);
        RunControl.reset.counts = false;
        bool done = false;
        const bool shared = runsupport::completesOrLogs(QStringLiteral("[Dlg_Main] Verify_File (method)"),
                                                        CatchKinds::Common, [&] {
            while (!(done = Verify_ResetErrorsShare(0, 0))) {
            }
        });
        RunControl.reset.atWork = false;
        if (shared)
            Verify_FileReset();
        else
            RunControl.Status_Sorting = false;
    }
    if (!RunControl.sortAtWork)
        return;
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
}

void Dlg_Main::Verify_Single(qint64 row, const QString &address)
{
    const bool started = runsupport::completesOrLogs(QStringLiteral("[Dlg_Main] Verify_Single (method)"), CatchKinds::Common, [&] {
        requireControl(StatusIcon()).setBackdrop(QPixmap());
        requireControl(ST_SingleResult()).setText(QString());
        requireControl(ST_Status()).setText(QString());
        RunControl.Status_SingleEntryLookupResult.clear();
        RunControl.Status_SingleEntrySMTPResponse.clear();
        RunControl.Status_Verified_Count = 0;
        RunControl.Status_CurrentEntry = 1;
        Interface_UpdateStatus(
            catalogue::replaceFirst(kStatus::kStatus_VerifyingCustom(), QStringLiteral("%1"), u'<' + address + u'>'),
            false);
        Interface_UpdateResults(false);
        if (CheckWithRules(row, address, true))
            return;
        cLookUp &slot = requireControl(RunControl.Lookup.size() > 1 ? RunControl.Lookup[1].get() : nullptr);
        slot.Init(1, LookupInterface(), row, reDevuvod::Internet_GetDomainNameFromEmailAddress(address, true));
        slot.Run();
    });
    if (!started)
        Verify_Finish();
}

void Dlg_Main::Timer1_Action()
{
    // What the tick's schedulers and deliveries ask of the display is shown
    // once, at the end of the tick.
    const DisplayBatch batch(*this);
    try {
        if (!RunControl.Status_Processing) {
            // The pacing belongs to a run in progress only.
            if (QTimer *pacing = Timer1())
                runsupport::setOff(*pacing);
            return;
        }
        if (RunControl.LookUpHandler && !RunControl.LookupRunning && !RunControl.LookUpHandler->isRunning())
            RunControl.LookUpHandler->Event_Run();
        if (RunControl.VerifierHandler && !RunControl.VerifierRunning && !RunControl.VerifierHandler->isRunning())
            RunControl.VerifierHandler->Run();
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

bool Dlg_Main::VerifyVerify_Choose()
{
    QAction *item = m_menu ? m_menu->item(QStringLiteral("VerifyVerify")) : nullptr;
    if (item && item->text() == kStandardButtons::kStartBtn())
        Verify_Start();
    else
        Verify_Cancel();
    return false;
}

bool Dlg_Main::Address_isValid(const QString &address)
{
    return ZovaVizozirAda_v1_Lite::ValidMailAddress(address);
}
