#pragma once

// What the window benchmarks share: letting a document window go without the
// question about its unsaved changes (a benchmark's list is never kept), the
// longest pause of the event loop, and the end of a sort of the list.

#include "document/dlg_main.h"
#include "document/list_sorter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace bench {

// A 5 ms timer: the longest time between two of its ticks is the longest
// the event loop was held up.
class PauseWatch {
public:
    PauseWatch()
    {
        m_ticker.setInterval(5);
        QObject::connect(&m_ticker, &QTimer::timeout, [this] {
            const qint64 pause = m_since.restart();
            if (qEnvironmentVariableIsSet("CORVANE_BENCH_PAUSES") && pause > 50)
                std::printf("pause %lld ms ending at %lld ms\n", pause, m_total.elapsed());
            m_longest = std::max(m_longest, pause);
        });
    }
    void start()
    {
        m_longest = 0;
        m_since.start();
        m_total.start();
        m_ticker.start();
    }
    qint64 stop()
    {
        m_longest = std::max(m_longest, m_since.elapsed());
        m_ticker.stop();
        return m_longest;
    }

private:
    QTimer m_ticker;
    QElapsedTimer m_since;
    QElapsedTimer m_total;
    qint64 m_longest = 0;
};

// Lets the event loop run until the window's list is no longer being
// sorted on the sorter's thread (a long list sorts there).
inline void waitForSort(Dlg_Main &window)
{
    while (window.listSorter().isWorking())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// Closes the window (which deletes it) as if its changes had been saved.
inline void discardWindow(Dlg_Main *window)
{
    QPointer<Dlg_Main> guard(window);
    window->setWindowModified(false);
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    delete guard.data();
}

} // namespace bench
