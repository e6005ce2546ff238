// The form of the connection log's lines and files.

#include "run/connection_log.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

// Lets gtest print a failing QString as quoted text rather than as raw bytes; it is found by
// argument-dependent lookup, so it must stay outside the anonymous namespace.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

TEST(ConnectionLogLine, PrefixHasTheChannelDateAndTime)
{
    const QDateTime when(QDate(2024, 5, 3), QTime(9, 5, 7));
    // Channel 3 becomes "03", the month and day stay unpadded (5/3), each part of the time is
    // padded to two digits, and a trailing space ends the prefix.
    EXPECT_EQ(connectionlog::prefix(3, when), QStringLiteral("[03] 5/3 09:05:07 "));
    EXPECT_EQ(connectionlog::prefix(12, QDateTime(QDate(2024, 12, 31), QTime(23, 0, 0))),
              QStringLiteral("[12] 12/31 23:00:00 "));
    // The channel is padded to at least two digits: 123 keeps all three.
    EXPECT_EQ(connectionlog::channelText(123), QStringLiteral("123"));
    EXPECT_EQ(connectionlog::channelText(0), QStringLiteral("00"));
    // The sign comes before the padding, so -1 gives "-01", not "0-1".
    EXPECT_EQ(connectionlog::channelText(-1), QStringLiteral("-01"));
}

TEST(ConnectionLogLine, EveryLineEndBecomesTheNativeOne)
{
    // A lone \r, a \r\n pair and a lone \n each count as one end, so this input of four ends gives
    // exactly four "\n".
    EXPECT_EQ(connectionlog::withNativeLineEnds(QStringLiteral("a\rb\r\nc\nd\r")), QStringLiteral("a\nb\nc\nd\n"));
    // Text without a line end gets none added.
    EXPECT_EQ(connectionlog::withNativeLineEnds(QStringLiteral("no end")), QStringLiteral("no end"));
}

TEST(ConnectionLogFile, OneFilePerDayAppendedInUtf8)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The folder does not exist yet, so appendToFile has to make it.
    const QString folder = dir.filePath(QStringLiteral("Connection Logs"));
    const QDate day(2024, 2, 29);
    EXPECT_EQ(connectionlog::fileName(day), QStringLiteral("Connection Log 2024-02-29.log"));
    ASSERT_TRUE(connectionlog::appendToFile(folder, day, QStringLiteral("[01] one\n")));
    // A second append for the same day adds to the file rather than replacing it, and the ü checks
    // that the bytes are UTF-8.
    ASSERT_TRUE(connectionlog::appendToFile(folder, day, QStringLiteral("[01] zwei ü\n")));
    // The next day's line must go to a file of its own and never show up in this day's file.
    ASSERT_TRUE(connectionlog::appendToFile(folder, day.addDays(1), QStringLiteral("[01] next\n")));
    QFile file(QDir(folder).filePath(connectionlog::fileName(day)));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()), QStringLiteral("[01] one\n[01] zwei ü\n"));
    EXPECT_TRUE(QFile::exists(QDir(folder).filePath(connectionlog::fileName(day.addDays(1)))));
}

// The writer keeps the day's file open and writes what has gathered when
// flushed; a new day (or folder) goes to its own file, the lines before it
// to the old one.
TEST(ConnectionLogFile, TheWriterGathersLinesUntilItIsFlushed)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("Connection Logs"));
    const QDate day(2024, 2, 29);
    // Gives "(none)" when the file cannot be opened, so a file never made differs from one made
    // empty.
    const auto contents = [&](const QDate &d) {
        QFile file(QDir(folder).filePath(connectionlog::fileName(d)));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QStringLiteral("(none)");
    };
    {
        connectionlog::Writer writer;
        ASSERT_TRUE(writer.append(folder, day, QStringLiteral("[01] one\n")));
        ASSERT_TRUE(writer.append(folder, day, QStringLiteral("[02] zwei \u00fc\n")));
        // An empty string means the file exists but holds nothing yet.
        EXPECT_EQ(contents(day), QString()); // made, nothing written yet
        ASSERT_TRUE(writer.flush());
        EXPECT_EQ(contents(day), QStringLiteral("[01] one\n[02] zwei \u00fc\n"));
        ASSERT_TRUE(writer.append(folder, day, QStringLiteral("[01] three\n")));
        // The change of day first writes the pending "three" to the old file, as the next check
        // shows.
        ASSERT_TRUE(writer.append(folder, day.addDays(1), QStringLiteral("[01] next day\n")));
        EXPECT_EQ(contents(day), QStringLiteral("[01] one\n[02] zwei \u00fc\n[01] three\n"));
        // A great deal gathered goes without waiting for the flush.
        const QString big = QString(connectionlog::Writer::kFlushBytes, u'x') + u'\n';
        // Here the gathered text goes past kFlushBytes characters, so append writes it at once and
        // leaves nothing pending.
        ASSERT_TRUE(writer.append(folder, day.addDays(1), big));
        EXPECT_EQ(writer.pendingBytes(), 0);
        ASSERT_TRUE(writer.append(folder, day.addDays(1), QStringLiteral("[01] last\n")));
    } // the writer's end writes the rest
    // "[01] last" reached the file only through the writer's destruction at the end of its scope.
    EXPECT_EQ(contents(day.addDays(1)), QStringLiteral("[01] next day\n") + QString(connectionlog::Writer::kFlushBytes, u'x')
                                            + QStringLiteral("\n[01] last\n"));

    // A folder that cannot be made fails at once.
    QFile blocker(dir.filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    connectionlog::Writer failing;
    // A plain file stands where a folder of the path must be, so the folder cannot be made.
    EXPECT_FALSE(failing.append(blocker.fileName() + QStringLiteral("/logs"), day, QStringLiteral("x\n")));
    // The failed append leaves no file open behind it.
    EXPECT_FALSE(failing.isOpen());
}

TEST(ConnectionLogFile, AFolderThatCannotBeMadeIsAFailure)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString blocker = dir.filePath(QStringLiteral("file"));
    QFile file(blocker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // The one-shot function meets the same blocked folder and returns false.
    EXPECT_FALSE(connectionlog::appendToFile(blocker + QStringLiteral("/logs"), QDate(2024, 1, 1), QStringLiteral("x")));
}

} // namespace
