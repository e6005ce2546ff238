#pragma once

// Reading vCard data: the cards of a text, and of each card the given name,
// family name and organisation (N and ORG) and the e-mail lines (EMAIL with
// parameters). Widget-free; the document window adds the addresses.
//
// The text is held as bytes with LF line ends. Cards end at "END:VCARD";
// whatever follows the last terminator is one more card. Every search
// ignores the letter case of ASCII letters. An N or ORG line counts only at
// the start of a line; the EMAIL marker "EMAIL;" anywhere in the card (so a
// group prefix "item1.EMAIL;" counts). Names and organisations are cleaned
// (ZapGremlins).
//
// Character sets: a file's bytes are read as they are, unless they are
// UTF-16 or UTF-32 (by byte-order mark, or UTF-16 without one, recognised by
// its NUL bytes), which is decoded first. In 8-bit data the CHARSET
// parameter of an N or ORG line names the encoding of that line's value (a
// name looked up in the platform's registry of encodings; unknown names, and
// lines with parameters but no CHARSET, give the system's default, UTF-8);
// values without parameters are UTF-8. Text that was already decoded (a
// UTF-16 file, dropped or pasted text) ignores CHARSET.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

namespace vcard {

// Files larger than this are refused before they are read.
inline constexpr qint64 kMaximumFileBytes = 256LL * 1024 * 1024;

struct CardFields {
    QString given;
    QString family;
    QString organisation;
    // The text of each e-mail line after its marker (parameters and value),
    // in order, as ExtractMailFromText expects it.
    QStringList emailLines;
};

class VCardData {
public:
    // Text already in memory (dropped or pasted): CHARSET is ignored.
    static VCardData fromText(const QString &text);
    // The bytes of a file: UTF-16/UTF-32 decoded when recognised, NUL
    // characters removed, line ends made LF.
    static VCardData fromFileBytes(const QByteArray &bytes);

    qsizetype cardCount() const { return qsizetype(m_cardStarts.size()); }
    // Card number index (0-based).
    CardFields card(qsizetype index) const;

    // Whether the data's N and ORG values follow their CHARSET parameter.
    bool charsetApplies() const { return m_charsetApplies; }
    const QByteArray &bytes() const { return m_bytes; }

    // The source record of an entry made from a card: the Base64 (no line
    // breaks) of given name, Tab, family name, Tab, organisation, Tab,
    // address.
    static QString sourceRecord(const CardFields &card, const QString &address);

private:
    VCardData(QByteArray bytes, bool charsetApplies);
    void findCards();
    QString decodeValue(QByteArrayView value, QByteArrayView charset, bool withParameters) const;

    QByteArray m_bytes;
    QByteArray m_lower; // m_bytes with ASCII letters in lower case
    bool m_charsetApplies = false;
    std::vector<qsizetype> m_cardStarts;
    std::vector<qsizetype> m_cardEnds;
};

} // namespace vcard
