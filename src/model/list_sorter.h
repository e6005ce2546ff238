#pragma once

// The address list sorted on a thread of its own, so that a long list sorts
// without holding up the window: the thread reads the rows (a pointer to
// each one's texts, see roworder::Keys), computes the order and gathers the
// entries in it; the result comes back to the window's thread, where the
// window puts the rows in that order in one step. Whoever starts a sort
// makes sure that the rows do not change while its thread reads them
// (QueueListModel::setBeforeChange abandons it and waits for the thread).
//
// One sort at a time: starting another abandons the one at work, whose
// result is then never handed over (its thread stops early and ends by
// itself). The destructor abandons the sort at work and waits for every
// thread, so no thread outlives its sorter.
//
// The object lives on the window's thread; start, abandon, finishNow and the
// finished handler run there.

#include "model/queue_model.h"
#include "model/row_order.h"

#include <QObject>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class QThread;
class QTimer;
namespace threadsync {
class CallReceiver;
}

class ListSorter : public QObject {
    Q_OBJECT
public:
    // What a sort's thread hands over: the order (empty where the work
    // failed) and the list's entries gathered in it (empty where they were
    // not gathered).
    struct Sorted {
        roworder::Order order;
        EntriesInOrder entries;
    };
    // A sort's work, on its thread; it may stop early once cancelled is
    // true (what it then gives is never handed over).
    using Work = std::function<Sorted(const std::atomic<bool> &cancelled)>;
    using Finished = std::function<void(Sorted sorted)>;

    explicit ListSorter(QObject *parent = nullptr);
    ~ListSorter() override;

    // Does work on a new thread; finished gets its result on this object's
    // thread, unless the sort is abandoned first.
    void start(Work work, Finished finished);
    // Abandons the sort at work, if any: its finished is never called.
    void abandon();
    // A sort is being computed, or its result waits to be handed over.
    bool isWorking() const { return m_current != nullptr; }
    // Waits for the sort at work to end and hands its result over now:
    // finished has run when this returns true. False where no sort is at
    // work.
    bool finishNow();
    // Waits until every thread of this sorter has ended (an abandoned one
    // too).
    void waitForThreads();
    // The large blocks a sort used are kept for the next sort (its arrays
    // then fault no fresh page in) and handed back to the system a few
    // seconds after the last one (platform::releaseKeptLarge): called once
    // an order has been applied. A new sort keeps them.
    void releaseMemorySoon();
    static constexpr int kKeepMemoryMs = 10'000;
    // A thread of this sorter has not been waited for yet (an abandoned one
    // may still read the rows).
    bool hasThreads() const { return !m_threads.empty(); }

private:
    struct Job;
    void threadEnded(quint64 id);
    void hand(const std::shared_ptr<Job> &job);
    // Waits for the thread to end and takes over what it wrote.
    static void join(QThread *thread, bool andDelete);

    threadsync::CallReceiver *m_calls; // child: the results, from the threads
    std::shared_ptr<Job> m_current;
    QTimer *m_release = nullptr;
    // The threads not yet waited for, by a number of their own.
    std::vector<std::pair<quint64, QThread *>> m_threads;
    quint64 m_lastThreadId = 0;
};
