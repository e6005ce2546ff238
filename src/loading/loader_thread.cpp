/*
 * Runs a loader's work once on a QThread of its own and joins it. It also lets the work pause
 * until the window has drained its report queue.
 */
#include "loading/loader_thread.h"

#include "app/core/failures.h"
#include "platform/thread_sync.h"
#include "smtp/worker_queue.h"

#include <QThread>

LoaderThread::LoaderThread() = default;

LoaderThread::~LoaderThread()
{
    stop();
    wait();
}

void LoaderThread::start(std::function<void()> work, const QString &refusal)
{
    if (m_thread)
        throw ThreadAlreadyRunningException(refusal);
    m_isRunning = true;
    m_thread.reset(QThread::create([this, work = std::move(work)] {
        work();
        threadsync::handOver(this); // to whoever waits for the thread
    }));
    m_thread->start();
}

bool LoaderThread::wait(QDeadlineTimer deadline)
{
    if (!m_thread)
        return true;
    const bool ended = m_thread->wait(deadline);
    // takeOver runs only once the thread has ended, pairing with the handOver at the end of the
    // work; a timed-out wait skips it.
    if (ended)
        threadsync::takeOver(this);
    return ended;
}

bool LoaderThread::waitForWindow(const WorkerQueue &queue, int mostQueued) const
{
    if (queue.pendingCount() <= mostQueued)
        return false;
    // With mostQueued 1000 and 1200 pending, this polls every 250 microseconds until at most 500
    // remain.
    while (queue.pendingCount() > mostQueued / 2 && !stopRequested())
        QThread::usleep(250);
    return true;
}
