// The order of a sort by column, computed from keys taken out of the list:
// the same order as a stable sort that compares the case-folded texts with
// QString's operator< (or the result codes as numbers), for texts that tie
// over many characters, texts beyond ASCII, surrogate pairs, U+0000, empty
// texts, many rows sharing few texts and many distinct ones.

#include "model/list_display.h"
#include "model/queue_model.h"
#include "model/row_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <numeric>
#include <random>

using listdisplay::SortRule;

namespace {

// The list, one row per text, the text written into the cell that the rule
// reads (cell 15 for result codes, the address for the domain rule).
std::unique_ptr<QueueListModel> listOf(const QStringList &texts, int cell)
{
    auto list = std::make_unique<QueueListModel>();
    std::vector<QueueEntry> entries;
    for (const QString &text : texts) {
        QueueEntry entry;
        entry.setCell(cell, text);
        entries.push_back(std::move(entry));
    }
    list->appendEntries(std::move(entries));
    return list;
}

// What the order must be: a stable sort comparing the keys pair by pair.
std::vector<qint64> expectedOrder(const QStringList &texts, SortRule rule, bool descending)
{
    std::vector<qint64> rows(size_t(texts.size()));
    std::iota(rows.begin(), rows.end(), qint64(0));
    const auto sortBy = [&](const auto &keys) {
        std::stable_sort(rows.begin(), rows.end(), [&](qint64 a, qint64 b) {
            return descending ? keys[size_t(b)] < keys[size_t(a)] : keys[size_t(a)] < keys[size_t(b)];
        });
    };
    if (rule == SortRule::ResultCode) {
        std::vector<qint64> keys;
        for (const QString &text : texts)
            keys.push_back(listdisplay::leadingNumber(text));
        sortBy(keys);
    } else {
        std::vector<QString> keys;
        for (const QString &text : texts)
            keys.push_back((rule == SortRule::Domain ? listdisplay::domainField(text) : text).toCaseFolded());
        sortBy(keys);
    }
    return rows;
}

struct Case {
    SortRule rule;
    int column;
    int cell;
    bool domainKey;
};

const Case kCases[] = {
    {SortRule::Text, 5, 5, false},
    {SortRule::Domain, 2, 2, true},
    {SortRule::ResultCode, 0, 15, false},
};

void checkOrder(const QStringList &texts, const Case &c, const char *what)
{
    const auto owned = listOf(texts, c.cell);
    const QueueListModel &list = *owned;
    for (const bool descending : {false, true}) {
        const roworder::Order order =
            roworder::stableOrder(roworder::keysOf(list, c.column, c.domainKey), descending);
        const std::vector<qint64> expected = expectedOrder(texts, c.rule, descending);
        ASSERT_EQ(std::vector<qint64>(order.rowAt.begin(), order.rowAt.end()), expected)
            << what << " rule " << int(c.rule) << (descending ? " descending" : " ascending");
        for (size_t i = 0; i < order.rowAt.size(); ++i)
            ASSERT_EQ(order.placeOf[order.rowAt[i]], i);
    }
}

// Characters that order differently once folded, or by code unit rather
// than by code point: letters of both cases, accented and other scripts'
// letters, a surrogate pair, private use, the highest code unit, U+0000.
const char16_t kAlphabet[] = {u'a',   u'B',   u'b',   u'A',   u'@',   u'.',   0,      0xE9,   0xC9,   0x130,
                              0x3A3,  0x3C2,  0x3C3,  0xD83D, 0xDE00, 0xE000, 0xFFFF, 0x212A, u'k',   u'K',
                              0xDF,   0x1E9E, u'z',   u'Z',   u'0',   u'9',   u'-',   0x17F,  u's',   u'S'};

QString randomText(std::mt19937 &random, int longest)
{
    QString text;
    const int length = int(random() % unsigned(longest + 1));
    for (int i = 0; i < length; ++i)
        text += QChar(kAlphabet[random() % std::size(kAlphabet)]);
    return text;
}

} // namespace

TEST(RowOrderTest, TextsInEveryCaseAndScriptSortAsTheirFoldedForms)
{
    std::mt19937 random(11);
    for (int round = 0; round < 120; ++round) {
        QStringList texts;
        const int rows = int(random() % 400);
        for (int i = 0; i < rows; ++i)
            texts << randomText(random, round % 2 ? 6 : 30);
        for (const Case &c : kCases)
            checkOrder(texts, c, "random texts");
    }
}

TEST(RowOrderTest, TextsOfNarrowCharactersAndOneWideOneAmongThem)
{
    // Texts whose characters all fit in a byte once folded are read more of
    // them at a time: the order must not change, also where a text folds to
    // a wider character (U+00B5 folds to U+03BC) or where the only wide text
    // comes after the rows that were looked at first.
    const char16_t narrow[] = {u'a', u'B', u'b', u'A', u'@', u'.', 0, 0xE9, 0xC9, 0xDF, 0xFF, 0x80, u'z', u'0', u'9'};
    std::mt19937 random(23);
    for (int round = 0; round < 60; ++round) {
        QStringList texts;
        const int rows = int(random() % 400);
        for (int i = 0; i < rows; ++i) {
            QString text;
            const int length = int(random() % unsigned(round % 2 ? 8 : 60));
            for (int c = 0; c < length; ++c)
                text += QChar(narrow[random() % std::size(narrow)]);
            if (round % 3 == 0 && i == rows / 2)
                text.insert(int(random() % unsigned(text.size() + 1)), QChar(0xB5));
            texts << text;
        }
        for (const Case &c : kCases)
            checkOrder(texts, c, "narrow texts");
    }
    QStringList addresses;
    for (int i = 0; i < 70000; ++i)
        addresses << QStringLiteral("first.last%1@domain%2.example").arg((i * 7919) % 70000).arg(i % 97);
    checkOrder(addresses, kCases[0], "narrow addresses");
    addresses[69000] = QStringLiteral("first.last1\u00b5@domain.example");
    addresses[69001] = QStringLiteral("first.last1\u0100@domain.example");
    checkOrder(addresses, kCases[0], "a wide address late");
}

TEST(RowOrderTest, TextsThatTieOverManyCharacters)
{
    // Common beginnings longer than one and two windows of characters,
    // texts that begin others, equal texts in other cases.
    const QString stem = QStringLiteral("recipient.mailbox.department.example.organisation.test");
    QStringList texts;
    for (int cut : {0, 1, 11, 12, 13, 23, 24, 25, 36, 47, 48, 49, 54}) {
        for (const QString &end : {QString(), QStringLiteral("a"), QStringLiteral("B"), QString(QChar(0)),
                                   QStringLiteral("@x.test"), QStringLiteral("@X.TEST"), QStringLiteral("\u00e9")}) {
            texts << stem.left(cut) + end << (stem.left(cut) + end).toUpper();
        }
    }
    std::mt19937 random(3);
    std::shuffle(texts.begin(), texts.end(), random);
    for (const Case &c : kCases)
        checkOrder(texts, c, "tied texts");
    // Addresses whose domains tie over many characters.
    QStringList addresses;
    for (const QString &text : texts)
        addresses << QStringLiteral("user@") + text;
    checkOrder(addresses, kCases[1], "tied domains");
}

TEST(RowOrderTest, ManyRowsSharingFewTexts)
{
    // Enough rows for each distinct text to be sorted once: results, types,
    // domains repeated in any order, some as one shared string, some as
    // strings of their own, in several letter cases.
    const QStringList words = {QStringLiteral("Valid"),         QStringLiteral("Bad"),
                               QStringLiteral("looks valid"),   QStringLiteral("Looks Valid"),
                               QStringLiteral("Unable to test"), QString(),
                               QStringLiteral("Timed out"),     QStringLiteral("\u00c9chec"),
                               QStringLiteral("\u00e9chec"),    QStringLiteral("Address is Valid (rule)")};
    std::mt19937 random(5);
    QStringList texts;
    for (int i = 0; i < 20000; ++i) {
        const QString &word = words[int(random() % words.size())];
        texts << (i % 2 ? word : QString(word.constData(), word.size()));
    }
    for (const Case &c : kCases)
        checkOrder(texts, c, "shared words");

    QStringList addresses;
    for (int i = 0; i < 20000; ++i)
        addresses << QStringLiteral("u%1@Domain%2.example").arg(i).arg(random() % 300);
    checkOrder(addresses, kCases[0], "distinct addresses");
    checkOrder(addresses, kCases[1], "their domains");
}

TEST(RowOrderTest, ResultCodesAndOtherNumbers)
{
    std::mt19937 random(9);
    const QStringList codes = {QStringLiteral("2"), QStringLiteral("-2"), QStringLiteral("1"), QStringLiteral("-1"),
                               QStringLiteral("3"), QString(),           QStringLiteral("x"), QStringLiteral("2 ")};
    QStringList few;
    QStringList wide;
    for (int i = 0; i < 5000; ++i) {
        few << codes[int(random() % codes.size())];
        wide << QString::number(qint64(random()) * (random() % 2 ? 1 : -1) * 1000003);
    }
    wide << QStringLiteral("9223372036854775807") << QStringLiteral("-9223372036854775807");
    checkOrder(few, kCases[2], "result codes");
    checkOrder(wide, kCases[2], "wide numbers");
}

TEST(RowOrderTest, RowsWithoutTextsAndEmptyLists)
{
    QueueListModel list;
    EXPECT_TRUE(roworder::stableOrder(roworder::keysOf(list, 2, false), false).isEmpty());
    // Entries that never had a text (no block of cells) read as empty.
    list.appendEntries({QueueEntry(), QueueEntry::makeNew(QString(), QStringLiteral("b@x"), QString(), QString()),
                        QueueEntry(), QueueEntry::makeNew(QString(), QStringLiteral("a@x"), QString(), QString())});
    const roworder::Order order = roworder::stableOrder(roworder::keysOf(list, 2, false), false);
    EXPECT_EQ(std::vector<quint32>(order.rowAt.begin(), order.rowAt.end()), std::vector<quint32>({0, 2, 3, 1}));
}

TEST(RowOrderTest, ManyRowsSortInPartsAsOneWhole)
{
    // Enough distinct texts to be sorted in parts on several threads and
    // merged: every part boundary must vanish in the order.
    std::mt19937 random(17);
    QStringList texts;
    for (int i = 0; i < 250000; ++i) {
        texts << QStringLiteral("%1.%2@host%3.test")
                     .arg(QChar(u'a' + int(random() % 26)))
                     .arg(random() % 100000)
                     .arg(random() % 50);
    }
    checkOrder(texts, kCases[0], "many addresses");
}

TEST(RowOrderTest, ACancelledSortGivesNoOrder)
{
    QStringList texts;
    for (int i = 0; i < 1000; ++i)
        texts << QStringLiteral("t%1").arg(i * 7 % 1000);
    const auto owned = listOf(texts, 5);
    const QueueListModel &list = *owned;
    const std::atomic<bool> cancelled{true};
    EXPECT_TRUE(roworder::stableOrder(roworder::keysOf(list, 5, false), false, &cancelled).isEmpty());
}
