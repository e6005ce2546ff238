// Activities that keep the system awake during a run: begin, replace, end,
// and two holders side by side. The backend is replaced: no test needs a
// D-Bus daemon.
#include "platform/process_activity.h"

#include <QDBusConnection>
#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Shared by the backend and every inhibition it makes: held counts inhibitions still alive, made
// counts calls to inhibit, and lastReason keeps the reason given in the latest call.
struct Record {
    int held = 0;
    int made = 0;
    QString lastReason;
};

// Counts itself into held for as long as it exists, so held shows whether an ended activity really
// let its inhibition go.
class RecordedInhibition final : public platform::SleepInhibition
{
public:
    explicit RecordedInhibition(std::shared_ptr<Record> record) : mRecord(std::move(record)) { ++mRecord->held; }
    ~RecordedInhibition() override { --mRecord->held; }

private:
    // A shared owner lets the record outlive a backend that is replaced while inhibitions are
    // still held.
    std::shared_ptr<Record> mRecord;
};

class RecordingBackend final : public platform::ActivityBackend
{
public:
    explicit RecordingBackend(std::shared_ptr<Record> record) : mRecord(std::move(record)) {}
    // Records each call and hands back a fresh inhibition that the caller then owns.
    std::unique_ptr<platform::SleepInhibition> inhibit(const QString &reason) override
    {
        ++mRecord->made;
        mRecord->lastReason = reason;
        return std::make_unique<RecordedInhibition>(mRecord);
    }

private:
    std::shared_ptr<Record> mRecord;
};

class ProcessActivityTest : public ::testing::Test
{
protected:
    // The backend belongs to the process-wide ProcessInfo. TearDown puts the no-op backend back so
    // that later tests never count into this test's record.
    void SetUp() override { info().setBackend(std::make_unique<RecordingBackend>(record)); }
    void TearDown() override { info().setBackend(platform::makeNoOpActivityBackend()); }

    static platform::ProcessInfo &info() { return platform::ProcessInfo::processInfo(); }

    std::shared_ptr<Record> record = std::make_shared<Record>();
};

TEST_F(ProcessActivityTest, EndingWithoutActivityOnlyRefreshesTheProcessInfo)
{
    std::unique_ptr<platform::ProcessActivity> activity;
    platform::ProcessInfo *processInfo = nullptr;
    // Ending with no activity leaves the pointer null and never calls the backend, but it still
    // fills in the ProcessInfo pointer.
    reDevuvod::Application_SetAppNapStatus(true, activity, processInfo);
    EXPECT_EQ(processInfo, &info());
    EXPECT_EQ(activity, nullptr);
    EXPECT_EQ(info().activityCount(), 0);
    EXPECT_EQ(record->made, 0);
}

TEST_F(ProcessActivityTest, BeginAndEnd)
{
    std::unique_ptr<platform::ProcessActivity> activity;
    platform::ProcessInfo *processInfo = nullptr;
    // false begins an activity with a fixed reason, and the same reason reaches the backend.
    reDevuvod::Application_SetAppNapStatus(false, activity, processInfo);
    ASSERT_NE(activity, nullptr);
    EXPECT_EQ(processInfo, &info());
    EXPECT_EQ(activity->reason(), QStringLiteral("User-requested action initiated"));
    EXPECT_EQ(record->lastReason, QStringLiteral("User-requested action initiated"));
    EXPECT_TRUE(activity->holdsSystemAwake());
    EXPECT_EQ(info().activityCount(), 1);
    EXPECT_EQ(record->held, 1);

    // true ends the activity: the pointer is reset, which destroys its inhibition and brings held
    // back to zero.
    reDevuvod::Application_SetAppNapStatus(true, activity, processInfo);
    EXPECT_EQ(activity, nullptr);
    EXPECT_EQ(info().activityCount(), 0);
    EXPECT_EQ(record->held, 0);
}

TEST_F(ProcessActivityTest, BeginningTwiceLeavesOnlyTheNewerRunning)
{
    std::unique_ptr<platform::ProcessActivity> activity;
    platform::ProcessInfo *processInfo = nullptr;
    reDevuvod::Application_SetAppNapStatus(false, activity, processInfo);
    const platform::ProcessActivity *first = activity.get();
    // Beginning again replaces the activity. made reaches 2 while held stays at 1, so the first
    // activity's inhibition was destroyed when it was replaced.
    reDevuvod::Application_SetAppNapStatus(false, activity, processInfo);
    EXPECT_NE(activity.get(), first);
    EXPECT_EQ(info().activityCount(), 1);
    EXPECT_EQ(record->made, 2);
    EXPECT_EQ(record->held, 1);
    reDevuvod::Application_SetAppNapStatus(true, activity, processInfo);
    EXPECT_EQ(record->held, 0);
}

TEST_F(ProcessActivityTest, TwoHoldersAreIndependent)
{
    std::unique_ptr<platform::ProcessActivity> windowA;
    std::unique_ptr<platform::ProcessActivity> windowB;
    platform::ProcessInfo *infoA = nullptr;
    platform::ProcessInfo *infoB = nullptr;
    // Each holder owns its own activity, and ProcessInfo counts both.
    reDevuvod::Application_SetAppNapStatus(false, windowA, infoA);
    reDevuvod::Application_SetAppNapStatus(false, windowB, infoB);
    EXPECT_EQ(info().activityCount(), 2);
    reDevuvod::Application_SetAppNapStatus(true, windowA, infoA);
    EXPECT_EQ(windowA, nullptr);
    ASSERT_NE(windowB, nullptr);
    EXPECT_EQ(info().activityCount(), 1);
    EXPECT_EQ(record->held, 1);
    // Destroying a ProcessActivity without the call still ends it, both in the count and in the
    // backend.
    windowB.reset(); // the window goes away while running
    EXPECT_EQ(info().activityCount(), 0);
    EXPECT_EQ(record->held, 0);
}

TEST_F(ProcessActivityTest, NoOpBackendStillCountsTheActivity)
{
    // The no-op backend holds nothing awake, but the activity is counted all the same.
    info().setBackend(platform::makeNoOpActivityBackend());
    auto activity = info().beginActivity(QStringLiteral("test"));
    EXPECT_FALSE(activity->holdsSystemAwake());
    EXPECT_EQ(info().activityCount(), 1);
    activity.reset();
    EXPECT_EQ(info().activityCount(), 0);
}

TEST(Sandbox, NeverSandboxed)
{
    EXPECT_FALSE(reDevuvod::Sandbox_isSandboxed());
}

} // namespace

namespace {

// The desktop backend must answer promptly and quietly where no bus is
// reachable (as on a build machine); where one is, it may hold a lock, which
// is released again at once.
TEST(DesktopActivityBackend, AnswersPromptlyWithOrWithoutABus)
{
    // Checks for either bus, because the backend may be answered over either one.
    const bool anyBus = QDBusConnection::systemBus().isConnected() || QDBusConnection::sessionBus().isConnected();
    auto backend = platform::makeDesktopActivityBackend();
    QElapsedTimer timer;
    timer.start();
    auto inhibition = backend->inhibit(QStringLiteral("Corvane test"));
    // Each bus call gives up after a second: well before the bus's own
    // 25 s default, even on a busy machine.
    EXPECT_LT(timer.elapsed(), 20000);
    if (!anyBus) {
        // With no bus, inhibit returns null. Where a bus exists the result may go either way, so
        // only the time is checked.
        EXPECT_EQ(inhibition, nullptr);
    }
    // Resetting the inhibition at once releases any lock taken on a real machine.
    inhibition.reset();
}

} // namespace
