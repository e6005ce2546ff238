// The document window's charts: the result pie chart of the Results tab, the
// double-ring progress picture and the pictures of segmented bar charts. The
// drawing is the charts library's (src/charts); the window gives it its
// figures and its canvases' sizes and shows what it draws.

#include "charts/double_donut.h"
#include "charts/linear_chart.h"
#include "charts/linear_chart_picture.h"
#include "charts/pie_chart.h"
#include "widgets/desktop_canvas.h"
#include "document/dlg_main.h"

#include "app/core/failures.h"

#include <cstdlib>

void Dlg_Main::Chart_Update()
{
    // The pie of the page's figures: the list's rows, or the one typed
    // address on its page.
    const listdisplay::CounterInputs in = counterInputs(false);
    const charts::PieShares shares = charts::pieShares(in.single ? 1 : Queue_ListCount, in.good, in.bad, in.unable);
    DesktopCanvas *canvas = Canvas_Chart();
    if (!canvas)
        throw NilObjectException(QStringLiteral("The window has no chart canvas."));
    // Only the bitmap that suits the canvas's screen is drawn (a screen of
    // another ratio is another key, drawn anew). During a display batch only
    // the last pie asked for is drawn, when the batch ends.
    PictureKey key{shares.valid, shares.bad, shares.unable, shares.pending, double(canvas->width()),
                   double(canvas->height()), canvas->devicePixelRatioF()};
    showPicture(*canvas, m_deferredPie, std::move(key), [shares, canvas] {
        return charts::pieChartPixmap(shares, canvas->width(), canvas->height(), canvas->devicePixelRatioF());
    });
}

void Dlg_Main::Chart_UpdateLinear() { }

MultiResPicture Dlg_Main::Chart_Create(double valid, double bad, double unable, double pending, int width,
                                       int height)
{
    return charts::pieChartPicture(charts::PieShares{valid, bad, unable, pending}, width, height);
}

QImage Dlg_Main::Chart_Create(double valid, double bad, double unable, double pending, int width, int height,
                              int scale)
{
    return charts::renderPieChart(charts::PieShares{valid, bad, unable, pending}, width, height, scale);
}

QPixmap Dlg_Main::DoubleDonut_Progress(double progress, double share1, double share2, double share3, double total,
                                       int width, int height, const QString &numberFormat, bool flag)
{
    // Only the bitmap that suits the window's screen is drawn.
    const int w = std::abs(width);
    const int h = std::abs(height);
    return MultiResPicture::pixmapOfScales12(QSize(w, h), devicePixelRatioF(), [&](int scale) {
        return DoubleDonut_Progress(progress, share1, share2, share3, total, w, h, numberFormat, flag, scale);
    });
}

QImage Dlg_Main::DoubleDonut_Progress(double progress, double share1, double share2, double share3, double total,
                                      int width, int height, const QString &, bool, int scale)
{
    return charts::renderDoubleDonut(progress, share1, share2, share3, total, width, height, scale);
}

QImage Dlg_Main::Chart_CreateLinear(cLinearChart *chart, const QColor &background, const QString &title, int scale)
{
    if (!chart)
        throw NilObjectException(QStringLiteral("no bar chart"));
    return charts::drawLinearChart(*chart, background, title, scale);
}

charts::LinearChartPictures Dlg_Main::Chart_CreateLinear(cLinearChart *chart, const QColor &background,
                                                         const QString &title)
{
    if (!chart)
        throw NilObjectException(QStringLiteral("no bar chart"));
    return charts::drawLinearChart(*chart, background, title);
}
