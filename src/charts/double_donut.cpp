/*
 * Computes the shares and radii of a two-ring progress picture and draws it with the chart kit.
 * ringData turns the figures into percentages of one divisor, and ringGeometry turns the picture
 * size into pixel radii at a scale. renderDoubleDonut stacks an outer and an inner donut chart on
 * one transparent image. The picture and pixmap functions draw that bitmap at scales 1 and 2, or
 * only at the scale the screen needs.
 */
#include "charts/double_donut.h"

#include "app/core/failures.h"
#include "platform/gui/chart_kit.h"

#include <cmath>
#include <cstdlib>

namespace charts {

RingData ringData(double p, double a, double b, double c, double t)
{
    const double s = a + b + c;
    // Example: P 20 with A 10, B 20, C 5 gives S 35, which exceeds P, so D is 35. With P 50 and T
    // 100, P >= S and T is the larger, so D is 100.
    double d = p >= s ? (p > t ? p : t) : s;
    if (d == 0)
        d = 0.01;
    RingData data;
    data.divisor = d;
    const double o = std::round(p / d * 100.0);
    data.outer = {o, 100.0 - o};
    const double ra = std::round(a / d * 100.0);
    const double rb = std::round(b / d * 100.0);
    const double rc = std::round(c / d * 100.0);
    // With D 35, the shares 10, 20 and 5 become 28.57, 57.14 and 14.29, which round to 29, 57 and
    // 14, leaving a rest of 0.
    data.inner = {ra, rb, rc, 100.0 - (ra + rb + rc)};
    return data;
}

RingGeometry ringGeometry(int width, int height, int scale)
{
    // Example: width 100 and height 70 at scale 2 give t 10 and R 49, so a 200 x 140 bitmap
    // centred at (100, 70) with radii 98, 78 and 58.
    const int t = height / 7;
    const double r = (width - 2) / 2.0;
    RingGeometry geometry;
    geometry.pixels = QSize(width * scale, height * scale);
    geometry.centre = QPoint(int(width / 2.0 * scale), int(height / 2.0 * scale));
    geometry.outerRadius = int(r * scale);
    geometry.middleRadius = int((r - t) * scale);
    geometry.innerRadius = int((r - 2 * t) * scale);
    return geometry;
}

QImage renderDoubleDonut(double p, double a, double b, double c, double t, int width, int height, int scale)
{
    return catchAndLog(
        QStringLiteral("[moCharts] DoubleDonut_Progress (method)"), CatchKinds::Common,
        [&] {
            const RingGeometry geometry = ringGeometry(width, height, scale);
            const RingData data = ringData(p, a, b, c, t);
            const int w = geometry.pixels.width();
            const int h = geometry.pixels.height();
            chartkit::MultiChart multi(w, h, chartkit::kTransparent, chartkit::kTransparent);

            chartkit::PieChart outer(w, h, chartkit::kTransparent, chartkit::kTransparent);
            outer.setDonutSize(geometry.centre.x(), geometry.centre.y(), geometry.outerRadius,
                               geometry.middleRadius);
            outer.setStartAngle(0, true);
            outer.setData(data.outer);
            outer.setColors(chartkit::kDataColor, {kRingDoneColor, kRingToDoColor});
            outer.setLineColor(kRingEdgeColor, chartkit::kDefaultColor);

            chartkit::PieChart inner(w, h, chartkit::kTransparent, chartkit::kTransparent);
            inner.setDonutSize(geometry.centre.x(), geometry.centre.y(), geometry.middleRadius,
                               geometry.innerRadius);
            inner.setStartAngle(0, true);
            inner.setData(data.inner);
            inner.setColors(chartkit::kDataColor, {kRingGreen, kRingRed, kRingOrange, kRingRestColor});
            inner.setLineColor(kRingEdgeColor, chartkit::kDefaultColor);

            // Both donuts are placed at the same origin, so they share one centre and meet at the
            // middle radius.
            multi.addChart(0, 0, outer);
            multi.addChart(0, 0, inner);
            multi.setTransparentColor(-1);
            return multi.makeImage();
        },
        QImage());
}

MultiResPicture doubleDonutPicture(double p, double a, double b, double c, double t, int width, int height)
{
    const int w = std::abs(width);
    const int h = std::abs(height);
    QImage one = renderDoubleDonut(p, a, b, c, t, w, h, 1);
    QImage two = renderDoubleDonut(p, a, b, c, t, w, h, 2);
    return MultiResPicture(QSize(w, h), {one, two});
}

QPixmap doubleDonutPixmap(double p, double a, double b, double c, double t, int width, int height,
                          qreal devicePixelRatio)
{
    const int w = std::abs(width);
    const int h = std::abs(height);
    return MultiResPicture::pixmapOfScales12(QSize(w, h), devicePixelRatio, [&](int scale) {
        return renderDoubleDonut(p, a, b, c, t, w, h, scale);
    });
}

} // namespace charts
