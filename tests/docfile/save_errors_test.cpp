// The file layer's codes for a document file that cannot be created or
// replaced: every code the save's alerts name can be given, each from the
// situation the system reports.

#include "docfile/save_errors.h"

#include <QDir>
#include <QTemporaryDir>

#include <cerrno>

#include <gtest/gtest.h>

namespace {

// The same system error can lead to different codes, so the expected code depends on the path on
// disk as well as on the error: ENOENT gives a missing destination when the folder is gone, but a
// missing file when it exists.
TEST(SaveErrors, EveryCodeTheAlertsNameCanBeGiven)
{
    // A real folder, removed when the test ends, lets the cases tell an existing folder from an
    // absent one.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString inFolder = folder.filePath(QStringLiteral("doc.cvq"));
    // The "gone" subfolder is never created, so this path's parent folder does not exist.
    const QString goneFolder = folder.filePath(QStringLiteral("gone/doc.cvq"));
    const struct {
        const char *name;
        QString path;
        int systemError;
        int code;
    } cases[] = {
        {"the folder is gone", goneFolder, ENOENT, docfile::kSaveErrorDestinationMissing},
        {"a part of the path is no folder", inFolder, ENOTDIR, docfile::kSaveErrorDestinationMissing},
        {"the file (a link's target) is gone", inFolder, ENOENT, docfile::kSaveErrorFileNotFound},
        {"access denied", inFolder, EACCES, docfile::kSaveErrorAccessDenied},
        {"not permitted", inFolder, EPERM, docfile::kSaveErrorAccessDenied},
        {"a read-only volume", inFolder, EROFS, docfile::kSaveErrorAccessDenied},
        {"out of memory", inFolder, ENOMEM, docfile::kSaveErrorNotEnoughMemory},
        {"busy", inFolder, EBUSY, docfile::kSaveErrorFileInUse},
        {"a program runs from it", inFolder, ETXTBSY, docfile::kSaveErrorFileInUse},
        {"a name too long", inFolder, ENAMETOOLONG, docfile::kSaveErrorInvalidName},
        {"a folder of that name", folder.path(), EISDIR, docfile::kSaveErrorInvalidName},
        {"a folder of that name, no error told", folder.path(), 0, docfile::kSaveErrorInvalidName},
        {"no name", QString(), 0, docfile::kSaveErrorInvalidName},
        {"a full disk tells nothing of these", inFolder, ENOSPC, docfile::kSaveErrorUnknown},
        {"no error told", inFolder, 0, docfile::kSaveErrorUnknown},
    };
    // EXPECT_EQ reports every failing case, not just the first, and the streamed name tells which
    // row failed.
    for (const auto &c : cases)
        EXPECT_EQ(docfile::saveErrorCode(c.path, c.systemError), c.code) << c.name;
}

} // namespace
