/*
 * Turns a print job into a page plan and then into painted pages. planPages fixes each row's page
 * and baseline from the row count and the page set-up, and drawPages walks that plan, drawing only
 * the pages in the requested range. print() ties these together for a PDF written through a save
 * file or for the printer itself, scaling the painter so that all drawing is in points.
 */
#include "print/list_print.h"
#include "app/gui/printer_settings.h"
#include "model/list_columns.h"

#include "texts/catalogue.h"
#include "texts/gui/reDevuvod_gui.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QSaveFile>

#include <algorithm>

namespace listprint {
namespace {

constexpr QRgb kBandColor = 0x646464;

QFont font(int size, bool bold)
{
    // Sizes in points; the painter draws in points, so the font is sized in
    // the painter's own units.
    QFont font(QStringLiteral("Helvetica"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(size);
    font.setBold(bold);
    return font;
}

Dialogs &dialogs()
{
    static Dialogs current;
    return current;
}

// The footer is centred on the full paper width rather than the printable width, at the baseline
// the plan gives every page.
void drawFooter(QPainter &painter, const PagePlan &page, const PrintJob &job, const PageSetup &setup)
{
    painter.setFont(font(9, false));
    const QString text = footerText(job.windowTitle, page.number);
    const double width = QFontMetricsF(painter.font(), painter.device()).horizontalAdvance(text);
    painter.drawText(QPointF(setup.pageWidth / 2.0 - width / 2.0, page.footerBaseline), text);
}

// Each text's baseline centres its ascent in the band: an ascent of 16 gives top + 30 - (30 -
// 16)/2 = top + 23. The pen goes back to black so that later text is not drawn in white.
void drawTitleBand(QPainter &painter, const PrintJob &job, const PageSetup &setup)
{
    painter.fillRect(QRectF(setup.left, setup.top, setup.width, kTitleBandHeight), QColor::fromRgb(kBandColor));
    painter.setPen(Qt::white);
    painter.setFont(font(18, true));
    double ascent = QFontMetricsF(painter.font(), painter.device()).ascent();
    painter.drawText(QPointF(setup.left + kInset, setup.top + kTitleBandHeight - (kTitleBandHeight - ascent) / 2.0),
                     Multilingua::kAddressList());
    painter.setFont(font(14, false));
    const QFontMetricsF metrics(painter.font(), painter.device());
    ascent = metrics.ascent();
    painter.drawText(QPointF(setup.width - metrics.horizontalAdvance(job.dateText) - kInset,
                             setup.top + kTitleBandHeight - (kTitleBandHeight - ascent) / 2.0),
                     job.dateText);
    painter.setPen(Qt::black);
}

void drawPage(QPainter &painter, const PagePlan &page, const PrintJob &job, const PageSetup &setup,
              const QList<int> &columns)
{
    painter.setPen(Qt::black);
    if (page.titleBand)
        drawTitleBand(painter, job, setup);
    if (page.columnTitles) {
        const double y = *page.columnTitles;
        painter.setFont(font(9, false));
        // The last edge is the right edge of the last column, so at most columns.size() - 1
        // headings are drawn and any further heading is dropped.
        for (int c = 0; c + 1 < columns.size() && c < job.headings.size(); ++c)
            painter.drawText(QPointF(columns.at(c), y), job.headings.at(c));
        painter.drawLine(QPointF(setup.left, y + kRuleGap), QPointF(setup.width, y + kRuleGap));
    }
    painter.setFont(font(9, false));
    const QFontMetricsF metrics(painter.font(), painter.device());
    for (const PlacedRow &placed : page.rows) {
        const QStringList cells = job.cells(placed.row);
        for (int c = 0; c + 1 < columns.size() && c < cells.size(); ++c) {
            // Each cell is given the width between its column's edge and the next edge; a text
            // that comes back empty is not drawn.
            const QString text =
                reDevuvod::Graph_PrintCropText(metrics, cells.at(c), columns.at(c + 1) - columns.at(c));
            if (!text.isEmpty())
                painter.drawText(QPointF(columns.at(c), placed.baseline), text);
        }
    }
    drawFooter(painter, page, job, setup);
}

} // namespace

// Example: a paper 612 points wide with side margins of 36 gives left 36 and width 612 - 36 - 36 =
// 540; the int conversion cuts fractions rather than rounding them.
PageSetup pageSetupOf(const QPageLayout &layout)
{
    const QRectF full = layout.fullRectPoints();
    const QMarginsF margins = layout.margins(QPageLayout::Point);
    PageSetup setup;
    setup.left = int(margins.left());
    setup.top = int(margins.top());
    setup.width = int(full.width() - margins.left() - margins.right());
    setup.height = int(full.height() - margins.top() - margins.bottom());
    setup.pageWidth = int(full.width());
    return setup;
}

// Integer arithmetic drops fractions: with left 36 and width 540, a 65% share gives 36 + 35100/100
// = 387.
QList<int> columnEdges(int left, int width)
{
    QList<int> edges;
    for (const int column : listcolumns::columnsWith(listcolumns::kPrint))
        edges << left + width * listcolumns::kColumns[column].printLeft / 100;
    edges << width;
    return edges;
}

QStringList printedHeadings(const std::function<QString(int column)> &headingOf)
{
    QStringList headings;
    for (const int column : listcolumns::columnsWith(listcolumns::kPrint))
        headings << headingOf(column);
    return headings;
}

QStringList rowCells(const QueueEntry &entry)
{
    return listcolumns::textsOf(entry, listcolumns::kPrint);
}

// "[*]" is removed before the cut, so the title "Sheet[*] | Busy" on page 3 gives "Sheet - ", then
// the page word, a blank and 3.
QString footerText(const QString &windowTitle, int page)
{
    QString title = windowTitle;
    title.remove(QStringLiteral("[*]"));
    const qsizetype bar = title.indexOf(QStringLiteral(" | "));
    if (bar >= 0)
        title.truncate(bar);
    return title + QStringLiteral(" - ") + GenericStrings::kPage() + u' ' + QString::number(page);
}

// Walks the rows once, with y holding the last baseline. Every page gets the footer baseline
// height - 7. Page 1 exists even with rowCount 0, when the loop never runs and page 1 holds only
// its title band.
QList<PagePlan> planPages(qint64 rowCount, const PageSetup &setup, int lastPage)
{
    const double footer = setup.height - kLineHeight / 2.0;
    QList<PagePlan> pages;
    pages.append(PagePlan{1, true, std::nullopt, {}, footer});
    double y = 0;
    int page = 1;
    int titledPage = 0;
    for (qint64 row = 0; row <= rowCount - 1; ++row) {
        // The test runs before a row is placed: with height 700, a new page starts once y is above
        // 700 - 30 - 14 = 656. On lastPage the remaining rows are left out of the plan.
        if (y > setup.height - kBottomReserve - kLineHeight) {
            if (page >= lastPage)
                break;
            page += 1;
            pages.append(PagePlan{page, false, std::nullopt, {}, footer});
        }
        // The first row of each page resets y: on page 1 with top 36, the titles sit at 36 + 30 +
        // 14 = 80, and the rule gap and one line put row 0 at 99.
        if (titledPage < page) {
            y = row == 0 ? setup.top + kTitleBandHeight + kLineHeight : setup.top + kLineHeight;
            pages.last().columnTitles = y;
            y += kRuleGap;
            titledPage = page;
        }
        y += kLineHeight;
        pages.last().rows.append(PlacedRow{row, y});
    }
    return pages;
}

// Pages outside first..last are skipped without drawing. newPage runs only between drawn pages, so
// the first drawn page uses the page the device began with.
int drawPages(QPainter &painter, const QList<PagePlan> &plan, const PrintJob &job, const PageSetup &setup,
              const QList<int> &columns, int first, int last, const std::function<bool()> &newPage,
              const std::function<bool(int drawn)> &pageDone)
{
    int drawn = 0;
    for (const PagePlan &page : plan) {
        if (page.number < first || page.number > last)
            continue;
        if (drawn > 0 && !newPage())
            break;
        drawPage(painter, page, job, setup, columns);
        drawn += 1;
        if (pageDone && !pageDone(drawn))
            break;
    }
    return drawn;
}

bool printsToPdfFile(const QPrinter &printer)
{
    return printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty();
}

PrintResult print(QPrinter &printer, const PrintJob &job, const QList<int> &columns, const PageDone &pageDone)
{
    PrintResult result;
    // A range counts only when the printer asks for a page range with an end above 0. A from-page
    // below 1 is raised to 1. Without a range, printing runs to the list's end.
    const bool range = printer.printRange() == QPrinter::PageRange && printer.toPage() > 0;
    const int first = range ? std::max(printer.fromPage(), 1) : 1;
    const int last = range ? printer.toPage() : kNoLastPage;
    const PageSetup setup = pageSetupOf(printer.pageLayout());
    // The plan stops at the last page, so the count below covers the range only: pages 1 to 3 with
    // first 2 give 2 pages.
    const QList<PagePlan> plan = planPages(job.rowCount, setup, last);
    if (plan.isEmpty() || plan.last().number < first)
        return result;
    int pages = 0;
    for (const PagePlan &page : plan)
        pages += page.number >= first && page.number <= last ? 1 : 0;

    // Draws the pages on the device, in points from the paper's top-left
    // corner: origin is the top-left corner of the device's drawing area on
    // the paper, in its pixels.
    const auto drawOn = [&](QPainter &painter, int resolution, QPointF origin, const std::function<bool()> &newPage) {
        // Moves the origin from the drawing area's corner back to the paper's corner, then scales
        // points to pixels: at 300 dpi one point is 300/72, about 4.17 pixels.
        const QRectF paper = printer.pageLayout().fullRectPixels(resolution);
        painter.translate(paper.left() - origin.x(), paper.top() - origin.y());
        painter.scale(resolution / 72.0, resolution / 72.0);
        result.pages = drawPages(painter, plan, job, setup, columns, first, last, newPage, [&](int printed) {
            result.cancelled = pageDone && !pageDone(printed, pages);
            return !result.cancelled;
        });
    };
    const auto fail = [&result](const QString &reason) {
        result.failed = true;
        result.failure = reason;
        return result;
    };

    if (printsToPdfFile(printer)) {
        QSaveFile file(printer.outputFileName());
        if (!file.open(QIODevice::WriteOnly))
            return fail(file.errorString());
        {
            QPdfWriter pdf(&file);
            pdf.setResolution(printer.resolution());
            pdf.setTitle(printer.docName());
            pdf.setCreator(printer.creator());
            QPageLayout layout = printer.pageLayout();
            // Full-page mode makes the writer's drawing area the whole paper, which is why drawOn
            // gets a zero origin here.
            layout.setMode(QPageLayout::FullPageMode);
            pdf.setPageLayout(layout);
            QPainter painter;
            if (!painter.begin(&pdf))
                return fail(file.errorString());
            drawOn(painter, pdf.resolution(), QPointF(), [&pdf] { return pdf.newPage(); });
            painter.end();
        }
        if (result.cancelled) {
            file.cancelWriting();
            return result;
        }
        // Flushed first: commit() misses a failure of its last flush.
        if (!file.flush() || !file.commit())
            return fail(file.errorString());
        return result;
    }

    printer.setFullPage(true);
    QPainter painter;
    if (!painter.begin(&printer))
        return fail(QString());
    drawOn(painter, printer.resolution(), printer.pageRect(QPrinter::DevicePixel).toRect().topLeft(),
           [&printer] { return printer.newPage(); });
    if (result.cancelled)
        printer.abort();
    if (painter.isActive())
        painter.end();
    return result;
}

void setDialogs(Dialogs replacement)
{
    dialogs() = std::move(replacement);
}

bool showPageSetupDialog(QPrinter &printer)
{
    if (dialogs().pageSetup)
        return dialogs().pageSetup(printer);
    QPageSetupDialog dialog(&printer, nullptr);
    return printersettings::execPageDialog(dialog, printer) == QDialog::Accepted;
}

bool showPrintDialog(QPrinter &printer, int maxPage)
{
    if (dialogs().print)
        return dialogs().print(printer, maxPage);
    QPrintDialog dialog(&printer, nullptr);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    // The maximum is at least 1, so a list with no pages still gives the dialog the range 1 to 1.
    dialog.setMinMax(1, std::max(maxPage, 1));
    return printersettings::execPageDialog(dialog, printer) == QDialog::Accepted;
}

} // namespace listprint
