/*
 * DesktopCanvas paints its backdrop and then hands its painter to Paint handlers. It offers each
 * mouse press to the MouseDown callback before the default handling. cColoredCountLabel replaces
 * paintEvent entirely: it draws no backdrop, raises no Paint and draws only its badge.
 */
#include "widgets/desktop_canvas.h"

#include "widgets/design_font.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

DesktopCanvas::DesktopCanvas(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
}

void DesktopCanvas::setBackdrop(const QPixmap &picture)
{
    m_backdrop = picture;
    update();
}

void DesktopCanvas::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    if (!m_backdrop.isNull())
        painter.drawPixmap(0, 0, m_backdrop);
    // The painter lives on the stack of this call, so a handler can draw with it only while the
    // signal is being delivered.
    Q_EMIT Paint(&painter, event->region());
}

void DesktopCanvas::mousePressEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    // A missing handler, or one that returns false, leaves the click to QWidget's default
    // handling.
    if (MouseDown && MouseDown(at.x(), at.y())) {
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

// ---- cColoredCountLabel ----------------------------------------------------------

cColoredCountLabel::cColoredCountLabel(QWidget *parent) : DesktopCanvas(parent)
{
}

void cColoredCountLabel::setBackColor(QRgb color)
{
    // The alpha byte is masked off so that colours compare as 0xRRGGBB; a black colour therefore
    // equals 0 and reads as not set.
    cBackColor = color & 0xFFFFFF;
    update();
}

void cColoredCountLabel::setTextColor(QRgb color)
{
    cTextColor = color & 0xFFFFFF;
    update();
}

void cColoredCountLabel::setFormattedCount(const QString &text)
{
    cCountStr = text;
    update();
}

void cColoredCountLabel::paintEvent(QPaintEvent *)
{
    // A colour of 0 is replaced by its default, and the replacement is kept.
    if (cBackColor == 0)
        cBackColor = cDefaultBackColor;
    if (cTextColor == 0)
        cTextColor = cDefaultTextColor;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgb(cBackColor));
    // The badge fills the whole widget with corners of radius 3 pixels.
    painter.drawRoundedRect(QRectF(rect()), 3.0, 3.0);
    painter.setPen(QColor::fromRgb(cTextColor));
    // The count is drawn in the interface font, 12 pixels high and bold, with its baseline at (6,
    // 14).
    painter.setFont(designfont::font(QLatin1String(designfont::kSystem), 12, true));
    painter.drawText(QPointF(6, 14), cCountStr);
}
