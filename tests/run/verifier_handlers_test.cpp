// The verifier side's handlers of a run, without a window: the bridge's
// queries and setters of a row, the verification results and errors as
// they reach the row's cells and the run's counters, and the watchdog. What
// the window would show is read from the run's signals.

#include "run/verification_run.h"

#include "run_without_window.h"

#include "app/core/failures.h"
#include "app/prefs/main_settings.h"
#include "model/queue_model.h"
#include "smtp/result_codes.h"
#include "smtp/verifier.h"
#include "smtp/verifier_handler.h"
#include "texts/internet.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The second address has its domain in capitals, so the domain query below shows that the domain
// cell keeps the case as entered ("X.TEST"), not a lowered form.
const QStringList kThree = {QStringLiteral("ann@x.test"), QStringLiteral("bob@X.TEST"), QStringLiteral("cat@y.test")};

// A run with the list it works on, under the test settings of a run (one
// retry of a failed connection).
struct RunWithList {
    // Members are built in declaration order (settings, list, run), so attachList runs only once
    // all three exist; the run is destroyed first, before the list it is attached to. The single
    // retry is what the time-out detail and the error test's "Retry [1]" then ending on the second
    // attempt depend on.
    RunWithList()
    {
        settings.Prefs_VerifierRetries = 1;
        run.attachList(list);
    }

    void addAddresses(const QStringList &addresses) { addAddressesByHand(list, run, addresses); }
    // The leading :: reaches the header's helper of the same name instead of calling this member
    // again.
    void pretendListRun(const QStringList &addresses) { ::pretendListRun(list, run, addresses); }

    MainSettings settings;
    QueueListModel list;
    VerificationRun run;
};

// Same order as Case::counts below (good, bad, error, verified); the int conversions let it
// compare against a brace list of ints.
QList<int> countsOf(const VerificationRun &run)
{
    return {int(run.Good_Count), int(run.Bad_Count), int(run.Error_Count), int(run.Status_Verified_Count)};
}

} // namespace

// ---- Queries -----------------------------------------------------------------------

TEST(VerifierHandlersTest, QueriesReadTheMirrorWithinItsBound)
{
    RunWithList fixture;
    VerificationRun &run = fixture.run;
    // addAddresses also calls Interface_UI_To_Params, which sets the row bound to 3 before the
    // mirror is rebuilt.
    fixture.addAddresses(kThree);
    run.Entry_Update(1, EntryCell::kRetries, QStringLiteral("2"));
    run.Entry_Update(2, EntryCell::kResultCode, QStringLiteral("3"));
    EXPECT_EQ(run.VerifierInterface_EntryGetDomain(1), QStringLiteral("X.TEST"));
    EXPECT_EQ(run.VerifierInterface_EntryGetRetries(1), 2);
    EXPECT_EQ(run.VerifierInterface_EntryGetRetries(0), 0);
    // Row 2 holds the result code "3" and counts as verified; row 0's result code is empty, so it
    // does not.
    EXPECT_TRUE(run.VerifierInterface_EntryIsVerified(2));
    EXPECT_FALSE(run.VerifierInterface_EntryIsVerified(0));
    // Row -1, the typed address, reads empty but for EntryIsVerified.
    EXPECT_EQ(run.VerifierInterface_EntryGetCellValueStr(-1, 10), QString());
    EXPECT_FALSE(run.VerifierInterface_EntryIsVerified(-1));
    // For row -1 the answer follows Status_Verified_Count: 0 gives false, 1 gives true.
    run.Status_Verified_Count = 1;
    EXPECT_TRUE(run.VerifierInterface_EntryIsVerified(-1));
    // A row at the bound reads empty although the list holds it; the
    // count is the bound, not the list's.
    fixture.list.appendEntry(QueueEntry::makeNew(QString(), QStringLiteral("dan@y.test"), QStringLiteral("--"),
                                                 QStringLiteral("y.test")));
    // The mirror now has four rows, but Interface_UI_To_Params is not called again, so the bound
    // stays at 3.
    run.List_MirrorToArray(-1, -1);
    EXPECT_EQ(run.VerifierInterface_EntryGetListCount(), 3);
    // A cell written to the list alone is not seen until the mirror is rebuilt.
    fixture.list.setCell(0, EntryCell::kExchangers, QStringLiteral("mx.x.test"));
    EXPECT_EQ(run.VerifierInterface_EntryGetCellValueStr(0, EntryCell::kExchangers), QString());
    // Unlike the workers' Queue_Get, which returns empty for column 21, this query throws.
    EXPECT_THROW(run.VerifierInterface_EntryGetCellValueStr(0, 21), OutOfBoundsException);
}

TEST(VerifierHandlersTest, SettersWriteListAndMirrorOnlyDuringTheRun)
{
    RunWithList fixture;
    VerificationRun &run = fixture.run;
    const QueueListModel &list = fixture.list;
    // pretendListRun sets Status_Processing, which these setters need before they write anything.
    fixture.pretendListRun(kThree);
    run.VerifierInterface_EntryUpdateProgress(0, QStringLiteral("Connecting..."));
    run.VerifierInterface_EntrySetRetries(0, 3);
    run.VerifierInterface_EntrySetStatus(0, QStringLiteral("[Locked]"));
    EXPECT_EQ(list.cell(0, EntryCell::kProgress), QStringLiteral("Connecting..."));
    EXPECT_EQ(run.Queue.cell(0, EntryCell::kProgress), QStringLiteral("Connecting..."));
    EXPECT_EQ(run.VerifierInterface_EntryGetRetries(0), 3);
    EXPECT_EQ(run.VerifierInterface_EntryGetStatus(0), QStringLiteral("[Locked]"));
    // The typed address and rows past the list are left alone.
    run.VerifierInterface_EntryUpdateProgress(-1, QStringLiteral("x"));
    run.VerifierInterface_EntryUpdateProgress(3, QStringLiteral("x"));
    // Once the run has ended, a late record reopens no row.
    run.Status_Processing = false;
    run.VerifierInterface_EntryUpdateProgress(1, QStringLiteral("Connecting..."));
    EXPECT_EQ(list.cell(1, EntryCell::kProgress), QString());
}

// The slots' own queries are in verification_run_test.cpp; a missing slot
// starts no connection.
TEST(VerifierHandlersTest, SlotQueriesTreatMissingSlotsAsEmpty)
{
    RunWithList fixture;
    VerificationRun &run = fixture.run;
    run.MailVerifier.resize(3);
    run.MailVerifier[1] = std::make_unique<cVerifier>();
    // Slot 2 was sized but left null, so starting a connection on it fails with
    // NilObjectException.
    EXPECT_THROW(run.VerifierInterface_VerifierInit(2, 0), NilObjectException);
}

// ---- Verification results -------------------------------------------------------------

TEST(VerifierHandlersTest, VerifyResultWritesTheRowAndCountsOnce)
{
    // Each case pairs a result code and text with the cells, picture and counters they should
    // produce.
    struct Case {
        const char *name;
        int code;
        QString text;
        QString result;
        QString detail;
        QString resultCode;
        EntryPicture picture;
        QList<int> counts; // good, bad, error, verified
    };
    const QString valid = QStringLiteral("This e-mail address is valid.");
    const Case cases[] = {
        {"valid", 500, valid, "Valid", valid, "2", EntryPicture::Icon_OK_Thick, {1, 0, 0, 1}},
        {"looks valid", 501, valid, "Looks valid", valid, "1", EntryPicture::Icon_OK_Thick, {1, 0, 0, 1}},
        {"bad", 213, "bad.", "Bad", "bad.", "-2", EntryPicture::Icon_KO_Thick, {0, 1, 0, 1}},
        {"looks bad", 2037, "bad?", "Looks Bad", "bad?", "-1", EntryPicture::Icon_KO_Thick, {0, 1, 0, 1}},
        {"time-out", 2036, "", "Timeout", "Connection closed after 1 unsuccessful retries.", "3",
         EntryPicture::IconAlert, {0, 0, 1, 1}},
        {"unable", 5000, "refused.", "Unable to test", "refused.", "3", EntryPicture::IconAlert, {0, 0, 1, 1}},
        {"retry", 1007, "2", "Retry [2]", "Retry [2]", "", EntryPicture::Icon_Refresh, {0, 0, 0, 0}},
        {"other", 42, "odd", "", "odd", "", EntryPicture::IconAlert, {0, 0, 0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new fixture for each case, so every counter starts at zero.
        RunWithList fixture;
        VerificationRun &run = fixture.run;
        const QueueListModel &list = fixture.list;
        QSignalSpy shown(&run, &VerificationRun::rowShown);
        QSignalSpy finishes(&run, &VerificationRun::ending);
        fixture.pretendListRun(kThree);
        run.VerifierInterface_VerifyResult(1, c.text, c.code, QStringLiteral("250 2.1.5 OK"));
        EXPECT_EQ(list.cell(1, EntryCell::kProgress), c.result);
        EXPECT_EQ(list.cell(1, EntryCell::kDetail), c.detail);
        EXPECT_EQ(run.Queue.cell(1, EntryCell::kDetail), c.detail);
        EXPECT_EQ(list.cell(1, EntryCell::kResultCode), c.resultCode);
        EXPECT_EQ(int(list.picture(1)), int(c.picture));
        // The server reply given as the last argument is kept as the tag of the status cell, not
        // as its text.
        EXPECT_EQ(list.tag(1, EntryCell::kVerifierStatus), QStringLiteral("250 2.1.5 OK"));
        EXPECT_EQ(countsOf(run), c.counts);
        // The row is shown (the window selects it).
        ASSERT_FALSE(shown.isEmpty());
        EXPECT_EQ(shown.last().at(0).toLongLong(), 1);
        if (c.code == 1007) {
            EXPECT_EQ(list.cell(1, EntryCell::kRetries), QStringLiteral("2"));
        }
        // A second result for the row: its cells change, the row is not counted again.
        run.VerifierInterface_VerifyResult(1, QStringLiteral("again"), VerifyResultCode::kValid, QString());
        EXPECT_EQ(list.cell(1, EntryCell::kProgress), QStringLiteral("Valid"));
        EXPECT_EQ(run.Status_Verified_Count, 1);
        EXPECT_TRUE(run.Status_Processing);
        EXPECT_EQ(finishes.count(), 0);
    }
}

// ---- Verification errors ---------------------------------------------------------------

TEST(VerifierHandlersTest, VerifyErrorRetriesWithinTheSettingThenEnds)
{
    RunWithList fixture;
    VerificationRun &run = fixture.run;
    const QueueListModel &list = fixture.list;
    fixture.pretendListRun(kThree);
    // The row is marked locked first, so the next check shows that a retry clears the status cell.
    run.Entry_Update(2, EntryCell::kVerifierStatus, QStringLiteral("[Locked]"));
    // The last argument is the attempt. Attempt 1 is within the one-retry setting: the row goes
    // back as "Retry [1]" without a result code or a count.
    run.VerifierInterface_VerifyError(2, 101, 1);
    EXPECT_EQ(list.cell(2, EntryCell::kDetail), QStringLiteral("[Error #101] Error opening connection."));
    EXPECT_EQ(list.cell(2, EntryCell::kProgress), QStringLiteral("Retry [1]"));
    EXPECT_EQ(list.cell(2, EntryCell::kVerifierStatus), QString());
    EXPECT_EQ(list.cell(2, EntryCell::kResultCode), QString());
    EXPECT_EQ(list.picture(2), EntryPicture::IconAlert);
    EXPECT_EQ(run.Status_Verified_Count, 0);
    // Attempt 2 is past the setting, so the row ends as an error: result code "3", the error
    // counter goes up and the row is counted as verified.
    run.VerifierInterface_VerifyError(2, 101, 2);
    EXPECT_EQ(list.cell(2, EntryCell::kProgress), QStringLiteral("[Error #101]"));
    EXPECT_EQ(list.cell(2, EntryCell::kResultCode), QStringLiteral("3"));
    EXPECT_EQ(run.Error_Count, 1);
    EXPECT_EQ(run.Status_Verified_Count, 1);
    // An error number without a text.
    run.VerifierInterface_VerifyError(0, 5, 2);
    EXPECT_EQ(list.cell(0, EntryCell::kDetail), QStringLiteral("[Error #5] "));
    EXPECT_EQ(run.Error_Count, 2);
}

// ---- Watchdog -----------------------------------------------------------------------------

TEST(VerifierHandlersTest, TheWatchdogIsArmedAtTheEndOfTheList)
{
    RunWithList fixture;
    VerificationRun &run = fixture.run;
    fixture.pretendListRun(kThree);
    QTimer *watchdog = run.VerifierTimeout();
    // The long interval keeps the watchdog from firing while the test checks its state.
    watchdog->setInterval(60000);
    // Row 1 of three arms nothing. Row 2, the list's last row, arms a single-shot timer.
    run.VerifierInterface_VerifierActivateTimeout(1);
    EXPECT_FALSE(watchdog->isActive());
    run.VerifierInterface_VerifierActivateTimeout(2);
    EXPECT_TRUE(watchdog->isActive());
    EXPECT_TRUE(watchdog->isSingleShot());
    run.Status_Verified_Count = 3;
    // With the verified count at 3 (the whole list), the report stops the watchdog that row 2
    // armed.
    run.VerifierInterface_VerifierActivateTimeout(3);
    EXPECT_FALSE(watchdog->isActive());
    // A report after the run has ended arms nothing.
    run.Status_Verified_Count = 0;
    run.Status_Processing = false;
    run.VerifierInterface_VerifierActivateTimeout(3);
    EXPECT_FALSE(watchdog->isActive());
}

// Row 0 is a row like any other: a stall on it sends the run round again
// from row 0.
TEST(VerifierHandlersTest, TheWatchdogSendsRowsInProgressRoundAgain)
{
    struct Case {
        const char *name;
        QList<int> inProgress;
        int last;
    };
    // In each case the expected Last is the lowest row in progress: {1,3} gives 1, and {0,3} and
    // {0} give 0.
    const Case cases[] = {{"rows 1 and 3", {1, 3}, 1}, {"rows 0 and 3", {0, 3}, 0}, {"row 0 only", {0}, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RunWithList fixture;
        VerificationRun &run = fixture.run;
        const QueueListModel &list = fixture.list;
        // The watchdog sets Last on the handler, so one must exist.
        run.VerifierHandler = std::make_unique<cVerifierHandler>(nullptr);
        fixture.pretendListRun({"a@x.test", "b@x.test", "c@x.test", "d@x.test", "e@x.test"});
        run.MailVerifier.resize(4);
        // Slots 0, 1 and 3 stay null; only slot 2 holds a locked verifier, which the watchdog
        // should unlock and mark done.
        run.MailVerifier[2] = std::make_unique<cVerifier>();
        run.MailVerifier[2]->isLocked = true;
        // The three texts cycle over the rows in progress, so each one is seen as a row still in
        // progress.
        const QStringList texts = {"Scanning...", "Retry [1]", "Connecting..."};
        for (int i = 0; i < c.inProgress.size(); ++i) {
            const int row = c.inProgress.at(i);
            run.Entry_Update(row, EntryCell::kProgress, texts.at(i % texts.size()));
            run.Entry_Update(row, EntryCell::kRetries, QStringLiteral("1"));
            run.Entry_Update(row, EntryCell::kVerifierStatus, QStringLiteral("[Locked]"));
            run.Entry_Update(row, EntryCell::kExchangers, QStringLiteral("mx.x.test"));
        }
        // Row 4 has a final result, and the watchdog must leave it as it is.
        run.Entry_Update(4, EntryCell::kProgress, QStringLiteral("Valid"));
        // The spies start after the setup, so they see only what the watchdog emits.
        QSignalSpy console(&run, &VerificationRun::consoleLine);
        QSignalSpy beeps(&run, &VerificationRun::beepAsked);
        QSignalSpy finishes(&run, &VerificationRun::ending);
        run.VerifierTimeout_Action();
        EXPECT_TRUE(run.Status_Processing);
        EXPECT_EQ(finishes.count(), 0);
        EXPECT_EQ(run.VerifierHandler->Last, c.last);
        // The watchdog restarts Timer1 as a repeating timer and counts one main retry.
        EXPECT_TRUE(run.Timer1()->isActive());
        EXPECT_FALSE(run.Timer1()->isSingleShot());
        EXPECT_EQ(run.MainRetries, 1);
        EXPECT_FALSE(run.MailVerifier[2]->isLocked);
        EXPECT_TRUE(run.MailVerifier[2]->isDone);
        QStringList expectedLog;
        for (int row : c.inProgress) {
            for (int cell : {EntryCell::kProgress, EntryCell::kRetries, EntryCell::kVerifierStatus}) {
                EXPECT_EQ(list.cell(row, cell), QString());
                EXPECT_EQ(run.Queue.cell(row, cell), QString());
            }
            // The channel is "0" followed by the row ("00", "03"), as consoleEntriesOf splits it
            // off. The exchanger and address in the line are read from cells the reset leaves as
            // they are.
            expectedLog << QStringLiteral("0%1|~ Resetting: [mx.x.test] for <%2> verifiy retry")
                               .arg(row)
                               .arg(list.cell(row, EntryCell::kAddress));
        }
        EXPECT_EQ(consoleEntriesOf(console), expectedLog);
        EXPECT_EQ(list.cell(4, EntryCell::kProgress), QStringLiteral("Valid"));
        // There is one beep for each watchdog action, even with two rows reset.
        EXPECT_EQ(beeps.count(), 1);
        // Stops the repeating timer, so none is left running when this case's fixture goes away.
        run.Timer1()->stop();
    }
}
