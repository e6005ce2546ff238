/*
 * Decides whether a user rule's condition holds for an address. Plain values are compared without
 * regard to letter case. Values with '*' become a case-insensitive regular expression, anchored by
 * the mode. An expression that fails to compile gives its own outcome, and patternError reports
 * the reason.
 */
#include "run/user_rules.h"

#include <QRegularExpression>

namespace userrules {

QString wildcardPattern(const QString &value, int mode)
{
    QString pattern;
    pattern.reserve(value.size() + 8);
    // afterStar folds a run of stars into a single \w*; for example, "a**b" in whole mode gives
    // "^a\w*b$". Other characters are copied unescaped, so they keep their regular-expression
    // meaning.
    bool afterStar = false;
    for (const QChar c : value) {
        if (c == u'*') {
            if (!afterStar)
                pattern += QStringLiteral("\\w*");
            afterStar = true;
            continue;
        }
        afterStar = false;
        pattern += c;
    }
    if (mode == kAtStart || mode == kWhole)
        pattern.prepend(u'^');
    if (mode == kAtEnd || mode == kWhole)
        pattern += u'$';
    return pattern;
}

QString patternError(const QString &value)
{
    // Checked without anchors; the empty text means the value makes a valid expression.
    const QRegularExpression expression(wildcardPattern(value, kAnywhere));
    return expression.isValid() ? QString() : expression.errorString();
}

Outcome wildcardSearch(const QString &address, const QString &value, int mode)
{
    const QRegularExpression expression(wildcardPattern(value, mode),
                                        QRegularExpression::CaseInsensitiveOption
                                            | QRegularExpression::UseUnicodePropertiesOption);
    // InvalidPattern is kept apart from DoesNotHold so that callers can tell a bad value from a
    // plain mismatch.
    if (!expression.isValid())
        return Outcome::InvalidPattern;
    return expression.match(address).hasMatch() ? Outcome::Holds : Outcome::DoesNotHold;
}

namespace {

Outcome holdsIf(bool condition)
{
    return condition ? Outcome::Holds : Outcome::DoesNotHold;
}

} // namespace

Outcome conditionHolds(const QString &condition, const QString &value, const QString &address)
{
    // Only the contains, equals, starts-with and ends-with conditions read '*' as a wildcard; the
    // two negated conditions compare the value as it stands, star included.
    const bool wildcard = value.contains(u'*');
    if (condition == QLatin1String(kContains)) {
        return wildcard ? wildcardSearch(address, value, kAnywhere)
                        : holdsIf(address.contains(value, Qt::CaseInsensitive));
    }
    if (condition == QLatin1String(kDoesNotContain))
        return holdsIf(!address.contains(value, Qt::CaseInsensitive));
    if (condition == QLatin1String(kIsEqualTo)) {
        return wildcard ? wildcardSearch(address, value, kWhole)
                        : holdsIf(address.compare(value, Qt::CaseInsensitive) == 0);
    }
    if (condition == QLatin1String(kIsNotEqualTo))
        return holdsIf(address.compare(value, Qt::CaseInsensitive) != 0);
    if (condition == QLatin1String(kStartsWith)) {
        return wildcard ? wildcardSearch(address, value, kAtStart)
                        : holdsIf(address.startsWith(value, Qt::CaseInsensitive));
    }
    if (condition == QLatin1String(kEndsWith)) {
        return wildcard ? wildcardSearch(address, value, kAtEnd)
                        : holdsIf(address.endsWith(value, Qt::CaseInsensitive));
    }
    // An unknown condition name never holds.
    return Outcome::DoesNotHold;
}

} // namespace userrules
