#include "loading/text_file_lines.h"

#include "app/core/failures.h"
#include "loading_test_support.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

using loadingtest::encoded;
using loadingtest::writeFile;

namespace {

QStringList linesOf(const QString &path, qsizetype blockBytes = TextFileLines::kDefaultBlockBytes)
{
    TextFileLines file(path, blockBytes);
    QStringList lines;
    file.forEachLine([&](const QString &line) {
        lines << line;
        return true;
    });
    return lines;
}

// Mixed line ends, an empty line, characters outside Latin-1 and outside
// the BMP, and a final line end (which gives one more, empty, line).
const QString kText = QString::fromUtf8("ann@example.com\r\nb\xC3\xA9@example.fr\rcaf\xC3\xA9 \xF0\x9F\x98\x80\n\n"
                                        "last@example.org\r\n");
const QStringList kLines = {QStringLiteral("ann@example.com"), QString::fromUtf8("b\xC3\xA9@example.fr"),
                            QString::fromUtf8("caf\xC3\xA9 \xF0\x9F\x98\x80"), QString(),
                            QStringLiteral("last@example.org"), QString()};

TEST(TextFileLines, EveryEncodingAndBlockSizeGivesTheSameLinesWithoutTheMark)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const loadingtest::EncodingCase &c : loadingtest::kEncodings) {
        const QString path = writeFile(dir, QLatin1String(c.name), encoded(kText, c.encoding, c.mark));
        ASSERT_FALSE(path.isEmpty());
        // Tiny blocks cut code units, surrogate pairs and CR LF pairs apart.
        for (qsizetype block : {1, 2, 3, 5, 7, 64, 1 << 20}) {
            SCOPED_TRACE(std::string(c.name) + " block " + std::to_string(block));
            TextFileLines file(path, block);
            EXPECT_EQ(file.countLines(), kLines.size());
            EXPECT_EQ(linesOf(path, block), kLines);
        }
    }
}

// A file without a mark that is not UTF-8 throughout is read whole as
// Windows-1252: one character a byte, the typographic ones at 0x80-0x9F,
// whatever blocks it is read in and wherever its first invalid byte lies.
TEST(TextFileLines, UnmarkedFilesThatAreNotUtf8AreReadWholeAsWindows1252)
{
    struct Case {
        const char *name;
        QByteArray bytes;
        QStringList lines;
    };
    const QString jorg = QStringLiteral("J\u00F6rg M\u00FCller <jm0@ex\u00E4mple.de>");
    const QByteArray ascii = QByteArray("ann@example.com\n").repeated(20);
    const Case cases[] = {
        {"Latin-1", "J\xF6rg M\xFCller <jm0@ex\xE4mple.de>\r\n\xE9l\xE8ve", {jorg, QStringLiteral("\u00E9l\u00E8ve")}},
        {"Windows-1252", "\x84J\xF6rg\x93 M\xFCller <jm0@ex\xE4mple.de> \x80\x96\x9C",
         {QStringLiteral("\u201E") + jorg.left(4) + QStringLiteral("\u201C") + jorg.mid(4)
          + QStringLiteral(" \u20AC\u2013\u0153")}},
        // Bytes Windows-1252 leaves unassigned stay the control characters
        // of the same code, so the line keeps one character for each byte.
        {"unassigned bytes", "a\x81\x8D\x8F\x90\x9D@b.example", {QStringLiteral("a\u0081\u008D\u008F\u0090\u009D@b.example")}},
        // The first non-ASCII bytes are UTF-8, later ones are not: the whole
        // file is one encoding, the one that keeps every byte.
        {"UTF-8 then Latin-1", "Zo\xC3\xAB\n" + ascii + "J\xF6rg",
         QStringList{QStringLiteral("Zo\u00C3\u00AB")} + QStringList(20, QStringLiteral("ann@example.com"))
             + QStringList{QStringLiteral("J\u00F6rg")}},
        {"UTF-8 cut at the end", "caf\xC3\xA9\ncaf\xC3", {QStringLiteral("caf\u00C3\u00A9"), QStringLiteral("caf\u00C3")}},
    };
    QTemporaryDir dir;
    for (const Case &c : cases) {
        const QString path = writeFile(dir, QLatin1String(c.name), c.bytes);
        ASSERT_FALSE(path.isEmpty());
        for (qsizetype block : {1, 3, 64, 1 << 20}) {
            SCOPED_TRACE(std::string(c.name) + " block " + std::to_string(block));
            TextFileLines file(path, block);
            EXPECT_EQ(file.countLines(), c.lines.size());
            EXPECT_EQ(linesOf(path, block), c.lines);
        }
    }
}

TEST(TextFileLines, LineEndsAndEmptyFiles)
{
    QTemporaryDir dir;
    struct Case {
        QByteArray bytes;
        QStringList lines;
    };
    const Case cases[] = {
        {"", {}},
        {"\xEF\xBB\xBF", {}}, // a mark and no text
        {"a", {"a"}},
        {"a\n", {"a", ""}},
        {"\n", {"", ""}},
        {"a\r\r\nb", {"a", "", "b"}},
        {"a\n\rb\r", {"a", "", "b", ""}},
        {"a\r\n\r\nb", {"a", "", "b"}},
        // UTF-16 with an odd byte after its last line end: the same last
        // line whatever the blocks (found by fuzzing).
        {QByteArray("\xFF\xFE" "a\0\n\0\0", 7), {"a", QString(QChar(QChar::ReplacementCharacter))}},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bytes.toStdString());
        const QString path = writeFile(dir, QString::number(n++), c.bytes);
        for (qsizetype block : {1, 2, 1 << 20}) {
            TextFileLines file(path, block);
            EXPECT_EQ(file.countLines(), c.lines.size());
            EXPECT_EQ(linesOf(path, block), c.lines);
        }
    }
}

TEST(TextFileLines, BinaryBytesCountAsManyLinesAsTheyGive)
{
    QTemporaryDir dir;
    QByteArray bytes(200000, '\0');
    QRandomGenerator random(42);
    for (char &b : bytes)
        b = char(random.bounded(256));
    const QString path = writeFile(dir, QStringLiteral("binary"), bytes);
    for (qsizetype block : {3, 4096, 1 << 20}) {
        TextFileLines file(path, block);
        EXPECT_EQ(file.countLines(), linesOf(path, block).size());
    }
    EXPECT_EQ(linesOf(path, 3), linesOf(path, 1 << 20));
}

TEST(TextFileLines, StopEndsCountingAndOnLineEndsReading)
{
    QTemporaryDir dir;
    const QString path = writeFile(dir, QStringLiteral("f"), QByteArray("a\nb\nc\nd\n"));
    TextFileLines file(path, 2);
    EXPECT_EQ(file.countLines([] { return true; }), -1);
    QStringList seen;
    file.forEachLine([&](const QString &line) {
        seen << line;
        return seen.size() < 2;
    });
    EXPECT_EQ(seen, QStringList({"a", "b"}));
    EXPECT_EQ(file.countLines(), 5); // the file can be read again
}

TEST(TextFileLines, MissingFileAndFolderAreInputOutputFailures)
{
    QTemporaryDir dir;
    EXPECT_THROW(TextFileLines(dir.filePath(QStringLiteral("missing.txt"))), IOException);
    EXPECT_THROW(TextFileLines(dir.path()), IOException);
    EXPECT_THROW(TextFileLines{QString()}, IOException);
}

} // namespace
