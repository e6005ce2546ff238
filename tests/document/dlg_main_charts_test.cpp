// The document window's charts: the pie it installs on its chart canvas,
// the progress rings and the pictures of a bar chart, at the window's device
// pixel ratio (CTest runs these once more at twice the density, and under X).

#include "charts/chart_pixels.h"
#include "charts/double_donut.h"
#include "charts/linear_chart.h"
#include "charts/linear_chart_picture.h"
#include "charts/pie_chart.h"
#include "document/dlg_main.h"
#include "widgets/desktop_canvas.h"

#include <gtest/gtest.h>

namespace {

using chartpixels::opaque;
using chartpixels::pixelAt;

class WindowCharts : public ::testing::Test {
protected:
    void SetUp() override { window = new Dlg_Main; }
    void TearDown() override { delete window; }
    Dlg_Main *window = nullptr;
};

} // namespace

// The bitmaps the window installs suit its device pixel ratio (CTest runs
// these tests once more with QT_SCALE_FACTOR=2).
TEST_F(WindowCharts, ThePieFollowsTheCountersAndTheCanvasSize)
{
    DesktopCanvas *canvas = window->Canvas_Chart();
    ASSERT_NE(canvas, nullptr);
    const int s = canvas->devicePixelRatioF() > 1 ? 2 : 1;
    EXPECT_EQ(s, qEnvironmentVariable("QT_SCALE_FACTOR") == QLatin1String("2") ? 2 : 1);
    // Set up: an empty list, all pending.
    EXPECT_EQ(canvas->Backdrop().devicePixelRatio(), s);
    QImage shown = canvas->Backdrop().toImage();
    ASSERT_EQ(shown.size(), canvas->size() * s);
    const charts::PieGeometry g = charts::pieGeometry(canvas->width(), canvas->height(), s);
    EXPECT_EQ(shown.pixel(g.centre), opaque(charts::kPiePendingColor));
    EXPECT_EQ(pixelAt(shown, g.centre, 45, g.radius - 3), opaque(charts::kPiePendingColor));
    EXPECT_EQ(qAlpha(pixelAt(shown, g.centre, 45, g.radius + 3)), 0);

    window->Queue_ListCount = 4;
    window->RunControl.Good_Count = 4;
    window->Chart_Update();
    shown = canvas->Backdrop().toImage();
    EXPECT_EQ(shown.pixel(g.centre), opaque(charts::kPieValidColor));

    // Rows removed after they were counted: still a full valid pie.
    window->Queue_ListCount = 1;
    window->RunControl.Bad_Count = 0;
    window->Chart_Update();
    EXPECT_EQ(canvas->Backdrop().toImage().pixel(g.centre), opaque(charts::kPieValidColor));

    // Unchanged figures: the pie shown stays, it is not drawn again...
    const qint64 before = canvas->Backdrop().cacheKey();
    window->Chart_Update();
    EXPECT_EQ(canvas->Backdrop().cacheKey(), before);
    // ...unless another picture took its place meanwhile.
    const QImage pie = canvas->Backdrop().toImage();
    QPixmap other(canvas->size() * s);
    other.fill(Qt::magenta);
    canvas->setBackdrop(other);
    window->Chart_Update();
    EXPECT_NE(canvas->Backdrop().cacheKey(), other.cacheKey());
    EXPECT_EQ(canvas->Backdrop().toImage(), pie);
    // Other figures: drawn.
    window->RunControl.Bad_Count = 1;
    window->RunControl.Good_Count = 0;
    window->Chart_Update();
    EXPECT_EQ(canvas->Backdrop().toImage().pixel(g.centre), opaque(charts::kPieBadColor));

    canvas->resize(200, 150);
    window->Chart_Update();
    EXPECT_EQ(canvas->Backdrop().toImage().size(), QSize(200, 150) * s);
    EXPECT_EQ(canvas->Backdrop().deviceIndependentSize(), QSizeF(200, 150));
}

TEST_F(WindowCharts, TheProgressRingsForTheCanvasAndBothScales)
{
    DesktopCanvas *progress = window->CV_Progress();
    ASSERT_NE(progress, nullptr);
    const int s = window->devicePixelRatioF() > 1 ? 2 : 1;
    const QImage shown = progress->Backdrop().toImage();
    EXPECT_EQ(shown.size(), QSize(115, 115) * s);
    EXPECT_EQ(progress->Backdrop().deviceIndependentSize(), QSizeF(115, 115));
    const charts::RingGeometry g = charts::ringGeometry(115, 115, s);
    const double outerMid = (g.outerRadius + g.middleRadius) / 2.0;
    const double innerMid = (g.middleRadius + g.innerRadius) / 2.0;
    EXPECT_EQ(pixelAt(shown, g.centre, 90, outerMid), opaque(charts::kRingToDoColor));
    EXPECT_EQ(pixelAt(shown, g.centre, 90, innerMid), opaque(charts::kRingRestColor));

    const QPixmap full = window->DoubleDonut_Progress(100, 100, 0, 0, 100, 115, 115, QString(), true);
    EXPECT_EQ(full.toImage(),
              charts::doubleDonutPicture(100, 100, 0, 0, 100, 115, 115).pixmap(window->devicePixelRatioF()).toImage());
    EXPECT_EQ(pixelAt(full.toImage(), g.centre, 90, outerMid), opaque(charts::kRingDoneColor));
    EXPECT_EQ(pixelAt(full.toImage(), g.centre, 90, innerMid), opaque(charts::kRingGreen));
    // The text and the flag change nothing.
    EXPECT_EQ(full.toImage(), window->DoubleDonut_Progress(100, 100, 0, 0, 100, 115, 115,
                                                           QStringLiteral("###,###,###"), false).toImage());
    EXPECT_EQ(window->DoubleDonut_Progress(0, 0, 0, 0, 100, 115, 115, QString(), false, 2).size(), QSize(230, 230));
    EXPECT_EQ(window->Chart_Create(0, 0, 0, 100, 140, 150, 2).size(), QSize(280, 300));
}

TEST_F(WindowCharts, ABarChartAtBothScales)
{
    cLinearChart bar;
    bar.resize(120, 24);
    bar.Amounts = {1, 3};
    bar.Labels = {QStringLiteral("a"), QStringLiteral("b")};
    bar.Colors = {Qt::red, Qt::blue};
    bar.Records = {1, 2};
    const charts::LinearChartPictures pictures = window->Chart_CreateLinear(&bar, Qt::white, QStringLiteral("T"));
    EXPECT_EQ(pictures.one.size(), QSize(120, 24));
    EXPECT_EQ(pictures.two.size(), QSize(240, 48));
    EXPECT_EQ(pictures.picture.size(), QSize(120, 24));
    EXPECT_EQ(pictures.picture.representations().size(), 2);
    EXPECT_EQ(bar.Segments, QList<qint64>({0, 90, 120}));
    EXPECT_EQ(window->Chart_CreateLinear(&bar, Qt::white, QString(), 2).size(), QSize(240, 48));
}
