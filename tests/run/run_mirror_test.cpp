// The list's mirror Queue as the run keeps it: Entry_Update, the rebuilds
// and the workers' bounded reading. No window: a run with the list it
// works on, attached as a document window attaches its own.

#include "app/core/exception_log.h"
#include "app/core/failures.h"
#include "model/queue_model.h"
#include "run/verification_run.h"

#include <QDate>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct RunWithList {
    RunWithList() { run.attachList(list); }
    QueueListModel list;
    VerificationRun run;
};

QueueEntry entryFor(const QString &address)
{
    return QueueEntry::makeNew(QString::fromLatin1(address.toUtf8().toBase64()), address, QStringLiteral("--"),
                               address.section(u'@', 1));
}

void addRows(VerificationRun &state, const QStringList &addresses)
{
    std::vector<QueueEntry> entries;
    for (const QString &address : addresses)
        entries.push_back(entryFor(address));
    state.queueList().appendEntries(std::move(entries));
}

// Every cell of every row of Queue equals the list's (and Queue has no
// other rows).
void expectMirrorEqualsList(const VerificationRun &state)
{
    const QueueListModel &list = state.queueList();
    ASSERT_EQ(state.Queue.rowCount(), list.count());
    ASSERT_EQ(state.Queue.columnCount(), 21);
    for (qint64 row = 0; row < list.count(); ++row)
        for (qint64 cell = 0; cell < 21; ++cell)
            ASSERT_EQ(state.Queue.cell(row, cell), list.cell(row, cell)) << row << "," << cell;
}

// The error log of the test, in a folder of its own.
class ErrorLogFolder {
public:
    ErrorLogFolder() { setErrorLogFolder(m_dir.path()); }
    ~ErrorLogFolder() { setErrorLogFolder(QString()); }
    QString text() const
    {
        QFile file(m_dir.filePath(errorLogFileName(QDate::currentDate())));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

private:
    QTemporaryDir m_dir;
};

const QStringList kThree = {QStringLiteral("a@one.com"), QStringLiteral("b@two.com"), QStringLiteral("c@three.com")};

} // namespace

TEST(RunMirrorTest, AFullRebuildCopiesEveryCellOfEveryRow)
{
    RunWithList fixture;
    VerificationRun &state = fixture.run;
    addRows(state, kThree);
    state.queueList().setCell(1, 20, QStringLiteral("cell 20"));
    state.queueList().setCell(2, 0, QStringLiteral("cell 0"));
    state.List_MirrorToArray(-1, -1);
    expectMirrorEqualsList(state);
    EXPECT_EQ(state.Queue.rowCount(), 3);
    EXPECT_EQ(state.Queue.cell(1, 20), QStringLiteral("cell 20"));
}

TEST(RunMirrorTest, ARebuildOfAnEmptyListGivesNoRowsAnd21Columns)
{
    ErrorLogFolder log;
    RunWithList fixture;
    VerificationRun &state = fixture.run;
    addRows(state, kThree);
    state.List_MirrorToArray(-1, -1);
    state.queueList().clear();
    state.List_MirrorToArray(-1, -1);
    EXPECT_EQ(state.Queue.rowCount(), 0);
    EXPECT_EQ(state.Queue.columnCount(), 21);
    EXPECT_TRUE(log.text().isEmpty());
}

TEST(RunMirrorTest, EntryUpdateWritesTheListCellAndThatMirroredCellOnly)
{
    RunWithList fixture;
    VerificationRun &state = fixture.run;
    addRows(state, kThree);
    state.List_MirrorToArray(-1, -1);
    // A write to the list alone is not mirrored ...
    state.queueList().setCell(1, EntryCell::kProgress, QStringLiteral("Cancelled"));
    // ... and Entry_Update of another cell of that row does not carry it over.
    state.Entry_Update(1, EntryCell::kDomain, QStringLiteral("other.com"));
    EXPECT_EQ(state.queueList().cell(1, EntryCell::kDomain), QStringLiteral("other.com"));
    EXPECT_EQ(state.Queue.cell(1, EntryCell::kDomain), QStringLiteral("other.com"));
    EXPECT_TRUE(state.Queue.cell(1, EntryCell::kProgress).isEmpty());
    EXPECT_EQ(state.Queue.cell(0, EntryCell::kDomain), QStringLiteral("one.com"));

    state.Entry_Update(1, EntryCell::kProgress, QStringLiteral("Scanning..."));
    state.Entry_Update(2, EntryCell::kVerifierStatus, QStringLiteral("[Locked]"));
    state.Entry_Update(2, 20, QStringLiteral("last"));
    expectMirrorEqualsList(state);
}

TEST(RunMirrorTest, EntryUpdateKeepsListAndMirrorEqualThroughARun)
{
    RunWithList fixture;
    VerificationRun &state = fixture.run;
    QStringList addresses;
    for (int i = 0; i < 50; ++i)
        addresses << QStringLiteral("user%1@d%2.com").arg(i).arg(i % 7);
    addRows(state, addresses);
    state.queueList().sortByCell(EntryCell::kDomain);
    state.List_MirrorToArray(-1, -1);
    for (qint64 row = 0; row < 50; ++row) {
        state.Entry_Update(row, EntryCell::kLookupDone, QStringLiteral("Done"));
        state.Entry_Update(row, EntryCell::kExchangers, QStringLiteral("mx.d.com"));
        state.Entry_Update(row, EntryCell::kVerifierStatus, QStringLiteral("[Locked]"));
        state.Entry_Update(row, EntryCell::kProgress, QStringLiteral("Retry [1]"));
        state.Entry_Update(row, EntryCell::kRetries, QString::number(row % 3));
        state.Entry_Update(row, EntryCell::kResultCode, QStringLiteral("2"));
        state.queueList().setTag(row, EntryCell::kVerifierStatus, QStringLiteral("250 OK")); // list only
    }
    expectMirrorEqualsList(state);
    EXPECT_TRUE(state.Queue.cell(4, EntryCell::kVerifierStatus) == QStringLiteral("[Locked]"));
}

TEST(RunMirrorTest, EntryUpdateWritesASharedRowInPlaceButNeverIntoAThirdHoldersTexts)
{
    RunWithList fixture;
    VerificationRun &state = fixture.run;
    addRows(state, kThree);
    state.List_MirrorToArray(-1, -1);
    QueueListModel &list = state.queueList();
    // The list and Queue share row 0's block: the write goes into that block
    // (no copy made for each write of a run) and both still share it.
    const EntryCells *before = list.entry(0).cells().constData();
    state.Entry_Update(0, EntryCell::kProgress, QStringLiteral("Scanning..."));
    state.Entry_Update(0, EntryCell::kResultCode, QStringLiteral("2"));
    EXPECT_EQ(list.entry(0).cells().constData(), before);
    EXPECT_TRUE(state.Queue.sharesRow(0, list.entry(0)));

    // A copy of the entry held elsewhere (a save's snapshot) keeps its texts:
    // the list and Queue move to a new block together.
    const QueueEntry held = list.entry(1);
    state.Entry_Update(1, EntryCell::kProgress, QStringLiteral("Connecting..."));
    EXPECT_TRUE(held.cell(EntryCell::kProgress).isEmpty());
    EXPECT_EQ(held.cells().constData() == list.entry(1).cells().constData(), false);
    EXPECT_TRUE(state.Queue.sharesRow(1, list.entry(1)));
    EXPECT_EQ(state.Queue.cell(1, EntryCell::kProgress), QStringLiteral("Connecting..."));
    expectMirrorEqualsList(state);
}

TEST(RunMirrorTest, EntryUpdateOutsideTheListChangesNothing)
{
    RunWithList fixture;
    VerificationRun &state = fixture.run;
    addRows(state, kThree);
    state.List_MirrorToArray(-1, -1);
    EXPECT_THROW(state.Entry_Update(3, EntryCell::kProgress, QStringLiteral("x")), OutOfBoundsException);
    EXPECT_THROW(state.Entry_Update(-1, EntryCell::kProgress, QStringLiteral("x")), OutOfBoundsException);
    EXPECT_THROW(state.Entry_Update(0, 21, QStringLiteral("x")), OutOfBoundsException);
    EXPECT_EQ(state.Queue.rowCount(), 3);
    expectMirrorEqualsList(state);
}

TEST(RunMirrorTest, MirroringOneCellAfterAdditionsResizesAndKeepsTheRest)
{
    RunWithList fixture;
    VerificationRun &state = fixture.run;
    addRows(state, kThree);
    state.List_MirrorToArray(-1, -1);
    addRows(state, {QStringLiteral("d@four.com"), QStringLiteral("e@five.com")});
    state.Entry_Update(4, EntryCell::kDomain, QStringLiteral("five.com"));
    EXPECT_EQ(state.Queue.rowCount(), 5);
    EXPECT_EQ(state.Queue.cell(4, EntryCell::kDomain), QStringLiteral("five.com"));
    EXPECT_TRUE(state.Queue.cell(4, EntryCell::kAddress).isEmpty()); // not mirrored yet
    EXPECT_TRUE(state.Queue.cell(3, EntryCell::kAddress).isEmpty());
    EXPECT_EQ(state.Queue.cell(2, EntryCell::kAddress), QStringLiteral("c@three.com"));

    state.List_MirrorToArray(3, -1); // one row
    EXPECT_EQ(state.Queue.cell(3, EntryCell::kAddress), QStringLiteral("d@four.com"));
    EXPECT_TRUE(state.Queue.cell(4, EntryCell::kAddress).isEmpty());
}

TEST(RunMirrorTest, RemovedRowsLeaveTheMirrorAtTheNextWrite)
{
    RunWithList fixture;
    VerificationRun &state = fixture.run;
    addRows(state, kThree);
    state.List_MirrorToArray(-1, -1);
    state.queueList().removeEntries(0, 2);
    EXPECT_EQ(state.Queue.rowCount(), 3);
    state.Entry_Update(0, EntryCell::kProgress, QStringLiteral("Connecting..."));
    EXPECT_EQ(state.Queue.rowCount(), 1);
    EXPECT_EQ(state.Queue.cell(0, EntryCell::kProgress), QStringLiteral("Connecting..."));
}

TEST(RunMirrorTest, ASortReachesTheMirrorAtTheNextRebuild)
{
    RunWithList fixture;
    VerificationRun &state = fixture.run;
    addRows(state, {QStringLiteral("z@b.com"), QStringLiteral("y@a.com")});
    state.List_MirrorToArray(-1, -1);
    state.queueList().sortByCell(EntryCell::kDomain);
    EXPECT_EQ(state.Queue.cell(0, EntryCell::kAddress), QStringLiteral("z@b.com"));
    // A write to a row whose old texts the mirror holds at another row.
    state.Entry_Update(0, EntryCell::kProgress, QStringLiteral("Scanning..."));
    EXPECT_EQ(state.Queue.cell(0, EntryCell::kAddress), QStringLiteral("z@b.com"));
    EXPECT_EQ(state.Queue.cell(0, EntryCell::kProgress), QStringLiteral("Scanning..."));
    EXPECT_TRUE(state.Queue.cell(1, EntryCell::kProgress).isEmpty());
    EXPECT_TRUE(state.queueList().cell(1, EntryCell::kProgress).isEmpty());
    state.List_MirrorToArray(-1, -1);
    expectMirrorEqualsList(state);
    EXPECT_EQ(state.Queue.cell(0, EntryCell::kAddress), QStringLiteral("y@a.com"));
}

// The mirror kept up with a growing list row by row: the new rows are
// copied, the rows it holds stay as they are (stale ones included), and a
// full rebuild afterwards still puts the list's texts into every row.
TEST(RunMirrorTest, NewRowsJoinTheMirrorAndTheRebuildStillCopiesChangedRows)
{
    RunWithList fixture;
    VerificationRun &state = fixture.run;
    addRows(state, kThree);
    state.List_MirrorToArray(-1, -1);
    // Written to the list alone: the mirror's row 1 is stale now.
    state.queueList().setCell(1, EntryCell::kProgress, QStringLiteral("Cancelled"));
    state.Queue.reserve(100);
    addRows(state, {QStringLiteral("d@four.com"), QStringLiteral("e@five.com")});
    state.Queue.copyNewRows(state.queueList().entries());
    ASSERT_EQ(state.Queue.rowCount(), 5);
    for (qint64 row = 3; row < 5; ++row)
        EXPECT_TRUE(state.Queue.sharesRow(row, state.queueList().entry(row))) << row;
    EXPECT_TRUE(state.Queue.cell(1, EntryCell::kProgress).isEmpty());
    // Nothing new: nothing changes.
    state.Queue.copyNewRows(state.queueList().entries());
    EXPECT_EQ(state.Queue.rowCount(), 5);

    state.List_MirrorToArray(-1, -1);
    expectMirrorEqualsList(state);
    EXPECT_EQ(state.Queue.cell(1, EntryCell::kProgress), QStringLiteral("Cancelled"));
    EXPECT_TRUE(state.Queue.sharesAllRows(state.queueList().entries()));
}

TEST(RunMirrorTest, MirrorFailuresAreLoggedAndKeepTheMirror)
{
    ErrorLogFolder log;
    RunWithList fixture;
    VerificationRun &state = fixture.run;
    addRows(state, kThree);
    state.List_MirrorToArray(-1, -1);
    state.List_MirrorToArray(-1, 2);
    state.List_MirrorToArray(3, -1);
    state.List_MirrorToArray(0, 23);
    EXPECT_EQ(log.text().count(QStringLiteral("[Dlg_Main] List_MirrorToArray (method) - Out of Bounds Exception")), 3);
    expectMirrorEqualsList(state);
}

TEST(RunMirrorTest, WorkersReadTheMirrorUnderTheRowBound)
{
    RunWithList fixture;
    VerificationRun &state = fixture.run;
    addRows(state, kThree);
    state.Entry_Update(1, EntryCell::kRetries, QStringLiteral("2"));
    state.Entry_Update(1, EntryCell::kResultCode, QStringLiteral("-2"));
    state.List_MirrorToArray(-1, -1);
    EXPECT_TRUE(state.Queue_Get(1, EntryCell::kAddress).isEmpty()); // Queue_ListCount is still 0
    state.Interface_UI_To_Params();
    EXPECT_EQ(state.Queue_ListCount, 3);
    EXPECT_EQ(state.Queue_Get(1, EntryCell::kAddress), QStringLiteral("b@two.com"));
    EXPECT_EQ(state.Queue_GetNumber(1, EntryCell::kRetries), 2);
    EXPECT_EQ(state.Queue_GetNumber(1, EntryCell::kResultCode), -2);
    EXPECT_EQ(state.Queue_GetNumber(0, EntryCell::kResultCode), 0);

    // Rows the list has and the mirror does not: the empty value, no failure.
    addRows(state, {QStringLiteral("d@four.com")});
    state.Interface_UI_To_Params();
    EXPECT_EQ(state.Queue_ListCount, 4);
    const std::pair<qint64, qint64> outside[] = {{-1, 2}, {3, 2}, {4, 2}, {100, 9}, {0, 21}, {0, -1}};
    for (const auto &[row, column] : outside) {
        EXPECT_TRUE(state.Queue_Get(row, column).isEmpty()) << row << "," << column;
        EXPECT_EQ(state.Queue_GetNumber(row, column), 0) << row << "," << column;
    }
}
