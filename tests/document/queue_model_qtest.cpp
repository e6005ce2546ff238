// The address list's model under Qt's model tester, with a table view on it:
// every change keeps the model's signals and answers consistent.

#include "document/document_state.h"

#include "widgets/list_box.h"
#include "support/paint_count.h"

#include <QAbstractItemModelTester>
#include <QScrollBar>
#include <QHeaderView>
#include <QTableView>
#include <QTest>

#include <functional>
#include <memory>
#include <utility>

namespace {

QueueEntry entryFor(int n)
{
    const QString address = QStringLiteral("user%1@d%2.com").arg(n).arg(n % 4);
    return QueueEntry::makeNew(QString::fromLatin1(address.toUtf8().toBase64()), address, QStringLiteral("--"),
                               address.section(u'@', 1));
}

std::vector<QueueEntry> entriesFrom(int first, int count)
{
    std::vector<QueueEntry> entries;
    for (int n = first; n < first + count; ++n)
        entries.push_back(entryFor(n));
    return entries;
}

} // namespace

class QueueModelTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void everyChangePassesTheModelTester()
    {
        QueueListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QTableView view;
        view.setModel(&model);
        view.show();

        model.setHeadings(QueueListModel::standardHeadings());
        model.appendEntries(entriesFrom(0, 40));
        model.appendEntry(entryFor(40));
        model.insertEntries(0, entriesFrom(100, 3));
        model.insertEntries(20, entriesFrom(200, 5));
        model.appendEntries({});
        QCOMPARE(model.rowCount(), 49);

        view.selectionModel()->select(model.index(10, 0),
                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
        model.setCell(10, EntryCell::kProgress, QStringLiteral("Scanning..."));
        model.setCell(10, 20, QStringLiteral("hidden"));
        model.setTag(10, EntryCell::kDetail, QStringLiteral("cmF3"));
        model.setPicture(10, EntryPicture::Icon_Refresh);
        model.updateEntries([](qint64 row, QueueEntry &entry) {
            if (row % 5)
                return false;
            entry.setCell(EntryCell::kResultCode, QStringLiteral("3"));
            return true;
        });
        model.resetEntries();

        const QString selected = model.cell(10, EntryCell::kAddress);
        model.sortByCell(EntryCell::kDomain);
        QCOMPARE(model.cell(view.selectionModel()->selectedRows().value(0).row(), EntryCell::kAddress), selected);
        model.sort(EntryCell::kAddress, Qt::DescendingOrder);

        model.removeEntries(0, 2);
        model.removeEntriesAt({3, 4, 9});
        std::vector<qint64> scattered;
        for (qint64 row = 0; row < model.count(); row += 2)
            scattered.push_back(row);
        model.removeEntriesAt(scattered);
        QVERIFY(model.removeRows(0, 1));
        QVERIFY(!model.removeRows(0, 1000));
        model.replaceEntries(entriesFrom(300, 7));
        QCOMPARE(model.rowCount(), 7);
        model.clear();
        QCOMPARE(model.rowCount(), 0);
    }

    // The window's state goes before its widgets when the window is
    // destroyed: the view must survive losing its model. (Qt warns about the
    // lost selection here; the window itself detaches its view first.)
    // Held insertions: the rows are in the list at once, the views hear of
    // them in one insertion when they are announced, and every other change
    // first announces what is held, so a view's picture of the list never
    // goes wrong (the model tester checks each signal against the model).
    void heldRowsReachTheViewsInOneInsertion()
    {
        QueueListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QTableView view;
        view.setModel(&model);
        view.show();
        QStringList events;
        connect(&model, &QAbstractItemModel::rowsInserted, this,
                [&](const QModelIndex &, int first, int last) { events << QStringLiteral("inserted %1-%2").arg(first).arg(last); });
        connect(&model, &QAbstractItemModel::rowsRemoved, this,
                [&](const QModelIndex &, int first, int last) { events << QStringLiteral("removed %1-%2").arg(first).arg(last); });
        connect(&model, &QAbstractItemModel::dataChanged, this,
                [&](const QModelIndex &from) { events << QStringLiteral("changed %1").arg(from.row()); });
        connect(&model, &QAbstractItemModel::layoutChanged, this, [&] { events << QStringLiteral("layout"); });
        connect(&model, &QAbstractItemModel::modelReset, this, [&] { events << QStringLiteral("reset"); });

        model.appendEntries(entriesFrom(0, 3));
        model.holdInsertions();
        for (int n = 3; n < 8; ++n)
            model.appendEntry(entryFor(n));
        QCOMPARE(model.count(), 8);
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(model.heldRows(), 5);
        QCOMPARE(model.entry(7).cell(EntryCell::kAddress), entryFor(7).cell(EntryCell::kAddress));
        QVERIFY(!model.index(7, 0).isValid());
        model.announceRows();
        QCOMPARE(model.rowCount(), 8);
        QCOMPARE(view.model()->index(7, EntryCell::kAddress).data().toString(),
                 entryFor(7).cell(EntryCell::kAddress));
        QCOMPARE(events, QStringList({QStringLiteral("inserted 0-2"), QStringLiteral("inserted 3-7")}));

        // Each other change announces the held rows before its own signal.
        const std::vector<std::pair<std::function<void()>, QString>> changes = {
            {[&] { model.setCell(9, EntryCell::kProgress, QStringLiteral("Done")); }, QStringLiteral("changed 9")},
            {[&] { model.setPicture(10, EntryPicture::IconAlert); }, QStringLiteral("changed 10")},
            {[&] { model.removeEntries(0, 1); }, QStringLiteral("removed 0-0")},
            {[&] { model.sortByCell(EntryCell::kAddress, Qt::DescendingOrder); }, QStringLiteral("layout")},
            {[&] { model.appendEntries(entriesFrom(50, 1)); }, QStringLiteral("inserted 17-17")},
            {[&] { model.clear(); }, QStringLiteral("reset")},
        };
        for (const auto &[change, signal] : changes) {
            events.clear();
            model.holdInsertions();
            const qint64 first = model.count();
            model.appendEntry(entryFor(int(100 + first)));
            model.appendEntry(entryFor(int(101 + first)));
            change();
            QCOMPARE(model.heldRows(), 0);
            QCOMPARE(model.rowCount(), model.count());
            QCOMPARE(events, QStringList({QStringLiteral("inserted %1-%2").arg(first).arg(first + 1), signal}));
        }
        QCOMPARE(model.count(), 0);

        // A holder that never announces: the event loop's next pass does.
        model.holdInsertions();
        model.appendEntry(entryFor(1));
        QCOMPARE(model.rowCount(), 0);
        QTRY_COMPARE(model.rowCount(), 1);
    }

    // Rows added below the last row in sight leave the list's picture as it
    // is (its scroll bar grows); rows added where there is room to show them
    // are drawn.
    void rowsAddedOutOfSightAreNotDrawnAgain()
    {
        QueueListModel model;
        cListBox list;
        list.setModel(&model);
        list.setDefaultRowHeight(18);
        list.resize(400, 200);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        testenv::PaintCount paints(list.viewport());
        const auto settle = [] {
            for (int i = 0; i < 3; ++i)
                QCoreApplication::processEvents();
        };

        // Room below the rows: a new row shows, so it is drawn.
        model.appendEntries(entriesFrom(0, 2));
        settle();
        int before = paints.count();
        model.appendEntry(entryFor(2));
        QTRY_VERIFY(paints.count() > before);
        // Row 2 is in sight.
        QVERIFY(list.rowViewportPosition(2) + list.rowHeight(2) <= list.viewport()->height());
        QCOMPARE(list.rowAt(list.rowViewportPosition(2) + 1), 2);

        // A full list: rows below it change the scroll bar only.
        model.appendEntries(entriesFrom(3, 100));
        QTRY_VERIFY(list.verticalScrollBar()->maximum() > 0);
        settle();
        before = paints.count();
        const int maximum = list.verticalScrollBar()->maximum();
        model.appendEntries(entriesFrom(103, 50));
        QTRY_VERIFY(list.verticalScrollBar()->maximum() > maximum);
        settle();
        QCOMPARE(paints.count(), before);
        QCOMPARE(list.verticalScrollBar()->maximum(), maximum + 50);

        // Removing rows is the table view's own business, and draws.
        model.removeEntries(0, 10);
        QTRY_VERIFY(paints.count() > before);
        QCOMPARE(list.rowAt(0), 0);
        QCOMPARE(model.index(0, EntryCell::kAddress).data().toString(), entryFor(10).cell(EntryCell::kAddress));
        paints.stop();
    }

    void theViewOutlivesTheState()
    {
        auto state = std::make_unique<DocumentState>();
        state->queueList().appendEntries(entriesFrom(0, 10));
        QTableView view;
        view.setModel(&state->queueList());
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.selectRow(3);
        state.reset();
        QCOMPARE(view.model(), nullptr); // the view went back to its empty model
        view.update();
        QTest::qWait(20);
    }
};

QTEST_MAIN(QueueModelTest)
#include "queue_model_qtest.moc"
