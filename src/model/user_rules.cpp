#include "model/user_rules.h"

#include <QHash>
#include <QRegularExpression>

namespace userrules {

QString wildcardPattern(const QString &value, int mode)
{
    QString pattern;
    pattern.reserve(value.size() + 8);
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
    const QRegularExpression expression(wildcardPattern(value, kAnywhere));
    return expression.isValid() ? QString() : expression.errorString();
}

namespace {

// The compiled expression of a pattern. The rules are asked for every row of
// a list, so each thread keeps the expressions of the patterns it has met
// (a handful: one per wildcard rule and mode) instead of compiling them for
// every row.
QRegularExpression expressionOf(const QString &pattern)
{
    thread_local QHash<QString, QRegularExpression> compiled;
    if (const auto found = compiled.constFind(pattern); found != compiled.constEnd())
        return *found;
    if (compiled.size() >= 256)
        compiled.clear();
    const QRegularExpression expression(pattern, QRegularExpression::CaseInsensitiveOption
                                                     | QRegularExpression::UseUnicodePropertiesOption);
    compiled.insert(pattern, expression);
    return expression;
}

} // namespace

Outcome wildcardSearch(const QString &address, const QString &value, int mode)
{
    const QRegularExpression expression = expressionOf(wildcardPattern(value, mode));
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
    // A rule without a value is one the user has not filled in yet (the
    // preferences' add button makes it so): it compares with nothing and so
    // decides no address, whatever its condition.
    if (value.isEmpty())
        return Outcome::DoesNotHold;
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
    return Outcome::DoesNotHold;
}

} // namespace userrules
