#pragma once

// Records what the program writes to the system log, in place of the system
// log itself, for as long as an instance lives.

#include "platform/syslog.h"

#include <QStringList>

#include <mutex>

class SystemLogRecorder {
public:
    SystemLogRecorder()
        : m_previous(platform::setSystemLogSink(&record))
    {
        const std::lock_guard lock(mutex());
        store().clear();
    }
    ~SystemLogRecorder() { platform::setSystemLogSink(m_previous); }
    SystemLogRecorder(const SystemLogRecorder &) = delete;
    SystemLogRecorder &operator=(const SystemLogRecorder &) = delete;

    QStringList records() const
    {
        const std::lock_guard lock(mutex());
        return store();
    }

private:
    static void record(const QString &text)
    {
        const std::lock_guard lock(mutex());
        store().append(text);
    }
    static std::mutex &mutex()
    {
        static std::mutex instance;
        return instance;
    }
    static QStringList &store()
    {
        static QStringList instance;
        return instance;
    }

    platform::SystemLogSink m_previous;
};
