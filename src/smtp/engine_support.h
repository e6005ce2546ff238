#pragma once

// Small helpers shared by the parts of the SMTP engine: the settings they
// read, the guard around every entry point that the event loop calls, and the
// test of an SMTP command argument.

#include "app/core/failures.h"
#include "app/prefs/main_settings.h"

#include <QString>

namespace smtp_engine {

// The application's settings; a nil-object failure while there are none.
const MainSettings &settings();

// Logs a failure that no method caught the way the application's last-chance
// handler does ("Error #" + number + " - " + message under the unhandled
// location), so that it never leaves through the event loop.
void logUncaught(std::exception_ptr failure) noexcept;

// Runs the body of an event handler (socket event, timer action): failures of
// the kinds given are logged under location, every other failure as uncaught.
// Nothing escapes.
template <class F>
void guardEvent(const QString &location, CatchKinds kinds, F &&body) noexcept
{
    try {
        catchAndLog(location, kinds, std::forward<F>(body));
    } catch (...) {
        logUncaught(std::current_exception());
    }
}

// True when the text may stand in an SMTP command: it holds no control
// character (C0, DEL, C1: CR and LF among them) that could end the command
// early or smuggle in another one.
bool isSafeCommandArgument(const QString &text);

// The domain of an address: all of it after the first "@" (up to a second one).
QString domainOf(const QString &address);

// Letter case is ignored when the engine compares domains and texts.
inline bool sameText(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace smtp_engine
