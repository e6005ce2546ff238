#include "document/list_sorter.h"

#include <QThread>

#include <algorithm>
#include <atomic>

struct ListSorter::Job {
    std::atomic<bool> cancelled{false};
    Finished finished;
};

ListSorter::ListSorter(QObject *parent) : QObject(parent) {}

ListSorter::~ListSorter()
{
    abandon();
    waitForThreads();
}

void ListSorter::start(roworder::Keys keys, bool descending, Finished finished)
{
    abandon();
    auto job = std::make_shared<Job>();
    job->finished = std::move(finished);
    m_current = job;
    QThread *thread = QThread::create([this, job, keys = std::move(keys), descending]() mutable {
        auto order = std::make_shared<roworder::Order>(roworder::stableOrder(keys, descending, &job->cancelled));
        // The keys' hold on the rows' texts goes here, not on the window's
        // thread.
        keys = roworder::Keys();
        if (job->cancelled.load())
            return;
        // Handed over through this object's event queue: a sorter deleted
        // meanwhile (it waits for this thread first) drops the call.
        QMetaObject::invokeMethod(
            this,
            [this, job, order] {
                if (m_current != job)
                    return; // abandoned after the order was computed
                m_current.reset();
                job->finished(std::move(*order));
            },
            Qt::QueuedConnection);
    });
    thread->setObjectName(QStringLiteral("ListSorter"));
    const quint64 id = ++m_lastThreadId;
    connect(thread, &QThread::finished, this, [this, id] { threadEnded(id); }, Qt::QueuedConnection);
    m_threads.emplace_back(id, thread);
    thread->start();
}

void ListSorter::abandon()
{
    if (m_current)
        m_current->cancelled.store(true);
    m_current.reset();
}

void ListSorter::threadEnded(quint64 id)
{
    const auto at = std::find_if(m_threads.begin(), m_threads.end(), [id](const auto &t) { return t.first == id; });
    if (at == m_threads.end())
        return; // already waited for
    QThread *thread = at->second;
    m_threads.erase(at);
    thread->wait();
    delete thread;
}

void ListSorter::waitForThreads()
{
    for (const auto &[id, thread] : m_threads) {
        thread->wait();
        delete thread;
    }
    m_threads.clear();
}
