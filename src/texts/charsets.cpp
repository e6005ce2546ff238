/*
 * Works out which encoding a text or file uses, and decodes it. Charset names from vCard fields go
 * to the platform's lookup and then to a fixed table. Byte-order marks are matched against a table
 * with the longest marks first. Unmarked bytes are taken as UTF-16 when their zero bytes show it,
 * as UTF-8 when Utf8Check accepts them, and as Windows-1252 otherwise. decodeTextFile runs these
 * tests in that order. File_GessUnicodeEncoding uses only the mark test on a file's first four
 * bytes and throws IOException when the file cannot be read.
 */
#include "texts/charsets.h"

#include "texts/failure_kinds.h"

#include <QFile>

#include <algorithm>
#include <cerrno>

namespace reDevuvod {
namespace {

// Charset names tried, first to last and without regard to letter case, when
// the platform's lookup does not know a name, with the name of the encoding
// each stands for. A row whose encoding the platform lacks (EUC-TW) gives the
// system's default encoding.
struct CharsetRow {
    const char *name;
    const char *encoding;
};

constexpr CharsetRow kCharsets[] = {
    {"ISO-8859-1", "ISO-8859-1"},
    {"ISO-8859-2", "ISO-8859-2"},
    {"ISO-8859-3", "ISO-8859-3"},
    {"ISO-8859-4", "ISO-8859-4"},
    {"ISO-8859-5", "ISO-8859-5"},
    {"ISO-8859-6", "ISO-8859-6"},
    {"ISO-8859-7", "ISO-8859-7"},
    {"ISO-8859-8", "ISO-8859-8"},
    {"ISO-8859-9", "ISO-8859-9"},
    {"ISO-8859-10", "ISO-8859-10"},
    {"ISO-8859-13", "ISO-8859-13"},
    {"ISO-8859-14", "ISO-8859-14"},
    {"ISO-8859-15", "ISO-8859-15"},
    {"ISO-2022-JP", "ISO-2022-JP"},
    {"ISO-2022-CN", "ISO-2022-CN"},
    {"ISO-2022-KR", "ISO-2022-KR"},
    {"GBK", "GBK"},
    {"GB2312", "GB2312"},
    {"EUC-CN", "EUC-CN"},
    {"HZ-GB-2312", "HZ-GB-2312"},
    {"EUC-TW", "EUC-TW"},
    {"Big5", "Big5"},
    {"Big5-HKSCS", "Big5-HKSCS"},
    {"Shift-JIS", "Shift_JIS"},
    {"EUC-JP", "EUC-JP"},
    {"KOI8-R", "KOI8-R"},
    {"EUC-KR", "EUC-KR"},
    {"US-ASCII", "US-ASCII"},
    {"UTF-8", "UTF-8"},
    {"UTF-16", "UTF-16"},
    {"UTF-16LE", "UTF-16LE"},
    {"UTF-16BE", "UTF-16BE"},
    {"UTF-32", "UTF-32"},
    {"UTF-32LE", "UTF-32LE"},
    {"UTF-32BE", "UTF-32BE"},
    {"windows-1252", "windows-1252"},
    {"windows-1250", "windows-1250"},
    {"windows-1256", "windows-1256"},
    {"windows-1257", "windows-1257"},
    {"windows-1251", "windows-1251"},
    {"windows-1253", "windows-1253"},
    {"windows-1255", "windows-1255"},
    {"windows-1254", "windows-1254"},
    {"windows-1258", "windows-1258"},
    // Thai: the DOS/Windows code page 874, not the Mac one.
    {"x-mac-thai", "windows-874"},
};

struct MarkRow {
    QByteArrayView bytes;
    QStringConverter::Encoding encoding;
};

// Four-byte marks first: FF FE 00 00 is UTF-32LE, not UTF-16LE followed by
// a NUL character.
const MarkRow kByteOrderMarks[] = {
    {QByteArrayView("\xEF\xBB\xBF", 3), QStringConverter::Utf8},
    {QByteArrayView("\xFF\xFE\x00\x00", 4), QStringConverter::Utf32LE},
    {QByteArrayView("\x00\x00\xFE\xFF", 4), QStringConverter::Utf32BE},
    {QByteArrayView("\xFF\xFE", 2), QStringConverter::Utf16LE},
    {QByteArrayView("\xFE\xFF", 2), QStringConverter::Utf16BE},
};

[[noreturn]] void throwReadFailure(const QFile &file, int systemError)
{
    throw IOException(QStringLiteral("Cannot read %1: %2").arg(file.fileName(), file.errorString()),
                      systemError != 0 ? systemError : EIO);
}

} // namespace

TextEncoding Internet_CharsetToEncoding(const QString &charsetName)
{
    // For example, "\"UTF-8\" " becomes "UTF-8" before either lookup. The table is used only when
    // the platform does not know the name.
    const QString name = QString(charsetName).remove(u'"').trimmed();
    if (const std::optional<TextEncoding> known = TextEncoding::forName(name))
        return *known;
    for (const CharsetRow &row : kCharsets) {
        if (name.compare(QLatin1String(row.name), Qt::CaseInsensitive) == 0)
            return TextEncoding::forName(QLatin1String(row.encoding)).value_or(TextEncoding::systemDefault());
    }
    return TextEncoding::systemDefault();
}

std::optional<ByteOrderMark> byteOrderMarkOf(QByteArrayView leadingBytes)
{
    for (const MarkRow &mark : kByteOrderMarks) {
        if (leadingBytes.startsWith(mark.bytes))
            return ByteOrderMark{TextEncoding(mark.encoding), mark.bytes.size()};
    }
    return std::nullopt;
}

std::optional<TextEncoding> File_GessUnicodeEncoding(const QString &filePath)
{
    if (filePath.isEmpty())
        return std::nullopt;
    QFile file(filePath);
    // errno is cleared before each step so that a value left by an earlier call is not reported.
    // throwReadFailure turns 0 into EIO.
    errno = 0;
    if (!file.open(QIODevice::ReadOnly))
        throwReadFailure(file, errno);
    errno = 0;
    // Four bytes cover the longest mark.
    const QByteArray leadingBytes = file.read(4);
    if (file.error() != QFileDevice::NoError)
        throwReadFailure(file, errno);
    if (const std::optional<ByteOrderMark> mark = byteOrderMarkOf(leadingBytes))
        return mark->encoding;
    return TextEncoding::systemDefault();
}

std::optional<TextEncoding> unmarkedUtf16Of(QByteArrayView leadingBytes)
{
    // The sample is cut to an even length so that every unit has both of its bytes. Fewer than 2
    // bytes give no answer.
    const qsizetype sample = std::min(leadingBytes.size(), kUnmarkedUtf16SampleBytes) & ~qsizetype(1);
    if (sample < 2)
        return std::nullopt;
    qsizetype evenNul = 0;
    qsizetype oddNul = 0;
    for (qsizetype i = 0; i < sample; ++i) {
        if (leadingBytes[i] == '\0')
            ++((i % 2 == 0) ? evenNul : oddNul);
    }
    const qsizetype units = sample / 2;
    // At least 30% of the units need a zero at one parity, and the other parity may have at most a
    // tenth as many. For example, "a\0b\0c\0d\0" has units = 4 and oddNul = 4; 40 >= 12 and
    // evenNul 0 <= 4, so the result is UTF-16LE.
    if (oddNul * 10 >= units * 3 && evenNul * 10 <= oddNul)
        return TextEncoding(QStringConverter::Utf16LE);
    if (evenNul * 10 >= units * 3 && oddNul * 10 <= evenNul)
        return TextEncoding(QStringConverter::Utf16BE);
    return std::nullopt;
}

void Utf8Check::add(QByteArrayView bytes)
{
    // Once invalid, the check stays invalid whatever later pieces hold.
    if (m_invalid)
        return;
    for (const char c : bytes) {
        const uchar b = uchar(c);
        if (m_pending > 0) {
            if (b < m_low || b > m_high) {
                m_invalid = true;
                return;
            }
            // After each continuation byte the range goes back to 80-BF, so only the first byte
            // after a lead is narrowed. m_pending is kept between calls, so a sequence may span
            // pieces.
            m_low = 0x80;
            m_high = 0xBF;
            --m_pending;
            continue;
        }
        if (b < 0x80)
            continue;
        // The lead byte: how many continuation bytes follow, and the range
        // of the first one where a full range would allow an overlong form,
        // a surrogate or a code point above U+10FFFF.
        if (b >= 0xC2 && b <= 0xDF) {
            m_pending = 1;
        } else if (b >= 0xE0 && b <= 0xEF) {
            m_pending = 2;
            // E0 needs A0-BF next, because lower values are overlong. ED needs 80-9F, because
            // higher values would be surrogates.
            if (b == 0xE0)
                m_low = 0xA0;
            else if (b == 0xED)
                m_high = 0x9F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            m_pending = 3;
            // F0 needs 90-BF, because lower values are overlong. F4 needs 80-8F, because higher
            // values exceed U+10FFFF.
            if (b == 0xF0)
                m_low = 0x90;
            else if (b == 0xF4)
                m_high = 0x8F;
        } else {
            // Reached by C0 and C1 (overlong two-byte forms), by F5-FF, and by a continuation byte
            // with no lead before it.
            m_invalid = true;
            return;
        }
    }
}

// The static is looked up on the first call only; later calls return the same encoding.
TextEncoding eightBitEncoding()
{
    // Qt knows Windows-1252 by name (the platform's codec); were it ever
    // missing, Latin-1 still keeps one character a byte.
    static const TextEncoding encoding = TextEncoding::forName(QStringLiteral("windows-1252"))
                                             .value_or(TextEncoding(QStringConverter::Latin1));
    return encoding;
}

QString decodeTextFile(QByteArrayView bytes)
{
    // The mark is sliced off so that no U+FEFF opens the text. UTF-16 is tried before UTF-8
    // because ASCII in UTF-16 is also valid UTF-8: its zero bytes are below 0x80.
    if (const std::optional<ByteOrderMark> mark = byteOrderMarkOf(bytes))
        return mark->encoding.decode(bytes.sliced(mark->length));
    if (const std::optional<TextEncoding> utf16 = unmarkedUtf16Of(bytes))
        return utf16->decode(bytes);
    Utf8Check utf8;
    utf8.add(bytes);
    return (utf8.valid() ? TextEncoding(QStringConverter::Utf8) : eightBitEncoding()).decode(bytes);
}

} // namespace reDevuvod
