/*
 * Carries out the file-system steps of the preferences store: it creates chains of owner-only
 * folders, restores owner write access, replaces files atomically, reads whole files, and moves
 * items without replacing anything. createPath recurses up to the nearest existing ancestor, then
 * makes each missing level on the way back down. Reading and writing failures become IOException
 * carrying the path and Qt's error text. Folder creation, chmod and moves report nothing.
 */
#include "app/prefs/prefs_files.h"

#include "app/core/failures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <sys/stat.h>

namespace prefsfiles {
namespace {

constexpr QFileDevice::Permissions kPrivateFolder =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
constexpr QFileDevice::Permissions kPrivateFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

void createPath(const QString &path)
{
    const QString parent = QFileInfo(path).absolutePath();
    // The parent check ends the recursion at the root, whose absolute parent is itself.
    if (parent != path && !itemExists(parent))
        createPath(parent);
    // The result is ignored, so a folder that already exists, or one that cannot be made, passes
    // silently.
    QDir().mkdir(path, kPrivateFolder);
}

} // namespace

QString child(const QString &folder, const QString &name)
{
    if (folder.isEmpty())
        throw NilObjectException(QStringLiteral("no folder for \"%1\"").arg(name));
    return QDir(folder).filePath(name);
}

void ensureFolder(const QString &path)
{
    if (!itemExists(path))
        createPath(QDir::cleanPath(path));
    unlock(path);
}

void unlock(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat info;
    // The 07777 mask keeps the permission, setuid, setgid and sticky bits and drops the file-type
    // bits of st_mode; for example, mode 0100555 becomes 0555 | 0200 = 0755.
    if (::stat(native.constData(), &info) == 0 && !(info.st_mode & S_IWUSR))
        ::chmod(native.constData(), (info.st_mode & 07777) | S_IWUSR);
}

bool itemExists(const QString &path)
{
    const QFileInfo info(path);
    // exists() follows a link, so isSymLink makes a dangling link count as present too.
    return info.exists() || info.isSymLink();
}

void writeFileAtomically(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    const auto fail = [&] {
        throw IOException(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
    };
    if (!file.open(QIODevice::WriteOnly))
        fail();
    // Permissions are set on the temporary file before any byte is written, so the file that
    // commit() puts in place is already 0600.
    file.setPermissions(kPrivateFile);
    if (file.write(bytes) != bytes.size())
        fail();
    // The buffered bytes go out before the commit: commit() does not notice a
    // failure of its own last flush (a full disk) and would put the short
    // file in place of the good one.
    if (!file.flush())
        fail();
    if (!file.commit())
        fail();
}

QByteArray readWholeFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw IOException(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw IOException(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
    return bytes;
}

void moveItem(const QString &from, const QString &to)
{
    // When the target exists, the source stays where it was.
    if (itemExists(to))
        return;
    if (QFileInfo(from).isDir())
        QDir().rename(from, to);
    else
        QFile::rename(from, to);
}

} // namespace prefsfiles
