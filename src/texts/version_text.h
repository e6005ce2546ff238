#pragma once

#include "texts/app_version.h"

#include <QDate>
#include <QString>

namespace reDevuvod {

// The long version text of Corvane, such as "3.8.7-US (59)": the version
// numbers, the stage letter and the language code of the interface language.
QString Application_GetLongVersion();

// The long version text for the given version data and language code: major
// "." minor, "." patch when above 0, the stage letter ("d", "a", "b"; none for
// final), "-" and the code when it is not empty, " (" build ")" when above 0.
QString Application_GetLongVersion(const appversion::VersionData &version, const QString &languageCode);

// The date as the number yyyymmdd (year * 10000 + month * 100 + day), so
// that the numbers compare like the dates. An invalid date gives 0.
qint64 Date_ConvertToNumber(const QDate &date);

} // namespace reDevuvod
