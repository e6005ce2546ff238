// The address list's model under Qt's model tester, with a table view on it:
// every change keeps the model's signals and answers consistent.

#include "document/document_state.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QTableView>
#include <QTest>

#include <memory>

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
