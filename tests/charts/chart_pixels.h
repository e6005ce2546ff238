#pragma once

// Reading the charts' bitmaps in the tests: a colour made opaque, and the
// pixel at an angle and a radius from a centre.

#include <QImage>
#include <QPoint>
#include <QtMath>

#include <cmath>

namespace chartpixels {

inline QRgb opaque(QRgb rgb)
{
    return 0xFF000000u | rgb;
}

// The pixel at a kit angle (0 at twelve o'clock, clockwise) and radius.
inline QRgb pixelAt(const QImage &image, QPoint centre, double angle, double radius)
{
    const double rad = qDegreesToRadians(angle);
    return image.pixel(int(std::lround(centre.x() + radius * std::sin(rad))),
                       int(std::lround(centre.y() - radius * std::cos(rad))));
}

} // namespace chartpixels
