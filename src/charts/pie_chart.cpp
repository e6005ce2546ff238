/*
 * Turns a list's counters into four percentage shares and draws them as a pie with the chart kit.
 * pieShares gives the shares, pieGeometry places the pie in a bitmap of the asked scale, and
 * renderPieChart hands both to the kit. pieChartPicture draws scales 1 and 2 into one picture,
 * while pieChartPixmap leaves the choice of scale to MultiResPicture.
 */
#include "charts/pie_chart.h"

#include "platform/gui/chart_kit.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace charts {

PieShares pieShares(qint64 listCount, qint64 good, qint64 bad, qint64 error)
{
    // A list count of zero or less is never divided by; the whole pie is pending.
    if (listCount <= 0)
        return PieShares{0, 0, 0, 100};
    const double n = double(listCount);
    const auto share = [n](qint64 count) { return std::clamp(double(count) / n * 100.0, 0.0, 100.0); };
    PieShares shares{share(good), share(bad), share(error), 0};
    const double counted = shares.valid + shares.bad + shares.unable;
    // For example, 10 entries with good 8, bad 4 and error 0 give 80, 40 and 0, which add up to
    // 120. Each is scaled by 100/120 to 66.67, 33.33 and 0, and pending is 0.
    if (counted > 100.0) {
        const double factor = 100.0 / counted;
        shares.valid *= factor;
        shares.bad *= factor;
        shares.unable *= factor;
        shares.pending = 0;
    } else {
        // With good 3, bad 2 and error 1 of 10, the shares are 30, 20 and 10, leaving 40 pending.
        shares.pending = std::max(0.0, 100.0 - shares.valid - shares.bad - shares.unable);
    }
    return shares;
}

PieGeometry pieGeometry(int width, int height, int scale)
{
    const double m = std::min(width, height);
    PieGeometry geometry;
    geometry.pixels = QSize(width * scale, height * scale);
    geometry.centre = QPoint(int(width / 2.0 * scale), int(height / 2.0 * scale));
    // With width 200, height 150 and scale 2, the bitmap is 400 by 300, the centre is (200, 150),
    // and the radius is (75 - 10) x 2 = 130.
    geometry.radius = int((m / 2.0 - 10.0) * scale);
    return geometry;
}

QImage renderPieChart(const PieShares &shares, int width, int height, int scale)
{
    const PieGeometry geometry = pieGeometry(width, height, scale);
    chartkit::PieChart chart(geometry.pixels.width(), geometry.pixels.height(), chartkit::kTransparent,
                             chartkit::kTransparent);
    chart.setPieSize(geometry.centre.x(), geometry.centre.y(), geometry.radius);
    // The data order must match the colour order below, sector by sector.
    chart.setData({shares.valid, shares.bad, shares.unable, shares.pending});
    const QRgb colors[] = {kPieValidColor, kPieBadColor, kPieUnableColor, kPiePendingColor};
    for (int i = 0; i < 4; ++i)
        chart.setSectorColor(i, colors[i]);
    chart.set3D();
    chart.setTransparentColor(-1);
    return chart.makeImage();
}

MultiResPicture pieChartPicture(const PieShares &shares, int width, int height)
{
    const int w = std::abs(width);
    const int h = std::abs(height);
    QImage one = renderPieChart(shares, w, h, 1);
    QImage two = renderPieChart(shares, w, h, 2);
    return MultiResPicture(QSize(w, h), {one, two});
}

QPixmap pieChartPixmap(const PieShares &shares, int width, int height, qreal devicePixelRatio)
{
    const int w = std::abs(width);
    const int h = std::abs(height);
    return MultiResPicture::pixmapOfScales12(QSize(w, h), devicePixelRatio,
                                             [&](int scale) { return renderPieChart(shares, w, h, scale); });
}

} // namespace charts
