// The chart kit: colours with their transparency, pies and rings with
// sectors in order from twelve o'clock, edges, the raised side, layered
// charts, PNG data and its reading back; pictures of several resolutions.

#include "platform/gui/chart_kit.h"
#include "platform/gui/multi_res_picture.h"

#include <QColor>
#include <QtMath>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The colour at a kit angle (0 at twelve o'clock, clockwise) and radius.
QRgb colorAt(const QImage &image, QPoint centre, double angle, double radius)
{
    // Turns a kit angle into image coordinates: sine for x and minus cosine for y, because image
    // rows grow downwards. For example, angle 90 at radius 40 from (100, 100) gives (140, 100), at
    // three o'clock.
    const double rad = qDegreesToRadians(angle);
    const int x = int(std::lround(centre.x() + radius * std::sin(rad)));
    const int y = int(std::lround(centre.y() - radius * std::cos(rad)));
    return image.pixel(x, y);
}

QRgb opaque(QRgb rgb)
{
    // Adds a full alpha byte so the value compares with QImage::pixel of an opaque pixel, e.g.
    // 0x21C817 becomes 0xFF21C817.
    return 0xFF000000u | rgb;
}

} // namespace

TEST(ChartKit, ColoursCarryTheirTransparencyInTheTopByte)
{
    EXPECT_EQ(chartkit::toQColor(0x21C817).rgba(), opaque(0x21C817));
    EXPECT_EQ(chartkit::toQColor(chartkit::kTransparent).alpha(), 0);
    // A top byte of 0x80 (128) is read as transparency, which leaves an alpha of 255 - 128 = 127.
    EXPECT_EQ(chartkit::toQColor(0x80FFFFFF).alpha(), 127);
}

TEST(ChartKit, PieSectorsRunClockwiseFromTwelveInDataOrder)
{
    chartkit::PieChart chart(200, 200, chartkit::kTransparent, chartkit::kTransparent);
    chart.setPieSize(100, 100, 80);
    // The four positive values take a quarter each: red 0–90°, green 90–180°, blue 180–270°,
    // yellow 270–360°. The colours of the skipped entries never appear, so each colour stays with
    // its own data index.
    chart.setData({1, 1, 0, 1, 1, -5}); // zero and negative values get no sector
    chart.setColors(chartkit::kDataColor, {0xFF0000, 0x00FF00, 0x123456, 0x0000FF, 0xFFFF00, 0x654321});
    const QImage image = chart.makeImage();
    ASSERT_EQ(image.size(), QSize(200, 200));
    const QPoint c(100, 100);
    // Radius 40 is half of 80, so each probe lands in the middle of its quarter.
    EXPECT_EQ(colorAt(image, c, 45, 40), opaque(0xFF0000));
    EXPECT_EQ(colorAt(image, c, 135, 40), opaque(0x00FF00));
    EXPECT_EQ(colorAt(image, c, 225, 40), opaque(0x0000FF));
    EXPECT_EQ(colorAt(image, c, 315, 40), opaque(0xFFFF00));
    // 83 is three pixels beyond the radius of 80.
    EXPECT_EQ(qAlpha(colorAt(image, c, 45, 83)), 0) << "outside the radius";
    EXPECT_EQ(qAlpha(image.pixel(2, 2)), 0);

    chart.setStartAngle(90, false); // from three o'clock, counter-clockwise
    const QImage turned = chart.makeImage();
    // Going counter-clockwise from 90°, red covers 90°–0°, green 0°–270°, blue 270°–180° and
    // yellow 180°–90°; that puts yellow, not green, at 135°.
    EXPECT_EQ(colorAt(turned, c, 45, 40), opaque(0xFF0000));
    EXPECT_EQ(colorAt(turned, c, 315, 40), opaque(0x00FF00));
    EXPECT_EQ(colorAt(turned, c, 135, 40), opaque(0xFFFF00));
}

TEST(ChartKit, ARaisedPieShowsADarkerSideBelowItsDisc)
{
    chartkit::PieChart chart(200, 200, chartkit::kTransparent, chartkit::kTransparent);
    chart.setPieSize(100, 100, 80);
    chart.setData({100});
    chart.setSectorColor(0, 0xC8C8C8);
    chart.set3D();
    // set3D() with no argument gives a depth of 8.
    EXPECT_EQ(chart.depth3D(), 8);
    const QImage image = chart.makeImage();
    EXPECT_EQ(image.pixel(100, 100), opaque(0xC8C8C8));
    // The disc is not moved up for the side: its top edge stays at 100 - 80 = 20, so y 22 is
    // inside and y 18 outside.
    EXPECT_EQ(image.pixel(100, 22), opaque(0xC8C8C8)) << "the disc keeps its radius above";
    EXPECT_EQ(qAlpha(image.pixel(100, 18)), 0);
    // The disc ends at y 180 and the side runs 8 pixels below it, to 188; y 184 is in the side and
    // y 191 lies beyond it.
    const QColor side = QColor::fromRgba(image.pixel(100, 184));
    EXPECT_EQ(side.alpha(), 255);
    EXPECT_LT(side.lightness(), QColor(0xC8C8C8).lightness());
    EXPECT_EQ(qAlpha(image.pixel(100, 191)), 0) << "nothing below the side";
}

TEST(ChartKit, RingsLeaveTheirHoleTransparentAndEdgeTheirSectors)
{
    chartkit::PieChart ring(100, 100, chartkit::kTransparent, chartkit::kTransparent);
    // Outer radius 40 and inner radius 20, so probes at radius 30 lie in the middle of the ring.
    ring.setDonutSize(50, 50, 40, 20);
    ring.setData({50, 50});
    ring.setColors(chartkit::kDataColor, {0xFF0000, 0x0000FF});
    ring.setLineColor(0xFFFFFF);
    const QImage image = ring.makeImage();
    const QPoint c(50, 50);
    EXPECT_EQ(colorAt(image, c, 90, 30), opaque(0xFF0000));
    EXPECT_EQ(colorAt(image, c, 270, 30), opaque(0x0000FF));
    EXPECT_EQ(qAlpha(image.pixel(50, 50)), 0) << "the hole";
    // The white edge between the sectors at twelve o'clock lightens the red
    // beside it (pure red has neither green nor blue).
    const QColor edge = QColor::fromRgba(image.pixel(50, 20));
    EXPECT_GT(edge.green(), 60);
    EXPECT_GT(edge.blue(), 60);
    EXPECT_EQ(QColor::fromRgba(image.pixel(55, 20)).green(), 0) << "no edge inside a sector";
}

TEST(ChartKit, AMultiChartLaysItsChartsOverEachOther)
{
    chartkit::PieChart below(60, 60, chartkit::kTransparent, chartkit::kTransparent);
    below.setPieSize(30, 30, 25);
    below.setData({1});
    below.setSectorColor(0, 0x0000FF);
    chartkit::PieChart above(60, 60, chartkit::kTransparent, chartkit::kTransparent);
    above.setPieSize(30, 30, 10);
    above.setData({1});
    above.setSectorColor(0, 0xFF0000);
    chartkit::MultiChart multi(80, 60, chartkit::kTransparent, chartkit::kTransparent);
    multi.addChart(0, 0, below);
    multi.addChart(20, 0, above);
    const QImage image = multi.makeImage();
    ASSERT_EQ(image.size(), QSize(80, 60));
    // (50, 30) lies within both pies: 20 from the lower pie's centre and at the centre of the one
    // added second. It shows red, so a later chart is drawn over an earlier one.
    EXPECT_EQ(image.pixel(50, 30), opaque(0xFF0000));
    // (15, 30) is 15 from the lower pie's centre, inside its radius of 25, and well clear of the
    // upper pie's span of x 40–60.
    EXPECT_EQ(image.pixel(15, 30), opaque(0x0000FF));
    EXPECT_EQ(qAlpha(image.pixel(70, 5)), 0);
}

TEST(ChartKit, PngDataReadsBackAndDamagedDataIsRefused)
{
    chartkit::PieChart chart(40, 30, 0x336699, chartkit::kTransparent);
    const QByteArray png = chart.makeChart(0);
    // The data starts with the PNG file signature.
    ASSERT_TRUE(png.startsWith("\x89PNG"));
    const QImage image = chartkit::pngToImage(png);
    ASSERT_EQ(image.size(), QSize(40, 30));
    EXPECT_EQ(image.pixel(20, 15), opaque(0x336699));
    // Any format number other than 0 gives empty data.
    EXPECT_TRUE(chart.makeChart(1).isEmpty()) << "only PNG";
    // PNG data cut in half, or bytes that are no picture, give a null image rather than a partial
    // one.
    EXPECT_TRUE(chartkit::pngToImage(png.left(png.size() / 2)).isNull());
    EXPECT_TRUE(chartkit::pngToImage(QByteArray("not a picture")).isNull());
}

TEST(MultiResPicture, TheBitmapForAScreenIsTheLowestScaleThatCoversIt)
{
    QImage one(10, 12, QImage::Format_ARGB32_Premultiplied);
    QImage two(20, 24, QImage::Format_ARGB32_Premultiplied);
    one.fill(Qt::red);
    two.fill(Qt::blue);
    const MultiResPicture picture(QSize(10, 12), {one, two});
    EXPECT_FALSE(picture.isNull());
    EXPECT_EQ(picture.representationFor(1.0).size(), QSize(10, 12));
    // A scale of 1.25 needs more pixels than the 1× bitmap has, so the 2× bitmap is chosen; at 3.0
    // no bitmap covers the screen, so the largest one serves.
    EXPECT_EQ(picture.representationFor(1.25).size(), QSize(20, 24));
    EXPECT_EQ(picture.representationFor(2.0).size(), QSize(20, 24));
    EXPECT_EQ(picture.representationFor(3.0).size(), QSize(20, 24));
    const QPixmap sharp = picture.pixmap(2.0);
    EXPECT_EQ(sharp.devicePixelRatio(), 2.0);
    // The 20×24 bitmap at ratio 2 measures 10×12 in device-independent units, the size the picture
    // was given.
    EXPECT_EQ(sharp.deviceIndependentSize(), QSizeF(10, 12));
    // A picture whose bitmaps are all null is null itself.
    EXPECT_TRUE(MultiResPicture(QSize(10, 12), {QImage(), QImage()}).isNull());
    EXPECT_TRUE(MultiResPicture().pixmap(1.0).isNull());
}
