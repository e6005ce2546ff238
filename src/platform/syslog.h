#pragma once

#include <QString>

namespace platform {

// Writes one record to the system log (syslog, ident "Corvane", level error).
// Safe to call from any thread.
void systemLog(const QString &text);

// Where systemLog sends its records instead of the system log; nullptr stands
// for the system log itself. Meant for tests. Returns the previous sink.
using SystemLogSink = void (*)(const QString &text);
SystemLogSink setSystemLogSink(SystemLogSink sink);

} // namespace platform
