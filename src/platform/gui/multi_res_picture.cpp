/*
 * Holds a picture's size in points and bitmaps of it at several scales, and picks the bitmap that
 * suits a device pixel ratio. scaleOf derives each bitmap's scale from its pixel width;
 * representationFor uses it to choose a bitmap; pixmap wraps the chosen bitmap so that it draws at
 * the size in points.
 */
#include "platform/gui/multi_res_picture.h"

#include <utility>

MultiResPicture::MultiResPicture(QSize points, QList<QImage> representations)
    : m_size(points), m_representations(std::move(representations))
{
}

// An empty list also counts as null.
bool MultiResPicture::isNull() const
{
    for (const QImage &image : m_representations) {
        if (!image.isNull())
            return false;
    }
    return true;
}

double MultiResPicture::scaleOf(const QImage &representation) const
{
    // Without a width, the height gives the scale; without either, every representation counts as
    // scale 1. Example: 16 points wide and 32 pixels wide gives a scale of 2.
    if (m_size.width() <= 0)
        return m_size.height() > 0 ? double(representation.height()) / m_size.height() : 1.0;
    return double(representation.width()) / m_size.width();
}

QImage MultiResPicture::representationFor(qreal devicePixelRatio) const
{
    const QImage *best = nullptr;
    const QImage *highest = nullptr;
    for (const QImage &image : m_representations) {
        if (image.isNull())
            continue;
        const double scale = scaleOf(image);
        if (!highest || scale > scaleOf(*highest))
            highest = &image;
        // The 1e-9 slack lets a scale that is equal except for rounding count as meeting the
        // ratio. With scales 1, 2 and 3, a ratio of 1.5 picks 2 and a ratio of 4 picks 3. On equal
        // scales, the earlier bitmap wins.
        if (scale >= devicePixelRatio - 1e-9 && (!best || scale < scaleOf(*best)))
            best = &image;
    }
    if (best)
        return *best;
    return highest ? *highest : QImage();
}

QPixmap MultiResPicture::pixmap(qreal devicePixelRatio) const
{
    const QImage image = representationFor(devicePixelRatio);
    if (image.isNull())
        return QPixmap();
    QPixmap pixmap = QPixmap::fromImage(image);
    // Setting the scale as the device pixel ratio makes the pixmap draw at its point size. For
    // example, 32 pixels at ratio 2 draws as 16.
    pixmap.setDevicePixelRatio(scaleOf(image));
    return pixmap;
}
