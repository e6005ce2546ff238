#pragma once

// Small pieces shared by the run's files (src/run) and the window's files
// that show the run, without widgets: the row tests of a run, the timer
// modes, the done status, the guard of the run's entry points and the
// settings as the run reads them.

#include "app/core/exception_log.h"
#include "app/core/failures.h"
#include "app/prefs/main_settings.h"
#include "model/queue_entry.h"
#include "texts/catalogue.h"

#include <QTimer>

#include <functional>

namespace runsupport {

inline bool sameText(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// A row being tested: its progress cell shows a retry, "Scanning..." or
// "Connecting...". The texts are looked up once, for a pass over many rows.
class InProgressTexts {
public:
    bool matches(const QString &progress) const
    {
        return progress.contains(m_retry, Qt::CaseInsensitive) || sameText(progress, m_scanning)
            || sameText(progress, m_connecting);
    }

private:
    const QString m_retry = Multilingua::kRetry();
    const QString m_scanning = kStatus::kStatus_ScanningShort();
    const QString m_connecting = kStatus::kStatus_Connecting();
};

inline bool isInProgress(const QString &progress)
{
    return InProgressTexts().matches(progress);
}

// A row without its result: waiting (empty progress cell) or in progress.
inline bool isOpen(const QString &progress)
{
    return progress.isEmpty() || isInProgress(progress);
}

// A result that a list run keeps (valid, looks valid, looks bad, bad); the
// run tests every other row again.
inline bool isFinalResult(const QString &code)
{
    return code == QLatin1String("2") || code == QLatin1String("1") || code == QLatin1String("-1")
        || code == QLatin1String("-2");
}

// The timer modes of a run's timers: off, single (armed once) and multiple.
inline void setOff(QTimer &timer)
{
    timer.stop();
}
inline void setSingle(QTimer &timer)
{
    timer.setSingleShot(true);
    timer.start();
}
inline void setMultiple(QTimer &timer)
{
    timer.setSingleShot(false);
    timer.start();
}
inline bool isArmedOnce(const QTimer &timer)
{
    return timer.isActive() && timer.isSingleShot();
}

// The application's settings; NilObjectException without an application.
inline MainSettings &settings()
{
    return requireSettings();
}

// The object a step of the run needs; NilObjectException when it is missing
// (as a missing control of the window is).
template <class T>
T &required(T *object)
{
    return requireControl(object);
}

// "[Done] 250/250 e-mail(s) verified."
QString doneStatus(qint64 verified, qint64 rows);

// The first character of a text (a whole code point).
QString firstCharacter(const QString &text);

// Runs an entry point of the run: failures of the kinds are logged under the
// location, any other as a failure nobody caught; nothing escapes. True when
// the body ran to its end.
template <class F>
bool runGuarded(const QString &location, CatchKinds kinds, F &&body) noexcept
{
    try {
        try {
            std::forward<F>(body)();
            return true;
        } catch (...) {
            logOrRethrow(std::current_exception(), location, kinds);
        }
    } catch (...) {
        logUnhandledException(std::current_exception());
    }
    return false;
}

} // namespace runsupport

namespace runsupport {

// The catch convention with its outcome: failures of the kinds are logged
// under the location and give false; any other failure passes on.
template <class F>
bool completesOrLogs(const QString &location, CatchKinds kinds, F &&body)
{
    try {
        std::forward<F>(body)();
        return true;
    } catch (...) {
        logOrRethrow(std::current_exception(), location, kinds);
    }
    return false;
}

} // namespace runsupport
