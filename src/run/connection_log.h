#pragma once

// The connection log of a document window: the form of its lines and of its
// daily files. The window writes the lines (Dlg_Main::ShowLog); this is the
// part without widgets.
//
// A line is "[" channel "] " month "/" day " " hh ":" mm ":" ss " " text,
// with every line end of the text made the native one ("\n"). The channel
// has at least two digits ("07", "12", "123"; "-01" for -1); month and day
// have no leading zero. Lines carry no year. Control characters in the text
// other than its line ends are shown escaped.

#include <QDate>
#include <QDateTime>
#include <QString>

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
// "Connection Log YYYY-MM-DD.log".
QString fileName(const QDate &day);
// Appends the text, as UTF-8, to the day's file in the folder (made when
// missing); false when the file cannot be opened or written.
bool appendToFile(const QString &folder, const QDate &day, const QString &text);

} // namespace connectionlog
