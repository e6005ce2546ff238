#pragma once

// The picture of a segmented bar chart (cLinearChart): a rounded background
// with an empty-state heading (the title, "(No data found)" and "0.00"),
// and over it one segment per entry with a positive amount, from the last
// entry at the left to entry 0 at the right, each as wide as its share of
// the positive amounts, in its colour, with its label in white where it
// fits. Drawing at scale 1 records the segment boundaries in the canvas;
// every drawing rebuilds the canvas's record colours.

#include "platform/gui/multi_res_picture.h"

#include <QColor>
#include <QImage>
#include <QString>

#include <functional>

class cLinearChart;

namespace charts {

inline constexpr QRgb kLinearHeadingColor = 0x666666;
inline constexpr QRgb kLinearLabelColor = 0xFFFFFF;
inline constexpr QRgb kLinearSeparatorColor = 0xBDBDBE;

// The bar at one scale: a bitmap of scale x the canvas's size, transparent
// where nothing is drawn; a null image after a logged failure (an entry
// without its label or colour).
QImage drawLinearChart(cLinearChart &chart, const QColor &background, const QString &title, int scale);

// The bar at scales 1 and 2 and the picture holding both.
struct LinearChartPictures {
    QImage one;
    QImage two;
    MultiResPicture picture;
};
LinearChartPictures drawLinearChart(cLinearChart &chart, const QColor &background, const QString &title);

// The label drawn in a segment w pixels wide: the whole label when it is
// narrower than w - 10, else the longest beginning of at least 3
// characters (blanks trimmed) with "…" that is, else nothing. width gives
// a text's width.
QString fittedSegmentLabel(const QString &label, int w, const std::function<double(const QString &)> &width);

} // namespace charts
