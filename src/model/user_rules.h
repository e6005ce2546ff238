#pragma once

// The comparison of one user rule with an address, without any window: the
// condition codes of a rule, its value with "*" wildcards, and the regular
// expression a wildcard value becomes.
//
// Every comparison ignores letter case. A "*" stands for a run of word
// characters (letters, digits, underscore; Unicode letters count), so it
// never matches a dot, a hyphen, a plus sign or the at sign; the other
// characters of a wildcard value keep their regular-expression meaning.
// Runs of "*" count as one, so a value cannot pile up quantifiers. A value
// that does not make a valid pattern gives InvalidPattern, never a failure.
// Any thread.

#include <QString>

namespace userrules {

// The condition codes of a rule (column 1 of a rule row).
inline constexpr char kContains[] = "0";
inline constexpr char kDoesNotContain[] = "1";
inline constexpr char kIsEqualTo[] = "2";
inline constexpr char kIsNotEqualTo[] = "3";
inline constexpr char kStartsWith[] = "4";
inline constexpr char kEndsWith[] = "5";

// The marks of a rule (column 3): valid and bad. Any other mark decides
// nothing.
inline constexpr char kMarkValid[] = "0";
inline constexpr char kMarkBad[] = "1";

// Where a wildcard pattern must match: anywhere, at the start, at the end,
// or the whole address.
enum SearchMode : int { kAnywhere = 0, kAtStart = 1, kAtEnd = 2, kWhole = 3 };

enum class Outcome { DoesNotHold, Holds, InvalidPattern };

// The pattern of a wildcard value: each run of "*" becomes "\w*", then "^"
// before it (kAtStart, kWhole) and "$" after it (kAtEnd, kWhole).
QString wildcardPattern(const QString &value, int mode);

// Why the pattern of a wildcard value is not a valid regular expression, as
// the expression engine says it; empty when it is valid.
QString patternError(const QString &value);

// Whether the pattern of the value matches the address (letter case ignored).
Outcome wildcardSearch(const QString &address, const QString &value, int mode);

// Whether the condition holds for the address: "0" contains, "1" does not
// contain, "2" is equal to, "3" is not equal to, "4" starts with, "5" ends
// with. Conditions 0, 2, 4 and 5 compare through the wildcard pattern when
// the value holds a "*"; 1 and 3 take "*" as an ordinary character. Any
// other condition never holds, and no condition holds with an empty value.
Outcome conditionHolds(const QString &condition, const QString &value, const QString &address);

} // namespace userrules
