// The handlers of the verifier bridge's events other than the results and
// errors: the queries of the scheduler and the connection slots (answered
// from the mirror Queue), the setters of a row's progress, status and
// retries, the current row, and the control of the connection slots.

#include "run/verification_run.h"

#include "model/queue_model.h"
#include "run/run_support.h"
#include "smtp/verifier.h"
#include "smtp/verifier_handler.h"
#include "smtp/verifier_interface.h"

void VerificationRun::attachBridges(cVerifierInterface *verifier, cLookupInterface *lookup)
{
    m_verifierBridge = verifier;
    m_lookupBridge = lookup;
}

// ---- Queries -------------------------------------------------------------------------------
// A row that waits for its domain's lookup result is written before it is
// read: the scheduler and the slots never see a row without the result that
// has already arrived for it.

QString VerificationRun::VerifierInterface_EntryGetCellValueStr(qint64 row, qint64 column)
{
    if (row < 0 || row >= Queue_ListCount)
        return QString();
    if (!EntryCell::isCell(column))
        throw OutOfBoundsException(QStringLiteral("no cell %1").arg(column));
    writeLookupRowsThrough(row);
    return Queue_Get(row, column);
}

QString VerificationRun::VerifierInterface_EntryGetStatus(qint64 row)
{
    writeLookupRowsThrough(row);
    return Queue_Get(row, EntryCell::kVerifierStatus);
}

QString VerificationRun::VerifierInterface_EntryGetEmail(qint64 row)
{
    writeLookupRowsThrough(row);
    return Queue_Get(row, EntryCell::kAddress);
}

QString VerificationRun::VerifierInterface_EntryGetDomain(qint64 row)
{
    writeLookupRowsThrough(row);
    return Queue_Get(row, EntryCell::kDomain);
}

qint64 VerificationRun::VerifierInterface_EntryGetRetries(qint64 row)
{
    writeLookupRowsThrough(row);
    return Queue_GetNumber(row, EntryCell::kRetries);
}

qint64 VerificationRun::VerifierInterface_EntryGetListCount()
{
    return Queue_ListCount;
}

bool VerificationRun::VerifierInterface_EntryIsVerified(qint64 row)
{
    if (row == -1)
        return Status_Verified_Count > 0;
    writeLookupRowsThrough(row);
    return Queue_GetNumber(row, EntryCell::kResultCode) != 0;
}

// ---- Setters of a row ------------------------------------------------------------------------
// Rows outside the list (the typed address among them) are left alone, and
// so is every row once the run has ended: what the scheduler or a slot still
// had queued must not reopen a row that the end or the stop has closed.

bool VerificationRun::inListDuringRun(qint64 row) const
{
    return Status_Processing && row >= 0 && row < queueList().count();
}

void VerificationRun::VerifierInterface_EntryUpdateProgress(qint64 row, const QString &text)
{
    if (inListDuringRun(row))
        Entry_Update(row, EntryCell::kProgress, text);
}

void VerificationRun::VerifierInterface_EntrySetStatus(qint64 row, const QString &text)
{
    if (inListDuringRun(row))
        Entry_Update(row, EntryCell::kVerifierStatus, text);
}

void VerificationRun::VerifierInterface_EntrySetRetries(qint64 row, qint64 count)
{
    if (inListDuringRun(row))
        Entry_Update(row, EntryCell::kRetries, QString::number(count));
}

// A row that the server's end of a session left unanswered is free again:
// the scheduler finds it on its next pass (it looks again from that row on)
// and hands it to a new connection, with the retry count the connection
// gives back.
void VerificationRun::VerifierInterface_EntryRequeue(qint64 row, qint64 retries)
{
    if (!inListDuringRun(row) || holdsRuleVerdict(row) || !queueList().cell(row, EntryCell::kResultCode).isEmpty())
        return;
    Entry_Update(row, EntryCell::kProgress, QString());
    Entry_Update(row, EntryCell::kVerifierStatus, QString());
    Entry_Update(row, EntryCell::kRetries, retries > 0 ? QString::number(retries) : QString());
    if (cVerifierHandler *scheduler = VerifierHandler.get())
        scheduler->Last = std::min(scheduler->Last, row);
}

void VerificationRun::VerifierInterface_EntrySelect(qint64 row)
{
    Q_EMIT rowShown(row);
}

// ---- Display and flags ---------------------------------------------------------------------------

void VerificationRun::VerifierInterface_UpdateEntryNum(qint64 row)
{
    Status_CurrentEntry = row;
    Q_EMIT countsChanged();
}

void VerificationRun::VerifierInterface_EntryUpdateStatus(qint64 row)
{
    // A report still on its way when the run ended names no row in work.
    if (!Status_Processing)
        return;
    const QString address = queueList().cell(row, EntryCell::kAddress);
    Q_EMIT statusText(
        catalogue::replaceFirst(kStatus::kStatus_VerifyingCustom(), QStringLiteral("%1"), u'<' + address + u'>'),
        false);
}

// A connection's log lines are its signs of life (each command written and
// each reply received): they keep an armed watchdog from firing while a slow
// server is still answering within the reply time-out.
void VerificationRun::VerifierInterface_UpdateLog(const QString &text, qint64 channel)
{
    ShowLog(text, channel);
    restartWatchdog();
}

// ---- Connection slots ------------------------------------------------------------------------------

void VerificationRun::VerifierInterface_VerifierInit(qint64 slot, qint64 row)
{
    if (slot < 0 || slot >= qint64(MailVerifier.size()))
        throw OutOfBoundsException(QStringLiteral("no verifier slot %1").arg(slot));
    cVerifier &verifier = runsupport::required(MailVerifier[size_t(slot)].get());
    // After the run has ended no connection is opened.
    if (!Status_Processing) {
        verifier.isLocked = false;
        return;
    }
    if (row < 0 || row >= Queue.rowCount())
        throw OutOfBoundsException(QStringLiteral("no row %1 in the mirror").arg(row));
    writeLookupRowsThrough(row);
    verifier.Init(slot, m_verifierBridge, row, Queue.cell(row, EntryCell::kAddress),
                  Queue.cell(row, EntryCell::kExchangers));
    // A list run's pacing tick hands on what the slot has queued, and the
    // end of its batch the rest: the slot's records reach the window a tick
    // at a time, not each on its own.
    verifier.queue().InterfaceHandlerTimer_Hold();
    verifier.Connect();
}
