#include "texts/text_encoding.h"

#include <QStringDecoder>
#include <QTextCodec>

namespace reDevuvod {
namespace {

// Qt's converter encoding for a name. "System" (the locale's encoding) is no
// charset name and is not taken.
std::optional<QStringConverter::Encoding> converterEncodingForName(const QByteArray &name)
{
    const std::optional<QStringConverter::Encoding> encoding = QStringConverter::encodingForName(name.constData());
    if (encoding == QStringConverter::System)
        return std::nullopt;
    return encoding;
}

} // namespace

TextEncoding::TextEncoding(QStringConverter::Encoding encoding)
    : m_encoding(encoding)
{
}

TextEncoding::TextEncoding(const QTextCodec *codec)
    : m_codec(codec)
{
    Q_ASSERT(codec);
}

TextEncoding TextEncoding::systemDefault()
{
    return TextEncoding(QStringConverter::Utf8);
}

std::optional<TextEncoding> TextEncoding::forName(const QString &name)
{
    if (name.isEmpty())
        return std::nullopt;
    const QByteArray utf8Name = name.toUtf8();
    if (const auto encoding = converterEncodingForName(utf8Name))
        return TextEncoding(*encoding);
    const QTextCodec *codec = QTextCodec::codecForName(utf8Name);
    if (!codec)
        return std::nullopt;
    // The codec of a Unicode or Latin-1 name (an alias such as "utf8"):
    // Qt's own converter does the work.
    if (const auto encoding = converterEncodingForName(codec->name()))
        return TextEncoding(*encoding);
    return TextEncoding(codec);
}

QString TextEncoding::name() const
{
    if (m_encoding)
        return QString::fromLatin1(QStringConverter::nameForEncoding(*m_encoding));
    return QString::fromLatin1(m_codec->name());
}

QString TextEncoding::decode(QByteArrayView bytes) const
{
    if (m_encoding) {
        // Stateless: the bytes are the whole text, so a sequence cut off at
        // the end is replaced rather than held back for more bytes.
        QStringDecoder decoder(*m_encoding,
                               QStringConverter::Flag::ConvertInitialBom | QStringConverter::Flag::Stateless);
        QString text = decoder.decode(bytes);
        // Bytes too few for one code unit of UTF-16 or UTF-32 give nothing,
        // where the same bytes after whole units give a replacement
        // character: a text's last piece reads as it reads within the text.
        if (text.isEmpty() && !bytes.isEmpty())
            text = QChar(QChar::ReplacementCharacter);
        return text;
    }
    // The codec takes at most INT_MAX bytes a call; the state carries a
    // sequence cut at the end of one piece over to the next.
    constexpr qsizetype kPiece = qsizetype(1) << 30;
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    QString text;
    for (qsizetype at = 0; at < bytes.size(); at += kPiece)
        text += m_codec->toUnicode(bytes.data() + at, int(qMin(kPiece, bytes.size() - at)), &state);
    return text;
}

} // namespace reDevuvod
