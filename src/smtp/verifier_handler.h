#pragma once

// cVerifierHandler: the scheduler of the SMTP tests of one document window's
// address list. The window calls Run() on every tick of its pacing timer
// (Timer1) while its VerifierRunning flag is false. One run looks at the row
// at Last (after passing over the rows already under way or finished), and
// when that row is ready for its test (MX lookup done, exchangers known) it
// sweeps the slots (polls the connected ones, closes the finished ones) and
// hands the row and the following rows of its domain, up to Prefs_Group, to
// the first free slot. One run hands out at most one batch.
//
// It reads the list and the slots only through the bridge's queries and
// changes them only through records of its own worker queue, delivered on
// the main thread. A run first applies every record of the previous run, so
// what it reads includes the previous batch's lock and marks: no slot and no
// row is ever handed out twice.
//
// Main thread only.

#include "smtp/verifier_interface.h"
#include "smtp/worker_queue.h"

#include <QPointer>

class cVerifierHandler : public QObject {
    Q_OBJECT
public:
    explicit cVerifierHandler(cVerifierInterface *bridge, QObject *parent = nullptr);

    // The row the next run examines; the window sets it to 0 when a list run
    // starts and when its watchdog sends the unfinished rows round again.
    qint64 Last = 0;
    // The connection slots of the list run in progress, fixed by the window
    // when the run starts (a new connection count applies from the next
    // run); -1 reads the application's setting.
    qint64 Slots = -1;
    QPointer<cVerifierInterface> VerifierInterface;

    // One run (the thread body of the original design). Failures of the
    // usual kinds are logged under "[cVerifierHandler] Run (event)"; the run
    // then ends without its closing records, so the window's VerifierRunning
    // flag stays set for the rest of the list run.
    void Run();
    bool isRunning() const { return m_running; }

    // The records of a run, one writer each.
    void VerifierInterface_SendVerifierHandlerRunning(bool running);
    void VerifierInterface_SendVerifierPoll(qint64 slot);
    void VerifierInterface_SendVerifierClose(qint64 slot);
    void VerifierInterface_SendVerifierLock(qint64 slot);
    void VerifierInterface_SendEntryUpdateProgress(qint64 row, const QString &text);
    void VerifierInterface_SendVerifierSetRetries(qint64 slot, qint64 retries);
    void VerifierInterface_SendEntrySetRetries(qint64 row, qint64 retries);
    void VerifierInterface_SendVerifierInit(qint64 slot, qint64 row);
    void VerifierInterface_SendEntrySelect(qint64 row);
    void VerifierInterface_SendVerifierActivateTimeout(qint64 row);
    void VerifierInterface_SendUpdateEntryNum(qint64 row);

    WorkerQueue &queue() { return m_queue; }

private:
    void runBody();
    cVerifierInterface &bridge() const;
    bool isUnderWayOrFinished(qint64 row) const;
    bool isReady(qint64 row) const;
    qint64 slotCount() const;
    void sweepSlots();
    bool takeFreeSlot();
    void takeSlot(qint64 slot);
    void markBatch(const QString &domain);
    void deliver(const WorkerRecord &record);

    WorkerQueue m_queue;
    bool m_running = false;
};
