/*
 * Tests the exception log: the text of a line, the file named for the day, the system log record
 * written with each line, and how Log_Exception behaves with existing, locked, missing or
 * unwritable files, line breaks in the texts, no time given, and many threads at once. Each test
 * points the log folder at a fresh temporary folder and clears the setting afterwards. Results are
 * read back from the file named for the day of the logged time, and from the records that m_log
 * collects.
 */
#include "app/core/exception_log.h"

#include "log_sink.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

// One fixed time shared by most tests, so they know which day's file to read.
const QDateTime kFifthOfMarch(QDate(2024, 3, 5), QTime(9, 7, 2));
const QString kLocation = QStringLiteral("[Main] Prefs_Save (method)");
const QString kKind = QStringLiteral("Nil Object Exception");

class ExceptionLogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        setErrorLogFolder(m_dir.path());
    }
    // Clearing the folder keeps later code from writing into a temporary folder that is removed
    // with the fixture.
    void TearDown() override { setErrorLogFolder(QString()); }

    QString logPath(const QString &day) const
    {
        return m_dir.filePath(QStringLiteral("Error Log ") + day + QStringLiteral(".log"));
    }

    static QByteArray contents(const QString &path)
    {
        QFile file(path);
        // An absent or unreadable file reads as empty, so it fails the comparisons instead of
        // stopping the test.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir m_dir;
    SystemLogRecorder m_log;
};

TEST_F(ExceptionLogTest, LineFormat)
{
    struct Row {
        QDateTime when;
        const char *expected;
    };
    // Month and day carry no leading zero, the time has two digits per part, and location and kind
    // follow, joined by " - ".
    const Row rows[] = {
        {kFifthOfMarch, "3/5 09:07:02 [Main] Prefs_Save (method) - Nil Object Exception"},
        {QDateTime(QDate(2023, 12, 31), QTime(23, 59, 59)), "12/31 23:59:59 [Main] Prefs_Save (method) - Nil Object Exception"},
        {QDateTime(QDate(2025, 1, 1), QTime(0, 0, 0)), "1/1 00:00:00 [Main] Prefs_Save (method) - Nil Object Exception"},
        {QDateTime(QDate(2025, 10, 9), QTime(13, 5, 0)), "10/9 13:05:00 [Main] Prefs_Save (method) - Nil Object Exception"},
    };
    for (const Row &row : rows)
        EXPECT_EQ(errorLogLine(row.when, kLocation, kKind), QString::fromLatin1(row.expected));
}

TEST_F(ExceptionLogTest, FileNameIsTheDay)
{
    EXPECT_EQ(errorLogFileName(QDate(2024, 3, 5)), QStringLiteral("Error Log 2024-03-05.log"));
    EXPECT_EQ(errorLogFileName(QDate(2025, 12, 31)), QStringLiteral("Error Log 2025-12-31.log"));
}

TEST_F(ExceptionLogTest, WritesTheLineAndTheSystemLogRecord)
{
    // The file line ends with a newline. The system log record drops the time and starts with "***
    // EXCEPTION - ".
    Log_Exception(kLocation, kKind, kFifthOfMarch);
    EXPECT_EQ(contents(logPath(QStringLiteral("2024-03-05"))),
              QByteArray("3/5 09:07:02 [Main] Prefs_Save (method) - Nil Object Exception\n"));
    EXPECT_EQ(m_log.records(),
              QStringList({QStringLiteral("*** EXCEPTION - [Main] Prefs_Save (method) - Nil Object Exception")}));
}

TEST_F(ExceptionLogTest, OneFilePerDayAppendedToAndNeverTruncated)
{
    {
        QFile earlier(logPath(QStringLiteral("2024-03-05")));
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("3/5 08:00:00 [Main] ShowDialog (method) - Out of Bounds Exception\n");
    }
    // Two times on the same day are appended after the line already in the file. A time just past
    // midnight starts the next day's file. Each of the three calls also adds one system record.
    Log_Exception(kLocation, kKind, kFifthOfMarch);
    Log_Exception(QStringLiteral("[cLoadFile] Run (event)"), QStringLiteral("IO Exception"),
                  QDateTime(QDate(2024, 3, 5), QTime(23, 59, 59)));
    Log_Exception(kLocation, kKind, QDateTime(QDate(2024, 3, 6), QTime(0, 0, 1)));

    EXPECT_EQ(contents(logPath(QStringLiteral("2024-03-05"))),
              QByteArray("3/5 08:00:00 [Main] ShowDialog (method) - Out of Bounds Exception\n"
                         "3/5 09:07:02 [Main] Prefs_Save (method) - Nil Object Exception\n"
                         "3/5 23:59:59 [cLoadFile] Run (event) - IO Exception\n"));
    EXPECT_EQ(contents(logPath(QStringLiteral("2024-03-06"))),
              QByteArray("3/6 00:00:01 [Main] Prefs_Save (method) - Nil Object Exception\n"));
    EXPECT_EQ(m_log.records().size(), 3);
}

TEST_F(ExceptionLogTest, WithoutATimeTheCurrentDayIsUsed)
{
    const QDate before = QDate::currentDate();
    Log_Exception(kLocation, kKind);
    const QDate after = QDate::currentDate();
    // If the day changes between the two date reads, the line may sit in either file, so both
    // files are joined.
    const QByteArray line = contents(logPath(before.toString(Qt::ISODate)))
                            + (after != before ? contents(logPath(after.toString(Qt::ISODate))) : QByteArray());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{1,2}/\\d{1,2} \\d\\d:\\d\\d:\\d\\d \\[Main\\] Prefs_Save "
                                                  "\\(method\\) - Nil Object Exception\\n$"))
                    .match(QString::fromUtf8(line))
                    .hasMatch())
        << line.constData();
}

TEST_F(ExceptionLogTest, LockedFileIsUnlockedAndAppendedTo)
{
    const QString path = logPath(QStringLiteral("2024-03-05"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("old\n");
    }
    // The file loses its write permission; Log_Exception must give the owner write access back and
    // append without losing "old".
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    Log_Exception(kLocation, kKind, kFifthOfMarch);
    // The User bits report the running process's own access, which differs between systems, so
    // only the owner and group bits are compared.
    const QFileDevice::Permissions userBits = QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser;
    EXPECT_EQ(QFile::permissions(path) & ~userBits,
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);
    EXPECT_EQ(contents(path), QByteArray("old\n3/5 09:07:02 [Main] Prefs_Save (method) - Nil Object Exception\n"));
}

TEST_F(ExceptionLogTest, WithoutAFolderOnlyTheSystemLogIsWritten)
{
    setErrorLogFolder(QString());
    const QString previousCurrent = QDir::currentPath();
    // Making the temporary folder current shows that an empty folder setting writes no file
    // relative to the current directory either.
    ASSERT_TRUE(QDir::setCurrent(m_dir.path()));
    Log_Exception(kLocation, kKind, kFifthOfMarch);
    QDir::setCurrent(previousCurrent);
    EXPECT_TRUE(QDir(m_dir.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    EXPECT_EQ(m_log.records().size(), 1);
}

TEST_F(ExceptionLogTest, UnwritableFolderIsPassedOver)
{
    const QString missing = m_dir.filePath(QStringLiteral("missing"));
    const QString notAFolder = m_dir.filePath(QStringLiteral("plain file"));
    {
        QFile file(notAFolder);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // One folder path that does not exist and one that names a plain file. Each call must still
    // return normally and write its system record, giving two records, and the missing folder must
    // not be created.
    for (const QString &folder : {missing, notAFolder}) {
        setErrorLogFolder(folder);
        Log_Exception(kLocation, kKind, kFifthOfMarch); // a throw here would end the test program
    }
    EXPECT_FALSE(QFileInfo::exists(missing));
    EXPECT_EQ(m_log.records().size(), 2);
}

TEST_F(ExceptionLogTest, LineBreaksInTheTextsDoNotSplitTheLine)
{
    // Each line break character becomes one space, so "\r\n" leaves two spaces between "file" and
    // "now".
    Log_Exception(kLocation, QStringLiteral("Error #2 - cannot open\nfile\r\nnow"), kFifthOfMarch);
    EXPECT_EQ(contents(logPath(QStringLiteral("2024-03-05"))),
              QByteArray("3/5 09:07:02 [Main] Prefs_Save (method) - Error #2 - cannot open file  now\n"));
    EXPECT_EQ(m_log.records(),
              QStringList({QStringLiteral("*** EXCEPTION - [Main] Prefs_Save (method) - Error #2 - cannot open file  now")}));
}

TEST_F(ExceptionLogTest, UnhandledFailureText)
{
    // The text is "Error #", the code, " - " and the message, even when the message is empty.
    EXPECT_EQ(unhandledExceptionText(0, QString()), QStringLiteral("Error #0 - "));
    EXPECT_EQ(unhandledExceptionText(-3259, QStringLiteral("Connection timed out")),
              QStringLiteral("Error #-3259 - Connection timed out"));
    // Unhandled failures are logged under the location "[Main] UnhandledException (event)".
    logUnhandledException(0, QString());
    logUnhandledException(28, QStringLiteral("No space left on device"));
    EXPECT_EQ(m_log.records(), QStringList({QStringLiteral("*** EXCEPTION - [Main] UnhandledException (event) - Error #0 - "),
                                            QStringLiteral("*** EXCEPTION - [Main] UnhandledException (event) - Error #28 - "
                                                           "No space left on device")}));
}

TEST_F(ExceptionLogTest, ConcurrentCallersWriteWholeLines)
{
    constexpr int kThreads = 8;
    constexpr int kLinesEach = 250;
    // The long kind makes every line hundreds of characters long, so writes from different threads
    // that mixed would show up as broken lines.
    const QString longKind = QStringLiteral("Thread Accessing User Interface Exception ") + QString(400, u'x');
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &longKind] {
            for (int i = 0; i < kLinesEach; ++i)
                Log_Exception(QStringLiteral("[cLookup] Run %1.%2 (event)").arg(t).arg(i), longKind, kFifthOfMarch);
        });
    }
    for (std::thread &thread : threads)
        thread.join();

    QSet<QString> expected;
    for (int t = 0; t < kThreads; ++t) {
        for (int i = 0; i < kLinesEach; ++i)
            expected.insert(errorLogLine(kFifthOfMarch, QStringLiteral("[cLookup] Run %1.%2 (event)").arg(t).arg(i), longKind));
    }
    const QByteArray all = contents(logPath(QStringLiteral("2024-03-05")));
    ASSERT_TRUE(all.endsWith('\n'));
    // Dropping the final newline before splitting avoids an empty last element.
    const QStringList lines = QString::fromUtf8(all.chopped(1)).split(u'\n');
    EXPECT_EQ(lines.size(), kThreads * kLinesEach);
    // 8 threads times 250 calls give 2000 distinct expected lines. With exactly 2000 lines read
    // and equal sets, each line appears once, whole, and none is lost.
    EXPECT_EQ(QSet<QString>(lines.begin(), lines.end()), expected);
    EXPECT_EQ(m_log.records().size(), kThreads * kLinesEach);
}

} // namespace
