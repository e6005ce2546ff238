/*
 * Converts the preferences file's text: it splits raw content into lines and lines into
 * Tab-separated fields, builds records, and converts numbers and Base64 values. The readers return
 * std::nullopt for an unreadable value instead of throwing, so the caller chooses the fallback.
 */
#include "app/prefs/prefs_format.h"

#include <limits>

namespace prefsformat {

QString cleanText(QStringView text)
{
    qsizetype end = 0;
    while (end < text.size() && text[end] != u'\t' && text[end] != u'\r' && text[end] != u'\n')
        ++end;
    return text.left(end).toString();
}

std::optional<qint64> readNumber(QStringView value)
{
    qsizetype i = 0;
    // Only spaces are skipped; a leading Tab ends the number at once and gives no value.
    while (i < value.size() && value[i] == u' ')
        ++i;
    bool negative = false;
    if (i < value.size() && (value[i] == u'-' || value[i] == u'+'))
        negative = value[i++] == u'-';
    // The magnitude may reach 2^63 for the most negative value.
    const quint64 limit = negative ? quint64(std::numeric_limits<qint64>::max()) + 1
                                   : quint64(std::numeric_limits<qint64>::max());
    quint64 magnitude = 0;
    bool digits = false;
    for (; i < value.size() && value[i] >= u'0' && value[i] <= u'9'; ++i) {
        const quint64 digit = value[i].unicode() - u'0';
        // This tests magnitude * 10 + digit <= limit without overflowing. With the positive limit
        // 9223372036854775807 and magnitude 922337203685477580, digit 7 passes because (limit - 7)
        // / 10 equals magnitude, while digit 8 fails because (limit - 8) / 10 is one less.
        if (magnitude > (limit - digit) / 10)
            return std::nullopt;
        magnitude = magnitude * 10 + digit;
        digits = true;
    }
    // A fraction is read past and dropped: truncation toward zero.
    if (i < value.size() && value[i] == u'.') {
        // Digits after the point alone count as a number, so ".5" and "-.5" both give 0.
        for (++i; i < value.size() && value[i] >= u'0' && value[i] <= u'9'; ++i)
            digits = true;
    }
    if (!digits)
        return std::nullopt;
    if (negative)
        return magnitude == limit ? std::numeric_limits<qint64>::min() : -qint64(magnitude);
    return qint64(magnitude);
}

QString writeNumber(qint64 value)
{
    return QString::number(value);
}

QString encodeBase64(const QString &text)
{
    return QString::fromLatin1(text.toUtf8().toBase64());
}

std::optional<QString> decodeBase64(QStringView value)
{
    // Non-ASCII characters are refused before toLatin1, so the decoder only sees characters that
    // map one to one onto bytes.
    for (QChar c : value) {
        if (c.unicode() > 0x7f)
            return std::nullopt;
    }
    const auto decoded =
        QByteArray::fromBase64Encoding(value.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return QString::fromUtf8(*decoded);
}

QStringList splitLines(const QByteArray &content)
{
    QByteArrayView bytes(content);
    // These are the three bytes of the UTF-8 byte-order mark.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes = bytes.sliced(3);
    const QString text = QString::fromUtf8(bytes);
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'\n' && text[i] != u'\r')
            continue;
        lines.append(text.sliced(start, i - start));
        // A CR followed by LF ends a single line. For example, "a\r\nb\n\nc" gives "a", "b", ""
        // and "c".
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    // A final line end adds no empty last line.
    if (start < text.size())
        lines.append(text.sliced(start));
    return lines;
}

// Empty parts are kept, so the list always holds at least one field and key() always has a front
// to return.
Line::Line(const QString &text) : m_fields(text.split(u'\t'))
{
}

QString Line::field(qsizetype n) const
{
    // n = 0, a negative n, and any n past the last field all give an empty text.
    return n >= 1 && n <= m_fields.size() ? m_fields[n - 1] : QString();
}

QString record(QLatin1StringView key, const QStringList &values)
{
    QString line = key;
    for (const QString &value : values) {
        line += u'\t';
        line += value;
    }
    line += u'\n';
    return line;
}

} // namespace prefsformat
