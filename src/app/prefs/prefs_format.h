#pragma once

// The line form of the preferences file: UTF-8 text, one record per line,
// fields separated by one Tab, the first field the key (ending in "="). There
// is no quoting or escaping, so a value can never hold a Tab or a line break;
// the writer cuts such a value at the first one (cleanText).

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace prefsformat {

// The text up to (not including) its first Tab, carriage return or line feed.
QString cleanText(QStringView text);

// The decimal number at the start of a value: blanks, an optional sign,
// digits and an optional fraction, truncated toward zero ("3.9" is 3, "-2.5"
// is -2, "12abc" is 12). No value when the text starts with no number or the
// number does not fit in 64 bits.
std::optional<qint64> readNumber(QStringView value);

// The decimal text of a number: "-" before a negative one, no leading zeros.
QString writeNumber(qint64 value);

// Base64 (standard alphabet, "=" padding, one line) of the UTF-8 bytes of a
// text; the empty text gives the empty value.
QString encodeBase64(const QString &text);
// The text whose UTF-8 bytes a Base64 value holds; no value when the value is
// not Base64.
std::optional<QString> decodeBase64(QStringView value);

// The lines of a file's content, without their ends; a line ends at a line
// feed, a carriage return, or a carriage return followed by a line feed. A
// UTF-8 byte-order mark at the start is dropped.
QStringList splitLines(const QByteArray &content);

// One line of the file split at its Tabs: field 1 is the key.
class Line {
public:
    explicit Line(const QString &text);
    // The text before the first Tab, or the whole line when it has none.
    const QString &key() const { return m_fields.front(); }
    // Field n, counted from 1 (field 2 is the value); empty beyond the last.
    QString field(qsizetype n) const;
    bool hasTab() const { return m_fields.size() > 1; }

private:
    QStringList m_fields;
};

// One line of the file, with its line end: the key, then each value after a
// Tab. The values are written as given; callers pass texts through cleanText.
QString record(QLatin1StringView key, const QStringList &values);

} // namespace prefsformat
