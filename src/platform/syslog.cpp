#include "platform/syslog.h"

#include <atomic>
#include <mutex>

#include <syslog.h>

namespace platform {
namespace {

std::atomic<SystemLogSink> gSink{nullptr};

void writeToSyslog(const QString &text)
{
    static std::once_flag opened;
    std::call_once(opened, [] { openlog("Corvane", LOG_PID, LOG_USER); });
    // The program's failure records (level 1001 of the exception log) are
    // errors. The text is an argument, never the format.
    syslog(LOG_ERR, "%s", text.toUtf8().constData());
}

} // namespace

void systemLog(const QString &text)
{
    if (const SystemLogSink sink = gSink.load())
        sink(text);
    else
        writeToSyslog(text);
}

SystemLogSink setSystemLogSink(SystemLogSink sink)
{
    return gSink.exchange(sink);
}

} // namespace platform
