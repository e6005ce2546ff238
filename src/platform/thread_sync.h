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
//
// A call that one thread hands to an object's own thread goes through
// CallReceiver::post rather than a queued QMetaObject::invokeMethod: Qt
// allocates a queued call's event on the posting thread and frees it on the
// receiving one, a hand-over the sanitizer cannot see either. Our event marks
// both ends itself, after its allocation and before it is freed.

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

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include <functional>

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

// One call posted to a CallReceiver. Made on the posting thread, run and
// deleted on the receiver's.
class PostedCall final : public QEvent {
public:
    explicit PostedCall(std::function<void()> call) : QEvent(eventType()), m_call(std::move(call))
    {
        handOver(this); // the event's allocation and all the poster wrote before it
    }
    ~PostedCall() override
    {
        takeOver(this); // also when Qt deletes the event unrun (its receiver went)
    }
    void run()
    {
        if (m_call)
            m_call();
    }
    static QEvent::Type eventType()
    {
        static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
        return type;
    }

private:
    std::function<void()> m_call;
};

// Runs the calls posted to it on its own thread, in the order they were
// posted from each thread. Calls still queued when it is deleted are dropped.
class CallReceiver final : public QObject {
public:
    using QObject::QObject;

    // Any thread.
    void post(std::function<void()> call)
    {
        QCoreApplication::postEvent(this, new PostedCall(std::move(call)));
    }

protected:
    bool event(QEvent *event) override
    {
        // Before the event is read: one of ours was handed over at its
        // address (for any other event this marks nothing).
        takeOver(event);
        if (event->type() == PostedCall::eventType()) {
            static_cast<PostedCall *>(event)->run();
            return true;
        }
        return QObject::event(event);
    }
};

} // namespace threadsync
