#pragma once

// The connection log of a document window: the form of its lines and of its
// daily files. The run writes the lines (VerificationRun::ShowLog); this is the
// part without widgets.
//
// A line is "[" channel "] " month "/" day " " hh ":" mm ":" ss " " text,
// with every line end of the text made the native one ("\n"). The channel
// has at least two digits ("07", "12", "123"; "-01" for -1); month and day
// have no leading zero. Lines carry no year. Control characters in the text
// other than its line ends are shown escaped.

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QString>

#include <limits>

namespace connectionlog {

// The console is emptied when its text falls into more than this many
// pieces at its line ends.
inline constexpr int kConsoleLineLimit = 1000;

QString channelText(qint64 channel);
QString prefix(qint64 channel, const QDateTime &when);
// CR LF, CR and LF each become "\n".
QString withNativeLineEnds(const QString &text);
// Outside text (a server's reply) shown as it is but for the characters
// that would act on the console or the file instead of being read: every
// control character other than "\n" is written as an escape ("\t", "\x1B",
// "\u0085"), and so are the line and paragraph separators U+2028 and U+2029.
QString escapeControls(const QString &text);
// How many pieces a text adds to the console at its line ends: the
// console's document starts a new piece at each "\n", "\r" or "\r\n" (one),
// paragraph separator and frame mark, as its cursor inserts text.
int consoleBreaks(const QString &text);
// "Connection Log YYYY-MM-DD.log".
QString fileName(const QDate &day);

// The local time of the lines, read from the system once a second: a line
// shows nothing finer than the second, and every reading of the local time
// looks at the time zone again.
class LineClock {
public:
    QDateTime now();

private:
    qint64 m_second = std::numeric_limits<qint64>::min();
    QDateTime m_now;
};
// Appends the text, as UTF-8, to the day's file in the folder (made when
// missing); false when the file cannot be opened or written.
bool appendToFile(const QString &folder, const QDate &day, const QString &text);

// The day's file kept open while lines come: a run writes several lines an
// address, and opening, appending to and closing the file for each line
// cost most of a run's processor time. Lines are gathered in memory and
// written when the owner flushes (each pacing tick of a run and at its end),
// when a good deal has gathered, when the folder or the day changes, and
// when the writer goes.
class Writer {
public:
    static constexpr qsizetype kFlushBytes = 256 * 1024;

    Writer() = default;
    ~Writer();
    Writer(const Writer &) = delete;
    Writer &operator=(const Writer &) = delete;

    // Adds the text to the day's file in the folder; the file (and the
    // folder) is made or opened at the first line, and again after a change
    // of folder or day. False when it cannot be opened or a write failed.
    bool append(const QString &folder, const QDate &day, const QString &text);
    // Writes what has gathered; false when it could not be written whole.
    bool flush();
    // Flushes and closes the file; the next line opens it again.
    bool close();
    bool isOpen() const { return m_file.isOpen(); }
    qsizetype pendingBytes() const { return m_pending.size(); }

private:
    QFile m_file;
    QString m_folder;
    QDate m_day;
    QByteArray m_pending;
};

} // namespace connectionlog
