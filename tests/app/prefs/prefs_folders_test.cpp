/*
 * Tests that Prefs_CreateFolders builds the preferences folder under .config and a data folder
 * with three subfolders under .local/share, each made owner-only (0700). They also check that a
 * product folder found only under Documents moves there, and that folders later locked or deleted
 * are unlocked or made again. Every test starts from the PrefsTest fixture's home folder and
 * checks paths with its helpers home(), mode(), writeBytes() and readBytes().
 */
#include "prefs_test_support.h"

#include "app/prefs/prefs_files.h"

namespace {

using FoldersTest = PrefsTest;

// On a first start every folder in the list, the maker-level parents included, must exist with
// mode 0700; no Documents folder may appear and nothing may be logged.
TEST_F(FoldersTest, FirstStartCreatesBothTreesPrivately)
{
    settings->Prefs_CreateFolders();
    const QString data = home(QStringLiteral(".local/share/Orvenal/Corvane"));
    EXPECT_EQ(settings->Folder_Prefs, home(QStringLiteral(".config/Orvenal/Corvane")));
    EXPECT_EQ(settings->Folder_ConnectionLogs, data + QStringLiteral("/Connection Logs"));
    EXPECT_EQ(settings->Folder_ErrorLogs, data + QStringLiteral("/Error Logs"));
    EXPECT_EQ(settings->Folder_Trash, data + QStringLiteral("/Old files"));
    const QString made[] = {
        home(QStringLiteral(".config/Orvenal")), settings->Folder_Prefs,  home(QStringLiteral(".local/share/Orvenal")),
        data,                                    settings->Folder_ConnectionLogs, settings->Folder_ErrorLogs,
        settings->Folder_Trash,
    };
    for (const QString &folder : made) {
        EXPECT_TRUE(QFileInfo(folder).isDir()) << folder.toStdString();
        EXPECT_EQ(mode(folder), 0700) << folder.toStdString();
    }
    // errorLogFolder() must report the same folder that the settings now hold.
    EXPECT_EQ(errorLogFolder(), settings->Folder_ErrorLogs);
    EXPECT_FALSE(QFileInfo::exists(home(QStringLiteral("Documents"))));
    EXPECT_TRUE(logs->records().isEmpty());
}

// With .config and .local both gone, the whole chain down to each product folder is made, and the
// .config folder made this way is owner-only as well.
TEST_F(FoldersTest, MissingPlatformFoldersAreMadeToo)
{
    QDir(home(QStringLiteral(".config"))).removeRecursively();
    QDir(home(QStringLiteral(".local"))).removeRecursively();
    settings->Prefs_CreateFolders();
    EXPECT_TRUE(QFileInfo(settings->Folder_Prefs).isDir());
    EXPECT_TRUE(QFileInfo(settings->Folder_Trash).isDir());
    EXPECT_EQ(mode(home(QStringLiteral(".config"))), 0700);
}

// The old Corvane tree under Documents moves with its files unchanged, while the maker folder
// Documents/Orvenal stays behind; the other data subfolders are still made.
TEST_F(FoldersTest, AProductFolderOnlyUnderDocumentsMovesWithItsContent)
{
    const QString oldLog = home(QStringLiteral("Documents/Orvenal/Corvane/Error Logs/Error Log 2020-01-02.log"));
    writeBytes(oldLog, "1/2 10:00:00 x - y\n");
    settings->Prefs_CreateFolders();
    EXPECT_EQ(readBytes(QDir(settings->Folder_ErrorLogs).filePath(QStringLiteral("Error Log 2020-01-02.log"))),
              "1/2 10:00:00 x - y\n");
    EXPECT_FALSE(QFileInfo::exists(home(QStringLiteral("Documents/Orvenal/Corvane"))));
    EXPECT_TRUE(QFileInfo(home(QStringLiteral("Documents/Orvenal"))).isDir());
    EXPECT_TRUE(QFileInfo(settings->Folder_Trash).isDir());
}

// When Corvane exists in both places, the Documents copy stays where it is, none of its files
// enter .local/share, and the file already in .local/share is left unchanged.
TEST_F(FoldersTest, AProductFolderInBothPlacesIsNeitherMovedNorMerged)
{
    writeBytes(home(QStringLiteral("Documents/Orvenal/Corvane/old.txt")), "old");
    writeBytes(home(QStringLiteral(".local/share/Orvenal/Corvane/new.txt")), "new");
    settings->Prefs_CreateFolders();
    EXPECT_EQ(readBytes(home(QStringLiteral("Documents/Orvenal/Corvane/old.txt"))), "old");
    EXPECT_FALSE(QFileInfo::exists(home(QStringLiteral(".local/share/Orvenal/Corvane/old.txt"))));
    EXPECT_EQ(readBytes(home(QStringLiteral(".local/share/Orvenal/Corvane/new.txt"))), "new");
}

// Prefs_GetAppSupportFolder alone returns .local/share and makes the maker folder there; an
// unrelated product under Documents/Orvenal is neither moved nor answered with a Corvane folder.
TEST_F(FoldersTest, AMakerFolderUnderDocumentsWithoutTheProductMovesNothing)
{
    QDir().mkpath(home(QStringLiteral("Documents/Orvenal/Other")));
    EXPECT_EQ(settings->Prefs_GetAppSupportFolder(), home(QStringLiteral(".local/share")));
    EXPECT_TRUE(QFileInfo(home(QStringLiteral(".local/share/Orvenal"))).isDir());
    EXPECT_FALSE(QFileInfo::exists(home(QStringLiteral(".local/share/Orvenal/Corvane"))));
    EXPECT_TRUE(QFileInfo(home(QStringLiteral("Documents/Orvenal/Other"))).isDir());
}

// The preferences folder is locked to 0550 and the maker data folder to 0500, then a fresh
// settings object runs the start again.
TEST_F(FoldersTest, LockedFoldersAreUnlockedAndDeletedOnesMadeAgain)
{
    settings->Prefs_CreateFolders();
    ::chmod(QFile::encodeName(settings->Folder_Prefs).constData(), 0550);
    ::chmod(QFile::encodeName(home(QStringLiteral(".local/share/Orvenal"))).constData(), 0500);
    QDir(settings->Folder_ConnectionLogs).removeRecursively();
    RecordingSettings next;
    next.Prefs_CreateFolders();
    // Only the owner's write bit is added.
    EXPECT_EQ(mode(next.Folder_Prefs), 0750);
    EXPECT_EQ(mode(home(QStringLiteral(".local/share/Orvenal"))), 0700);
    // The deleted connection-log folder is made again at 0700.
    EXPECT_TRUE(QFileInfo(next.Folder_ConnectionLogs).isDir());
    EXPECT_EQ(mode(next.Folder_ConnectionLogs), 0700);
}

// unlock turns a 0444 file into 0644; called on a missing path, it creates nothing.
TEST_F(FoldersTest, UnlockAddsOnlyTheOwnersWriteBit)
{
    const QString file = home(QStringLiteral("errors/locked.log"));
    writeBytes(file, "x");
    ::chmod(QFile::encodeName(file).constData(), 0444);
    prefsfiles::unlock(file);
    EXPECT_EQ(mode(file), 0644);
    prefsfiles::unlock(home(QStringLiteral("errors/missing")));
    EXPECT_FALSE(QFileInfo::exists(home(QStringLiteral("errors/missing"))));
}

} // namespace
