// The alert's request to its presenter (its window among it) and the beep
// before it.
#include "texts/gui/reDevuvod_gui.h"

#include "platform/gui/attention.h"

#include <QStringList>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// The fixture swaps the beeper and the alert presenter for lambdas that write into its own
// members. A test can then check the order of calls, the request the alert built and the value it
// returned.
class AlertTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Each beep appends "beep" to events. The presenter appends "shown", copies the request
        // into seen and returns answer, so a test sets answer before it calls the alert.
        platform::setBeeper([this] { events << QStringLiteral("beep"); });
        reDevuvod::setAlertPresenter([this](const reDevuvod::AlertRequest &request) {
            events << QStringLiteral("shown");
            seen = request;
            return answer;
        });
    }
    void TearDown() override
    {
        // Both hooks are reset to empty functions because the lambdas capture this, which no
        // longer exists once the test ends.
        platform::setBeeper({});
        reDevuvod::setAlertPresenter({});
    }

    QStringList events;
    reDevuvod::AlertRequest seen;
    // The value the presenter returns: 1 unless a test changes it.
    int answer = 1;
};

TEST_F(AlertTest, PassesEveryPartToThePresenter)
{
    QWidget parent;
    // 2 differs from the default of 1, so a result of 2 proves the presenter's return value is
    // passed through.
    answer = 2;
    // Arguments in order: icon, title, message, explanation, action, cancel and alternate
    // captions, showCancel, showAlternate, parent, then the beep flag.
    const int result = reDevuvod::Interface_ShowAlert(3, QStringLiteral("Title"), QStringLiteral("Message"),
                                                      QStringLiteral("Explanation"), QStringLiteral("Save"),
                                                      QStringLiteral("Cancel"), QStringLiteral("Don't Save"), true,
                                                      false, &parent, false);
    EXPECT_EQ(result, 2);
    EXPECT_EQ(seen.icon, 3);
    EXPECT_EQ(seen.title, QStringLiteral("Title"));
    EXPECT_EQ(seen.message, QStringLiteral("Message"));
    EXPECT_EQ(seen.explanation, QStringLiteral("Explanation"));
    EXPECT_EQ(seen.actionCaption, QStringLiteral("Save"));
    EXPECT_EQ(seen.cancelCaption, QStringLiteral("Cancel"));
    EXPECT_EQ(seen.alternateCaption, QStringLiteral("Don't Save"));
    EXPECT_TRUE(seen.showCancel);
    EXPECT_FALSE(seen.showAlternate);
    // parent has no parent of its own, so the window found for it is parent itself.
    EXPECT_EQ(seen.window, &parent);
}

// The box of a control's alert stands over the window the control lies in;
// an alert of no window has none.
TEST_F(AlertTest, GivesThePresenterTheWindowOfTheParent)
{
    QWidget window;
    auto *control = new QWidget(new QWidget(&window));
    // control lies two levels below window, so both control and window resolve to window, and
    // nullptr gives nullptr.
    for (QWidget *parent : {control, &window, static_cast<QWidget *>(nullptr)}) {
        // Reset before each call so a value left over from the previous pass cannot satisfy the
        // check.
        seen.window = control;
        reDevuvod::Interface_ShowAlert(0, QStringLiteral("T"), QStringLiteral("M"), QString(), QStringLiteral("OK"),
                                       QString(), QString(), false, false, parent, false);
        EXPECT_EQ(seen.window, parent ? &window : nullptr);
    }
}

TEST_F(AlertTest, BeepsOnceBeforeShowingOnlyWhenAsked)
{
    reDevuvod::Interface_ShowAlert(0, QStringLiteral("T"), QStringLiteral("M"), QString(), QStringLiteral("OK"),
                                   QString(), QString(), false, false, nullptr, true);
    EXPECT_EQ(events, QStringList({QStringLiteral("beep"), QStringLiteral("shown")}));

    events.clear();
    reDevuvod::Interface_ShowAlert(0, QStringLiteral("T"), QStringLiteral("M"), QString(), QStringLiteral("OK"),
                                   QString(), QString(), false, false, nullptr, false);
    EXPECT_EQ(events, QStringList({QStringLiteral("shown")}));
}

TEST_F(AlertTest, ReturnsThePresentersAnswer)
{
    // Each code, 0, 1 and 2, must come back unchanged from the presenter.
    for (int code : {0, 1, 2}) {
        answer = code;
        EXPECT_EQ(reDevuvod::Interface_ShowAlert(1, QStringLiteral("T"), QStringLiteral("M"), QString(),
                                                 QStringLiteral("OK"), QStringLiteral("Cancel"), QStringLiteral("Alt"),
                                                 true, true, nullptr, false),
                  code);
    }
}

} // namespace
