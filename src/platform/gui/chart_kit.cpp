/*
 * Paints pie and donut charts with QPainter. Each sector is turned into a QPainterPath in kit
 * angles, an optional 3-D side is filled under the lower rim, and then the sector tops are filled
 * over it. makeImage of both chart types takes the same steps in the same order: fill the
 * background, paint the content, draw the border, then clear the transparent colour. The result is
 * encoded as PNG. MultiChart reuses PieChart::paintContent with an offset and a clip for each
 * chart it places.
 */
#include "platform/gui/chart_kit.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QRectF>

#include <algorithm>
#include <cmath>

namespace chartkit {
namespace {

// The colours of sectors that were given none.
const QList<quint32> kDefaultPalette = {0xFFCC00, 0x66AAEE, 0xEE6622, 0xAADD00, 0xCC88FF,
                                        0x66BBBB, 0xEE88AA, 0x88DDEE, 0xCCCC00, 0xAAAAAA};

// Only a transparency byte of 0xFF counts. Partly transparent colours are still painted.
bool isTransparent(quint32 color)
{
    return (color >> 24) == 0xFF;
}

QImage newImage(int width, int height, quint32 bgColor)
{
    // A negative size becomes 0, which gives a null image; both makeImage methods then return it
    // unpainted.
    QImage image(std::max(width, 0), std::max(height, 0), QImage::Format_ARGB32_Premultiplied);
    image.fill(toQColor(bgColor));
    return image;
}

void drawBorder(QImage &image, quint32 edgeColor)
{
    if (isTransparent(edgeColor) || image.isNull())
        return;
    QPainter painter(&image);
    painter.setPen(QPen(toQColor(edgeColor), 1));
    painter.setBrush(Qt::NoBrush);
    // The half-pixel offset puts the 1-pixel pen on pixel centres, so the outline covers exactly
    // the outermost row and column of pixels.
    painter.drawRect(QRectF(0.5, 0.5, image.width() - 1, image.height() - 1));
}

// A negative colour means none. Only pixels that exactly equal the colour become fully transparent
// (0), so antialiased blends of it stay.
void clearColor(QImage &image, qint64 color)
{
    if (color < 0 || image.isNull())
        return;
    const QRgb target = toQColor(quint32(color)).rgba();
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (line[x] == target)
                line[x] = 0;
        }
    }
}

QByteArray pngOf(const QImage &image, int format)
{
    // Only format 0 (PNG) is produced; any other format, or a null image, gives empty data.
    if (format != 0 || image.isNull())
        return QByteArray();
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    // Stored without compression: a fraction of the time of even the
    // lightest compression, for data that mostly travels in memory.
    image.save(&buffer, "PNG", 100);
    return data;
}

// The outline of one sector from the kit angle `from` over `sweep` degrees
// (kit angles: 0 at twelve o'clock, positive clockwise), as a pie slice or,
// with an inner radius, as a piece of a ring.
QPainterPath sectorPath(QPointF centre, double radius, double innerRadius, double from, double sweep)
{
    const QRectF outer(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    QPainterPath path;
    // A sweep of a full turn, as with a single positive value, is drawn as a whole circle, because
    // an arc of 360 degrees would have no start and end to join. For a ring, the inner circle is
    // cut out with the odd-even fill rule.
    if (std::abs(sweep) >= 360.0 - 1e-9) {
        path.addEllipse(outer);
        if (innerRadius > 0) {
            path.addEllipse(centre, innerRadius, innerRadius);
            path.setFillRule(Qt::OddEvenFill);
        }
        return path;
    }
    // Qt's angles: 0 at three o'clock, positive counter-clockwise.
    const double qtFrom = 90.0 - from;
    const double qtSweep = -sweep;
    if (innerRadius > 0) {
        const QRectF inner(centre.x() - innerRadius, centre.y() - innerRadius, 2 * innerRadius, 2 * innerRadius);
        // The ring piece goes along the outer arc, back along the inner arc in the opposite
        // direction, and is then closed. For example, kit angle 0 with a sweep of 90 becomes a Qt
        // start of 90 and a sweep of -90, ending at three o'clock.
        path.arcMoveTo(outer, qtFrom);
        path.arcTo(outer, qtFrom, qtSweep);
        path.arcTo(inner, qtFrom + qtSweep, -qtSweep);
        path.closeSubpath();
    } else {
        path.moveTo(centre);
        path.arcTo(outer, qtFrom, qtSweep);
        path.closeSubpath();
    }
    return path;
}

// The side of a raised disc under the arc from kit angle u to v (u < v,
// both within one lower half of the circle): between the disc's rim and the
// same rim depth pixels lower.
QPainterPath sidePath(QPointF centre, double radius, int depth, double u, double v)
{
    const QRectF top(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    const QRectF bottom = top.translated(0, depth);
    QPainterPath path;
    path.arcMoveTo(top, 90.0 - u);
    path.arcTo(top, 90.0 - u, -(v - u));
    // The bottom arc runs back from v to u (a positive Qt sweep), so the two arcs enclose the band
    // between them.
    path.arcTo(bottom, 90.0 - v, v - u);
    path.closeSubpath();
    return path;
}

} // namespace

QColor toQColor(quint32 color)
{
    // The kit stores transparency, while QColor wants opacity, hence the inversion. 0x00RRGGBB
    // gives alpha 255, and 0xFF000000 gives alpha 0.
    const int alpha = 255 - int((color >> 24) & 0xFF);
    return QColor(int((color >> 16) & 0xFF), int((color >> 8) & 0xFF), int(color & 0xFF), alpha);
}

// ---- PieChart ----------------------------------------------------------------------

PieChart::PieChart(int width, int height, quint32 bgColor, quint32 edgeColor)
    : m_width(width), m_height(height), m_bgColor(bgColor), m_edgeColor(edgeColor)
{
}

void PieChart::setPieSize(int x, int y, int r)
{
    m_centre = QPoint(x, y);
    m_radius = r;
    // Switches back to a pie, even after setDonutSize.
    m_innerRadius = -1;
}

void PieChart::setDonutSize(int x, int y, int r, int r2)
{
    m_centre = QPoint(x, y);
    m_radius = r;
    // An r2 of 0 or less draws a full pie, but the chart still counts as a ring, so no 3-D side is
    // drawn.
    m_innerRadius = std::max(r2, 0);
}

void PieChart::setStartAngle(double degrees, bool clockwise)
{
    m_startAngle = degrees;
    m_clockwise = clockwise;
}

void PieChart::setData(const QList<double> &data)
{
    m_data = data;
}

// Entry i of colors goes to sector i through setSectorColor, so colours set earlier beyond the end
// of the list remain.
void PieChart::setColors(quint32 paletteEntry, const QList<quint32> &colors)
{
    if (paletteEntry != kDataColor)
        return;
    for (int i = 0; i < colors.size(); ++i)
        setSectorColor(i, colors.at(i));
}

void PieChart::setSectorColor(int sector, quint32 color)
{
    if (sector < 0)
        return;
    // Any gap is padded with palette colours. Setting sector 3 on an empty list first fills
    // sectors 0 to 2 with palette entries 0 to 2, the same colours that sectorColors would give
    // them.
    while (m_colors.size() <= sector)
        m_colors.append(kDefaultPalette.at(m_colors.size() % kDefaultPalette.size()));
    m_colors[sector] = color;
}

// The join-line colour is accepted but not used.
void PieChart::setLineColor(qint64 edgeColor, qint64)
{
    m_lineColor = edgeColor;
}

// The angle and the shadow mode are accepted but not used. An explicit depth of 0 keeps the chart
// flat.
void PieChart::set3D(int depth, double, bool)
{
    m_3d = true;
    m_depth = depth;
}

void PieChart::setTransparentColor(qint64 color)
{
    m_transparentColor = color;
}

QList<quint32> PieChart::sectorColors() const
{
    QList<quint32> colors;
    // There is one colour for each data value, non-positive values included, so a sector keeps its
    // data index's colour even when an earlier value is skipped. The palette repeats after its ten
    // entries.
    for (int i = 0; i < m_data.size(); ++i)
        colors.append(i < m_colors.size() ? m_colors.at(i) : kDefaultPalette.at(i % kDefaultPalette.size()));
    return colors;
}

int PieChart::depth3D() const
{
    if (!m_3d)
        return 0;
    if (m_depth >= 0)
        return m_depth;
    // Example: a radius of 45 gives a depth of 4, and a radius of 5 gives 1.
    return std::max(1, m_radius / 10);
}

void PieChart::paintContent(QPainter &painter, QPoint offset) const
{
    if (m_radius <= 0)
        return;
    double total = 0;
    for (double value : m_data) {
        if (value > 0)
            total += value;
    }
    // With no positive value there is nothing to share the circle, so nothing is drawn.
    if (!(total > 0))
        return;

    struct Sector {
        QPainterPath path;
        QColor color;
        double from, to; // kit angles, from < to
    };
    const QList<quint32> colors = sectorColors();
    const QPointF centre = QPointF(m_centre + offset);
    const double inner = m_innerRadius > 0 ? m_innerRadius : 0.0;
    QList<Sector> sectors;
    double angle = m_startAngle;
    for (int i = 0; i < m_data.size(); ++i) {
        const double value = m_data.at(i);
        if (!(value > 0))
            continue;
        // Example: data {1, 3}, clockwise from 0, gives sweeps of 90 and 270, so the sectors run
        // from 0 to 90 and from 90 to 360. Counter-clockwise sweeps are negative; from and to are
        // therefore stored as the minimum and maximum of the two ends.
        const double sweep = value / total * 360.0 * (m_clockwise ? 1.0 : -1.0);
        sectors.append({sectorPath(centre, m_radius, inner, angle, sweep), toQColor(colors.at(i)),
                        std::min(angle, angle + sweep), std::max(angle, angle + sweep)});
        angle += sweep;
    }

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    // The side of a raised disc: under each sector's part of the lower rim
    // (from three to nine o'clock), a darker band of the disc's depth.
    if (const int depth = depth3D(); depth > 0 && m_innerRadius < 0) {
        for (const Sector &sector : std::as_const(sectors)) {
            const QColor side = sector.color.darker(135);
            // The lower half of each turn is [90 + 360k, 270 + 360k]. The loop starts at the first
            // k whose lower half ends after from, and it stops once a lower half would start at or
            // after to. Example: from 0 to 180 gives k = -1, whose part is empty, and then k = 0,
            // which gives a side from 90 to 180.
            const double first = std::floor((sector.from - 270.0) / 360.0);
            for (double k = first; 90.0 + 360.0 * k < sector.to; k += 1) {
                const double u = std::max(sector.from, 90.0 + 360.0 * k);
                const double v = std::min(sector.to, 270.0 + 360.0 * k);
                if (v > u)
                    painter.fillPath(sidePath(centre, m_radius, depth, u, v), side);
            }
        }
    }
    const bool edges = m_lineColor >= 0;
    // The pen is only used when edges is set, so the cast of -1 never reaches the picture.
    const QPen edgePen(toQColor(quint32(m_lineColor)), 1);
    for (const Sector &sector : std::as_const(sectors)) {
        painter.fillPath(sector.path, sector.color);
        if (edges)
            painter.strokePath(sector.path, edgePen);
    }
    painter.restore();
}

QImage PieChart::makeImage() const
{
    QImage image = newImage(m_width, m_height, m_bgColor);
    if (image.isNull())
        return image;
    {
        QPainter painter(&image);
        paintContent(painter, QPoint(0, 0));
    }
    drawBorder(image, m_edgeColor);
    // Clearing happens last, so a border in the transparent colour is cleared as well.
    clearColor(image, m_transparentColor);
    return image;
}

QByteArray PieChart::makeChart(int format) const
{
    return pngOf(makeImage(), format);
}

// ---- MultiChart --------------------------------------------------------------------

MultiChart::MultiChart(int width, int height, quint32 bgColor, quint32 edgeColor)
    : m_width(width), m_height(height), m_bgColor(bgColor), m_edgeColor(edgeColor)
{
}

void MultiChart::addChart(int x, int y, const PieChart &chart)
{
    // The chart is stored by value, so later changes to the caller's chart do not reach this
    // picture.
    m_charts.append({QPoint(x, y), chart});
}

void MultiChart::setTransparentColor(qint64 color)
{
    m_transparentColor = color;
}

QImage MultiChart::makeImage() const
{
    QImage image = newImage(m_width, m_height, m_bgColor);
    if (image.isNull())
        return image;
    {
        QPainter painter(&image);
        // Charts are painted in the order they were added, each later one over the earlier ones.
        // The border and transparent colour of a placed chart are not applied; only the
        // multi-chart's own are.
        for (const Placed &placed : m_charts) {
            // Each chart brings its own background unless that is transparent.
            if (!isTransparent(placed.chart.m_bgColor))
                painter.fillRect(QRect(placed.at, QSize(placed.chart.width(), placed.chart.height())),
                                 toQColor(placed.chart.m_bgColor));
            painter.save();
            // The clip keeps a chart's content, such as a 3-D side or a centre near its edge,
            // inside its own rectangle.
            painter.setClipRect(QRect(placed.at, QSize(placed.chart.width(), placed.chart.height())));
            placed.chart.paintContent(painter, placed.at);
            painter.restore();
        }
    }
    drawBorder(image, m_edgeColor);
    clearColor(image, m_transparentColor);
    return image;
}

QByteArray MultiChart::makeChart(int format) const
{
    return pngOf(makeImage(), format);
}

QImage pngToImage(const QByteArray &png)
{
    QBuffer buffer;
    buffer.setData(png);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "PNG");
    QImage image;
    if (!reader.read(&image))
        return QImage();
    // Converted to the same format that makeImage produces, so the two can be compared or drawn
    // alike.
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace chartkit
