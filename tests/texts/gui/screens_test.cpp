// Which screen a point lies on, keeping a window position on a screen, and
// bringing the application to the front.
#include "texts/gui/reDevuvod_gui.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

using reDevuvod::ScreenArea;

// The main screen with a 25-pixel panel at the top, a second screen right of it.
const ScreenArea kMain{QRect(0, 0, 1440, 900), QRect(0, 25, 1440, 875)};
const ScreenArea kSecond{QRect(1440, 0, 1920, 1080), QRect(1440, 0, 1920, 1080)};
const QList<ScreenArea> kTwoScreens{kMain, kSecond};

struct PointCase {
    int x, y;
    int screen;      // Screen_Which
    int validX, validY;
    bool valid;      // Screen_ValidCoordinates
};

TEST(Screens, WhichAndValidCoordinates)
{
    const PointCase cases[] = {
        {100, 100, 0, 100, 100, true},        // inside the main screen
        {1500, 100, 1, 1500, 100, true},      // on the second screen
        {100, 10, 0, 100, 25, true},          // on the panel: moved below it
        {-50, 100, 0, 0, 100, true},          // left of the main screen
        {-50, -50, 0, 0, 25, true},
        {5000, 100, 0, 5000, 100, false},     // right of every screen: x kept
        {100, 2000, 0, 100, 2000, false},     // below every screen: y kept
        {100, 874, 0, 100, 874, true},        // last row counted on the screen
        {100, 875, 0, 100, 875, false},       // bottom strip as high as the panel
        {1439, 500, 0, 1439, 500, true},
        {1440, 500, 1, 1440, 500, true},
    };
    for (const PointCase &c : cases) {
        SCOPED_TRACE(testing::Message() << "point " << c.x << "," << c.y);
        EXPECT_EQ(reDevuvod::Screen_Which(c.x, c.y, kTwoScreens), c.screen);
        int x = c.x;
        int y = c.y;
        EXPECT_EQ(reDevuvod::Screen_ValidCoordinates(x, y, kTwoScreens), c.valid);
        EXPECT_EQ(x, c.validX);
        EXPECT_EQ(y, c.validY);
    }
}

TEST(Screens, PointInTheGapBetweenScreensIsOnNone)
{
    const ScreenArea apart{QRect(2000, 0, 800, 600), QRect(2000, 0, 800, 600)};
    const QList<ScreenArea> screens{kMain, apart};
    EXPECT_EQ(reDevuvod::Screen_Which(1700, 100, screens), 0);
    EXPECT_EQ(reDevuvod::Screen_Which(2100, 100, screens), 1);
    int x = 1700;
    int y = 100;
    EXPECT_FALSE(reDevuvod::Screen_ValidCoordinates(x, y, screens));
    EXPECT_EQ(x, 1700);
    EXPECT_EQ(y, 100);
}

TEST(Screens, CorrectionUsesTheScreenThePointLiesOn)
{
    // A screen left of the main one with its own panel 40 pixels high.
    const ScreenArea left{QRect(-1024, 0, 1024, 768), QRect(-1024, 40, 1024, 728)};
    const QList<ScreenArea> screens{kMain, left};
    int x = -500;
    int y = 100;
    EXPECT_EQ(reDevuvod::Screen_Which(x, y, screens), 1);
    EXPECT_TRUE(reDevuvod::Screen_ValidCoordinates(x, y, screens));
    EXPECT_EQ(x, -500);
    // Above that panel the point lies on no screen, so the main screen's
    // edges are used: x is raised onto the main screen.
    y = 10;
    EXPECT_TRUE(reDevuvod::Screen_ValidCoordinates(x, y, screens));
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 25);
}

TEST(Screens, WithoutScreensNothingChanges)
{
    int x = 10;
    int y = 20;
    EXPECT_EQ(reDevuvod::Screen_Which(x, y, {}), 0);
    EXPECT_FALSE(reDevuvod::Screen_ValidCoordinates(x, y, {}));
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 20);
}

TEST(Screens, DesktopScreensPrimaryFirst)
{
    const QList<ScreenArea> screens = reDevuvod::screenAreas();
    ASSERT_FALSE(screens.isEmpty());
    EXPECT_EQ(screens.first().geometry, QGuiApplication::primaryScreen()->geometry());
    const QPoint centre = screens.first().available.center();
    EXPECT_EQ(reDevuvod::Screen_Which(centre.x(), centre.y()), 0);
    int x = centre.x();
    int y = centre.y();
    EXPECT_TRUE(reDevuvod::Screen_ValidCoordinates(x, y));
    EXPECT_EQ(QPoint(x, y), centre);
}

bool waitFor(const std::function<bool()> &condition)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < 30000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    return condition();
}

TEST(FrontProcess, ActivatesAWindowWhenNoneIsActive)
{
    QWidget window;
    window.show();
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(waitFor([&] { return other.isActiveWindow(); }));
    // The active window goes away; the offscreen platform may still report
    // it as the focus window, which must not count once it is hidden.
    other.hide();
    QApplication::processEvents();
    ASSERT_FALSE(window.isActiveWindow());

    reDevuvod::Application_SetToFrontmost_Mac();
    EXPECT_TRUE(waitFor([&] { return window.isActiveWindow(); }));
}

TEST(FrontProcess, ActiveWindowStaysInFront)
{
    QWidget window;
    window.show();
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(waitFor([&] { return other.isActiveWindow(); }));

    reDevuvod::Application_SetToFrontmost_Mac();
    QApplication::processEvents();
    EXPECT_TRUE(other.isActiveWindow());
    EXPECT_FALSE(window.isActiveWindow());
}

TEST(FrontProcess, WithoutWindowsNothingHappens)
{
    reDevuvod::Application_SetToFrontmost_Mac();
    EXPECT_EQ(QGuiApplication::focusWindow(), nullptr);
}

} // namespace
