/*
 * Draws the icon header, builds the version text and the styled labels, and animates the progress
 * wheel. The wheel's timer runs only between show and hide events. On each tick it advances one of
 * twelve steps and repaints, and paintEvent draws twelve spokes whose opacity makes the brightest
 * spoke turn round the circle.
 */
#include "info/info_widgets.h"

#include "app/gui/named_pictures.h"
#include "app/gui/shell_services.h"
#include "app/prefs/main_settings.h"
#include "app/core/failures.h"
#include "widgets/design_font.h"

#include <QLabel>
#include <QPainter>
#include <QPalette>

#include <cmath>

namespace info {

void paintAppIconHeader(QPainter &graphics, const QSize &canvasSize)
{
    QPixmap icon;
    // The shell's icon comes first; the default icon stands in when there is no shell or its icon
    // is empty.
    if (ShellServices *app = Shell())
        icon = app->Prefs_AppIcon;
    if (icon.isNull())
        icon = Icon_App_Default();
    // With neither icon there is nothing to draw, so the call throws instead of painting an empty
    // header.
    if (icon.isNull())
        throw NilObjectException(QStringLiteral("No application icon to draw."));
    graphics.setRenderHint(QPainter::SmoothPixmapTransform);
    graphics.drawPixmap(QRect(QPoint(0, 0), canvasSize), icon, icon.rect());
}

QString versionLabelText()
{
    const MainSettings *settings = AppSettings();
    // Without settings the text is just " 64bit", leading space included.
    return (settings ? settings->Prefs_AppVersion : QString()) + QStringLiteral(" 64bit");
}

QLabel *makeLabel(QWidget *parent, const QString &name, const QString &text, QColor color, const char *face,
                  int size, bool bold)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    // The text is plain and cannot be selected, so the label shows it exactly as given.
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    label->setFont(designfont::font(QString::fromLatin1(face), size, bold));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

} // namespace info

// ---- ProgressWheel -------------------------------------------------------------------

ProgressWheel::ProgressWheel(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    m_timer.setInterval(80);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        m_step = (m_step + 1) % 12;
        update();
    });
}

void ProgressWheel::showEvent(QShowEvent *event)
{
    m_timer.start();
    QWidget::showEvent(event);
}

void ProgressWheel::hideEvent(QHideEvent *event)
{
    m_timer.stop();
    QWidget::hideEvent(event);
}

void ProgressWheel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(width() / 2.0, height() / 2.0);
    const double outer = qMin(width(), height()) / 2.0 - 1.0;
    const double inner = outer * 0.45;
    const QColor base = palette().color(QPalette::WindowText);
    for (int i = 0; i < 12; ++i) {
        QColor color = base;
        // The step's own spoke is faintest and the one before it brightest. With m_step 3, spoke 2
        // gives (2-3+12)%12 = 11, so alpha 1.0; spoke 3 gives 0, so 0.15; spoke 4 gives 1, so
        // about 0.23.
        color.setAlphaF(0.15 + 0.85 * double((i - m_step + 12) % 12) / 11.0);
        QPen pen(color, qMax(1.5, outer / 4.0), Qt::SolidLine, Qt::RoundCap);
        painter.setPen(pen);
        const double angle = i * M_PI / 6.0;
        painter.drawLine(centre + QPointF(std::cos(angle) * inner, std::sin(angle) * inner),
                         centre + QPointF(std::cos(angle) * outer, std::sin(angle) * outer));
    }
}
