#pragma once

// The result pie chart of a document window's Results tab: the shares of the
// list found valid, bad and unable to test, and the rest still pending, as a
// 3-D pie on a transparent background, at scales 1 and 2.

#include "platform/gui/multi_res_picture.h"

#include <QImage>
#include <QPoint>
#include <QRgb>
#include <QSize>

namespace charts {

// Sector colours, in sector order; the count badges and the legend use the
// same ones.
inline constexpr QRgb kPieValidColor = 0x21C817;
inline constexpr QRgb kPieBadColor = 0xF64641;
inline constexpr QRgb kPieUnableColor = 0xFF9A00;
inline constexpr QRgb kPiePendingColor = 0xC8C8C8;

// The four shares in percent, in sector order.
struct PieShares {
    double valid = 0;
    double bad = 0;
    double unable = 0;
    double pending = 100;

    bool operator==(const PieShares &) const = default;
};

// The shares of a list of listCount entries of which good, bad and error
// were counted valid, bad and unable to test: each count over the list
// count, in percent, unrounded; the rest pending. Counters that no longer
// fit the list (rows removed after they were counted) never give a share
// outside 0 to 100: each share is held to 0..100, three that add up to more
// than 100 are scaled down to 100 together, and pending is what is left
// (never negative). An empty list is all pending.
PieShares pieShares(qint64 listCount, qint64 good, qint64 bad, qint64 error);

// Where the pie lies in a bitmap of a canvas of width x height points at the
// scale: the bitmap's size in pixels, the pie's centre and its radius, each
// truncated to a whole pixel. The radius keeps 10 points to the nearer pair
// of edges: (min(width, height) / 2 - 10) x scale.
struct PieGeometry {
    QSize pixels;
    QPoint centre;
    int radius = 0;
};
PieGeometry pieGeometry(int width, int height, int scale);

// One bitmap of the pie for a canvas of width x height points at the scale
// (1 or 2): width x scale by height x scale pixels, transparent outside the
// pie. The chart kit draws it straight into the image: a run redraws the
// chart at every refresh of its figures, and a trip through PNG data would
// cost ten times the drawing.
QImage renderPieChart(const PieShares &shares, int width, int height, int scale);

// The picture of the pie for a canvas of width x height points (negative
// sizes taken as their absolute values): the bitmaps at scales 1 and 2.
MultiResPicture pieChartPicture(const PieShares &shares, int width, int height);

// The bitmap of that picture for a screen of the device pixel ratio, the
// other scale not drawn.
QPixmap pieChartPixmap(const PieShares &shares, int width, int height, qreal devicePixelRatio);

} // namespace charts
