/*
 * Turns version texts into lists of field numbers and orders two versions field by field, padding
 * the shorter list with zeros. A separate pattern check accepts only short, purely numeric
 * versions.
 */
#include "version_order.h"

#include <QRegularExpression>

namespace makerserver {

QList<qint64> versionNumbers(const QString &version)
{
    QList<qint64> numbers;
    const QStringList fields = version.trimmed().split(u'.');
    for (const QString &field : fields) {
        qint64 value = 0;
        for (const QChar c : field) {
            // The digit run stops at the first non-digit, or once the value passes 1,000,000,000,
            // so no field can overflow: "12b" gives 12, "beta" gives 0, and "12345678901" stops at
            // 1234567890.
            if (c < u'0' || c > u'9' || value > 1'000'000'000)
                break;
            value = value * 10 + (c.unicode() - u'0');
        }
        numbers.append(value);
    }
    return numbers;
}

int compareVersions(const QString &a, const QString &b)
{
    const QList<qint64> x = versionNumbers(a);
    const QList<qint64> y = versionNumbers(b);
    const qsizetype n = qMax(x.size(), y.size());
    for (qsizetype i = 0; i < n; ++i) {
        const qint64 p = i < x.size() ? x.at(i) : 0;
        const qint64 q = i < y.size() ? y.at(i) : 0;
        if (p != q)
            return p < q ? -1 : 1;
    }
    return 0;
}

bool isPlainVersion(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^[0-9]{1,6}(\\.[0-9]{1,6}){0,3}$"));
    return pattern.match(text).hasMatch();
}

} // namespace makerserver
