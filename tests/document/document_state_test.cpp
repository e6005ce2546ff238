// The per-window state: initial values, the address list with its mirror
// Queue (Entry_Update, the rebuilds, the workers' bounded reading), the
// counting of addresses, and the stopping of the window's workers.

#include "app/core/exception_log.h"
#include "app/core/failures.h"
#include "document/document_state.h"
#include "loading/load_file.h"
#include "lookup/lookup_interface.h"
#include "lookup/lookup_slot.h"
#include "platform/process_activity.h"
#include "smtp/verifier.h"

#include "smtp/smtp_fakes.h"

#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QueueEntry entryFor(const QString &address)
{
    return QueueEntry::makeNew(QString::fromLatin1(address.toUtf8().toBase64()), address, QStringLiteral("--"),
                               address.section(u'@', 1));
}

void addRows(DocumentState &state, const QStringList &addresses)
{
    std::vector<QueueEntry> entries;
    for (const QString &address : addresses)
        entries.push_back(entryFor(address));
    state.queueList().appendEntries(std::move(entries));
}

// Every cell of every row of Queue equals the list's (and Queue has no
// other rows).
void expectMirrorEqualsList(const DocumentState &state)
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

TEST(DocumentStateTest, ANewWindowStartsWithTheInitialValues)
{
    const DocumentState state;
    EXPECT_TRUE(state.crlf.isEmpty());
    EXPECT_FALSE(state.Undo_Available);
    EXPECT_TRUE(state.FocusedControl.isNull());
    EXPECT_TRUE(state.Undo_Buffer.isEmpty());
    EXPECT_TRUE(state.FileToProcess.isEmpty());
    ASSERT_EQ(state.RunControl.MailVerifier.size(), 1u);
    EXPECT_EQ(state.RunControl.MailVerifier[0], nullptr);
    ASSERT_EQ(state.RunControl.Lookup.size(), 1u);
    EXPECT_EQ(state.RunControl.Lookup[0], nullptr);
    for (qint64 counter : {state.RunControl.Status_Verified_Count, state.RunControl.MainRetries, state.RunControl.Good_Count, state.RunControl.Bad_Count,
                           state.RunControl.Error_Count, state.RunControl.Status_Lookup_Count, state.RunControl.Status_CurrentEntry,
                           state.DocumentNumber, state.Queue_ListCount})
        EXPECT_EQ(counter, 0);
    for (bool flag : {state.Activated, state.RunControl.LookupRunning, state.RunControl.VerifierRunning, state.FindNext,
                      state.RunControl.Status_Processing, state.Status_LoadingDocument, state.Prefs_WindowMaximized,
                      state.Status_Saving_Document, state.RunControl.Status_Sorting, state.isControlLocked})
        EXPECT_FALSE(flag);
    EXPECT_EQ(state.RunControl.VerifierHandler, nullptr);
    EXPECT_EQ(state.RunControl.LookUpHandler, nullptr);
    EXPECT_EQ(state.LoadFile, nullptr);
    EXPECT_EQ(state.RunControl.gProcess_Activity, nullptr);
    EXPECT_EQ(state.RunControl.gProcess_Info, nullptr);
    EXPECT_TRUE(state.gAddressBase.isEmpty());
    EXPECT_TRUE(state.RunControl.Address_Checked.isEmpty());
    EXPECT_EQ(state.Queue.rowCount(), 0);
    EXPECT_EQ(state.Queue.columnCount(), 0);
    EXPECT_EQ(state.RunControl.DNSServerIndex, 1);
    for (const QString *text : {&state.ResultFile, &state.gCurrentStatusString, &state.RunControl.Status_SingleEntryLookupResult,
                                &state.RunControl.Status_SingleEntrySMTPResponse, &state.VerifyDocumentFile,
                                &state.SandBox_BookMark})
        EXPECT_TRUE(text->isEmpty());
    EXPECT_EQ(state.queueList().count(), 0);
}

TEST(DocumentStateTest, AFullRebuildCopiesEveryCellOfEveryRow)
{
    DocumentState state;
    addRows(state, kThree);
    state.queueList().setCell(1, 20, QStringLiteral("cell 20"));
    state.queueList().setCell(2, 0, QStringLiteral("cell 0"));
    state.List_MirrorToArray(-1, -1);
    expectMirrorEqualsList(state);
    EXPECT_EQ(state.Queue.rowCount(), 3);
    EXPECT_EQ(state.Queue.cell(1, 20), QStringLiteral("cell 20"));
}

TEST(DocumentStateTest, ARebuildOfAnEmptyListGivesNoRowsAnd21Columns)
{
    ErrorLogFolder log;
    DocumentState state;
    addRows(state, kThree);
    state.List_MirrorToArray(-1, -1);
    state.queueList().clear();
    state.List_MirrorToArray(-1, -1);
    EXPECT_EQ(state.Queue.rowCount(), 0);
    EXPECT_EQ(state.Queue.columnCount(), 21);
    EXPECT_TRUE(log.text().isEmpty());
}

TEST(DocumentStateTest, EntryUpdateWritesTheListCellAndThatMirroredCellOnly)
{
    DocumentState state;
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

TEST(DocumentStateTest, EntryUpdateKeepsListAndMirrorEqualThroughARun)
{
    DocumentState state;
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

TEST(DocumentStateTest, EntryUpdateWritesASharedRowInPlaceButNeverIntoAThirdHoldersTexts)
{
    DocumentState state;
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

TEST(DocumentStateTest, EntryUpdateOutsideTheListChangesNothing)
{
    DocumentState state;
    addRows(state, kThree);
    state.List_MirrorToArray(-1, -1);
    EXPECT_THROW(state.Entry_Update(3, EntryCell::kProgress, QStringLiteral("x")), OutOfBoundsException);
    EXPECT_THROW(state.Entry_Update(-1, EntryCell::kProgress, QStringLiteral("x")), OutOfBoundsException);
    EXPECT_THROW(state.Entry_Update(0, 21, QStringLiteral("x")), OutOfBoundsException);
    EXPECT_EQ(state.Queue.rowCount(), 3);
    expectMirrorEqualsList(state);
}

TEST(DocumentStateTest, MirroringOneCellAfterAdditionsResizesAndKeepsTheRest)
{
    DocumentState state;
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

TEST(DocumentStateTest, RemovedRowsLeaveTheMirrorAtTheNextWrite)
{
    DocumentState state;
    addRows(state, kThree);
    state.List_MirrorToArray(-1, -1);
    state.queueList().removeEntries(0, 2);
    EXPECT_EQ(state.Queue.rowCount(), 3);
    state.Entry_Update(0, EntryCell::kProgress, QStringLiteral("Connecting..."));
    EXPECT_EQ(state.Queue.rowCount(), 1);
    EXPECT_EQ(state.Queue.cell(0, EntryCell::kProgress), QStringLiteral("Connecting..."));
}

TEST(DocumentStateTest, ASortReachesTheMirrorAtTheNextRebuild)
{
    DocumentState state;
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
TEST(DocumentStateTest, NewRowsJoinTheMirrorAndTheRebuildStillCopiesChangedRows)
{
    DocumentState state;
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

TEST(DocumentStateTest, MirrorFailuresAreLoggedAndKeepTheMirror)
{
    ErrorLogFolder log;
    DocumentState state;
    addRows(state, kThree);
    state.List_MirrorToArray(-1, -1);
    state.List_MirrorToArray(-1, 2);
    state.List_MirrorToArray(3, -1);
    state.List_MirrorToArray(0, 23);
    EXPECT_EQ(log.text().count(QStringLiteral("[Dlg_Main] List_MirrorToArray (method) - Out of Bounds Exception")), 3);
    expectMirrorEqualsList(state);
}

TEST(DocumentStateTest, WorkersReadTheMirrorUnderTheRowBound)
{
    DocumentState state;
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

// ---- Stopping the workers -----------------------------------------------------

class WorkersStopTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    // A `dig` that takes far longer than any test.
    QString slowDig()
    {
        const QString path = m_dir.filePath(QStringLiteral("slow-dig"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return QString();
        file.write("#!/bin/sh\nexec sleep 100\n");
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }

    // An address file long enough to keep a loader busy.
    QString longAddressFile()
    {
        const QString path = m_dir.filePath(QStringLiteral("addresses.txt"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return QString();
        for (int i = 0; i < 200000; ++i)
            file.write(QStringLiteral("user%1@example.com\n").arg(i).toUtf8());
        return path;
    }

    QTemporaryDir m_dir;
};

TEST_F(WorkersStopTest, ClosingStopsAndJoinsLookupsLoaderAndConnections)
{
    CORVANE_SKIP_PROCESS_ON_A_THREAD_UNDER_TSAN();
    MainSettings prefs;
    smtpfake::applyTestSettings(prefs);
    prefs.Prefs_VerifierTimeOut = 60000;
    smtpfake::FakeSmtpServer server;
    server.lineDelayMs = 100000; // the greeting never comes in time: the connection stays open
    if (server.listenLoopback(4200) != smtpfake::ListenResult::Ok)
        GTEST_SKIP() << "loopback port 25 cannot be bound here";

    auto state = std::make_unique<DocumentState>();
    cLookupInterface lookupBridge;
    cLoadFileInterface loadBridge;
    cVerifierInterface verifierBridge;
    int loaderReports = 0;
    QObject::connect(&loadBridge, &cLoadFileInterface::NewAddressFound, [&] { ++loaderReports; });

    // A lookup slot whose `dig` runs for 100 s.
    state->RunControl.Lookup.resize(2);
    state->RunControl.Lookup[1] = std::make_unique<cLookUp>();
    state->RunControl.Lookup[1]->setDigProgram(slowDig());
    state->RunControl.Lookup[1]->setShellTimeout(200000);
    state->RunControl.Lookup[1]->Init(1, &lookupBridge, 0, QStringLiteral("example.com"));
    state->RunControl.Lookup[1]->Run();
    ASSERT_TRUE(smtpfake::spinUntil([&] { return state->RunControl.Lookup[1]->isThreadRunning(); }));

    // A loader with a long file.
    state->LoadFile = std::make_unique<cLoadFile>();
    state->LoadFile->Init(longAddressFile(), &loadBridge, state->gAddressBase);
    state->LoadFile->Run();
    ASSERT_TRUE(smtpfake::spinUntil([&] { return loaderReports > 0; }));

    // A verifier slot connected to a mail server that says nothing yet.
    state->RunControl.MailVerifier.resize(2);
    state->RunControl.MailVerifier[1] = std::make_unique<cVerifier>();
    state->RunControl.MailVerifier[1]->Init(1, &verifierBridge, -1, QStringLiteral("ann@example.com"), server.host);
    state->RunControl.MailVerifier[1]->Connect();
    ASSERT_TRUE(smtpfake::spinUntil([&] { return server.openNow == 1; }));

    // The run's activity.
    platform::ProcessInfo::processInfo().setBackend(platform::makeNoOpActivityBackend());
    state->RunControl.gProcess_Activity = platform::ProcessInfo::processInfo().beginActivity(QStringLiteral("test"));

    QElapsedTimer clock;
    clock.start();
    state->Workers_Stop();
    // Back long before `dig` or the greeting would have ended by themselves.
    EXPECT_LT(clock.elapsed(), 50000);
    EXPECT_EQ(state->RunControl.Lookup.size(), 1u);
    EXPECT_EQ(state->RunControl.Lookup[0], nullptr);
    ASSERT_EQ(state->RunControl.MailVerifier.size(), 1u);
    EXPECT_EQ(state->RunControl.MailVerifier[0], nullptr);
    EXPECT_EQ(state->LoadFile, nullptr);
    EXPECT_EQ(state->RunControl.gProcess_Activity, nullptr);
    EXPECT_EQ(platform::ProcessInfo::processInfo().activityCount(), 0);
    EXPECT_TRUE(smtpfake::spinUntil([&] { return server.openNow == 0; })); // the connection was closed

    const int reportsAtStop = loaderReports;
    smtpfake::spinFor(50);
    EXPECT_EQ(loaderReports, reportsAtStop); // nothing is delivered after the stop
    state.reset();                           // the destructor's second stop does nothing more
}
