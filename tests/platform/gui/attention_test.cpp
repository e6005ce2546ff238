// The attention request of the desktop layer: it needs a window to mark and
// sounds the beep only when asked.
#include "platform/gui/attention.h"

#include <QWidget>
#include <gtest/gtest.h>

namespace {

class AttentionTest : public ::testing::Test
{
protected:
    void SetUp() override { platform::setBeeper([this] { ++beeps; }); }
    void TearDown() override { platform::setBeeper({}); }
    int beeps = 0;
};

TEST_F(AttentionTest, RefusedWithoutVisibleWindow)
{
    EXPECT_FALSE(platform::requestAttention(true, true));
    QWidget hidden;
    EXPECT_FALSE(platform::requestAttention(true, true));
    EXPECT_EQ(beeps, 0);
}

TEST_F(AttentionTest, InstalledWithVisibleWindowAndBeepsWhenAsked)
{
    QWidget window;
    window.show();
    EXPECT_TRUE(platform::requestAttention(true, true));
    EXPECT_EQ(beeps, 1);
    EXPECT_TRUE(platform::requestAttention(true, false));
    EXPECT_TRUE(platform::requestAttention(false, false));
    EXPECT_EQ(beeps, 1);
}

TEST_F(AttentionTest, BeepUsesTheReplacementUntilReset)
{
    platform::beep();
    EXPECT_EQ(beeps, 1);
    platform::setBeeper({});
    platform::beep(); // the system's: not counted
    EXPECT_EQ(beeps, 1);
}

} // namespace
