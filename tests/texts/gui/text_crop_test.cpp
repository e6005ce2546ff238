// Measuring and cropping with a real font.
#include "texts/gui/reDevuvod_gui.h"

#include <QApplication>
#include <QFont>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <cmath>

namespace {

// SetUp fails every fixture test when the system matches another family for this name.
const QString kFamily = QStringLiteral("DejaVu Sans");
// U+2026, the one-character ellipsis added to cropped text.
const QChar kEllipsis(0x2026);

// Pixel size rather than point size, so the widths do not depend on the screen's resolution.
QFont dejaVu(int pixelSize = 12)
{
    QFont font(kFamily);
    font.setPixelSize(pixelSize);
    return font;
}

class TextCropTest : public ::testing::Test
{
protected:
    // QFontInfo reports the family actually matched, so a fallback font fails here instead of
    // giving odd widths later.
    void SetUp() override { ASSERT_EQ(QFontInfo(dejaVu()).family(), kFamily) << "fonts-dejavu-core is missing"; }
    QFontMetricsF metrics{dejaVu()};
};

TEST_F(TextCropTest, WholeTextThatFitsComesBackUnchanged)
{
    const QString text = QStringLiteral("jo@example.org");
    // Text is kept whole only when its width is less than width minus 5. With ceil plus 6, an
    // advance of 80.3 gives width 87 and room 82, which is enough.
    const int width = int(std::ceil(metrics.horizontalAdvance(text))) + 6;
    EXPECT_EQ(reDevuvod::Graph_PrintCropText(metrics, text, width), text);
}

TEST_F(TextCropTest, LongestFittingBeginningLosesItsLastCharacterToTheEllipsis)
{
    const QString text = QStringLiteral("abcdefghij");
    // "abcd" fits, "abcde" does not.
    const int width = int(std::floor(metrics.horizontalAdvance(QStringLiteral("abcd")))) + 6;
    // floor plus 6 leaves room of floor plus 1, which is more than the width of "abcd". The assert
    // checks that "abcde" does not fit, so the crop is "abc" followed by the ellipsis, which takes
    // the last kept character's place.
    ASSERT_GE(metrics.horizontalAdvance(QStringLiteral("abcde")), width - 5);
    EXPECT_EQ(reDevuvod::Graph_PrintCropText(metrics, text, width), QStringLiteral("abc") + kEllipsis);
}

TEST_F(TextCropTest, WidthEqualToTheRoomIsCut)
{
    // Find a text whose width is a whole number of pixels.
    QString text;
    // QFontMetricsF has no default constructor, so this starts from the 12-pixel metrics and is
    // replaced when a match is found.
    QFontMetricsF exact(dejaVu());
    for (int size = 8; size <= 40 && text.isEmpty(); ++size) {
        const QFontMetricsF candidateMetrics(dejaVu(size));
        for (const QString &candidate : {QStringLiteral("m"), QStringLiteral("mm"), QStringLiteral("0"),
                                        QStringLiteral("00"), QStringLiteral("n"), QStringLiteral("x@y")}) {
            const qreal w = candidateMetrics.horizontalAdvance(candidate);
            // Only a whole-number advance can equal the room exactly; fractional widths never do.
            if (w > 0 && w == std::floor(w)) {
                text = candidate;
                exact = candidateMetrics;
                // The break leaves only the inner loop; the outer loop then stops because text is
                // no longer empty.
                break;
            }
        }
    }
    ASSERT_FALSE(text.isEmpty()) << "no text of whole-pixel width found";
    const int w = int(exact.horizontalAdvance(text));
    // At w + 5 the room equals the width and the text is cut; one more pixel keeps it whole, so
    // the comparison is strict.
    EXPECT_NE(reDevuvod::Graph_PrintCropText(exact, text, w + 5), text);
    EXPECT_EQ(reDevuvod::Graph_PrintCropText(exact, text, w + 6), text);
}

TEST_F(TextCropTest, WidthOfFiveOrLessGivesTheEmptyText)
{
    // Every width up to 5 leaves no room, negative ones included, for text and for empty text
    // alike.
    for (int width : {-10, 0, 1, 5}) {
        EXPECT_EQ(reDevuvod::Graph_PrintCropText(metrics, QStringLiteral("abc"), width), QString()) << width;
        EXPECT_EQ(reDevuvod::Graph_PrintCropText(metrics, QString(), width), QString()) << width;
    }
}

TEST_F(TextCropTest, EmptyTextStaysEmpty)
{
    // Width 6 is the first with any room, and empty text still comes back empty, with no ellipsis
    // added.
    EXPECT_EQ(reDevuvod::Graph_PrintCropText(metrics, QString(), 6), QString());
    EXPECT_EQ(reDevuvod::Graph_PrintCropText(metrics, QString(), 500), QString());
}

TEST_F(TextCropTest, OnlyTheEmptyBeginningFittingGivesTheEllipsisAlone)
{
    ASSERT_GE(metrics.horizontalAdvance(QStringLiteral("W")), 1.0);
    // Width 6 leaves 1 pixel of room, and "W" is at least that wide, so no character fits and only
    // the ellipsis comes back.
    EXPECT_EQ(reDevuvod::Graph_PrintCropText(metrics, QStringLiteral("Wide"), 6), QString(kEllipsis));
}

TEST_F(TextCropTest, SurrogatePairsAreNeverSplit)
{
    // U+1F600 lies outside the Basic Multilingual Plane, so each face takes a high and a low
    // surrogate in the QString.
    const QString face = QString::fromUcs4(U"\U0001F600");
    const QString text = QStringLiteral("a") + face + QStringLiteral("b") + face + face + QStringLiteral("c");
    const int full = int(std::ceil(metrics.horizontalAdvance(text))) + 6;
    // At every width from 0 to full, the kept part must be a beginning of the text and must never
    // end on a lone high surrogate.
    for (int width = 0; width <= full; ++width) {
        const QString result = reDevuvod::Graph_PrintCropText(metrics, text, width);
        QString kept = result;
        if (kept.endsWith(kEllipsis))
            kept.chop(1);
        ASSERT_TRUE(text.startsWith(kept)) << width;
        ASSERT_TRUE(kept.isEmpty() || !kept.back().isHighSurrogate()) << width;
    }
    // Cut right after a pair: the pair stays whole, then the ellipsis.
    const QString upToPair = QStringLiteral("a") + face + QStringLiteral("b");
    // As in the earlier crop test, "a", a face and "b" fit, and the next face does not. The pair
    // is kept and "b" gives way to the ellipsis.
    const int width = int(std::floor(metrics.horizontalAdvance(upToPair))) + 6;
    ASSERT_GE(metrics.horizontalAdvance(upToPair + face), width - 5);
    EXPECT_EQ(reDevuvod::Graph_PrintCropText(metrics, text, width), QStringLiteral("a") + face + kEllipsis);
}

TEST_F(TextCropTest, PainterUsesItsFontOnItsDevice)
{
    QImage image(200, 20, QImage::Format_ARGB32);
    QPainter painter(&image);
    painter.setFont(dejaVu(20));
    // These metrics measure the same font on the image, so the painter overload must crop as if it
    // measured with its own font on its own device.
    const QFontMetricsF onImage(dejaVu(20), &image);
    const QString text = QStringLiteral("someone@example.org");
    for (int width : {30, 60, 120, 400})
        EXPECT_EQ(reDevuvod::Graph_PrintCropText(painter, text, width),
                  reDevuvod::Graph_PrintCropText(onImage, text, width))
            << width;
}

TEST(TextSize, EmptyTextMeasuresZero)
{
    EXPECT_EQ(reDevuvod::Graph_GetTextSizeinPixels(QString(), kFamily, 13, false), 0);
    // Empty text measures 0 whether regular or bold.
    EXPECT_EQ(reDevuvod::Graph_GetTextSizeinPixels(QString(), kFamily, 13, true), 0);
}

TEST(TextSize, WidthIsTruncatedTowardZero)
{
    QFont font(kFamily);
    // The size argument is compared with a point-size font here, so the function is expected to
    // treat it as points.
    font.setPointSize(13);
    const qreal exact = QFontMetricsF(font).horizontalAdvance(QStringLiteral("Mail Server Response"));
    const int measured = reDevuvod::Graph_GetTextSizeinPixels(QStringLiteral("Mail Server Response"), kFamily, 13, false);
    EXPECT_LE(measured, exact);
    // Together the two checks give measured <= exact < measured + 1, so the fraction is dropped.
    // For example, 123.7 gives 123.
    EXPECT_GT(measured + 1, exact);
}

TEST(TextSize, SizeAndWeightCount)
{
    const QString text = QStringLiteral("Mail Server Response");
    const int regular = reDevuvod::Graph_GetTextSizeinPixels(text, kFamily, 13, false);
    EXPECT_GT(reDevuvod::Graph_GetTextSizeinPixels(text, kFamily, 13, true), regular);
    const int doubled = reDevuvod::Graph_GetTextSizeinPixels(text, kFamily, 26, false);
    // Doubling the point size must give between 1.8 and 2.2 times the width.
    EXPECT_GT(doubled, 1.8 * regular); // hinting keeps it from being exactly twice
    EXPECT_LT(doubled, 2.2 * regular);
}

TEST(TextSize, SizeZeroIsTheApplicationFontSize)
{
    const QString text = QStringLiteral("Delimiter:");
    const int appSize = QApplication::font().pointSize();
    // QFont::pointSize returns -1 when the application font was set in pixels, which would make
    // the comparison meaningless.
    ASSERT_GT(appSize, 0);
    EXPECT_EQ(reDevuvod::Graph_GetTextSizeinPixels(text, kFamily, 0, false),
              reDevuvod::Graph_GetTextSizeinPixels(text, kFamily, appSize, false));
}

} // namespace
