/*
 * Draws a horizontal split bar with the style's splitter grip and lets the left mouse button drag
 * it up and down. A press records how far into the bar the pointer grabbed it. Each move turns the
 * pointer position into a wanted top in parent coordinates, and moveBarTo clamps that top with
 * allowedTop, places the bar and emits SplitterMoved. A release of any button ends the drag.
 */
#include "widgets/window_splitter.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

#include <algorithm>

WindowSplitter::WindowSplitter(QWidget *parent) : QWidget(parent)
{
    setCursor(Qt::SplitVCursor);
    setFocusPolicy(Qt::NoFocus);
}

int WindowSplitter::parentHeight() const
{
    // Without a parent, the bar's own height is the limit.
    return parentWidget() ? parentWidget()->height() : height();
}

int WindowSplitter::allowedTop(int wantedTop) const
{
    const int lowest = MinBeforeArea;
    const int highest = parentHeight() - MinAfterArea;
    // Example: a parent 300 high with MinBeforeArea 50 and MinAfterArea 80 allows tops from 50 to
    // 220, so a wanted top of 250 becomes 220.
    if (highest < lowest)
        return y();
    return std::clamp(wantedTop, lowest, highest);
}

void WindowSplitter::moveBarTo(int wantedTop)
{
    const int previous = y();
    const int top = allowedTop(wantedTop);
    // A clamped top equal to the present one neither moves the bar nor emits the signal.
    if (top == previous)
        return;
    if (mover)
        mover(this, top);
    else
        move(x(), top);
    Q_EMIT SplitterMoved(top, previous);
}

void WindowSplitter::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QStyleOption option;
    option.initFrom(this);
    // A bar between an upper and a lower area: the vertical splitter's grip.
    option.state &= ~QStyle::State_Horizontal;
    style()->drawControl(QStyle::CE_Splitter, &option, &painter, this);
}

void WindowSplitter::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_grabOffset = int(event->position().y());
    event->accept();
}

void WindowSplitter::mouseMoveEvent(QMouseEvent *event)
{
    if (m_grabOffset < 0 || !parentWidget()) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    const QPoint inParent = mapToParent(event->position().toPoint());
    // Subtracting the grab offset keeps the same point of the bar under the pointer: grabbed 3
    // pixels into the bar with the pointer at parent y 120, the wanted top is 117.
    moveBarTo(inParent.y() - m_grabOffset);
    event->accept();
}

void WindowSplitter::mouseReleaseEvent(QMouseEvent *event)
{
    m_grabOffset = -1;
    QWidget::mouseReleaseEvent(event);
}
