/*
 * Computes a new document window's size from the screen height, recognises network file systems by
 * their type name, and turns launch arguments into absolute document paths. The functions share no
 * state. The remote check looks up the volume of the file's folder through QStorageInfo and
 * compares its type, in lower case, with a fixed list of names.
 */
#include "app/gui/documents.h"

#include <QFileInfo>
#include <QStorageInfo>
#include <QUrl>

#include <cmath>

namespace documents {

QSize sizeForMainScreen(int availableHeight, const QSize &minimumSize)
{
    struct Row {
        int fromHeight;
        double divisor;
    };
    static constexpr Row kRows[] = {{1500, 1.8}, {1300, 1.6}, {1200, 1.4}, {850, 1.2}, {600, 1.01}};
    // The rows run from the tallest threshold down, and the first one reached wins. For H = 1000,
    // the 1500, 1300 and 1200 rows fail and 850 matches, giving 1000/1.2 + 0.5 = 833.83, floored
    // to 833.
    for (const Row &row : kRows) {
        if (availableHeight >= row.fromHeight)
            return QSize(700, int(std::floor(availableHeight / row.divisor + 0.5)));
    }
    return minimumSize;
}

bool isRemoteFileSystemType(const QString &type)
{
    static const QStringList kRemote = {
        QStringLiteral("nfs"),        QStringLiteral("nfs4"),        QStringLiteral("cifs"),
        QStringLiteral("smb"),        QStringLiteral("smbfs"),       QStringLiteral("smb3"),
        QStringLiteral("fuse.sshfs"), QStringLiteral("sshfs"),       QStringLiteral("9p"),
        QStringLiteral("afs"),        QStringLiteral("ceph"),        QStringLiteral("fuse.glusterfs"),
        QStringLiteral("davfs"),      QStringLiteral("fuse.davfs2"), QStringLiteral("fuse.rclone"),
        QStringLiteral("ncpfs"),      QStringLiteral("coda"),        QStringLiteral("fuse.gvfsd-fuse"),
    };
    return kRemote.contains(type.toLower());
}

bool isOnRemoteVolume(const QString &path)
{
    if (path.isEmpty())
        return false;
    // The folder is looked up rather than the file, so a file not yet created still finds its
    // volume; an invalid volume counts as local.
    const QStorageInfo storage(QFileInfo(path).absolutePath());
    return storage.isValid() && isRemoteFileSystemType(QString::fromLatin1(storage.fileSystemType()));
}

QStringList documentArguments(const QStringList &arguments)
{
    QStringList paths;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (argument.isEmpty())
            continue;
        const QString path = argument.startsWith(QStringLiteral("file:"), Qt::CaseInsensitive)
            ? QUrl(argument).toLocalFile()
            : argument;
        if (!path.isEmpty())
            paths.append(QFileInfo(path).absoluteFilePath());
    }
    return paths;
}

} // namespace documents
