// The update checker's rules for what the maker's web server replies: the
// version reply, a newer version, the redirect address and the download's
// file name. Kept apart from the checker's windows so that they can be
// checked on their own with any input.

#include "info/version_checker.h"

#include "texts/app_version.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

// The decimal number at the start of a field, 0 without one.
qint64 leadingNumber(const QString &field)
{
    qint64 value = 0;
    for (const QChar c : field) {
        if (c < u'0' || c > u'9' || value > 100'000'000)
            break;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

// Part of text between the first marker and the next (or the end), markers
// found without regard to letter case; empty when the first is missing.
QString between(const QString &text, const QString &marker)
{
    const qsizetype start = text.indexOf(marker, 0, Qt::CaseInsensitive);
    if (start < 0)
        return QString();
    const qsizetype from = start + marker.size();
    const qsizetype next = text.indexOf(marker, from, Qt::CaseInsensitive);
    return next < 0 ? text.mid(from) : text.mid(from, next - from);
}

} // namespace

// ---- Rules ---------------------------------------------------------------------------

bool cVersionChecker::isValidURL(const QString &address)
{
    return address.startsWith(QStringLiteral("http://"), Qt::CaseInsensitive)
           || address.startsWith(QStringLiteral("https://"), Qt::CaseInsensitive);
}

bool cVersionChecker::isVersionReply(const QString &content)
{
    static const QRegularExpression pattern(QStringLiteral("^[0-9]{1,9}(\\.[0-9]{1,9}){0,3}$"));
    return pattern.match(content.trimmed()).hasMatch();
}

bool cVersionChecker::isNewerVersion(const QString &content, qint64 a1, qint64 a2, qint64 a3)
{
    // The version the reply names, without the white space around it (a
    // reply of " 4.0.0\n" names 4.0.0).
    const QStringList fields = content.trimmed().split(u'.');
    const qint64 n1 = leadingNumber(fields.value(0));
    const qint64 n2 = leadingNumber(fields.value(1));
    const qint64 n3 = leadingNumber(fields.value(2));
    if (a1 == 0 || n1 == 0)
        return false;
    if (n1 == a1) {
        if (n2 == a2)
            return a3 < n3;
        return a2 < n2;
    }
    return a1 < n1;
}

QString cVersionChecker::currentVersionText()
{
    const appversion::VersionData &v = appversion::kCurrent;
    return QStringLiteral("%1.%2.%3").arg(v.majorVersion).arg(v.minorVersion).arg(v.patchVersion);
}

bool cVersionChecker::isPlainFileName(const QString &name)
{
    if (name.isEmpty() || name == u"." || name == u".." || name.contains(u'/') || name.contains(u'\\'))
        return false;
    for (const QChar c : name) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return false;
    }
    return true;
}

QString cVersionChecker::redirectAddress(const QString &location, const QString &body)
{
    const QString trimmed = location.trimmed();
    if (isValidURL(trimmed))
        return trimmed;
    QString part = between(body, QStringLiteral("<BODY>"));
    const qsizetype bodyEnd = part.indexOf(QStringLiteral("</BODY>"), 0, Qt::CaseInsensitive);
    if (bodyEnd >= 0)
        part.truncate(bodyEnd);
    part = between(part, QStringLiteral("<A HREF=\""));
    const qsizetype linkEnd = part.indexOf(QStringLiteral("\">"));
    if (linkEnd >= 0)
        part.truncate(linkEnd);
    return part;
}

