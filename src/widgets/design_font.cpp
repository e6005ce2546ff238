/*
 * Turns the design's face, size and bold values into QFonts built on the application font, and
 * finds a monospaced font by measuring advances. fixedFontFrom() keeps its candidate when that is
 * monospaced; otherwise it tries a fixed list of installed families in order.
 */
#include "widgets/design_font.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QStringList>

#include <cmath>

namespace designfont {

namespace {

// One point, taken off the interface font for the small system face.
constexpr qreal kSmallSystemStep = 1.0;

} // namespace

QFont font(const QString &face, int size, bool bold)
{
    QFont result = QApplication::font();
    const bool small = face.compare(QLatin1String(kSmallSystem), Qt::CaseInsensitive) == 0;
    // An empty face also means the interface font; face names are compared without regard to
    // letter case.
    const bool system = small || face.isEmpty() || face.compare(QLatin1String(kSystem), Qt::CaseInsensitive) == 0;
    if (!system)
        result.setFamily(face);
    // A positive size is in pixels, matching the design's pixel units.
    if (size > 0)
        result.setPixelSize(size);
    else if (small && result.pointSizeF() > kSmallSystemStep + 4)
        result.setPointSizeF(result.pointSizeF() - kSmallSystemStep);
    result.setBold(bold);
    return result;
}

bool isMonospaced(const QFont &font)
{
    const QFontMetricsF metrics(font);
    // The tolerance absorbs fractional rounding in advances; the narrow "i" and wide "W" differ
    // widely in proportional faces.
    return std::abs(metrics.horizontalAdvance(u'i') - metrics.horizontalAdvance(u'W')) < 0.01;
}

QFont fixedFontFrom(const QFont &candidate, int size)
{
    QFont result = candidate;
    result.setStyleHint(QFont::TypeWriter);
    if (size > 0)
        result.setPixelSize(size);
    if (isMonospaced(result))
        return result;
    // Faces that are monospaced wherever they are installed.
    static const char *const kFaces[] = {"DejaVu Sans Mono", "Noto Sans Mono", "Liberation Mono", "Noto Mono",
                                         "Ubuntu Mono",      "Nimbus Mono PS", "FreeMono",        "Courier New"};
    for (const char *face : kFaces) {
        const QString family = QString::fromLatin1(face);
        // Families that are not installed are skipped, because Qt would substitute some other face
        // for them.
        if (!QFontDatabase::hasFamily(family))
            continue;
        QFont listed = result;
        listed.setFamilies({family});
        if (isMonospaced(listed))
            return listed;
    }
    // When no listed face is installed and monospaced, the candidate is returned even though it is
    // not monospaced.
    return result;
}

QFont fixedFont(int size)
{
    return fixedFontFrom(QFontDatabase::systemFont(QFontDatabase::FixedFont), size);
}

} // namespace designfont
