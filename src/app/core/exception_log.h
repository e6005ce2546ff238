#pragma once

// The error log: one line per logged failure in a daily file of the error-log
// folder, and one record in the system log. Any thread may log.

#include <QDate>
#include <QDateTime>
#include <QString>

#include <exception>

// The folder of the daily error-log files; empty while none is known (then
// only the system log is written). Set by the main thread at start-up,
// read by any thread.
void setErrorLogFolder(const QString &folder);
QString errorLogFolder();

// "Error Log YYYY-MM-DD.log" for the day.
QString errorLogFileName(const QDate &day);

// The error-log line without its line end:
// month "/" day " " hh ":" mm ":" ss " " location " - " kind, such as
// "3/5 09:07:02 [Main] Prefs_Save (method) - Nil Object Exception".
QString errorLogLine(const QDateTime &when, const QString &location, const QString &kind);

// The system-log record: "*** EXCEPTION - " location " - " kind.
QString errorLogRecord(const QString &location, const QString &kind);

// Appends the line for the failure to the day's file of the error-log folder,
// when one is known, and writes the record to the system log. Never throws: a
// file that cannot be written is passed over. The overload with a time logs
// as at that local time.
void Log_Exception(const QString &location, const QString &kind) noexcept;
void Log_Exception(const QString &location, const QString &kind, const QDateTime &when) noexcept;

// The location under which failures that no method caught are logged.
inline constexpr char kUnhandledExceptionLocation[] = "[Main] UnhandledException (event)";

// "Error #" + errorNumber + " - " + message.
QString unhandledExceptionText(qint64 errorNumber, const QString &message);

// Logs a failure that no method caught, under kUnhandledExceptionLocation.
void logUnhandledException(qint64 errorNumber, const QString &message) noexcept;
// The same for any failure: our failures give their number and message,
// other exceptions number 0 and their text.
void logUnhandledException(std::exception_ptr failure) noexcept;
