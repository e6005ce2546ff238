#pragma once

// What a user sees when the pointer rests on a toolbar button: the tip shown,
// or "" for none.

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QHelpEvent>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>

namespace testenv {

// Hides a tip still shown (Qt hides it after a moment, not at once).
inline void hideToolTip()
{
    QToolTip::hideText();
    QElapsedTimer waited;
    waited.start();
    while (QToolTip::isVisible() && waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

inline QString hoverToolTip(QToolBar &toolbar, QAction *item)
{
    hideToolTip();
    auto *button = qobject_cast<QToolButton *>(toolbar.widgetForAction(item));
    if (!button)
        return QStringLiteral("<no button>");
    const QPoint at = button->rect().center();
    QHelpEvent help(QEvent::ToolTip, at, button->mapToGlobal(at));
    QApplication::sendEvent(button, &help);
    const QString shown = QToolTip::isVisible() ? QToolTip::text() : QString();
    hideToolTip();
    return shown;
}

} // namespace testenv
