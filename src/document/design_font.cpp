/*
 * Builds fonts from a design face name and size, starting from the application font or the fixed
 * system font, so properties left unset follow the platform.
 */
#include "document/design_font.h"

#include <QApplication>
#include <QFontDatabase>

namespace designfont {

namespace {

constexpr qreal kSmallSystemStep = 1.0;

} // namespace

QFont font(const QString &face, int size, bool bold)
{
    QFont result = QApplication::font();
    const bool small = face.compare(QLatin1String(kSmallSystem), Qt::CaseInsensitive) == 0;
    const bool system = small || face.isEmpty() || face.compare(QLatin1String(kSystem), Qt::CaseInsensitive) == 0;
    if (!system)
        result.setFamily(face);
    // A positive size is taken as pixels; otherwise the small system face shrinks one point only
    // above 5 points, so 13 becomes 12 while 5 stays 5.
    if (size > 0)
        result.setPixelSize(size);
    else if (small && result.pointSizeF() > kSmallSystemStep + 4)
        result.setPointSizeF(result.pointSizeF() - kSmallSystemStep);
    result.setBold(bold);
    return result;
}

QFont fixedFont(int size)
{
    QFont result = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    if (size > 0)
        result.setPixelSize(size);
    return result;
}

} // namespace designfont
