// The end of a run, whatever ended it, and the user's stop.

#include "document/dlg_main.h"

#include "app/named_pictures.h"
#include "document/graffiti_html_label.h"
#include "document/toolbar_main.h"
#include "lookup/lookup_slot.h"
#include "platform/heap_release.h"
#include "platform/process_activity.h"
#include "run/run_support.h"
#include "smtp/verifier.h"
#include "texts/gui/email_field.h"
#include "texts/gui/notifier.h"

#include <QLabel>
#include <QStackedWidget>
#include <QTimer>


namespace {

// The icon number of the attention request at the end of a run.
constexpr qint64 kRunEndedIconID = 128;

} // namespace

// Finishes every verifier slot of the run and closes its connection.
void Dlg_Main::finishVerifierSlots()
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

void Dlg_Main::Verify_Finish()
{
    Verify_FinishStartNow();
    // The lookup results that arrived reach all their rows, as they would
    // have had each been written whole on its arrival.
    writeAllLookupRows();
    catchAndLog(QStringLiteral("[Dlg_Main] Verify_Finish (method)"), CatchKinds::Common, [&] {
        runsupport::setOff(requireControl(Timer1()));
        runsupport::setOff(requireControl(VerifierTimeout()));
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
        QueueListModel &list = queueList();
        if (RunControl.page == 0 && Status_Verified_Count < list.count()) {
            finishVerifierSlots();
            // The rows left open end unable to test.
            list.updateEntries([&](qint64, QueueEntry &entry) {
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
            });
        }
        if (Status_Processing)
            List_MirrorToArray(-1, -1);
        // A list whose drawing waits for its interval is drawn now (in a
        // batch, at the batch's end).
        if (!Display_InBatch())
            Display_ReleaseListDrawing();
        requireControl(Label_Progress()).setText(QStringLiteral("0"));
        requireControl(PagePanel_Top()).setCurrentIndex(0);
        requireControl(GL_Instructions()).setEnabled(true);
        Status_Processing = false;
        requireControl(ED_EmailAddress()).setReadOnly(false);
        // The figures of the finished run are those its page keeps: the
        // results the list holds, or the typed address's own. A long list
        // is counted a share at a time, and the run ends once it is.
        if (RunControl.page == 1) {
            Interface_KeepSingleCounts();
        } else if (requireControl(PagePanel_Input()).currentIndex() == 0) {
            m_endCount.restart();
            m_endCountAtWork = true;
            m_endKeepsStatus = m_finishKeepsStatus;
            Verify_CountEndShare();
            return;
        } else {
            Interface_CountResults();
        }
        Verify_Ended(m_finishKeepsStatus);
    });
}

void Dlg_Main::Verify_CountEndShare()
{
    // The first share counts a short list whole, so that its run ends as it
    // always did, in the step that ended it.
    constexpr qint64 kLeastRows = 4096;
    const bool counted = m_endCount.countSome(queueList(), m_runDeliveryLimit > 0 ? 1 : kLeastRows,
                                              m_runDeliveryBudgetMs, m_runDeliveryLimit);
    if (!counted) {
        if (!m_endCountTimer) {
            m_endCountTimer = new QTimer(this);
            m_endCountTimer->setSingleShot(true);
            m_endCountTimer->setInterval(1);
            connect(m_endCountTimer, &QTimer::timeout, this, [this] {
                if (!m_endCountAtWork)
                    return;
                const DisplayBatch batch(*this);
                catchAndLog(QStringLiteral("[Dlg_Main] Verify_Finish (method)"), CatchKinds::Common,
                            [&] { Verify_CountEndShare(); });
            });
        }
        m_endCountTimer->start();
        return;
    }
    m_endCountAtWork = false;
    if (m_endCountTimer)
        m_endCountTimer->stop();
    // The page shown may have changed meanwhile: the typed address's page
    // shows its own figures.
    if (requireControl(PagePanel_Input()).currentIndex() == 0) {
        const listdisplay::ResultCounts &counts = m_endCount.counts();
        Good_Count = counts.good;
        Bad_Count = counts.bad;
        Error_Count = counts.unable;
        Status_Verified_Count = counts.verified;
    } else {
        Interface_CountResults();
    }
    m_endCount.restart();
    Verify_Ended(m_endKeepsStatus);
}

void Dlg_Main::Verify_FinishCountNow()
{
    if (!m_endCountAtWork)
        return;
    catchAndLog(QStringLiteral("[Dlg_Main] Verify_Finish (method)"), CatchKinds::Common, [&] {
        m_endCount.countSome(queueList(), 0, 0, 0);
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
    Address_Checked.clear();
    Toolbar_Main &toolbar = requireControl(ToolbarMain());
    toolbar.RunButton->setEnabled(true);
    toolbar.StopButton->setEnabled(false);
    Interface_EnableVerifyButton();
    toolbar.ImportButton->setEnabled(true);
    toolbar.PreferencesButton->setEnabled(true);
    Interface_UpdatePlugStatus(false);
    Entry_ShowResultDetails();
    requireApp().Interface_RefreshMenus();
    if (!requireApp().Activated)
        moNotifierModule::NewNotifier(QString(), true, true, true, kRunEndedIconID);
    // After the user's stop the line keeps saying so.
    if (!keepStatus)
        Interface_UpdateStatus(GenericStatus::kStatus_Idle(), false);
    reDevuvod::Application_SetAppNapStatus(true, gProcess_Activity, gProcess_Info);
    ConnectionLog_Flush();
    // What the run let go of (its copies of the rows' texts, the set of
    // addresses it counted, its records) goes back to the system, not only
    // to the allocator: once a run, a moment after its end is shown.
    platform::releaseFreedHeapSoon();
}

void Dlg_Main::Verify_Cancel()
{
    // A run whose end is being counted has ended: a stop only hurries the
    // count.
    if (m_endCountAtWork) {
        Verify_FinishCountNow();
        return;
    }
    Verify_FinishStartNow();
    writeAllLookupRows();
    Status_Processing = false;
    ConnectionLog_Flush();
    Toolbar_Main &toolbar = requireControl(ToolbarMain());
    toolbar.RunButton->setEnabled(true);
    toolbar.StopButton->setEnabled(false);
    toolbar.ImportButton->setEnabled(true);
    toolbar.PreferencesButton->setEnabled(true);
    Interface_EnableVerifyButton();
    Interface_UpdateStatus(kStatus::kStatus_OperationCancelled(), true);
    runsupport::setOff(requireControl(Timer1()));
    runsupport::setOff(requireControl(VerifierTimeout()));
    if (RunControl.page == 0) {
        const QString cancelled = kStatus::kStatus_Cancelled();
        queueList().updateEntries([&](qint64, QueueEntry &entry) {
            bool changed = false;
            if (entry.cell(EntryCell::kLookupOutcome).isEmpty()) {
                entry.setCell(EntryCell::kLookupOutcome, cancelled);
                entry.setCell(EntryCell::kLookupDone, Multilingua::kDone());
                entry.setCell(EntryCell::kExchangers, QString());
                entry.setCell(EntryCell::kResultCode, QStringLiteral("3"));
                changed = true;
            }
            if (runsupport::isOpen(entry.cell(EntryCell::kProgress))) {
                entry.setCell(EntryCell::kProgress, cancelled);
                entry.setCell(EntryCell::kResultCode, QStringLiteral("3"));
                changed = true;
            }
            return changed;
        });
    } else {
        // The typed address's connection ends here too: Stop opens no
        // further attempt.
        if (MailVerifier.size() > 1 && MailVerifier[1]) {
            MailVerifier[1]->Finish();
            if (MailVerifier[1]->IsConnected())
                MailVerifier[1]->Disconnect();
        }
    }
    {
        const FinishKeepsStatus keep(m_finishKeepsStatus);
        Verify_Finish();
    }
    requireApp().Interface_RefreshMenus();
}
