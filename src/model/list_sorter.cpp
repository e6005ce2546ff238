#include "model/list_sorter.h"

#include "platform/large_arrays.h"
#include "platform/thread_sync.h"

#include <QScopeGuard>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <exception>
#include <optional>

struct ListSorter::Job {
    std::atomic<bool> cancelled{false};
    Work work;
    Finished finished;
    quint64 threadId = 0;
    // Written by the thread before it ends; read on the sorter's thread
    // once the thread has been waited for or has handed it over.
    std::optional<Sorted> result;
};

ListSorter::ListSorter(QObject *parent)
    : QObject(parent), m_calls(new threadsync::CallReceiver(this)), m_release(new QTimer(this))
{
    m_release->setSingleShot(true);
    m_release->setInterval(kKeepMemoryMs);
    connect(m_release, &QTimer::timeout, this, [] { platform::releaseKeptLarge(); });
}

ListSorter::~ListSorter()
{
    abandon();
    waitForThreads();
    if (m_release->isActive())
        platform::releaseKeptLarge();
}

void ListSorter::releaseMemorySoon()
{
    m_release->start();
}

void ListSorter::start(Work work, Finished finished)
{
    abandon();
    m_release->stop();
    auto job = std::make_shared<Job>();
    job->work = std::move(work);
    job->finished = std::move(finished);
    m_current = job;
    threadsync::CallReceiver *calls = m_calls;
    QThread *thread = QThread::create([this, calls, job] {
        // Whoever waits for this thread takes over all it wrote.
        const auto handOver = qScopeGuard([] { threadsync::handOver(QThread::currentThread()); });
        Sorted sorted;
        try {
            sorted = job->work(job->cancelled);
        } catch (const std::exception &) {
            // Out of memory, most likely: an empty order, which the window
            // takes for a sort to be made on its own thread.
            sorted = Sorted();
        }
        // What the work holds of the rows goes here, not on the window's
        // thread.
        job->work = nullptr;
        if (job->cancelled.load())
            return;
        job->result = std::move(sorted);
        // Handed over through this object's event queue: a sorter deleted
        // meanwhile (it waits for this thread first) drops the call.
        calls->post([this, job] { hand(job); });
    });
    thread->setObjectName(QStringLiteral("ListSorter"));
    const quint64 id = ++m_lastThreadId;
    job->threadId = id;
    connect(thread, &QThread::finished, this, [this, id] { threadEnded(id); }, Qt::QueuedConnection);
    m_threads.emplace_back(id, thread);
    thread->start();
}

void ListSorter::hand(const std::shared_ptr<Job> &job)
{
    if (m_current != job || !job->result)
        return; // abandoned, or handed over already
    m_current.reset();
    Sorted sorted = std::move(*job->result);
    job->result.reset();
    job->finished(std::move(sorted));
}

void ListSorter::abandon()
{
    if (m_current) {
        m_current->cancelled.store(true);
        releaseMemorySoon();
    }
    m_current.reset();
}

bool ListSorter::finishNow()
{
    const std::shared_ptr<Job> job = m_current;
    if (!job)
        return false;
    const auto at = std::find_if(m_threads.begin(), m_threads.end(),
                                 [&](const auto &t) { return t.first == job->threadId; });
    if (at != m_threads.end())
        join(at->second, false);
    // The thread has ended: its result is there (the queued hand-over that
    // follows finds nothing left to hand).
    hand(job);
    return true;
}

void ListSorter::threadEnded(quint64 id)
{
    const auto at = std::find_if(m_threads.begin(), m_threads.end(), [id](const auto &t) { return t.first == id; });
    if (at == m_threads.end())
        return; // already waited for
    QThread *thread = at->second;
    m_threads.erase(at);
    join(thread, true);
}

void ListSorter::waitForThreads()
{
    for (const auto &[id, thread] : m_threads)
        join(thread, true);
    m_threads.clear();
}

void ListSorter::join(QThread *thread, bool andDelete)
{
    thread->wait();
    threadsync::takeOver(thread);
    if (andDelete)
        delete thread;
}
