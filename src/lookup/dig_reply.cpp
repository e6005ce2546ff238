/*
 * Reads dig's printed text by searching for labels and splitting. status and answerBlock cut out
 * the text after a label. exchangerLines splits the normalised answer block at each line that
 * starts with the queried domain, yielding "preference:host" entries. addressLines keeps the lines
 * of +short output that read as hosts. Every host passes through Internet_HostNameToAce, and a
 * converted name that ends in "." is refused.
 */
#include "lookup/dig_reply.h"

#include "texts/internet.h"

#include <QRegularExpression>

#include <limits>

namespace DigReply {

namespace {

const QString kStatusLabel = QStringLiteral("status: ");
const QString kAnswerLabel = QStringLiteral(";; ANSWER SECTION:");

// The text after the first label, up to the next label; empty without label.
QString afterLabel(const QString &text, const QString &label, bool *found = nullptr)
{
    const qsizetype at = text.indexOf(label, 0, Qt::CaseInsensitive);
    if (found)
        *found = at >= 0;
    if (at < 0)
        return QString();
    QString rest = text.mid(at + label.size());
    const qsizetype next = rest.indexOf(label, 0, Qt::CaseInsensitive);
    // The section ends at the label's next occurrence; for "status: A, status: B" this yields "A,
    // ", which status then cuts at the comma to "A".
    if (next >= 0)
        rest.truncate(next);
    return rest;
}

QString cutBefore(QString text, const QString &mark)
{
    const qsizetype at = text.indexOf(mark, 0, Qt::CaseInsensitive);
    if (at >= 0)
        text.truncate(at);
    return text;
}

QString withoutTrailingDot(QString name)
{
    if (name.endsWith(u'.'))
        name.chop(1);
    return name;
}

// The text as a host name for the exchanger list: its ASCII form when it is
// a strict host name without a trailing dot, else empty.
QString hostName(const QString &text)
{
    const QString ace = reDevuvod::Internet_HostNameToAce(text);
    // A name reaching here with its trailing dot still on yields empty, so callers strip the dot
    // first.
    return ace.endsWith(u'.') ? QString() : ace;
}

// The preference token of a record: the last token before the host.
QString preferenceToken(const QString &record)
{
    static const QRegularExpression blanksAndTabs(QStringLiteral("[ \\t]"));
    const qsizetype lastBlank = record.lastIndexOf(u' ');
    if (lastBlank < 0)
        return QString();
    // Only a space separates the host; tabs split the earlier fields, so for "\t300\tIN\tMX\t10
    // mail.example.org." the part before the last space gives the tokens ending in "10".
    const QStringList tokens = record.left(lastBlank).split(blanksAndTabs, Qt::SkipEmptyParts);
    return tokens.isEmpty() ? QString() : tokens.last();
}

} // namespace

QString status(const QString &reply)
{
    return cutBefore(afterLabel(reply, kStatusLabel), QStringLiteral(","));
}

bool hasAnswerSection(const QString &reply)
{
    return reply.contains(kAnswerLabel, Qt::CaseInsensitive);
}

QString answerBlock(const QString &reply)
{
    QString block = cutBefore(afterLabel(reply, kAnswerLabel), QStringLiteral(";;"));
    // CR LF is replaced before lone LFs are, so a CR LF line end becomes one CR rather than two.
    block.replace(QStringLiteral("\r\n"), QStringLiteral("\r"));
    block.replace(u'\n', u'\r');
    return block;
}

qint64 numberValue(QStringView token)
{
    token = token.trimmed();
    bool negative = false;
    if (!token.isEmpty() && (token.front() == u'-' || token.front() == u'+')) {
        negative = token.front() == u'-';
        token = token.mid(1);
    }
    qint64 value = 0;
    for (QChar c : token) {
        // Reading stops before value * 10 + 9 could pass the qint64 maximum; any further digits
        // are dropped rather than wrapped.
        if (c < u'0' || c > u'9' || value > (std::numeric_limits<qint64>::max() - 9) / 10)
            break;
        value = value * 10 + (c.unicode() - u'0');
    }
    return negative ? -value : value;
}

QStringList exchangerLines(const QString &reply, const QString &domain)
{
    // Splitting on CR + domain + "." finds each record line; the line end after the section label
    // means the first record also follows a CR.
    const QString separator = u'\r' + withoutTrailingDot(domain) + u'.';
    const QStringList pieces = answerBlock(reply).split(separator, Qt::KeepEmptyParts, Qt::CaseInsensitive);
    QStringList lines;
    // The piece before the first separator is no record.
    for (qsizetype i = 1; i < pieces.size(); ++i) {
        const QString record = cutBefore(pieces.at(i), QStringLiteral("\r"));
        // The host is the last space-separated part; its trailing dot, as in "mail.example.org.",
        // marks a fully qualified name and is required.
        const QString hostPart = record.split(u' ').constLast().trimmed();
        if (!hostPart.endsWith(u'.') || !record.contains(QStringLiteral("\tMX\t"), Qt::CaseInsensitive))
            continue;
        const QString host = hostName(withoutTrailingDot(hostPart).trimmed());
        if (host.isEmpty())
            continue;
        lines << QString::number(numberValue(preferenceToken(record))) + u':' + host;
    }
    return lines;
}

QStringList addressLines(const QString &output)
{
    static const QRegularExpression lineEnds(QStringLiteral("\\r\\n|\\n|\\r"));
    QStringList hosts;
    // A comment line such as ";; connection timed out" is no host name, so hostName returns empty
    // for it and it is passed over.
    for (const QString &line : output.split(lineEnds, Qt::SkipEmptyParts)) {
        const QString host = hostName(withoutTrailingDot(line.trimmed()));
        if (!host.isEmpty())
            hosts << host;
    }
    return hosts;
}

} // namespace DigReply
