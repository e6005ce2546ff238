// The connection log: its lines and files (connectionlog), and the run's
// writer VerificationRun::ShowLog (the window's console shows what it writes).

#include "run/connection_log.h"

#include "app/core/exception_log.h"
#include "app/core/failures.h"
#include "run/run_support.h"
#include "run/verification_run.h"

#include <QDir>
#include <QFile>

namespace connectionlog {

namespace {

// Pads only 0 to 9 (7 gives "07"); 10 and up come back as QString::number writes them, so 123
// stays "123".
QString twoDigits(qint64 number)
{
    if (number >= 0 && number < 10) {
        const QChar digits[] = {QChar(u'0'), QChar(u'0' + char16_t(number))};
        return QString(digits, 2);
    }
    return QString::number(number);
}

// Always writes exactly two digits, taking the tens modulo 10: 9 gives "09" and 23 gives "23".
// That is enough for hours, minutes and seconds, which stay below 60.
void appendTwoDigits(QString &out, int number)
{
    out += QChar(u'0' + char16_t(number / 10 % 10));
    out += QChar(u'0' + char16_t(number % 10));
}

} // namespace

// The sign is written apart so that the padding applies to the magnitude: -1 gives "-01", where
// twoDigits(-1) alone would give "-1".
QString channelText(qint64 channel)
{
    if (channel < 0)
        return u'-' + twoDigits(-channel);
    return twoDigits(channel);
}

// Worked example: channel 7, month 3, day 4, at 09:05:02 gives "[07] 3/4 09:05:02 ", which fits in
// the 32 characters reserved.
QString prefix(qint64 channel, const QDateTime &when)
{
    const QDate day = when.date();
    const QTime time = when.time();
    QString out;
    out.reserve(32);
    out += u'[';
    out += channelText(channel);
    out += QLatin1String("] ");
    out += QString::number(day.month());
    out += u'/';
    out += QString::number(day.day());
    out += u' ';
    appendTwoDigits(out, time.hour());
    out += u':';
    appendTwoDigits(out, time.minute());
    out += u':';
    appendTwoDigits(out, time.second());
    out += u' ';
    return out;
}

// A CR followed by LF steps past the LF before it is counted, so the pair counts once: "a\r\nb\rc"
// gives 2.
int consoleBreaks(const QString &text)
{
    int breaks = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        if (u == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        if (u == u'\n' || u == u'\r' || u == QChar::ParagraphSeparator || u == 0xFDD0 || u == 0xFDD1)
            ++breaks;
    }
    return breaks;
}

// A cheap epoch reading is compared with the cached second, and a full local QDateTime is built
// only when the second has changed. m_second starts at the smallest qint64, so the first call
// always builds one, and it is taken from the new reading so the two stay in step.
QDateTime LineClock::now()
{
    const qint64 second = QDateTime::currentMSecsSinceEpoch() / 1000;
    if (second != m_second) {
        m_now = QDateTime::currentDateTime();
        m_second = m_now.toMSecsSinceEpoch() / 1000;
    }
    return m_now;
}

// CR LF is replaced first; replacing lone CRs first would turn each CR LF into two line ends.
QString withNativeLineEnds(const QString &text)
{
    QString out = text;
    out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    out.replace(u'\r', u'\n');
    return out;
}

// ShowLog calls this after withNativeLineEnds; the other way round, every CR would show as "\x0D"
// instead of ending a line.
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

// "yyyy-MM-dd" pads month and day to two digits, unlike the line prefix, so the names sort by day.
QString fileName(const QDate &day)
{
    return QStringLiteral("Connection Log ") + day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".log");
}

// The file is opened, written and closed on each call. Success needs the whole byte count written
// and no error after the close, the point at which buffered bytes reach the file.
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

// Whatever has gathered is written to the file here; the result is not reported.
Writer::~Writer()
{
    close();
}

bool Writer::append(const QString &folder, const QDate &day, const QString &text)
{
    // Before switching, the old file's gathered bytes are flushed to it. If that flush failed, the
    // new file is still opened and kept, but this text is dropped and false comes back.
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
    // Text only gathers until kFlushBytes (256 KiB) are pending; the append that reaches that size
    // writes all of it.
    return m_pending.size() < kFlushBytes || flush();
}

// The gathered bytes are dropped whether or not the write succeeds, so a failing file never makes
// memory grow. With nothing pending, it returns true and leaves the file untouched.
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
    // Clearing the folder and day makes the next append open the file again, even for the same
    // day.
    m_folder.clear();
    m_day = QDate();
    return flushed;
}

} // namespace connectionlog

// A file that cannot be written is reported once, until a line reaches it
// again.
void VerificationRun::noteLogFileWrite(bool written)
{
    // logFileFailing lets only the first of a series of failures be logged; a good write clears
    // it.
    if (!written && !logFileFailing)
        Log_Exception(QStringLiteral("[Dlg_Main] ShowLog (method)"), failureKindName(FailureKind::IO));
    logFileFailing = !written;
}

// The lines a run has gathered go to the file (each pacing tick and at the
// end of the run).
void VerificationRun::ConnectionLog_Flush()
{
    // The check matters: flushing nothing returns true, which would clear the failing state
    // without a line having reached the file.
    if (logWriter->pendingBytes() > 0)
        noteLogFileWrite(logWriter->flush());
}

// The file comes first, then the console; a file that cannot be written is
// reported once (until a line reaches it again) and the line still goes to
// the console.
void VerificationRun::ShowLog(const QString &text, qint64 channel)
{
    catchAndLog(QStringLiteral("[Dlg_Main] ShowLog (method)"), CatchKinds::Common, [&] {
        // The line's time and its file's day come from this one reading, so they always agree.
        const QDateTime now = logClock.now();
        const QString line =
            connectionlog::prefix(channel, now) + connectionlog::escapeControls(connectionlog::withNativeLineEnds(text));

        const MainSettings &prefs = runsupport::settings();
        if (prefs.Prefs_SaveConnectionLog == 1 && !prefs.Folder_ConnectionLogs.isEmpty()) {
            // During a run the lines gather and go to the file each pacing
            // tick; outside a run each line goes at once.
            connectionlog::Writer &writer = *logWriter;
            // The && stops early: a failed append skips the flush, and during a run the flush is
            // left to the pacing tick.
            const bool written = writer.append(prefs.Folder_ConnectionLogs, now.date(), line)
                && (Status_Processing || writer.flush());
            noteLogFileWrite(written);
        } else {
            // With saving off or no folder set, the open file is flushed and closed, so that
            // turning saving back on opens it afresh.
            logWriter->close();
        }
        Q_EMIT consoleLine(line);
    });
}
