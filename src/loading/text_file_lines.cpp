#include "loading/text_file_lines.h"

#include "app/core/failures.h"

#include <QFileInfo>

#include <cerrno>

namespace {

constexpr char32_t kCR = 0x0D;
constexpr char32_t kLF = 0x0A;

[[noreturn]] void throwReadFailure(const QFile &file, const QString &reason, int systemError)
{
    throw IOException(QStringLiteral("Cannot read %1: %2").arg(file.fileName(), reason),
                      systemError != 0 ? systemError : EIO);
}

} // namespace

TextFileLines::TextFileLines(const QString &path, qsizetype blockBytes)
    : m_file(path), m_blockBytes(qMax<qsizetype>(blockBytes, 1)), m_encoding(reDevuvod::TextEncoding::systemDefault())
{
    errno = 0;
    if (QFileInfo(path).isDir())
        throwReadFailure(m_file, QStringLiteral("it is a folder"), EISDIR);
    if (!m_file.open(QIODevice::ReadOnly))
        throwReadFailure(m_file, m_file.errorString(), errno);

    const QByteArray leading = readBlock(reDevuvod::kUnmarkedUtf16SampleBytes);
    if (const auto mark = reDevuvod::byteOrderMarkOf(leading)) {
        m_encoding = mark->encoding;
        m_markLength = mark->length;
    } else if (const auto utf16 = reDevuvod::unmarkedUtf16Of(leading)) {
        m_encoding = *utf16;
    } else {
        m_encodingSettled = false;
    }
    switch (m_encoding.converterEncoding().value_or(QStringConverter::Utf8)) {
    case QStringConverter::Utf16LE:
        m_unit = {2, false};
        break;
    case QStringConverter::Utf16BE:
        m_unit = {2, true};
        break;
    case QStringConverter::Utf32LE:
        m_unit = {4, false};
        break;
    case QStringConverter::Utf32BE:
        m_unit = {4, true};
        break;
    default:
        // UTF-8 and the other encodings a file without a mark may be read
        // in: CR and LF are single bytes there.
        m_unit = {1, false};
        break;
    }
}

reDevuvod::TextEncoding TextFileLines::encoding()
{
    settleEncoding();
    return m_encoding;
}

void TextFileLines::settleEncoding(const reDevuvod::Utf8Check *checked)
{
    if (m_encodingSettled)
        return;
    reDevuvod::Utf8Check read;
    if (!checked) {
        rewind();
        for (QByteArray block = readBlock(m_blockBytes); !block.isEmpty(); block = readBlock(m_blockBytes))
            read.add(block);
        checked = &read;
    }
    m_encoding = checked->valid() ? reDevuvod::TextEncoding(QStringConverter::Utf8) : reDevuvod::eightBitEncoding();
    m_encodingSettled = true;
}

void TextFileLines::rewind()
{
    if (!m_file.seek(m_markLength))
        throwReadFailure(m_file, m_file.errorString(), errno);
}

QByteArray TextFileLines::readBlock(qsizetype size)
{
    errno = 0;
    QByteArray block = m_file.read(size);
    if (m_file.error() != QFileDevice::NoError)
        throwReadFailure(m_file, m_file.errorString(), errno);
    return block;
}

char32_t TextFileLines::unitAt(const QByteArray &bytes, qsizetype at) const
{
    char32_t unit = 0;
    for (int k = 0; k < m_unit.width; ++k) {
        const char32_t byte = uchar(bytes[at + (m_unit.bigEndian ? k : m_unit.width - 1 - k)]);
        unit = (unit << 8) | byte;
    }
    return unit;
}

qint64 TextFileLines::countLines(const std::function<bool()> &stop)
{
    rewind();
    qint64 lineEnds = 0;
    qint64 contentBytes = 0;
    bool afterCR = false;
    QByteArray carry; // a code unit cut by the end of a block
    reDevuvod::Utf8Check utf8; // the whole file, when its encoding is open
    for (;;) {
        const QByteArray block = readBlock(m_blockBytes);
        if (block.isEmpty())
            break;
        if (stop && stop())
            return -1;
        contentBytes += block.size();
        if (!m_encodingSettled)
            utf8.add(block);
        const QByteArray bytes = carry + block;
        const qsizetype whole = bytes.size() - bytes.size() % m_unit.width;
        for (qsizetype at = 0; at < whole; at += m_unit.width) {
            const char32_t unit = m_unit.width == 1 ? char32_t(uchar(bytes[at])) : unitAt(bytes, at);
            if (unit == kCR || (unit == kLF && !afterCR))
                ++lineEnds;
            afterCR = unit == kCR;
        }
        carry = bytes.sliced(whole);
    }
    settleEncoding(&utf8);
    return contentBytes == 0 ? 0 : lineEnds + 1;
}

qsizetype TextFileLines::cutAfterLastLineEnd(const QByteArray &bytes) const
{
    const qsizetype whole = bytes.size() - bytes.size() % m_unit.width;
    for (qsizetype at = whole - m_unit.width; at >= 0; at -= m_unit.width) {
        const char32_t unit = unitAt(bytes, at);
        if (unit == kLF)
            return at + m_unit.width;
        // A CR with a unit after it: that unit is no LF (the LF would have
        // been found first), so the line end is complete. A CR at the very
        // end may be the first half of a CR LF still to be read.
        if (unit == kCR && at + m_unit.width < whole)
            return at + m_unit.width;
    }
    return 0;
}

void TextFileLines::forEachLine(const std::function<bool(const QString &)> &onLine)
{
    settleEncoding();
    rewind();
    qint64 contentBytes = 0;
    QByteArray pending;
    for (;;) {
        const QByteArray block = readBlock(m_blockBytes);
        const bool atEnd = block.isEmpty();
        contentBytes += block.size();
        pending += block;
        const qsizetype cut = atEnd ? pending.size() : cutAfterLastLineEnd(pending);
        if (cut == 0 && !atEnd)
            continue;
        const QString piece = m_encoding.decode(QByteArrayView(pending).first(cut));
        pending.remove(0, cut);
        if (!splitPiece(piece, atEnd && contentBytes > 0, onLine) || atEnd)
            return;
    }
}

bool TextFileLines::splitPiece(const QString &piece, bool lastPiece,
                               const std::function<bool(const QString &)> &onLine)
{
    // Every piece but the last ends with a line end, so its lines are whole.
    const QStringView text(piece);
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c != u'\r' && c != u'\n')
            continue;
        if (!onLine(text.sliced(start, i - start).toString()))
            return false;
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    // The last line of the file: what follows its last line end (empty when
    // the file ends with one).
    if (lastPiece)
        return onLine(text.sliced(start).toString());
    return true;
}
