/*
 * Checks the per-language tables that map a top-level domain to a country or category name: the
 * lists embedded as resources, buildTldTypeList's choice of list by language code, the cached text
 * accessors, the read-once file slot, and parseTldList's line and field rules. The resource lists
 * feed buildTldTypeList, which falls back to the English list for a code without its own, while
 * parseTldList is tested directly on literal text. Lookups in the resulting tables ignore the
 * letter case of the domain.
 */
#include "app/gui/tld_countries.h"

#include <QFile>
#include <QSet>
#include <QStringDecoder>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The language codes that have a list of their own; each loop over the lists runs through these
// eight.
const char *const kCodes[] = {"US", "FR", "DE", "ES", "IT", "NL", "BR", "RU"};

// The raw bytes of a list as embedded in the program.
QByteArray rawList(const QString &code)
{
    Domain_TLD_Countries_US(); // registers the lists' resources
    QFile file(QStringLiteral(":/countries/Domain_TLD_Countries_%1.txt").arg(code));
    // A list that cannot be opened gives an empty array, which the caller treats as a failure.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// ---- The lists shipped with the program ----------------------------------

struct KnownRow {
    const char *language;
    const char *domain;
    const char *name;
};

class KnownRowTest : public ::testing::TestWithParam<KnownRow> {};

// Each row looks up one domain in one language's table; a missing domain gives an empty name and
// fails the comparison.
TEST_P(KnownRowTest, ListNamesTheDomain)
{
    const KnownRow row = GetParam();
    const TldTypeList table = buildTldTypeList(QString::fromLatin1(row.language));
    EXPECT_EQ(table.value(QString::fromLatin1(row.domain)), QString::fromUtf8(row.name)) << row.language;
}

// Both "uk" and "gb" give the United Kingdom, and generic domains such as "com" have a name as
// well.
INSTANTIATE_TEST_SUITE_P(Lists, KnownRowTest,
                         ::testing::Values(KnownRow{"US", "fr", "France"}, KnownRow{"US", "de", "Germany"},
                                           KnownRow{"US", "uk", "United Kingdom"},
                                           KnownRow{"US", "gb", "United Kingdom"},
                                           KnownRow{"US", "com", "Commercial"},
                                           KnownRow{"US", "eu", "European Union"},
                                           KnownRow{"FR", "de", "Allemagne"}, KnownRow{"FR", "fr", "France"},
                                           KnownRow{"DE", "fr", "Frankreich"}, KnownRow{"DE", "de", "Deutschland"},
                                           KnownRow{"ES", "de", "Alemania"}, KnownRow{"IT", "de", "Germania"},
                                           KnownRow{"NL", "de", "Duitsland"}, KnownRow{"BR", "de", "Alemanha"},
                                           KnownRow{"BR", "eu", "União Europeia"},
                                           KnownRow{"RU", "de", "Германия"},
                                           KnownRow{"RU", "com", "Коммерческий"}));

// These byte-level checks matter because parseTldList files an empty domain for a trailing line
// break and treats a carriage return as a line end of its own.
TEST(TldCountryLists, EveryListIsCleanUtf8WithOneDomainPerLine)
{
    QSet<QString> firstDomains;
    for (const char *code : kCodes) {
        SCOPED_TRACE(code);
        const QByteArray bytes = rawList(QString::fromLatin1(code));
        ASSERT_FALSE(bytes.isEmpty());
        EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF")) << "byte-order mark";
        EXPECT_FALSE(bytes.contains('\r'));
        EXPECT_FALSE(bytes.endsWith('\n')) << "a final line break files an empty domain";

        QStringDecoder decoder(QStringDecoder::Utf8);
        const QString text = decoder(bytes);
        EXPECT_FALSE(decoder.hasError());

        const QStringList lines = text.split(QLatin1Char('\n'));
        // Every list has exactly 272 lines; with the set comparison below, this keeps the
        // languages in step.
        EXPECT_EQ(lines.size(), 272);
        QSet<QString> domains;
        for (const QString &line : lines) {
            const QStringList fields = line.split(QLatin1Char(';'));
            ASSERT_EQ(fields.size(), 2) << line.toStdString();
            EXPECT_FALSE(fields[0].isEmpty());
            EXPECT_FALSE(fields[1].isEmpty());
            // Domains are stored trimmed and in lower case and names trimmed, so the parser's own
            // trimming changes nothing.
            EXPECT_EQ(fields[0], fields[0].trimmed().toLower());
            EXPECT_EQ(fields[1], fields[1].trimmed());
            EXPECT_FALSE(domains.contains(fields[0])) << "twice: " << fields[0].toStdString();
            domains.insert(fields[0]);
        }
        // The first language's set of domains is the reference for each later one.
        if (firstDomains.isEmpty())
            firstDomains = domains;
        EXPECT_EQ(domains, firstDomains) << "every language lists the same domains";
    }
}

// Each table names these generic domains, and none holds the empty domain a trailing line break
// would add.
TEST(TldCountryLists, GenericDomainsArePresentInEveryLanguage)
{
    const char *const generic[] = {"com", "net", "org", "edu", "gov", "mil", "int", "info", "biz", "eu", "uk"};
    for (const char *code : kCodes) {
        const TldTypeList table = buildTldTypeList(QString::fromLatin1(code));
        for (const char *domain : generic) {
            EXPECT_FALSE(table.value(QString::fromLatin1(domain)).isEmpty()) << code << " " << domain;
        }
        EXPECT_FALSE(table.contains(QString())) << code;
    }
}

// The code picks its list whatever its letter case.
TEST(TldCountryLists, LanguageCodesChooseTheirList)
{
    EXPECT_EQ(buildTldTypeList(QStringLiteral("DE")).value(QStringLiteral("at")), QStringLiteral("Österreich"));
    EXPECT_EQ(buildTldTypeList(QStringLiteral("de")).value(QStringLiteral("at")), QStringLiteral("Österreich"));
    // Codes without a list of their own take the English one.
    for (const char *code : {"AR", "JP", "", "XX"}) {
        EXPECT_EQ(buildTldTypeList(QString::fromLatin1(code)).value(QStringLiteral("de")), QStringLiteral("Germany"))
            << code;
    }
    // For a code without a list, listTextForLanguage hands back the same text as the English
    // accessor.
    EXPECT_EQ(tldcountries::listTextForLanguage(QStringLiteral("JP")), Domain_TLD_Countries_US());
    EXPECT_EQ(tldcountries::listTextForLanguage(QStringLiteral("RU")), Domain_TLD_Countries_RU());
}

TEST(TldCountryLists, InterfaceLanguageEnglishByDefault)
{
    // With no argument the table is the English one, and "FR" in capitals finds the "fr" entry.
    EXPECT_EQ(buildTldTypeList().value(QStringLiteral("FR")), QStringLiteral("France"));
}

TEST(TldCountryLists, AccessorKeepsItsText)
{
    const QString first = Domain_TLD_Countries_NL();
    EXPECT_FALSE(first.isEmpty());
    EXPECT_EQ(Domain_TLD_Countries_NL(), first);
    // isSharedWith shows the later call hands out the same string data rather than text read
    // again.
    EXPECT_TRUE(Domain_TLD_Countries_NL().isSharedWith(first)) << "read once and kept";
}

// ---- The loaders' rule ----------------------------------------------------

TEST(TldListFileSlot, MissingFileStaysEmptyEvenWhenItAppearsLater)
{
    // The slot records a load even when the file is missing and then keeps its empty text, so the
    // file written afterwards is not read.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("list.txt"));
    tldcountries::ListFileSlot slot;
    EXPECT_TRUE(tldcountries::readListFileOnce(slot, path).isEmpty());
    EXPECT_TRUE(slot.loaded);

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("fr;France");
    file.close();
    EXPECT_TRUE(tldcountries::readListFileOnce(slot, path).isEmpty());
}

TEST(TldListFileSlot, TextIsReadOnceAndKept)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("list.txt"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The file mixes CR LF and LF line ends and holds UTF-8 text.
    file.write("de;Deutschland\r\nat;\xC3\x96sterreich\n");
    file.close();

    tldcountries::ListFileSlot slot;
    const QString expected = QStringLiteral("de;Deutschland\r\nat;Österreich\n");
    EXPECT_EQ(tldcountries::readListFileOnce(slot, path), expected) << "whole file, line ends untouched";
    ASSERT_TRUE(QFile::remove(path));
    // The file is gone, yet the stored text still comes back.
    EXPECT_EQ(tldcountries::readListFileOnce(slot, path), expected);
}

// ---- Parsing a list -------------------------------------------------------

TEST(TldListParse, FieldsAreTrimmedAndExtraFieldsIgnored)
{
    // Keys and names are trimmed of spaces and tabs, fields past the second are dropped, and a
    // line with no semicolon files its domain with an empty name: four entries in all.
    const TldTypeList table = tldcountries::parseTldList(
        QStringLiteral(" fr ; France \nbare \na;b;c\n\tde\t;\tGermany;x;y"));
    EXPECT_EQ(table.value(QStringLiteral("fr")), QStringLiteral("France"));
    EXPECT_TRUE(table.contains(QStringLiteral("bare")));
    // The "--" default shows that the entry exists with an empty name rather than being absent.
    EXPECT_EQ(table.value(QStringLiteral("bare"), QStringLiteral("--")), QString());
    EXPECT_EQ(table.value(QStringLiteral("a")), QStringLiteral("b"));
    EXPECT_EQ(table.value(QStringLiteral("de")), QStringLiteral("Germany"));
    EXPECT_EQ(table.size(), 4);
}

TEST(TldListParse, LaterLineWinsAndKeysIgnoreCase)
{
    // Three spellings of one domain make a single entry holding the last line's name.
    const TldTypeList table = tldcountries::parseTldList(QStringLiteral("fr;First\nFR;Second\nFr;Third"));
    EXPECT_EQ(table.size(), 1);
    EXPECT_EQ(table.value(QStringLiteral("fR")), QStringLiteral("Third"));
    EXPECT_EQ(table.value(QStringLiteral("xx"), QStringLiteral("--")), QStringLiteral("--"));
}

// Splitting at the final break leaves an empty last line, which is filed as the empty domain with
// an empty name, so there are two entries.
TEST(TldListParse, FinalLineBreakFilesTheEmptyDomain)
{
    const TldTypeList table = tldcountries::parseTldList(QStringLiteral("fr;France\n"));
    EXPECT_EQ(table.size(), 2);
    EXPECT_TRUE(table.contains(QString()));
    EXPECT_EQ(table.value(QString(), QStringLiteral("--")), QString());
}

TEST(TldListParse, EveryLineEndGivesTheSameTable)
{
    // "\n", "\r" and "\r\n" each end a line, and the callback runs once per line: three times for
    // three lines.
    for (const char *lineEnd : {"\n", "\r", "\r\n"}) {
        const QString end = QString::fromLatin1(lineEnd);
        int lines = 0;
        const TldTypeList table = tldcountries::parseTldList(
            QStringLiteral("fr;France") + end + QStringLiteral("de;Germany") + end + QStringLiteral("it;Italy"),
            [&lines] { ++lines; });
        EXPECT_EQ(lines, 3);
        EXPECT_EQ(table.size(), 3);
        EXPECT_EQ(table.value(QStringLiteral("de")), QStringLiteral("Germany"));
        EXPECT_EQ(table.value(QStringLiteral("it")), QStringLiteral("Italy"));
    }
}

// Even empty text counts as one empty line, so the table holds only the empty domain.
TEST(TldListParse, EmptyTextFilesOnlyTheEmptyDomain)
{
    const TldTypeList table = tldcountries::parseTldList(QString());
    EXPECT_EQ(table.size(), 1);
    EXPECT_FALSE(table.contains(QStringLiteral("fr")));
}
