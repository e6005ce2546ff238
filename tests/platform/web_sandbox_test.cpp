#include "platform/web_sandbox.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

// Keeps the variable as the test found it.
class WebSandbox : public ::testing::Test {
protected:
    // Clears the variable before each test, so an expectation of no value only holds if the call
    // under test left it unset; any value found first is kept in saved_ for TearDown.
    void SetUp() override
    {
        if (const char *v = std::getenv(kName))
            saved_ = v;
        ::unsetenv(kName);
    }
    // Puts back the value found at SetUp, overwriting whatever the test wrote, or unsets the
    // variable if it had none, so no test's setting reaches the next one or the rest of the
    // process.
    void TearDown() override
    {
        if (saved_)
            ::setenv(kName, saved_->c_str(), 1);
        else
            ::unsetenv(kName);
    }
    // Reads the variable afresh on every call, telling an unset variable (nullopt) apart from one
    // set to an empty string.
    static std::optional<std::string> value()
    {
        const char *v = std::getenv(kName);
        return v ? std::optional<std::string>(v) : std::nullopt;
    }
    static constexpr const char *kName = "QTWEBENGINE_DISABLE_SANDBOX";
    std::optional<std::string> saved_;
};

TEST_F(WebSandbox, RootRunsTheEngineWithoutItsSandboxWhateverTheVariableSaid)
{
    // User id 0 turns the sandbox off: the call returns true and leaves the variable set to "1".
    EXPECT_TRUE(platform::disableWebSandboxForRoot(0));
    EXPECT_EQ(value(), "1");
    ::setenv(kName, "0", 1);
    EXPECT_TRUE(platform::disableWebSandboxForRoot(0));
    EXPECT_EQ(value(), "1");
}

TEST_F(WebSandbox, AnyOtherUserKeepsTheSandbox)
{
    // Covers a low id, a common first user id and a high one; for each, the call returns false and
    // the variable, cleared by SetUp, stays unset.
    for (uid_t user : {1u, 1000u, 65534u}) {
        EXPECT_FALSE(platform::disableWebSandboxForRoot(user));
        EXPECT_EQ(value(), std::nullopt) << user;
    }
}

TEST_F(WebSandbox, ThisProcessFollowsItsEffectiveUser)
{
    // Called with no argument, the function follows the process's effective user: the result and
    // whether the variable is now set both match geteuid() == 0.
    const bool root = ::geteuid() == 0;
    EXPECT_EQ(platform::disableWebSandboxForRoot(), root);
    EXPECT_EQ(value().has_value(), root);
}

} // namespace
