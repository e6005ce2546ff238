/*
 * Tests how reDevuvod turns charset names and raw bytes into text. `Internet_CharsetToEncoding`
 * maps a name to a `TextEncoding`, falling back to `TextEncoding::systemDefault()` for unknown or
 * empty names. `byteOrderMarkOf` and `File_GessUnicodeEncoding` are both checked against the one
 * table from `markCases()`, so bytes in memory and bytes in a file must agree. `decodeTextFile` is
 * expected to try a mark first, then UTF-16 told by its zero bytes, then UTF-8, and otherwise
 * Windows-1252. `Utf8Check` is held to Qt's own UTF-8 decoder.
 */
#include "texts/charsets.h"

#include "texts/failure_kinds.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using reDevuvod::TextEncoding;

// The encoding backed by Qt's UTF-8 converter, used below as the expected default and for plain
// decoding.
TextEncoding utf8()
{
    return TextEncoding(QStringConverter::Utf8);
}

// ---- charset names ----

TEST(CharsetsTest, NamesResolveToTheirEncodings)
{
    struct Row {
        const char *charset;
        const char *encodingName;
    };
    // Each row pairs a label with the name its encoding reports. The reported name can differ from
    // the label, as "Shift-JIS" gives "Shift_JIS", and the aliases "utf8" and "latin1" give their
    // canonical names.
    const Row rows[] = {
        {"ISO-8859-1", "ISO-8859-1"},   {"ISO-8859-2", "ISO-8859-2"},     {"ISO-8859-5", "ISO-8859-5"},
        {"ISO-8859-15", "ISO-8859-15"}, {"ISO-2022-JP", "ISO-2022-JP"},   {"GBK", "GBK"},
        {"Big5", "Big5"},               {"Shift-JIS", "Shift_JIS"},       {"KOI8-R", "KOI8-R"},
        {"US-ASCII", "US-ASCII"},       {"UTF-8", "UTF-8"},               {"UTF-16LE", "UTF-16LE"},
        {"UTF-16BE", "UTF-16BE"},       {"UTF-32", "UTF-32"},             {"UTF-32BE", "UTF-32BE"},
        {"windows-1250", "windows-1250"}, {"windows-1252", "windows-1252"}, {"windows-1258", "windows-1258"},
        {"utf8", "UTF-8"},              {"latin1", "ISO-8859-1"},
    };
    // Streaming the charset into the expectation names the failing row, since the loop otherwise
    // reports every row at the same place.
    for (const Row &row : rows)
        EXPECT_EQ(reDevuvod::Internet_CharsetToEncoding(QString::fromLatin1(row.charset)).name(),
                  QString::fromLatin1(row.encodingName))
            << row.charset;
}

TEST(CharsetsTest, UnicodeAndLatin1UseQtConverters)
{
    // `converterEncoding()` is set only where a Qt `QStringConverter` backs the encoding;
    // windows-1251 has none here, so it is `std::nullopt`.
    EXPECT_EQ(reDevuvod::Internet_CharsetToEncoding(QStringLiteral("UTF-16LE")).converterEncoding(),
              QStringConverter::Utf16LE);
    EXPECT_EQ(reDevuvod::Internet_CharsetToEncoding(QStringLiteral("ISO-8859-1")).converterEncoding(),
              QStringConverter::Latin1);
    EXPECT_EQ(reDevuvod::Internet_CharsetToEncoding(QStringLiteral("windows-1251")).converterEncoding(), std::nullopt);
}

TEST(CharsetsTest, QuotesBlanksAndLetterCaseDoNotMatter)
{
    // The bare name is the baseline. "win\"dows-1251" must match it too, so a quote is dropped
    // wherever it stands, not just at the ends.
    const TextEncoding plain = reDevuvod::Internet_CharsetToEncoding(QStringLiteral("windows-1251"));
    for (const char *name : {"\"windows-1251\"", "  windows-1251\t", "WINDOWS-1251", " \"Windows-1251\" ", "win\"dows-1251"})
        EXPECT_EQ(reDevuvod::Internet_CharsetToEncoding(QString::fromLatin1(name)), plain) << name;
}

TEST(CharsetsTest, UnknownAndEmptyNamesGiveTheDefault)
{
    // A label with a parameter after ";" is not cut down to its charset: the whole string is
    // unknown and gives the default, as does an unsupported name like EUC-TW.
    for (const char *name : {"", "  ", "\"\"", "no-such-charset", "EUC-TW", "UTF-8; ENCODING=QUOTED-PRINTABLE"})
        EXPECT_EQ(reDevuvod::Internet_CharsetToEncoding(QString::fromLatin1(name)), TextEncoding::systemDefault())
            << name;
    // Pins the default to UTF-8, so the fallback checks above also prove unknown names decode as
    // UTF-8.
    EXPECT_EQ(TextEncoding::systemDefault(), utf8());
}

TEST(CharsetsTest, MacThaiIsCodePage874)
{
    const TextEncoding thai = reDevuvod::Internet_CharsetToEncoding(QStringLiteral("x-mac-thai"));
    // Code page 874 has the euro sign at 80 (Mac Thai has a guillemet there).
    EXPECT_EQ(thai.decode("\x80\xA1"), QStringLiteral("\u20AC\u0E01"));
    // The lookup is case-insensitive for this alias as well.
    EXPECT_EQ(reDevuvod::Internet_CharsetToEncoding(QStringLiteral("X-MAC-THAI")), thai);
}

TEST(CharsetsTest, DecodesInTheNamedEncoding)
{
    struct Row {
        const char *charset;
        QByteArray bytes;
        QString text;
    };
    // Each row gives a charset, bytes in it and the text they must decode to. The UTF-16BE and
    // UTF-32LE rows pass a length because their zero bytes would otherwise end the C string early.
    const Row rows[] = {
        {"windows-1252", QByteArray("caf\xE9 \x80"), QStringLiteral("caf\u00E9 \u20AC")},
        {"ISO-8859-1", QByteArray("caf\xE9"), QStringLiteral("caf\u00E9")},
        {"ISO-8859-2", QByteArray("\xB1"), QStringLiteral("\u0105")},
        {"windows-1251", QByteArray("\xC0\xE1"), QStringLiteral("\u0410\u0431")},
        {"KOI8-R", QByteArray("\xE1"), QStringLiteral("\u0410")},
        {"Shift-JIS", QByteArray("\x82\xA0"), QStringLiteral("\u3042")},
        {"GBK", QByteArray("\xC4\xE3"), QStringLiteral("\u4F60")},
        {"Big5", QByteArray("\xA7\x41"), QStringLiteral("\u4F60")},
        {"EUC-KR", QByteArray("\xB0\xA1"), QStringLiteral("\uAC00")},
        {"ISO-2022-JP", QByteArray("\x1B$B$\"\x1B(B"), QStringLiteral("\u3042")},
        {"UTF-16BE", QByteArray("\x00\x41\x00\xE9", 4), QStringLiteral("A\u00E9")},
        {"UTF-32LE", QByteArray("\x41\x00\x00\x00\x00\xF6\x01\x00", 8), QStringLiteral("A\U0001F600")},
        {"UTF-8", QByteArray("\xF0\x9F\x98\x80"), QStringLiteral("\U0001F600")},
    };
    for (const Row &row : rows)
        EXPECT_EQ(reDevuvod::Internet_CharsetToEncoding(QString::fromLatin1(row.charset)).decode(row.bytes), row.text)
            << row.charset;
}

TEST(CharsetsTest, Utf8And16SequenceCutOffAtTheEndIsReplacedNotDropped)
{
    // The bytes are an "A" followed by the first two bytes of a four-byte UTF-8 sequence. Read as
    // UTF-16LE, they are one whole unit and an odd byte. Either way the decoder must flush its
    // pending state as a replacement character rather than lose it.
    for (const char *charset : {"UTF-8", "UTF-16LE"}) {
        const QString text = reDevuvod::Internet_CharsetToEncoding(QString::fromLatin1(charset)).decode("\x41\xF0\x9F");
        EXPECT_TRUE(text.endsWith(QChar(QChar::ReplacementCharacter))) << charset;
    }
}

// ---- byte-order marks ----

struct MarkCase {
    QByteArray bytes;
    // The encoding whose mark the bytes start with.
    std::optional<QStringConverter::Encoding> encoding; // none: no mark
};

std::vector<MarkCase> markCases()
{
    using E = QStringConverter;
    // The longer mark wins: FF FE 00 00 is UTF-32LE, not UTF-16LE. A prefix too short for the
    // four-byte mark still matches the two-byte one when that is whole. Near misses, ASCII and
    // empty input have no mark.
    return {
        {QByteArray("\xEF\xBB\xBF" "abc"), E::Utf8},
        {QByteArray("\xFF\xFE" "a\0", 4), E::Utf16LE},
        {QByteArray("\xFE\xFF\0a", 4), E::Utf16BE},
        {QByteArray("\xFF\xFE\0\0", 4), E::Utf32LE},
        {QByteArray("\x00\x00\xFE\xFF", 4), E::Utf32BE},
        {QByteArray("\xFF\xFE\0", 3), E::Utf16LE}, // three bytes: only the two-byte mark is whole
        {QByteArray("\xFF\xFE", 2), E::Utf16LE},
        {QByteArray("\xFF\xFF" "ab"), std::nullopt},
        {QByteArray("\xEF\xBB\xBE" "a"), std::nullopt},
        {QByteArray("\xEF\xBB"), std::nullopt},
        {QByteArray("\x00\x01\xFE\xFF", 4), std::nullopt},
        {QByteArray("\x01\x00\xFE\xFF", 4), std::nullopt},
        {QByteArray("\x00\x00\xFE", 3), std::nullopt},
        {QByteArray("abc@example.com\n"), std::nullopt},
        {QByteArray("a"), std::nullopt},
        {QByteArray(), std::nullopt},
    };
}

TEST(CharsetsTest, ByteOrderMarksOfBytes)
{
    for (const MarkCase &c : markCases()) {
        const auto mark = reDevuvod::byteOrderMarkOf(c.bytes);
        // `ASSERT` stops this case before the optional is dereferenced when presence disagrees.
        ASSERT_EQ(mark.has_value(), c.encoding.has_value()) << c.bytes.toHex().constData();
        if (mark) {
            EXPECT_EQ(mark->encoding, TextEncoding(*c.encoding)) << c.bytes.toHex().constData();
        }
    }
}

class EncodingGuessTest : public ::testing::Test {
protected:
    // The counter gives each call its own file name within one test. The `QFile` closes when it
    // goes out of scope, so the bytes are on disk before the path is returned.
    QString writeFile(const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(QStringLiteral("file%1.txt").arg(m_count++));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    // Removed with everything in it when the fixture is destroyed.
    QTemporaryDir m_dir;
    int m_count = 0;
};

TEST_F(EncodingGuessTest, FilesAreGuessedByTheirMark)
{
    for (const MarkCase &c : markCases()) {
        // A file that can be read always gives a guess: its mark's encoding, or the default when
        // it has none, an empty file included.
        const auto guess = reDevuvod::File_GessUnicodeEncoding(writeFile(c.bytes));
        ASSERT_TRUE(guess.has_value());
        EXPECT_EQ(*guess, c.encoding ? TextEncoding(*c.encoding) : TextEncoding::systemDefault())
            << c.bytes.toHex().constData();
    }
}

TEST_F(EncodingGuessTest, NoFileGivesNone)
{
    // An empty path gives no guess rather than a failure.
    EXPECT_EQ(reDevuvod::File_GessUnicodeEncoding(QString()), std::nullopt);
}

TEST_F(EncodingGuessTest, UnreadableFileRaisesAnInputOutputFailure)
{
    const QString missing = m_dir.filePath(QStringLiteral("missing.txt"));
    try {
        reDevuvod::File_GessUnicodeEncoding(missing);
        FAIL() << "no failure raised";
    } catch (const IOException &e) {
        // The failure carries the system error number of the failed open and names the path in its
        // message.
        EXPECT_EQ(e.errorNumber(), ENOENT);
        EXPECT_TRUE(e.message().contains(missing));
    }
    // A folder cannot be read as a file, so it raises the same failure type.
    EXPECT_THROW(reDevuvod::File_GessUnicodeEncoding(m_dir.path()), IOException); // a folder
}

// ---- whole texts ----

TEST(CharsetsTest, WholeTextIsDecodedWithoutItsMark)
{
    struct Row {
        QByteArray bytes;
        QString text;
    };
    // Accented letters, ASCII, a line break and a character outside the Basic Multilingual Plane,
    // so UTF-16 needs a surrogate pair.
    const QString text = QStringLiteral("\u00E9l\u00E8ve@exemple.fr\n\U0001F600");
    auto withMark = [&](QStringConverter::Encoding encoding) {
        // `WriteBom` makes the encoder put the encoding's mark before the text.
        QStringEncoder encoder(encoding, QStringEncoder::Flag::WriteBom);
        return QByteArray(encoder.encode(text));
    };
    // Only the first of two UTF-8 marks is removed; the second stays as U+FEFF. The 0x80 row holds
    // a valid UTF-8 pair but is not UTF-8 as a whole, so every byte is read as Windows-1252, 0x81
    // becoming U+0081.
    const Row rows[] = {
        {"\xEF\xBB\xBF" + text.toUtf8(), text},
        {withMark(QStringConverter::Utf16LE), text},
        {withMark(QStringConverter::Utf16BE), text},
        {withMark(QStringConverter::Utf32LE), text},
        {withMark(QStringConverter::Utf32BE), text},
        {text.toUtf8(), text},                                               // no mark: UTF-8
        {QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF" "a"), QStringLiteral("\uFEFFa")}, // only the first mark goes
        // No mark and not UTF-8: Windows-1252, one character a byte.
        {QByteArray("caf\xE9"), QStringLiteral("caf\u00E9")},
        {QByteArray("\x80 caf\xC3\xA9 \x93\x81"), QStringLiteral("\u20AC caf\u00C3\u00A9 \u201C\u0081")},
        {QByteArray("caf\xC3"), QStringLiteral("caf\u00C3")}, // a sequence cut off at the end
        // No mark, UTF-16 by its zero bytes.
        {QByteArray("a\0@\0\xE9\0.\0", 8), QStringLiteral("a@\u00E9.")},
        {QByteArray("\0a\0@\0\xE9\0.", 8), QStringLiteral("a@\u00E9.")},
        {QByteArray("\xFF\xFE" "a\0b", 5), QStringLiteral("a\uFFFD")},         // odd byte at the end
        {QByteArray(), QString()},
    };
    for (const Row &row : rows) {
        const QString decoded = reDevuvod::decodeTextFile(row.bytes);
        EXPECT_EQ(decoded, row.text) << row.bytes.toHex().constData();
        // No U+FEFF may lead the result unless the expected text itself starts with one.
        EXPECT_FALSE(decoded.startsWith(QChar(0xFEFF)) && !row.text.startsWith(QChar(0xFEFF)));
    }
}

TEST(CharsetsTest, UnmarkedUtf16IsToldByItsZeroBytes)
{
    const QByteArray text("ann@example.com\r\n");
    struct Row {
        const char *name;
        QByteArray bytes;
        std::optional<QStringConverter::Encoding> encoding;
    };
    // UTF-16 puts the zero of each ASCII character at odd offsets for LE and even ones for BE.
    // UTF-32LE, or all zeros, has zeros at both parities, so it is not taken as UTF-16. One byte
    // or none is too short to tell.
    const Row rows[] = {
        {"UTF-16LE", QStringEncoder(QStringConverter::Utf16LE).encode(QString::fromLatin1(text)),
         QStringConverter::Utf16LE},
        {"UTF-16BE", QStringEncoder(QStringConverter::Utf16BE).encode(QString::fromLatin1(text)),
         QStringConverter::Utf16BE},
        {"plain ASCII", text, std::nullopt},
        {"UTF-32LE", QStringEncoder(QStringConverter::Utf32LE).encode(QString::fromLatin1(text)), std::nullopt},
        {"zero bytes at both parities", QByteArray(64, '\0'), std::nullopt},
        {"one byte", QByteArray(1, '\0'), std::nullopt},
        {"nothing", QByteArray(), std::nullopt},
    };
    for (const Row &row : rows) {
        const std::optional<TextEncoding> found = reDevuvod::unmarkedUtf16Of(row.bytes);
        ASSERT_EQ(found.has_value(), row.encoding.has_value()) << row.name;
        if (found) {
            EXPECT_EQ(*found, TextEncoding(*row.encoding)) << row.name;
        }
    }
}

TEST(CharsetsTest, Utf8CheckAgreesWithTheDecoderWhereverThePiecesAreCut)
{
    // A mix of input valid for Qt's decoder and input it rejects. The noncharacter U+FFFF counts
    // as valid.
    const QByteArray rows[] = {
        "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 \xEF\xBF\xBF", // two to four bytes, a noncharacter
        "caf\xE9",                                                // Latin-1
        "caf\xC3",                                                // cut off at the end
        "\xC0\xAF", "\xE0\x80\xAF", "\xF0\x80\x80\xAF",           // overlong
        "\xED\xA0\x80",                                           // a surrogate
        "\xF4\x90\x80\x80", "\xF5\x80\x80\x80",                    // above U+10FFFF
        "\xC3\xA9\xA9",                                           // a continuation byte too many
        "ascii only",
    };
    for (const QByteArray &bytes : rows) {
        // `Stateless` means `hasError()` covers this one call, with no sequence held back for a
        // later one.
        QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        const QString decoded = decoder.decode(bytes); // the decoding is done when taken
        // Every cut from 0 to the full size, both ends included, so one piece may be empty. For
        // "caf\xC3\xA9", a cut at 4 splits the last character between the two `add()` calls, so
        // `Utf8Check` must carry a partial sequence across calls.
        for (qsizetype cut = 0; cut <= bytes.size(); ++cut) {
            reDevuvod::Utf8Check check;
            check.add(QByteArrayView(bytes).first(cut));
            check.add(QByteArrayView(bytes).sliced(cut));
            EXPECT_EQ(check.valid(), !decoder.hasError()) << bytes.toHex().constData() << " cut " << cut;
        }
    }
}

TEST(CharsetsTest, ByteOrderMarkAsTextIsKeptByPlainDecode)
{
    // Plain `decode()` keeps the mark as U+FEFF, unlike `decodeTextFile`.
    EXPECT_EQ(utf8().decode("\xEF\xBB\xBF" "a"), QStringLiteral("\uFEFFa"));
}

} // namespace
