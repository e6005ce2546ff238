/*
 * Checks the interface text catalogue: the English defaults the accessor functions return, the
 * shape of the entries table, how fill() puts values into placeholders, and how translation files
 * are read, installed and picked by the default locale. The accessors answer from whatever
 * translation is installed, so the fixture clears it after each test and every test starts in
 * English.
 */
#include "texts/catalogue.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class CatalogueTest : public ::testing::Test {
protected:
    // Without this, a translation installed by one test would still answer in the next.
    void TearDown() override { catalogue::clearTranslations(); }
};

TEST_F(CatalogueTest, EnglishDefaultsComeBackByteForByte)
{
    struct Row {
        QString actual;
        QString expected;
    };
    // The expected texts include a typographic apostrophe (U+2019), a trailing line break and
    // unfilled placeholders, all of which must come back unchanged.
    const Row rows[] = {
        {kStandardButtons::kDoNotSaveBtn(), QStringLiteral("Don't Save")},
        {kGenericAlerts::kAlert_SaveChangesBeforeClosing_Explanation(),
         QStringLiteral("If you don\u2019t save, your changes will be lost.")},
        {GenericStatus::kStatus_LoadingCustom(), QStringLiteral("Loading \"%1\"...")},
        {GenericStrings::kWriteReview(), QStringLiteral("Write a Review\n")},
        {kStatus::kStatus_VerifyingCustom(), QStringLiteral("Verifying %1...")},
        {kErrors::kError_NoMXRecordFound(), QStringLiteral("No MX record found for [%1].")},
        {Multilingua::kDone(), QStringLiteral("Done")},
        {Version::kLanguageCode(), QStringLiteral("US")},
        {kisnotequalto::kisnotequalto(), QStringLiteral("is not equal to")},
        {kErrors_ESMTP_Short::kError_ESMTP_Short_432(), QStringLiteral("System not accepting network messages")},
        {kErrors_ESMTP_Short::kError_ESMTP_Short_535(), QStringLiteral("System config error")},
    };
    for (const Row &row : rows)
        EXPECT_EQ(row.actual, row.expected);
}

TEST_F(CatalogueTest, KeysAreUniqueAndMadeOfModuleAndName)
{
    QSet<QString> keys;
    for (const catalogue::Entry &e : catalogue::entries()) {
        const QString key = QString::fromLatin1(e.key);
        // A key is the module, a dot and the name: module "Version" with name "kLanguageCode"
        // gives "Version.kLanguageCode".
        EXPECT_EQ(key, QString::fromLatin1(e.module) + u'.' + QString::fromLatin1(e.name));
        EXPECT_TRUE(QString::fromLatin1(e.name).startsWith(u'k')) << e.key;
        EXPECT_FALSE(keys.contains(key)) << "duplicate key " << e.key;
        keys.insert(key);
        // A placeholder stands at most once in a text.
        const QString text = QString::fromUtf8(e.english);
        // fill() replaces only the first occurrence of a placeholder, so a second "%1" in a text
        // would stay visible.
        EXPECT_LE(text.count(QStringLiteral("%1")), 1) << e.key;
        EXPECT_LE(text.count(QStringLiteral("%2")), 1) << e.key;
    }
    // 4.3.5 has no text; every other class 4 and 5 enhanced status code has one.
    int esmtp = 0;
    for (const catalogue::Entry &e : catalogue::entries())
        esmtp += QString::fromLatin1(e.module) == QLatin1String("kErrors_ESMTP_Short");
    // The number of entries whose module is kErrors_ESMTP_Short, one per enhanced status code that
    // has a text.
    EXPECT_EQ(esmtp, 97);
    EXPECT_FALSE(keys.contains(QStringLiteral("kErrors_ESMTP_Short.kError_ESMTP_Short_435")));
}

TEST_F(CatalogueTest, PlaceholdersAreFilledAtTheirFirstOccurrenceOnly)
{
    EXPECT_EQ(catalogue::fill(GenericStatus::kStatus_LoadingCustom(), QStringLiteral("list.txt")),
              QStringLiteral("Loading \"list.txt\"..."));
    // A value that holds a placeholder is inserted as it is and never replaced again.
    EXPECT_EQ(catalogue::fill(GenericStatus::kStatus_LoadingCustom(), QStringLiteral("%1.txt")),
              QStringLiteral("Loading \"%1.txt\"..."));
    // Placeholders are replaced in one pass: the "%2" put in for "%1" is not replaced again, so
    // ("%2", "9") gives "%2 of 9 selected".
    EXPECT_EQ(catalogue::fill(QStringLiteral("%1 of %2 selected"), QStringLiteral("%2"), QStringLiteral("9")),
              QStringLiteral("%2 of 9 selected"));
    // Values go to placeholders by number, not by position in the text.
    EXPECT_EQ(catalogue::fill(QStringLiteral("%2 then %1"), QStringLiteral("a"), QStringLiteral("b")),
              QStringLiteral("b then a"));
    EXPECT_EQ(catalogue::fill(QStringLiteral("%1 and %1"), QStringLiteral("x")), QStringLiteral("x and %1"));
    EXPECT_EQ(catalogue::fill(QStringLiteral("no placeholder"), QStringLiteral("x")), QStringLiteral("no placeholder"));
    EXPECT_EQ(catalogue::fill(kStatus::kStatus_VerifyingCustom(), QStringLiteral("<a@b.com>")),
              QStringLiteral("Verifying <a@b.com>..."));
}

TEST_F(CatalogueTest, TranslationsReplaceDefaultsAndFallBackToEnglish)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("FR.txt"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // A key, a tab, then the text. The comment line, the blank line and the line without a tab
    // must not make the read fail, a CRLF ending must be accepted, and the written backslash-n
    // must come out as a line break.
    f.write("# French\n"
            "Version.kLanguageCode\tFR\n"
            "kStandardButtons.kStartBtn\tD\xc3\xa9marrer\r\n"
            "GenericStrings.kWriteReview\t\xc3\x89\x63rire un avis\\n\n"
            "\n"
            "malformed line without tab\n");
    f.close();

    catalogue::Translation texts;
    ASSERT_TRUE(catalogue::readTranslationFile(path, texts));
    // From here the accessors called without a language answer from these texts, and so do those
    // called with "fr".
    catalogue::installTranslation(QStringLiteral("fr"), texts, true);

    EXPECT_EQ(kStandardButtons::kStartBtn(), QStringLiteral("D\u00e9marrer"));
    EXPECT_EQ(GenericStrings::kWriteReview(), QStringLiteral("\u00c9crire un avis\n"));
    EXPECT_EQ(Version::kLanguageCode(), QStringLiteral("FR"));
    // No translation for the key: the English default, silently.
    EXPECT_EQ(kStandardButtons::kStopBtn(), QStringLiteral("Stop"));
    // Asking twice gives the same text, so captions compared with it stay equal.
    EXPECT_EQ(kStandardButtons::kStartBtn(), kStandardButtons::kStartBtn());
    // An explicit language that has no translation installed answers in English.
    EXPECT_EQ(kStandardButtons::kStartBtn(QStringLiteral("DE")), QStringLiteral("Start"));
    EXPECT_EQ(kStandardButtons::kStartBtn(QStringLiteral("fr")), QStringLiteral("D\u00e9marrer"));

    // A file that cannot be opened gives false.
    EXPECT_FALSE(catalogue::readTranslationFile(dir.filePath(QStringLiteral("missing.txt")), texts));
}

} // namespace

namespace {

TEST_F(CatalogueTest, TheInterfaceLanguageIsTheLocalesWhenATranslationIsInstalled)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile f(dir.filePath(QStringLiteral("DE.txt")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("Version.kLanguageCode\tDE\nkStandardButtons.kStopBtn\tStopp\n");
    f.close();

    // The default locale is saved here and restored at the end. Since EXPECT does not end the
    // test, the restore runs even when a check fails.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::English));
    // The English locale installs nothing and returns an empty code, although DE.txt is in the
    // folder.
    EXPECT_EQ(catalogue::loadInterfaceLanguage(dir.path()), QString());
    EXPECT_EQ(kStandardButtons::kStopBtn(), QStringLiteral("Stop"));

    QLocale::setDefault(QLocale(QLocale::French)); // no French file: English stays
    EXPECT_EQ(catalogue::loadInterfaceLanguage(dir.path()), QString());

    QLocale::setDefault(QLocale(QLocale::German));
    // The German locale finds DE.txt, installs it and returns its code; the file's texts then
    // answer through the accessors.
    EXPECT_EQ(catalogue::loadInterfaceLanguage(dir.path()), QStringLiteral("DE"));
    EXPECT_EQ(kStandardButtons::kStopBtn(), QStringLiteral("Stopp"));
    EXPECT_EQ(Version::kLanguageCode(), QStringLiteral("DE"));
    QLocale::setDefault(before);
}

} // namespace
