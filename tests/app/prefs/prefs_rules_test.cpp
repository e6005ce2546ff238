/*
 * Checks that SetDefaultRules appends 14 distinct provider rules after any rows already in
 * CustomRules, and that Prefs_GetHostName returns the loopback literal.
 */
#include "prefs_test_support.h"

#include <QSet>

namespace {

// The four cells of one 1-based rule row, in column order.
QStringList row(const MainSettings &s, qsizetype r)
{
    return {s.CustomRules.cell(r, 1), s.CustomRules.cell(r, 2), s.CustomRules.cell(r, 3), s.CustomRules.cell(r, 4)};
}

TEST(BuiltInRules, AnEmptyTableGetsFourteenProviderRules)
{
    MainSettings s;
    s.SetDefaultRules();
    ASSERT_EQ(s.CustomRules.rowBound(), 14);
    EXPECT_EQ(s.CustomRules.colBound(), 4);
    EXPECT_EQ(row(s, 1), QStringList({"5", "@gmail.com", "0", "1"}));
    QSet<QString> values;
    // Each built-in rule is 5|@domain|0|1 with a lower-case domain that has a dot after its '@';
    // the set proves all 14 domains differ.
    for (qsizetype r = 1; r <= 14; ++r) {
        const QStringList cells = row(s, r);
        EXPECT_EQ(cells[0], QStringLiteral("5")) << r;
        EXPECT_EQ(cells[2], QStringLiteral("0")) << r;
        EXPECT_EQ(cells[3], QStringLiteral("1")) << r;
        EXPECT_TRUE(cells[1].startsWith(u'@')) << r;
        EXPECT_EQ(cells[1], cells[1].toLower()) << r;
        EXPECT_TRUE(cells[1].mid(1).contains(u'.')) << r;
        values.insert(cells[1]);
    }
    EXPECT_EQ(values.size(), 14);
    // Reading row 0 gives an empty cell.
    EXPECT_TRUE(s.CustomRules.cell(0, 2).isEmpty());
}

TEST(BuiltInRules, UserRulesStayFirstAndEveryCallAppends)
{
    MainSettings s;
    // No rows but four columns, ready for appendRow.
    s.CustomRules.reset(0, 4);
    for (const char *value : {"@a.org", "@b.org", "@c.org"})
        s.CustomRules.appendRow({QStringLiteral("1"), QString::fromLatin1(value), QStringLiteral("2"), QStringLiteral("1")});
    s.SetDefaultRules();
    ASSERT_EQ(s.CustomRules.rowBound(), 17);
    EXPECT_EQ(row(s, 3), QStringList({"1", "@c.org", "2", "1"}));
    EXPECT_EQ(row(s, 4), QStringList({"5", "@gmail.com", "0", "1"}));

    MainSettings twice;
    twice.SetDefaultRules();
    twice.SetDefaultRules();
    // Rules already present are not checked: two calls give 28 rows, the second 14 a copy of the
    // first.
    ASSERT_EQ(twice.CustomRules.rowBound(), 28);
    for (qsizetype r = 1; r <= 14; ++r)
        EXPECT_EQ(row(twice, r + 14), row(twice, r)) << r;
}

TEST(HostName, IsTheLoopbackAddressLiteral)
{
    MainSettings s;
    EXPECT_EQ(s.Prefs_GetHostName(), QStringLiteral("[127.0.0.1]"));
    // Repeated calls give the same text.
    EXPECT_EQ(s.Prefs_GetHostName(), s.Prefs_GetHostName());
}

} // namespace
