/*
 * Checks the version text. The build's own long version takes its language code from the installed
 * translation, and another overload builds a long version from a VersionData and a language. Dates
 * become yyyymmdd numbers that sort like the dates.
 */
#include "texts/version_text.h"

#include "texts/catalogue.h"

#include <gtest/gtest.h>

namespace {

using appversion::VersionData;

TEST(VersionTextTest, LongVersionOfThisBuild)
{
    // With no translation installed the language code is US.
    EXPECT_EQ(reDevuvod::Application_GetLongVersion(), QStringLiteral("3.8.7-US (59)"));
}

TEST(VersionTextTest, LongVersionTakesTheInterfaceLanguageCode)
{
    catalogue::installTranslation(QStringLiteral("FR"), {{QStringLiteral("Version.kLanguageCode"), QStringLiteral("FR")}},
                                  true);
    const QString text = reDevuvod::Application_GetLongVersion();
    // Cleared before the check, so a failing comparison cannot leave the French translation
    // installed for later tests.
    catalogue::clearTranslations();
    EXPECT_EQ(text, QStringLiteral("3.8.7-FR (59)"));
}

TEST(VersionTextTest, LongVersionFromItsFields)
{
    struct Row {
        VersionData version;
        const char *language;
        const char *expected;
    };
    // The format is major.minor, then .patch if above 0, then a stage letter (d, a, b, none for
    // final or an unknown stage), then -language if it is not empty, then " (build)" if above 0.
    // For example, {2, 4, 1, beta, 12} with US gives "2.4.1b-US (12)".
    const Row rows[] = {
        {{2, 4, 0, appversion::kStageFinal, 0}, "US", "2.4-US"},
        {{2, 4, 1, appversion::kStageBeta, 12}, "US", "2.4.1b-US (12)"},
        {{3, 0, 0, appversion::kStageDevelopment, 0}, "", "3.0d"},
        {{3, 0, 0, appversion::kStageAlpha, 0}, "DE", "3.0a-DE"},
        {{3, 8, 7, appversion::kStageFinal, 59}, "US", "3.8.7-US (59)"},
        {{3, 8, 7, appversion::kStageAlpha, 59}, "", "3.8.7a (59)"},
        {{10, 12, 0, appversion::kStageBeta, 1000}, "JA", "10.12b-JA (1000)"},
        {{1, 2, 3, 7, 4}, "US", "1.2.3-US (4)"},          // an unknown stage adds no letter
        {{1, 2, -1, appversion::kStageFinal, -5}, "US", "1.2-US"}, // numbers below 1 mean none
    };
    for (const Row &row : rows)
        EXPECT_EQ(reDevuvod::Application_GetLongVersion(row.version, QString::fromLatin1(row.language)),
                  QString::fromLatin1(row.expected));
}

TEST(VersionTextTest, DateAsNumber)
{
    // The number is year * 10000 + month * 100 + day, so 5 March 2024 gives 20240305 and year 987
    // gives a seven-digit number. An invalid date gives 0.
    EXPECT_EQ(reDevuvod::Date_ConvertToNumber(QDate(2024, 3, 5)), 20240305);
    EXPECT_EQ(reDevuvod::Date_ConvertToNumber(QDate(2024, 1, 1)), 20240101);
    EXPECT_EQ(reDevuvod::Date_ConvertToNumber(QDate(2023, 12, 31)), 20231231);
    EXPECT_EQ(reDevuvod::Date_ConvertToNumber(QDate(987, 6, 7)), 9870607);
    EXPECT_EQ(reDevuvod::Date_ConvertToNumber(QDate()), 0);
}

TEST(VersionTextTest, DateNumbersCompareLikeTheDates)
{
    QDate day(2023, 11, 25);
    qint64 previous = reDevuvod::Date_ConvertToNumber(day);
    // The 500 days pass two year ends and 29 February 2024, and each number must be larger than
    // the one before.
    for (int i = 0; i < 500; ++i) {
        day = day.addDays(1);
        const qint64 number = reDevuvod::Date_ConvertToNumber(day);
        EXPECT_GT(number, previous) << day.toString(Qt::ISODate).toStdString();
        previous = number;
    }
}

} // namespace
