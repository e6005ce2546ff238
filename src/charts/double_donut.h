#pragma once

// The double-ring progress picture shown while a document window loads
// addresses or verifies its list: the outer ring shows how far the work has
// got, the inner ring how the items handled so far divide into three kinds
// (green, red, orange). Flat rings on a transparent background, white edges
// between the sectors, at scales 1 and 2.

#include "platform/gui/multi_res_picture.h"

#include <QImage>
#include <QList>
#include <QPoint>
#include <QRgb>
#include <QSize>

namespace charts {

inline constexpr QRgb kRingDoneColor = 0x939CA8;
inline constexpr QRgb kRingToDoColor = 0xC7CED5;
inline constexpr QRgb kRingGreen = 0x21C817;
inline constexpr QRgb kRingRed = 0xF64641;
inline constexpr QRgb kRingOrange = 0xFF9A00;
inline constexpr QRgb kRingRestColor = 0xFEF3ED;
inline constexpr QRgb kRingEdgeColor = 0xFFFFFF;

// The ring data from the outer share P, the inner shares A, B, C and the
// total T (percentages). With S = A + B + C, the divisor D is the larger of
// P and T when P >= S (T when they are equal), else S; 0.01 when that is 0.
// Outer ring: o = round(P / D x 100), then 100 - o. Inner ring: the three
// shares over D, each rounded, then the rest 100 - their sum (which may be
// negative; the ring then leaves it out).
struct RingData {
    double divisor = 0;
    QList<double> outer; // done, to do
    QList<double> inner; // green, red, orange, rest
};
RingData ringData(double p, double a, double b, double c, double t);

// The rings in one bitmap of a picture of width x height points at the
// scale: thickness t = height / 7 (whole points), half width R = (width -
// 2) / 2; centre (width / 2 x scale, height / 2 x scale); outer ring from R
// x scale in to (R - t) x scale, inner ring from there to (R - 2t) x scale;
// each value truncated to a whole pixel.
struct RingGeometry {
    QSize pixels;
    QPoint centre;
    int outerRadius = 0;  // outer edge of the outer ring
    int middleRadius = 0; // where the rings meet
    int innerRadius = 0;  // inner edge of the inner ring
};
RingGeometry ringGeometry(int width, int height, int scale);

// One bitmap of the rings at the scale (1 or 2), or a null image when the
// drawing failed (logged).
QImage renderDoubleDonut(double p, double a, double b, double c, double t, int width, int height, int scale);

// The picture of the rings (negative sizes taken as their absolute values):
// the bitmaps at scales 1 and 2.
MultiResPicture doubleDonutPicture(double p, double a, double b, double c, double t, int width, int height);

// The bitmap of that picture for a screen of the device pixel ratio, the
// other scale not drawn.
QPixmap doubleDonutPixmap(double p, double a, double b, double c, double t, int width, int height,
                          qreal devicePixelRatio);

} // namespace charts
