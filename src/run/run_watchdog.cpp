// The run's watchdog: armed when the verifier scheduler has handed out the
// whole list while results are missing, restarted by every result, and on
// firing it frees the slots, sends the rows still in progress round again
// (from the first of them) or ends the run.

#include "run/verification_run.h"

#include "model/queue_model.h"
#include "run/run_support.h"
#include "smtp/verifier.h"
#include "smtp/verifier_handler.h"

void VerificationRun::VerifierInterface_VerifierActivateTimeout(qint64 row)
{
    // A report that arrives after the end of the run arms nothing.
    if (!Status_Processing)
        return;
    QTimer &watchdog = *VerifierTimeout();
    const qint64 rows = queueList().count();
    if (rows <= Status_Verified_Count) {
        runsupport::setOff(watchdog);
        return;
    }
    if (row >= rows - 1 && !watchdog.isActive())
        runsupport::setSingle(watchdog);
}

void VerificationRun::VerifierTimeout_Action()
{
    if (!Status_Processing)
        return;
    const bool done = runsupport::runGuarded(QStringLiteral("[Dlg_Main] VerifierTimeout.Action (event)"), CatchKinds::Common, [&] {
        QTimer &pacing = *Timer1();
        runsupport::setOff(pacing);
        cVerifierHandler &scheduler = runsupport::required(VerifierHandler.get());
        scheduler.Last = 0;
        Q_EMIT beepAsked();
        if (MainRetries > runsupport::settings().Prefs_VerifierRetries) {
            Q_EMIT countsChanged();
            Verify_Finish();
            return;
        }
        for (qint64 slot = 1; slot < qint64(MailVerifier.size()); ++slot) {
            if (cVerifier *verifier = MailVerifier[size_t(slot)].get()) {
                verifier->mConnected = false;
                verifier->isLocked = false;
                verifier->isDone = true;
            }
        }
        // The first row sent round again; -1 while there is none (row 0
        // is a row like any other).
        qint64 first = -1;
        if (page == 0) {
            QueueListModel &list = queueList();
            struct Returned {
                qint64 row;
                QString exchangers;
                QString address;
            };
            std::vector<Returned> returned;
            list.updateEntries([&](qint64 r, QueueEntry &entry) {
                if (!runsupport::isInProgress(entry.cell(EntryCell::kProgress)))
                    return false;
                if (first < 0)
                    first = r;
                entry.setCell(EntryCell::kProgress, QString());
                entry.setCell(EntryCell::kRetries, QString());
                entry.setCell(EntryCell::kVerifierStatus, QString());
                returned.push_back({r, entry.cell(EntryCell::kExchangers), entry.cell(EntryCell::kAddress)});
                return true;
            });
            for (const Returned &r : returned) {
                ShowLog(QStringLiteral("~ Resetting: [") + r.exchangers + QStringLiteral("] for <") + r.address
                            + QStringLiteral("> verifiy retry\r"),
                        r.row);
            }
            List_MirrorToArray(-1, -1);
            scheduler.Last = std::max<qint64>(first, 0);
        }
        Q_EMIT countsChanged();
        if (page == 0 && first < 0) {
            Verify_Finish();
            return;
        }
        runsupport::setMultiple(pacing);
        MainRetries += 1;
    });
    // A watchdog that fails leaves no run behind that nothing would end.
    if (!done)
        Verify_Finish();
}
