/*
 * Tests how the preferences store writes its file. Prefs_Save turns the settings, the moReview
 * statics, the two tables and the shell's recent-document list into key, tab, value lines, and
 * Prefs_Load must read the same bytes back. Each test uses the fixture's isolated folder and calls
 * Prefs_Load before saving, except where that order is itself under test. It then changes fields
 * and checks the written bytes, the exception kinds logged under kSave, or what a fresh
 * RecordingSettings reads back. Failure cases check that Prefs_Save returns false, logs its kind
 * and leaves what was at the path in place.
 */
#include "prefs_test_support.h"

namespace {

// The location that loggedKinds matches, so each test sees only the exceptions Prefs_Save itself
// reported.
const QString kSave = QStringLiteral("[Main] Prefs_Save (method)");

using SaveTest = PrefsTest;

// A loaded store with a value in every kind of line.
void fill(RecordingSettings &s, const QStringList &recentOldestFirst)
{
    // Negative, multi-line, non-ASCII and zero values are set on purpose, so each line form is
    // covered, including signed numbers and encoded text.
    s.Prefs_CheckForUpdatesAtLaunch = -1;
    s.Prefs_LastUpdateCheckDate = 20240229;
    s.Prefs_PrinterSettings = QStringLiteral("orientation=landscape\nscale=90");
    s.Prefs_Window_Left = -12;
    s.Prefs_Window_Top = 40;
    s.Prefs_Window_Height = 700;
    s.Prefs_Window_Width = 620;
    s.Prefs_KnowledgeBaseWindow_Top = 1;
    s.Prefs_KnowledgeBaseWindow_Left = 2;
    s.Prefs_KnowledgeBaseWindow_Width = 3;
    s.Prefs_KnowledgeBaseWindow_Height = 4;
    s.Prefs_KnowledgeBaseWindow_Splitter_Top = 5;
    s.Prefs_Bandwidth = 250;
    s.Prefs_MaxConnections = 25;
    s.Prefs_VerifierTimeOut = 45000;
    s.Prefs_VerifierRetries = 3;
    s.Prefs_LookupServer = 1;
    s.Prefs_LookupType = 0;
    s.Prefs_LookupFailureRule = -2;
    s.Prefs_HighestMXOnly = 1;
    s.Prefs_TryVRFY = 1;
    s.Prefs_TryRCPT = 0;
    s.Prefs_TryRSET = 0;
    s.Prefs_Group = 250;
    s.Prefs_SenderEmail = QStringLiteral("j\u00fcrgen@b\u00fccher.example");
    s.Prefs_UseCustomHelo = 1;
    s.Prefs_CustomHeloStr = QStringLiteral("mail.example.org");
    s.Prefs_SaveResultFilter = 0;
    s.Prefs_SaveConnectionLog = 0;
    // The moReview values are process-wide statics rather than members, so a second settings
    // object sees them too; the fixture resets them before each test.
    moReview::LaunchCount = 26;
    moReview::Reviewed = true;
    moReview::Review_Title = QStringLiteral("Tr\u00e8s bien \U0001F600");
    moReview::Review_Text = QStringLiteral("Line one\nLine two\twith a Tab");
    // Starts the DNS table with no rows, so the file gets exactly the two rows added below.
    s.DNSServers.reset(0, 2);
    s.DNSServers.appendRow({QStringLiteral("8.8.8.8"), QStringLiteral("1")});
    s.DNSServers.appendRow({QStringLiteral("9.9.9.9"), QStringLiteral("0")});
    // Two identical rules are both written, since the expected bytes hold two equal Custom_Rules
    // lines; duplicates are not merged.
    s.CustomRules.appendRow({QStringLiteral("1"), QStringLiteral("@\u00e9cole.fr"), QStringLiteral("2"), QString()});
    s.CustomRules.appendRow({QStringLiteral("1"), QStringLiteral("@\u00e9cole.fr"), QStringLiteral("2"), QString()});
    // The list is built newest first, as the shell keeps it. For {A, B, ""} the prepends give {"",
    // B, A}, and the file lists A before B, oldest first, with no line for the empty path.
    s.recent.clear();
    for (const QString &path : recentOldestFirst)
        s.recent.prepend(path);
}

TEST_F(SaveTest, WritesEveryLineInItsForm)
{
    usePrefsFolder();
    settings->Prefs_Load();
    // Drops the built-in rules that Prefs_Load put in, so only the two rows from fill reach the
    // file.
    settings->CustomRules.reset(0, 4);
    fill(*settings, {QStringLiteral("/docs/A.cvq"), QStringLiteral("/docs/B.cvq"), QString()});
    // An empty title still writes its key, followed by the tab and nothing else.
    moReview::Review_Title.clear();
    ASSERT_TRUE(settings->Prefs_Save());
    // Texts that may hold line breaks or tabs (review text, printer setup, recent paths) are
    // written as Base64. The sender address is written as plain UTF-8, and table cells follow
    // their backslash-prefixed key, split by tabs.
    const QByteArray expected =
        "FileVersion=\t4\n"
        "LaunchCount=\t26\n"
        "Reviewed=\t1\n"
        "Review_Title=\t\n"
        "Review_Text=\t" + QByteArray("Line one\nLine two\twith a Tab").toBase64() + "\n"
        "CheckForUpdatesAtLaunch=\t-1\n"
        "LastUpdateCheckDate=\t20240229\n"
        "PrinterSetup=\t" + QByteArray("orientation=landscape\nscale=90").toBase64() + "\n"
        "WindowLeft=\t-12\n"
        "WindowTop=\t40\n"
        "WindowHeight=\t700\n"
        "WindowWidth=\t620\n"
        "KnowledgeBaseWindow_Top=\t1\n"
        "KnowledgeBaseWindow_Left=\t2\n"
        "KnowledgeBaseWindow_Width=\t3\n"
        "KnowledgeBaseWindow_Height=\t4\n"
        "KnowledgeBaseWindow_Splitter_Top=\t5\n"
        "Bandwidth=\t250\n"
        "MaxConnections=\t25\n"
        "VerifierTimeOut=\t45000\n"
        "VerifierRetries=\t3\n"
        "LookupServer=\t1\n"
        "LookupType=\t0\n"
        "LookupFailureRule=\t-2\n"
        "HighestMXOnly=\t1\n"
        "TryVRFY=\t1\n"
        "TryRCPT=\t0\n"
        "TryRSET=\t0\n"
        "Group=\t250\n"
        "SenderEmail=\tj\xc3\xbcrgen@b\xc3\xbc" "cher.example\n"
        "UseCustomHelo=\t1\n"
        "CustomHeloStr=\tmail.example.org\n"
        "SaveResultFilter=\t0\n"
        "SaveConnectionLog=\t0\n"
        "\\DNS_Servers=\t8.8.8.8\t1\n"
        "\\DNS_Servers=\t9.9.9.9\t0\n"
        "\\Custom_Rules=\t1\t@\xc3\xa9" "cole.fr\t2\t\n"
        "\\Custom_Rules=\t1\t@\xc3\xa9" "cole.fr\t2\t\n"
        "/Recent_Document=\t" + QByteArray("/docs/A.cvq").toBase64() + "\n"
        "/Recent_Document=\t" + QByteArray("/docs/B.cvq").toBase64() + "\n";
    EXPECT_EQ(readBytes(prefsPath()), expected);
    // The file is readable and writable by its owner only.
    EXPECT_EQ(mode(prefsPath()), 0600);
    EXPECT_TRUE(logs->records().isEmpty());
}

// With no table rows, no recent documents and no MakerWebServer, the file keeps only its fixed
// lines.
TEST_F(SaveTest, EmptyTablesAndNoRecentDocumentsWriteNoRows)
{
    usePrefsFolder();
    settings->Prefs_Load();
    settings->CustomRules.reset(0, 4);
    // Checks that false is written as 0, to match the 1 above.
    moReview::Reviewed = false;
    ASSERT_TRUE(settings->Prefs_Save());
    const QByteArray saved = readBytes(prefsPath());
    // 34 is the number of fixed lines from FileVersion to SaveConnectionLog in the expected bytes
    // above, each ending in one newline.
    EXPECT_EQ(saved.count('\n'), 34);
    EXPECT_TRUE(saved.contains("\nReviewed=\t0\n"));
    EXPECT_FALSE(saved.contains("\\DNS_Servers="));
    EXPECT_FALSE(saved.contains("\\Custom_Rules="));
    EXPECT_FALSE(saved.contains("/Recent_Document="));
}

TEST_F(SaveTest, TheFileRoundTripsByteForByte)
{
    QStringList docs;
    for (const char *name : {"first.cvq", "s\u00e9cond.cvq", "third one.cvq"}) {
        // Real files with a non-ASCII name and a space, created so the load keeps them when it
        // rebuilds the recent list.
        docs.append(home(QStringLiteral("Documents/") + QString::fromUtf8(name)));
        writeBytes(docs.last(), "x");
    }
    usePrefsFolder();
    // Here the built-in rules stay, so the round trip also covers them along with the two rows
    // fill appends.
    settings->Prefs_Load(); // defaults and the built-in rules
    fill(*settings, docs);
    ASSERT_TRUE(settings->Prefs_Save());
    const QByteArray first = readBytes(prefsPath());

    // A fresh object reads the file; the flag is set as the fixture sets it, so both objects load
    // under the same conditions.
    RecordingSettings reread;
    reread.Prefs_InternalLookupAvailable = true;
    reread.Folder_Prefs = settings->Folder_Prefs;
    // The review statics are shared, so they are cleared here; otherwise the check below would
    // pass without reading anything.
    moReview::LaunchCount = 0;
    moReview::Reviewed = false;
    moReview::Review_Title.clear();
    moReview::Review_Text.clear();
    reread.Prefs_Load();
    EXPECT_EQ(readBytes(prefsPath()), first) << "a current file is not rewritten by the load";
    EXPECT_EQ(reread.Prefs_SenderEmail, settings->Prefs_SenderEmail);
    EXPECT_EQ(reread.Prefs_PrinterSettings, settings->Prefs_PrinterSettings);
    EXPECT_EQ(reread.CustomRules, settings->CustomRules);
    EXPECT_EQ(reread.DNSServers, settings->DNSServers);
    // The load passes each path to Interface_UpdateRecentItemMenu in file order, and each call
    // prepends. The file's order first, second, third then gives third, second, first, the same as
    // the saved list.
    EXPECT_EQ(reread.recent, settings->recent);
    EXPECT_EQ(moReview::Review_Text, QStringLiteral("Line one\nLine two\twith a Tab"));
    ASSERT_TRUE(reread.Prefs_Save());
    // Saving what was read gives the same bytes, so load and save undo each other for this
    // content.
    EXPECT_EQ(readBytes(prefsPath()), first);
    EXPECT_TRUE(logs->records().isEmpty());
}

// Values holding tab or line-break text that looks like other keys must not add lines or set other
// settings.
TEST_F(SaveTest, TabsAndLineBreaksCannotSplitARecord)
{
    usePrefsFolder();
    settings->Prefs_Load();
    settings->Prefs_SenderEmail = QStringLiteral("me@x.org\tFileVersion=\t1");
    settings->Prefs_CustomHeloStr = QStringLiteral("helo.example\nMaxConnections=\t1");
    settings->CustomRules.setCell(1, 2, QStringLiteral("@a.org\r\nGroup=\t1"));
    settings->DNSServers.reset(0, 2);
    settings->DNSServers.appendRow({QStringLiteral("8.8.8.8"), QStringLiteral("1\n/Recent_Document=\tLw==")});
    ASSERT_TRUE(settings->Prefs_Save());
    // 34 fixed lines, the one DNS row and the 14 built-in rules: no injected text added a line.
    EXPECT_EQ(readBytes(prefsPath()).count('\n'), 34 + 1 + 14);

    RecordingSettings reread;
    reread.Folder_Prefs = settings->Folder_Prefs;
    reread.Prefs_Load();
    // Each value comes back cut before its first tab or line break.
    EXPECT_EQ(reread.Prefs_SenderEmail, QStringLiteral("me@x.org"));
    EXPECT_EQ(reread.Prefs_CustomHeloStr, QStringLiteral("helo.example"));
    EXPECT_EQ(reread.CustomRules.cell(1, 2), QStringLiteral("@a.org"));
    EXPECT_EQ(reread.DNSServers.cell(1, 2), QStringLiteral("1"));
    // 10 is the default, so the injected MaxConnections and Group lines were never read.
    EXPECT_EQ(reread.Prefs_MaxConnections, 10);
    EXPECT_EQ(reread.Prefs_Group, 10);
    // The injected Recent_Document text did not become a recent document.
    EXPECT_TRUE(reread.recentCalls.isEmpty());
    // Prefs_CleanText keeps only what comes before the tab.
    EXPECT_EQ(MainSettings::Prefs_CleanText(QStringLiteral("a\tb")), QStringLiteral("a"));
}

TEST_F(SaveTest, NoPreferencesFolderIsANilObject)
{
    usePrefsFolder();
    settings->Prefs_Load();
    const QByteArray before = readBytes(prefsPath());
    // An empty folder makes the save stop before it writes anything.
    settings->Folder_Prefs.clear();
    EXPECT_FALSE(settings->Prefs_Save());
    EXPECT_EQ(loggedKinds(kSave), QStringList({"Nil Object Exception"}));
    // Points prefsPath() at the same path usePrefsFolder set, so the file can be compared.
    settings->Folder_Prefs = home(QStringLiteral(".config/Orvenal/Corvane"));
    EXPECT_EQ(readBytes(prefsPath()), before);
}

TEST_F(SaveTest, AFileThatCannotBeReplacedIsReportedNotTakenForSaved)
{
    usePrefsFolder();
    settings->Prefs_Load();
    // Something that is not a file in the way fails the save even for root.
    QFile::remove(prefsPath());
    // A folder stands where the file goes, and a file cannot replace a folder.
    QDir().mkpath(prefsPath());
    EXPECT_FALSE(settings->Prefs_Save());
    EXPECT_EQ(loggedKinds(kSave), QStringList({"IO Exception"}));
    EXPECT_TRUE(QFileInfo(prefsPath()).isDir());
}

TEST_F(SaveTest, AFailedSaveLeavesThePreviousFile)
{
    usePrefsFolder();
    settings->Prefs_Load();
    const QByteArray before = readBytes(prefsPath());
    // A change that a failed save must not write.
    settings->Prefs_MaxConnections = 50;

    // A failure while the content is made: the file is not touched.
    settings->DNSServers.reset(1, 1);
    EXPECT_FALSE(settings->Prefs_Save());
    EXPECT_EQ(loggedKinds(kSave), QStringList({"Out of Bounds Exception"}));
    EXPECT_EQ(readBytes(prefsPath()), before);
    // Back to an empty two-column table, so only the folder's permissions can fail the next save.
    settings->DNSServers.reset(0, 2);

    if (runningAsRoot())
        GTEST_SKIP() << "root writes into a read-only folder; the failing write is covered by "
                        "AFileThatCannotBeReplacedIsReportedNotTakenForSaved";
    // A failure while writing: the folder takes no new file.
    QFile::setPermissions(settings->Folder_Prefs, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const bool saved = settings->Prefs_Save();
    // Write access is given back before the checks, so a failing expectation does not leave a
    // folder that SetUp must repair.
    QFile::setPermissions(settings->Folder_Prefs,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_FALSE(saved);
    // The log keeps the earlier kind, so both appear in order.
    EXPECT_EQ(loggedKinds(kSave), QStringList({"Out of Bounds Exception", "IO Exception"}));
    // Neither failure wrote MaxConnections=50: the earlier file is still there, byte for byte.
    EXPECT_EQ(readBytes(prefsPath()), before);
}

TEST_F(SaveTest, NothingIsSavedBeforeTheFileWasRead)
{
    usePrefsFolder();
    const QByteArray good = "FileVersion=\t4\nMaxConnections=\t3\n";
    writeBytes(prefsPath(), good);
    // Start-up stopped before the load: every setting is still zero.
    EXPECT_FALSE(settings->Prefs_FileReadOk());
    // The save refuses, so zeros never overwrite a good file.
    EXPECT_FALSE(settings->Prefs_Save());
    EXPECT_EQ(loggedKinds(kSave), QStringList({"IO Exception"}));
    EXPECT_EQ(readBytes(prefsPath()), good);

    settings->Prefs_Load();
    // The value from the two-line file was read; the keys it lacks keep their defaults.
    EXPECT_EQ(settings->Prefs_MaxConnections, 3);
    EXPECT_TRUE(settings->Prefs_Save());
    // Once the load has run, the save rewrites the file in full form.
    EXPECT_NE(readBytes(prefsPath()), good);
}

} // namespace

TEST_F(SaveTest, TheMakerWebServerLineIsWrittenOnlyWhenSet)
{
    usePrefsFolder();
    settings->Prefs_Load();
    // After a load of defaults the value is empty.
    EXPECT_TRUE(settings->Prefs_MakerWebServer.isEmpty());
    ASSERT_TRUE(settings->Prefs_Save());
    // An empty value writes no line at all.
    EXPECT_FALSE(readBytes(prefsPath()).contains("MakerWebServer="));

    settings->Prefs_MakerWebServer = QStringLiteral("https://127.0.0.1:8443");
    ASSERT_TRUE(settings->Prefs_Save());
    // Once set, the value is written unchanged and is read back.
    EXPECT_TRUE(readBytes(prefsPath()).contains("\nMakerWebServer=\thttps://127.0.0.1:8443\n"));
    RecordingSettings reread;
    reread.Folder_Prefs = settings->Folder_Prefs;
    reread.Prefs_Load();
    EXPECT_EQ(reread.Prefs_MakerWebServer, QStringLiteral("https://127.0.0.1:8443"));
}

// Uses the same fixture and setup as PrefsTest, under its own name.
class FactoryReset : public PrefsTest {};

TEST_F(FactoryReset, DeletesTheFileAndALaterSaveWritesTheFactorySettings)
{
    usePrefsFolder();
    settings->Prefs_Load();
    settings->Prefs_MaxConnections = 3;
    settings->Prefs_SenderEmail = QStringLiteral("me@example.org");
    settings->Prefs_Window_Width = 900;
    settings->Prefs_MakerWebServer = QStringLiteral("https://127.0.0.1:8443");
    // Every kind of stored value is changed here, so each can be checked after the reset.
    settings->CustomRules.reset(0, 4);
    settings->DNSServers.reset(0, 2);
    settings->DNSServers.appendRow({QStringLiteral("8.8.8.8"), QStringLiteral("1")});
    settings->recent = {home(QStringLiteral("Documents/a.cvq"))};
    moReview::Reviewed = true;
    moReview::Review_Title = QStringLiteral("Draft");
    moReview::LaunchCount = 7;
    ASSERT_TRUE(settings->Prefs_Save());

    // Overrides the hook that the reset calls; it counts the calls and empties recent, so a later
    // save writes no recent documents.
    struct Observer : RecordingSettings {
        int restored = 0;
        void factorySettingsRestored() override
        {
            ++restored;
            recent.clear();
        }
    };
    // The same store, seen through a subclass that records the shell's hook.
    Observer observed;
    // Loads the saved file into a second object, so the reset starts from a file on disk.
    observed.Folder_Prefs = settings->Folder_Prefs;
    observed.Prefs_Load();
    ASSERT_EQ(observed.Prefs_MaxConnections, 3);

    // The reset deletes the file, calls the hook once and puts back the defaults: 10 connections,
    // the default sender, no window size, no DNS rows and the 14 built-in rules.
    EXPECT_TRUE(observed.Prefs_RestoreFactorySettings());
    EXPECT_FALSE(QFileInfo::exists(prefsPath()));
    EXPECT_EQ(observed.restored, 1);
    EXPECT_EQ(observed.Prefs_MaxConnections, 10);
    EXPECT_EQ(observed.Prefs_SenderEmail, QStringLiteral("name@example.com"));
    EXPECT_EQ(observed.Prefs_Window_Width, 0);
    EXPECT_TRUE(observed.Prefs_MakerWebServer.isEmpty());
    EXPECT_EQ(observed.DNSServers.rowBound(), 0);
    EXPECT_EQ(observed.CustomRules.rowBound(), 14) << "the built-in rules";
    EXPECT_FALSE(moReview::Reviewed);
    EXPECT_TRUE(moReview::Review_Title.isEmpty());
    // The running session keeps its launch count: a count of 0 would be a
    // multiple of 25 and ask for a review at every new window.
    EXPECT_EQ(moReview::LaunchCount, 7);

    // A later save (closing a window, for one) writes the factory settings,
    // not the old ones.
    ASSERT_TRUE(observed.Prefs_Save());
    const QByteArray saved = readBytes(prefsPath());
    EXPECT_TRUE(saved.contains("\nMaxConnections=\t10\n"));
    EXPECT_FALSE(saved.contains("me@example.org"));
    EXPECT_FALSE(saved.contains("8.8.8.8"));
    EXPECT_FALSE(saved.contains("/Recent_Document="));
    EXPECT_FALSE(saved.contains("MakerWebServer="));
    EXPECT_TRUE(saved.contains("\nLaunchCount=\t7\n"));
}
