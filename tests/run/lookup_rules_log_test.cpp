// The run's lookup side, the user's rules and the connection log, without a
// window: a run with the list it works on (attached as a document window
// attaches its own), the application's settings, and what it tells its
// window recorded from its signals.

#include "app/core/exception_log.h"
#include "app/core/failures.h"
#include "app/prefs/main_settings.h"
#include "model/queue_model.h"
#include "lookup/lookup_slot.h"
#include "run/connection_log.h"
#include "run/verification_run.h"

#include "run_without_window.h"
#include "texts/internet.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

const QStringList kThree = {QStringLiteral("ann@x.test"), QStringLiteral("bob@X.TEST"), QStringLiteral("cat@y.test")};

// A run with its list, the settings of a quiet test run (lookup failures
// unable to test, connection-log files in a folder of the test's own, no
// rules), the error log in that folder too, and the lines it gives the
// console.
class RunWithoutWindow : public ::testing::Test {
protected:
    RunWithoutWindow()
    {
        if (!AppSettings())
            m_ownSettings = std::make_unique<MainSettings>();
        MainSettings &prefs = settings();
        prefs.DNSServers = TextTable(0, 2);
        prefs.Prefs_DNSServer_Default.clear();
        prefs.Prefs_LookupFailureRule = 3;
        prefs.Prefs_SaveConnectionLog = 1;
        prefs.Folder_ConnectionLogs = m_dir.filePath(QStringLiteral("Connection Logs"));
        prefs.CustomRules = TextTable(0, 4);
        setErrorLogFolder(m_dir.filePath(QStringLiteral("Error Logs")));
        QDir().mkpath(m_dir.filePath(QStringLiteral("Error Logs")));
        run.attachList(list);
    }
    ~RunWithoutWindow() override { setErrorLogFolder(QString()); }

    static MainSettings &settings() { return *AppSettings(); }

    static void addRule(const QString &condition, const QString &value, const QString &mark,
                        const QString &active = QStringLiteral("1"))
    {
        settings().CustomRules.appendRow({condition, value, mark, active});
    }

    void addAddresses(const QStringList &addresses) { addAddressesByHand(list, run, addresses); }
    void pretendListRun(const QStringList &addresses) { ::pretendListRun(list, run, addresses); }

    QString consoleText() const { return consoleTextOf(m_console); }
    QStringList consoleLines() const { return consoleText().split(u'\n', Qt::SkipEmptyParts); }
    QStringList consoleEntries() const { return consoleEntriesOf(m_console); }

    QStringList errorLogLinesWith(const QString &text) const
    {
        QFile file(QDir(m_dir.filePath(QStringLiteral("Error Logs"))).filePath(errorLogFileName(QDate::currentDate())));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts).filter(text);
    }

    QString todaysLogFile(const QString &folder) const
    {
        QFile file(QDir(folder).filePath(connectionlog::fileName(QDate::currentDate())));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QStringLiteral("<no file>");
    }

    QTemporaryDir m_dir;
    std::unique_ptr<MainSettings> m_ownSettings;
    QueueListModel list;
    VerificationRun run;
    QSignalSpy m_console{&run, &VerificationRun::consoleLine};
};

using LookupSideTest = RunWithoutWindow;
using RulesTest = RunWithoutWindow;
using ConnectionLogTest = RunWithoutWindow;

} // namespace

// ---- DNS servers ---------------------------------------------------------------------

TEST_F(LookupSideTest, DnsRotationTakesTheEnabledServersInTurn)
{
    settings().Prefs_DNSServer_Default = QStringLiteral("9.9.9.9");
    EXPECT_EQ(run.LookupInterface_LookupGetNextDNSAddress(), QStringLiteral("9.9.9.9"));
    settings().DNSServers = TextTable(0, 2);
    settings().DNSServers.appendRow({QStringLiteral("10.0.0.1"), QStringLiteral("1")});
    settings().DNSServers.appendRow({QStringLiteral("10.0.0.9"), QStringLiteral("0")});
    settings().DNSServers.appendRow({QStringLiteral(" 10.0.0.2 "), QStringLiteral("1")});
    settings().DNSServers.appendRow({QStringLiteral("dns.test"), QStringLiteral("1")});
    settings().DNSServers.appendRow({QStringLiteral("10.0.0.3"), QStringLiteral("yes")});
    run.DNSServerIndex = 1;
    QStringList answers;
    for (int i = 0; i < 5; ++i)
        answers << run.LookupInterface_LookupGetNextDNSAddress();
    // The row with a host name gives the default server; the search that
    // then finds no enabled row up to the end gives it too and sends the
    // rotation back to the first row.
    EXPECT_EQ(answers, QStringList({"10.0.0.1", "10.0.0.2", "9.9.9.9", "9.9.9.9", "10.0.0.1"}));
    EXPECT_EQ(run.DNSServerIndex, 2);
}

// ---- Lookup results -------------------------------------------------------------------

TEST_F(LookupSideTest, LookupResultFillsTheRowsOfItsDomain)
{
    addAddresses(kThree);
    const QString raw = QStringLiteral("x.test. MX 10 mx1.x.test. ü");
    run.LookupInterface_LookupResult(0, QStringLiteral("mx1.x.test,mx2.x.test"), kLookupResultFound, raw, false);
    for (qint64 row : {0, 1}) {
        EXPECT_EQ(list.cell(row, EntryCell::kLookupOutcome), QStringLiteral("Found"));
        EXPECT_EQ(list.cell(row, EntryCell::kLookupDone), QStringLiteral("Done"));
        EXPECT_EQ(list.cell(row, EntryCell::kExchangers), QStringLiteral("mx1.x.test,mx2.x.test"));
        EXPECT_EQ(run.Queue.cell(row, EntryCell::kExchangers), QStringLiteral("mx1.x.test,mx2.x.test"));
        EXPECT_EQ(list.cell(row, EntryCell::kDetail), QStringLiteral("mx1.x.test,mx2.x.test"));
        EXPECT_EQ(QString::fromUtf8(QByteArray::fromBase64(list.tag(row, EntryCell::kDetail).toLatin1())), raw);
    }
    EXPECT_EQ(list.cell(2, EntryCell::kLookupDone), QString());
    EXPECT_EQ(run.Status_Lookup_Count, 2);
    EXPECT_EQ(run.Status_Verified_Count, 0);
    EXPECT_FALSE(run.LookupRunning);
    EXPECT_EQ(consoleEntries(), QStringList({"00|MX Result <ann@x.test> -> [mx1.x.test,mx2.x.test]"}));
    // The last row of the list: that row only.
    run.LookupInterface_LookupResult(2, QStringLiteral("mx.y.test"), kLookupResultFound, QString(), false);
    EXPECT_EQ(list.cell(2, EntryCell::kExchangers), QStringLiteral("mx.y.test"));
    EXPECT_EQ(list.tag(2, EntryCell::kDetail), QString());
}

TEST_F(LookupSideTest, LookupFailureFollowsTheFailureRule)
{
    struct Case {
        const char *name;
        int rule;
        QString server;
        QString result;
        QString code;
        EntryPicture picture;
        int good;
        int bad;
        int error;
    };
    const Case cases[] = {
        {"bad", -2, "Not found", "Bad", "-2", EntryPicture::Icon_KO_Thick, 0, 2, 0},
        {"valid", 2, "No response", "Valid(Default)", "2", EntryPicture::Icon_OK_Thick, 2, 0, 0},
        {"unable", 3, "No response", "Unable to test", "3", EntryPicture::IconAlert, 0, 0, 2},
        {"other", 7, "", "", "", EntryPicture::Icon_Recipient_Generic, 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QueueListModel rows;
        VerificationRun fresh;
        fresh.attachList(rows);
        QSignalSpy changed(&fresh, &VerificationRun::documentChanged);
        QSignalSpy counts(&fresh, &VerificationRun::countsChanged);
        settings().Prefs_LookupFailureRule = c.rule;
        // Three rows of one domain, two of them the same address.
        for (const QString address : {"ann@x.test", "ANN@x.test", "bob@x.test"})
            rows.appendEntry(QueueEntry::makeNew(QString(), address, QStringLiteral("--"), QStringLiteral("x.test")));
        fresh.Interface_UI_To_Params();
        fresh.List_MirrorToArray(-1, -1);
        const QString failure = QStringLiteral("[Error] no MX");
        fresh.LookupInterface_LookupResult(0, failure, kLookupResultFailed, QString(), true);
        for (qint64 row = 0; row < 3; ++row) {
            EXPECT_EQ(rows.cell(row, EntryCell::kLookupOutcome), c.server);
            EXPECT_EQ(rows.cell(row, EntryCell::kProgress), c.result);
            EXPECT_EQ(rows.cell(row, EntryCell::kResultCode), c.code);
            EXPECT_EQ(int(rows.picture(row)), int(c.picture));
            EXPECT_EQ(rows.cell(row, EntryCell::kLookupDone), QStringLiteral("Done"));
            EXPECT_EQ(rows.cell(row, EntryCell::kDetail), failure);
            EXPECT_EQ(rows.cell(row, EntryCell::kExchangers), QString());
        }
        EXPECT_EQ(fresh.Good_Count, c.good);
        EXPECT_EQ(fresh.Bad_Count, c.bad);
        EXPECT_EQ(fresh.Error_Count, c.error);
        // One address counts once.
        EXPECT_EQ(fresh.Status_Verified_Count, qint64(c.good + c.bad + c.error));
        EXPECT_EQ(fresh.Status_Lookup_Count, 3);
        // Each counted row changes the document and has the counts shown.
        EXPECT_EQ(changed.count(), c.good + c.bad + c.error);
        EXPECT_EQ(counts.count(), c.good + c.bad + c.error);
    }
}

// The rules come before a domain's lookup result: a row that a rule
// decided keeps its verdict, and a following row that no pass has asked
// the rules about yet is asked now, so it gets neither the exchangers
// (nor an SMTP test) nor the failure's result.
TEST_F(LookupSideTest, LookupResultsLeaveTheRulesVerdicts)
{
    addRule(QStringLiteral("0"), QStringLiteral("noreply"), QStringLiteral("1"));
    for (const qint64 code : {qint64(kLookupResultFound), qint64(kLookupResultFailed)}) {
        SCOPED_TRACE(code == kLookupResultFound ? "found" : "failed");
        QueueListModel rows;
        VerificationRun fresh;
        fresh.attachList(rows);
        QSignalSpy console(&fresh, &VerificationRun::consoleLine);
        for (const QString address : {"ann@x.test", "noreply@x.test", "bob@x.test", "noreply2@x.test", "cat@y.test"})
            rows.appendEntry(QueueEntry::makeNew(QString(), address, QStringLiteral("--"),
                                                 reDevuvod::Internet_GetDomainNameFromEmailAddress(address, true)));
        fresh.Interface_UI_To_Params();
        fresh.List_MirrorToArray(-1, -1);
        fresh.page = 0;
        fresh.Status_Processing = true;
        // A pass found the rule for row 1 before the result of row 0's lookup.
        fresh.LookupInterface_EntryCheckWithRulesUpdateUI(1);
        const QString hosts = code == kLookupResultFound ? QStringLiteral("mx.x.test") : QStringLiteral("[Error] no MX");
        fresh.LookupInterface_LookupResult(0, hosts, code, QString(), code == kLookupResultFailed);
        // A pass's rule record for row 3 that arrives after the result.
        fresh.LookupInterface_EntryCheckWithRulesUpdateUI(3);

        for (qint64 row : {1, 3}) {
            EXPECT_EQ(rows.cell(row, EntryCell::kLookupOutcome), QStringLiteral("Rules"));
            EXPECT_EQ(rows.cell(row, EntryCell::kProgress), QStringLiteral("Bad (R1)"));
            EXPECT_EQ(rows.cell(row, EntryCell::kResultCode), QStringLiteral("-2"));
            EXPECT_EQ(rows.cell(row, EntryCell::kDetail), QStringLiteral("Marked as bad by rule #1"));
            EXPECT_EQ(rows.cell(row, EntryCell::kLookupDone), QStringLiteral("Done"));
            EXPECT_EQ(rows.cell(row, EntryCell::kExchangers), QString());
            EXPECT_EQ(fresh.Queue.cell(row, EntryCell::kExchangers), QString());
            EXPECT_EQ(rows.picture(row), EntryPicture::Icon_KO_Thick);
        }
        for (qint64 row : {0, 2}) {
            EXPECT_EQ(rows.cell(row, EntryCell::kLookupDone), QStringLiteral("Done"));
            EXPECT_EQ(rows.cell(row, EntryCell::kDetail), hosts);
            if (code == kLookupResultFound) {
                EXPECT_EQ(rows.cell(row, EntryCell::kLookupOutcome), QStringLiteral("Found"));
                EXPECT_EQ(rows.cell(row, EntryCell::kExchangers), hosts);
                EXPECT_EQ(rows.cell(row, EntryCell::kResultCode), QString());
            } else {
                EXPECT_EQ(rows.cell(row, EntryCell::kLookupOutcome), QStringLiteral("No response"));
                EXPECT_EQ(rows.cell(row, EntryCell::kResultCode), QStringLiteral("3"));
            }
        }
        EXPECT_EQ(rows.cell(4, EntryCell::kLookupDone), QString());
        EXPECT_EQ(fresh.Status_Lookup_Count, 2);
        EXPECT_EQ(fresh.Bad_Count, 2);
        EXPECT_EQ(fresh.Error_Count, code == kLookupResultFound ? 0 : 2);
        EXPECT_EQ(fresh.Status_Verified_Count, code == kLookupResultFound ? 2 : 4);
        // Each row's rule is logged once.
        EXPECT_EQ(consoleEntriesOf(console), QStringList({"00|~ <noreply@x.test> Marked as bad by rule #1",
                                        QStringLiteral("00|MX Result <ann@x.test> -> [%1]").arg(hosts),
                                        "00|~ <noreply2@x.test> Marked as bad by rule #1"}));
        fresh.Status_Processing = false;
    }
}

// ---- Rules ---------------------------------------------------------------------------------

TEST_F(RulesTest, EveryHoldingRuleIsAppliedInOrder)
{
    addRule(QStringLiteral("0"), QStringLiteral("ann"), QStringLiteral("0"));
    addRule(QStringLiteral("5"), QStringLiteral("@shop.test"), QStringLiteral("1"));
    addRule(QStringLiteral("0"), QStringLiteral("ann"), QStringLiteral("7")); // decides nothing
    addRule(QStringLiteral("0"), QStringLiteral("ann"), QStringLiteral("0"), QStringLiteral("0"));
    pretendListRun({QStringLiteral("ann@shop.test"), QStringLiteral("bob@x.test")});
    EXPECT_TRUE(run.CheckWithRules(0, QStringLiteral("ann@shop.test"), false));
    EXPECT_EQ(list.cell(0, EntryCell::kResultCode), QString());
    EXPECT_TRUE(consoleLines().isEmpty());
    EXPECT_FALSE(run.CheckWithRules(1, QStringLiteral("bob@x.test"), false));

    QSignalSpy progress(&run, &VerificationRun::progressShown);
    run.LookupInterface_EntryCheckWithRulesUpdateUI(0);
    EXPECT_EQ(list.cell(0, EntryCell::kLookupOutcome), QStringLiteral("Rules"));
    EXPECT_EQ(list.cell(0, EntryCell::kProgress), QStringLiteral("Bad (R2)"));
    EXPECT_EQ(list.cell(0, EntryCell::kResultCode), QStringLiteral("-2"));
    EXPECT_EQ(list.cell(0, EntryCell::kLookupDone), QStringLiteral("Done"));
    EXPECT_EQ(list.cell(0, EntryCell::kDetail), QStringLiteral("Marked as bad by rule #2"));
    EXPECT_EQ(run.Queue.cell(0, EntryCell::kDetail), QStringLiteral("Marked as bad by rule #2"));
    EXPECT_EQ(list.tag(0, EntryCell::kVerifierStatus), QStringLiteral("Marked as bad by rule #2"));
    EXPECT_EQ(list.picture(0), EntryPicture::Icon_KO_Thick);
    EXPECT_EQ(run.Status_Verified_Count, 1);
    EXPECT_EQ(run.Good_Count, 1); // counted at rule 1; the address is not counted again
    EXPECT_EQ(run.Bad_Count, 0);
    EXPECT_EQ(consoleEntries(), QStringList({"00|~ <ann@shop.test> Marked as valid by rule #1",
                                             "00|~ <ann@shop.test> Marked as bad by rule #2"}));
    // The progress bar shows one row of two verified, at each rule.
    ASSERT_EQ(progress.count(), 2);
    EXPECT_EQ(progress.last().at(0).toInt(), 50);
}

// The add button's new rule ("contains", no text, valid, active) left as
// it is decides nothing: the rules before and after it still do.
TEST_F(RulesTest, ARuleWithAnEmptyValueDecidesNothing)
{
    addRule(QStringLiteral("5"), QStringLiteral("@shop.test"), QStringLiteral("1"));
    addRule(QStringLiteral("0"), QString(), QStringLiteral("0"));
    addRule(QStringLiteral("3"), QString(), QStringLiteral("0"));
    pretendListRun({QStringLiteral("ann@shop.test"), QStringLiteral("bob@x.test")});
    EXPECT_FALSE(run.CheckWithRules(1, QStringLiteral("bob@x.test"), false));
    run.LookupInterface_EntryCheckWithRulesUpdateUI(0);
    EXPECT_EQ(list.cell(0, EntryCell::kProgress), QStringLiteral("Bad (R1)"));
    EXPECT_EQ(list.cell(0, EntryCell::kResultCode), QStringLiteral("-2"));
    EXPECT_EQ(run.Good_Count, 0);
    EXPECT_EQ(consoleEntries(), QStringList({"00|~ <ann@shop.test> Marked as bad by rule #1"}));
}

TEST_F(RulesTest, AnInvalidRulePatternDoesNotHoldAndIsReportedOnce)
{
    addRule(QStringLiteral("0"), QStringLiteral("(*"), QStringLiteral("0"));
    addRule(QStringLiteral("5"), QStringLiteral("@x.test"), QStringLiteral("1"));
    pretendListRun(kThree);
    const qsizetype before = errorLogLinesWith(QStringLiteral("CheckWithRules")).size();
    EXPECT_TRUE(run.CheckWithRules(0, QStringLiteral("ann@x.test"), false));
    EXPECT_FALSE(run.CheckWithRules(2, QStringLiteral("cat@y.test"), false));
    run.LookupInterface_EntryCheckWithRulesUpdateUI(0);
    EXPECT_EQ(list.cell(0, EntryCell::kProgress), QStringLiteral("Bad (R2)"));
    const QStringList lines = errorLogLinesWith(QStringLiteral("CheckWithRules"));
    ASSERT_EQ(lines.size() - before, 1);
    // Logged as the error log writes a failure of no listed kind: its
    // number and its message.
    EXPECT_TRUE(lines.last().endsWith(QStringLiteral("[Dlg_Main] CheckWithRules (method) - Error #0 - Invalid rule "
                                                     "pattern (rule #1): missing closing parenthesis")))
        << qPrintable(lines.last());
}

// ---- Connection log ----------------------------------------------------------------------------

TEST_F(ConnectionLogTest, LogLinesGoToTheFileAndTheConsole)
{
    const QString folder = m_dir.filePath(QStringLiteral("logs-ok"));
    settings().Folder_ConnectionLogs = folder;
    run.ShowLog(QStringLiteral("> CONNECT TO: [mx.x.test]\r"), 3);
    run.ShowLog(QStringLiteral("250-first\r250 second\r"), 12);
    const QStringList lines = consoleLines();
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(QRegularExpression(
                    QStringLiteral("^\\[03\\] \\d{1,2}/\\d{1,2} \\d\\d:\\d\\d:\\d\\d > CONNECT TO: \\[mx.x.test\\]$"))
                    .match(lines.at(0))
                    .hasMatch());
    EXPECT_TRUE(lines.at(1).startsWith(QStringLiteral("[12] ")));
    EXPECT_EQ(lines.at(2), QStringLiteral("250 second"));
    EXPECT_EQ(todaysLogFile(folder), consoleText());
}

// A server's text may hold anything: control characters other than its
// line ends are shown escaped, in the console and in the file alike, so
// they can neither act on a terminal that shows the file nor break a
// line of the console.
TEST_F(ConnectionLogTest, ControlCharactersOfServerTextAreShownEscaped)
{
    const QString folder = m_dir.filePath(QStringLiteral("logs-escaped"));
    settings().Folder_ConnectionLogs = folder;
    const QString text = QStringLiteral("220 \x1b[31mred\x1b[0m\tand\x07" "bell\x7f\x01") + QChar(0x85) + QChar(0x2028)
        + QChar(0x2029) + QStringLiteral("end\r\n250 next\r");
    run.ShowLog(text, 1);
    EXPECT_EQ(consoleEntries(),
              QStringList({QStringLiteral("01|220 \\x1B[31mred\\x1B[0m\\tand\\x07bell\\x7F\\x01\\u0085\\u2028\\u2029end"),
                           QStringLiteral("?|250 next")}));
    EXPECT_EQ(todaysLogFile(folder), consoleText());
    EXPECT_EQ(connectionlog::escapeControls(QStringLiteral("plain text, \u00fc and \\ stay")),
              QStringLiteral("plain text, \u00fc and \\ stay"));
}

TEST_F(ConnectionLogTest, ALogFileThatCannotBeWrittenLosesNoConsoleLine)
{
    QFile blocker(m_dir.filePath(QStringLiteral("not-a-folder")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    settings().Folder_ConnectionLogs = blocker.fileName() + QStringLiteral("/logs");
    const QString failure = QStringLiteral("[Dlg_Main] ShowLog (method) - IO Exception");
    const qsizetype before = errorLogLinesWith(failure).size();
    run.ShowLog(QStringLiteral("one\r"), 1);
    run.ShowLog(QStringLiteral("two\r"), 1);
    EXPECT_EQ(consoleEntries(), QStringList({"01|one", "01|two"}));
    EXPECT_EQ(errorLogLinesWith(failure).size() - before, 1);
    // Written again, then failing again: reported again.
    settings().Folder_ConnectionLogs = m_dir.filePath(QStringLiteral("logs-back"));
    run.ShowLog(QStringLiteral("three\r"), 1);
    settings().Folder_ConnectionLogs = blocker.fileName() + QStringLiteral("/logs");
    run.ShowLog(QStringLiteral("four\r"), 1);
    EXPECT_EQ(errorLogLinesWith(failure).size() - before, 2);
    // Off: no file at all.
    settings().Prefs_SaveConnectionLog = 0;
    settings().Folder_ConnectionLogs = m_dir.filePath(QStringLiteral("logs-off"));
    run.ShowLog(QStringLiteral("five\r"), 1);
    EXPECT_FALSE(QDir(settings().Folder_ConnectionLogs).exists());
    EXPECT_EQ(consoleLines().size(), 5);
}
