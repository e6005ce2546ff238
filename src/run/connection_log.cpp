// The connection log: its lines and files (connectionlog), and the window's
// writer Dlg_Main::ShowLog.

#include "run/connection_log.h"

#include "app/core/exception_log.h"
#include "app/core/failures.h"
#include "app/main_app.h"
#include "document/dlg_main.h"

#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace connectionlog {

namespace {

QString twoDigits(qint64 number)
{
    return QStringLiteral("%1").arg(number, 2, 10, QLatin1Char('0'));
}

} // namespace

QString channelText(qint64 channel)
{
    if (channel < 0)
        return u'-' + twoDigits(-channel);
    return twoDigits(channel);
}

QString prefix(qint64 channel, const QDateTime &when)
{
    const QDate day = when.date();
    const QTime time = when.time();
    return u'[' + channelText(channel) + QStringLiteral("] ") + QString::number(day.month()) + u'/'
        + QString::number(day.day()) + u' ' + twoDigits(time.hour()) + u':' + twoDigits(time.minute()) + u':'
        + twoDigits(time.second()) + u' ';
}

QString withNativeLineEnds(const QString &text)
{
    QString out = text;
    out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    out.replace(u'\r', u'\n');
    return out;
}

QString escapeControls(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar ch : text) {
        const char16_t u = ch.unicode();
        if (u == u'\n') {
            out += ch;
        } else if (u == u'\t') {
            out += QStringLiteral("\\t");
        } else if (u < 0x20 || u == 0x7F) {
            out += QStringLiteral("\\x") + QString::number(int(u), 16).rightJustified(2, u'0').toUpper();
        } else if ((u >= 0x80 && u <= 0x9F) || u == 0x2028 || u == 0x2029) {
            out += QStringLiteral("\\u") + QString::number(int(u), 16).rightJustified(4, u'0').toUpper();
        } else {
            out += ch;
        }
    }
    return out;
}

QString fileName(const QDate &day)
{
    return QStringLiteral("Connection Log ") + day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".log");
}

bool appendToFile(const QString &folder, const QDate &day, const QString &text)
{
    if (!QDir().mkpath(folder))
        return false;
    QFile file(QDir(folder).filePath(fileName(day)));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    const QByteArray bytes = text.toUtf8();
    const bool written = file.write(bytes) == bytes.size();
    file.close();
    return written && file.error() == QFileDevice::NoError;
}

Writer::~Writer()
{
    close();
}

bool Writer::append(const QString &folder, const QDate &day, const QString &text)
{
    if (!m_file.isOpen() || folder != m_folder || day != m_day) {
        const bool flushed = close();
        if (!QDir().mkpath(folder))
            return false;
        m_file.setFileName(QDir(folder).filePath(fileName(day)));
        if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append))
            return false;
        m_folder = folder;
        m_day = day;
        if (!flushed)
            return false;
    }
    m_pending += text.toUtf8();
    return m_pending.size() < kFlushBytes || flush();
}

bool Writer::flush()
{
    if (m_pending.isEmpty())
        return true;
    if (!m_file.isOpen()) {
        m_pending.clear();
        return false;
    }
    const bool written = m_file.write(m_pending) == m_pending.size() && m_file.flush();
    m_pending.clear();
    return written && m_file.error() == QFileDevice::NoError;
}

bool Writer::close()
{
    const bool flushed = flush();
    if (m_file.isOpen())
        m_file.close();
    m_folder.clear();
    m_day = QDate();
    return flushed;
}

} // namespace connectionlog

// A file that cannot be written is reported once, until a line reaches it
// again.
void Dlg_Main::noteLogFileWrite(bool written)
{
    if (!written && !RunControl.logFileFailing)
        Log_Exception(QStringLiteral("[Dlg_Main] ShowLog (method)"), failureKindName(FailureKind::IO));
    RunControl.logFileFailing = !written;
}

// The lines a run has gathered go to the file (each pacing tick and at the
// end of the run).
void Dlg_Main::ConnectionLog_Flush()
{
    if (RunControl.logWriter->pendingBytes() > 0)
        noteLogFileWrite(RunControl.logWriter->flush());
}

// The file comes first, then the console; a file that cannot be written is
// reported once (until a line reaches it again) and the line still goes to
// the console.
void Dlg_Main::ShowLog(const QString &text, qint64 channel)
{
    catchAndLog(QStringLiteral("[Dlg_Main] ShowLog (method)"), CatchKinds::Common, [&] {
        const QDateTime now = QDateTime::currentDateTime();
        const QString line =
            connectionlog::prefix(channel, now) + connectionlog::escapeControls(connectionlog::withNativeLineEnds(text));

        const Main *main = App();
        if (!main)
            throw NilObjectException(QStringLiteral("no application object"));
        if (main->Prefs_SaveConnectionLog == 1 && !main->Folder_ConnectionLogs.isEmpty()) {
            // During a run the lines gather and go to the file each pacing
            // tick; outside a run each line goes at once.
            connectionlog::Writer &writer = *RunControl.logWriter;
            const bool written = writer.append(main->Folder_ConnectionLogs, now.date(), line)
                && (Status_Processing || writer.flush());
            noteLogFileWrite(written);
        } else {
            RunControl.logWriter->close();
        }

        QPlainTextEdit *console = ED_Log();
        if (!console)
            throw NilObjectException(QStringLiteral("no console"));
        QTextCursor end(console->document());
        end.movePosition(QTextCursor::End);
        end.insertText(line);
        if (console->document()->blockCount() > connectionlog::kConsoleLineLimit)
            console->clear();
        console->verticalScrollBar()->setValue(console->verticalScrollBar()->maximum());
    });
}
