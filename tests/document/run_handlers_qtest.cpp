// The run control's handlers on a real document window, without network:
// the workers' queries and their row bounds, the DNS-server rotation, the
// lookup results, the verification results and errors, the rules, the
// watchdog, the end and the stop of a run, the resets, the removal of rows,
// the connection log and the start of a run.

#include "document/run_test_support.h"

#include "app/gui/menu.h"
#include "run/connection_log.h"
#include "lookup/lookup_handler.h"
#include "lookup/lookup_interface.h"
#include "smtp/result_codes.h"
#include "smtp/verifier.h"
#include "smtp/verifier_handler.h"
#include "texts/gui/email_field.h"

#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>

#include <map>

using namespace runtest;

namespace {

const QStringList kThree = {QStringLiteral("ann@x.test"), QStringLiteral("bob@X.TEST"), QStringLiteral("cat@y.test")};

} // namespace

class RunHandlersTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QPointer<RunWindow> window;

    Main &app() { return *App(); }
    QueueListModel &list() { return window->queueList(); }
    QStringList listAddresses()
    {
        QStringList addresses;
        for (qint64 row = 0; row < list().count(); ++row)
            addresses << list().cell(row, EntryCell::kAddress);
        return addresses;
    }

    // The window as a list run has it: rows mirrored, a run in progress.
    void pretendListRun(const QStringList &addresses)
    {
        addAddresses(*window, addresses);
        window->RunControl.page = 0;
        window->RunControl.Status_Processing = true;
    }

    QStringList errorLogLinesWith(const QString &text)
    {
        return shelltest::errorLogLines().filter(text);
    }

    // A list that holds results from an earlier run: final ones, unfinished
    // ones, two rows of one address with different results (the later row
    // is the one counted); each row with
    // its cells, tags and picture.
    static void addEarlierResults(RunWindow &target)
    {
        const QStringList addresses = {"a@x.test", "b@y.test", "c@x.test", "d@z.test", "e@y.test",
                                       "A@x.test", "f@z.test", "g@x.test", "B@y.test"};
        const QStringList codes = {"2", "-1", "3", "", "Retry [1]", "-1", "-2", "3", "-2"};
        addAddresses(target, addresses);
        for (int row = 0; row < addresses.size(); ++row) {
            target.Entry_Update(row, EntryCell::kResultCode, codes.at(row));
            target.Entry_Update(row, EntryCell::kLookupOutcome, QStringLiteral("Found"));
            target.Entry_Update(row, EntryCell::kProgress, QStringLiteral("something"));
            target.Entry_Update(row, EntryCell::kExchangers, QStringLiteral("mx.test"));
            target.queueList().setTag(row, EntryCell::kVerifierStatus, QStringLiteral("550 <%1> unknown").arg(addresses.at(row)));
            target.queueList().setPicture(row, EntryPicture::IconAlert);
        }
    }

    // What a window's start left: every row's cells, tags and picture, the
    // mirror, the counters, the counted addresses and the statuses shown.
    static QStringList startState(RunWindow &target)
    {
        QStringList state;
        const QueueListModel &rows = target.queueList();
        for (qint64 row = 0; row < rows.count(); ++row) {
            QStringList line;
            for (int cell = 0; cell < EntryCell::kCount; ++cell)
                line << rows.cell(row, cell) << rows.tag(row, cell) << target.Queue.cell(row, cell);
            line << QString::number(int(rows.picture(row)));
            line << (target.RunControl.Address_Checked.contains(AddressBase::keyOf(rows.cell(row, EntryCell::kAddress)))
                         ? QStringLiteral("counted")
                         : QStringLiteral("not counted"));
            state << line.join(u'|');
        }
        state << QStringLiteral("good %1 bad %2 verified %3 looked up %4 counted %5")
                     .arg(target.RunControl.Good_Count)
                     .arg(target.RunControl.Bad_Count)
                     .arg(target.RunControl.Status_Verified_Count)
                     .arg(target.RunControl.Status_Lookup_Count)
                     .arg(target.RunControl.Address_Checked.size());
        state << target.statuses;
        return state;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        setErrorLogFolder(m_dir.filePath(QStringLiteral("Error Logs")));
        QDir().mkpath(errorLogFolder());
        platform::setBeeper([] { ++beeps(); });
        quietActivities();
    }

    void init()
    {
        applyRunSettings(app(), QString(), m_dir.filePath(QStringLiteral("Connection Logs")));
        beeps() = 0;
        window = newWindow();
    }

    void cleanup() { closeWindow(window); }

    // ---- Queries -----------------------------------------------------------------------

    // The lookup side's queries; the verifier side's are the run's
    // (verifier_handlers_test.cpp).
    void queriesReadTheMirrorWithinItsBound()
    {
        addAddresses(*window, kThree);
        window->Entry_Update(1, EntryCell::kRetries, QStringLiteral("2"));
        window->Entry_Update(2, EntryCell::kResultCode, QStringLiteral("3"));
        QCOMPARE(window->LookupInterface_EntryGetEmail(0), QStringLiteral("ann@x.test"));
        // Row -1, the typed address, reads empty.
        QCOMPARE(window->LookupInterface_EntryGetDomain(-1), QString());
        QVERIFY(!window->LookupInterface_EntryCheckWithRules(-1));
        // A row at the bound reads empty although the list holds it; the
        // count is the bound, not the list's.
        list().appendEntry(QueueEntry::makeNew(QString(), QStringLiteral("dan@y.test"), QStringLiteral("--"),
                                               QStringLiteral("y.test")));
        window->List_MirrorToArray(-1, -1);
        QCOMPARE(window->LookupInterface_EntryGetEmail(3), QString());
        QCOMPARE(window->LookupInterface_EntryGetListCount(), 3);
    }

    // ---- Lookup results -------------------------------------------------------------------
    // A domain's result in its rows, the failure rule and the rules' verdicts
    // are the run's, tested without a window (lookup_rules_log_test.cpp),
    // with the DNS-server rotation.

    // During a run a domain's result reaches its rows a share at a time
    // (here seven rows a share). Rows that wait for it are never read
    // without it: the verifier scheduler's pass writes the rows it reads
    // first, the lookup scheduler passes over them as looked up (no lookup
    // and no rule check of their own), and the end of the run, a stop
    // included, writes what is left before it marks anything. Every row ends
    // as a whole write on arrival leaves it, rules and counters included.
    void aDomainsLookupResultReachesItsRowsAShareAtATime_data()
    {
        QTest::addColumn<bool>("stop");
        QTest::newRow("shares") << false;
        QTest::newRow("stop") << true;
    }

    void aDomainsLookupResultReachesItsRowsAShareAtATime()
    {
        QFETCH(bool, stop);
        addRule(app(), QStringLiteral("0"), QStringLiteral("rule"), QStringLiteral("1"));
        app().Prefs_Group = 10;
        QStringList addresses;
        for (int i = 0; i < 300; ++i)
            addresses << (i % 30 == 29 ? QStringLiteral("rule%1@big.test") : QStringLiteral("u%1@big.test")).arg(i);
        addresses << QStringLiteral("ann@other.test") << QStringLiteral("bob@other.test");
        pretendListRun(addresses);
        window->RunControl.MailVerifier.resize(2);
        window->RunControl.MailVerifier[1] = std::make_unique<cVerifier>();
        window->Verify_SetDeliveryLimits(60000, 7);
        const QString raw = QStringLiteral("big.test. MX 10 127.26.255.7.");
        const auto written = [&](qint64 row) { return !list().cell(row, EntryCell::kLookupDone).isEmpty(); };
        const auto writtenRows = [&] {
            qint64 rows = 0;
            while (rows < list().count() && written(rows))
                ++rows;
            for (qint64 row = rows; row < list().count(); ++row) {
                if (written(row))
                    return qint64(-1); // a row written out of order
            }
            return rows;
        };

        // An exchanger where nothing listens: no name to resolve.
        const QString exchanger = QStringLiteral("127.26.255.7");
        window->LookupInterface_LookupResult(0, exchanger, kLookupResultFound, raw, false);
        QCOMPARE(writtenRows(), 7);
        QCOMPARE(window->RunControl.Status_Lookup_Count, 7);
        // The lookup scheduler reads the waiting rows as looked up and goes
        // on to the next domain, where it finds no free slot.
        QCOMPARE(window->LookupInterface_EntryGetCellValueStr(150, EntryCell::kLookupDone), QStringLiteral("Done"));
        QCOMPARE(window->LookupInterface_EntryGetCellValueStr(300, EntryCell::kLookupDone), QString());
        window->RunControl.LookUpHandler->Last = 0;
        window->RunControl.LookUpHandler->Event_Run();
        QCOMPARE(window->RunControl.LookUpHandler->Last, 300);
        QCOMPARE(writtenRows(), 7);
        // The verifier scheduler's pass takes row 0 and marks the rest of its
        // batch: it has read rows 0 to 9, now written.
        window->RunControl.VerifierHandler->Run();
        QCOMPARE(window->RunControl.VerifierHandler->Last, 9);
        QCOMPARE(writtenRows(), 10);
        QCOMPARE(window->VerifierInterface_EntryGetCellValueStr(40, EntryCell::kExchangers), exchanger);
        QCOMPARE(writtenRows(), 41);

        if (stop) {
            window->Verify_Cancel();
            // Its rows are marked within the same limits.
            QVERIFY(spinUntil([&] { return !window->Verify_Stopping(); }, 30000));
        } else {
            // The rest comes a share at a time; the pass's records that the
            // event loop delivers meanwhile open no connection.
            window->RunControl.Status_Processing = false;
            QVERIFY(spinUntil([&] { return writtenRows() == 300; }, 30000));
        }
        QCOMPARE(writtenRows(), stop ? 302 : 300);
        for (qint64 row = 0; row < 300; ++row) {
            const QString where = list().cell(row, EntryCell::kAddress);
            QCOMPARE(list().cell(row, EntryCell::kLookupDone), QStringLiteral("Done"));
            if (row % 30 == 29) {
                QCOMPARE(list().cell(row, EntryCell::kLookupOutcome), QStringLiteral("Rules"));
                QCOMPARE(list().cell(row, EntryCell::kResultCode), QStringLiteral("-2"));
                QCOMPARE(list().cell(row, EntryCell::kExchangers), QString());
                continue;
            }
            QVERIFY2(list().cell(row, EntryCell::kLookupOutcome) == QStringLiteral("Found"), qPrintable(where));
            QCOMPARE(list().cell(row, EntryCell::kExchangers), exchanger);
            QCOMPARE(window->Queue.cell(row, EntryCell::kExchangers), exchanger);
            QCOMPARE(list().cell(row, EntryCell::kDetail), exchanger);
            QCOMPARE(QString::fromUtf8(QByteArray::fromBase64(list().tag(row, EntryCell::kDetail).toLatin1())), raw);
            // Rows that no batch took are closed by the stop, their lookup kept.
            QCOMPARE(list().cell(row, EntryCell::kResultCode), stop ? QStringLiteral("3") : QString());
        }
        for (qint64 row : {300, 301})
            QCOMPARE(list().cell(row, EntryCell::kLookupOutcome), stop ? QStringLiteral("Cancelled") : QString());
        QCOMPARE(window->RunControl.Status_Lookup_Count, 290);
        QCOMPARE(window->RunControl.Bad_Count, 10);
        QCOMPARE(consoleEntries(*window).filter(QStringLiteral("Marked as bad by rule")).size(), 10);
        QCOMPARE(consoleEntries(*window).filter(QStringLiteral("MX Result")).size(), 1);
        if (!stop)
            QCOMPARE(window->RunControl.Status_Verified_Count, 10);
    }

    // A domain looked up twice (its first answer was still on its way when
    // the scheduler reached its next row) can answer again after its rows
    // have their verdicts: those rows keep every cell, the failure of the
    // second lookup included.
    void aLateSecondLookupResultLeavesFinishedRowsAlone()
    {
        addAddresses(*window, kThree);
        window->RunControl.Status_Processing = true;
        window->LookupInterface_LookupResult(0, QStringLiteral("mx.x.test"), kLookupResultFound, QString(), false);
        window->VerifierInterface_VerifyResult(0, QStringLiteral("Impossible to verify this e-mail address."), 5000,
                                               QStringLiteral("554 5.7.1 go away"));
        QCOMPARE(list().cell(0, EntryCell::kResultCode), QStringLiteral("3"));
        const auto snapshot = [&] {
            QStringList cells;
            for (int cell = 0; cell < EntryCell::kCount; ++cell)
                cells << list().cell(0, cell);
            return cells << list().tag(0, EntryCell::kDetail) << QString::number(int(list().picture(0)));
        };
        const QStringList before = snapshot();
        window->LookupInterface_LookupResult(0, QStringLiteral("other.x.test"), kLookupResultFound, QString(), false);
        app().Prefs_LookupFailureRule = -2;
        window->LookupInterface_LookupResult(0, QStringLiteral("[Error] no MX"), kLookupResultFailed, QString(), false);
        QCOMPARE(snapshot(), before);
        QCOMPARE(window->RunControl.Bad_Count, 1); // row 1 only, which had no verdict yet
        QCOMPARE(list().cell(1, EntryCell::kProgress), QStringLiteral("Bad"));
        window->RunControl.Status_Processing = false;
    }

    // Nor does a connection's report replace a rule's verdict.
    void verificationReportsLeaveTheRulesVerdicts()
    {
        addRule(app(), QStringLiteral("0"), QStringLiteral("noreply"), QStringLiteral("1"));
        pretendListRun({QStringLiteral("noreply@x.test"), QStringLiteral("ann@x.test")});
        window->LookupInterface_EntryCheckWithRulesUpdateUI(0);
        window->VerifierInterface_VerifyResult(0, QStringLiteral("This e-mail address is valid."), VerifyResultCode::kValid,
                                               QStringLiteral("250 OK"));
        window->VerifierInterface_VerifyResult(0, QString(), VerifyResultCode::kTimeOut, QString());
        window->VerifierInterface_VerifyError(0, 102, app().Prefs_VerifierRetries + 1);
        QCOMPARE(list().cell(0, EntryCell::kProgress), QStringLiteral("Bad (R1)"));
        QCOMPARE(list().cell(0, EntryCell::kResultCode), QStringLiteral("-2"));
        QCOMPARE(list().cell(0, EntryCell::kDetail), QStringLiteral("Marked as bad by rule #1"));
        QVERIFY(list().picture(0) == EntryPicture::Icon_KO_Thick);
        QCOMPARE(window->RunControl.Bad_Count, 1);
        QCOMPARE(window->RunControl.Good_Count + window->RunControl.Error_Count, 0);
        QCOMPARE(window->RunControl.Status_Verified_Count, 1);
        QVERIFY(window->RunControl.Status_Processing);
    }

    // ---- Verification results -------------------------------------------------------------

    void theRunEndsAtTheEventAfterTheLastResult()
    {
        pretendListRun(QStringList(kThree.mid(0, 2)));
        window->VerifierInterface_VerifyResult(0, QStringLiteral("ok"), VerifyResultCode::kValid, QString());
        window->VerifierInterface_VerifyResult(1, QStringLiteral("ok"), VerifyResultCode::kBad, QString());
        QCOMPARE(window->RunControl.Status_Verified_Count, 2);
        QVERIFY(window->RunControl.Status_Processing);
        window->VerifierInterface_VerifyError(1, 101, 5);
        QVERIFY(!window->RunControl.Status_Processing);
        QVERIFY(window->statuses.contains(QStringLiteral("[Done] 2/2 e-mail(s) verified.")));
        QCOMPARE(window->statuses.last(), QStringLiteral("Idle..."));
        // The end's figures stay on show.
        QCOMPARE(window->ST_Tested()->text(), QStringLiteral("2/2"));
        QCOMPARE(window->ST_Current()->text(), QStringLiteral("Done"));
        // The error of the finishing event is not stored.
        QCOMPARE(list().cell(1, EntryCell::kProgress), QStringLiteral("Bad"));
    }

    void aResultForARowBeyondTheListEndsTheRun()
    {
        pretendListRun(kThree);
        window->VerifierInterface_VerifyResult(260, QStringLiteral("ok"), VerifyResultCode::kValid, QString());
        QVERIFY(!window->RunControl.Status_Processing);
        QVERIFY(window->statuses.contains(QStringLiteral("[Done] 0/3 e-mail(s) verified.")));
    }

    // ---- Verification errors ---------------------------------------------------------------

    // A typed address whose connection fails while retries are left is tried
    // again on the next exchanger and counted only with its final result.
    void aTypedAddressIsRetriedAndCountedOnlyWhenFinal()
    {
        app().Prefs_VerifierRetries = 2;
        window->PagePanel_Input()->setCurrentIndex(1);
        window->RunControl.page = 1;
        window->RunControl.singleAddress = QStringLiteral("ann@x.test");
        window->RunControl.MailVerifier.resize(2);
        window->RunControl.MailVerifier[1] = std::make_unique<cVerifier>();
        window->RunControl.Status_Processing = true;
        // Two exchangers where nothing listens: each attempt is refused.
        window->LookupInterface_LookupResult(-1, QStringLiteral("127.26.255.7,127.26.255.8"), kLookupResultFound,
                                             QString(), false);
        window->VerifierInterface_VerifyError(-1, -3260, 2);
        window->VerifierInterface_VerifyError(-1, -3260, 2); // the engine reports it twice
        QCOMPARE(window->RunControl.Status_Verified_Count, 0);
        QVERIFY(!window->VerifierInterface_EntryIsVerified(-1));
        QVERIFY(window->RunControl.Status_Processing);
        QCOMPARE(window->ST_SingleResult()->text(), QStringLiteral("[Error #-3260] Connection refused (!!)."));
        // The second attempt, on the second exchanger, is refused too and ends the test.
        QVERIFY(spinUntil([&] { return !window->RunControl.Status_Processing; }, 60000));
        QCOMPARE(window->RunControl.Status_Verified_Count, 1);
        QCOMPARE(window->RunControl.Error_Count, 1);
        const QStringList entries = consoleEntries(*window);
        QVERIFY2(entries.contains(QStringLiteral("01|> CONNECT TO: [127.26.255.7]")), qPrintable(entries.join('\n')));
        QVERIFY2(entries.contains(QStringLiteral("01|> CONNECT TO: [127.26.255.8]")), qPrintable(entries.join('\n')));
    }

    // ---- Rules ---------------------------------------------------------------------------------
    // Which rules hold and what they write into a row: lookup_rules_log_test.cpp.

    void aRuleDecidesTheTypedAddressAndEndsTheTest()
    {
        addRule(app(), QStringLiteral("4"), QStringLiteral("ANN*"), QStringLiteral("0"));
        window->PagePanel_Input()->setCurrentIndex(1);
        window->ED_EmailAddress()->setText(QStringLiteral("ann@shop.test"));
        window->Verify_Start();
        QVERIFY(!window->RunControl.Status_Processing);
        QCOMPARE(window->ST_SingleResult()->text(), QStringLiteral("Marked as valid by rule #1"));
        QVERIFY(samePicture(window->StatusIcon()->Backdrop(), Icon_OK_Thick()));
        QCOMPARE(window->RunControl.Status_SingleEntrySMTPResponse, QStringLiteral("Marked as valid by rule #1"));
        QCOMPARE(consoleEntries(*window), QStringList({"-01|~ <ann@shop.test> Marked as valid by rule #1"}));
        QVERIFY(!window->ED_EmailAddress()->isReadOnly());
    }

    // A rule whose mark is neither valid nor bad decides nothing, so the typed
    // address goes on to its lookup (which here finds nothing) and the test ends.
    void aRuleWithAnotherMarkDoesNotDecide()
    {
        addRule(app(), QStringLiteral("0"), QStringLiteral("ann"), QStringLiteral("7"));
        app().Prefs_LookupType = 2; // no lookup method: the lookup answers an error
        window->PagePanel_Input()->setCurrentIndex(1);
        window->ED_EmailAddress()->setText(QStringLiteral("ann@shop.test"));
        window->Verify_Start();
        QVERIFY(window->RunControl.Status_Processing);
        QVERIFY(spinUntil([&] { return !window->RunControl.Status_Processing; }, 60000));
        QCOMPARE(window->ST_SingleResult()->text(), QStringLiteral("Unable to test"));
        QCOMPARE(window->RunControl.Error_Count, 1);
    }

    // ---- Watchdog -----------------------------------------------------------------------------

    void theWatchdogFinishesWhenNoRowIsInProgress()
    {
        pretendListRun({"a@x.test", "A@x.test", "b@x.test"});
        window->Entry_Update(2, EntryCell::kProgress, QStringLiteral("Valid"));
        window->Entry_Update(2, EntryCell::kResultCode, QStringLiteral("2"));
        window->RunControl.Status_Verified_Count = 1;
        window->VerifierTimeout_Action();
        QVERIFY(!window->RunControl.Status_Processing);
        for (qint64 row : {0, 1}) {
            QCOMPARE(list().cell(row, EntryCell::kProgress), QStringLiteral("Unable to test"));
            QCOMPARE(list().cell(row, EntryCell::kDetail), QStringLiteral("Try to test the address again."));
            QCOMPARE(list().cell(row, EntryCell::kResultCode), QStringLiteral("3"));
            QCOMPARE(list().picture(row), EntryPicture::IconAlert);
        }
        QCOMPARE(window->RunControl.Error_Count, 1); // one address
        QCOMPARE(list().cell(2, EntryCell::kProgress), QStringLiteral("Valid"));
    }

    void theWatchdogGivesUpAfterTheRetries()
    {
        pretendListRun(kThree);
        window->Entry_Update(0, EntryCell::kProgress, QStringLiteral("Scanning..."));
        window->RunControl.MainRetries = 2;
        window->VerifierTimeout_Action();
        QVERIFY(!window->RunControl.Status_Processing);
        QCOMPARE(list().cell(0, EntryCell::kProgress), QStringLiteral("Unable to test"));
        QVERIFY(consoleLines(*window).isEmpty());
    }

    // A failure in the watchdog, or while a run starts, leaves the window idle.
    void aFailingWatchdogOrStartReturnsTheWindowToIdle()
    {
        pretendListRun(kThree);
        window->Timer1()->start(60000);
        std::unique_ptr<cVerifierHandler> scheduler = std::move(window->RunControl.VerifierHandler);
        window->VerifierTimeout_Action();
        QVERIFY(!window->RunControl.Status_Processing);
        QVERIFY(!window->Timer1()->isActive());
        QVERIFY(window->ToolbarMain()->RunButton->isEnabled());
        QVERIFY(!errorLogLinesWith(QStringLiteral("[Dlg_Main] VerifierTimeout.Action (event) - Nil Object Exception"))
                     .isEmpty());

        window->Verify_Start(); // the list run's set-up needs the scheduler
        QVERIFY(!window->RunControl.Status_Processing);
        QVERIFY(!window->Timer1()->isActive());
        QVERIFY(window->ToolbarMain()->RunButton->isEnabled());
        QVERIFY(!window->ToolbarMain()->StopButton->isEnabled());
        QCOMPARE(window->statuses.last(), QStringLiteral("Idle..."));
        QVERIFY(!errorLogLinesWith(QStringLiteral("[Dlg_Main] Verify_File (method) - Nil Object Exception")).isEmpty());
        window->RunControl.VerifierHandler = std::move(scheduler);
    }

    // ---- End and stop ----------------------------------------------------------------------------

    void theEndClosesOpenRowsAndReturnsToIdle()
    {
        pretendListRun({"a@x.test", "b@x.test", "c@x.test", "d@x.test"});
        window->Entry_Update(0, EntryCell::kProgress, QStringLiteral("Retry [1]"));
        window->Entry_Update(1, EntryCell::kProgress, QStringLiteral("Scanning..."));
        window->Entry_Update(1, EntryCell::kResultCode, QStringLiteral("2")); // keeps its code
        window->Entry_Update(2, EntryCell::kProgress, QStringLiteral("Bad"));
        window->Entry_Update(2, EntryCell::kResultCode, QStringLiteral("-2"));
        window->RunControl.Status_Verified_Count = 2;
        window->ED_EmailAddress()->setReadOnly(true);
        // The rows the end closes: tests/run/run_life_test.cpp (the run alone).
        window->Verify_Finish();
        QVERIFY(!window->ED_EmailAddress()->isReadOnly());
        QVERIFY(window->ToolbarMain()->RunButton->isEnabled());
        QVERIFY(!window->ToolbarMain()->StopButton->isEnabled());
        QVERIFY(window->ToolbarMain()->ImportButton->isEnabled());
        QVERIFY(samePicture(window->CV_ConnectionStatus()->Backdrop(), IconUnplugged()));
        QCOMPARE(window->ST_Tested()->text(), QStringLiteral("4/4"));
        QCOMPARE(window->ST_Current()->text(), QStringLiteral("Done"));
        QCOMPARE(window->statuses.last(), QStringLiteral("Idle..."));
        QCOMPARE(window->menuBarOfWindow()->item(QStringLiteral("VerifyVerify"))->text(), QStringLiteral("Start"));
    }

    // The figures of a list run's end are counted from the rows a share at
    // a time, within the run's delivery limits: the rest of the end waits
    // for the last share, a row changed meanwhile is counted as it stands,
    // and a stop meanwhile counts the rest at once.
    void theEndIsCountedAShareAtATime_data()
    {
        QTest::addColumn<int>("limit");
        QTest::addColumn<bool>("change");
        QTest::addColumn<bool>("stop");
        QTest::newRow("shares of 7") << 7 << false << false;
        QTest::newRow("shares of 1") << 1 << false << false;
        QTest::newRow("a counted row changed meanwhile") << 7 << true << false;
        QTest::newRow("stopped meanwhile") << 7 << false << true;
    }

    void theEndIsCountedAShareAtATime()
    {
        QFETCH(int, limit);
        QFETCH(bool, change);
        QFETCH(bool, stop);
        QStringList addresses;
        for (int i = 0; i < 50; ++i)
            addresses << QStringLiteral("u%1@x.test").arg(i);
        pretendListRun(addresses);
        const QStringList texts{QStringLiteral("Valid"), QStringLiteral("Bad"), QStringLiteral("Unable to test")};
        const QStringList codes{QStringLiteral("2"), QStringLiteral("-2"), QStringLiteral("3")};
        for (int row = 0; row < 50; ++row) {
            window->Entry_Update(row, EntryCell::kProgress, texts[row % 3]);
            window->Entry_Update(row, EntryCell::kResultCode, codes[row % 3]);
        }
        window->RunControl.Status_Verified_Count = 50;
        // The toolbar as a started run leaves it.
        window->ToolbarMain()->RunButton->setEnabled(false);
        window->ToolbarMain()->StopButton->setEnabled(true);
        // The run's own figures, which the end's count replaces.
        window->RunControl.Good_Count = 0;
        window->RunControl.Bad_Count = 0;
        window->RunControl.Error_Count = 0;
        window->Verify_SetDeliveryLimits(60000, limit);
        const qsizetype statusesBefore = window->statuses.size();
        window->Verify_Finish();
        QVERIFY(!window->RunControl.Status_Processing);
        QVERIFY(window->Verify_CountingEnd());
        QCOMPARE(window->Verify_EndRowsCounted(), qint64(limit));
        QCOMPARE(window->RunControl.Good_Count, 0);
        QVERIFY(!window->ToolbarMain()->RunButton->isEnabled());
        QCOMPARE(window->statuses.mid(statusesBefore).count(QStringLiteral("Idle...")), 0);

        if (change) {
            window->Entry_Update(0, EntryCell::kProgress, QStringLiteral("Bad"));
            window->Entry_Update(0, EntryCell::kResultCode, QStringLiteral("-2"));
        }
        if (stop) {
            window->Verify_Cancel();
            QVERIFY(!window->Verify_CountingEnd());
        }
        // Every share but the last counts the limit's rows.
        QList<qint64> countedBetweenShares;
        QVERIFY(spinUntil(
            [&] {
                if (window->Verify_CountingEnd())
                    countedBetweenShares << window->Verify_EndRowsCounted();
                return !window->Verify_CountingEnd();
            },
            30000));
        for (const qint64 counted : countedBetweenShares)
            QCOMPARE(counted % limit, 0);
        const listdisplay::ResultCounts counts = listdisplay::countResults(list());
        QCOMPARE(counts.good, change ? 16 : 17);
        QCOMPARE(counts.bad, change ? 18 : 17);
        QCOMPARE(counts.unable, 16);
        QCOMPARE(window->RunControl.Good_Count, counts.good);
        QCOMPARE(window->RunControl.Bad_Count, counts.bad);
        QCOMPARE(window->RunControl.Error_Count, counts.unable);
        QCOMPARE(window->RunControl.Status_Verified_Count, 50);
        QVERIFY(window->ToolbarMain()->RunButton->isEnabled());
        QVERIFY(!window->ToolbarMain()->StopButton->isEnabled());
        QCOMPARE(window->ST_Tested()->text(), QStringLiteral("50/50"));
        // A stop after the run's own end leaves the line as the end does.
        QCOMPARE(window->statuses.last(), QStringLiteral("Idle..."));
        // The last share ends the run once.
        QCOMPARE(window->statuses.mid(statusesBefore).count(QStringLiteral("Idle...")), 1);
    }

    // A list run stopped with rows in every state: not looked up, looked up
    // and untested, in a connection, with a result; addresses repeated.
    static void pretendStoppableRun(RunWindow &target)
    {
        QStringList addresses;
        for (int i = 0; i < 30; ++i)
            addresses << QStringLiteral("u%1@x.test").arg(i % 24);
        addAddresses(target, addresses);
        for (int row = 0; row < 30; ++row) {
            switch (row % 5) {
            case 1:
                target.Entry_Update(row, EntryCell::kLookupOutcome, QStringLiteral("Found"));
                target.Entry_Update(row, EntryCell::kExchangers, QStringLiteral("127.26.255.7"));
                target.Entry_Update(row, EntryCell::kProgress, QStringLiteral("Connecting..."));
                break;
            case 2:
                target.Entry_Update(row, EntryCell::kLookupOutcome, QStringLiteral("Found"));
                target.Entry_Update(row, EntryCell::kProgress, QStringLiteral("Valid"));
                target.Entry_Update(row, EntryCell::kResultCode, QStringLiteral("2"));
                break;
            case 3:
                target.Entry_Update(row, EntryCell::kLookupOutcome, QStringLiteral("Found"));
                break;
            case 4:
                target.Entry_Update(row, EntryCell::kProgress, QStringLiteral("Bad"));
                target.Entry_Update(row, EntryCell::kResultCode, QStringLiteral("-2"));
                break;
            default:
                break;
            }
        }
        target.RunControl.page = 0;
        target.RunControl.Status_Processing = true;
        target.RunControl.Status_Verified_Count = 12;
        target.RunControl.Good_Count = 6;
        target.RunControl.Bad_Count = 6;
        target.ToolbarMain()->RunButton->setEnabled(false);
        target.ToolbarMain()->StopButton->setEnabled(true);
        target.ToolbarMain()->ImportButton->setEnabled(false);
        target.Timer1()->start(60000);
    }

    static QStringList stoppedState(RunWindow &target)
    {
        QStringList state = startState(target);
        state << QStringLiteral("errors %1").arg(target.RunControl.Error_Count) << target.ST_Tested()->text()
              << target.ST_Status()->text();
        Toolbar_Main &toolbar = *target.ToolbarMain();
        for (const QAction *button : {toolbar.RunButton, toolbar.StopButton, toolbar.ImportButton,
                                      toolbar.PreferencesButton})
            state << QString::number(int(button->isEnabled()));
        return state;
    }

    // The user's stop marks a long list's rows a share at a time within the
    // run's delivery limits (every row read twice: marked, then closed as the
    // run's end closes them): it ends in the rows, counters, status line and
    // toolbar of a stop made in one step; meanwhile the list is not changed,
    // and the toolbar stays as the run left it but for Stop.
    void aStopMarksTheRowsAShareAtATime_data()
    {
        QTest::addColumn<int>("limit");
        QTest::addColumn<int>("shares");
        QTest::newRow("shares of 7") << 7 << 9;
        QTest::newRow("shares of 1") << 1 << 60;
    }

    void aStopMarksTheRowsAShareAtATime()
    {
        QFETCH(int, limit);
        QFETCH(int, shares);
        QPointer<RunWindow> atOnce = newWindow();
        pretendStoppableRun(*atOnce);
        atOnce->Verify_Cancel();
        QVERIFY(!atOnce->Verify_Stopping());
        QCOMPARE(atOnce->Verify_StopShares(), 1);
        QVERIFY(!atOnce->Verify_CountingEnd());
        const QStringList expected = stoppedState(*atOnce);
        QCOMPARE(atOnce->queueList().cell(0, EntryCell::kLookupOutcome), QStringLiteral("Cancelled"));
        QCOMPARE(atOnce->queueList().cell(1, EntryCell::kProgress), QStringLiteral("Cancelled"));
        QCOMPARE(atOnce->queueList().cell(2, EntryCell::kProgress), QStringLiteral("Valid"));
        QCOMPARE(expected.last(4), QStringList({"1", "0", "1", "1"}));
        closeWindow(atOnce);

        pretendStoppableRun(*window);
        window->Verify_SetDeliveryLimits(60000, limit);
        window->Verify_Cancel();
        // At once: no pacing, no second stop, the line says so.
        QVERIFY(window->Verify_Stopping());
        QVERIFY(!window->RunControl.Status_Processing);
        QVERIFY(!window->Timer1()->isActive());
        QVERIFY(!window->ToolbarMain()->StopButton->isEnabled());
        QVERIFY(!window->ToolbarMain()->RunButton->isEnabled());
        QCOMPARE(window->statuses.last(), QStringLiteral("Operation cancelled by user!"));
        QCOMPARE(window->Verify_StopShares(), 1);
        // The first share's rows only.
        QCOMPARE(list().cell(limit == 1 ? 0 : 5, EntryCell::kLookupOutcome), QStringLiteral("Cancelled"));
        QCOMPARE(list().cell(10, EntryCell::kLookupOutcome), QString());
        for (const auto change : {Dlg_Main::ListChange::Run, Dlg_Main::ListChange::Reorder, Dlg_Main::ListChange::Remove,
                                  Dlg_Main::ListChange::Add, Dlg_Main::ListChange::Replace})
            QVERIFY(window->List_RefusesChange(change));
        QVERIFY(spinUntil([&] { return !window->Verify_Stopping() && !window->Verify_CountingEnd(); }, 30000));
        QCOMPARE(window->Verify_StopShares(), qint64(shares));
        QCOMPARE(stoppedState(*window), expected);
        QVERIFY(!window->List_RefusesChange(Dlg_Main::ListChange::Reorder));
    }

    // A start, a save, a reset or a close while the stop marks its rows marks the
    // rest in one share first, ending as a stop made at once.
    void aStartSaveResetOrCloseDuringTheStopsSharesMarksTheRestAtOnce()
    {
        QPointer<RunWindow> atOnce = newWindow();
        pretendStoppableRun(*atOnce);
        atOnce->Verify_Cancel();
        QVERIFY(spinUntil([&] { return !atOnce->Verify_CountingEnd(); }, 30000));
        const QStringList expected = stoppedState(*atOnce);
        closeWindow(atOnce);

        // Close (the document unchanged: no question).
        pretendStoppableRun(*window);
        window->Verify_SetDeliveryLimits(60000, 4);
        window->Verify_Cancel();
        QVERIFY(window->Verify_Stopping());
        window->Document_HasChanged(false);
        QVERIFY(window->close());
        QVERIFY(!window->Verify_Stopping());
        QCOMPARE(window->Verify_StopShares(), 2);
        QCOMPARE(startState(*window).mid(0, 30), expected.mid(0, 30)); // every row as a stop at once leaves it
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        QVERIFY(!window);

        // Start: the rest, then the new run.
        app().Prefs_LookupType = 2;
        window = newWindow();
        pretendStoppableRun(*window);
        window->Verify_SetDeliveryLimits(60000, 4);
        window->Verify_Cancel();
        QVERIFY(window->Verify_Stopping());
        window->Verify_Start();
        QVERIFY(!window->Verify_Stopping());
        QCOMPARE(window->Verify_StopShares(), 2);
        QVERIFY(window->RunControl.Status_Processing || window->RunControl.Status_Sorting);
        QVERIFY(spinUntil([&] { return window->RunControl.Status_Processing; }, 30000));
        window->Verify_Cancel();
        QVERIFY(spinUntil([&] { return !window->Verify_Stopping() && !window->Verify_CountingEnd(); }, 30000));
        closeWindow(window);

        // Save: the rows are written as the stop leaves them.
        window = newWindow();
        pretendStoppableRun(*window);
        window->Verify_SetDeliveryLimits(60000, 4);
        window->Verify_Cancel();
        QVERIFY(window->Verify_Stopping());
        window->VerifyDocumentFile = m_dir.filePath(QStringLiteral("stopped.cvq"));
        window->Document_Save();
        QVERIFY(!window->Verify_Stopping());
        QCOMPARE(window->Verify_StopShares(), 2);
        QCOMPARE(startState(*window).mid(0, 30), expected.mid(0, 30));
        QVERIFY(spinUntil([&] { return !window->Status_Saving_Document && !window->Verify_CountingEnd(); }, 30000));
        QVERIFY(QFileInfo::exists(window->VerifyDocumentFile));
        closeWindow(window);

        // Reset: the rest, the run's end, then every row back to untested.
        window = newWindow();
        pretendStoppableRun(*window);
        window->Verify_SetDeliveryLimits(60000, 4);
        window->Verify_Cancel();
        QVERIFY(window->Verify_Stopping());
        window->Verify_Reset_Full();
        QVERIFY(!window->Verify_Stopping());
        QCOMPARE(window->Verify_StopShares(), 2);
        for (qint64 row = 0; row < list().count(); ++row) {
            QCOMPARE(list().cell(row, EntryCell::kLookupOutcome), QString());
            QCOMPARE(list().cell(row, EntryCell::kProgress), QString());
            QCOMPARE(list().cell(row, EntryCell::kResultCode), QString());
        }
        QVERIFY(spinUntil([&] { return !window->Verify_CountingEnd(); }, 30000));
        QCOMPARE(window->RunControl.Good_Count + window->RunControl.Bad_Count + window->RunControl.Error_Count, 0);
        QVERIFY(window->ToolbarMain()->RunButton->isEnabled());
    }

    void stopMarksTheUnfinishedRowsAndStartsNothingMore()
    {
        pretendListRun(kThree);
        window->RunControl.MailVerifier.resize(2);
        window->RunControl.MailVerifier[1] = std::make_unique<cVerifier>();
        window->Entry_Update(1, EntryCell::kLookupOutcome, QStringLiteral("Found"));
        window->Entry_Update(1, EntryCell::kExchangers, QStringLiteral("127.26.255.7"));
        window->Entry_Update(1, EntryCell::kProgress, QStringLiteral("Connecting..."));
        window->Entry_Update(2, EntryCell::kLookupOutcome, QStringLiteral("Found"));
        window->Entry_Update(2, EntryCell::kProgress, QStringLiteral("Valid"));
        window->Entry_Update(2, EntryCell::kResultCode, QStringLiteral("2"));
        window->Timer1()->start(60000);
        // The rows the stop marks: tests/run/run_life_test.cpp (the run alone).
        window->Verify_Cancel();
        QCOMPARE(list().cell(1, EntryCell::kProgress), QStringLiteral("Cancelled"));
        // The line keeps saying that the user stopped the run, in the alert
        // colour, after one beep.
        QCOMPARE(window->statuses.last(), QStringLiteral("Operation cancelled by user!"));
        QCOMPARE(window->ST_Status()->text(), QStringLiteral("Operation cancelled by user!"));
        QCOMPARE(window->ST_Status()->palette().color(QPalette::WindowText), QColor::fromRgb(0xC83400));
        QCOMPARE(beeps(), 1);
        // Progress: the rows tested of all the rows.
        QCOMPARE(window->ST_Tested()->text(), QStringLiteral("1/3"));
        // Records the scheduler still had queued open no connection and
        // reopen no row.
        window->VerifierInterface_EntryUpdateProgress(1, QStringLiteral("Connecting..."));
        window->VerifierInterface_VerifierInit(1, 1);
        QCOMPARE(list().cell(1, EntryCell::kProgress), QStringLiteral("Cancelled"));
        QVERIFY(consoleEntries(*window).filter(QStringLiteral("CONNECT TO")).isEmpty());
        // Neither does a retry notice or an error that would retry; a result
        // that was on its way is still written.
        const EntryPicture picture = list().picture(1);
        window->VerifierInterface_VerifyResult(1, QStringLiteral("2"), VerifyResultCode::kRetryNotice, QString());
        window->VerifierInterface_VerifyError(1, 101, 1);
        QCOMPARE(list().cell(1, EntryCell::kProgress), QStringLiteral("Cancelled"));
        QCOMPARE(list().cell(1, EntryCell::kDetail), QString());
        QCOMPARE(list().picture(1), picture);
        window->VerifierInterface_VerifyResult(0, QStringLiteral("ok"), VerifyResultCode::kValid, QStringLiteral("250"));
        QCOMPARE(list().cell(0, EntryCell::kProgress), QStringLiteral("Valid"));
        QCOMPARE(window->ST_Tested()->text(), QStringLiteral("2/3"));
        QVERIFY(!window->RunControl.MailVerifier[1]->isLocked);
        const qint64 lookupLast = window->RunControl.LookUpHandler->Last;
        window->Timer1_Action();
        QCOMPARE(window->RunControl.LookUpHandler->Last, lookupLast);
        QVERIFY(!window->Timer1()->isActive());
    }

    // The preferences may change the connection count while a list runs: the
    // run keeps the slots it started with, and its end still closes them all.
    void aNewConnectionCountAppliesFromTheNextRun()
    {
        addAddresses(*window, kThree);
        app().Prefs_MaxConnections = 3;
        window->RunControl.MailVerifier.resize(4);
        window->RunControl.Lookup.resize(4);
        for (size_t slot = 1; slot <= 3; ++slot) {
            window->RunControl.MailVerifier[slot] = std::make_unique<cVerifier>();
            window->RunControl.Lookup[slot] = window->Verify_NewLookupSlot();
        }
        window->RunControl.page = 0;
        window->Verify_File();
        window->Timer1()->stop();
        QCOMPARE(window->RunControl.VerifierHandler->Slots, 3);
        QCOMPARE(window->RunControl.LookUpHandler->Slots, 3);

        app().Prefs_MaxConnections = 1;
        window->RunControl.MailVerifier[3]->isLocked = true; // a connection in use on the last slot
        window->Verify_Finish();
        QVERIFY(window->RunControl.MailVerifier[3]->isDone);
        QVERIFY(!window->RunControl.MailVerifier[3]->isLocked);
        QVERIFY(!window->RunControl.Status_Processing);
    }

    // ---- Resets and removal ------------------------------------------------------------------------

    // The resets' rows and counts: tests/run/run_life_test.cpp (the run
    // alone). The window's part of the full reset: the log is emptied and
    // the figures shown.
    void theFullResetEmptiesTheLog()
    {
        addAddresses(*window, {"a@x.test", "b@x.test"});
        window->Entry_Update(0, EntryCell::kResultCode, QStringLiteral("2"));
        window->Verify_Reset_Errors();
        QCOMPARE(window->RunControl.Good_Count, 1);
        QVERIFY(window->Entry_Verified(QStringLiteral("a@x.test")));
        window->ShowLog(QStringLiteral("line\r"), 1);
        window->Verify_Reset_Full();
        QCOMPARE(window->RunControl.Good_Count, 0);
        QCOMPARE(window->RunControl.Status_Verified_Count, 0);
        QVERIFY(window->ED_Log()->toPlainText().isEmpty());
        QVERIFY(!window->Entry_Verified(QStringLiteral("a@x.test")));
    }

    // A run's start resets the rows in shares over turns of the event loop
    // (here two rows read a share): the rows, the mirror, the counters and
    // the counted addresses, the statuses and the order end as after a
    // reset made at once, and nothing else starts meanwhile.
    void theResetAtARunsStartInSharesEndsAsOneMadeAtOnce()
    {
        app().Prefs_LookupType = 2;
        app().Prefs_Bandwidth = 600000; // no pacing tick during the test
        QPointer<RunWindow> atOnce = newWindow();
        addEarlierResults(*atOnce);
        atOnce->Verify_Start();
        QVERIFY(atOnce->RunControl.Status_Processing);
        QCOMPARE(atOnce->Verify_ResetShares(), 1);
        const QStringList expected = startState(*atOnce);
        QVERIFY(expected.contains(QStringLiteral("good 0 bad 3 verified 3 looked up 5 counted 3")));
        atOnce->Verify_Cancel();
        closeWindow(atOnce);

        window->Verify_SetResetLimits(20, 2);
        addEarlierResults(*window);
        window->Verify_Start();
        QVERIFY(window->RunControl.Status_Sorting);
        QVERIFY(!window->RunControl.Status_Processing);
        QCOMPARE(window->Verify_ResetShares(), 1);
        // The first share only counts the results that stay.
        QCOMPARE(list().cell(2, EntryCell::kResultCode), QStringLiteral("3"));
        QVERIFY(window->List_RefusesChange(Dlg_Main::ListChange::Run));
        QVERIFY(window->List_RefusesChange(Dlg_Main::ListChange::Remove));
        QVERIFY(!window->Timer1()->isActive());
        QTRY_VERIFY(window->RunControl.Status_Processing);
        QCOMPARE(window->Verify_ResetShares(), 9); // nine rows read twice
        QVERIFY(!window->RunControl.Status_Sorting);
        QVERIFY(window->Timer1()->isActive());
        QCOMPARE(startState(*window), expected);
        window->Verify_Cancel();
    }

    // A stop or a close while the start still resets the rows finds the run
    // set up (the rest of the reset and the sort made then), as a start made
    // at once would have left it.
    void aStopOrACloseDuringTheStartsResetFindsTheRunSetUp()
    {
        app().Prefs_LookupType = 2;
        // The same stop after a start made at once, for comparison.
        QPointer<RunWindow> atOnce = newWindow();
        addEarlierResults(*atOnce);
        atOnce->Verify_Start();
        QVERIFY(atOnce->RunControl.Status_Processing);
        atOnce->ToolbarMain()->StopButton->trigger();
        const QStringList expected = startState(*atOnce);
        closeWindow(atOnce);

        window->Verify_SetResetLimits(20, 1);
        addEarlierResults(*window);
        window->Verify_Start();
        QVERIFY(window->RunControl.Status_Sorting);
        QCOMPARE(window->Verify_ResetShares(), 1);
        window->ToolbarMain()->StopButton->trigger();
        QCOMPARE(window->Verify_ResetShares(), 2); // the rest in one
        QVERIFY(!window->RunControl.Status_Sorting);
        QVERIFY(!window->RunControl.Status_Processing);
        QVERIFY(!window->Timer1()->isActive());
        QCOMPARE(window->statuses.last(), QStringLiteral("Operation cancelled by user!"));
        QCOMPARE(startState(*window), expected); // rows, mirror, counters, statuses
        // Sorted by domain; the kept results as they were, the others reset
        // and then cancelled by the stop.
        QCOMPARE(listAddresses(), QStringList({"a@x.test", "c@x.test", "A@x.test", "g@x.test", "b@y.test", "e@y.test",
                                               "B@y.test", "d@z.test", "f@z.test"}));
        const QStringList codes = {"2", "3", "-1", "3", "-1", "3", "-2", "3", "-2"};
        for (qint64 row = 0; row < list().count(); ++row) {
            QCOMPARE(list().cell(row, EntryCell::kResultCode), codes.at(row));
            const bool kept = codes.at(row) != u"3";
            QCOMPARE(list().cell(row, EntryCell::kProgress),
                     kept ? QStringLiteral("something") : QStringLiteral("Cancelled"));
            QCOMPARE(list().tag(row, EntryCell::kVerifierStatus).isEmpty(), !kept);
        }
        QCoreApplication::processEvents(); // no share comes later
        QCOMPARE(window->Verify_ResetShares(), 2);
        QVERIFY(!window->RunControl.Status_Processing);

        // Close while it resets: the run is stopped, the window goes.
        window->Verify_Reset_Full();
        addEarlierResults(*window);
        window->Verify_Start();
        QVERIFY(window->RunControl.Status_Sorting);
        window->Document_HasChanged(false);
        window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!window);
    }

    void rowsAreNotRemovedDuringARun()
    {
        addAddresses(*window, {"a@x.test", "b@x.test", "c@x.test", "d@x.test", "e@x.test", "f@x.test"});
        QItemSelectionModel *selection = window->LB_Queue()->selectionModel();
        for (int row : {2, 5})
            selection->select(list().index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        window->RunControl.Status_Processing = true;
        window->Entry_Remove(-1);
        QTest::keyClick(window->LB_Queue(), Qt::Key_Delete);
        QCOMPARE(list().count(), 6);
        window->RunControl.Status_Processing = false;
        window->Status_LoadingDocument = true;
        window->Entry_Remove(1);
        QCOMPARE(list().count(), 6);
        window->Status_LoadingDocument = false;

        window->LB_Queue()->setFocus();
        QTest::keyClick(window->LB_Queue(), Qt::Key_Delete);
        QCOMPARE(list().count(), 4);
        QCOMPARE(rowOf(*window, QStringLiteral("c@x.test")), -1);
        QCOMPARE(rowOf(*window, QStringLiteral("f@x.test")), -1);
        QVERIFY(!window->gAddressBase.isDuplicate(QStringLiteral("c@x.test")));
        QVERIFY(window->gAddressBase.isDuplicate(QStringLiteral("d@x.test")));
        QCOMPARE(window->Queue_ListCount, 4);
        QVERIFY(!window->isControlLocked);
        window->Entry_Remove(0);
        QCOMPARE(list().count(), 3);
        QCOMPARE(window->ST_Items()->text(), QStringLiteral("3 items"));
    }

    void theRemovalLockIsReleasedAfterAFailure()
    {
        addAddresses(*window, kThree);
        delete window->LB_Queue();
        QVERIFY_THROWS_EXCEPTION(NilObjectException, window->Entry_Remove(-1));
        QVERIFY(!window->isControlLocked);
    }

    // ---- Connection log ----------------------------------------------------------------------------
    // Its lines and file are the run's (lookup_rules_log_test.cpp); the
    // console is the window's.

    void theConsoleEmptiesAtItsThousandthLine()
    {
        app().Prefs_SaveConnectionLog = 0;
        for (int i = 1; i <= 999; ++i)
            window->ShowLog(QStringLiteral("line %1\r").arg(i), 0);
        QCOMPARE(consoleLines(*window).size(), 999);
        window->ShowLog(QStringLiteral("line 1000\r"), 0);
        QVERIFY(window->ED_Log()->toPlainText().isEmpty());
        window->ShowLog(QStringLiteral("alone\r"), 0);
        QCOMPARE(consoleEntries(*window), QStringList({"00|alone"}));
    }

    // ---- Start -------------------------------------------------------------------------------------

    // The run's own refusals: tests/run/run_life_test.cpp. The window's
    // button on the typed address's page asks the run to start.
    void startDoesNothingOnAnInvalidTypedAddress()
    {
        window->PagePanel_Input()->setCurrentIndex(1);
        window->ED_EmailAddress()->setText(QStringLiteral("not an address"));
        window->PushButton2()->click();
        QVERIFY(!window->RunControl.Status_Processing);
        QVERIFY(window->statuses.isEmpty());
        QCOMPARE(window->RunControl.MailVerifier.size(), size_t(1));
    }

    // Start on a list whose every row already has a result starts nothing:
    // the status line says why and how to test again (Reset); a row unable
    // to test or cancelled is tested again, so such a list starts.
    void startOnAListWithEveryResultSaysWhyItDoesNothing()
    {
        addAddresses(*window, kThree);
        const QStringList codes = {"2", "-1", "-2"};
        for (int row = 0; row < 3; ++row) {
            window->Entry_Update(row, EntryCell::kResultCode, codes.at(row));
            window->Entry_Update(row, EntryCell::kProgress, QStringLiteral("Done before"));
        }
        const QStringList before = listAddresses();
        // The run's rows and state: tests/run/run_life_test.cpp.
        window->ToolbarMain()->RunButton->trigger();
        QCOMPARE(window->statuses,
                 QStringList({"Every address already has a result. Use Reset to test again."}));
        QCOMPARE(window->ST_Status()->text(), window->statuses.last());
        QCOMPARE(listAddresses(), before);
        QVERIFY(window->ToolbarMain()->RunButton->isEnabled());
        QVERIFY(!window->ToolbarMain()->StopButton->isEnabled());

        app().Prefs_Bandwidth = 600000; // no pacing tick during the test
        window->Entry_Update(2, EntryCell::kResultCode, QStringLiteral("3"));
        window->Verify_Start();
        QTRY_VERIFY(window->statuses.contains(QStringLiteral("Verifying List...")));
        QVERIFY(window->RunControl.Status_Processing);
        window->Verify_Cancel();
        QTRY_VERIFY(!window->RunControl.Status_Processing);
    }

    // Reset does what the line that a refused Start shows asks for: the line
    // then holds no text. Any other text of the line stays through a Reset.
    void resetTakesBackTheLineThatAsksForIt()
    {
        addAddresses(*window, kThree);
        for (int row = 0; row < 3; ++row) {
            window->Entry_Update(row, EntryCell::kResultCode, QStringLiteral("2"));
            window->Entry_Update(row, EntryCell::kProgress, QStringLiteral("Valid"));
        }
        window->ToolbarMain()->RunButton->trigger();
        QCOMPARE(window->ST_Status()->text(), QStringLiteral("Every address already has a result. Use Reset to test again."));
        QVERIFY(window->ToolbarMain()->ResetButton->isEnabled());
        window->ToolbarMain()->ResetButton->trigger();
        QCOMPARE(list().cell(0, EntryCell::kResultCode), QString());
        QCOMPARE(window->ST_Status()->text(), QString());
        QCOMPARE(window->gCurrentStatusString, QString());

        for (const QString &text : {QStringLiteral("Operation cancelled by user!"), QStringLiteral("Idle...")}) {
            window->Interface_UpdateStatus(text, false);
            window->ToolbarMain()->ResetButton->trigger();
            QCOMPARE(window->ST_Status()->text(), text);
        }
    }

    // A long list is sorted by domain on the sorter's threads while the
    // window stays live; the run is set up once the rows are in order, just
    // as a short list's run is set up after its sort.
    void aLongListIsSortedByDomainWhileTheWindowStaysLive()
    {
        const QStringList addresses = {"zed@b.test", "ann@A.test", "bob@c.test", "cat@a.test", "dan@B.test",
                                       "eve@\u00c9.test", "fay@\u00e9.test", "gus@a.test"};
        const QStringList byDomain = {"ann@A.test", "cat@a.test", "gus@a.test", "zed@b.test", "dan@B.test",
                                      "bob@c.test", "eve@\u00c9.test", "fay@\u00e9.test"};
        app().Prefs_LookupType = 2;
        // The same run on a list sorted at once, for comparison.
        QPointer<RunWindow> shortList = newWindow();
        addAddresses(*shortList, addresses);
        shortList->Verify_Start();
        QVERIFY(shortList->RunControl.Status_Processing);
        const QStringList statusesThen = shortList->statuses;
        const bool barThen = shortList->ProgressBar_Verify()->isVisibleTo(shortList);
        shortList->Verify_Cancel();
        closeWindow(shortList);

        window->List_SortInBackgroundFrom = 1;
        addAddresses(*window, addresses);
        window->Verify_Start();
        QVERIFY(window->RunControl.Status_Sorting);
        QVERIFY(!window->RunControl.Status_Processing);
        QVERIFY(!window->Timer1()->isActive());
        QCOMPARE(window->statuses.last(), QStringLiteral("Sorting e-mail addresses by domain..."));
        QVERIFY(window->ProgressBar_Verify()->isVisibleTo(window));
        // Nothing else may start or reorder the rows meanwhile.
        QVERIFY(window->List_RefusesChange(Dlg_Main::ListChange::Run));
        QVERIFY(window->List_RefusesChange(Dlg_Main::ListChange::Reorder));
        QTRY_VERIFY(window->RunControl.Status_Processing);
        QVERIFY(!window->RunControl.Status_Sorting);
        QCOMPARE(listAddresses(), byDomain);
        QCOMPARE(window->statuses, statusesThen);
        QVERIFY(window->Timer1()->isActive());
        QCOMPARE(window->ProgressBar_Verify()->isVisibleTo(window), barThen);
        for (qint64 row = 0; row < list().count(); ++row)
            QCOMPARE(window->Queue.cell(row, EntryCell::kAddress), list().cell(row, EntryCell::kAddress));
        QCOMPARE(window->Queue_ListCount, list().count());
        window->Verify_Cancel();
        QVERIFY(!window->RunControl.Status_Processing);
    }

    // Rows that change while the run's sort is computed are sorted as they
    // are; a stop or a close while it sorts finds the run set up, as it would
    // after a sort made at once.
    void theRunsSortMeetsChangesStopsAndClosing()
    {
        app().Prefs_LookupType = 2;
        window->List_SortInBackgroundFrom = 1;
        addAddresses(*window, kThree);
        window->Verify_Start();
        QVERIFY(window->RunControl.Status_Sorting);
        window->Entry_Update(2, EntryCell::kDomain, QStringLiteral("a.test")); // cat@y.test
        QTRY_VERIFY(window->RunControl.Status_Processing);
        QCOMPARE(listAddresses(), QStringList({"cat@y.test", "ann@x.test", "bob@X.TEST"}));
        window->Verify_Cancel();

        // Stop while it sorts.
        window->Entry_Update(0, EntryCell::kDomain, QStringLiteral("z.test"));
        window->Verify_Reset_Full();
        window->Verify_Start();
        QVERIFY(window->RunControl.Status_Sorting);
        window->ToolbarMain()->StopButton->trigger();
        QVERIFY(!window->RunControl.Status_Sorting);
        QVERIFY(!window->RunControl.Status_Processing);
        QVERIFY(!window->Timer1()->isActive());
        QCOMPARE(listAddresses(), QStringList({"ann@x.test", "bob@X.TEST", "cat@y.test"}));
        for (qint64 row = 0; row < 3; ++row)
            QCOMPARE(list().cell(row, EntryCell::kProgress), QStringLiteral("Cancelled"));
        QCOMPARE(window->statuses.last(), QStringLiteral("Operation cancelled by user!"));
        QCoreApplication::processEvents(); // the sort's thread hands nothing over later
        QVERIFY(!window->RunControl.Status_Processing);

        // Close while it sorts: the run is stopped, the window goes.
        window->Verify_Reset_Full();
        window->Verify_Start();
        QVERIFY(window->RunControl.Status_Sorting);
        window->Document_HasChanged(false);
        window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!window);
    }

    // A slot that a new run replaces hands over the records it still holds.
    void replacedSlotsDeliverTheirRecordsFirst()
    {
        addAddresses(*window, kThree);
        window->RunControl.MailVerifier.resize(2);
        window->RunControl.MailVerifier[1] = std::make_unique<cVerifier>();
        cVerifier &old = *window->RunControl.MailVerifier[1];
        old.VerifierInterface = window->VerifierInterface();
        old.VerifierInterface_SendVerifyResult(0, QStringLiteral("This e-mail address is valid."),
                                               VerifyResultCode::kValid, QStringLiteral("250 OK"));
        app().Prefs_LookupType = 2; // no lookups in this run
        window->Verify_Start();
        QVERIFY(window->RunControl.Status_Processing);
        QVERIFY(window->RunControl.MailVerifier[1].get() != nullptr);
        const qint64 row = rowOf(*window, QStringLiteral("ann@x.test"));
        QCOMPARE(list().cell(row, EntryCell::kResultCode), QStringLiteral("2"));
        QCOMPARE(window->RunControl.Good_Count, 1);
        window->Verify_Cancel();
    }

    // The pacing tick hands on what the connection slots have queued within
    // one delivery's limits, shared by the slots: a delivery ends at the
    // first slot that has records left, and the next one starts with the
    // slot after it, so every slot gets its turn and each slot's lines come
    // in their order. What a tick leaves comes with deliveries at the next
    // turns of the event loop, without waiting for the next tick. By a
    // record limit, and by a time budget that one line already spends.
    void thePacingTickDeliversTheSlotsRecordsWithinItsLimits_data()
    {
        QTest::addColumn<int>("budgetMs");
        QTest::addColumn<int>("limit");
        QTest::addColumn<int>("lineMs");
        QTest::addColumn<int>("perTick");
        QTest::newRow("limit") << 60000 << 2 << 0 << 2;
        QTest::newRow("budget") << 1 << 0 << 3 << 1;
    }

    void thePacingTickDeliversTheSlotsRecordsWithinItsLimits()
    {
        QFETCH(int, budgetMs);
        QFETCH(int, limit);
        QFETCH(int, lineMs);
        QFETCH(int, perTick);
        addAddresses(*window, kThree);
        app().Prefs_LookupType = 2; // no lookups: the slots' records are the test's
        app().Prefs_MaxConnections = 3;
        window->Verify_SetDeliveryLimits(budgetMs, limit);
        window->Verify_Start();
        QVERIFY(window->RunControl.Status_Processing);
        window->Timer1()->stop(); // the test ticks
        window->slotLogBusyMs = lineMs;
        constexpr int kLines = 4;
        for (int slot = 1; slot <= 3; ++slot) {
            window->RunControl.MailVerifier[size_t(slot)]->VerifierInterface = window->VerifierInterface();
            for (int line = 0; line < kLines; ++line)
                window->RunControl.MailVerifier[size_t(slot)]->queue().append(
                    QStringLiteral("UpdateLog"), {QStringLiteral("slot %1 line %2\r").arg(slot).arg(line),
                                                  QString::number(slot)});
        }
        window->ED_Log()->clear();
        const auto pending = [&](int slot) { return window->RunControl.MailVerifier[size_t(slot)]->queue().pendingCount(); };
        std::map<int, int> shown; // lines shown a slot
        int ticks = 0;
        while (pending(1) + pending(2) + pending(3) > 0) {
            QVERIFY(++ticks <= 3 * kLines);
            const qsizetype before = consoleEntries(*window).size();
            window->Timer1_Action();
            const QStringList lines = consoleEntries(*window).mid(before);
            QVERIFY(!lines.isEmpty());
            std::map<int, int> thisTick;
            for (const QString &line : lines) {
                const int slot = line.section(u'|', 0, 0).toInt();
                QCOMPARE(line, QStringLiteral("0%1|slot %1 line %2").arg(slot).arg(shown[slot]++));
                ++thisTick[slot];
            }
            int endedWithRecordsLeft = 0;
            for (const auto &[slot, count] : thisTick) {
                QVERIFY(count <= perTick);
                endedWithRecordsLeft += pending(slot) > 0 ? 1 : 0;
            }
            QVERIFY(endedWithRecordsLeft <= 1);
            // Within the first three ticks every slot has had its turn.
            if (ticks == 3)
                QCOMPARE(int(shown.size()), 3);
        }
        for (int slot = 1; slot <= 3; ++slot)
            QCOMPARE(shown[slot], kLines);
        QCOMPARE(consoleEntries(*window).size(), 3 * kLines);

        // One tick, then the event loop alone.
        window->ED_Log()->clear();
        for (int line = 0; line < kLines; ++line)
            window->RunControl.MailVerifier[2]->queue().append(QStringLiteral("UpdateLog"),
                                                    {QStringLiteral("again %1\r").arg(line), QStringLiteral("2")});
        window->Timer1_Action();
        QCOMPARE(pending(2), kLines - perTick);
        QVERIFY(spinUntil([&] { return pending(2) == 0; }, 30000));
        QStringList again;
        for (int line = 0; line < kLines; ++line)
            again << QStringLiteral("02|again %1").arg(line);
        QCOMPARE(consoleEntries(*window), again);
        window->slotLogBusyMs = 0;
        window->Verify_Cancel();
    }

    void theMenuItemStartsAndStops()
    {
        addAddresses(*window, kThree);
        app().Prefs_LookupType = 2;
        QAction *verify = window->menuBarOfWindow()->item(QStringLiteral("VerifyVerify"));
        const QKeySequence startKeys(Qt::CTRL | Qt::Key_K);
        const QKeySequence stopKeys(Qt::CTRL | Qt::Key_Period);
        window->Event_MenuBarSelected();
        QCOMPARE(verify->text(), QStringLiteral("Start"));
        QCOMPARE(verify->shortcut(), startKeys);
        QVERIFY(!window->VerifyVerify_Choose());
        QVERIFY(window->RunControl.Status_Processing);
        window->Event_MenuBarSelected();
        QCOMPARE(verify->text(), QStringLiteral("Stop"));
        QCOMPARE(verify->shortcut(), stopKeys);
        // A second start while the run goes on changes nothing.
        window->Verify_Start();
        QVERIFY(window->RunControl.Status_Processing);
        QVERIFY(!window->VerifyVerify_Choose());
        QVERIFY(!window->RunControl.Status_Processing);
        window->Event_MenuBarSelected();
        QCOMPARE(verify->text(), QStringLiteral("Start"));
        QCOMPARE(verify->shortcut(), startKeys);
        QCOMPARE(list().cell(0, EntryCell::kProgress), QStringLiteral("Cancelled"));
    }

    // The keys as the user presses them: Ctrl+K starts a run, Ctrl+. stops
    // it, and Ctrl+K during the run starts nothing.
    void theVerifyKeysStartAndStop()
    {
        addAddresses(*window, kThree);
        app().Prefs_LookupType = 2;
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        QWidget *list = window->LB_Queue();
        list->setFocus();
        QTest::keyClick(list, Qt::Key_K, Qt::ControlModifier);
        QVERIFY(window->RunControl.Status_Processing);
        QCOMPARE(window->menuBarOfWindow()->item(QStringLiteral("VerifyVerify"))->shortcut(),
                 QKeySequence(Qt::CTRL | Qt::Key_Period));
        QTest::keyClick(list, Qt::Key_K, Qt::ControlModifier);
        QVERIFY(window->RunControl.Status_Processing);
        QTest::keyClick(list, Qt::Key_Period, Qt::ControlModifier);
        QVERIFY(!window->RunControl.Status_Processing);
        QCOMPARE(this->list().cell(0, EntryCell::kProgress), QStringLiteral("Cancelled"));
        QCOMPARE(window->menuBarOfWindow()->item(QStringLiteral("VerifyVerify"))->shortcut(),
                 QKeySequence(Qt::CTRL | Qt::Key_K));
    }

    // A list whose rows the rules decide ends by itself at the end of the
    // next lookup pass, without any network test.
    void aListDecidedByRulesEndsByItself()
    {
        addRule(app(), QStringLiteral("5"), QStringLiteral(".test"), QStringLiteral("0"));
        addAddresses(*window, kThree);
        window->ToolbarMain()->RunButton->trigger();
        QVERIFY(window->RunControl.Status_Processing);
        QVERIFY(window->ED_Log()->toPlainText().isEmpty());
        QVERIFY(spinUntil([&] { return !window->RunControl.Status_Processing; }, 60000));
        for (qint64 row = 0; row < 3; ++row)
            QCOMPARE(list().cell(row, EntryCell::kResultCode), QStringLiteral("2"));
        QCOMPARE(window->RunControl.Good_Count, 3);
        QVERIFY(window->statuses.contains(QStringLiteral("[Done] 3/3 e-mail(s) verified.")));
        QVERIFY(consoleEntries(*window).filter(QStringLiteral("MX Lookup")).isEmpty());
        QCOMPARE(window->ST_Current()->text(), QStringLiteral("Done"));
        QCOMPARE(window->CV_GoodAddresses()->FormattedCount(), QStringLiteral("3"));
        QCOMPARE(window->LB_Results()->item(0, 2)->text(), QStringLiteral("100.00%"));
    }

    // The typed address is taken when the test starts; the field cannot be
    // changed until it ends.
    void theTypedAddressIsTakenAtTheStart()
    {
        app().Prefs_LookupType = 2;
        window->PagePanel_Input()->setCurrentIndex(1);
        window->ED_EmailAddress()->setText(QStringLiteral("ann@shop.test"));
        window->Verify_Start();
        QVERIFY(window->RunControl.Status_Processing);
        QVERIFY(window->ED_EmailAddress()->isReadOnly());
        window->ED_EmailAddress()->setText(QStringLiteral("zed@other.test"));
        // Switching to the list page does not turn the test into a list run.
        addAddresses(*window, kThree);
        window->PagePanel_Input()->setCurrentIndex(0);
        QVERIFY(spinUntil([&] { return !window->RunControl.Status_Processing; }, 60000));
        QVERIFY(!window->ED_EmailAddress()->isReadOnly());
        QVERIFY2(consoleEntries(*window).filter(QStringLiteral("-01|MX <ann@shop.test> -> [")).size() == 1,
                 qPrintable(consoleEntries(*window).join('\n')));
        for (qint64 row = 0; row < 3; ++row)
            QCOMPARE(list().cell(row, EntryCell::kResultCode), QString());
    }
};

CORVANE_SHELL_TEST_MAIN(Main, RunHandlersTest)
#include "run_handlers_qtest.moc"
