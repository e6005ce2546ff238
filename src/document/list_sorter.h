#pragma once

// The address list sorted on a thread of its own, so that a long list sorts
// without holding up the window: the window takes the keys of the sort (a
// pointer a row, see roworder::Keys), the thread computes the order, and
// the order comes back to the window's thread, where the window puts the
// rows in it in one step.
//
// One sort at a time: starting another abandons the one at work, whose
// order is then never handed over (its thread stops early and ends by
// itself). The destructor abandons the sort at work and waits for every
// thread, so no thread outlives its sorter.
//
// The object lives on the window's thread; start, abandon and the finished
// handler run there.

#include "document/row_order.h"

#include <QObject>

#include <functional>
#include <memory>
#include <vector>

class QThread;

class ListSorter : public QObject {
    Q_OBJECT
public:
    using Finished = std::function<void(roworder::Order order)>;

    explicit ListSorter(QObject *parent = nullptr);
    ~ListSorter() override;

    // Computes the order of the keys on a new thread; finished gets it on
    // this object's thread, unless the sort is abandoned first.
    void start(roworder::Keys keys, bool descending, Finished finished);
    // Abandons the sort at work, if any: its finished is never called.
    void abandon();
    // A sort is being computed.
    bool isWorking() const { return m_current != nullptr; }
    // Waits until every thread of this sorter has ended (an abandoned one
    // too).
    void waitForThreads();

private:
    struct Job;
    void threadEnded(quint64 id);

    std::shared_ptr<Job> m_current;
    // The threads not yet waited for, by a number of their own.
    std::vector<std::pair<quint64, QThread *>> m_threads;
    quint64 m_lastThreadId = 0;
};
