#pragma once

// The lookup scheduler of a document window: walks the window's address list
// from the row counter `Last` and hands each row whose MX lookup is not done
// either to the user's rules or to a free lookup slot. It runs on the main
// thread, one pass per call of Event_Run, which the window's pacing timer
// makes on each tick while the window's flag LookupRunning is false.
//
// A pass, in order:
//   - queues "LookupHandlerRunning" true;
//   - passes over the rows whose lookup-done cell (column 10) already reads
//     "Done", however many there are;
//   - at the first row that is not done, tries slots 1 to N
//     (Prefs_MaxConnections; none when Prefs_LookupType is neither 0 nor 1):
//     a busy slot is passed over; a row that a rule decides is queued for the
//     rule ("EntryCheckWithRulesUpdateUI") and the next slot takes the next
//     row; otherwise the row's log line "> MX Lookup <address>" is queued,
//     the window is asked to start the slot on it (LookupInit), and `Last`
//     moves past it and past the following rows that share the domain of the
//     row before the pass's first row (each of those not yet done is asked
//     the rules, and queued for them when one holds). At most one lookup
//     starts per pass;
//   - queues "Finish" and "LookupHandlerRunning" false and flushes its queue.
// A failure inside a pass (a handler of the window that fails, a slot number
// the window does not know) is logged under "[cLookUpHandler] Run (event)";
// the pass still ends as above, so the next tick goes on with the list.

#include "smtp/worker_queue.h"

#include <QObject>
#include <QString>

class cLookupInterface;

class cLookUpHandler : public QObject {
    Q_OBJECT
public:
    // The window makes its scheduler once, with its bridge.
    explicit cLookUpHandler(cLookupInterface *LookupInterface, QObject *parent = nullptr);

    // The next list row to examine; the window sets it to 0 when a list run
    // starts.
    qint64 Last = 0;
    // The lookup slots of the list run in progress, fixed by the window when
    // the run starts (a new connection count applies from the next run); -1
    // reads the application's setting.
    qint64 Slots = -1;

    // One pass. Does nothing when called while a pass runs.
    void Event_Run();
    // Whether a pass is running now.
    bool isRunning() const { return m_inPass; }

    // The queue writers.
    virtual void LookupInterface_SendEntryCheckWithRulesUpdateUI(qint64 row);
    virtual void LookupInterface_SendFinish();
    virtual void LookupInterface_SendLookupHandlerRunning(bool running);
    virtual void LookupInterface_SendUpdateLog(const QString &text, qint64 channel);

    void InterfaceHandlerTimer_Create();
    void InterfaceHandlerTimer_Flush();
    void InterfaceHandlerTimer_Close();
    WorkerQueue &queue() { return *m_queue; }

private:
    cLookupInterface &bridge() const;
    void pass();
    void handOut(qint64 slots, const QString &previousDomain);
    void endPass();
    void deliver(const WorkerRecord &record);

    cLookupInterface *m_bridge;
    WorkerQueue *m_queue;
    bool m_inPass = false;
};
