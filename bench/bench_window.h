#pragma once

// What the window benchmarks share: letting a document window go without the
// question about its unsaved changes (a benchmark's list is never kept), the
// longest pause of the event loop, and the end of a sort of the list.

#include "document/dlg_main.h"
#include "document/list_sorter.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace bench {

// The calling thread's processor time in nanoseconds.
inline qint64 threadCpuNs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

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

// The longest time the main thread's event loop went without looking for
// new events: the time between a return of its poll for events and the
// next one, measured in the GLib main loop's own poll call. Unlike the 5 ms
// timer of PauseWatch it adds no wake-ups of its own, so the processor time
// of the step watched is the program's alone (a run of 5,000 addresses
// woke the loop 1,100 times more with the timer). Where the event loop is
// not GLib's, it falls back to PauseWatch.
class LoopPauseWatch {
public:
    void start()
    {
        if (!install()) {
            m_fallback.start();
            return;
        }
        s_longestNs = 0;
        s_lastReturnNs = 0;
        s_longestCpuNs = 0;
        s_lastReturnCpuNs = 0;
        s_stepsOver100 = 0;
        s_active = true;
    }
    qint64 stop()
    {
        if (!s_active)
            return m_fallback.stop();
        s_active = false;
        if (s_lastReturnNs != 0)
            noteStep(nowNs() - s_lastReturnNs, cpuNowNs() - s_lastReturnCpuNs);
        s_setPoll(s_context, s_originalPoll);
        return s_longestNs / 1000000;
    }
    // After stop: the most processor time the main thread spent in one step
    // (its own, CLOCK_THREAD_CPUTIME_ID: on a busy machine a step's wall
    // time holds the waits for a processor as well), and the steps whose
    // wall time was over 100 ms.
    static qint64 longestCpuMs() { return s_longestCpuNs / 1000000; }
    static qint64 stepsOver100Ms() { return s_stepsOver100; }

private:
    struct PollFd {
        int fd;
        unsigned short events;
        unsigned short revents;
    };
    using PollFunc = int (*)(PollFd *, unsigned, int);

    static qint64 nowNs()
    {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
    }

    static qint64 cpuNowNs() { return threadCpuNs(); }

    static void noteStep(qint64 pause, qint64 cpu)
    {
        if (s_print && pause > 50 * 1000000)
            std::printf("pause %lld ms (%lld ms processor)\n", static_cast<long long>(pause / 1000000),
                        static_cast<long long>(cpu / 1000000));
        s_longestNs = std::max(s_longestNs, pause);
        s_longestCpuNs = std::max(s_longestCpuNs, cpu);
        if (pause > 100 * 1000000)
            ++s_stepsOver100;
    }

    static int poll(PollFd *fds, unsigned count, int timeout)
    {
        if (s_active && s_lastReturnNs != 0)
            noteStep(nowNs() - s_lastReturnNs, cpuNowNs() - s_lastReturnCpuNs);
        const int result = s_originalPoll(fds, count, timeout);
        s_lastReturnNs = nowNs();
        s_lastReturnCpuNs = cpuNowNs();
        return result;
    }

    // The GLib calls are looked up at run time: the benchmarks build
    // without GLib's headers.
    bool install()
    {
        QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
        if (!dispatcher || !dispatcher->inherits("QEventDispatcherGlib"))
            return false;
        void *glib = dlopen("libglib-2.0.so.0", RTLD_NOW | RTLD_NOLOAD);
        if (!glib)
            return false;
        const auto contextDefault = reinterpret_cast<void *(*)()>(dlsym(glib, "g_main_context_default"));
        const auto getPoll = reinterpret_cast<PollFunc (*)(void *)>(dlsym(glib, "g_main_context_get_poll_func"));
        s_setPoll = reinterpret_cast<void (*)(void *, PollFunc)>(dlsym(glib, "g_main_context_set_poll_func"));
        if (!contextDefault || !getPoll || !s_setPoll)
            return false;
        s_context = contextDefault();
        s_originalPoll = getPoll(s_context);
        if (!s_originalPoll)
            return false;
        s_print = qEnvironmentVariableIsSet("CORVANE_BENCH_PAUSES");
        s_setPoll(s_context, &LoopPauseWatch::poll);
        return true;
    }

    PauseWatch m_fallback;
    static inline void *s_context = nullptr;
    static inline PollFunc s_originalPoll = nullptr;
    static inline void (*s_setPoll)(void *, PollFunc) = nullptr;
    static inline bool s_active = false;
    static inline bool s_print = false;
    static inline qint64 s_lastReturnNs = 0;
    static inline qint64 s_longestNs = 0;
    static inline qint64 s_lastReturnCpuNs = 0;
    static inline qint64 s_longestCpuNs = 0;
    static inline qint64 s_stepsOver100 = 0;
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
