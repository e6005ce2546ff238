/*
 * Implements the reply time-out of one connection slot: a single-shot precise timer whose expiry
 * counts one more attempt for the slot's current row, then either finishes the slot when the row
 * already has its result, reports the time-out and frees the slot once the retries are used up, or
 * reconnects and re-arms itself. Init must come first; without a target an expiry does nothing.
 */
#include "smtp/verifier_timeout.h"

#include "smtp/engine_support.h"
#include "smtp/verifier.h"

#include <algorithm>
#include <limits>

using smtp_engine::settings;

cVerifierTimeOut::cVerifierTimeOut(QObject *parent) : QTimer(parent)
{
    setSingleShot(true);
    setTimerType(Qt::PreciseTimer);
    connect(this, &QTimer::timeout, this, &cVerifierTimeOut::Event_Action);
}

void cVerifierTimeOut::Init(cVerifier *target)
{
    TargetVerifier = target;
    Reset();
}

void cVerifierTimeOut::Reset()
{
    setSingleShot(true);
    // QTimer takes an int: a negative setting becomes 0 ms and a larger one is capped at INT_MAX
    // ms.
    start(int(std::clamp<qint64>(settings().Prefs_VerifierTimeOut, 0, std::numeric_limits<int>::max())));
}

void cVerifierTimeOut::Stop()
{
    stop();
}

void cVerifierTimeOut::Event_Action()
{
    smtp_engine::guardEvent(QStringLiteral("[cVerifierTimeOut] Action (event)"), CatchKinds::Common, [&] {
        cVerifier *target = TargetVerifier;
        if (!target)
            return;
        // Thrown so that guardEvent reports it under this event's name.
        if (!target->VerifierInterface)
            throw NilObjectException(QStringLiteral("no verifier bridge"));
        cVerifierInterface &bridge = *target->VerifierInterface;
        const qint64 row = target->CurrentIndex;

        // The attempt that now begins (or would begin), also the slot's own.
        if (row >= 0 && row < bridge.SendEntryGetListCount()) {
            // The count follows the row's stored retries rather than the slot's: a row at 2 makes
            // this attempt 3.
            Retries = bridge.SendEntryGetRetries(row) + 1;
            target->Retries = Retries;
            target->VerifierInterface_SendEntrySetRetries(row, Retries);
        } else {
            Retries = ++target->Retries;
        }

        if (target->VerifiedYet(row)) {
            // The row has its result: nothing more to wait for on this
            // connection, whose work ends here.
            Stop();
            target->Finish();
            return;
        }
        // With Prefs_VerifierRetries 3 and a row at 3, Retries is 4: the time-out ends the batch.
        if (Retries > settings().Prefs_VerifierRetries) {
            Stop();
            target->SendTimeOut();
            // Unlocked, disconnected and done, the slot reads as finished to the scheduler's next
            // sweep.
            target->isLocked = false;
            target->mConnected = false;
            target->isDone = true;
            return;
        }
        target->SendRetryMsg(QString::number(Retries));
        // Drops a partial reply of the abandoned connection.
        target->ReadBuffer.clear();
        target->SelectMXServerAdress();
        target->VerifierInterface_SendUpdateLog(QStringLiteral("> CONNECT TO: [") + target->Address()
                                                    + QStringLiteral("] (Retry #") + QString::number(Retries)
                                                    + QStringLiteral(")\r"),
                                                target->SocketID);
        target->Connect();
        // A connection that failed at once has ended the batch already.
        if (!target->isDone)
            Reset();
    });
}
