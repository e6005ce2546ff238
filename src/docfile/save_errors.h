#pragma once

// The file layer's numbers for a document file that cannot be created or
// replaced, which the save's alerts name:
//
//   100  the destination (the folder that should hold the file) does not exist
//   101  the file was not found (a link to a file whose folder is gone)
//   102  access denied (permissions, a read-only volume)
//   103  not enough memory
//   104  the file is in use (busy)
//   105  the file name is invalid
//
// 0: none of them tells the reason.

#include <QString>

namespace docfile {

enum SaveErrorCode : int {
    kSaveErrorUnknown = 0,
    kSaveErrorDestinationMissing = 100,
    kSaveErrorFileNotFound = 101,
    kSaveErrorAccessDenied = 102,
    kSaveErrorNotEnoughMemory = 103,
    kSaveErrorFileInUse = 104,
    kSaveErrorInvalidName = 105,
};

// The code for a failure to create or replace the file at path: from the
// path as it stands (a missing folder, a name that is no file's) and the
// system's error number (errno) of the call that failed.
int saveErrorCode(const QString &path, int systemError);

} // namespace docfile
