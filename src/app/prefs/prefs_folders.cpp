// The preferences and data folders, and the move of the files that earlier
// versions kept elsewhere.

#include "app/prefs/main_settings.h"

#include "app/core/exception_log.h"
#include "app/core/failures.h"
#include "app/prefs/prefs_files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QStringEncoder>

using prefsfiles::child;
using prefsfiles::ensureFolder;
using prefsfiles::itemExists;

namespace {

const QString kCreateFoldersLocation = QStringLiteral("[Main] Prefs_CreateFolders (method)");
const QString kCopyOldFilesLocation = QStringLiteral("[Main] Prefs_CopyOldFiles (method)");

// The five common kinds and input/output failures (the other kinds of that
// set are never raised here).
constexpr CatchKinds kStoreCatches = CatchKinds::CommonPlus4;

constexpr int kLegacySteps = 3;

QString name(const char *text)
{
    return QString::fromLatin1(text);
}

QString platformPrefsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}

QString platformDataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

QString platformDocumentsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

// A legacy file as UTF-8: read in the system's text encoding and converted,
// its line ends as they are.
QByteArray readConverted(const QString &path)
{
    const QByteArray bytes = prefsfiles::readWholeFile(path);
    QStringDecoder fromSystem(QStringConverter::System);
    const QString text = fromSystem(bytes);
    return text.toUtf8();
}

} // namespace

// --- Folders -----------------------------------------------------------------

void MainSettings::Prefs_CreateFolders()
{
    catchAndLog(kCreateFoldersLocation, kStoreCatches, [this] { createFolders(); });
}

void MainSettings::createFolders()
{
    // Each property is set before its folder is made, so that it names the
    // folder even when that could not be created.
    Folder_Prefs = child(platformPrefsFolder(), name(kMakerFolderName));
    ensureFolder(Folder_Prefs);
    Folder_Prefs = child(Folder_Prefs, name(kProductFolderName));
    ensureFolder(Folder_Prefs);

    QString root = Prefs_GetAppSupportFolder();
    if (root.isEmpty())
        root = platformDataFolder();
    const QString maker = child(root, name(kMakerFolderName));
    ensureFolder(maker);
    const QString dataRoot = child(maker, name(kProductFolderName));
    ensureFolder(dataRoot);

    Folder_ConnectionLogs = child(dataRoot, name(kConnectionLogsFolderName));
    ensureFolder(Folder_ConnectionLogs);
    Folder_ErrorLogs = child(dataRoot, name(kErrorLogsFolderName));
    setErrorLogFolder(Folder_ErrorLogs);
    ensureFolder(Folder_ErrorLogs);
    Folder_Trash = child(dataRoot, name(kTrashFolderName));
    ensureFolder(Folder_Trash);
}

QString MainSettings::Prefs_GetAppSupportFolder()
{
    const QString documents = platformDocumentsFolder();
    const QString data = platformDataFolder();
    if (documents.isEmpty() || data.isEmpty())
        return data;
    const QString oldMaker = child(documents, name(kMakerFolderName));
    const QString newMaker = child(data, name(kMakerFolderName));
    ensureFolder(newMaker);
    if (itemExists(oldMaker) && itemExists(newMaker)) {
        // A product folder found in both places is never merged: the one
        // under the application-data folder is used.
        const QString oldProduct = child(oldMaker, name(kProductFolderName));
        const QString newProduct = child(newMaker, name(kProductFolderName));
        if (itemExists(oldProduct) && !itemExists(newProduct))
            prefsfiles::moveItem(oldProduct, newProduct);
    }
    return data;
}

// --- Legacy move ---------------------------------------------------------------

QString MainSettings::legacyApplicationFolder() const
{
    return QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
}

void MainSettings::Prefs_CopyOldFiles()
{
    bool windowOpen = false;
    try {
        copyOldFiles(windowOpen);
    } catch (...) {
        // A failure that is caught closes the progress window before it is
        // logged; any other passes on with the window as it is.
        const std::exception_ptr failure = std::current_exception();
        if (windowOpen && matchingKind(failure, kStoreCatches))
            legacyMoveDone();
        logOrRethrow(failure, kCopyOldFilesLocation, kStoreCatches);
    }
}

void MainSettings::copyOldFiles(bool &windowOpen)
{
    copyOldSettings(windowOpen);
    copyOldLogs(name(kConnectionLogsFolderName), Folder_ConnectionLogs, 1, 2, windowOpen);
    copyOldLogs(name(kErrorLogsFolderName), Folder_ErrorLogs, 2, 3, windowOpen);
    if (windowOpen)
        legacyMoveDone();
}

void MainSettings::copyOldSettings(bool &windowOpen)
{
    const QString oldFile = child(platformPrefsFolder(), name(kLegacyPrefsFileName));
    const QString newFile = child(Folder_Prefs, name(kPrefsFileName));
    if (!QFileInfo(oldFile).isFile() || itemExists(newFile))
        return;
    openLegacyMoveWindow(0, windowOpen);
    prefsfiles::writeFileAtomically(newFile, readConverted(oldFile));
    prefsfiles::moveItem(oldFile, child(Folder_Trash, name(kLegacyPrefsFileName)));
    legacyMoveProgress(1, kLegacySteps);
}

void MainSettings::copyOldLogs(const QString &legacyName, const QString &destination, int openAt, int doneAt,
                               bool &windowOpen)
{
    const QString besideApp = legacyApplicationFolder();
    if (besideApp.isEmpty())
        return;
    const QFileInfo legacy(QDir(besideApp).filePath(legacyName));
    if (!legacy.isDir() || legacy.isHidden())
        return;
    openLegacyMoveWindow(openAt, windowOpen);
    const QFileInfoList items = QDir(legacy.filePath())
                                    .entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden
                                                       | QDir::System,
                                                   QDir::Unsorted);
    for (const QFileInfo &item : items) {
        // Sub-folders and hidden files stay behind and go aside with the
        // folder; a log already in the new folder is never overwritten.
        if (item.isDir() || item.isHidden())
            continue;
        const QString target = child(destination, item.fileName());
        if (!itemExists(target))
            prefsfiles::writeFileAtomically(target, readConverted(item.filePath()));
    }
    prefsfiles::moveItem(legacy.filePath(), child(Folder_Trash, legacyName));
    legacyMoveProgress(doneAt, kLegacySteps);
}

void MainSettings::openLegacyMoveWindow(int value, bool &windowOpen)
{
    if (windowOpen)
        return;
    windowOpen = true;
    legacyMoveProgress(value, kLegacySteps);
}
