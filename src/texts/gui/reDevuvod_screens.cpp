#include "texts/gui/reDevuvod_gui.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

namespace reDevuvod {

QList<ScreenArea> screenAreas()
{
    QList<QScreen *> screens = QGuiApplication::screens();
    QScreen *primary = QGuiApplication::primaryScreen();
    if (primary && screens.removeOne(primary))
        screens.prepend(primary);
    QList<ScreenArea> areas;
    for (const QScreen *screen : screens)
        areas.append({screen->geometry(), screen->availableGeometry()});
    return areas;
}

// The right and bottom bounds start from the screen's own edges, not from the
// usable area's: on a screen whose usable area starts below its top edge, the
// bottom strip of the usable area as high as that offset is off the screen.
bool Screen_Contains(const ScreenArea &screen, int x, int y)
{
    return x >= screen.available.left() && x < screen.geometry.left() + screen.available.width()
        && y >= screen.available.top() && y < screen.geometry.top() + screen.available.height();
}

int Screen_Which(int x, int y, const QList<ScreenArea> &screens)
{
    for (qsizetype i = 0; i < screens.size(); ++i) {
        if (Screen_Contains(screens.at(i), x, y))
            return int(i);
    }
    return 0;
}

int Screen_Which(int x, int y)
{
    return Screen_Which(x, y, screenAreas());
}

bool Screen_ValidCoordinates(int &x, int &y, const QList<ScreenArea> &screens)
{
    if (screens.isEmpty())
        return false;
    const QRect &usable = screens.at(Screen_Which(x, y, screens)).available;
    x = qMax(x, usable.left());
    y = qMax(y, usable.top());
    for (const ScreenArea &screen : screens) {
        if (Screen_Contains(screen, x, y))
            return true;
    }
    return false;
}

bool Screen_ValidCoordinates(int &x, int &y)
{
    return Screen_ValidCoordinates(x, y, screenAreas());
}

namespace {

QWindow *windowToBringForward()
{
    QWindow *active = QGuiApplication::focusWindow();
    if (active && active->isVisible())
        return active;
    const auto windows = QGuiApplication::topLevelWindows();
    for (QWindow *candidate : windows) {
        const Qt::WindowType type = candidate->type();
        if (candidate->isVisible() && (type == Qt::Window || type == Qt::Dialog))
            return candidate;
    }
    return nullptr;
}

} // namespace

void Application_SetToFrontmost_Mac()
{
    if (QWindow *window = windowToBringForward()) {
        window->raise();
        window->requestActivate();
    }
}

} // namespace reDevuvod
