#pragma once

// The processor time the calling thread has used. Tests that bound the work
// of a computation measure it with this clock, not with the wall clock: time
// spent waiting for a processor on a busy machine is not counted.

#include <ctime>

#include <QtGlobal>

namespace testenv {

class ThreadCpuClock {
public:
    ThreadCpuClock() : m_start(now()) {}
    qint64 elapsedMs() const { return (now() - m_start) / 1000000; }

private:
    static qint64 now()
    {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
    }
    qint64 m_start;
};

} // namespace testenv
