/*
 * Tests the text helpers used by the preference file: reading a leading number, cutting text at a
 * tab or line break, splitting lines, tab-separated fields, and Base64 of text. They also test
 * TextTable, whose cells are indexed from 1 up to the inclusive row and column bounds.
 */
#include "app/core/failures.h"
#include "app/prefs/prefs_format.h"
#include "app/prefs/text_table.h"

#include <gtest/gtest.h>

#include <limits>

using namespace prefsformat;

// The rows fix the rules. A sign and leading spaces are accepted, a fraction is cut toward zero
// ("-2.5" gives -2), and reading stops at the first non-digit ("5e3" gives 5). A bare ".5" reads
// as 0. There is no number when no digit is found or when the value passes the qint64 range by
// even one ("9223372036854775808").
TEST(PrefsFormat, ReadNumberTakesTheLeadingDecimalNumberTruncated)
{
    struct Row {
        const char *text;
        std::optional<qint64> expected;
    };
    const Row rows[] = {
        {"0", 0},
        {"42", 42},
        {"-1", -1},
        {"+7", 7},
        {"3.9", 3},
        {"-2.5", -2},
        {".5", 0},
        {"  12", 12},
        {"12abc", 12},
        {"5e3", 5},
        {"9223372036854775807", std::numeric_limits<qint64>::max()},
        {"-9223372036854775808", std::numeric_limits<qint64>::min()},
        {"9223372036854775808", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"", std::nullopt},
        {"abc", std::nullopt},
        {"-", std::nullopt},
        {".", std::nullopt},
    };
    for (const Row &row : rows)
        EXPECT_EQ(readNumber(QString::fromLatin1(row.text)), row.expected) << row.text;
}

// Only the first tab, CR or LF cuts the text; accented letters and characters outside the basic
// plane pass through whole.
TEST(PrefsFormat, CleanTextCutsAtTheFirstTabOrLineBreak)
{
    EXPECT_EQ(cleanText(u"a@b.example"), QStringLiteral("a@b.example"));
    EXPECT_EQ(cleanText(u"host\tname"), QStringLiteral("host"));
    EXPECT_EQ(cleanText(u"line\r\nnext"), QStringLiteral("line"));
    EXPECT_EQ(cleanText(u"one\ntwo"), QStringLiteral("one"));
    EXPECT_EQ(cleanText(u"\tall"), QString());
    EXPECT_EQ(cleanText(u"caf\u00e9 \U0001F600"), QStringLiteral("caf\u00e9 \U0001F600"));
}

// CR, LF and CRLF each end a line. A final line break adds no empty line, but a blank line inside
// stays. A leading UTF-8 byte order mark is dropped, so the first key reads cleanly. Empty input
// gives no lines, while a lone CRLF gives one empty line.
TEST(PrefsFormat, SplitLinesAcceptsEveryLineEndAndDropsAByteOrderMark)
{
    EXPECT_EQ(splitLines("a\nb\r\nc\rd"), QStringList({"a", "b", "c", "d"}));
    EXPECT_EQ(splitLines("a\n\nb\n"), QStringList({"a", "", "b"}));
    EXPECT_EQ(splitLines("\xEF\xBB\xBFKey=\tv\n"), QStringList({"Key=\tv"}));
    EXPECT_EQ(splitLines("\r\n"), QStringList({""}));
    EXPECT_TRUE(splitLines("").isEmpty());
}

// Fields are split at tabs and counted from 1, the key with its "=" being field 1, so field(2) is
// the first value; a field past the end is empty.
TEST(PrefsFormat, LineFieldsAreCountedFromTheKey)
{
    const Line line(QStringLiteral("\\Custom_Rules=\t5\t@x\t0"));
    EXPECT_EQ(line.key(), QStringLiteral("\\Custom_Rules="));
    EXPECT_EQ(line.field(2), QStringLiteral("5"));
    EXPECT_EQ(line.field(4), QStringLiteral("0"));
    EXPECT_EQ(line.field(5), QString());
    EXPECT_TRUE(line.hasTab());
    EXPECT_FALSE(Line(QStringLiteral("Bandwidth=5")).hasTab());
}

// The test checks for standard padded Base64 ("ab" gives "YWI="), with empty mapping to empty both
// ways. Text with characters outside the alphabet, even one accented letter inside otherwise valid
// input, decodes to nothing.
TEST(PrefsFormat, Base64RoundTripsTextAndRefusesGarbage)
{
    const QString text = QStringLiteral("R\u00e9sum\u00e9 \U0001F600\nsecond line");
    EXPECT_EQ(decodeBase64(encodeBase64(text)), text);
    EXPECT_EQ(encodeBase64(QString()), QString());
    EXPECT_EQ(decodeBase64(u""), QString());
    EXPECT_EQ(encodeBase64(QStringLiteral("ab")), QStringLiteral("YWI="));
    EXPECT_EQ(decodeBase64(u"not base64!"), std::nullopt);
    EXPECT_EQ(decodeBase64(u"YW\u00e9I="), std::nullopt);
}

// Growing the table keeps existing cells, and new cells are empty. Shrinking to (1, 2) drops the
// rest, so reading (2,1) or (1,3) throws. A negative index or bound throws too.
TEST(TextTable, ResizingKeepsTheCellsInsideBothBounds)
{
    TextTable table;
    EXPECT_EQ(table.rowBound(), 0);
    EXPECT_EQ(table.colBound(), 0);
    table.Redim(2, 4);
    table.setCell(1, 1, QStringLiteral("a"));
    table.setCell(2, 4, QStringLiteral("b"));
    table.Redim(3, 4);
    EXPECT_EQ(table.cell(1, 1), QStringLiteral("a"));
    EXPECT_EQ(table.cell(2, 4), QStringLiteral("b"));
    EXPECT_EQ(table.cell(3, 4), QString());
    table.Redim(1, 2);
    EXPECT_EQ(table.cell(1, 1), QStringLiteral("a"));
    EXPECT_THROW(table.cell(2, 1), OutOfBoundsException);
    EXPECT_THROW(table.cell(1, 3), OutOfBoundsException);
    EXPECT_THROW(table.setCell(-1, 0, QString()), OutOfBoundsException);
    EXPECT_THROW(table.Redim(-1, 0), OutOfBoundsException);
}

// appendRow returns the new row's number and fills from column 1, leaving later columns empty.
// More values than columns throws, and the row count stays as it was.
TEST(TextTable, AppendRowFillsFromColumnOne)
{
    TextTable table(0, 2);
    EXPECT_EQ(table.appendRow({QStringLiteral("8.8.4.4"), QStringLiteral("1")}), 1);
    EXPECT_EQ(table.appendRow({QStringLiteral("9.9.9.9")}), 2);
    EXPECT_EQ(table.rowBound(), 2);
    EXPECT_EQ(table.cell(1, 1), QStringLiteral("8.8.4.4"));
    EXPECT_EQ(table.cell(1, 2), QStringLiteral("1"));
    EXPECT_EQ(table.cell(2, 2), QString());
    EXPECT_THROW(table.appendRow({QString(), QString(), QString()}), OutOfBoundsException);
    EXPECT_EQ(table.rowBound(), 2);
}
