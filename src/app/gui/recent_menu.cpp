/*
 * Turns a document path into the texts Open Recent and the document table use: a caption, a
 * saved-location tag and an identity for comparison. Tags and identities prefer the canonical path
 * and fall back to the absolute path while the file does not exist, so a missing file still gets a
 * text.
 */
#include "app/gui/recent_menu.h"

#include <QDir>
#include <QFileInfo>

namespace recentmenu {

QString documentTitleForFile(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    // The search starts at the name's beginning, so "a.cvq.cvq" gives "a" and "x.CVQ.bak" gives
    // "x".
    const qsizetype extension = name.indexOf(QStringLiteral(".cvq"), 0, Qt::CaseInsensitive);
    return extension < 0 ? name : name.left(extension);
}

QString saveInfo(const QString &path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

QString resolveSaveInfo(const QString &tag)
{
    if (tag.isEmpty())
        return QString();
    return QFileInfo(tag).absoluteFilePath();
}

QString fileIdentity(const QString &path)
{
    if (path.isEmpty())
        return QString();
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    // cleanPath drops "." and ".." that the absolute path may keep, so "/d/./x.cvq" and "/d/x.cvq"
    // match while neither file exists.
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

bool sameFile(const QString &path1, const QString &path2)
{
    const QString identity1 = fileIdentity(path1);
    return !identity1.isEmpty() && identity1 == fileIdentity(path2);
}

} // namespace recentmenu
