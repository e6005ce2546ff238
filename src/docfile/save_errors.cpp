/*
 * Turns a failed create or replace of a document file into one of the save error codes, judging
 * the path's name first, then whether its folder exists, then the system error number.
 */
#include "docfile/save_errors.h"

#include <QFileInfo>

#include <cerrno>

namespace docfile {

int saveErrorCode(const QString &path, int systemError)
{
    const QFileInfo info(path);
    if (path.isEmpty() || info.fileName().isEmpty() || info.isDir())
        return kSaveErrorInvalidName;
    switch (systemError) {
    case ENAMETOOLONG:
    case EISDIR:
    case EINVAL:
    case EILSEQ:
        return kSaveErrorInvalidName;
    default:
        break;
    }
    // A missing folder outranks the error number, so ENOENT gives 100 when the folder is gone and
    // 101 only when it exists.
    if (!QFileInfo(info.absolutePath()).isDir() || systemError == ENOTDIR)
        return kSaveErrorDestinationMissing;
    switch (systemError) {
    case ENOENT:
        // The folder is there: what is missing is where the file (a link)
        // leads.
        return kSaveErrorFileNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
        return kSaveErrorAccessDenied;
    case ENOMEM:
        return kSaveErrorNotEnoughMemory;
    case EBUSY:
    case ETXTBSY:
        return kSaveErrorFileInUse;
    default:
        return kSaveErrorUnknown;
    }
}

} // namespace docfile
