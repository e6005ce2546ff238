#include "app/core/exception_log.h"

#include "app/core/failures.h"

#include "platform/syslog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <mutex>

namespace {

// A standard mutex: its hand-overs are visible to ThreadSanitizer (the log is
// written from worker threads too).
std::mutex gFolderMutex;
QString gFolder;

// Location and kind may carry outside text (an exception's message): a line
// break in them must not split the line or the record.
QString onOneLine(QString text)
{
    return text.replace(u'\r', u' ').replace(u'\n', u' ');
}

// Gives the file back its owner's write permission when it exists without it.
void unlock(const QString &path)
{
    const QFileInfo info(path);
    if (info.exists() && !info.permissions().testFlag(QFileDevice::WriteOwner))
        QFile::setPermissions(path, info.permissions() | QFileDevice::WriteOwner);
}

// Appends the line with one write to a file opened for appending, so that
// lines of concurrent callers never mix. A failure is passed over.
void appendLine(const QString &path, const QString &line)
{
    unlock(path);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        return;
    file.write((line + u'\n').toUtf8());
}

} // namespace

void setErrorLogFolder(const QString &folder)
{
    const std::lock_guard<std::mutex> lock(gFolderMutex);
    gFolder = folder;
}

QString errorLogFolder()
{
    const std::lock_guard<std::mutex> lock(gFolderMutex);
    return gFolder;
}

QString errorLogFileName(const QDate &day)
{
    return QStringLiteral("Error Log ") + day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".log");
}

QString errorLogLine(const QDateTime &when, const QString &location, const QString &kind)
{
    return when.toString(QStringLiteral("M/d HH:mm:ss ")) + onOneLine(location) + QStringLiteral(" - ")
           + onOneLine(kind);
}

QString errorLogRecord(const QString &location, const QString &kind)
{
    return QStringLiteral("*** EXCEPTION - ") + onOneLine(location) + QStringLiteral(" - ") + onOneLine(kind);
}

void Log_Exception(const QString &location, const QString &kind) noexcept
{
    Log_Exception(location, kind, QDateTime::currentDateTime());
}

void Log_Exception(const QString &location, const QString &kind, const QDateTime &when) noexcept
{
    // Logging a failure must never raise another one; the system-log record
    // is written even when the file could not be.
    try {
        const QString folder = errorLogFolder();
        if (!folder.isEmpty())
            appendLine(QDir(folder).filePath(errorLogFileName(when.date())), errorLogLine(when, location, kind));
    } catch (...) {
    }
    try {
        platform::systemLog(errorLogRecord(location, kind));
    } catch (...) {
    }
}

QString unhandledExceptionText(qint64 errorNumber, const QString &message)
{
    return QStringLiteral("Error #") + QString::number(errorNumber) + QStringLiteral(" - ") + message;
}

void logUnhandledException(qint64 errorNumber, const QString &message) noexcept
{
    try {
        Log_Exception(QString::fromLatin1(kUnhandledExceptionLocation), unhandledExceptionText(errorNumber, message));
    } catch (...) {
    }
}

void logUnhandledException(std::exception_ptr failure) noexcept
{
    qint64 number = 0;
    QString message;
    try {
        std::rethrow_exception(failure);
    } catch (const RuntimeException &e) {
        number = e.errorNumber();
        message = e.message();
    } catch (const std::exception &e) {
        message = QString::fromLocal8Bit(e.what());
    } catch (...) {
    }
    logUnhandledException(number, message);
}
