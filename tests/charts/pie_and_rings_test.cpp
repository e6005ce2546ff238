// The result pie chart and the double-ring progress picture: shares and
// ring data, geometry, the pictures' pixels at known points at both scales.
// (The document window installing them: tests/document/dlg_main_charts_test.cpp.)

#include "charts/double_donut.h"
#include "charts/linear_chart.h"
#include "charts/linear_chart_picture.h"
#include "charts/pie_chart.h"
#include "charts/chart_pixels.h"

#include <QtMath>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using chartpixels::opaque;
using chartpixels::pixelAt;

// Each share is checked on its own with EXPECT_DOUBLE_EQ, which accepts only rounding-level
// differences, so the expected values are written as the same fractions, such as 100.0 / 3, and
// not as rounded decimals.
void expectShares(const charts::PieShares &actual, double valid, double bad, double unable, double pending)
{
    EXPECT_DOUBLE_EQ(actual.valid, valid);
    EXPECT_DOUBLE_EQ(actual.bad, bad);
    EXPECT_DOUBLE_EQ(actual.unable, unable);
    EXPECT_DOUBLE_EQ(actual.pending, pending);
}

} // namespace

TEST(PieChart, SharesOfTheList)
{
    struct Case {
        qint64 n, good, bad, error;
        double valid, badShare, unable, pending;
    };
    // Traced: 8 rows with 2/1/1 give 2/8 = 25, 1/8 = 12.5 twice and a pending rest of 100 - 50 =
    // 50. When the counts exceed the rows, as with 4 rows and 2/2/2, each share is a third of the
    // counted total and pending is 0. A negative bad count, as in 5 rows with 1/-4/0, adds
    // nothing: valid 1/5 = 20, pending 80. Zero or negative rows, or rows with nothing counted,
    // are all pending.
    const Case cases[] = {
        {0, 0, 0, 0, 0, 0, 0, 100},          // empty list
        {-3, 2, 0, 0, 0, 0, 0, 100},         // no list at all
        {10, 0, 0, 0, 0, 0, 0, 100},         // after a reset
        {3, 1, 0, 0, 1.0 / 3 * 100, 0, 0, 100 - 1.0 / 3 * 100}, // unrounded
        {4, 1, 2, 1, 25, 50, 25, 0},
        {8, 2, 1, 1, 25, 12.5, 12.5, 50},
        // Rows removed after they were counted: no share above 100 and
        // pending never negative.
        {2, 3, 0, 0, 100, 0, 0, 0},
        {2, 2, 1, 1, 50, 25, 25, 0},
        {4, 2, 2, 2, 100.0 / 3, 100.0 / 3, 100.0 / 3, 0},
        {5, 1, -4, 0, 20, 0, 0, 80},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.n << " rows " << c.good << "/" << c.bad << "/" << c.error);
        const charts::PieShares shares = charts::pieShares(c.n, c.good, c.bad, c.error);
        expectShares(shares, c.valid, c.badShare, c.unable, c.pending);
        // The sum to 100 is checked in every case, also where shares were capped or counts
        // ignored, so the pie always closes.
        EXPECT_NEAR(shares.valid + shares.bad + shares.unable + shares.pending, 100.0, 1e-9);
    }
}

TEST(PieChart, GeometryOfABitmap)
{
    struct Case {
        int w, h, s;
        QSize pixels;
        QPoint centre;
        int radius;
    };
    // The cases fit a centre of half the pixel size and a radius of half the shorter pixel side
    // less 10 px per scale. 140x150 at 1 gives 70 - 10 = 60, 141x151 at 2 gives 282 / 2 - 20 =
    // 121, 240x150 gives 75 - 10 = 65, and 20x30 leaves 0.
    const Case cases[] = {
        {140, 150, 1, {140, 150}, {70, 75}, 60},
        {140, 150, 2, {280, 300}, {140, 150}, 120},
        {141, 151, 1, {141, 151}, {70, 75}, 60},
        {141, 151, 2, {282, 302}, {141, 151}, 121},
        {240, 150, 1, {240, 150}, {120, 75}, 65},
        {20, 30, 1, {20, 30}, {10, 15}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << "@" << c.s);
        const charts::PieGeometry g = charts::pieGeometry(c.w, c.h, c.s);
        EXPECT_EQ(g.pixels, c.pixels);
        EXPECT_EQ(g.centre, c.centre);
        EXPECT_EQ(g.radius, c.radius);
    }
}

TEST(PieChart, AnEmptyListIsAllPendingGreyOnTransparency)
{
    for (int scale : {1, 2}) {
        SCOPED_TRACE(scale);
        const QImage image = charts::renderPieChart(charts::pieShares(0, 0, 0, 0), 140, 150, scale);
        ASSERT_EQ(image.size(), QSize(140 * scale, 150 * scale));
        const QPoint c(70 * scale, 75 * scale);
        const int r = 60 * scale;
        for (double angle : {0.0, 90.0, 180.0, 270.0})
            EXPECT_EQ(pixelAt(image, c, angle, r - 3), opaque(charts::kPiePendingColor)) << angle;
        EXPECT_EQ(image.pixel(c), opaque(charts::kPiePendingColor));
        // Three pixels past the rim at three and twelve o'clock the image is transparent; only the
        // raised side below the disc, checked last, reaches into the margin.
        EXPECT_EQ(qAlpha(pixelAt(image, c, 90, r + 3)), 0);
        EXPECT_EQ(qAlpha(pixelAt(image, c, 0, r + 3)), 0);
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
        EXPECT_EQ(qAlpha(image.pixel(image.width() - 1, image.height() - 1)), 0);
        // The raised side shows below the disc, inside the margin.
        EXPECT_EQ(qAlpha(image.pixel(c.x(), c.y() + r + 2 * scale)), 255);
    }
}

TEST(PieChart, SectorsInOrderValidBadUnablePending)
{
    // Shares of 25 each make four 90-degree sectors, so a probe at 45, 135, 225 and 315 degrees,
    // radius 40, lands in the middle of each and shows their clockwise order.
    const QImage image = charts::renderPieChart(charts::pieShares(8, 2, 2, 2), 140, 150, 1);
    const QPoint c(70, 75);
    EXPECT_EQ(pixelAt(image, c, 45, 40), opaque(charts::kPieValidColor));
    EXPECT_EQ(pixelAt(image, c, 135, 40), opaque(charts::kPieBadColor));
    EXPECT_EQ(pixelAt(image, c, 225, 40), opaque(charts::kPieUnableColor));
    EXPECT_EQ(pixelAt(image, c, 315, 40), opaque(charts::kPiePendingColor));
}

TEST(PieChart, ThePictureHoldsBothScalesAtTheCanvasSize)
{
    // A negative width still gives a 140-wide picture. With the one row valid, the whole disc is
    // valid colour, so the centre (140, 150) of the scale-2 bitmap shows it.
    const MultiResPicture picture = charts::pieChartPicture(charts::pieShares(1, 1, 0, 0), -140, 150);
    EXPECT_EQ(picture.size(), QSize(140, 150));
    ASSERT_EQ(picture.representations().size(), 2);
    EXPECT_EQ(picture.representations().at(0).size(), QSize(140, 150));
    EXPECT_EQ(picture.representations().at(1).size(), QSize(280, 300));
    EXPECT_EQ(picture.representations().at(1).pixel(140, 150), opaque(charts::kPieValidColor));
}

TEST(DoubleRing, RingData)
{
    struct Case {
        double p, a, b, c, t;
        double divisor;
        QList<double> outer, inner;
    };
    // Traced: p 20 with a 30, b 10, c 5 divides by 45, their sum. The outer ring is 20/45 = 44.4,
    // giving 44, and a rest of 56; the inner ring is 30/45 rounded to 67, then 22 and 11, leaving
    // 0. A p of 120 above t is the divisor itself. All zeros divide by 0.01, not by zero. In the
    // last case 33.5 rounds to 34 twice, so 34 + 34 + 33 = 101 leaves a rest of -1.
    const Case cases[] = {
        {0, 0, 0, 0, 100, 100, {0, 100}, {0, 0, 0, 100}},
        {50, 60, 30, 10, 100, 100, {50, 50}, {60, 30, 10, 0}},
        {50, 30, 10, 5, 100, 100, {50, 50}, {30, 10, 5, 55}},
        {20, 30, 10, 5, 100, 45, {44, 56}, {67, 22, 11, 0}},
        {120, 0, 0, 0, 100, 120, {100, 0}, {0, 0, 0, 100}},
        {0, 0, 0, 0, 0, 0.01, {0, 100}, {0, 0, 0, 100}},
        {100, 33.5, 33.5, 33, 100, 100, {100, 0}, {34, 34, 33, -1}}, // a negative rest stays
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.p << " " << c.a << " " << c.b << " " << c.c << " " << c.t);
        const charts::RingData data = charts::ringData(c.p, c.a, c.b, c.c, c.t);
        EXPECT_DOUBLE_EQ(data.divisor, c.divisor);
        // The lists are compared exactly, so every ring value must already be a whole rounded
        // number.
        EXPECT_EQ(data.outer, c.outer);
        EXPECT_EQ(data.inner, c.inner);
    }
}

TEST(DoubleRing, Geometry)
{
    // At 115 px the bands are 16 px thick (115 / 7 truncated), the outer radius one pixel short of
    // the centre 57, then 40 and 24. At scale 2 the steps are 32 px from 113.
    const charts::RingGeometry one = charts::ringGeometry(115, 115, 1);
    EXPECT_EQ(one.pixels, QSize(115, 115));
    EXPECT_EQ(one.centre, QPoint(57, 57));
    EXPECT_EQ(one.outerRadius, 56);
    EXPECT_EQ(one.middleRadius, 40);
    EXPECT_EQ(one.innerRadius, 24);
    const charts::RingGeometry two = charts::ringGeometry(115, 115, 2);
    EXPECT_EQ(two.pixels, QSize(230, 230));
    EXPECT_EQ(two.centre, QPoint(115, 115));
    EXPECT_EQ(two.outerRadius, 113);
    EXPECT_EQ(two.middleRadius, 81);
    EXPECT_EQ(two.innerRadius, 49);
    // The height sets the thickness: 70 / 7 = 10.
    const charts::RingGeometry wide = charts::ringGeometry(102, 70, 1);
    EXPECT_EQ(wide.outerRadius, 50);
    EXPECT_EQ(wide.middleRadius, 40);
    EXPECT_EQ(wide.innerRadius, 30);
}

TEST(DoubleRing, AtRestBothRingsShowTheirRestColours)
{
    for (int scale : {1, 2}) {
        SCOPED_TRACE(scale);
        const charts::RingGeometry g = charts::ringGeometry(115, 115, scale);
        // Nothing done and nothing tested: the outer ring is all to-do and the inner ring all rest
        // colour.
        const QImage image = charts::renderDoubleDonut(0, 0, 0, 0, 100, 115, 115, scale);
        ASSERT_EQ(image.size(), g.pixels);
        // Probing mid-band keeps each sample away from the smoothed band edges.
        const double outerMid = (g.outerRadius + g.middleRadius) / 2.0;
        const double innerMid = (g.middleRadius + g.innerRadius) / 2.0;
        for (double angle : {30.0, 120.0, 200.0, 300.0}) {
            EXPECT_EQ(pixelAt(image, g.centre, angle, outerMid), opaque(charts::kRingToDoColor)) << angle;
            EXPECT_EQ(pixelAt(image, g.centre, angle, innerMid), opaque(charts::kRingRestColor)) << angle;
        }
        EXPECT_EQ(qAlpha(image.pixel(g.centre)), 0) << "the hole";
        // Inside the inner radius and just past the outer one the image stays transparent.
        EXPECT_EQ(qAlpha(pixelAt(image, g.centre, 45, g.innerRadius - 3)), 0);
        EXPECT_EQ(qAlpha(pixelAt(image, g.centre, 45, g.outerRadius + 2)), 0);
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
    }
}

TEST(DoubleRing, SectorsRunClockwiseFromTwelve)
{
    // Outer: half done. Inner: 60 green (0-216 degrees), 30 red (216-324),
    // 10 orange (324-360).
    const charts::RingGeometry g = charts::ringGeometry(115, 115, 2);
    // 60 percent of 360 degrees is 216, so 108 is mid-green, 270 lies in red (216 to 324) and 342
    // in orange. The half-done outer ring is done from 0 to 180 degrees.
    const QImage image = charts::renderDoubleDonut(50, 60, 30, 10, 100, 115, 115, 2);
    const double outerMid = (g.outerRadius + g.middleRadius) / 2.0;
    const double innerMid = (g.middleRadius + g.innerRadius) / 2.0;
    EXPECT_EQ(pixelAt(image, g.centre, 90, outerMid), opaque(charts::kRingDoneColor));
    EXPECT_EQ(pixelAt(image, g.centre, 270, outerMid), opaque(charts::kRingToDoColor));
    EXPECT_EQ(pixelAt(image, g.centre, 108, innerMid), opaque(charts::kRingGreen));
    EXPECT_EQ(pixelAt(image, g.centre, 270, innerMid), opaque(charts::kRingRed));
    EXPECT_EQ(pixelAt(image, g.centre, 342, innerMid), opaque(charts::kRingOrange));
    // White edges where the outer ring's sectors meet (six o'clock).
    const QColor edge = QColor::fromRgba(pixelAt(image, g.centre, 180, outerMid));
    EXPECT_GT(edge.lightness(), QColor(charts::kRingDoneColor).lightness());
}

TEST(DoubleRing, ThePictureHoldsBothScales)
{
    // As with the pie, a negative height still gives a 115-high picture.
    const MultiResPicture picture = charts::doubleDonutPicture(10, 5, 3, 2, 100, 115, -115);
    EXPECT_EQ(picture.size(), QSize(115, 115));
    ASSERT_EQ(picture.representations().size(), 2);
    EXPECT_EQ(picture.representations().at(0).size(), QSize(115, 115));
    EXPECT_EQ(picture.representations().at(1).size(), QSize(230, 230));
}

// The window draws only the bitmap its screen shows: for every device pixel
// ratio that bitmap is the one the picture of both scales would show, the
// same pixels at the same ratio.
TEST(PieAndRings, TheBitmapDrawnAloneIsTheOneThePictureOfBothScalesShows)
{
    const struct {
        double valid, bad, unable, pending;
        int width, height;
    } cases[] = {{25, 50, 12.5, 12.5, 140, 150}, {0, 0, 0, 100, -140, 150}, {100, 0, 0, 0, 37, 23}};
    for (const auto &c : cases) {
        const charts::PieShares shares{c.valid, c.bad, c.unable, c.pending};
        const MultiResPicture pie = charts::pieChartPicture(shares, c.width, c.height);
        // The rings are fed the pie shares with a total of 100, so both pictures are tried on the
        // same numbers.
        const MultiResPicture rings = charts::doubleDonutPicture(c.valid, c.bad, c.unable, c.pending, 100, c.width,
                                                                 c.height);
        // The ratios include values below 1 and between the two scales. For each one, the bitmap
        // picked and its device pixel ratio must match what the picture picks.
        for (const qreal ratio : {0.5, 1.0, 1.25, 1.5, 2.0, 3.0}) {
            SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " at " << ratio);
            const QPixmap pieAlone = charts::pieChartPixmap(shares, c.width, c.height, ratio);
            const QPixmap pieOfBoth = pie.pixmap(ratio);
            EXPECT_EQ(pieAlone.devicePixelRatio(), pieOfBoth.devicePixelRatio());
            EXPECT_EQ(pieAlone.toImage(), pieOfBoth.toImage());
            const QPixmap ringsAlone =
                charts::doubleDonutPixmap(c.valid, c.bad, c.unable, c.pending, 100, c.width, c.height, ratio);
            const QPixmap ringsOfBoth = rings.pixmap(ratio);
            EXPECT_EQ(ringsAlone.devicePixelRatio(), ringsOfBoth.devicePixelRatio());
            EXPECT_EQ(ringsAlone.toImage(), ringsOfBoth.toImage());
        }
    }
    // A scale whose drawing fails gives way to the other, as the picture
    // would show it.
    const QImage one(4, 4, QImage::Format_ARGB32_Premultiplied);
    // The drawing returns a null image for scale 2. Asked for ratio 2.0, the result must therefore
    // fall back to the 4x4 scale-1 bitmap at ratio 1.0.
    const QPixmap fallback = MultiResPicture::pixmapOfScales12(QSize(4, 4), 2.0, [&](int scale) {
        return scale == 1 ? one : QImage();
    });
    EXPECT_EQ(fallback.size(), QSize(4, 4));
    EXPECT_EQ(fallback.devicePixelRatio(), 1.0);
}
