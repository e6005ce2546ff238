#pragma once

// Reading the text that `dig` prints: the status word of the reply header,
// the answer section, the MX records of the queried domain, and the lines of
// a "+short" address query. Every search and comparison ignores letter case.
// Outside text never becomes a host unless it is a strict host name.

#include <QString>
#include <QStringList>
#include <QStringView>

namespace DigReply {

// The text after the first "status: " of the reply (up to the next such
// label), cut before its first ",": "NOERROR", "NXDOMAIN", "SERVFAIL" ...;
// empty when the reply has no status label.
QString status(const QString &reply);

// Whether the reply holds ";; ANSWER SECTION:".
bool hasAnswerSection(const QString &reply);

// The text after the first ";; ANSWER SECTION:" (up to the next such label),
// cut before its first ";;", with every line end (CR LF, LF or CR) made a CR.
QString answerBlock(const QString &reply);

// The exchanger lines ("preference:host") of the MX records of the domain
// in the reply's answer section, in the order of the records. A record is
// the rest of a line that starts with the domain and "."; it is taken when
// it holds Tab + "MX" + Tab and its last blank-separated part ends with ".";
// the host is that part without the dot and must be a strict host name (a
// bare "." or a name holding anything else is passed over); the preference
// is the token before the host, read as a number.
QStringList exchangerLines(const QString &reply, const QString &domain);

// The hosts of an address query's output ("dig name a +short"): each line,
// trimmed and without a trailing dot, that is an address or a strict host
// name (comment lines such as ";; connection timed out" are passed over).
QStringList addressLines(const QString &output);

// A token read as a number, as a lookup reads a preference: an optional sign
// and the digits at its start ("010" is 10); 0 when it starts with no digit.
qint64 numberValue(QStringView token);

} // namespace DigReply
