/*
 * Draws the user's attention with a window mark and a beep. The beep goes to a replaceable
 * function held in one static slot, and falls back to QApplication::beep when that slot is empty.
 * requestAttention collects the visible windows first and does nothing more when there are none.
 */
#include "platform/gui/attention.h"

#include <QApplication>
#include <QWidget>

namespace platform {
namespace {

std::function<void()> &beeper()
{
    // A function-local static: empty until setBeeper fills it, and shared by every call.
    static std::function<void()> custom;
    return custom;
}

QList<QWidget *> visibleTopLevelWindows()
{
    QList<QWidget *> windows;
    const auto topLevels = QApplication::topLevelWidgets();
    for (QWidget *widget : topLevels) {
        // Hidden top-level widgets are skipped, since a mark on them would not show.
        if (widget->isWindow() && widget->isVisible())
            windows.append(widget);
    }
    return windows;
}

} // namespace

void beep()
{
    if (beeper())
        beeper()();
    else
        QApplication::beep();
}

void setBeeper(std::function<void()> custom)
{
    beeper() = std::move(custom);
}

bool requestAttention(bool mark, bool sound)
{
    const QList<QWidget *> windows = visibleTopLevelWindows();
    if (windows.isEmpty())
        return false;
    if (mark) {
        // A duration of 0 keeps the mark until the window is activated.
        for (QWidget *window : windows)
            QApplication::alert(window, 0);
    }
    if (sound)
        beep();
    return true;
}

} // namespace platform
