#include "smtp/worker_queue.h"

#include "app/core/exception_log.h"
#include "app/core/failures.h"
#include "platform/thread_sync.h"

#include <QElapsedTimer>
#include <QThread>

#include <algorithm>
#include <limits>

qint64 WorkerRecord::integer(int index) const
{
    if (index < 0 || index >= fields.size())
        return 0;
    const QString &f = fields.at(index);
    qsizetype i = 0;
    bool negative = false;
    if (i < f.size() && (f[i] == u'-' || f[i] == u'+')) {
        negative = f[i] == u'-';
        ++i;
    }
    qint64 value = 0;
    for (; i < f.size() && f[i] >= u'0' && f[i] <= u'9'; ++i) {
        if (value > (std::numeric_limits<qint64>::max() - 9) / 10)
            break;
        value = value * 10 + (f[i].unicode() - u'0');
    }
    return negative ? -value : value;
}

QString WorkerRecord::text(int index) const
{
    return index >= 0 && index < fields.size() ? fields.at(index) : QString();
}

WorkerQueue::WorkerQueue(QString location, int periodMs, QObject *parent)
    : QObject(parent), m_location(std::move(location)), m_period(periodMs),
      m_calls(new threadsync::CallReceiver(this))
{
}

WorkerQueue::~WorkerQueue()
{
    // Records still pending when a worker goes are not delivered.
    closeOnOwnThread();
}

void WorkerQueue::setDeliver(Deliver deliver)
{
    m_deliver = std::move(deliver);
}

void WorkerQueue::append(const QString &name, const QStringList &fields)
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_pending.push_back(WorkerRecord{name, fields});
    }
    // Every record re-arms the delivery while it waits. From another thread
    // one request at a time is posted; it arms for everything appended until
    // it is carried out.
    if (QThread::currentThread() == thread())
        armOnOwnThread();
    else if (!m_armPosted.exchange(true))
        postStep(Step::Arm);
}

void WorkerQueue::appendAll(std::vector<WorkerRecord> &records)
{
    if (records.empty())
        return;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        for (WorkerRecord &record : records)
            m_pending.push_back(std::move(record));
    }
    records.clear();
    if (QThread::currentThread() == thread())
        armOnOwnThread();
    else if (!m_armPosted.exchange(true))
        postStep(Step::Arm);
}

void WorkerQueue::armOnOwnThread()
{
    m_armPosted = false;
    // Repeating and single-shot timers deliver by themselves; a queue without
    // a timer waits for its worker's first run, a closed one for none.
    if (m_mode != TimerMode::Off || !m_timer)
        return;
    if (pendingCount() == 0)
        return;
    flushOnOwnThread();
}

int WorkerQueue::pendingCount() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return int(m_pending.size());
}

void WorkerQueue::InterfaceHandlerTimer_Create()
{
    runOnOwnThread(Step::Create);
}

void WorkerQueue::InterfaceHandlerTimer_Flush()
{
    runOnOwnThread(Step::Flush);
}

void WorkerQueue::InterfaceHandlerTimer_Close()
{
    runOnOwnThread(Step::Close);
}

void WorkerQueue::InterfaceHandlerTimer_Hold()
{
    runOnOwnThread(Step::Hold);
}

void WorkerQueue::runOnOwnThread(Step step)
{
    if (QThread::currentThread() != thread()) {
        postStep(step);
        return;
    }
    switch (step) {
    case Step::Create:
        createOnOwnThread();
        break;
    case Step::Flush:
        flushOnOwnThread();
        break;
    case Step::Close:
        closeOnOwnThread();
        break;
    case Step::Arm:
        armOnOwnThread();
        break;
    case Step::Hold:
        holdOnOwnThread();
        break;
    }
}

void WorkerQueue::postStep(Step step)
{
    // The step is carried out on the queue's thread after every record this
    // thread appended before it (their appends happen before the post).
    m_calls->post([this, step] { runOnOwnThread(step); });
}

void WorkerQueue::createOnOwnThread()
{
    if (!m_timer) {
        m_timer = new QTimer(this);
        connect(m_timer, &QTimer::timeout, this, &WorkerQueue::InterfaceHandlerTimer_Callback);
        m_timer->setTimerType(Qt::PreciseTimer);
        m_timer->setInterval(m_period);
        m_timer->setSingleShot(false);
        m_timer->start();
        m_mode = TimerMode::Repeating;
    } else if (m_mode == TimerMode::Closed) {
        // A worker that runs again after its timer was closed gets it back,
        // off: what it queues arms a quick delivery.
        m_mode = TimerMode::Off;
        armOnOwnThread();
    }
    // An existing timer keeps its mode: repeating stays repeating, off stays
    // off until a record or the run's flush arms it.
}

void WorkerQueue::flushOnOwnThread()
{
    if (!m_timer)
        return;
    m_timer->stop();
    m_timer->setSingleShot(true);
    m_timer->setInterval(1);
    m_timer->start();
    m_mode = TimerMode::SingleShot;
}

void WorkerQueue::holdOnOwnThread()
{
    if (!m_timer || m_mode == TimerMode::Closed)
        return;
    m_timer->stop();
    m_mode = TimerMode::Held;
}

void WorkerQueue::closeOnOwnThread()
{
    if (!m_timer)
        return;
    m_timer->stop();
    m_mode = TimerMode::Closed;
}

void WorkerQueue::InterfaceHandlerTimer_Callback()
{
    // A single shot reads off once it has fired, also while its replay runs:
    // only a flush that arrives during the replay leaves it single-shot here.
    if (m_mode == TimerMode::SingleShot && !m_timer->isActive())
        m_mode = TimerMode::Off;
    if (m_delivering)
        return;
    if (deliver(m_tickBudgetMs, m_tickLimit) && m_mode == TimerMode::Off)
        flushOnOwnThread(); // what the budget left waits for one more quick tick
}

void WorkerQueue::setReplayScope(std::function<void()> begin, std::function<void()> end)
{
    m_replayBegin = std::move(begin);
    m_replayEnd = std::move(end);
}

void WorkerQueue::deliverPending()
{
    if (m_delivering)
        return; // a handler that runs the event loop must not replay again inside
    deliver(0, 0);
}

bool WorkerQueue::deliverPending(int budgetMs, int limit)
{
    if (m_delivering)
        return pendingCount() > 0;
    return deliver(std::max(budgetMs, 1), std::max(limit, 0));
}

bool WorkerQueue::deliver(int budgetMs, int limit)
{
    if (pendingCount() == 0)
        return false;
    m_delivering = true;
    if (m_replayBegin)
        m_replayBegin();
    QElapsedTimer clock;
    if (budgetMs > 0)
        clock.start();
    int delivered = 0;
    bool left = false;
    for (;;) {
        WorkerRecord record;
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            if (m_pending.empty())
                break;
            if ((limit > 0 && delivered >= limit) || (delivered > 0 && budgetMs > 0 && clock.elapsed() >= budgetMs)) {
                left = true;
                break;
            }
            record = std::move(m_pending.front());
            m_pending.pop_front();
        }
        ++delivered;
        if (!m_deliver)
            continue;
        try {
            m_deliver(record);
        } catch (...) {
            // A record whose delivery fails is reported once and dropped, so
            // that it cannot stop every later record of the worker.
            Log_Exception(m_location + QStringLiteral("InterfaceHandlerTimer_Callback (method)"),
                          failureDescription(std::current_exception()));
        }
    }
    m_delivering = false;
    const auto reported = [this](const std::function<void()> &step) {
        try {
            step();
        } catch (...) {
            Log_Exception(m_location + QStringLiteral("InterfaceHandlerTimer_Callback (method)"),
                          failureDescription(std::current_exception()));
        }
    };
    if (m_replayEnd)
        reported(m_replayEnd);
    if (delivered > 0 && m_tickEnd)
        reported(m_tickEnd);
    return left;
}
