#include "platform/syslog.h"

#include <gtest/gtest.h>

namespace {

QString gLast;

void remember(const QString &text)
{
    gLast = text;
}

TEST(SystemLogTest, RecordsGoToTheSinkWhileOneIsSet)
{
    const platform::SystemLogSink previous = platform::setSystemLogSink(&remember);
    platform::systemLog(QStringLiteral("*** EXCEPTION - [Main] X (method) - IO Exception"));
    EXPECT_EQ(platform::setSystemLogSink(previous), &remember);
    EXPECT_EQ(gLast, QStringLiteral("*** EXCEPTION - [Main] X (method) - IO Exception"));
}

TEST(SystemLogTest, PercentSignsInTheTextAreNoFormat)
{
    // With the text as the format, %n and %s would write and read through
    // missing arguments and crash the program.
    const platform::SystemLogSink previous = platform::setSystemLogSink(nullptr);
    platform::systemLog(QStringLiteral("*** EXCEPTION - [Main] X (method) - %s%s%s%n%n%n"));
    platform::setSystemLogSink(previous);
    SUCCEED();
}

} // namespace
