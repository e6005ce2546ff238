// The cost of the document window's pictures, which a run redraws at every
// refresh of its figures: the result pie (140 x 150 points) and the progress
// rings (115 x 115 points), each drawn at one scale, offscreen; and for
// comparison the same pie handed over as PNG data and read back.

#include "charts/double_donut.h"
#include "charts/pie_chart.h"
#include "platform/gui/chart_kit.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <cstdlib>

namespace {

template <class F>
double msPerCall(F &&draw)
{
    const int rounds = 400;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < rounds; ++i)
        draw(i);
    return double(timer.nsecsElapsed()) / 1e6 / rounds;
}

} // namespace

int main(int argc, char **argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    for (int scale : {1, 2}) {
        const double pie = msPerCall(
            [scale](int i) { charts::renderPieChart(charts::pieShares(1000, i, i / 2, i / 3), 140, 150, scale); });
        const double rings =
            msPerCall([scale](int i) { charts::renderDoubleDonut(i / 5.0, 50, 30, 20, 100, 115, 115, scale); });
        const double png = msPerCall([scale](int i) {
            chartkit::pngToImage(chartkit::PieChart(140 * scale, 150 * scale, chartkit::kTransparent).makeChart(0));
        });
        std::printf("scale %d: result pie %5.2f ms, progress rings %5.2f ms, a refresh %5.2f ms; "
                    "a blank pie through PNG %5.2f ms\n",
                    scale, pie, rings, pie + rings, png);
    }
    return 0;
}
