#include "platform/heap_release.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdlib> // the C library's own macros, __GLIBC__ among them

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace platform {

namespace {

struct SoonRelease {
    QPointer<QTimer> timer;        // the delay, a child of the application
    std::atomic<int> running{0};   // releases started and not ended
};

SoonRelease &soon()
{
    static SoonRelease s;
    return s;
}

} // namespace

bool releaseFreedHeap() noexcept
{
#if defined(__GLIBC__)
    return ::malloc_trim(0) != 0;
#else
    return false;
#endif
}

void releaseFreedHeapSoon(int delayMs)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app) {
        releaseFreedHeap();
        return;
    }
    SoonRelease &s = soon();
    if (!s.timer) {
        s.timer = new QTimer(app);
        s.timer->setSingleShot(true);
        QObject::connect(s.timer, &QTimer::timeout, [] {
            SoonRelease &r = soon();
            ++r.running;
            // The application's pool: its end waits for a release under way.
            QThreadPool::globalInstance()->start([] {
                releaseFreedHeap();
                --soon().running;
            });
        });
    }
    s.timer->start(std::max(0, delayMs));
}

bool heapReleasePending()
{
    const SoonRelease &s = soon();
    return (s.timer && s.timer->isActive()) || s.running.load() > 0;
}

} // namespace platform
