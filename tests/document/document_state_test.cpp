// The per-window state: initial values and the stopping of the window's
// workers. The list's mirror is the run's (tests/run/run_mirror_test.cpp).

#include "app/core/failures.h"
#include "document/document_state.h"
#include "loading/load_file.h"
#include "lookup/lookup_interface.h"
#include "lookup/lookup_slot.h"
#include "platform/process_activity.h"
#include "smtp/verifier.h"

#include "smtp/smtp_fakes.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(DocumentStateTest, ANewWindowStartsWithTheInitialValues)
{
    // A default-constructed state holds the values a new window starts from.
    const DocumentState state;
    EXPECT_TRUE(state.crlf.isEmpty());
    EXPECT_FALSE(state.Undo_Available);
    EXPECT_TRUE(state.FocusedControl.isNull());
    EXPECT_TRUE(state.Undo_Buffer.isEmpty());
    EXPECT_TRUE(state.FileToProcess.isEmpty());
    // The worker vectors start with one null slot at index 0. The stop test below therefore
    // resizes to 2 and uses index 1, and expects the vectors back at one null slot afterwards.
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
    // DNSServerIndex is the one numeric field here that starts at 1 rather than 0.
    EXPECT_EQ(state.RunControl.DNSServerIndex, 1);
    for (const QString *text : {&state.ResultFile, &state.gCurrentStatusString, &state.RunControl.Status_SingleEntryLookupResult,
                                &state.RunControl.Status_SingleEntrySMTPResponse, &state.VerifyDocumentFile,
                                &state.SandBox_BookMark})
        EXPECT_TRUE(text->isEmpty());
    EXPECT_EQ(state.queueList().count(), 0);
}

// ---- Stopping the workers -----------------------------------------------------

class WorkersStopTest : public ::testing::Test {
protected:
    // Both helpers write into this temporary directory. Each returns an empty path if its file
    // cannot be opened.
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    // A `dig` that takes far longer than any test.
    QString slowDig()
    {
        const QString path = m_dir.filePath(QStringLiteral("slow-dig"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return QString();
        // The script replaces its shell with `sleep 100`, so it ends only when killed or after 100
        // s.
        file.write("#!/bin/sh\nexec sleep 100\n");
        file.close();
        // Without the owner-execute bit the script could not be run as a program.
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
    // The test is skipped rather than failed when the fake server cannot listen.
    if (server.listenLoopback(4200) != smtpfake::ListenResult::Ok)
        GTEST_SKIP() << "loopback port 25 cannot be bound here";

    auto state = std::make_unique<DocumentState>();
    cLookupInterface lookupBridge;
    cLoadFileInterface loadBridge;
    cVerifierInterface verifierBridge;
    int loaderReports = 0;
    // The NewAddressFound signals are counted twice over: first to know the loader is running,
    // then to show it delivers nothing after the stop.
    QObject::connect(&loadBridge, &cLoadFileInterface::NewAddressFound, [&] { ++loaderReports; });

    // A lookup slot whose `dig` runs for 100 s.
    state->RunControl.Lookup.resize(2);
    state->RunControl.Lookup[1] = std::make_unique<cLookUp>();
    state->RunControl.Lookup[1]->setDigProgram(slowDig());
    state->RunControl.Lookup[1]->setShellTimeout(200000);
    state->RunControl.Lookup[1]->Init(1, &lookupBridge, 0, QStringLiteral("example.com"));
    state->RunControl.Lookup[1]->Run();
    // The test waits until the lookup thread is actually running, so Workers_Stop meets a live
    // worker rather than one that has not started.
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
    // openNow == 1 confirms the connection is open. After the stop, openNow returning to 0 shows
    // that Workers_Stop closed it.
    ASSERT_TRUE(smtpfake::spinUntil([&] { return server.openNow == 1; }));

    // The run's activity.
    platform::ProcessInfo::processInfo().setBackend(platform::makeNoOpActivityBackend());
    state->RunControl.gProcess_Activity = platform::ProcessInfo::processInfo().beginActivity(QStringLiteral("test"));

    QElapsedTimer clock;
    clock.start();
    // Workers_Stop must stop and join the lookup, the loader and the verifier, and end the
    // activity. It leaves each worker vector with one null slot and LoadFile null.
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
