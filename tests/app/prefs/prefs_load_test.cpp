/*
 * Runs Prefs_Load through the fixture's helpers (usePrefsFolder, loadFile, writeBytes) and checks
 * what it leaves in MainSettings, in moReview and in the preferences file on disk. Cases cover a
 * first run, upgrades keyed on FileVersion, hand-edited lines, DNS and rule rows, recent
 * documents, and each way the load can fail. Prefs_FileReadOk goes false whenever a file may exist
 * but was not fully read, and Prefs_Save then refuses to write, so the user's file keeps its
 * bytes. Failures are checked by the error kinds logged under the method labels kLoad and kSave.
 */
#include "prefs_test_support.h"

#include "texts/catalogue.h"

namespace {

// Method labels given to loggedKinds to pick out the errors that the load and the save each
// reported.
const QString kLoad = QStringLiteral("[Main] Prefs_Load (method)");
const QString kSave = QStringLiteral("[Main] Prefs_Save (method)");

// Base64 of a plain text, the form in which PrinterSetup, Review_Title and Recent_Document values
// are stored in the file.
QByteArray b64(const char *text)
{
    return QByteArray(text).toBase64();
}

// Flattens the 1-based DNSServers table to "cell1|cell2" strings so a whole table compares in one
// EXPECT_EQ; rowBound 0 gives an empty list.
QStringList dnsRows(const MainSettings &s)
{
    QStringList rows;
    for (qsizetype r = 1; r <= s.DNSServers.rowBound(); ++r)
        rows.append(s.DNSServers.cell(r, 1) + u'|' + s.DNSServers.cell(r, 2));
    return rows;
}

// Same for CustomRules over its four columns; a missing cell shows as nothing between bars, e.g.
// "1|@x||".
QStringList ruleRows(const MainSettings &s)
{
    QStringList rows;
    for (qsizetype r = 1; r <= s.CustomRules.rowBound(); ++r) {
        QStringList cells;
        for (qsizetype c = 1; c <= 4; ++c)
            cells.append(s.CustomRules.cell(r, c));
        rows.append(cells.join(u'|'));
    }
    return rows;
}

using LoadTest = PrefsTest;

TEST_F(LoadTest, FirstRunGivesEverySettingItsDefault)
{
    // No file is written into the folder here, so the load takes the first-run path.
    usePrefsFolder();
    // Values left from before the load must not survive it.
    settings->Prefs_MaxConnections = 999;
    settings->Prefs_SenderEmail = QStringLiteral("old@example.org");
    // Three stale rows: a count of 14 afterwards shows the table is rebuilt rather than appended
    // to, which would give 17.
    settings->CustomRules.Redim(3, 4);
    settings->Prefs_Load();

    // Member pointers let one loop check every qint64 setting and name it in the failure message.
    struct Row {
        const char *name;
        qint64 MainSettings::*member;
        qint64 expected;
    };
    const Row rows[] = {
        {"FileVersion", &MainSettings::Prefs_FileVersion, 4},
        {"CheckForUpdatesAtLaunch", &MainSettings::Prefs_CheckForUpdatesAtLaunch, -1},
        {"LastUpdateCheckDate", &MainSettings::Prefs_LastUpdateCheckDate, 0},
        {"Bandwidth", &MainSettings::Prefs_Bandwidth, 1},
        {"MaxConnections", &MainSettings::Prefs_MaxConnections, 10},
        {"VerifierTimeOut", &MainSettings::Prefs_VerifierTimeOut, 5000},
        {"VerifierRetries", &MainSettings::Prefs_VerifierRetries, 1},
        {"LookupServer", &MainSettings::Prefs_LookupServer, 0},
        {"LookupType", &MainSettings::Prefs_LookupType, 1},
        {"LookupFailureRule", &MainSettings::Prefs_LookupFailureRule, 3},
        {"HighestMXOnly", &MainSettings::Prefs_HighestMXOnly, 0},
        {"TryVRFY", &MainSettings::Prefs_TryVRFY, 0},
        {"TryRCPT", &MainSettings::Prefs_TryRCPT, 1},
        {"TryRSET", &MainSettings::Prefs_TryRSET, 1},
        {"Group", &MainSettings::Prefs_Group, 10},
        {"UseCustomHelo", &MainSettings::Prefs_UseCustomHelo, 0},
        {"SaveResultFilter", &MainSettings::Prefs_SaveResultFilter, 67},
        {"SaveConnectionLog", &MainSettings::Prefs_SaveConnectionLog, 1},
        {"Window_Left", &MainSettings::Prefs_Window_Left, 0},
        {"Window_Top", &MainSettings::Prefs_Window_Top, 0},
        {"Window_Height", &MainSettings::Prefs_Window_Height, 0},
        {"Window_Width", &MainSettings::Prefs_Window_Width, 0},
        {"KnowledgeBaseWindow_Top", &MainSettings::Prefs_KnowledgeBaseWindow_Top, 0},
        {"KnowledgeBaseWindow_Left", &MainSettings::Prefs_KnowledgeBaseWindow_Left, 0},
        {"KnowledgeBaseWindow_Width", &MainSettings::Prefs_KnowledgeBaseWindow_Width, 0},
        {"KnowledgeBaseWindow_Height", &MainSettings::Prefs_KnowledgeBaseWindow_Height, 0},
        {"KnowledgeBaseWindow_Splitter_Top", &MainSettings::Prefs_KnowledgeBaseWindow_Splitter_Top, 0},
    };
    for (const Row &row : rows)
        EXPECT_EQ((*settings).*(row.member), row.expected) << row.name;
    // The sender default is checked against the catalogue and against its literal, so a change to
    // either one shows.
    EXPECT_EQ(settings->Prefs_SenderEmail, Multilingua::kSampleSenderAddress());
    EXPECT_EQ(settings->Prefs_SenderEmail, QStringLiteral("name@example.com"));
    EXPECT_EQ(settings->Prefs_CustomHeloStr, QString());
    EXPECT_EQ(settings->Prefs_PrinterSettings, QString());
    // A first run also leaves the review state in moReview at zero and not reviewed.
    EXPECT_EQ(moReview::LaunchCount, 0);
    EXPECT_FALSE(moReview::Reviewed);
    // Each built-in rule once, no DNS server, Open Recent untouched.
    EXPECT_EQ(settings->CustomRules.rowBound(), 14);
    EXPECT_EQ(settings->CustomRules.colBound(), 4);
    EXPECT_EQ(settings->CustomRules.cell(1, 2), QStringLiteral("@gmail.com"));
    EXPECT_EQ(settings->DNSServers.rowBound(), 0);
    EXPECT_TRUE(settings->recentCalls.isEmpty());
    EXPECT_TRUE(settings->Prefs_FileReadOk());
    // A first run logs no error.
    EXPECT_TRUE(logs->records().isEmpty());
}

TEST_F(LoadTest, WithoutInternalLookupTheLookupTypeIsDig)
{
    // With the library missing, LookupType is 0 both on a first run and when a stored file says 1.
    settings->Prefs_InternalLookupAvailable = false;
    usePrefsFolder();
    settings->Prefs_Load();
    EXPECT_EQ(settings->Prefs_LookupType, 0);

    // A second object on the same folder, now holding a file with LookupType 1: the stored value
    // is still overridden.
    RecordingSettings again;
    again.Prefs_InternalLookupAvailable = false;
    again.Folder_Prefs = settings->Folder_Prefs;
    writeBytes(prefsPath(), "FileVersion=\t4\nLookupType=\t1\n");
    again.Prefs_Load();
    EXPECT_EQ(again.Prefs_LookupType, 0);
}

// The preferences window's Factory Settings asks the store for the defaults:
// they are the values a first run gives, in this run (the lookup type
// follows the DNS query library).
TEST_F(LoadTest, TheDefaultOfEveryStoredNumberIsItsFirstRunValue)
{
    // Every qint64 setting that has a stored default; the same list serves both passes below.
    const std::initializer_list<qint64 MainSettings::*> numbers = {
        &MainSettings::Prefs_FileVersion,
        &MainSettings::Prefs_CheckForUpdatesAtLaunch,
        &MainSettings::Prefs_LastUpdateCheckDate,
        &MainSettings::Prefs_Window_Left,
        &MainSettings::Prefs_Window_Top,
        &MainSettings::Prefs_Window_Height,
        &MainSettings::Prefs_Window_Width,
        &MainSettings::Prefs_KnowledgeBaseWindow_Top,
        &MainSettings::Prefs_KnowledgeBaseWindow_Left,
        &MainSettings::Prefs_KnowledgeBaseWindow_Width,
        &MainSettings::Prefs_KnowledgeBaseWindow_Height,
        &MainSettings::Prefs_KnowledgeBaseWindow_Splitter_Top,
        &MainSettings::Prefs_Bandwidth,
        &MainSettings::Prefs_MaxConnections,
        &MainSettings::Prefs_VerifierTimeOut,
        &MainSettings::Prefs_VerifierRetries,
        &MainSettings::Prefs_LookupServer,
        &MainSettings::Prefs_LookupType,
        &MainSettings::Prefs_LookupFailureRule,
        &MainSettings::Prefs_HighestMXOnly,
        &MainSettings::Prefs_TryVRFY,
        &MainSettings::Prefs_TryRCPT,
        &MainSettings::Prefs_TryRSET,
        &MainSettings::Prefs_Group,
        &MainSettings::Prefs_UseCustomHelo,
        &MainSettings::Prefs_SaveResultFilter,
        &MainSettings::Prefs_SaveConnectionLog,
    };
    // Counter shown by SCOPED_TRACE; it keeps counting across both passes, so 0 to 26 are the
    // first pass and 27 to 53 the second.
    int member = 0;
    // Both library states, since the default of LookupType depends on it.
    for (const bool internal : {true, false}) {
        RecordingSettings fresh;
        fresh.Prefs_InternalLookupAvailable = internal;
        // A separate folder per pass, so the file written by the first pass cannot feed the
        // second.
        fresh.Folder_Prefs = home(internal ? QStringLiteral("with-library") : QStringLiteral("without-library"));
        QDir().mkpath(fresh.Folder_Prefs);
        // The defaults do not follow the values held now.
        RecordingSettings changed;
        // Every member of changed holds 12345, so a default that echoed the current value would
        // fail the comparison.
        changed.Prefs_InternalLookupAvailable = internal;
        for (qint64 MainSettings::*setting : numbers)
            changed.*setting = 12345;
        fresh.Prefs_Load();
        for (qint64 MainSettings::*setting : numbers) {
            SCOPED_TRACE(member++);
            // Asked of changed, compared with what a first run left in fresh.
            const std::optional<qint64> number = changed.Prefs_DefaultNumber(setting);
            ASSERT_TRUE(number.has_value());
            EXPECT_EQ(*number, fresh.*setting);
        }
    }
    // An optional compared with a plain number matches only when it holds a value equal to 3.
    EXPECT_EQ(settings->Prefs_DefaultNumber(&MainSettings::Prefs_LookupFailureRule), 3);
}

TEST_F(LoadTest, FirstRunWritesTheDefaultFileOnce)
{
    usePrefsFolder();
    settings->Prefs_Load();
    // Each line is key, '=', Tab, value, newline, except PrinterSetup, which has nothing after its
    // '='. The KnowledgeBaseWindow numbers, LaunchCount and the review lines are absent, while a
    // full save puts LaunchCount right after the version line.
    QByteArray expected =
        "FileVersion=\t4\n"
        "CheckForUpdatesAtLaunch=\t-1\n"
        "LastUpdateCheckDate=\t0\n"
        "PrinterSetup=\n"
        "WindowLeft=\t0\n"
        "WindowTop=\t0\n"
        "WindowHeight=\t0\n"
        "WindowWidth=\t0\n"
        "Bandwidth=\t1\n"
        "MaxConnections=\t10\n"
        "VerifierTimeOut=\t5000\n"
        "VerifierRetries=\t1\n"
        "LookupServer=\t0\n"
        "LookupType=\t1\n"
        "LookupFailureRule=\t3\n"
        "HighestMXOnly=\t0\n"
        "TryVRFY=\t0\n"
        "TryRCPT=\t1\n"
        "TryRSET=\t1\n"
        "Group=\t10\n"
        "SenderEmail=\tname@example.com\n"
        "UseCustomHelo=\t0\n"
        "CustomHeloStr=\t\n"
        "SaveResultFilter=\t67\n"
        "SaveConnectionLog=\t1\n";
    // One rule line per built-in domain, in the order builtInRuleDomains gives, each with the
    // cells 5, @domain, 0 and 1.
    for (const QString &domain : MainSettings::builtInRuleDomains())
        expected += "\\Custom_Rules=\t5\t@" + domain.toUtf8() + "\t0\t1\n";
    // Not saved a second time: the full save would hold 34 single lines.
    EXPECT_EQ(readBytes(prefsPath()), expected);
    // The file is readable and writable by its owner only.
    EXPECT_EQ(mode(prefsPath()), 0600);
}

// Each upgrade path of the file: what it holds, and what the load leaves.
TEST_F(LoadTest, MigrationsByFileVersion)
{
    // One printer line shared by the rows: a version that keeps it leaves "paper=A4" after
    // decoding, others leave it empty.
    const QByteArray printer = "PrinterSetup=\t" + b64("paper=A4") + "\n";
    const QString sample = QStringLiteral("name@example.com");
    // ruleRows, sender, printer, lookupType and dns are what the load leaves; saved says whether
    // the bytes on disk changed.
    struct Row {
        const char *name;
        QByteArray content;
        int ruleRows;
        QString sender;
        QString printer;
        qint64 lookupType;
        QStringList dns;
        bool saved;
    };
    // Version 0 (no line, an empty file, or a value that is no number) gets the built-in rules
    // after its own and the sample sender. Versions 1 and 2 and negative ones drop the printer
    // setup; 2 also sets LookupType 0. Only version 3 turns legacy LookupServerAddress lines into
    // DNS rows, and only when they come after the version line; an unusable legacy address is
    // replaced as the rows show. Version 4 and above are read as written and not saved.
    const Row rows[] = {
        {"empty file is version 0", "", 14, sample, "", 1, {}, true},
        {"version 0 keeps its rules before the built-in ones",
         "SenderEmail=\tme@x.org\n\\Custom_Rules=\t1\t@a.org\t2\t1\n\\Custom_Rules=\t2\tb\t1\t0\n" + printer, 16, sample,
         "", 1, {}, true},
        {"version 1 loses its printer setup", "FileVersion=\t1\nSenderEmail=\tme@x.org\nLookupType=\t1\n" + printer, 0,
         "me@x.org", "", 1, {}, true},
        {"version 2 also uses dig", "FileVersion=\t2\nLookupType=\t1\n" + printer, 0, sample, "", 0, {}, true},
        {"negative version", "FileVersion=\t-4\n" + printer, 0, sample, "", 1, {}, true},
        {"version 3 without legacy lines is not saved", "FileVersion=\t3\nSenderEmail=\tme@x.org\n" + printer, 0,
         "me@x.org", "paper=A4", 1, {}, false},
        {"version 3 legacy DNS lines become rows",
         "FileVersion=\t3\nLookupServerAddress=\t300.1.1.1\nLookupServerAddress2=\t 8.8.4.4 \n" + printer, 0, sample,
         "paper=A4", 1, {"9.9.9.9|1", "8.8.4.4|1"}, true},
        {"invalid second legacy address", "FileVersion=\t3\nLookupServerAddress2=\tnone\n", 0, sample, "", 1,
         {"1.1.1.1|1"}, true},
        {"legacy line before the version line", "LookupServerAddress=\t8.8.8.8\nFileVersion=\t3\n", 0, sample, "", 1,
         {}, false},
        {"version 4 skips legacy lines", "FileVersion=\t4\nLookupServerAddress=\t8.8.8.8\n" + printer, 0, sample,
         "paper=A4", 1, {}, false},
        {"version 5 is read unchanged", "FileVersion=\t5\nLookupType=\t0\n" + printer, 0, sample, "paper=A4", 0, {},
         false},
        {"version key in lower case, 3.9 is 3", "fileversion=\t3.9\n" + printer, 0, sample, "paper=A4", 1, {}, false},
        {"version that is no number is 0", "FileVersion=\tfour\n", 14, sample, "", 1, {}, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Runs the fixture's SetUp again by hand, so each row starts from its state rather than
        // from the previous row's.
        SetUp();
        loadFile(row.content);
        EXPECT_EQ(settings->CustomRules.rowBound(), row.ruleRows);
        EXPECT_EQ(settings->Prefs_SenderEmail, row.sender);
        EXPECT_EQ(settings->Prefs_PrinterSettings, row.printer);
        EXPECT_EQ(settings->Prefs_LookupType, row.lookupType);
        EXPECT_EQ(dnsRows(*settings), row.dns);
        const QByteArray after = readBytes(prefsPath());
        // A file counts as saved exactly when its bytes changed; rows that are not saved must read
        // back byte for byte.
        EXPECT_EQ(after != row.content, row.saved);
        if (row.saved) {
            // A migration save is a full save: LaunchCount follows the version line, and the
            // version becomes 4 whatever was read.
            EXPECT_TRUE(after.startsWith("FileVersion=\t4\nLaunchCount=\t")) << after.left(40).toStdString();
        }
        // No upgrade path logs anything, even a version that is no number.
        EXPECT_TRUE(logs->records().isEmpty()) << logs->records().join(u'\n').toStdString();
    }
}

TEST_F(LoadTest, VersionZeroAppendsTheBuiltInRulesAfterTheUsersRules)
{
    // The one user rule stays first, so the table has 1 + 14 rows and the gmail rule moves to row
    // 2.
    loadFile("\\Custom_Rules=\t1\t@a.org\t2\t1\n");
    ASSERT_EQ(settings->CustomRules.rowBound(), 15);
    EXPECT_EQ(ruleRows(*settings).first(), QStringLiteral("1|@a.org|2|1"));
    EXPECT_EQ(ruleRows(*settings).at(1), QStringLiteral("5|@gmail.com|0|1"));
}

TEST_F(LoadTest, HandEditedLinesAreReadSafely)
{
    // Lines end in CRLF, LF or a lone CR, and the last line has no line end at all; every one of
    // them is still read.
    loadFile("FileVersion=\t4\r\n"
             "Bandwidth=5\r\n"                          // no Tab: skipped
             "maxconnections=\t7\r\n"                   // any letter case
             "VerifierTimeOut=\tsoon\r\n"               // no number: default
             "VerifierRetries=\t99999999999999999999\n" // out of range: default
             "Group=\t25.9 addresses\n"
             "LookupFailureRule=\t-2\n"
             "SenderEmail=\tme@x.org\tjunk\n" // cut at the Tab
             "Unknown=\t1\n"
             "\n"
             "Reviewed=\ttrue\n"
             "Review_Title=\t" + b64("Great") + "\n"
             "PrinterSetup=\t!!not base64!!\n"
             "LaunchCount=\t41\r"
             "SaveResultFilter=\t0");
    EXPECT_EQ(settings->Prefs_Bandwidth, 1);
    EXPECT_EQ(settings->Prefs_MaxConnections, 7);
    EXPECT_EQ(settings->Prefs_VerifierTimeOut, 5000);
    EXPECT_EQ(settings->Prefs_VerifierRetries, 1);
    // Only the leading digits count: "25.9 addresses" gives 25.
    EXPECT_EQ(settings->Prefs_Group, 25);
    // A negative rule such as -2 is taken as written.
    EXPECT_EQ(settings->Prefs_LookupFailureRule, -2);
    EXPECT_EQ(settings->Prefs_SenderEmail, QStringLiteral("me@x.org"));
    // The text "true" does not set Reviewed.
    EXPECT_FALSE(moReview::Reviewed);
    EXPECT_EQ(moReview::Review_Title, QStringLiteral("Great"));
    // Printer text that is not valid base64 leaves the setting empty.
    EXPECT_EQ(settings->Prefs_PrinterSettings, QString());
    // Read although its line ends in a lone CR.
    EXPECT_EQ(moReview::LaunchCount, 41);
    EXPECT_EQ(settings->Prefs_SaveResultFilter, 0);
    // None of these oddities counts as a failed read.
    EXPECT_TRUE(settings->Prefs_FileReadOk());
}

TEST_F(LoadTest, DnsServerAndRuleRows)
{
    loadFile("FileVersion=\t4\n"
             "\\DNS_Servers=\t 8.8.8.8 \t1\n"
             "\\DNS_Servers=\t1.2.3.256\t1\n"
             "\\DNS_Servers=\t1.2.3\t1\n"
             "\\dns_servers=\t9.9.9.9\n"
             "\\Custom_Rules=\t1\t@x\n"
             "\\Custom_Rules=\t5\t@y\t0\t1\tignored\n"
             "\\Custom_Rules=\t5\t@y\t0\t1\n");
    EXPECT_EQ(dnsRows(*settings), QStringList({"8.8.8.8|1", "9.9.9.9|"}));
    EXPECT_EQ(settings->DNSServers.colBound(), 2);
    // Short rule rows are padded with empty cells, longer ones cut at four, and a duplicate row is
    // kept.
    EXPECT_EQ(ruleRows(*settings), QStringList({"1|@x||", "5|@y|0|1", "5|@y|0|1"}));
    EXPECT_EQ(settings->CustomRules.colBound(), 4);
}

TEST_F(LoadTest, RecentDocumentsComeBackInFileOrder)
{
    QStringList paths;
    // The files are written so they exist, which is what keeps them in the list.
    for (const char *name : {"a.cvq", "b.cvq", "c.cvq"}) {
        paths.append(home(QStringLiteral("Documents/") + QString::fromLatin1(name)));
        writeBytes(paths.last(), "x");
    }
    QByteArray content = "FileVersion=\t4\n";
    for (const QString &path : paths)
        content += "/Recent_Document=\t" + path.toUtf8().toBase64() + "\textra\n";
    // A missing file, a relative path and text that is not base64 are all left out.
    content += "/Recent_Document=\t" + home(QStringLiteral("Documents/gone.cvq")).toUtf8().toBase64() + "\n";
    content += "/Recent_Document=\t" + QByteArray("relative.cvq").toBase64() + "\n";
    content += "/Recent_Document=\t%%%\n";
    loadFile(content);
    // recentCalls, kept by RecordingSettings, lists the accepted paths in file order, while recent
    // has the last one first.
    EXPECT_EQ(settings->recentCalls, paths);
    EXPECT_EQ(settings->recent.first(), paths.last());
}

TEST_F(LoadTest, NoPreferencesFolderKeepsTheDefaultsAndWritesNothing)
{
    // A row placed beforehand is still there afterwards, so the load stopped before touching the
    // DNS table.
    settings->DNSServers.appendRow({});
    settings->Prefs_Load();
    // Without a prefs folder the load reports a Nil Object Exception; the defaults stay and no
    // built-in rule is added.
    EXPECT_EQ(loggedKinds(kLoad), QStringList({"Nil Object Exception"}));
    EXPECT_EQ(settings->Prefs_MaxConnections, 10);
    EXPECT_EQ(settings->CustomRules.rowBound(), 0);
    EXPECT_EQ(settings->DNSServers.rowBound(), 1);
    EXPECT_FALSE(settings->Prefs_FileReadOk());
    // The save fails the same way and reports it under its own label.
    EXPECT_FALSE(settings->Prefs_Save());
    EXPECT_EQ(loggedKinds(kSave), QStringList({"Nil Object Exception"}));
}

TEST_F(LoadTest, ADefaultFileThatCannotBeWrittenLeavesTheFirstRunValues)
{
    // A file where the preferences folder should be: nothing can be made in it.
    writeBytes(home(QStringLiteral(".config/not-a-folder")), "x");
    settings->Folder_Prefs = home(QStringLiteral(".config/not-a-folder"));
    // Nothing can be created under a file, so writing the default file fails with an IO Exception,
    // yet the first-run values and built-in rules stay in force.
    settings->Prefs_Load();
    EXPECT_EQ(loggedKinds(kLoad), QStringList({"IO Exception"}));
    EXPECT_EQ(settings->CustomRules.rowBound(), 14);
    EXPECT_EQ(settings->Prefs_MaxConnections, 10);
    // There was no file to protect: a later save may try again.
    EXPECT_TRUE(settings->Prefs_FileReadOk());
    // The save is attempted because FileReadOk is true, and it fails on the same path.
    EXPECT_FALSE(settings->Prefs_Save());
    EXPECT_EQ(loggedKinds(kSave), QStringList({"IO Exception"}));
}

TEST_F(LoadTest, AnUnreadableFileIsNeverOverwritten)
{
    usePrefsFolder();
    // A folder where the file should be cannot be read, even by root.
    QDir().mkpath(prefsPath());
    settings->Prefs_SenderEmail = QStringLiteral("old@example.org");
    settings->Prefs_Load();
    EXPECT_EQ(loggedKinds(kLoad), QStringList({"IO Exception"}));
    EXPECT_FALSE(settings->Prefs_FileReadOk());
    // The directory is still there: nothing was written in its place.
    EXPECT_TRUE(QFileInfo(prefsPath()).isDir());
    // The session runs on the settings of a first run, the built-in rules
    // and the sample sender among them.
    EXPECT_EQ(settings->CustomRules.rowBound(), 14);
    EXPECT_EQ(settings->CustomRules.cell(1, 2), QStringLiteral("@gmail.com"));
    EXPECT_EQ(settings->Prefs_SenderEmail, Multilingua::kSampleSenderAddress());
    EXPECT_EQ(settings->Prefs_MaxConnections, 10);
}

TEST_F(LoadTest, AFileWithoutReadPermissionIsNeverOverwritten)
{
    if (runningAsRoot())
        GTEST_SKIP() << "root reads files whatever their permissions";
    usePrefsFolder();
    const QByteArray good = "FileVersion=\t2\nMaxConnections=\t3\n";
    writeBytes(prefsPath(), good);
    // Write-only, so opening the file for reading fails.
    QFile::setPermissions(prefsPath(), QFileDevice::WriteOwner);
    settings->Prefs_Load();
    // Read permission comes back before the file is read back by the test.
    QFile::setPermissions(prefsPath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_EQ(loggedKinds(kLoad), QStringList({"IO Exception"}));
    // The refused save leaves the file's bytes as they were.
    EXPECT_FALSE(settings->Prefs_Save());
    EXPECT_EQ(readBytes(prefsPath()), good);
}

// A load that stops half-way has not read the user's file, so the later saves
// of the run leave it alone.
TEST_F(LoadTest, ALoadThatFailsHalfWayProtectsTheFile)
{
    // Throws from the recent-menu update, which the load calls for the Recent_Document line, so
    // the load stops there.
    struct FailingRecent : RecordingSettings {
        void Interface_UpdateRecentItemMenu(const QString &) override { throw NilObjectException(); }
    } failing;
    failing.Prefs_InternalLookupAvailable = true;
    usePrefsFolder();
    failing.Folder_Prefs = settings->Folder_Prefs;
    writeBytes(home(QStringLiteral("doc.cvq")), "x");
    // The recent line comes before MaxConnections, so the 3 is never read.
    const QByteArray good = "FileVersion=\t2\n/Recent_Document=\t" + home(QStringLiteral("doc.cvq")).toUtf8().toBase64()
                            + "\nMaxConnections=\t3\n";
    writeBytes(prefsPath(), good);
    failing.Prefs_Load();
    EXPECT_EQ(loggedKinds(kLoad), QStringList({"Nil Object Exception"}));
    EXPECT_EQ(failing.Prefs_MaxConnections, 10); // the rest stays unread
    EXPECT_FALSE(failing.Prefs_FileReadOk());
    EXPECT_FALSE(failing.Prefs_Save());
    // The save is refused with an IO Exception instead of writing.
    EXPECT_EQ(loggedKinds(kSave), QStringList({"IO Exception"}));
    EXPECT_EQ(readBytes(prefsPath()), good);
}

} // namespace
