// The comparison of a user rule with an address.

#include "model/user_rules.h"
#include "support/cpu_clock.h"

#include <gtest/gtest.h>

#include <ostream>

inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

using userrules::Outcome;

struct RuleCase {
    const char *condition;
    const char *value;
    const char *address;
    Outcome expected;
};

std::ostream &operator<<(std::ostream &os, const RuleCase &c)
{
    return os << c.condition << " '" << c.value << "' on " << c.address;
}

class RuleConditions : public ::testing::TestWithParam<RuleCase> { };

TEST_P(RuleConditions, HoldAsTheConditionSays)
{
    const RuleCase &c = GetParam();
    EXPECT_EQ(userrules::conditionHolds(QString::fromUtf8(c.condition), QString::fromUtf8(c.value),
                                        QString::fromUtf8(c.address)),
              c.expected);
}

constexpr Outcome H = Outcome::Holds;
constexpr Outcome N = Outcome::DoesNotHold;
constexpr Outcome I = Outcome::InvalidPattern;

INSTANTIATE_TEST_SUITE_P(
    Table, RuleConditions,
    ::testing::Values(
        // Ends with the at sign and a domain: that domain only, any letter case.
        RuleCase{"5", "@gmail.com", "Ann@GMail.com", H}, RuleCase{"5", "@gmail.com", "ann@mx.gmail.com", N},
        // Contains, ignoring case; with a wildcard a word-character run.
        RuleCase{"0", "INFO", "info@shop.test", H}, RuleCase{"0", "*x.y", "ab@x-y.test", H},
        RuleCase{"0", "x.y", "ab@x-y.test", N}, RuleCase{"0", "*x.y", "ab@xzy.test", H},
        // Starts with: a value in other case followed by "*".
        RuleCase{"4", "SAL*", "sales@shop.test", H}, RuleCase{"4", "sal*@", "sa.les@shop.test", N},
        // Doesn't contain and is not equal to take "*" as a character.
        RuleCase{"1", "*", "ann@shop.test", H}, RuleCase{"1", "shop", "ann@SHOP.test", N},
        RuleCase{"3", "*@shop.test", "ann@shop.test", H}, RuleCase{"3", "ANN@shop.test", "ann@shop.test", N},
        // Is equal to with a wildcard: a local part of word characters only.
        RuleCase{"2", "*@shop.test", "ann_1@shop.test", H}, RuleCase{"2", "*@shop.test", "ann.b@shop.test", N},
        RuleCase{"2", "*@shop.test", "ann-b@shop.test", N}, RuleCase{"2", "", "ann@shop.test", N},
        // A rule with an empty value (a new rule not filled in yet) holds for
        // no address, whatever its condition.
        RuleCase{"0", "", "ann@shop.test", N}, RuleCase{"1", "", "ann@shop.test", N},
        RuleCase{"3", "", "ann@shop.test", N}, RuleCase{"4", "", "ann@shop.test", N},
        RuleCase{"5", "", "ann@shop.test", N}, RuleCase{"3", "", "", N},
        // Comparison codes 6 to 9 and unknown codes never hold.
        RuleCase{"6", "a", "a", N}, RuleCase{"9", "a", "a", N}, RuleCase{"x", "a", "a", N},
        RuleCase{"", "a", "a", N},
        // A wildcard value that makes no valid pattern never holds and is told apart.
        RuleCase{"0", "(*", "ann@shop.test", I}, RuleCase{"2", "[*@shop.test", "ann@shop.test", I},
        // Without a wildcard the same characters are plain text.
        RuleCase{"0", "(", "ann(@shop.test", H},
        // Letters beyond ASCII count as word characters.
        RuleCase{"2", "*@shop.test", "jürgen@shop.test", H}));

TEST(WildcardPattern, RunsOfStarsCountAsOneAndTheModeAnchors)
{
    EXPECT_EQ(userrules::wildcardPattern(QStringLiteral("a***b*"), userrules::kAnywhere),
              QStringLiteral("a\\w*b\\w*"));
    EXPECT_EQ(userrules::wildcardPattern(QStringLiteral("*@x"), userrules::kAtStart), QStringLiteral("^\\w*@x"));
    EXPECT_EQ(userrules::wildcardPattern(QStringLiteral("*@x"), userrules::kAtEnd), QStringLiteral("\\w*@x$"));
    EXPECT_EQ(userrules::wildcardPattern(QStringLiteral("*@x"), userrules::kWhole), QStringLiteral("^\\w*@x$"));
}

// A value with a run of stars next to a long address that almost matches
// would make a pattern that backtracks until the matcher gives up (about
// 0.1 s per address); as one "*" it fails at once.
TEST(WildcardPattern, ARunOfStarsStaysFast)
{
    const QString value = QString(8, u'*') + QStringLiteral("@b");
    const QString address = QString(200, u'a') + QStringLiteral("@bc");
    // Processor time, so that a busy machine does not change the verdict.
    const testenv::ThreadCpuClock clock;
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(userrules::conditionHolds(QStringLiteral("2"), value, address), Outcome::DoesNotHold);
    EXPECT_LT(clock.elapsedMs(), 300);
}

} // namespace
