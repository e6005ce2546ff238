#pragma once

// The thread of a list loader (the address-file loader cLoadFile, the vCard
// import cImportVCF): one run of the loader's work on a thread of its own, a
// stop request that the work polls, and the join.
//
// The owner starts it once (a second start throws
// ThreadAlreadyRunningException), may ask it to stop from any thread, and
// joins it in its own destructor before its other members go, since the work
// uses them. isRunning() is true from the start until the work calls
// setDone(), which it does just before it queues its finish report.

#include <QDeadlineTimer>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

class QThread;
class WorkerQueue;

class LoaderThread {
public:
    LoaderThread();
    LoaderThread(const LoaderThread &) = delete;
    LoaderThread &operator=(const LoaderThread &) = delete;
    // Asks the work to stop and joins the thread.
    ~LoaderThread();

    // Starts work on a new thread. refusal: the text of the failure when the
    // thread has been started before.
    void start(std::function<void()> work, const QString &refusal);
    // Asks the work to end (any thread).
    void stop() { m_stopRequested = true; }
    bool stopRequested() const { return m_stopRequested.load(std::memory_order_relaxed); }
    // Waits until the thread has ended (true) or the deadline has passed;
    // true at once when it was never started.
    bool wait(QDeadlineTimer deadline = QDeadlineTimer(QDeadlineTimer::Forever));

    // Whether start has been called.
    bool started() const { return bool(m_thread); }
    bool isRunning() const { return m_isRunning.load(); }
    // The work is done reporting (its thread).
    void setDone() { m_isRunning = false; }

    // The work's own thread, after queueing reports: when more than
    // mostQueued reports of the queue wait for the window, waits until no
    // more than half of that wait, or a stop is asked. So a huge file is
    // never held whole in the queue, and the window is not handed one report
    // at a time. True where it waited (more than mostQueued were waiting).
    bool waitForWindow(const WorkerQueue &queue, int mostQueued) const;

private:
    std::unique_ptr<QThread> m_thread;
    std::atomic<bool> m_isRunning{false};
    std::atomic<bool> m_stopRequested{false};
};
