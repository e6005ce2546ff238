#pragma once

// Printing a document window's address list: every row, in list order, the
// cells of the printed columns of the list's table (list_columns.h: its
// address, type, server outcome and result text) in four columns; on page 1
// a grey title band with "Address List" and the date; on every page the
// column titles over a rule and a footer with the document's name and the
// page number.
//
// Units: points (1/72 inch) from the paper's top-left corner. The printer
// set-up gives the printable area's left and top edges (the left and top
// margins), its width and height, and the paper's width.
//
// The drawing touches no widget: a print may run on a thread of its own.

#include <QList>
#include <QPageLayout>
#include <QString>
#include <QStringList>

#include <climits>
#include <functional>
#include <optional>

class QPainter;
class QPrinter;
class QueueEntry;

namespace listprint {

// Layout values, in points.
inline constexpr int kTitleBandHeight = 30;
inline constexpr int kLineHeight = 14;
inline constexpr int kBottomReserve = 30;
inline constexpr int kInset = 10;
inline constexpr int kRuleGap = 5;
// A range without an end: the list's end ends the job.
inline constexpr int kNoLastPage = INT_MAX;

// The printer set-up's values, whole points.
struct PageSetup {
    int left = 0;
    int top = 0;
    int width = 0;  // printable width
    int height = 0; // printable height
    int pageWidth = 0;
};
// The values of a page layout: the margins, the full page less its
// margins, the paper width; each truncated to whole points.
PageSetup pageSetupOf(const QPageLayout &layout);

// The left edges E1 to E4 of the four printed columns and the right edge E5
// of the last: left + width x the column's share in % (0, 40, 65, 85; whole
// numbers, fractions dropped), and the printable width itself.
QList<int> columnEdges(int left, int width);

// The footer of a page: the window title up to its first " | " (all of it
// without one), " - ", the word for "Page", a blank and the page number.
// The title is taken as it is: a "%" in it is just a character.
QString footerText(const QString &windowTitle, int page);

// Where the rows go. Rows are taken from 0 on; before each row, once the
// last baseline lies below height - 44 a new page begins, unless the page is
// the range's last one, which ends the job. Each page gets the column titles
// before its first row (page 1 below the title band).
struct PlacedRow {
    qint64 row = 0;
    double baseline = 0;
};
struct PagePlan {
    int number = 1;
    bool titleBand = false;
    std::optional<double> columnTitles; // baseline; the rule lies 5 below
    QList<PlacedRow> rows;
    double footerBaseline = 0;
};
QList<PagePlan> planPages(qint64 rowCount, const PageSetup &setup, int lastPage = kNoLastPage);

// The headings of the printed columns as the list shows them (headingOf
// gives the heading of a list column).
QStringList printedHeadings(const std::function<QString(int column)> &headingOf);
// The texts of the printed columns' cells of an entry.
QStringList rowCells(const QueueEntry &entry);

// What one print job prints.
struct PrintJob {
    QString windowTitle;
    QStringList headings;                           // of the printed list columns (2 to 5)
    qint64 rowCount = 0;
    std::function<QStringList(qint64 row)> cells;   // their cells in a row (rowCells)
    QString dateText;                               // the long date
};

// Draws the pages of the plan whose numbers lie in first..last onto the
// painter (set to points, origin at the paper's top-left corner); newPage
// starts each page after the first drawn, and drawing stops once it answers
// false; pageDone (when given) follows each page drawn, and drawing stops
// once it answers false. Returns the number of pages drawn.
int drawPages(QPainter &painter, const QList<PagePlan> &plan, const PrintJob &job, const PageSetup &setup,
              const QList<int> &columns, int first, int last, const std::function<bool()> &newPage,
              const std::function<bool(int drawn)> &pageDone = {});

// After each page printed: the pages printed so far and the pages the job
// prints in all; false cancels the job.
using PageDone = std::function<bool(int printed, int pages)>;

// How a print job ended.
struct PrintResult {
    int pages = 0;          // the pages printed
    bool cancelled = false; // pageDone answered false
    bool failed = false;    // the output could not be started or written
    QString failure;        // the system's reason, where it gives one
};

// Whether the printer's output is a PDF file rather than a printer.
bool printsToPdfFile(const QPrinter &printer);

// Prints the job on the printer (its page layout, output and range as set):
// the pages from the range's first to its last page. It may run on any
// thread, while nothing else uses the printer or the job; pageDone is called
// on that thread. Nothing is started
// when no page lies in the range. pageDone, when given, follows every page;
// once it answers false no further page is drawn and the job is thrown away:
// the printer's job is aborted, and a PDF file, written beside its place
// under a temporary name, replaces the file of that name only once complete,
// so that a cancelled or failed job leaves no part of itself and the earlier
// file as it was.
PrintResult print(QPrinter &printer, const PrintJob &job, const QList<int> &columns, const PageDone &pageDone = {});

// The dialogs of printing, replaceable (tests); each returns whether the
// user confirmed. Empty functions give the system's dialogs.
struct Dialogs {
    std::function<bool(QPrinter &printer)> pageSetup;
    // maxPage: the number of pages the whole list takes.
    std::function<bool(QPrinter &printer, int maxPage)> print;
};
void setDialogs(Dialogs dialogs);
bool showPageSetupDialog(QPrinter &printer);
bool showPrintDialog(QPrinter &printer, int maxPage);

} // namespace listprint
