/*
 * Builds the long version text from version data and a language code, and turns a date into a
 * number that sorts like the date. The version text is put together piece by piece, and each piece
 * is added only when its value calls for it.
 */
#include "texts/version_text.h"

#include "texts/catalogue.h"

namespace reDevuvod {
namespace {

// Only the development, alpha and beta codes have a letter; any other code, the final stage
// included, gives empty text, so nothing is appended.
QString stageLetter(qint64 stageCode)
{
    switch (stageCode) {
    case appversion::kStageDevelopment:
        return QStringLiteral("d");
    case appversion::kStageAlpha:
        return QStringLiteral("a");
    case appversion::kStageBeta:
        return QStringLiteral("b");
    default:
        return QString();
    }
}

} // namespace

QString Application_GetLongVersion()
{
    return Application_GetLongVersion(appversion::kCurrent, Version::kLanguageCode());
}

QString Application_GetLongVersion(const appversion::VersionData &version, const QString &languageCode)
{
    // Traced: major 3, minor 8, patch 7, final stage, code "US", build 59 give "3.8.7-US (59)";
    // with patch 0, no code and build 0 the result is just "3.8".
    QString text = QString::number(version.majorVersion) + u'.' + QString::number(version.minorVersion);
    if (version.patchVersion > 0)
        text += u'.' + QString::number(version.patchVersion);
    text += stageLetter(version.stageCode);
    if (!languageCode.isEmpty())
        text += u'-' + languageCode;
    if (version.nonReleaseVersion > 0)
        text += QStringLiteral(" (") + QString::number(version.nonReleaseVersion) + u')';
    return text;
}

qint64 Date_ConvertToNumber(const QDate &date)
{
    if (!date.isValid())
        return 0;
    // The year is widened to 64 bits before the multiplication, so even large years cannot
    // overflow int.
    return qint64(date.year()) * 10000 + date.month() * 100 + date.day();
}

} // namespace reDevuvod
