#pragma once

// A file's tags as the desktop keeps them: the extended attribute
// "user.xdg.tags", a comma-separated list of tag names (a comma inside a
// name written as "\,"), as file managers that support tags read and write
// it. Files on file systems without extended attributes have no tags.

#include <QString>
#include <QStringList>

#include <optional>

namespace platform {

inline constexpr char kTagsAttribute[] = "user.xdg.tags";

// The tag names of the file; an empty list when it has none. None when the
// file cannot be asked (missing, or the file system has no user attributes).
std::optional<QStringList> fileTags(const QString &path);

// Writes the tag names onto the file; an empty list removes the attribute.
// False when the file system refuses.
bool setFileTags(const QString &path, const QStringList &tags);

// The attribute's text for the names, and the names in such a text.
QString joinTags(const QStringList &tags);
QStringList splitTags(const QString &text);

} // namespace platform
