// The comparison of a user rule with an address, and the form of the
// connection log's lines and files.

#include "run/connection_log.h"
#include "model/user_rules.h"
#include "support/cpu_clock.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

using userrules::Outcome;

struct RuleCase {
    const char *condition;
    const char *value;
    const char *address;
    Outcome expected;
};

std::ostream &operator<<(std::ostream &os, const RuleCase &c)
{
    return os << c.condition << " '" << c.value << "' on " << c.address;
}

class RuleConditions : public ::testing::TestWithParam<RuleCase> { };

TEST_P(RuleConditions, HoldAsTheConditionSays)
{
    const RuleCase &c = GetParam();
    EXPECT_EQ(userrules::conditionHolds(QString::fromUtf8(c.condition), QString::fromUtf8(c.value),
                                        QString::fromUtf8(c.address)),
              c.expected);
}

constexpr Outcome H = Outcome::Holds;
constexpr Outcome N = Outcome::DoesNotHold;
constexpr Outcome I = Outcome::InvalidPattern;

INSTANTIATE_TEST_SUITE_P(
    Table, RuleConditions,
    ::testing::Values(
        // Ends with the at sign and a domain: that domain only, any letter case.
        RuleCase{"5", "@gmail.com", "Ann@GMail.com", H}, RuleCase{"5", "@gmail.com", "ann@mx.gmail.com", N},
        // Contains, ignoring case; with a wildcard a word-character run.
        RuleCase{"0", "INFO", "info@shop.test", H}, RuleCase{"0", "*x.y", "ab@x-y.test", H},
        RuleCase{"0", "x.y", "ab@x-y.test", N}, RuleCase{"0", "*x.y", "ab@xzy.test", H},
        // Starts with: a value in other case followed by "*".
        RuleCase{"4", "SAL*", "sales@shop.test", H}, RuleCase{"4", "sal*@", "sa.les@shop.test", N},
        // Doesn't contain and is not equal to take "*" as a character.
        RuleCase{"1", "*", "ann@shop.test", H}, RuleCase{"1", "shop", "ann@SHOP.test", N},
        RuleCase{"3", "*@shop.test", "ann@shop.test", H}, RuleCase{"3", "ANN@shop.test", "ann@shop.test", N},
        // Is equal to with a wildcard: a local part of word characters only.
        RuleCase{"2", "*@shop.test", "ann_1@shop.test", H}, RuleCase{"2", "*@shop.test", "ann.b@shop.test", N},
        RuleCase{"2", "*@shop.test", "ann-b@shop.test", N}, RuleCase{"2", "", "ann@shop.test", N},
        // A rule with an empty value (a new rule not filled in yet) holds for
        // no address, whatever its condition.
        RuleCase{"0", "", "ann@shop.test", N}, RuleCase{"1", "", "ann@shop.test", N},
        RuleCase{"3", "", "ann@shop.test", N}, RuleCase{"4", "", "ann@shop.test", N},
        RuleCase{"5", "", "ann@shop.test", N}, RuleCase{"3", "", "", N},
        // Comparison codes 6 to 9 and unknown codes never hold.
        RuleCase{"6", "a", "a", N}, RuleCase{"9", "a", "a", N}, RuleCase{"x", "a", "a", N},
        RuleCase{"", "a", "a", N},
        // A wildcard value that makes no valid pattern never holds and is told apart.
        RuleCase{"0", "(*", "ann@shop.test", I}, RuleCase{"2", "[*@shop.test", "ann@shop.test", I},
        // Without a wildcard the same characters are plain text.
        RuleCase{"0", "(", "ann(@shop.test", H},
        // Letters beyond ASCII count as word characters.
        RuleCase{"2", "*@shop.test", "jürgen@shop.test", H}));

TEST(WildcardPattern, RunsOfStarsCountAsOneAndTheModeAnchors)
{
    EXPECT_EQ(userrules::wildcardPattern(QStringLiteral("a***b*"), userrules::kAnywhere),
              QStringLiteral("a\\w*b\\w*"));
    EXPECT_EQ(userrules::wildcardPattern(QStringLiteral("*@x"), userrules::kAtStart), QStringLiteral("^\\w*@x"));
    EXPECT_EQ(userrules::wildcardPattern(QStringLiteral("*@x"), userrules::kAtEnd), QStringLiteral("\\w*@x$"));
    EXPECT_EQ(userrules::wildcardPattern(QStringLiteral("*@x"), userrules::kWhole), QStringLiteral("^\\w*@x$"));
}

// A value with a run of stars next to a long address that almost matches
// would make a pattern that backtracks until the matcher gives up (about
// 0.1 s per address); as one "*" it fails at once.
TEST(WildcardPattern, ARunOfStarsStaysFast)
{
    const QString value = QString(8, u'*') + QStringLiteral("@b");
    const QString address = QString(200, u'a') + QStringLiteral("@bc");
    // Processor time, so that a busy machine does not change the verdict.
    const testenv::ThreadCpuClock clock;
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(userrules::conditionHolds(QStringLiteral("2"), value, address), Outcome::DoesNotHold);
    EXPECT_LT(clock.elapsedMs(), 300);
}

// ---- Connection log ----------------------------------------------------------------------

TEST(ConnectionLogLine, PrefixHasTheChannelDateAndTime)
{
    const QDateTime when(QDate(2024, 5, 3), QTime(9, 5, 7));
    EXPECT_EQ(connectionlog::prefix(3, when), QStringLiteral("[03] 5/3 09:05:07 "));
    EXPECT_EQ(connectionlog::prefix(12, QDateTime(QDate(2024, 12, 31), QTime(23, 0, 0))),
              QStringLiteral("[12] 12/31 23:00:00 "));
    EXPECT_EQ(connectionlog::channelText(123), QStringLiteral("123"));
    EXPECT_EQ(connectionlog::channelText(0), QStringLiteral("00"));
    EXPECT_EQ(connectionlog::channelText(-1), QStringLiteral("-01"));
}

TEST(ConnectionLogLine, EveryLineEndBecomesTheNativeOne)
{
    EXPECT_EQ(connectionlog::withNativeLineEnds(QStringLiteral("a\rb\r\nc\nd\r")), QStringLiteral("a\nb\nc\nd\n"));
    EXPECT_EQ(connectionlog::withNativeLineEnds(QStringLiteral("no end")), QStringLiteral("no end"));
}

TEST(ConnectionLogFile, OneFilePerDayAppendedInUtf8)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("Connection Logs"));
    const QDate day(2024, 2, 29);
    EXPECT_EQ(connectionlog::fileName(day), QStringLiteral("Connection Log 2024-02-29.log"));
    ASSERT_TRUE(connectionlog::appendToFile(folder, day, QStringLiteral("[01] one\n")));
    ASSERT_TRUE(connectionlog::appendToFile(folder, day, QStringLiteral("[01] zwei ü\n")));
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
    const auto contents = [&](const QDate &d) {
        QFile file(QDir(folder).filePath(connectionlog::fileName(d)));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QStringLiteral("(none)");
    };
    {
        connectionlog::Writer writer;
        ASSERT_TRUE(writer.append(folder, day, QStringLiteral("[01] one\n")));
        ASSERT_TRUE(writer.append(folder, day, QStringLiteral("[02] zwei \u00fc\n")));
        EXPECT_EQ(contents(day), QString()); // made, nothing written yet
        ASSERT_TRUE(writer.flush());
        EXPECT_EQ(contents(day), QStringLiteral("[01] one\n[02] zwei \u00fc\n"));
        ASSERT_TRUE(writer.append(folder, day, QStringLiteral("[01] three\n")));
        ASSERT_TRUE(writer.append(folder, day.addDays(1), QStringLiteral("[01] next day\n")));
        EXPECT_EQ(contents(day), QStringLiteral("[01] one\n[02] zwei \u00fc\n[01] three\n"));
        // A great deal gathered goes without waiting for the flush.
        const QString big = QString(connectionlog::Writer::kFlushBytes, u'x') + u'\n';
        ASSERT_TRUE(writer.append(folder, day.addDays(1), big));
        EXPECT_EQ(writer.pendingBytes(), 0);
        ASSERT_TRUE(writer.append(folder, day.addDays(1), QStringLiteral("[01] last\n")));
    } // the writer's end writes the rest
    EXPECT_EQ(contents(day.addDays(1)), QStringLiteral("[01] next day\n") + QString(connectionlog::Writer::kFlushBytes, u'x')
                                            + QStringLiteral("\n[01] last\n"));

    // A folder that cannot be made fails at once.
    QFile blocker(dir.filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    connectionlog::Writer failing;
    EXPECT_FALSE(failing.append(blocker.fileName() + QStringLiteral("/logs"), day, QStringLiteral("x\n")));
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
    EXPECT_FALSE(connectionlog::appendToFile(blocker + QStringLiteral("/logs"), QDate(2024, 1, 1), QStringLiteral("x")));
}

} // namespace
