#pragma once

// Version texts such as "3.8.7" compared by their numbers, field by field
// (3.8.10 is newer than 3.8.7; a missing field counts as 0, so 3.9 equals
// 3.9.0). A field's number is the run of digits at its start, 0 without one.

#include <QList>
#include <QString>

namespace makerserver {

// The numbers of the version text's dot-separated fields.
QList<qint64> versionNumbers(const QString &version);

// Negative when a is older than b, 0 when equal, positive when newer.
int compareVersions(const QString &a, const QString &b);

// Whether the text is a plain version: one to four dot-separated fields of
// one to six digits each.
bool isPlainVersion(const QString &text);

} // namespace makerserver
