/*
 * Holds vCard data as bytes with LF line ends, plus an ASCII lower-case twin of the same length;
 * searches run in the twin, and their offsets slice the original. fromText and fromFileBytes
 * settle the encoding and whether CHARSET counts. The constructor finds the card boundaries once,
 * and card() then extracts one card's names, organisation and e-mail lines on demand.
 */
#include "model/vcard_reader.h"

#include "texts/address_syntax.h"
#include "texts/charsets.h"

#include <QByteArrayView>
#include <QStringDecoder>

namespace vcard {

namespace {

// LF for CR LF and for a lone CR; NUL bytes dropped when asked.
QByteArray normalised(QByteArrayView bytes, bool dropNul)
{
    // Example with dropNul: "a\r\0\nb" gives "a\nb", because the NUL after the CR is skipped and
    // the LF merges into the CR. A lone "a\rb" also gives "a\nb".
    QByteArray out;
    out.reserve(bytes.size());
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char c = bytes[i];
        if (c == '\0' && dropNul)
            continue;
        if (c == '\r') {
            out.append('\n');
            // A NUL between CR and LF (UTF-16 read as bytes) is no character.
            qsizetype next = i + 1;
            while (dropNul && next < n && bytes[next] == '\0')
                ++next;
            if (next < n && bytes[next] == '\n')
                i = next;
            continue;
        }
        out.append(c);
    }
    return out;
}

QByteArray asciiLower(const QByteArray &bytes)
{
    // Only A to Z change, one byte for one byte, so the copy keeps its length and every offset
    // found in it is valid in the original.
    QByteArray lower = bytes;
    char *data = lower.data();
    for (qsizetype i = 0; i < lower.size(); ++i) {
        if (data[i] >= 'A' && data[i] <= 'Z')
            data[i] = char(data[i] - 'A' + 'a');
    }
    return lower;
}

// Field n (from 1) of text split at a separator found in the lower-case copy.
QByteArrayView fieldOf(QByteArrayView text, QByteArrayView lower, QByteArrayView separator, int n)
{
    // Example: for "Doe;John;;;" with ";", n 1 gives "Doe" and n 2 gives "John". The last field
    // runs to the end of the text, and a field past the last separator is an empty view.
    qsizetype start = 0;
    for (int field = 1; field < n; ++field) {
        const qsizetype at = lower.indexOf(separator, start);
        if (at < 0)
            return QByteArrayView();
        start = at + separator.size();
    }
    const qsizetype end = lower.indexOf(separator, start);
    return text.sliced(start, (end < 0 ? text.size() : end) - start);
}

QString cleaned(const QString &text)
{
    return ZovaVizozirAda_v1_Lite::ZapGremlins(text);
}

} // namespace

VCardData::VCardData(QByteArray bytes, bool charsetApplies)
    : m_bytes(std::move(bytes)), m_lower(asciiLower(m_bytes)), m_charsetApplies(charsetApplies)
{
    findCards();
}

VCardData VCardData::fromText(const QString &text)
{
    QString plain = text;
    // NULs are removed before encoding, so normalised handles only line ends here. CHARSET is off
    // because the text is already characters.
    plain.remove(QChar(u'\0'));
    return VCardData(normalised(plain.toUtf8(), false), false);
}

VCardData VCardData::fromFileBytes(const QByteArray &bytes)
{
    const auto decodedText = [](const QString &text) { return fromText(text); };
    if (const std::optional<reDevuvod::ByteOrderMark> mark = reDevuvod::byteOrderMarkOf(bytes)) {
        const QByteArrayView body = QByteArrayView(bytes).sliced(mark->length);
        // A UTF-8 byte-order mark is only skipped: the body stays bytes and CHARSET still applies.
        // Any other mark decodes the body to text first.
        if (mark->encoding == reDevuvod::TextEncoding(QStringConverter::Utf8))
            return VCardData(normalised(body, true), true);
        return decodedText(mark->encoding.decode(body));
    }
    if (const std::optional<reDevuvod::TextEncoding> utf16 = reDevuvod::unmarkedUtf16Of(bytes)) {
        QStringDecoder decoder(*utf16->converterEncoding());
        return decodedText(decoder.decode(bytes));
    }
    return VCardData(normalised(bytes, true), true);
}

void VCardData::findCards()
{
    static constexpr QByteArrayView kTerminator("end:vcard");
    qsizetype start = 0;
    for (;;) {
        // Example: "BEGIN:VCARD\n...END:VCARD\n" gives card 0 up to the terminator, which is
        // excluded, and card 1 holding only the final "\n". So cardCount is at least 1, even for
        // empty data.
        const qsizetype at = QByteArrayView(m_lower).indexOf(kTerminator, start);
        if (at < 0)
            break;
        m_cardStarts.push_back(start);
        m_cardEnds.push_back(at);
        start = at + kTerminator.size();
    }
    m_cardStarts.push_back(start);
    m_cardEnds.push_back(m_bytes.size());
}

QString VCardData::decodeValue(QByteArrayView value, QByteArrayView charset, bool withParameters) const
{
    if (m_charsetApplies && withParameters)
        return reDevuvod::Internet_CharsetToEncoding(QString::fromLatin1(charset)).decode(value);
    return QString::fromUtf8(value);
}

CardFields VCardData::card(qsizetype index) const
{
    CardFields fields;
    if (index < 0 || index >= cardCount())
        return fields;
    const qsizetype begin = m_cardStarts[size_t(index)];
    const qsizetype length = m_cardEnds[size_t(index)] - begin;
    const QByteArrayView text = QByteArrayView(m_bytes).sliced(begin, length);
    const QByteArrayView lower = QByteArrayView(m_lower).sliced(begin, length);

    // The rest of the line after the first marker at a line start.
    const auto lineAfter = [&](QByteArrayView marker, QByteArrayView &restText, QByteArrayView &restLower) {
        // The markers begin with LF, so a match must follow a line break, and only the first one
        // counts. The rest of the line ends at the next LF or at the card's end.
        const qsizetype at = lower.indexOf(marker);
        if (at < 0)
            return false;
        const qsizetype from = at + marker.size();
        const qsizetype end = lower.indexOf('\n', from);
        const qsizetype size = (end < 0 ? lower.size() : end) - from;
        restText = text.sliced(from, size);
        restLower = lower.sliced(from, size);
        return true;
    };
    // Parameters and value of a line with parameters, and its charset name.
    const auto withParameters = [&](QByteArrayView rest, QByteArrayView restLower, QByteArrayView &value,
                                    QByteArrayView &valueLower, QByteArrayView &charset) {
        const QByteArrayView parameters = fieldOf(rest, restLower, ":", 1);
        const QByteArrayView parametersLower = fieldOf(restLower, restLower, ":", 1);
        value = fieldOf(rest, restLower, ":", 2);
        valueLower = fieldOf(restLower, restLower, ":", 2);
        charset = fieldOf(parameters, parametersLower, "charset=", 2);
    };

    QByteArrayView rest, restLower, value, valueLower, charset;
    // Example: "\nN;CHARSET=UTF-8:Doe;John;;;" gives parameters "CHARSET=UTF-8", value
    // "Doe;John;;;" (the text between the first and second colon), charset "UTF-8", family "Doe"
    // and given "John".
    if (lineAfter("\nn;", rest, restLower)) {
        withParameters(rest, restLower, value, valueLower, charset);
        fields.family = cleaned(decodeValue(fieldOf(value, valueLower, ";", 1), charset, true));
        fields.given = cleaned(decodeValue(fieldOf(value, valueLower, ";", 2), charset, true));
    } else if (lineAfter("\nn:", rest, restLower)) {
        fields.family = cleaned(decodeValue(fieldOf(rest, restLower, ";", 1), {}, false));
        fields.given = cleaned(decodeValue(fieldOf(rest, restLower, ";", 2), {}, false));
    }

    // Only the first unit of ORG is kept: "Acme;Sales" gives "Acme".
    if (lineAfter("\norg;", rest, restLower)) {
        withParameters(rest, restLower, value, valueLower, charset);
        fields.organisation = cleaned(decodeValue(fieldOf(value, valueLower, ";", 1), charset, true));
    } else if (lineAfter("\norg:", rest, restLower)) {
        fields.organisation = cleaned(decodeValue(fieldOf(rest, restLower, ";", 1), {}, false));
    }

    static constexpr QByteArrayView kEmail("email;");
    qsizetype at = lower.indexOf(kEmail);
    while (at >= 0) {
        const qsizetype from = at + kEmail.size();
        const qsizetype next = lower.indexOf(kEmail, from);
        const qsizetype fieldEnd = next < 0 ? lower.size() : next;
        qsizetype lineEnd = lower.indexOf('\n', from);
        if (lineEnd < 0 || lineEnd > fieldEnd)
            lineEnd = fieldEnd;
        fields.emailLines.append(QString::fromUtf8(text.sliced(from, lineEnd - from)));
        at = next;
    }
    return fields;
}

QString VCardData::sourceRecord(const CardFields &card, const QString &address)
{
    const QString record = card.given + u'\t' + card.family + u'\t' + card.organisation + u'\t' + address;
    return QString::fromLatin1(record.toUtf8().toBase64());
}

} // namespace vcard
