// What the window shows of its list and counters, decided apart from the
// widgets: cell colours, row numbers, sort orders, copied text, result
// counts, counter texts, the item count and the typed address's cut.

#include "model/list_display.h"

#include <QLocale>
#include <QSet>

#include <gtest/gtest.h>

#include <memory>
#include <random>

using namespace listdisplay;

namespace {

// A row with its result cells.
struct Row {
    // The four fields fill, in order, the address cell, the lookup outcome cell, the progress cell
    // and the result code cell of the entry that listOf builds from the row.
    QString address;
    QString server;
    QString result;
    QString code;
};

// Builds a fresh model and appends one entry per row in the given order, so model row i is
// rows[i]. Each entry has an empty source record, the type "--" and a domain cell cut from the
// address by domainField. The model is returned through a unique_ptr, and the tests bind a
// reference to it.
std::unique_ptr<QueueListModel> listOf(const std::vector<Row> &rows)
{
    auto list = std::make_unique<QueueListModel>();
    for (const Row &row : rows) {
        QueueEntry entry = QueueEntry::makeNew(QString(), row.address, QStringLiteral("--"), domainField(row.address));
        entry.setCell(EntryCell::kLookupOutcome, row.server);
        entry.setCell(EntryCell::kProgress, row.result);
        entry.setCell(EntryCell::kResultCode, row.code);
        list->appendEntry(entry);
    }
    return list;
}

// Turns a row order such as sortedOrder returns into the addresses of those rows, so that an order
// compares as a readable list.
QStringList addressesInOrder(const QueueListModel &list, const std::vector<qint64> &order)
{
    QStringList addresses;
    for (qint64 row : order)
        addresses << list.cell(row, EntryCell::kAddress);
    return addresses;
}

} // namespace

// Each text is checked through outcomeColor and through cellTextColor for both outcome cells.
// Matching ignores letter case ("UNKNOWN", "looks bad"). "[Error #101]" and the timeout phrases
// are bad, while running states, "Cancelled", "Found" and a suffixed result stay plain.
TEST(ListDisplayTest, OutcomeTextsTakeTheirColours)
{
    const struct {
        const char *text;
        Rgb color;
    } cases[] = {
        {"Bad", kBadText},
        {"looks bad", kBadText},
        {"Not found", kBadText},
        {"UNKNOWN", kBadText},
        {"Valid", kValidText},
        {"Looks valid", kValidText},
        {"Unable to test", kUnableText},
        {"[Error #101]", kBadText},
        {"Timeout", kBadText},
        {"Connection TIMED OUT", kBadText},
        {"", kPlainText},
        {"Scanning...", kPlainText},
        {"Connecting...", kPlainText},
        {"Retry [1]", kPlainText},
        {"Cancelled", kPlainText},
        // A decided result with a suffix is not the word itself.
        {"Valid (Rule #2)", kPlainText},
        {"Found", kPlainText},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(outcomeColor(QString::fromUtf8(c.text)), c.color) << c.text;
        // The lookup outcome cell and the progress cell are coloured by the same rules; the
        // address cell is not.
        EXPECT_EQ(cellTextColor(false, EntryCell::kProgress, QString::fromUtf8(c.text)), c.color) << c.text;
        EXPECT_EQ(cellTextColor(false, EntryCell::kLookupOutcome, QString::fromUtf8(c.text)), c.color) << c.text;
        // Selected rows are white; other columns black.
        EXPECT_EQ(cellTextColor(true, EntryCell::kProgress, QString::fromUtf8(c.text)), kSelectedText) << c.text;
        EXPECT_EQ(cellTextColor(false, EntryCell::kAddress, QString::fromUtf8(c.text)), kPlainText) << c.text;
    }
    // The words come from the catalogue as given.
    OutcomeWords french;
    // Only the catalogue's words count: once French words are given, the English "Valid" falls
    // back to plain.
    french.bad = {QStringLiteral("Mauvaise")};
    french.valid = {QStringLiteral("Valide")};
    french.unable = {QStringLiteral("Impossible")};
    french.errors = {QStringLiteral("Erreur")};
    // The lower-case "valide" still matches the catalogue's "Valide", so letter case is ignored
    // here too. The catalogue's error word inside brackets, "[Erreur #3]", marks the text bad just
    // as "[Error #101]" does with the default words.
    EXPECT_EQ(outcomeColor(QStringLiteral("valide"), french), kValidText);
    EXPECT_EQ(outcomeColor(QStringLiteral("Valid"), french), kPlainText);
    EXPECT_EQ(outcomeColor(QStringLiteral("[Erreur #3]"), french), kBadText);
}

TEST(ListDisplayTest, RowBackgroundsAlternateUnlessSelected)
{
    // Unselected rows alternate by parity. Even rows (0 and 1234) get the shaded colour and odd
    // row 1 gets white. A selected row takes the selection colour whatever its number.
    EXPECT_EQ(rowBackground(false, 0), 0xF5F5F5u);
    EXPECT_EQ(rowBackground(false, 1), 0xFFFFFFu);
    EXPECT_EQ(rowBackground(false, 1234), 0xF5F5F5u);
    EXPECT_EQ(rowBackground(true, 0), 0x2E8AF7u);
    EXPECT_EQ(rowBackground(true, 7), 0x2E8AF7u);
}

TEST(ListDisplayTest, RowNumbersFitTheirColumn)
{
    // Every character 7 pixels wide.
    const auto width = [](const QString &text) { return int(text.size()) * 7; };
    // With 7 pixels a character, "1" (7) and "12,345" (42) both fit in 62 pixels and come back
    // whole.
    EXPECT_EQ(fittedRowNumber(QStringLiteral("1"), 62, width), QStringLiteral("1"));
    EXPECT_EQ(fittedRowNumber(QStringLiteral("12,345"), 62, width), QStringLiteral("12,345"));
    // 42 pixels do not fit in 45 - 5, the first five characters (35) do.
    EXPECT_EQ(fittedRowNumber(QStringLiteral("12,345"), 45, width), QString(QChar(0x2026)) + QStringLiteral(",345"));
    // In 20 pixels the room is 20 - 5 = 15. The ellipsis with "5" is two characters (14) and fits,
    // while the ellipsis with "45" (21) would not.
    EXPECT_EQ(fittedRowNumber(QStringLiteral("12,345"), 20, width), QString(QChar(0x2026)) + QStringLiteral("5"));
    // With 12 pixels the room is 12 - 5 = 7. Even the ellipsis with one digit (14) is too wide, so
    // nothing is drawn.
    EXPECT_EQ(fittedRowNumber(QStringLiteral("12,345"), 12, width), QString());
    // The expected text is built from the current locale's group separator, so the test holds
    // under any locale.
    EXPECT_EQ(QueueListModel::groupedNumber(1234), QStringLiteral("1") + QLocale().groupSeparator() + "234");
}

TEST(ListDisplayTest, SortKeysOfTheAddressColumn)
{
    // leadingNumber reads an optional minus sign and the digits at the start, and stops at the
    // first other character. Text that does not start with a number, including empty text, gives
    // 0.
    EXPECT_EQ(leadingNumber(QStringLiteral("-2")), -2);
    EXPECT_EQ(leadingNumber(QString()), 0);
    EXPECT_EQ(leadingNumber(QStringLiteral("3")), 3);
    EXPECT_EQ(leadingNumber(QStringLiteral("12x")), 12);
    EXPECT_EQ(leadingNumber(QStringLiteral("x12")), 0);
    // domainField keeps the text between the first '@' and the next '@' or the end, with its
    // letter case. An address without '@' gives an empty domain.
    EXPECT_EQ(domainField(QStringLiteral("me@Example.ORG")), QStringLiteral("Example.ORG"));
    EXPECT_EQ(domainField(QStringLiteral("a@b@c")), QStringLiteral("b"));
    EXPECT_EQ(domainField(QStringLiteral("nobody")), QString());
    // Column 0 sorts by result code. Column 2 sorts by domain only when the domain key is asked
    // for. Every other case sorts by text, even with the domain flag set on column 5.
    EXPECT_EQ(sortRuleFor(0, false), SortRule::ResultCode);
    EXPECT_EQ(sortRuleFor(2, true), SortRule::Domain);
    EXPECT_EQ(sortRuleFor(2, false), SortRule::Text);
    EXPECT_EQ(sortRuleFor(5, true), SortRule::Text);
}

TEST(ListDisplayTest, SortingByEachColumn)
{
    // Seven rows cover every result code plus one untested row with an empty code. Two rows share
    // code 2 and differ in address case, which shows both stability and case-insensitive
    // comparison.
    const auto owned = listOf({
        {"valid@d.test", "Found", "Valid", "2"},
        {"bad@a.test", "Found", "Bad", "-2"},
        {"unable@c.test", "Not found", "Unable to test", "3"},
        {"looksbad@b.test", "Found", "Looks Bad", "-1"},
        {"untested@e.test", "", "", ""},
        {"looksvalid@a.test", "Found", "Looks valid", "1"},
        {"Valid2@f.test", "Found", "Valid", "2"},
    });
    // The untested row's empty code reads as 0 through leadingNumber, which places it between -1
    // and 1 in the code order.
    const QueueListModel &list = *owned;
    // Column 0: bad, looks bad, not tested, looks valid, valid, unable to
    // test; equal codes keep their order.
    EXPECT_EQ(addressesInOrder(list, sortedOrder(list, 0, false, false)),
              QStringList({"bad@a.test", "looksbad@b.test", "untested@e.test", "looksvalid@a.test", "valid@d.test",
                           "Valid2@f.test", "unable@c.test"}));
    // Descending reverses the code order, yet the two code-2 rows still keep their list order
    // (valid@d before Valid2@f). A descending sort is therefore not the ascending result read
    // backwards.
    EXPECT_EQ(addressesInOrder(list, sortedOrder(list, 0, false, true)),
              QStringList({"unable@c.test", "valid@d.test", "Valid2@f.test", "looksvalid@a.test", "untested@e.test",
                           "looksbad@b.test", "bad@a.test"}));
    // Column 2: the whole address, letter case ignored.
    EXPECT_EQ(addressesInOrder(list, sortedOrder(list, 2, false, false)),
              QStringList({"bad@a.test", "looksbad@b.test", "looksvalid@a.test", "unable@c.test", "untested@e.test",
                           "Valid2@f.test", "valid@d.test"}));
    // Column 2 with the domain key: the domain only; one domain keeps its order.
    EXPECT_EQ(addressesInOrder(list, sortedOrder(list, 2, true, false)),
              QStringList({"bad@a.test", "looksvalid@a.test", "looksbad@b.test", "unable@c.test", "valid@d.test",
                           "untested@e.test", "Valid2@f.test"}));
    // Columns 4 and 5 by their texts.
    EXPECT_EQ(addressesInOrder(list, sortedOrder(list, 4, false, false)).first(), QStringLiteral("untested@e.test"));
    // Column 4 is the lookup outcome. The empty text sorts first, and "Not found" sorts after
    // every "Found".
    EXPECT_EQ(addressesInOrder(list, sortedOrder(list, 4, false, false)).last(), QStringLiteral("unable@c.test"));
    // Column 5 is the progress text. The empty text comes first, and the two "Valid" rows keep
    // their list order.
    EXPECT_EQ(addressesInOrder(list, sortedOrder(list, 5, false, false)),
              QStringList({"untested@e.test", "bad@a.test", "looksbad@b.test", "looksvalid@a.test", "unable@c.test",
                           "valid@d.test", "Valid2@f.test"}));
}

// The sort keys order the rows as the pairwise comparison does.
TEST(ListDisplayTest, KeysAgreeWithThePairwiseComparison)
{
    // A fixed seed makes any failure repeat. Drawing 300 addresses from 40 users and 9 domains
    // forces many equal keys, so ties and stability are exercised for every rule.
    std::mt19937 random(7);
    std::vector<Row> rows;
    const char *codes[] = {"", "2", "1", "-1", "-2", "3"};
    for (int i = 0; i < 300; ++i) {
        const QString address = QStringLiteral("U%1@D%2.test").arg(random() % 40).arg(random() % 9);
        rows.push_back({address, QString(), QString(), QString::fromLatin1(codes[random() % 6])});
    }
    const auto owned = listOf(rows);
    const QueueListModel &list = *owned;
    // Each rule is tried both ways: code order, whole address, and domain only.
    for (const auto &[column, domainKey] : std::vector<std::pair<int, bool>>{{0, false}, {2, false}, {2, true}}) {
        for (const bool descending : {false, true}) {
            const std::vector<qint64> order = sortedOrder(list, column, domainKey, descending);
            for (size_t i = 1; i < order.size(); ++i) {
                // compareEntries is the pairwise rule the sort keys must agree with. Checking each
                // neighbouring pair is enough to show that the whole order is sorted.
                int c = compareEntries(list.entry(order[i - 1]), list.entry(order[i]), column, domainKey);
                // Negating the comparison for a descending order lets the same "not greater" check
                // serve both directions.
                if (descending)
                    c = -c;
                ASSERT_LE(c, 0) << column << domainKey << descending << i;
                // Stable: equal rows keep their order.
                if (c == 0)
                    ASSERT_LT(order[i - 1], order[i]);
            }
        }
    }
}

// Each copied row is cells 2 to 5 joined by tabs: the address, the type ("--" from listOf), the
// lookup outcome and the progress text. Rows are joined by the separator given, and empty cells
// still leave their tabs.
TEST(ListDisplayTest, CopyGivesCellsTwoToFiveOfEachRow)
{
    const auto owned = listOf({
        {"a@a.test", "Found", "Valid", "2"},
        {"b@b.test", "", "", ""},
        {"c@c.test", "Not found", "Unable to test", "3"},
    });
    const QueueListModel &list = *owned;
    EXPECT_EQ(copiedRows(list, {0, 1, 2}, QStringLiteral("\n")),
              QStringLiteral("a@a.test\t--\tFound\tValid\nb@b.test\t--\t\t\nc@c.test\t--\tNot found\tUnable to test"));
    EXPECT_EQ(copiedRows(list, {1}, QStringLiteral("\n")), QStringLiteral("b@b.test\t--\t\t"));
    // An empty selection copies empty text.
    EXPECT_EQ(copiedRows(list, {}, QStringLiteral("\n")), QString());
    // Two rows joined by "\r\n" hold that separator exactly once, so no separator trails the last
    // row.
    EXPECT_EQ(copiedRows(list, {0, 2}, QStringLiteral("\r\n")).count(QStringLiteral("\r\n")), 1);
}

TEST(ListDisplayTest, ResultCountsOfTheList)
{
    const auto owned = listOf({
        {"a@x.test", "Found", "Valid", "2"},
        {"b@x.test", "Found", "Looks valid", "1"},
        {"c@x.test", "Found", "Bad", "-2"},
        {"d@x.test", "Found", "Looks Bad", "-1"},
        {"e@x.test", "Not found", "Unable to test", "3"},
        {"f@x.test", "Cancelled", "Cancelled", "3"},
        {"g@x.test", "", "", ""},
        // The same address again (letter case ignored) counts once.
        {"A@x.test", "Found", "Valid", "2"},
    });
    const QueueListModel &list = *owned;
    // Codes 2 and 1 count as good, -1 and -2 as bad, and 3 as unable unless the progress text is
    // "Cancelled". Rows a to e plus the repeated A@x make 6 verified. The repeat is not counted as
    // good a second time, so good is 2 (a and b).
    ResultCounts expected;
    expected.good = 2;
    expected.bad = 2;
    expected.unable = 1;
    expected.verified = 6;
    EXPECT_EQ(countResults(list), expected);
    // An empty model gives all-zero counts.
    EXPECT_EQ(countResults(QueueListModel()), ResultCounts());
}

namespace {

// A list of n rows with every kind of result, an address again in other
// letters every seventh row, and rows a stopped run marked cancelled.
std::unique_ptr<QueueListModel> mixedList(int n)
{
    std::vector<Row> rows;
    for (int i = 0; i < n; ++i) {
        const QString address =
            i % 7 == 6 ? QStringLiteral("U%1@X.TEST").arg(i - 3) : QStringLiteral("u%1@x.test").arg(i);
        // The kind of result cycles with i % 6. Row 3 is cancelled and row 4 untested, so both
        // appear throughout the list.
        switch (i % 6) {
        case 0: rows.push_back({address, "Found", "Valid", "2"}); break;
        case 1: rows.push_back({address, "Found", "Looks Bad", "-1"}); break;
        case 2: rows.push_back({address, "Not found", "Unable to test", "3"}); break;
        case 3: rows.push_back({address, "Cancelled", "Cancelled", "3"}); break;
        case 4: rows.push_back({address, "", "", ""}); break;
        default: rows.push_back({address, "Found", "Looks valid", "1"}); break;
        }
    }
    return listOf(rows);
}

} // namespace

TEST(ListDisplayTest, ACountInSharesCountsWhatAWholeCountDoes)
{
    // 500 rows is enough for many shares at every limit tried below.
    constexpr int kRows = 500;
    const auto owned = mixedList(kRows);
    const QueueListModel &list = *owned;
    const ResultCounts whole = countResults(list);
    ASSERT_GT(whole.verified, 0);
    // Against a plain count with a set of folded addresses.
    ResultCounts plain;
    QSet<QString> seen;
    for (qint64 row = 0; row < list.count(); ++row) {
        const QString code = list.cell(row, EntryCell::kResultCode);
        qint64 *kind = nullptr;
        // These are the same rules as in ResultCountsOfTheList, written out by hand. A row without
        // one of these codes, or a cancelled row, is skipped entirely.
        if (code == u"2" || code == u"1")
            kind = &plain.good;
        else if (code == u"-1" || code == u"-2")
            kind = &plain.bad;
        else if (code == u"3" && list.cell(row, EntryCell::kProgress) != u"Cancelled")
            kind = &plain.unable;
        if (!kind)
            continue;
        // verified counts every classified row, repeats included. Only the good, bad or unable
        // figure waits for an address not yet seen after case folding.
        ++plain.verified;
        if (!seen.contains(list.cell(row, EntryCell::kAddress).toCaseFolded())) {
            seen.insert(list.cell(row, EntryCell::kAddress).toCaseFolded());
            ++*kind;
        }
    }
    EXPECT_EQ(whole, plain);

    // A limit of 0 counts the whole list in one share. The other limits cover one row, an odd
    // share, a larger share and one row short of the whole list, as well as exactly the whole
    // list.
    for (const qint64 limit : {qint64(1), qint64(7), qint64(64), qint64(kRows - 1), qint64(kRows), qint64(0)}) {
        ResultCountInShares count;
        int shares = 0;
        bool done = false;
        while (!done) {
            // Guards the loop: no limit may need more than one share per row plus one.
            ASSERT_LE(++shares, kRows + 1) << limit;
            // countSome returns true once the last row is counted. Until then, each call counts
            // exactly limit rows, as the next check shows.
            done = count.countSome(list, 0, 0, limit);
            if (!done)
                EXPECT_EQ(count.counted(), shares * limit) << limit;
        }
        // The share count is the ceiling of rows over the limit. For example, limit 7 needs (500 +
        // 6) / 7 = 72 shares, 64 needs 8, and 499 needs 2.
        EXPECT_EQ(shares, limit == 0 ? 1 : (kRows + limit - 1) / limit) << limit;
        EXPECT_EQ(count.counts(), whole) << limit;
        // Counted: a later call counts nothing again.
        EXPECT_TRUE(count.countSome(list, 0, 0, limit));
        EXPECT_EQ(count.counts(), whole) << limit;
    }

    // At least leastRows rows a share, whatever the limit.
    ResultCountInShares count;
    EXPECT_FALSE(count.countSome(list, 100, 0, 7));
    EXPECT_EQ(count.counted(), 100);
    // With at least one row a share, the limit of 7 governs again, so 100 + 7 = 107 rows are
    // counted.
    EXPECT_FALSE(count.countSome(list, 1, 0, 7));
    EXPECT_EQ(count.counted(), 107);
}

TEST(ListDisplayTest, ACountInSharesStartsAgainWhenTheRowsChange)
{
    constexpr int kRows = 300;
    auto owned = mixedList(kRows);
    QueueListModel &list = *owned;
    ResultCountInShares count;
    // Two shares of 50 count rows 0 to 99 before the list changes.
    EXPECT_FALSE(count.countSome(list, 0, 0, 50));
    EXPECT_FALSE(count.countSome(list, 0, 0, 50));
    // Row 0 was counted as valid; it is bad now, and one row more counts.
    ASSERT_EQ(list.cell(0, EntryCell::kResultCode), QStringLiteral("2"));
    const ResultCounts before = countResults(list);
    // Row 4 is an untested row (4 % 6 == 4), so giving it code 2 adds one row to the count. Row 0
    // moves from good to bad.
    list.setCell(0, EntryCell::kResultCode, QStringLiteral("-2"));
    list.setCell(4, EntryCell::kResultCode, QStringLiteral("2"));
    const ResultCounts after = countResults(list);
    ASSERT_NE(before, after);
    EXPECT_FALSE(count.countSome(list, 0, 0, 50));
    EXPECT_EQ(count.counted(), 50); // from the first row again
    // The loop body is empty because countSome does the work; it runs until the count reports
    // done.
    while (!count.countSome(list, 0, 0, 50)) {
    }
    EXPECT_EQ(count.counts(), after);

    // Rows added after the count: counted again with them.
    std::vector<QueueEntry> more;
    more.push_back(QueueEntry::makeNew(QString(), QStringLiteral("late@x.test"), QStringLiteral("--"),
                                       domainField(QStringLiteral("late@x.test"))));
    // The appended row becomes row kRows (300). Its code -1 makes it bad, and its address appears
    // nowhere else in the list.
    list.appendEntries(std::move(more));
    list.setCell(kRows, EntryCell::kResultCode, QStringLiteral("-1"));
    // A limit of 0 finishes in one call and restarts so as to take in the added row.
    EXPECT_TRUE(count.countSome(list, 0, 0, 0));
    EXPECT_EQ(count.counts(), countResults(list));
    EXPECT_EQ(count.counts().bad, after.bad + 1);
}

// A long list's set of counted addresses is let go on another thread, at
// the end of the count and when a change starts it again: the figures are
// those of a whole count (the sanitizers' runs check the freeing).
TEST(ListDisplayTest, ALongListsCountInSharesLetsGoOfItsSet)
{
    // 12000 rows with shares of 9000 make the count span two shares. The change below therefore
    // falls between them.
    constexpr int kRows = 12000;
    auto owned = mixedList(kRows);
    QueueListModel &list = *owned;
    ResultCountInShares count;
    EXPECT_FALSE(count.countSome(list, 0, 0, 9000));
    // Row 1 was "Looks Bad" (-1), so code 2 moves it from bad to good. The count must start again
    // from row 0.
    list.setCell(1, EntryCell::kResultCode, QStringLiteral("2"));
    EXPECT_FALSE(count.countSome(list, 0, 0, 9000));
    // The restarted count has done one share of 9000 rows, not 9000 on top of the earlier share.
    EXPECT_EQ(count.counted(), 9000);
    EXPECT_TRUE(count.countSome(list, 0, 0, 9000));
    EXPECT_EQ(count.counts(), countResults(list));
    // Row 1's address is not repeated, since only rows with i % 7 == 6 repeat and they name row i
    // - 3. A fresh list's good figure plus one is therefore exact.
    EXPECT_EQ(count.counts().good, countResults(*mixedList(kRows)).good + 1);
}

TEST(ListDisplayTest, CounterTextsInEachState)
{
    const QString idle = QStringLiteral("Idle...");
    const QString done = QStringLiteral("Done");
    const struct {
        const char *what;
        CounterInputs in;
        const char *tested;
        QString current;
        qint64 percent;
        qint64 verified;
    } cases[] = {
        {"empty list", {false, false, false, 0, 0, 0, 0, 0, 0, 0}, "Idle...", idle, 0, 0},
        {"running", {false, false, true, 3, 1500, 4, 1, 2, 1, 0}, "3/1,500", QStringLiteral("4"), 0, 3},
        // The end of a run, also of a stopped one, shows the rows tested
        // of all the rows, and so does the list afterwards.
        {"finished", {false, true, false, 3, 4, 4, 0, 3, 0, 0}, "3/4", done, 75, 3},
        {"finished, every row", {false, true, false, 4, 4, 4, 0, 3, 1, 0}, "4/4", done, 100, 4},
        {"stopped before a result", {false, true, false, 0, 273, 4, 0, 0, 0, 0}, "0/273", done, 0, 0},
        {"finished while running", {false, true, true, 3, 4, 2, 0, 3, 0, 0}, "3/4", QStringLiteral("2"), 75, 3},
        {"idle with results", {false, false, false, 68, 273, 0, 0, 60, 8, 0}, "68/273", done, 24, 68},
        {"rows removed", {false, false, false, 9, 4, 0, 0, 4, 5, 0}, "4/4", done, 100, 4},
        {"single running", {true, false, true, 0, 4, 1, 0, 0, 0, 0}, "0/1", QStringLiteral("1"), 0, 0},
        {"single finished", {true, true, false, 1, 4, 1, 0, 1, 0, 0}, "1/1", done, 100, 1},
        {"single idle", {true, false, false, 0, 4, 0, 0, 0, 0, 0}, "Idle...", idle, 0, 0},
    };
    // Worked figures from the cases: 3 of 4 gives 75 percent, and 68 of 273 gives 24, so the
    // percentage is rounded down from 24.9. With 9 tested of 4 rows the text still reads 4/4 and
    // 100.
    for (const auto &c : cases) {
        const CounterTexts texts = counterTexts(c.in);
        // The expected texts are written with commas, and the commas are swapped for the locale's
        // separator before comparing.
        EXPECT_EQ(texts.tested, QString::fromUtf8(c.tested).replace(u',', QLocale().groupSeparator())) << c.what;
        EXPECT_EQ(texts.current, c.current) << c.what;
        EXPECT_EQ(texts.percent, c.percent) << c.what;
        EXPECT_EQ(texts.verified, c.verified) << c.what;
        // Retries are shown as the plain number given.
        EXPECT_EQ(texts.retries, QString::number(c.in.retries)) << c.what;
    }
    // Ratios are shares of the verified rows, never above 100 %, 0 with none.
    CounterInputs in;
    in.rows = 4;
    in.verified = 4;
    in.good = 3;
    in.bad = 1;
    CounterTexts texts = counterTexts(in);
    EXPECT_EQ(texts.counts[0], QStringLiteral("3"));
    // 3 good of 4 verified is 75 percent and 1 bad is 25 percent, each with two decimals.
    EXPECT_EQ(texts.ratios[0], QStringLiteral("75.00%"));
    EXPECT_EQ(texts.ratios[1], QStringLiteral("25.00%"));
    EXPECT_EQ(texts.ratios[2], QStringLiteral("0.00%"));
    // The three shares, unrounded, sum to 100 when every verified row is good, bad or unable.
    EXPECT_DOUBLE_EQ(texts.shares[0] + texts.shares[1] + texts.shares[2], 100.0);
    in.verified = 0;
    texts = counterTexts(in);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(texts.ratios[i], QStringLiteral("0.00%"));
        EXPECT_EQ(texts.shares[i], 0.0);
    }
    in.verified = 2; // more counted than verified: capped
    in.good = 3;
    // Three good of 2 verified would be 150 percent; the ratio is capped at 100.00%.
    EXPECT_EQ(counterTexts(in).ratios[0], QStringLiteral("100.00%"));
}

TEST(ListDisplayTest, ItemCount)
{
    // A non-zero selection reads "x of n selected", and otherwise the text is "n items". Both
    // figures are grouped with the locale's separator.
    const QString sep = QLocale().groupSeparator();
    EXPECT_EQ(itemCountText(1500, 3), QStringLiteral("3 of 1") + sep + "500 selected");
    EXPECT_EQ(itemCountText(1500, 0), QStringLiteral("1") + sep + "500 items");
    EXPECT_EQ(itemCountText(0, 0), QStringLiteral("0 items"));
}

TEST(ListDisplayTest, TypedAddressIsCutAtItsFirstLineBreak)
{
    const struct {
        const char *text;
        const char *cut;
    } cases[] = {
        {"a@b.test", "a@b.test"},
        {"a@b.test\tmore", "a@b.test"},
        {"a@b.test\r\nsecond@line", "a@b.test"},
        {"a@b.test\nsecond", "a@b.test"},
        {"\nstarts with a break", ""},
        {"x\ty\rz", "x"},
    };
    // The cut comes at the first tab, carriage return or line feed, whichever comes first. A text
    // that starts with a break cuts to empty.
    for (const auto &c : cases)
        EXPECT_EQ(cutAtLineBreak(QString::fromUtf8(c.text)), QString::fromUtf8(c.cut)) << c.text;
}
