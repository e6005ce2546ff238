#pragma once

// Counts the paint events a widget receives while the counter lives: the
// tests that say a change redraws one control and leaves another alone
// compare these counts. The counter watches the widget from its
// construction and lets go of it when it is destroyed (or earlier, with
// stop()); a widget deleted meanwhile is simply no longer watched.

#include <QEvent>
#include <QObject>
#include <QPointer>

namespace testenv {

class PaintCount : public QObject {
public:
    explicit PaintCount(QObject *watched) : m_watched(watched)
    {
        if (watched)
            watched->installEventFilter(this);
    }
    ~PaintCount() override { stop(); }
    PaintCount(const PaintCount &) = delete;
    PaintCount &operator=(const PaintCount &) = delete;

    // The paint events seen so far.
    int count() const { return m_count; }
    // Stops watching; the count stays.
    void stop()
    {
        if (m_watched)
            m_watched->removeEventFilter(this);
        m_watched = nullptr;
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_watched && event->type() == QEvent::Paint)
            ++m_count;
        return false;
    }

private:
    QPointer<QObject> m_watched;
    int m_count = 0;
};

} // namespace testenv
