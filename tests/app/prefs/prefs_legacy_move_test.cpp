/*
 * Tests Prefs_CopyOldFiles, which carries three legacy items into the new folders and then puts
 * each original aside in Folder_Trash. The three items are the old settings file in .config and
 * the Connection Logs and Error Logs folders beside the application folder. settings->progress
 * records the progress window: a "k/3" step for each move and "done" at the close. The window
 * opens only when an item is found, at that item's own step. A failure closes the window, is
 * logged under kCopyOldFiles, and leaves the item for the next start.
 */
#include "prefs_test_support.h"

namespace {

// Name under which failures of the move are logged; loggedKinds() filters the recorded log by it.
const QString kCopyOldFiles = QStringLiteral("[Main] Prefs_CopyOldFiles (method)");

class LegacyMoveTest : public PrefsTest {
protected:
    // Gives each test an application folder inside the home folder and runs Prefs_CreateFolders,
    // so the new log folders and Folder_Trash exist before any move; the move tests need
    // Folder_Trash to be known.
    void SetUp() override
    {
        PrefsTest::SetUp();
        settings->applicationFolder = home(QStringLiteral("app"));
        QDir().mkpath(settings->applicationFolder);
        settings->Prefs_CreateFolders();
        ASSERT_FALSE(settings->Folder_Trash.isEmpty());
    }

    QString oldPrefs() const { return home(QStringLiteral(".config/Corvane Prefs")); }
    QString besideApp(const QString &relative) const { return home(QStringLiteral("app/") + relative); }
    QString trash(const QString &relative) const { return QDir(settings->Folder_Trash).filePath(relative); }

    // Hidden entries are listed too, so a put-aside dot file counts.
    QStringList trashItems() const
    {
        return QDir(settings->Folder_Trash).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }
};

// With no legacy item, no window opens, nothing is put aside, no preferences file is made and
// nothing is logged.
TEST_F(LegacyMoveTest, NothingToMoveShowsNothing)
{
    settings->Prefs_CopyOldFiles();
    EXPECT_TRUE(settings->progress.isEmpty());
    EXPECT_TRUE(trashItems().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(prefsPath()));
    EXPECT_TRUE(logs->records().isEmpty());
}

// The old file's bytes, CRLF endings included, become the preferences file with mode 0600. The
// original goes to the trash under its own name, and loading then reads its value of 4.
TEST_F(LegacyMoveTest, TheOldSettingsFileBecomesThePreferences)
{
    const QByteArray old = "FileVersion=\t3\r\nMaxConnections=\t4\r\n";
    writeBytes(oldPrefs(), old);
    settings->Prefs_CopyOldFiles();
    EXPECT_EQ(settings->progress, QStringList({"0/3", "1/3", "done"}));
    EXPECT_EQ(readBytes(prefsPath()), old);
    EXPECT_EQ(mode(prefsPath()), 0600);
    EXPECT_FALSE(QFileInfo::exists(oldPrefs()));
    EXPECT_EQ(readBytes(trash(QStringLiteral("Corvane Prefs"))), old);
    settings->Prefs_Load();
    EXPECT_EQ(settings->Prefs_MaxConnections, 4);
}

// An existing preferences file keeps its content; the old file is neither copied nor moved, and no
// window opens.
TEST_F(LegacyMoveTest, AnExistingPreferencesFileWins)
{
    writeBytes(oldPrefs(), "FileVersion=\t3\n");
    writeBytes(prefsPath(), "FileVersion=\t4\n");
    settings->Prefs_CopyOldFiles();
    EXPECT_TRUE(settings->progress.isEmpty());
    EXPECT_EQ(readBytes(prefsPath()), "FileVersion=\t4\n");
    EXPECT_TRUE(QFileInfo::exists(oldPrefs()));
}

// Only top-level visible files are copied: the dot file and the subfolder stay out. A file already
// present in the new folder keeps its own content. The whole old folder, hidden file and subfolder
// included, goes to the trash unchanged.
TEST_F(LegacyMoveTest, LogFilesAreCopiedAndTheFolderPutAside)
{
    writeBytes(besideApp(QStringLiteral("Connection Logs/2020-01-01.log")), "copied\n");
    writeBytes(besideApp(QStringLiteral("Connection Logs/.hidden.log")), "hidden\n");
    writeBytes(besideApp(QStringLiteral("Connection Logs/sub/inner.log")), "inner\n");
    writeBytes(besideApp(QStringLiteral("Connection Logs/2020-01-02.log")), "old copy\n");
    writeBytes(QDir(settings->Folder_ConnectionLogs).filePath(QStringLiteral("2020-01-02.log")), "kept\n");
    settings->Prefs_CopyOldFiles();

    EXPECT_EQ(settings->progress, QStringList({"1/3", "2/3", "done"}));
    const QDir logs(settings->Folder_ConnectionLogs);
    EXPECT_EQ(logs.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name),
              QStringList({"2020-01-01.log", "2020-01-02.log"}));
    EXPECT_EQ(readBytes(logs.filePath(QStringLiteral("2020-01-01.log"))), "copied\n");
    EXPECT_EQ(readBytes(logs.filePath(QStringLiteral("2020-01-02.log"))), "kept\n");
    EXPECT_FALSE(QFileInfo::exists(besideApp(QStringLiteral("Connection Logs"))));
    const QDir aside(trash(QStringLiteral("Connection Logs")));
    EXPECT_EQ(aside.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name),
              QStringList({".hidden.log", "2020-01-01.log", "2020-01-02.log", "sub"}));
    EXPECT_EQ(readBytes(aside.filePath(QStringLiteral("sub/inner.log"))), "inner\n");
}

// With only error logs found, the window opens at the third item's step, 2/3.
TEST_F(LegacyMoveTest, OnlyErrorLogsOpenTheWindowAtTwo)
{
    writeBytes(besideApp(QStringLiteral("Error Logs/Error Log 2020-01-01.log")), "e\n");
    settings->Prefs_CopyOldFiles();
    EXPECT_EQ(settings->progress, QStringList({"2/3", "3/3", "done"}));
    EXPECT_EQ(readBytes(QDir(settings->Folder_ErrorLogs).filePath(QStringLiteral("Error Log 2020-01-01.log"))), "e\n");
    EXPECT_TRUE(QFileInfo(trash(QStringLiteral("Error Logs"))).isDir());
}

// All three items give one run from 0/3 to 3/3. A second call finds nothing, since every item was
// put aside, and shows no window.
TEST_F(LegacyMoveTest, AllThreeItemsOpenTheWindowOnce)
{
    writeBytes(oldPrefs(), "FileVersion=\t4\n");
    writeBytes(besideApp(QStringLiteral("Connection Logs/c.log")), "c\n");
    writeBytes(besideApp(QStringLiteral("Error Logs/e.log")), "e\n");
    settings->Prefs_CopyOldFiles();
    EXPECT_EQ(settings->progress, QStringList({"0/3", "1/3", "2/3", "3/3", "done"}));
    QStringList aside = trashItems();
    aside.sort();
    EXPECT_EQ(aside, QStringList({"Connection Logs", "Corvane Prefs", "Error Logs"}));
    settings->progress.clear();
    settings->Prefs_CopyOldFiles();
    EXPECT_TRUE(settings->progress.isEmpty());
}

TEST_F(LegacyMoveTest, ALegacyFileIsConvertedToUtf8)
{
    // The system's text encoding here is UTF-8: valid text comes out as it was,
    // a byte that is no UTF-8 becomes the replacement character.
    writeBytes(besideApp(QStringLiteral("Error Logs/e.log")), "caf\xc3\xa9 \xff\n");
    // The é bytes C3 A9 stay as they are, while the lone FF byte becomes U+FFFD, written as EF BF
    // BD.
    settings->Prefs_CopyOldFiles();
    EXPECT_EQ(readBytes(QDir(settings->Folder_ErrorLogs).filePath(QStringLiteral("e.log"))),
              "caf\xc3\xa9 \xef\xbf\xbd\n");
}

// The recorder notes how many log records exist when the window closes; zero there shows the
// window closes before the failure is logged.
TEST_F(LegacyMoveTest, AFailureClosesTheWindowThenLogsAndLeavesTheItem)
{
    struct Recorder : RecordingSettings {
        SystemLogRecorder *log = nullptr;
        qsizetype recordsAtClose = -1;
        void legacyMoveDone() override
        {
            recordsAtClose = log->records().size();
            RecordingSettings::legacyMoveDone();
        }
    } s;
    // Every folder is copied from the fixture except Folder_Trash, which stays empty in s.
    s.log = logs.get();
    s.applicationFolder = settings->applicationFolder;
    s.Folder_Prefs = settings->Folder_Prefs;
    s.Folder_ConnectionLogs = settings->Folder_ConnectionLogs;
    s.Folder_ErrorLogs = settings->Folder_ErrorLogs;
    // The folder for the legacy items is unknown, as after a failed start.
    writeBytes(besideApp(QStringLiteral("Connection Logs/c.log")), "c\n");
    // The move fails after copying the connection logs: the progress stops at 1/3 before "done",
    // and one Nil Object Exception is logged.
    s.Prefs_CopyOldFiles();
    EXPECT_EQ(s.progress, QStringList({"1/3", "done"}));
    EXPECT_EQ(s.recordsAtClose, 0);
    EXPECT_EQ(loggedKinds(kCopyOldFiles), QStringList({"Nil Object Exception"}));
    // What was copied stays; the legacy folder waits for the next start.
    EXPECT_TRUE(QFileInfo::exists(QDir(s.Folder_ConnectionLogs).filePath(QStringLiteral("c.log"))));
    EXPECT_TRUE(QFileInfo::exists(besideApp(QStringLiteral("Connection Logs/c.log"))));
}

TEST_F(LegacyMoveTest, ALogThatCannotBeCopiedIsReportedAndTheFolderStays)
{
    writeBytes(besideApp(QStringLiteral("Error Logs/e.log")), "e\n");
    // A file where the new log folder should be takes no copy, even from root.
    QDir(settings->Folder_ErrorLogs).removeRecursively();
    writeBytes(settings->Folder_ErrorLogs, "not a folder");
    // Copying into a path that is a file fails: the progress stops at 2/3, an IO Exception is
    // logged, and the legacy log stays beside the application.
    settings->Prefs_CopyOldFiles();
    EXPECT_EQ(settings->progress, QStringList({"2/3", "done"}));
    EXPECT_EQ(loggedKinds(kCopyOldFiles), QStringList({"IO Exception"}));
    EXPECT_TRUE(QFileInfo::exists(besideApp(QStringLiteral("Error Logs/e.log"))));
}

} // namespace
