/*
 * Draws the segmented bar into a bitmap at scale 1 or 2. During the scale 1 pass it also appends
 * each segment's boundary and entry index to the chart for the hover code. Positive amounts become
 * percentage shares, laid out from the last index at the left to index 0 at the right. Each
 * segment is sized from its share of the scaled width and labelled with a shortened label where
 * one fits.
 */
#include "charts/linear_chart_picture.h"

#include "app/core/failures.h"
#include "charts/linear_chart.h"
#include "widgets/design_font.h"
#include "texts/catalogue.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>
#include <functional>

namespace charts {

QString fittedSegmentLabel(const QString &label, int w, const std::function<double(const QString &)> &width)
{
    // A label is kept only when the segment leaves more than 10 pixels to spare. Otherwise,
    // prefixes from the full length down to three characters are tried, trimmed and followed by an
    // ellipsis, and an empty string means none fits.
    if (w - 10 > width(label))
        return label;
    for (qsizetype n = label.size(); n >= 3; --n) {
        const QString text = label.left(n).trimmed() + QChar(0x2026);
        if (w - 10 > width(text))
            return text;
    }
    return QString();
}

QImage drawLinearChart(cLinearChart &chart, const QColor &background, const QString &title, int scale)
{
    return catchAndLog(
        QStringLiteral("[moCharts] LinearChart (method)"), CatchKinds::Common,
        [&] {
            const int s = scale;
            const int width = chart.width();
            const int height = chart.height();
            QImage image(std::max(0, s * width), std::max(0, s * height), QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing, true);

            // The shares of the positive amounts: a negative amount has no
            // segment and takes no room from the others.
            double total = 0;
            // Example: amounts 30, -5 and 10 give a total of 40 and shares of 75, 0 and 25. When
            // all amounts are at or below 0, every share is 0.
            for (double amount : std::as_const(chart.Amounts)) {
                if (amount > 0)
                    total += amount;
            }
            QList<double> percentages;
            for (double amount : std::as_const(chart.Amounts))
                percentages.append(amount > 0 && total > 0 ? amount / total * 100.0 : 0.0);

            const double corner = 3.0 * s; // arcs 6 x scale wide and high
            painter.setPen(Qt::NoPen);
            painter.setBrush(background);
            painter.drawRoundedRect(QRectF(0, 0, s * width, s * height), corner, corner);

            // The empty-state heading, under the segments.
            const QFont bold = designfont::font(QString::fromLatin1(designfont::kSystem), 12 * s, true);
            const QFont plain = designfont::font(QString::fromLatin1(designfont::kSystem), 12 * s, false);
            painter.setPen(QColor::fromRgb(kLinearHeadingColor));
            painter.setFont(bold);
            painter.drawText(QPointF(10 * s, 14 * s), title);
            painter.setFont(plain);
            const double titleWidth = QFontMetricsF(plain).horizontalAdvance(title);
            painter.drawText(QPointF(titleWidth + 15 * s, 14 * s),
                             QStringLiteral(" (") + GenericStrings::kNoDataFound() + u')');
            painter.setFont(bold);
            const QString zero = QStringLiteral("0.00");
            // The "0.00" figure is right-aligned 10 points from the image's right edge.
            painter.drawText(QPointF(image.width() - QFontMetricsF(bold).horizontalAdvance(zero) - 10 * s, 14 * s),
                             zero);

            const QFontMetricsF labelMetrics(bold);
            const qsizetype last = chart.Amounts.size() - 1;
            qint64 x = 0;
            qint64 w = 0;
            for (qsizetype i = last; i >= 0; --i) {
                if (!(chart.Amounts.at(i) > 0))
                    continue;
                // x advances by the previous segment's width. At width 200 with shares 75, 0, 25,
                // entry 2 starts at 0 and is 50 wide, and entry 0 starts at 50, giving Segments 0,
                // 50, 200 and SegmentEntries 2, 0.
                x += w;
                if (s == 1) {
                    // Boundaries are recorded only in the scale 1 pass, in points, and before the
                    // width test below, so a segment too narrow to paint still has its boundary.
                    chart.Segments.append(x);
                    chart.SegmentEntries.append(i);
                }
                w = std::llround(double(s * width) * percentages.at(i) / 100.0);
                // A segment of one pixel or less is not painted, but its width still moves the
                // next segment along.
                if (w <= 1)
                    continue;
                if (i >= chart.Colors.size() || i >= chart.Labels.size())
                    throw OutOfBoundsException(QStringLiteral("An entry has no colour or label."));
                const QColor color = chart.Colors.at(i);
                painter.setPen(Qt::NoPen);
                painter.setBrush(color);
                if (i == last) {
                    // Wider by 3, under the next segment: only its left
                    // corners show rounded.
                    painter.drawRoundedRect(QRectF(x, 0, w + 3, s * height), corner, corner);
                } else if (i == 0) {
                    // The rightmost segment is drawn rounded, and then its left 2 pixels are
                    // filled square so it meets its neighbour without a notch.
                    painter.drawRoundedRect(QRectF(x, 0, w, s * height), corner, corner);
                    painter.fillRect(QRectF(x, 0, 2, s * height), color);
                } else {
                    painter.fillRect(QRectF(x, 0, w, s * height), color);
                }
                const QString label = fittedSegmentLabel(chart.Labels.at(i), int(w), [&](const QString &text) {
                    return labelMetrics.horizontalAdvance(text);
                });
                if (!label.isEmpty()) {
                    painter.setFont(bold);
                    painter.setPen(QColor::fromRgb(kLinearLabelColor));
                    painter.drawText(QPointF(x + 4 * s, 14 * s), label);
                }
                // Every segment but the leftmost gets a 1-pixel separator at its left edge.
                if (i != last)
                    painter.fillRect(QRectF(x, 0, 1, s * height), QColor::fromRgb(kLinearSeparatorColor));
            }
            if (s == 1)
                chart.Segments.append(width);
            painter.end();
            // Init rebuilds the record-colour pairs after each drawing pass.
            chart.Init();
            return image;
        },
        QImage());
}

LinearChartPictures drawLinearChart(cLinearChart &chart, const QColor &background, const QString &title)
{
    LinearChartPictures pictures;
    pictures.one = drawLinearChart(chart, background, title, 1);
    pictures.two = drawLinearChart(chart, background, title, 2);
    // The picture's size is the canvas size in points, and the two bitmaps are its scale 1 and
    // scale 2 versions.
    pictures.picture = MultiResPicture(chart.size(), {pictures.one, pictures.two});
    return pictures;
}

} // namespace charts
