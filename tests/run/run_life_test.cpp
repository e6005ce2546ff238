// The run's life without a window: the resets, the end and the user's stop
// as the run makes them on the list it works on, and what it tells its
// window through its signals.

#include "model/queue_model.h"
#include "run/verification_run.h"
#include "texts/catalogue.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

// A run with its list, and the news it gave.
struct RunWithList {
    RunWithList()
    {
        run.attachList(list);
        QObject::connect(&run, &VerificationRun::statusText, [this](const QString &text, bool isError) {
            statuses << text;
            errorStatuses << isError;
        });
        QObject::connect(&run, &VerificationRun::documentChanged, [this] { news << QStringLiteral("documentChanged"); });
        QObject::connect(&run, &VerificationRun::fullResetDone, [this] { news << QStringLiteral("fullResetDone"); });
        QObject::connect(&run, &VerificationRun::ending, [this] { news << QStringLiteral("ending"); });
        QObject::connect(&run, &VerificationRun::finished, [this] { news << QStringLiteral("finished"); });
        QObject::connect(&run, &VerificationRun::stopped, [this] { news << QStringLiteral("stopped"); });
        QObject::connect(&run, &VerificationRun::stopMarked, [this] { news << QStringLiteral("stopMarked"); });
        QObject::connect(&run, &VerificationRun::menusChanged, [this] { news << QStringLiteral("menusChanged"); });
    }
    void addRows(const QStringList &addresses)
    {
        std::vector<QueueEntry> entries;
        for (const QString &address : addresses)
            entries.push_back(QueueEntry::makeNew(QString::fromLatin1(address.toUtf8().toBase64()), address,
                                                  QStringLiteral("--"), address.section(u'@', 1)));
        list.appendEntries(std::move(entries));
        run.List_MirrorToArray(-1, -1);
        run.Interface_UI_To_Params();
    }
    QueueListModel list;
    VerificationRun run;
    QStringList statuses;
    QList<bool> errorStatuses;
    QStringList news;
};

} // namespace

TEST(RunLifeTest, ThePreRunResetKeepsFinalResultsAndCountsThem)
{
    RunWithList t;
    t.addRows({"a@x.test", "b@x.test", "c@x.test", "d@x.test", "e@x.test", "A@x.test"});
    const QStringList codes = {"2", "-1", "3", "", "Retry [1]", "1"};
    for (int row = 0; row < codes.size(); ++row) {
        t.run.Entry_Update(row, EntryCell::kResultCode, codes.at(row));
        t.run.Entry_Update(row, EntryCell::kProgress, QStringLiteral("something"));
        t.list.setPicture(row, EntryPicture::IconAlert);
    }
    t.run.Verify_Reset_Errors();
    for (int row : {2, 3, 4}) {
        EXPECT_EQ(t.list.cell(row, EntryCell::kProgress), QString());
        EXPECT_EQ(t.list.cell(row, EntryCell::kResultCode), QString());
        EXPECT_EQ(t.list.picture(row), EntryPicture::Icon_Recipient_Generic);
        EXPECT_EQ(t.run.Queue.cell(row, EntryCell::kProgress), QString());
    }
    for (int row : {0, 1, 5})
        EXPECT_EQ(t.list.cell(row, EntryCell::kProgress), QStringLiteral("something"));
    EXPECT_EQ(t.run.Good_Count, 1); // a@ and A@ are one address
    EXPECT_EQ(t.run.Bad_Count, 1);
    EXPECT_EQ(t.run.Status_Verified_Count, 2);
    EXPECT_EQ(t.run.Status_Lookup_Count, 3);
    EXPECT_TRUE(t.news.isEmpty());

    // The full reset (the list's page shown): every row, the counters and
    // the counted addresses; the window is told the document changed, then
    // to show the reset.
    t.run.Verify_Reset_Full();
    for (int row = 0; row < 6; ++row) {
        EXPECT_EQ(t.list.cell(row, EntryCell::kProgress), QString());
        EXPECT_EQ(t.list.cell(row, EntryCell::kResultCode), QString());
        EXPECT_FALSE(t.list.cell(row, EntryCell::kAddress).isEmpty());
    }
    EXPECT_EQ(t.run.Good_Count, 0);
    EXPECT_EQ(t.run.Status_Verified_Count, 0);
    EXPECT_FALSE(t.run.Entry_Verified(QStringLiteral("a@x.test")));
    EXPECT_EQ(t.news, QStringList({"documentChanged", "fullResetDone"}));

    // The typed address's page shown: the rows keep their results.
    VerificationRun::WindowAnswers answers;
    answers.shownPage = [] { return 1; };
    t.run.setWindowAnswers(answers);
    t.run.Entry_Update(0, EntryCell::kResultCode, QStringLiteral("2"));
    t.run.Verify_Reset_Full();
    EXPECT_EQ(t.list.cell(0, EntryCell::kResultCode), QStringLiteral("2"));
    EXPECT_EQ(t.news, QStringList({"documentChanged", "fullResetDone", "fullResetDone"}));
}

TEST(RunLifeTest, TheEndClosesOpenRows)
{
    RunWithList t;
    t.addRows({"a@x.test", "b@x.test", "c@x.test", "d@x.test"});
    t.run.page = 0;
    t.run.Status_Processing = true;
    t.run.Entry_Update(0, EntryCell::kProgress, QStringLiteral("Retry [1]"));
    t.run.Entry_Update(1, EntryCell::kProgress, QStringLiteral("Scanning..."));
    t.run.Entry_Update(1, EntryCell::kResultCode, QStringLiteral("2")); // keeps its code
    t.run.Entry_Update(2, EntryCell::kProgress, QStringLiteral("Bad"));
    t.run.Entry_Update(2, EntryCell::kResultCode, QStringLiteral("-2"));
    t.run.Status_Verified_Count = 2;
    t.run.Timer1()->start(60000);
    t.run.Verify_Finish();
    EXPECT_EQ(t.list.cell(0, EntryCell::kProgress), QStringLiteral("Unable to test"));
    EXPECT_EQ(t.list.cell(0, EntryCell::kResultCode), QStringLiteral("3"));
    EXPECT_EQ(t.list.cell(1, EntryCell::kProgress), QStringLiteral("Unable to test"));
    EXPECT_EQ(t.list.cell(1, EntryCell::kResultCode), QStringLiteral("2"));
    EXPECT_EQ(t.list.cell(2, EntryCell::kProgress), QStringLiteral("Bad"));
    EXPECT_EQ(t.list.cell(3, EntryCell::kResultCode), QStringLiteral("3"));
    EXPECT_EQ(t.run.Error_Count, 2);
    EXPECT_EQ(t.run.Queue.cell(3, EntryCell::kResultCode), QStringLiteral("3"));
    EXPECT_FALSE(t.run.Status_Processing);
    EXPECT_FALSE(t.run.Timer1()->isActive());
    // A short list's end is counted in the step that ends it: the window
    // leaves its running view, then shows the idle state.
    EXPECT_FALSE(t.run.endCountAtWork);
    EXPECT_EQ(t.run.Status_Verified_Count, 4);
    EXPECT_EQ(t.news, QStringList({"ending", "finished"}));
    ASSERT_FALSE(t.statuses.isEmpty());
    EXPECT_EQ(t.statuses.last(), QStringLiteral("Idle..."));
}

TEST(RunLifeTest, AStopMarksTheUnfinishedRowsAndEndsTheRun)
{
    RunWithList t;
    t.addRows({"ann@x.test", "bob@X.TEST", "cat@y.test", "dan@y.test", "eve@y.test"});
    t.run.page = 0;
    t.run.Status_Processing = true;
    t.run.Entry_Update(1, EntryCell::kLookupOutcome, QStringLiteral("Found"));
    t.run.Entry_Update(1, EntryCell::kExchangers, QStringLiteral("127.26.255.7"));
    t.run.Entry_Update(1, EntryCell::kProgress, QStringLiteral("Connecting..."));
    t.run.Entry_Update(2, EntryCell::kLookupOutcome, QStringLiteral("Found"));
    t.run.Entry_Update(2, EntryCell::kProgress, QStringLiteral("Valid"));
    t.run.Entry_Update(2, EntryCell::kResultCode, QStringLiteral("2"));
    t.list.setPicture(2, EntryPicture::Icon_OK_Thick);
    // Rows in a retry: after a retry notice, and after a connection error.
    for (const auto &[row, picture] : {std::pair{3, EntryPicture::Icon_Refresh}, {4, EntryPicture::IconAlert}}) {
        t.run.Entry_Update(row, EntryCell::kLookupOutcome, QStringLiteral("Found"));
        t.run.Entry_Update(row, EntryCell::kProgress, QStringLiteral("Retry [1]"));
        t.list.setPicture(row, picture);
    }
    t.run.Timer1()->start(60000);
    t.run.Verify_Cancel();
    // A row the stop marks shows what it is, untested: no picture of a test
    // still going on, nor of a result it does not count.
    for (const int row : {0, 1, 3, 4}) {
        EXPECT_EQ(t.list.cell(row, EntryCell::kProgress), QStringLiteral("Cancelled")) << row;
        EXPECT_EQ(t.list.picture(row), EntryPicture::Icon_Recipient_Generic) << row;
    }
    EXPECT_EQ(t.list.picture(2), EntryPicture::Icon_OK_Thick);
    EXPECT_EQ(t.list.cell(0, EntryCell::kLookupOutcome), QStringLiteral("Cancelled"));
    EXPECT_EQ(t.list.cell(0, EntryCell::kProgress), QStringLiteral("Cancelled"));
    EXPECT_EQ(t.list.cell(0, EntryCell::kLookupDone), QStringLiteral("Done"));
    EXPECT_EQ(t.list.cell(0, EntryCell::kResultCode), QStringLiteral("3"));
    EXPECT_EQ(t.list.cell(1, EntryCell::kLookupOutcome), QStringLiteral("Found"));
    EXPECT_EQ(t.list.cell(1, EntryCell::kProgress), QStringLiteral("Cancelled"));
    EXPECT_EQ(t.list.cell(1, EntryCell::kResultCode), QStringLiteral("3"));
    EXPECT_EQ(t.list.cell(2, EntryCell::kProgress), QStringLiteral("Valid"));
    EXPECT_EQ(t.run.Error_Count, 0);
    // The list alone is marked; the mirror keeps its texts until the next run.
    EXPECT_EQ(t.run.Queue.cell(0, EntryCell::kLookupOutcome), QString());
    EXPECT_FALSE(t.run.Status_Processing);
    EXPECT_FALSE(t.run.Timer1()->isActive());
    EXPECT_FALSE(t.run.cancelAtWork);
    EXPECT_EQ(t.run.cancelShares, 1);
    // The line keeps saying that the user stopped the run, as an error.
    ASSERT_FALSE(t.statuses.isEmpty());
    EXPECT_EQ(t.statuses.last(), QStringLiteral("Operation cancelled by user!"));
    EXPECT_TRUE(t.errorStatuses.last());
    EXPECT_EQ(t.statuses.count(QStringLiteral("Idle...")), 0);
    EXPECT_EQ(t.news, QStringList({"stopped", "stopMarked", "ending", "finished", "menusChanged"}));
}

TEST(RunLifeTest, StartDoesNothingOnAnEmptyListOrAnInvalidAddress)
{
    RunWithList t;
    QStringList news;
    QObject::connect(&t.run, &VerificationRun::started, [&] { news << QStringLiteral("started"); });
    t.run.Verify_Start();
    EXPECT_FALSE(t.run.Status_Processing);
    EXPECT_TRUE(t.statuses.isEmpty());
    EXPECT_EQ(t.run.MailVerifier.size(), size_t(1));
    // The typed address's page, with a text that is no address.
    VerificationRun::WindowAnswers answers;
    answers.shownPage = [] { return 1; };
    answers.typedAddress = [] { return QStringLiteral("not an address"); };
    t.run.setWindowAnswers(answers);
    t.run.Verify_Start();
    EXPECT_FALSE(t.run.Status_Processing);
    EXPECT_TRUE(t.statuses.isEmpty());
    EXPECT_EQ(t.run.MailVerifier.size(), size_t(1));
    EXPECT_TRUE(news.isEmpty());
    EXPECT_TRUE(t.news.isEmpty());
}

// Start on a list whose every row already has a result starts nothing: the
// status line says why and how to test again (Reset).
TEST(RunLifeTest, StartOnAListWithEveryResultSaysWhyItDoesNothing)
{
    RunWithList t;
    t.addRows({"ann@x.test", "bob@X.TEST", "cat@y.test"});
    const QStringList codes = {"2", "-1", "-2"};
    for (int row = 0; row < 3; ++row) {
        t.run.Entry_Update(row, EntryCell::kResultCode, codes.at(row));
        t.run.Entry_Update(row, EntryCell::kProgress, QStringLiteral("Done before"));
    }
    t.run.Verify_Start();
    EXPECT_FALSE(t.run.Status_Processing);
    EXPECT_FALSE(t.run.Timer1()->isActive());
    EXPECT_EQ(t.statuses, QStringList({"Every address already has a result. Use Reset to test again."}));
    EXPECT_EQ(t.list.cell(0, EntryCell::kAddress), QStringLiteral("ann@x.test"));
    EXPECT_EQ(t.list.cell(2, EntryCell::kAddress), QStringLiteral("cat@y.test"));
    EXPECT_EQ(t.list.cell(1, EntryCell::kProgress), QStringLiteral("Done before"));
    EXPECT_EQ(t.run.MailVerifier.size(), size_t(1));
    EXPECT_TRUE(t.news.isEmpty());
}

// The pacing tick belongs to a run in progress: without one it stops its
// timer and starts nothing; what it asks the window to show is one batch.
TEST(RunLifeTest, ThePacingTickStopsWithoutARun)
{
    RunWithList t;
    int begun = 0;
    int ended = 0;
    QObject::connect(&t.run, &VerificationRun::displayBatchBegins, [&] { ++begun; });
    QObject::connect(&t.run, &VerificationRun::displayBatchEnds, [&] { ++ended; });
    t.run.Timer1()->start(60000);
    t.run.Timer1_Action();
    EXPECT_FALSE(t.run.Timer1()->isActive());
    EXPECT_EQ(begun, 1);
    EXPECT_EQ(ended, 1);
}
