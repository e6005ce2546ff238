#pragma once

// Small helpers shared by the parts of the SMTP engine: the settings they
// read, the guard around every entry point that the event loop calls, and the
// test of an SMTP command argument.

#include "app/core/exception_log.h"
#include "app/core/failures.h"
#include "app/prefs/main_settings.h"

#include <QByteArray>
#include <QString>

class QTcpSocket;

namespace smtp_engine {

// The application's settings; a nil-object failure while there are none.
const MainSettings &settings();

// Runs the body of an event handler (socket event, timer action): failures of
// the kinds given are logged under location, every other failure as uncaught.
// Nothing escapes.
template <class F>
void guardEvent(const QString &location, CatchKinds kinds, F &&body) noexcept
{
    try {
        catchAndLog(location, kinds, std::forward<F>(body));
    } catch (...) {
        logUnhandledException(std::current_exception());
    }
}

// True when the text may stand in an SMTP command: it holds no control
// character (C0, DEL, C1: CR and LF among them) that could end the command
// early or smuggle in another one.
bool isSafeCommandArgument(const QString &text);

// The domain of an address: all of it after the first "@" (up to a second one).
QString domainOf(const QString &address);

// How an address goes on a command line of a plain (not SMTPUTF8) session:
// the domain in its ASCII (ACE) form, the part before the "@" as it is.
enum class CommandAddress {
    Ok,
    LocalPartNotAscii, // the part before the "@" holds non-ASCII characters
    DomainNotAscii,    // a non-ASCII domain without an ACE form
};
CommandAddress addressForCommand(const QString &address, QString &out);

// Writes the bytes to a connected socket. When the socket holds nothing not
// yet sent they go to the connection at once, and true says all of them
// went (the socket then emits no bytesWritten for them). Otherwise, or for
// what the connection does not take at once (a full send buffer, an
// error), the socket's own buffered write takes them, in order behind what
// it holds, and reports as it always does; false. A buffered write would
// switch the socket's write notifier on and off again for each write, each
// switch waking the event loop once more.
bool writeAtOnce(QTcpSocket &socket, const QByteArray &bytes);

// Letter case is ignored when the engine compares domains and texts.
inline bool sameText(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace smtp_engine
