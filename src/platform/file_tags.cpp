/*
 * Stores a file's tag names in one extended attribute and reads them back. joinTags and splitTags
 * convert between the name list and the attribute text, escaping a backslash as two backslashes
 * and a comma as a backslash before it. fileTags reads the attribute with getxattr and splits it;
 * setFileTags joins the names and writes them with setxattr, or removes the attribute when there
 * are no names. A missing attribute counts as no tags on both sides.
 */
#include "platform/file_tags.h"

#include <QFile>

#include <cerrno>
#include <sys/xattr.h>

namespace platform {

// Backslashes are escaped before commas, so the backslash that the comma step adds is not doubled
// again: {"a,b", "c\"} becomes "a\,b,c\\".
QString joinTags(const QStringList &tags)
{
    QStringList escaped;
    for (const QString &tag : tags) {
        QString name = tag;
        name.replace(u'\\', QStringLiteral("\\\\"));
        name.replace(u',', QStringLiteral("\\,"));
        escaped.append(name);
    }
    return escaped.join(u',');
}

// A backslash takes the next character literally, and a comma ends a name. Empty names are
// dropped, so ",," or a name that joinTags wrote as empty gives no entry. A backslash as the last
// character is kept as an ordinary character.
QStringList splitTags(const QString &text)
{
    QStringList tags;
    QString current;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\\' && i + 1 < text.size()) {
            current += text.at(++i);
        } else if (c == u',') {
            if (!current.isEmpty())
                tags.append(current);
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.isEmpty())
        tags.append(current);
    return tags;
}

std::optional<QStringList> fileTags(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    // The first read uses a 4096-byte buffer. Only a value that does not fit takes the size query
    // below.
    QByteArray value(4096, Qt::Uninitialized);
    // ERANGE means the buffer is too small. The size is then asked for and the read tried again,
    // at most three times, in case the attribute grows between the two calls.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const ssize_t size = ::getxattr(native.constData(), kTagsAttribute, value.data(), size_t(value.size()));
        if (size >= 0)
            return splitTags(QString::fromUtf8(value.constData(), qsizetype(size)));
        if (errno == ENODATA)
            return QStringList();
        if (errno != ERANGE)
            return std::nullopt;
        const ssize_t needed = ::getxattr(native.constData(), kTagsAttribute, nullptr, 0);
        if (needed < 0)
            return errno == ENODATA ? std::optional<QStringList>(QStringList()) : std::nullopt;
        // One byte more than the reported size gives a little room.
        value.resize(qsizetype(needed) + 1);
    }
    return std::nullopt;
}

bool setFileTags(const QString &path, const QStringList &tags)
{
    const QByteArray native = QFile::encodeName(path);
    if (tags.isEmpty()) {
        if (::removexattr(native.constData(), kTagsAttribute) == 0)
            return true;
        // Removing an attribute the file does not have still counts as success.
        return errno == ENODATA;
    }
    const QByteArray value = joinTags(tags).toUtf8();
    return ::setxattr(native.constData(), kTagsAttribute, value.constData(), size_t(value.size()), 0) == 0;
}

} // namespace platform
