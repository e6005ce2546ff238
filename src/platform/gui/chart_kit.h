#pragma once

// The chart kit: pie and donut charts drawn with QPainter into an image of a
// given pixel size, delivered as PNG data (makeChart) or as the image itself
// (makeImage); a multi-chart lays several charts over each other in one
// image. The calls follow the usual shape of a charting kit: make the chart
// with its size and colours, set its geometry and data, then make the
// picture. Only what Corvane's charts use is here: sector labels are never
// drawn.
//
// Colours are 0xAARRGGBB numbers in which AA is the transparency: 0 is
// opaque and 0xFF fully transparent, so 0xFF000000 is "no colour" (the
// usual background of a chart that lies over a window) and 0x21C817 is an
// opaque green.
//
// Angles are in degrees, 0 at twelve o'clock. Sectors follow each other in
// data order from the start angle (0 unless set), clockwise unless set
// otherwise. Only positive values get a sector; the sectors share the full
// circle in proportion to the sum of the positive values.
//
// Main thread or any thread: the kit only paints into images it owns.

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QRgb>
#include <QtGlobal>

class QPainter;

namespace chartkit {

// Fully transparent: no background, no border.
inline constexpr quint32 kTransparent = 0xFF000000u;
// A line colour of -1: the kit's default (sector edges in the sector's own
// colour, that is no visible edge).
inline constexpr qint64 kDefaultColor = -1;
// The palette position of the first data colour (setColors).
inline constexpr quint32 kDataColor = 0xFFFF0008u;

// The QColor of a kit colour.
QColor toQColor(quint32 color);

class PieChart {
public:
    // A chart of width x height pixels with its background colour and the
    // colour of a one-pixel border around it.
    PieChart(int width, int height, quint32 bgColor = 0xFFFFFF, quint32 edgeColor = kTransparent);

    int width() const { return m_width; }
    int height() const { return m_height; }

    // A full pie of radius r centred at (x, y).
    void setPieSize(int x, int y, int r);
    // A ring between the radii r (outer) and r2 (inner) centred at (x, y).
    void setDonutSize(int x, int y, int r, int r2);
    // Where the first sector starts and in which direction the sectors run.
    void setStartAngle(double degrees, bool clockwise = true);
    // The values of the sectors, in order.
    void setData(const QList<double> &data);
    // The data colours from a palette position: from kDataColor, sector i
    // gets colours[i]. Other positions are not used by these charts.
    void setColors(quint32 paletteEntry, const QList<quint32> &colors);
    // The fill colour of one sector (sector(i).setColor in other kits); the
    // edge and join-line colours are the kit's default.
    void setSectorColor(int sector, quint32 color);
    // The colour of the sector edges (kDefaultColor: none visible).
    void setLineColor(qint64 edgeColor, qint64 joinLineColor = kDefaultColor);
    // Draws the pie as a raised 3-D disc: depth in pixels (-1: a tenth of the
    // radius, at least 1). The view angle is fixed (the disc is seen from
    // straight above, its side below it) and no shadow is drawn.
    void set3D(int depth = -1, double angle = -1, bool shadowMode = false);
    // The colour that becomes transparent in the output: -1 none beyond the
    // background's own transparency.
    void setTransparentColor(qint64 color);

    // The chart as an image (ARGB32 premultiplied) of width x height pixels.
    QImage makeImage() const;
    // The chart as data of the format: 0 PNG; any other format gives empty
    // data.
    QByteArray makeChart(int format = 0) const;

    // Draws the chart's content (not its background) with its top-left
    // corner at offset.
    void paintContent(QPainter &painter, QPoint offset) const;

    // The sector colours in use, in sector order (a sector without a colour
    // of its own takes a colour of the default palette).
    QList<quint32> sectorColors() const;
    // The depth of the 3-D side in pixels, 0 when flat.
    int depth3D() const;

private:
    friend class MultiChart;

    int m_width;
    int m_height;
    quint32 m_bgColor;
    quint32 m_edgeColor;
    QPoint m_centre;
    int m_radius = 0;
    int m_innerRadius = -1; // -1: a pie, not a ring
    double m_startAngle = 0;
    bool m_clockwise = true;
    QList<double> m_data;
    QList<quint32> m_colors;
    qint64 m_lineColor = kDefaultColor;
    bool m_3d = false;
    int m_depth = -1;
    qint64 m_transparentColor = -1;
};

class MultiChart {
public:
    MultiChart(int width, int height, quint32 bgColor = 0xFFFFFF, quint32 edgeColor = kTransparent);

    // Lays the chart over the ones added before, its top-left corner at (x, y).
    void addChart(int x, int y, const PieChart &chart);
    void setTransparentColor(qint64 color);

    QImage makeImage() const;
    QByteArray makeChart(int format = 0) const;

private:
    struct Placed {
        QPoint at;
        PieChart chart;
    };
    int m_width;
    int m_height;
    quint32 m_bgColor;
    quint32 m_edgeColor;
    qint64 m_transparentColor = -1;
    QList<Placed> m_charts;
};

// The picture in PNG data: a null image when the data is not a complete PNG
// image (damaged data is not accepted).
QImage pngToImage(const QByteArray &png);

} // namespace chartkit
