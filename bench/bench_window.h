#pragma once

// What the window benchmarks share: letting a document window go without the
// question about its unsaved changes (a benchmark's list is never kept), the
// longest pause of the event loop, and the end of a sort of the list.

#include "document/dlg_main.h"
#include "model/list_sorter.h"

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

// What LoopPauseWatch counts over a watch.
struct LoopStepFigures {
    qint64 longestMs = 0;    // longest step, wall time
    qint64 longestCpuMs = 0; // most processor time of the main thread in one step
    qint64 over100 = 0, over250 = 0, over500 = 0; // steps over 100, 250, 500 ms (wall)
    qint64 cpuOver50 = 0, cpuOver100 = 0;         // steps over 50, 100 ms of own processor time
    bool counted = false;    // false: the fallback timer (longest pause only)
};

// The steps of the main thread's event loop: the time between a return of
// its poll for events and the next poll, measured in the GLib main loop's own
// poll call. Unlike the 5 ms timer of PauseWatch it adds no wake-ups of its
// own, so the processor time of the step watched is the program's alone (a
// run of 5,000 addresses woke the loop 1,100 times more with the timer).
//
// Each step's wall time is a pause of the window; the main thread's own
// processor time over the step (CLOCK_THREAD_CPUTIME_ID) tells a step that
// worked that long from one that waited for a processor on a busy machine.
// The watch counts the steps over the limits below and keeps the longest of
// both; CORVANE_BENCH_PAUSES=1 prints every step over either limit as it
// ends, with its place in the run and its bounds on CLOCK_MONOTONIC (the
// clock of `perf record -k mono`, so that bench/pause_stacks.py can tell
// what ran in it). Where the event loop is not GLib's, it falls back to
// PauseWatch (wall pauses only, no counts).
class LoopPauseWatch {
public:
    static constexpr qint64 kLongWallNs = 100 * 1000000; // a pause the window must not make
    static constexpr qint64 kLongCpuNs = 50 * 1000000;   // a step that works that long by itself

    using Figures = LoopStepFigures;

    void start()
    {
        if (!install()) {
            m_fallback.start();
            return;
        }
        s_figures = Figures{};
        s_figures.counted = true;
        s_lastReturnNs = 0;
        s_startNs = nowNs(CLOCK_MONOTONIC);
        s_active = true;
    }
    Figures stop()
    {
        if (!s_active) {
            Figures f;
            f.longestMs = m_fallback.stop();
            return f;
        }
        // The step in progress (the one that ended the run) counts too.
        if (s_lastReturnNs != 0)
            endStep();
        s_active = false;
        s_setPoll(s_context, s_originalPoll);
        return s_figures;
    }

private:
    struct PollFd {
        int fd;
        unsigned short events;
        unsigned short revents;
    };
    using PollFunc = int (*)(PollFd *, unsigned, int);

    static qint64 nowNs(clockid_t clock)
    {
        timespec now{};
        clock_gettime(clock, &now);
        return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
    }

    static void endStep()
    {
        const qint64 endNs = nowNs(CLOCK_MONOTONIC);
        const qint64 wall = endNs - s_lastReturnNs;
        const qint64 cpu = threadCpuNs() - s_lastReturnCpuNs;
        Figures &f = s_figures;
        f.longestMs = std::max(f.longestMs, wall / 1000000);
        f.longestCpuMs = std::max(f.longestCpuMs, cpu / 1000000);
        f.over100 += wall > 100 * 1000000;
        f.over250 += wall > 250 * 1000000;
        f.over500 += wall > 500 * 1000000;
        f.cpuOver50 += cpu > 50 * 1000000;
        f.cpuOver100 += cpu > 100 * 1000000;
        if (s_print && (wall > kLongWallNs || cpu > kLongCpuNs))
            std::printf("  step at %.3f s: %lld ms, own processor time %lld ms (monotonic %lld.%09lld-%lld.%09lld)\n",
                        double(s_lastReturnNs - s_startNs) / 1e9, static_cast<long long>(wall / 1000000),
                        static_cast<long long>(cpu / 1000000), static_cast<long long>(s_lastReturnNs / 1000000000),
                        static_cast<long long>(s_lastReturnNs % 1000000000), static_cast<long long>(endNs / 1000000000),
                        static_cast<long long>(endNs % 1000000000));
    }

    static int poll(PollFd *fds, unsigned count, int timeout)
    {
        if (s_active && s_lastReturnNs != 0)
            endStep();
        const int result = s_originalPoll(fds, count, timeout);
        s_lastReturnNs = nowNs(CLOCK_MONOTONIC);
        s_lastReturnCpuNs = threadCpuNs();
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
    static inline qint64 s_startNs = 0;
    static inline qint64 s_lastReturnNs = 0;
    static inline qint64 s_lastReturnCpuNs = 0;
    static inline Figures s_figures;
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
