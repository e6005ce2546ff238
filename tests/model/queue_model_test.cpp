// The model of the address list: rows and cells as a view sees them, the
// headings, the signals of each change, removal and sorting.

#include "app/core/failures.h"
#include "model/entry_mirror.h"
#include "model/queue_model.h"

#include <QItemSelectionModel>
#include <QLocale>
#include <QPersistentModelIndex>

#include <gtest/gtest.h>

namespace {

QueueEntry entryFor(const QString &address)
{
    const QString domain = address.section(u'@', 1);
    return QueueEntry::makeNew(QString::fromLatin1(address.toUtf8().toBase64()), address, QStringLiteral("--"),
                               domain);
}

std::vector<QueueEntry> entriesFor(const QStringList &addresses)
{
    std::vector<QueueEntry> entries;
    for (const QString &address : addresses)
        entries.push_back(entryFor(address));
    return entries;
}

QStringList addressesOf(const QueueListModel &model)
{
    QStringList addresses;
    for (qint64 row = 0; row < model.count(); ++row)
        addresses << model.cell(row, EntryCell::kAddress);
    return addresses;
}

// Records the model's change signals as short texts.
struct SignalLog {
    explicit SignalLog(QueueListModel &model)
    {
        QObject::connect(&model, &QAbstractItemModel::rowsInserted, [this](const QModelIndex &, int first, int last) {
            events << QStringLiteral("inserted %1-%2").arg(first).arg(last);
        });
        QObject::connect(&model, &QAbstractItemModel::rowsRemoved, [this](const QModelIndex &, int first, int last) {
            events << QStringLiteral("removed %1-%2").arg(first).arg(last);
        });
        QObject::connect(&model, &QAbstractItemModel::dataChanged,
                         [this](const QModelIndex &from, const QModelIndex &to, const QList<int> &) {
                             events << QStringLiteral("changed %1,%2-%3,%4")
                                           .arg(from.row())
                                           .arg(from.column())
                                           .arg(to.row())
                                           .arg(to.column());
                         });
        QObject::connect(&model, &QAbstractItemModel::modelReset, [this] { events << QStringLiteral("reset"); });
        QObject::connect(&model, &QAbstractItemModel::layoutChanged, [this] { events << QStringLiteral("layout"); });
    }
    QStringList events;
};

const QStringList kThree = {QStringLiteral("a@one.com"), QStringLiteral("b@two.com"), QStringLiteral("c@three.com")};

} // namespace

TEST(QueueListModelTest, TwentyColumnsAndOneRowPerEntry)
{
    QueueListModel model;
    model.appendEntries(entriesFor(kThree));
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.columnCount(), 20);
    EXPECT_EQ(model.rowCount(model.index(0, 0)), 0);
    EXPECT_EQ(model.data(model.index(1, EntryCell::kAddress)).toString(), QStringLiteral("b@two.com"));
    EXPECT_EQ(model.data(model.index(1, EntryCell::kDomain)).toString(), QStringLiteral("two.com"));
    EXPECT_EQ(model.data(model.index(1, EntryCell::kType)).toString(), QStringLiteral("--"));
    EXPECT_EQ(model.data(model.index(1, EntryCell::kSourceRecord)).toString(),
              QString::fromLatin1(QByteArray("b@two.com").toBase64()));
    EXPECT_FALSE(model.index(0, 20).isValid());
}

TEST(QueueListModelTest, ColumnZeroShowsThePicture)
{
    QueueListModel model;
    model.appendEntries(entriesFor(kThree));
    EXPECT_TRUE(model.data(model.index(2, 0)).toString().isEmpty());
    EXPECT_EQ(model.data(model.index(2, 0), QueueListModel::PictureRole).toInt(),
              int(EntryPicture::Icon_Recipient_Generic));

    model.setPicture(2, EntryPicture::Icon_KO_Thick);
    EXPECT_EQ(model.picture(2), EntryPicture::Icon_KO_Thick);
}

TEST(QueueListModelTest, GroupedNumbers)
{
    QLocale::setDefault(QLocale::c());
    const std::pair<qint64, const char *> cases[] = {
        {1, "1"}, {999, "999"}, {1000, "1,000"}, {123456, "123,456"}, {1000000, "1,000,000"}, {-4321, "-4,321"},
    };
    for (const auto &[number, text] : cases)
        EXPECT_EQ(QueueListModel::groupedNumber(number), QString::fromLatin1(text)) << number;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(QueueListModel::groupedNumber(1234567), QStringLiteral("1.234.567"));
    QLocale::setDefault(QLocale::c());
}

TEST(QueueListModelTest, HeadingsAndAlignment)
{
    QueueListModel model;
    EXPECT_TRUE(model.headerData(0, Qt::Horizontal).toString().isEmpty());
    model.setHeadings(QueueListModel::standardHeadings());
    const QStringList expected = {QStringLiteral("Status | #"), QStringLiteral("Original Data"),
                                  QStringLiteral("E-mail Address"), QStringLiteral("Type"),
                                  QStringLiteral("Server"), QStringLiteral("Result")};
    for (int column = 0; column < expected.size(); ++column)
        EXPECT_EQ(model.headerData(column, Qt::Horizontal).toString(), expected[column]);
    EXPECT_TRUE(model.headerData(6, Qt::Horizontal).toString().isEmpty());

    model.appendEntry(entryFor(QStringLiteral("a@b.c")));
    const auto alignment = [&](int column) {
        return Qt::Alignment(model.data(model.index(0, column), Qt::TextAlignmentRole).toInt()) &
               Qt::AlignHorizontal_Mask;
    };
    EXPECT_EQ(alignment(0), Qt::AlignRight);
    EXPECT_EQ(alignment(2), Qt::AlignLeft);
    EXPECT_EQ(alignment(3), Qt::AlignLeft);
    EXPECT_EQ(alignment(4), Qt::AlignHCenter);
    EXPECT_EQ(alignment(5), Qt::AlignHCenter);
}

TEST(QueueListModelTest, ABatchIsOneInsertionAndACellWriteChangesThatCellOnly)
{
    QueueListModel model;
    SignalLog log(model);
    model.appendEntries(entriesFor(kThree));
    model.insertEntries(1, entriesFor({QStringLiteral("x@y.z"), QStringLiteral("u@v.w")}));
    model.appendEntry(entryFor(QStringLiteral("last@one.com")));
    model.setCell(2, EntryCell::kProgress, QStringLiteral("Connecting..."));
    model.setCell(2, 20, QStringLiteral("hidden")); // no column: no signal
    model.setTag(2, EntryCell::kDetail, QStringLiteral("cmF3"));
    EXPECT_EQ(log.events, QStringList({QStringLiteral("inserted 0-2"), QStringLiteral("inserted 1-2"),
                                       QStringLiteral("inserted 5-5"), QStringLiteral("changed 2,5-2,5"),
                                       QStringLiteral("changed 2,11-2,11")}));
    EXPECT_EQ(addressesOf(model), QStringList({QStringLiteral("a@one.com"), QStringLiteral("x@y.z"),
                                               QStringLiteral("u@v.w"), QStringLiteral("b@two.com"),
                                               QStringLiteral("c@three.com"), QStringLiteral("last@one.com")}));
    EXPECT_EQ(model.cell(2, 20), QStringLiteral("hidden"));
    EXPECT_EQ(model.tag(2, EntryCell::kDetail), QStringLiteral("cmF3"));
    EXPECT_EQ(model.data(model.index(2, EntryCell::kDetail), QueueListModel::CellTagRole).toString(),
              QStringLiteral("cmF3"));
}

// Room made ahead keeps the rows in place while the list fills it: the
// entries are never moved (their block stays where it is), the rows are
// those appended, and a view hears of the additions only.
TEST(QueueListModelTest, RoomMadeAheadKeepsTheRowsInPlace)
{
    QueueListModel model;
    SignalLog log(model);
    model.appendEntries(entriesFor(kThree));
    model.reserveRows(1000);
    EXPECT_GE(model.capacity(), 1000);
    EXPECT_EQ(model.count(), 3);
    const QueueEntry *block = model.entries().data();
    QStringList expected = kThree;
    for (int i = 0; i < 997; ++i) {
        expected << QStringLiteral("n%1@room.com").arg(i);
        model.appendEntry(entryFor(expected.constLast()));
    }
    EXPECT_EQ(model.entries().data(), block);
    EXPECT_EQ(addressesOf(model), expected);
    EXPECT_EQ(log.events.size(), 1 + 997);
    EXPECT_EQ(log.events.constLast(), QStringLiteral("inserted 999-999"));

    // Asking for less than there is room for changes nothing; asking for a
    // little more makes room for half as much again, not just that little.
    const qint64 room = model.capacity();
    model.reserveRows(10);
    EXPECT_EQ(model.capacity(), room);
    model.reserveRows(room + 1);
    EXPECT_GE(model.capacity(), room + room / 2);
    EXPECT_EQ(addressesOf(model), expected);
}

TEST(QueueListModelTest, RowsAndCellsOutsideTheListAreRefused)
{
    QueueListModel model;
    model.appendEntries(entriesFor(kThree));
    EXPECT_THROW(model.setCell(3, 2, QStringLiteral("x")), OutOfBoundsException);
    EXPECT_THROW(model.setCell(-1, 2, QStringLiteral("x")), OutOfBoundsException);
    EXPECT_THROW(model.setCell(0, 21, QStringLiteral("x")), OutOfBoundsException);
    EXPECT_THROW(model.cell(3, 2), OutOfBoundsException);
    EXPECT_THROW(model.insertEntries(4, entriesFor(kThree)), OutOfBoundsException);
    EXPECT_THROW(model.removeEntries(2, 2), OutOfBoundsException);
    EXPECT_TRUE(model.cell(0, 23).isEmpty());
    EXPECT_FALSE(model.removeRows(2, 2));
    EXPECT_EQ(model.count(), 3);
}

TEST(QueueListModelTest, RemovingRowsInAnyOrder)
{
    QueueListModel model;
    QStringList addresses;
    for (int i = 0; i < 10; ++i)
        addresses << QStringLiteral("r%1@d.com").arg(i);
    model.appendEntries(entriesFor(addresses));
    SignalLog log(model);
    model.removeEntriesAt({7, 2, 3, 2, 9});
    EXPECT_EQ(log.events, QStringList({QStringLiteral("removed 9-9"), QStringLiteral("removed 7-7"),
                                       QStringLiteral("removed 2-3")}));
    EXPECT_EQ(addressesOf(model), QStringList({QStringLiteral("r0@d.com"), QStringLiteral("r1@d.com"),
                                               QStringLiteral("r4@d.com"), QStringLiteral("r5@d.com"),
                                               QStringLiteral("r6@d.com"), QStringLiteral("r8@d.com")}));
    EXPECT_THROW(model.removeEntriesAt({1, 6}), OutOfBoundsException);
    EXPECT_EQ(model.count(), 6);
    EXPECT_TRUE(model.removeRows(0, 2));
    EXPECT_EQ(model.cell(0, EntryCell::kAddress), QStringLiteral("r4@d.com"));
}

TEST(QueueListModelTest, ManyScatteredRowsGoInOnePass)
{
    QueueListModel model;
    QStringList addresses;
    for (int i = 0; i < 1000; ++i)
        addresses << QStringLiteral("r%1@d.com").arg(i);
    model.appendEntries(entriesFor(addresses));
    std::vector<qint64> odd;
    for (qint64 row = 1; row < 1000; row += 2)
        odd.push_back(row);
    SignalLog log(model);
    model.removeEntriesAt(odd);
    EXPECT_EQ(log.events, QStringList({QStringLiteral("reset")}));
    ASSERT_EQ(model.count(), 500);
    for (qint64 row = 0; row < 500; ++row)
        ASSERT_EQ(model.cell(row, EntryCell::kAddress), QStringLiteral("r%1@d.com").arg(row * 2));
}

TEST(QueueListModelTest, BulkUpdateAndResetSignalOnceOverTheRowsChanged)
{
    QueueListModel model;
    model.appendEntries(entriesFor({QStringLiteral("a@x.com"), QStringLiteral("b@x.com"), QStringLiteral("c@x.com"),
                                    QStringLiteral("d@x.com")}));
    for (qint64 row = 0; row < 4; ++row) {
        model.setCell(row, EntryCell::kResultCode, row % 2 ? QStringLiteral("2") : QStringLiteral("3"));
        model.setTag(row, EntryCell::kVerifierStatus, QStringLiteral("reply"));
        model.setPicture(row, EntryPicture::IconAlert);
    }
    SignalLog log(model);
    const qint64 reset = model.resetEntries(
        [](const QueueEntry &entry) { return entry.cell(EntryCell::kResultCode) == QStringLiteral("3"); });
    EXPECT_EQ(reset, 2);
    EXPECT_EQ(log.events, QStringList({QStringLiteral("changed 0,0-2,19")}));
    EXPECT_TRUE(model.cell(0, EntryCell::kResultCode).isEmpty());
    EXPECT_TRUE(model.tag(2, EntryCell::kVerifierStatus).isEmpty());
    EXPECT_EQ(model.picture(2), EntryPicture::Icon_Recipient_Generic);
    EXPECT_EQ(model.cell(1, EntryCell::kResultCode), QStringLiteral("2"));
    EXPECT_EQ(model.picture(1), EntryPicture::IconAlert);

    log.events.clear();
    EXPECT_EQ(model.updateEntries([](qint64, QueueEntry &) { return false; }), 0);
    EXPECT_TRUE(log.events.isEmpty());
}

TEST(QueueListModelTest, SortByCellIsStableIgnoresCaseAndCarriesTheSelection)
{
    QueueListModel model;
    model.appendEntries(entriesFor({QStringLiteral("1@b.com"), QStringLiteral("2@A.com"), QStringLiteral("3@c.com"),
                                    QStringLiteral("4@a.com"), QStringLiteral("5@B.com")}));
    model.setPicture(3, EntryPicture::Icon_OK_Thick);
    model.setTag(3, EntryCell::kVerifierStatus, QStringLiteral("250"));
    QItemSelectionModel selection(&model);
    selection.select(model.index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    const QPersistentModelIndex cell(model.index(4, EntryCell::kAddress));
    SignalLog log(model);

    model.sortByCell(EntryCell::kDomain);
    EXPECT_EQ(log.events, QStringList({QStringLiteral("layout")}));
    EXPECT_EQ(addressesOf(model), QStringList({QStringLiteral("2@A.com"), QStringLiteral("4@a.com"),
                                               QStringLiteral("1@b.com"), QStringLiteral("5@B.com"),
                                               QStringLiteral("3@c.com")}));
    EXPECT_EQ(model.picture(1), EntryPicture::Icon_OK_Thick);
    EXPECT_EQ(model.tag(1, EntryCell::kVerifierStatus), QStringLiteral("250"));
    EXPECT_EQ(cell.row(), 3);
    ASSERT_EQ(selection.selectedRows().size(), 1);
    EXPECT_EQ(selection.selectedRows().first().row(), 4);

    model.sort(EntryCell::kDomain, Qt::DescendingOrder);
    EXPECT_EQ(addressesOf(model), QStringList({QStringLiteral("3@c.com"), QStringLiteral("1@b.com"),
                                               QStringLiteral("5@B.com"), QStringLiteral("2@A.com"),
                                               QStringLiteral("4@a.com")}));
}

TEST(QueueListModelTest, SortByPositionReadsTheRowsBeforeTheyMove)
{
    QueueListModel model;
    model.appendEntries(entriesFor({QStringLiteral("b@x.com"), QStringLiteral("c@x.com"), QStringLiteral("a@x.com")}));
    model.sortRowsByPosition([&model](qint64 a, qint64 b) {
        return model.cell(a, EntryCell::kAddress) < model.cell(b, EntryCell::kAddress);
    });
    EXPECT_EQ(addressesOf(model),
              QStringList({QStringLiteral("a@x.com"), QStringLiteral("b@x.com"), QStringLiteral("c@x.com")}));
}

TEST(QueueListModelTest, ClearAndReplace)
{
    QueueListModel model;
    model.appendEntries(entriesFor(kThree));
    SignalLog log(model);
    model.replaceEntries(entriesFor({QStringLiteral("only@one.com")}));
    EXPECT_EQ(addressesOf(model), QStringList({QStringLiteral("only@one.com")}));
    model.clear();
    EXPECT_EQ(model.count(), 0);
    EXPECT_EQ(log.events, QStringList({QStringLiteral("reset"), QStringLiteral("reset")}));
}

TEST(QueueListModelTest, TextsManyRowsHoldAlikeAreOneString)
{
    // Each write brings a string of its own, as the catalogue, a server's
    // reply or a document's reader give them.
    const auto own = [](const char *text) { return QString::fromLatin1(text); };
    QueueListModel model;
    std::vector<QueueEntry> added;
    for (int i = 0; i < 3; ++i) {
        added.push_back(QueueEntry::makeNew(own("c291cmNl"), QStringLiteral("u%1@shop.test").arg(i), own("Commercial"),
                                            own("shop.test")));
    }
    model.appendEntries(std::move(added));
    for (qint64 row = 0; row < 3; ++row) {
        model.setCell(row, EntryCell::kProgress, own("Address is Valid"));
        model.setTag(row, EntryCell::kDetail, own("OyA8PD4gRGlHIE1Y"));
        model.setTag(row, EntryCell::kVerifierStatus,
                     QStringLiteral("250 2.1.5 <%1>: Recipient ok").arg(model.cell(row, EntryCell::kAddress)));
    }
    model.updateEntries([&](qint64, QueueEntry &entry) {
        entry.setCell(EntryCell::kLookupDone, own("Done"));
        return true;
    });
    for (qint64 row = 1; row < 3; ++row) {
        for (int cell : {EntryCell::kType, EntryCell::kDomain, EntryCell::kProgress, EntryCell::kLookupDone})
            EXPECT_EQ(model.cell(row, cell).constData(), model.cell(0, cell).constData()) << row << " " << cell;
        EXPECT_EQ(model.tag(row, EntryCell::kDetail).constData(), model.tag(0, EntryCell::kDetail).constData()) << row;
        // Each row still reads its own reply and address.
        EXPECT_EQ(model.tag(row, EntryCell::kVerifierStatus),
                  QStringLiteral("250 2.1.5 <u%1@shop.test>: Recipient ok").arg(row));
        EXPECT_EQ(model.cell(row, EntryCell::kAddress), QStringLiteral("u%1@shop.test").arg(row));
        EXPECT_EQ(model.cell(row, EntryCell::kProgress), QStringLiteral("Address is Valid"));
    }

    // Rows that share one block of cells (copies of one entry) keep sharing it.
    QueueListModel copies;
    const QueueEntry one = entryFor(QStringLiteral("same@one.com"));
    copies.appendEntries({one, one, one});
    copies.replaceEntries({one, one});
    EXPECT_EQ(copies.entry(1).cells().constData(), one.cells().constData());
}

TEST(QueueListModelTest, RowsGivenTheSameResultsShareOneBlockUntilOneOfThemChanges)
{
    // The blocks are shared through a cache of slots chosen by the hash of
    // their strings' addresses: now and then one of the blocks a row passes
    // through on its way takes the slot of the block the rows should share,
    // and that row keeps its own. The case is tried again on a new list then.
    const auto attempt = [] {
        QueueListModel model;
        std::vector<QueueEntry> added;
        for (int i = 0; i < 4; ++i)
            added.push_back(entryFor(QStringLiteral("u%1@shop.test").arg(i)));
        model.appendEntries(std::move(added));
        const auto writeResult = [&](qint64 row, const char *progress, const char *code) {
            model.setCell(row, EntryCell::kLookupOutcome, QString::fromLatin1("Found"));
            model.setCell(row, EntryCell::kExchangers, QString::fromLatin1("mx1.shop.test,mx2.shop.test"));
            model.setCell(row, EntryCell::kProgress, QString::fromLatin1(progress));
            model.setCell(row, EntryCell::kResultCode, QString::fromLatin1(code));
            model.setTag(row, EntryCell::kVerifierStatus,
                         QStringLiteral("250 2.1.5 <%1>: Recipient ok").arg(model.cell(row, EntryCell::kAddress)));
        };
        for (qint64 row = 0; row < 4; ++row)
            writeResult(row, "Valid", "2");
        for (qint64 row = 1; row < 4; ++row) {
            if (model.entry(row).cells()->runTexts() != model.entry(0).cells()->runTexts()
                || model.entry(row).tags() != model.entry(0).tags())
                return false;
        }
        // A row that changes takes a block of its own; the others still read
        // their results; a row given the same results again shares once more.
        writeResult(2, "Bad", "-2");
        EXPECT_NE(model.entry(2).cells()->runTexts(), model.entry(0).cells()->runTexts());
        for (qint64 row : {0, 1, 3}) {
            EXPECT_EQ(model.cell(row, EntryCell::kProgress), QStringLiteral("Valid")) << row;
            EXPECT_EQ(model.cell(row, EntryCell::kResultCode), QStringLiteral("2")) << row;
            EXPECT_EQ(model.tag(row, EntryCell::kVerifierStatus),
                      QStringLiteral("250 2.1.5 <u%1@shop.test>: Recipient ok").arg(row));
        }
        EXPECT_EQ(model.cell(2, EntryCell::kProgress), QStringLiteral("Bad"));
        EXPECT_EQ(model.cell(2, EntryCell::kExchangers), QStringLiteral("mx1.shop.test,mx2.shop.test"));
        writeResult(3, "Bad", "-2");
        if (model.entry(3).cells()->runTexts() != model.entry(2).cells()->runTexts())
            return false;
        // A reset lets go of the results of the rows it resets only.
        model.resetEntries([](const QueueEntry &entry) { return entry.cell(EntryCell::kResultCode) == u"-2"; });
        for (qint64 row : {2, 3}) {
            EXPECT_EQ(model.entry(row).cells()->runTexts(), nullptr) << row;
            EXPECT_TRUE(model.cell(row, EntryCell::kExchangers).isEmpty()) << row;
            EXPECT_TRUE(model.tag(row, EntryCell::kVerifierStatus).isEmpty()) << row;
        }
        EXPECT_EQ(model.cell(1, EntryCell::kExchangers), QStringLiteral("mx1.shop.test,mx2.shop.test"));
        return true;
    };
    bool shared = false;
    for (int i = 0; i < 5 && !shared; ++i)
        shared = attempt();
    EXPECT_TRUE(shared) << "rows given the same results never shared their blocks";
}

// A reset clears a row's results in place, whoever else holds its blocks:
// rows that share its run texts or tags, a copy of the entry, the window's
// mirror. The mirror that shared a reset row shares its new cells.
TEST(QueueListModelTest, AResetLeavesEveryOtherHolderOfARowsBlocksAsItWas)
{
    const auto attempt = [] {
        QueueListModel model;
        std::vector<QueueEntry> added;
        for (int i = 0; i < 6; ++i)
            added.push_back(entryFor(QStringLiteral("u%1@shop.test").arg(i)));
        model.appendEntries(std::move(added));
        const auto writeResult = [&](qint64 row, const char *code) {
            model.setCell(row, EntryCell::kLookupOutcome, QStringLiteral("Found"));
            model.setCell(row, EntryCell::kExchangers, QStringLiteral("mx.shop.test"));
            model.setCell(row, EntryCell::kProgress, QStringLiteral("Progress %1").arg(QLatin1String(code)));
            model.setCell(row, EntryCell::kRetries, QStringLiteral("1"));
            model.setCell(row, EntryCell::kLookupDone, QStringLiteral("Done"));
            model.setCell(row, EntryCell::kDetail, QStringLiteral("detail"));
            model.setCell(row, EntryCell::kVerifierStatus, QStringLiteral("[Locked]"));
            model.setCell(row, EntryCell::kResultCode, QString::fromLatin1(code));
            model.setTag(row, EntryCell::kVerifierStatus,
                         QStringLiteral("550 <%1> unknown").arg(model.cell(row, EntryCell::kAddress)));
            model.setTag(row, EntryCell::kDetail, QStringLiteral("raw reply"));
            model.setPicture(row, EntryPicture::IconAlert);
        };
        for (qint64 row = 0; row < 5; ++row)
            writeResult(row, row == 0 ? "2" : "3");
        model.setCell(1, 14, QStringLiteral("fourteen"));
        model.setCell(1, 6, QStringLiteral("six"));
        model.setTag(1, EntryCell::kProgress, QStringLiteral("a tag of its own"));
        // Rows 2 and 3 share their blocks (unless a passing block took the slot:
        // see the test above).
        if (model.entry(2).cells()->runTexts() != model.entry(3).cells()->runTexts()
            || model.entry(2).tags() != model.entry(3).tags())
            return false;
        EntryMirror mirror;
        mirror.copyAll(model.entries());
        mirror.releaseRow(3); // a row the mirror does not share
        const QueueEntry copy = model.entry(2);
        const EntryCells *untouched = model.entry(5).cells().constData();

        const auto unfinished = [](const QueueEntry &entry) { return entry.cell(EntryCell::kResultCode) != u"2"; };
        SignalLog log(model);
        EXPECT_EQ(model.resetEntriesIn(0, 3, unfinished, &mirror), 2);
        EXPECT_EQ(log.events, QStringList({QStringLiteral("changed 1,0-2,19")}));
        EXPECT_EQ(model.cell(3, EntryCell::kResultCode), QStringLiteral("3")); // past the rows asked for
        EXPECT_EQ(model.resetEntriesIn(3, 99, unfinished, &mirror), 3);
        EXPECT_EQ(model.resetEntriesIn(-5, 0, unfinished, &mirror), 0);

        for (qint64 row = 1; row < 6; ++row) {
            const QueueEntry &entry = model.entry(row);
            for (int cell = 0; cell < EntryCell::kCount; ++cell) {
                QString expected;
                if (cell == EntryCell::kSourceRecord || cell == EntryCell::kAddress || cell == EntryCell::kType
                    || cell == EntryCell::kDomain)
                    expected = entryFor(QStringLiteral("u%1@shop.test").arg(row)).cell(cell);
                if (row == 1 && cell == 6)
                    expected = QStringLiteral("six");
                EXPECT_EQ(entry.cell(cell), expected) << row << " " << cell;
                EXPECT_EQ(entry.tag(cell), row == 1 && cell == EntryCell::kProgress ? QStringLiteral("a tag of its own")
                                                                                    : QString())
                    << row << " " << cell;
            }
            EXPECT_EQ(entry.cells()->runTexts(), nullptr) << row;
            EXPECT_EQ(entry.picture(), EntryPicture::Icon_Recipient_Generic) << row;
            EXPECT_EQ(entry.tags() != nullptr, row == 1) << row;
            // The mirror shares what it shared before.
            EXPECT_EQ(mirror.sharesRow(row, entry), row != 3) << row;
        }
        EXPECT_EQ(mirror.cell(3, EntryCell::kResultCode), QString());
        EXPECT_EQ(model.entry(5).cells().constData(), untouched); // nothing to clear: not copied
        // The row left alone, and the copy of a reset row, read what they did.
        EXPECT_EQ(model.cell(0, EntryCell::kProgress), QStringLiteral("Progress 2"));
        EXPECT_EQ(model.tag(0, EntryCell::kVerifierStatus), QStringLiteral("550 <u0@shop.test> unknown"));
        EXPECT_EQ(model.picture(0), EntryPicture::IconAlert);
        EXPECT_TRUE(mirror.sharesRow(0, model.entry(0)));
        EXPECT_EQ(copy.cell(EntryCell::kProgress), QStringLiteral("Progress 3"));
        EXPECT_EQ(copy.cell(EntryCell::kResultCode), QStringLiteral("3"));
        EXPECT_EQ(copy.tag(EntryCell::kVerifierStatus), QStringLiteral("550 <u2@shop.test> unknown"));
        EXPECT_EQ(copy.tag(EntryCell::kDetail), QStringLiteral("raw reply"));
        return true;
    };
    bool shared = false;
    for (int i = 0; i < 5 && !shared; ++i)
        shared = attempt();
    EXPECT_TRUE(shared) << "rows 2 and 3 never shared their blocks";
}

TEST(QueueListModelTest, EveryChangeOfTheRowsIsAnnouncedBeforeItIsMade)
{
    // A reader of the rows on another thread stops when told: the model
    // tells it before each change of the rows or their texts, with nothing
    // changed yet.
    QueueListModel model;
    model.appendEntries(entriesFor(kThree));
    QStringList seen; // the rows as each announcement found them
    model.setBeforeChange([&] { seen << addressesOf(model).join(u' ') + u'|' + model.cell(0, EntryCell::kProgress); });
    const QString before = QStringLiteral("a@one.com b@two.com c@three.com|");
    const quint64 count = model.changeCount();

    const std::vector<std::pair<const char *, std::function<void()>>> changes = {
        {"cell", [&] { model.setCell(0, EntryCell::kProgress, QStringLiteral("Valid")); }},
        {"update", [&] { model.updateEntries([](qint64, QueueEntry &e) { e.setCell(EntryCell::kProgress, QString()); return true; }); }},
        {"append", [&] { model.appendEntry(entryFor(QStringLiteral("d@four.com"))); }},
        {"remove", [&] { model.removeEntries(3, 1); }},
        {"order", [&] { model.sortByCell(EntryCell::kAddress, Qt::DescendingOrder); }},
        {"order back", [&] { model.sortByCell(EntryCell::kAddress); }},
        {"replace", [&] { model.replaceEntries(entriesFor(kThree)); }},
    };
    QStringList expected;
    for (const auto &[name, change] : changes) {
        expected << addressesOf(model).join(u' ') + u'|' + model.cell(0, EntryCell::kProgress);
        change();
    }
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(seen.first(), before);
    EXPECT_GE(model.changeCount(), count + changes.size());

    // Tags and pictures too: a sort's thread gathers whole entries.
    seen.clear();
    const quint64 beforeTags = model.changeCount();
    model.setTag(0, EntryCell::kVerifierStatus, QStringLiteral("250 OK"));
    model.setPicture(0, EntryPicture::Icon_OK_Thick);
    EXPECT_EQ(seen.size(), 2);
    EXPECT_EQ(model.changeCount(), beforeTags + 2);
}

TEST(QueueListModelTest, EntriesGatheredInOrderElsewhereTakeTheirPlaces)
{
    // The entries gathered in a new order (as a sort's thread does) replace
    // the list's own: every entry once, with its tags and picture, the
    // selection following; gathered from rows that have changed since, they
    // are not taken, and the rows are gathered as they are now.
    const QStringList addresses = {QStringLiteral("d@x.com"), QStringLiteral("b@x.com"), QStringLiteral("e@x.com"),
                                   QStringLiteral("a@x.com"), QStringLiteral("c@x.com")};
    QueueListModel model;
    model.appendEntries(entriesFor(addresses));
    for (qint64 row = 0; row < 5; ++row) {
        model.setTag(row, EntryCell::kVerifierStatus, QStringLiteral("reply %1").arg(row));
        model.setTag(row, EntryCell::kProgress, QStringLiteral("other tag %1").arg(row));
        model.setPicture(row, row % 2 ? EntryPicture::Icon_OK_Thick : EntryPicture::IconAlert);
    }
    QItemSelectionModel selection(&model);
    selection.select(model.index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows); // e@
    // rowAt: a, b, c, d, e.
    const platform::LargeVector<quint32> rowAt = {3, 1, 4, 0, 2};
    const platform::LargeVector<quint32> placeOf = {3, 1, 4, 0, 2};
    const platform::LargeVector<quint32> back = {3, 1, 4, 0, 2}; // its own inverse

    EntriesInOrder gathered = model.entriesInOrder(rowAt, model.changeCount());
    ASSERT_FALSE(gathered.isEmpty());
    EXPECT_EQ(addressesOf(model), addresses); // gathering moves nothing
    model.applyOrder(rowAt, placeOf, &gathered);
    EXPECT_TRUE(gathered.isEmpty());
    const QStringList sorted = {QStringLiteral("a@x.com"), QStringLiteral("b@x.com"), QStringLiteral("c@x.com"),
                                QStringLiteral("d@x.com"), QStringLiteral("e@x.com")};
    EXPECT_EQ(addressesOf(model), sorted);
    const int from[] = {3, 1, 4, 0, 2};
    for (int row = 0; row < 5; ++row) {
        EXPECT_EQ(model.tag(row, EntryCell::kVerifierStatus), QStringLiteral("reply %1").arg(from[row]));
        EXPECT_EQ(model.tag(row, EntryCell::kProgress), QStringLiteral("other tag %1").arg(from[row]));
        EXPECT_EQ(model.picture(row), from[row] % 2 ? EntryPicture::Icon_OK_Thick : EntryPicture::IconAlert);
    }
    ASSERT_EQ(selection.selectedRows().size(), 1);
    EXPECT_EQ(selection.selectedRows().first().row(), 4);

    // Gathered, then a tag, a picture or a cell written: the gathering is
    // stale, and what was written stays.
    const std::vector<std::function<void()>> changes = {
        [&] { model.setTag(0, EntryCell::kVerifierStatus, QStringLiteral("written later")); },
        [&] { model.setPicture(0, EntryPicture::Icon_KO_Thick); },
        [&] { model.setCell(0, EntryCell::kProgress, QStringLiteral("written later")); },
    };
    for (const auto &change : changes) {
        const QueueEntry &first = model.entry(0);
        const QString tag = first.tag(EntryCell::kVerifierStatus);
        EntriesInOrder stale = model.entriesInOrder(back, model.changeCount());
        change();
        const QString tagNow = model.tag(0, EntryCell::kVerifierStatus);
        const EntryPicture pictureNow = model.picture(0);
        const QString progressNow = model.cell(0, EntryCell::kProgress);
        model.applyOrder(back, back, &stale);
        EXPECT_EQ(model.tag(3, EntryCell::kVerifierStatus), tagNow) << tag.toStdString();
        EXPECT_EQ(model.picture(3), pictureNow);
        EXPECT_EQ(model.cell(3, EntryCell::kProgress), progressNow);
        model.applyOrder(back, back);
    }

    // An order that does not fit, or a cancelled gathering, gathers nothing.
    EXPECT_TRUE(model.entriesInOrder(platform::LargeVector<quint32>{0, 1}, model.changeCount()).isEmpty());
    const std::atomic<bool> cancelled{true};
    EXPECT_TRUE(model.entriesInOrder(rowAt, model.changeCount(), &cancelled).isEmpty());
}
