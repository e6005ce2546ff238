#pragma once

// A picture of several resolutions: a nominal size in points and bitmaps of
// that picture drawn at different scale factors (pixels = points x scale),
// lowest scale first. Whoever shows it takes the bitmap that suits the
// screen's device pixel ratio.

#include <QImage>
#include <QList>
#include <QPixmap>
#include <QSize>

class MultiResPicture {
public:
    MultiResPicture() = default;
    MultiResPicture(QSize points, QList<QImage> representations);

    QSize size() const { return m_size; }
    const QList<QImage> &representations() const { return m_representations; }
    // No representation to show.
    bool isNull() const;

    // The scale factor of a representation: its pixel width over the
    // picture's width in points (1 for an empty picture).
    double scaleOf(const QImage &representation) const;
    // The representation for a screen of the device pixel ratio: the one of
    // the lowest scale at or above the ratio, else the one of the highest
    // scale; a null image when there is none.
    QImage representationFor(qreal devicePixelRatio) const;
    // That representation as a pixmap that draws at the picture's size in
    // points (its device pixel ratio is the representation's scale).
    QPixmap pixmap(qreal devicePixelRatio) const;

    // The one bitmap a picture drawn at scales 1 and 2 shows on a screen of
    // the device pixel ratio, drawn alone: draw(scale) gives the bitmap at a
    // scale (a null image when it failed, and the other scale is then
    // drawn). The same pixmap as pixmap(devicePixelRatio) of the picture
    // with both bitmaps, for the drawing of one.
    template <typename Draw>
    static QPixmap pixmapOfScales12(QSize points, qreal devicePixelRatio, Draw draw)
    {
        const int first = devicePixelRatio <= 1.0 + 1e-9 ? 1 : 2;
        QImage image = draw(first);
        if (image.isNull())
            image = draw(3 - first);
        return MultiResPicture(points, {image}).pixmap(devicePixelRatio);
    }

private:
    QSize m_size;
    QList<QImage> m_representations;
};
