#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringConverter>

#include <optional>

class QTextCodec;

namespace reDevuvod {

// A text encoding: Qt's own converters for UTF-8, UTF-16, UTF-32 and Latin-1,
// the platform's codecs (ICU through QTextCodec) for the others. A small value
// type; copies are cheap and may be used from any thread.
class TextEncoding {
public:
    explicit TextEncoding(QStringConverter::Encoding encoding);
    // codec: a codec of QTextCodec, never null; it lives as long as the program.
    explicit TextEncoding(const QTextCodec *codec);

    // The system's default text encoding. On Linux this is UTF-8, whatever
    // the locale says.
    static TextEncoding systemDefault();

    // The encoding the platform knows under a charset name (Internet/MIME
    // names and their aliases, letter case ignored), or none.
    static std::optional<TextEncoding> forName(const QString &name);

    // The encoding's canonical name, such as "UTF-16LE" or "windows-1252".
    QString name() const;

    // The Qt converter encoding, for a text stream, when it has one.
    std::optional<QStringConverter::Encoding> converterEncoding() const { return m_encoding; }

    // The bytes as text. Every byte is converted, a leading byte-order mark
    // included (it becomes U+FEFF); invalid sequences become U+FFFD. A
    // sequence cut off at the very end is replaced too in UTF-8 and UTF-16,
    // but dropped in UTF-32 and by the platform's codecs.
    QString decode(QByteArrayView bytes) const;

    friend bool operator==(const TextEncoding &, const TextEncoding &) = default;

private:
    std::optional<QStringConverter::Encoding> m_encoding;
    const QTextCodec *m_codec = nullptr;
};

} // namespace reDevuvod
