#pragma once

// Hand-over points between threads that ThreadSanitizer cannot see by itself.
//
// Qt is not built with the sanitizer. QThread::wait() and a queued call hand
// over from one thread to another through Qt's own locks, which the sanitizer
// does not know of, so it would take what a worker wrote before it ended and
// the joining thread reads afterwards (or what a thread wrote before it
// queued a call and the call reads) for a race. Our thread helpers mark both
// ends: handOver on the thread that is done writing, takeOver on the thread
// that goes on after the hand-over. Outside a ThreadSanitizer build both do
// nothing.

#if defined(__SANITIZE_THREAD__)
#define CORVANE_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define CORVANE_THREAD_SANITIZER 1
#endif
#endif

#ifdef CORVANE_THREAD_SANITIZER
#include <sanitizer/tsan_interface.h>
#endif

namespace threadsync {

// Everything this thread wrote so far happens before whatever follows a
// takeOver of the same key on another thread.
inline void handOver(const void *key)
{
#ifdef CORVANE_THREAD_SANITIZER
    __tsan_release(const_cast<void *>(key));
#else
    (void)key;
#endif
}

inline void takeOver(const void *key)
{
#ifdef CORVANE_THREAD_SANITIZER
    __tsan_acquire(const_cast<void *>(key));
#else
    (void)key;
#endif
}

} // namespace threadsync
