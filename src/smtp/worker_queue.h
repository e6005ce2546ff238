#pragma once

// The event queue of a worker: how every worker of a document window (the
// SMTP verifier slots, the two schedulers, the lookup slots, the file loader)
// tells the window what happened without touching it.
//
// A worker appends one record per event, from its own thread; the queue's
// delivery timer runs on the main thread and replays the records in the order
// they were appended, raising the event that each record names. Records are
// kept as a name and separate fields, never joined into one text, so a Tab or
// a line end inside outside text (a server reply) cannot shift the fields.
//
// The timer follows the worker's runs: InterfaceHandlerTimer_Create starts it
// repeating at the start of a run, InterfaceHandlerTimer_Flush asks for one
// last quick delivery at the end (everything pending then, and whatever is
// appended during that delivery, arrives in that one tick), after which it
// is off. A record appended while the timer is off arms one more quick
// delivery, so nothing waits in the queue for a flush that may never come
// (the server's goodbye after a slot's last flush, a worker's later runs).
// Only a closed queue (its worker is going away) keeps its records.
//
// A tick may have a time budget (setTickBudget): the tick then ends once the
// budget is spent, the rest staying queued in order for the next tick, which
// comes at once after the event loop has had its turn (painting, input). A
// direct deliverPending() has no budget. After every tick that delivered a
// record the tick-end function runs (setTickEnd), where a window can do once
// what the records of that tick asked for many times.

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <atomic>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

namespace threadsync {
class CallReceiver;
}

struct WorkerRecord {
    QString name;       // the event the record raises ("VerifyResult" ...)
    QStringList fields; // the event's arguments in order, as text

    // Typed access for the replay: an integer field reads the decimal number
    // at its start, truncated toward zero (0 when there is none or the field
    // is missing); a text field is returned unchanged ("" when missing).
    qint64 integer(int index) const;
    QString text(int index) const;
    bool boolean(int index) const { return integer(index) != 0; }
};

class WorkerQueue : public QObject {
    Q_OBJECT
public:
    // location: the worker's name for failure reports ("[cVerifier] ");
    // periodMs: the repeating period (100 ms; the file loader 1 ms).
    WorkerQueue(QString location, int periodMs, QObject *parent = nullptr);
    ~WorkerQueue() override;

    // The replay raises each record through this function (main thread).
    // A record whose name the function does not know is skipped by it.
    using Deliver = std::function<void(const WorkerRecord &)>;
    void setDeliver(Deliver deliver);

    // The most time one tick of the timer spends delivering, in milliseconds;
    // 0 (the default) delivers everything pending in one tick.
    void setTickBudget(int ms) { m_tickBudgetMs = ms; }
    // The most records one tick delivers; 0 (the default): no limit.
    void setTickLimit(int records) { m_tickLimit = records; }
    // Called on the main thread after each tick or deliverPending() that
    // delivered at least one record.
    void setTickEnd(std::function<void()> tickEnd) { m_tickEnd = std::move(tickEnd); }
    // Called on the main thread around each replay that has records to
    // deliver (begin before the first record, end after the last): the
    // receiver may gather what the records ask of its display and do it
    // once. A failure of end is reported like a record's.
    void setReplayScope(std::function<void()> begin, std::function<void()> end);

    // Appends a record; callable from any thread.
    void append(const QString &name, const QStringList &fields = {});
    // Appends the records in their order, all at once, and empties records.
    void appendAll(std::vector<WorkerRecord> &records);

    // Timer control. Callable from any thread: a call from another thread is
    // carried out on the queue's own (main) thread, after every record that
    // thread appended before the call.
    void InterfaceHandlerTimer_Create();
    void InterfaceHandlerTimer_Flush();
    void InterfaceHandlerTimer_Close();
    // The records wait for the receiver, which takes them with
    // deliverPending at a rhythm of its own (a list run's pacing tick), or
    // for the next flush, which ends the hold: the timer delivers nothing
    // meanwhile and a new record arms no delivery. A worker's Create keeps
    // the hold.
    void InterfaceHandlerTimer_Hold();

    // Delivers everything pending now, as one tick would (main thread).
    void deliverPending();
    // The same within a time budget (ms > 0; at least one record is
    // delivered) and a record limit (> 0; 0: none), as a tick with those
    // limits would: true when records are left for a later delivery. For a
    // receiver that takes the records at a rhythm of its own.
    bool deliverPending(int budgetMs, int limit);

    // Records appended and not yet delivered.
    int pendingCount() const;

    enum class TimerMode { None, Repeating, SingleShot, Off, Closed, Held };
    TimerMode timerMode() const { return m_mode; }

private:
    void InterfaceHandlerTimer_Callback();
    // Delivers in order until the queue is empty, budgetMs (> 0) is spent or
    // limit (> 0) records are delivered; true when records are left.
    bool deliver(int budgetMs, int limit);
    enum class Step { Create, Flush, Close, Arm, Hold };
    // A step on the queue's own thread: at once there, else posted to it.
    void runOnOwnThread(Step step);
    void postStep(Step step);
    void createOnOwnThread();
    void flushOnOwnThread();
    void closeOnOwnThread();
    void holdOnOwnThread();
    // A record waits while the timer is off: one quick delivery.
    void armOnOwnThread();

    const QString m_location;
    const int m_period;
    Deliver m_deliver;
    std::function<void()> m_tickEnd;
    int m_tickBudgetMs = 0;
    int m_tickLimit = 0;
    std::function<void()> m_replayBegin;
    std::function<void()> m_replayEnd;

    // A standard mutex: its hand-overs are visible to ThreadSanitizer.
    mutable std::mutex m_mutex;      // guards m_pending
    std::deque<WorkerRecord> m_pending;

    threadsync::CallReceiver *m_calls; // child: steps posted from other threads
    QTimer *m_timer = nullptr;       // made by the first Create, kept
    TimerMode m_mode = TimerMode::None;
    bool m_delivering = false;
    std::atomic<bool> m_armPosted{false}; // an arm request from another thread is on its way
};
