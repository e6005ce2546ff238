#include "texts/gui/reDevuvod_gui.h"

#include <QApplication>
#include <QFont>
#include <QFontMetricsF>
#include <QPainter>

#include <vector>

namespace reDevuvod {
namespace {

constexpr int kRightMargin = 5;
const QChar kEllipsis(0x2026);

// Where each character of the text starts, in UTF-16 units, and its end:
// entry k is the length of the first k characters. A surrogate pair is one
// character.
std::vector<qsizetype> characterBoundaries(const QString &text)
{
    std::vector<qsizetype> bounds{0};
    qsizetype i = 0;
    while (i < text.size()) {
        const bool pair = text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
        i += pair ? 2 : 1;
        bounds.push_back(i);
    }
    return bounds;
}

} // namespace

int Graph_GetTextSizeinPixels(const QString &text, const QString &fontName, int fontSize, bool bold)
{
    QFont font = QApplication::font();
    if (!fontName.isEmpty())
        font.setFamily(fontName);
    if (fontSize > 0)
        font.setPointSize(fontSize);
    font.setBold(bold);
    return static_cast<int>(QFontMetricsF(font).horizontalAdvance(text));
}

// Prefix widths need not grow with every character (kerning, contextual
// shaping), so the beginnings are measured one by one from the longest down:
// the first one that fits is the longest one that fits. This costs time
// growing with the square of the text's length when much must be cut.
QString Graph_PrintCropText(const QFontMetricsF &metrics, const QString &text, int width)
{
    const qreal room = qreal(width) - kRightMargin;
    if (room <= 0)
        return QString(); // not even the empty beginning is narrower
    const std::vector<qsizetype> bounds = characterBoundaries(text);
    const qsizetype count = qsizetype(bounds.size()) - 1;
    for (qsizetype k = count; k >= 0; --k) {
        const QString prefix = text.left(bounds[k]);
        if (room > metrics.horizontalAdvance(prefix)) {
            if (k == count)
                return text;
            if (k == 0)
                return QString(kEllipsis);
            return text.left(bounds[k - 1]) + kEllipsis;
        }
    }
    return QString();
}

QString Graph_PrintCropText(QPainter &graphics, const QString &text, int width)
{
    return Graph_PrintCropText(QFontMetricsF(graphics.font(), graphics.device()), text, width);
}

} // namespace reDevuvod
