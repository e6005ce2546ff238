#pragma once

// Helpers of the document windows' creation and placement that need no
// application object.

#include <QSize>
#include <QString>
#include <QStringList>

namespace documents {

// The size of a new document window, chosen from the available height H of
// the main screen: H/1.8 high from 1500 on, H/1.6 from 1300, H/1.4 from 1200,
// H/1.2 from 850, H/1.01 from 600 (each rounded to the nearest whole number,
// halves upward), always 700 wide; below 600 the window's minimum size.
QSize sizeForMainScreen(int availableHeight, const QSize &minimumSize);

// Whether the file lies on a network file system (NFS, SMB/CIFS, SSHFS,
// WebDAV and the like). Such documents never enter Open Recent.
bool isOnRemoteVolume(const QString &path);

// Whether a file-system type names a network file system.
bool isRemoteFileSystemType(const QString &type);

// The documents to open at launch: every argument after the program's name,
// as an absolute path ("file:" URLs, as some file managers pass them, turned
// into paths). Empty arguments are skipped.
QStringList documentArguments(const QStringList &arguments);

} // namespace documents
