// The document window's own look: the controls' opening set-up, the pictures
// of the small canvases, the summary list, the row numbers and colours of the
// address list, the split bar, the instructions and the input page.

#include "document/dlg_main.h"

#include "app/gui/named_pictures.h"
#include "widgets/design_font.h"
#include "widgets/desktop_canvas.h"
#include "widgets/graffiti_html_label.h"
#include "widgets/list_box.h"
#include "model/list_columns.h"
#include "document/toolbar_main.h"
#include "widgets/window_splitter.h"
#include "texts/catalogue.h"
#include "texts/gui/email_field.h"
#include "texts/gui/reDevuvod_gui.h"
#include "lookup/lookup_handler.h"
#include "smtp/verifier_handler.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>

namespace {

// Colours are 0xRRGGBB values with no alpha byte; QColor::fromRgb ignores the alpha part, so every
// fill and pen built from them is opaque.
constexpr QRgb kSelectedRow = 0x2E8AF7;
constexpr QRgb kEvenRow = 0xF5F5F5;
constexpr QRgb kOddRow = 0xFFFFFF;
constexpr QRgb kRowNumber = 0x3D80DF;
constexpr QRgb kRed = 0xF64641;
constexpr QRgb kGreen = 0x21C817;
constexpr QRgb kOrange = 0xFF9A00;
constexpr QRgb kGrey = 0xC8C8C8;

void fillCanvas(QPainter &g, QRgb color)
{
    // The painter's window is its whole logical area, so the swatch covers the entire canvas
    // whatever its size.
    g.fillRect(g.window(), QColor::fromRgb(color));
}

// The colour of a Server or Result cell's text in an unselected row.
QRgb outcomeColor(const QString &text)
{
    // A whole-text match that ignores case, so a longer message that merely contains one of these
    // words does not count here.
    const auto equalsAny = [&](std::initializer_list<QString> words) {
        for (const QString &word : words) {
            if (text.compare(word, Qt::CaseInsensitive) == 0)
                return true;
        }
        return false;
    };
    // The exact-word checks run before the substring check below, so a word like a plain status is
    // coloured by its own group first; only text matching none of them reaches the error search.
    if (equalsAny({Multilingua::kBad(), Multilingua::kLooksBad(), Multilingua::kNotFound(), Multilingua::kUnknown()}))
        return kRed;
    if (equalsAny({Multilingua::kGood(), Multilingua::kLooksGood()}))
        return kGreen;
    if (equalsAny({Multilingua::kUnableToTest()}))
        return kOrange;
    // These match anywhere in the text, so for example "Connection timed out" turns red; any text
    // matching nothing keeps the black default.
    for (const QString &word : {GenericStrings::kError(), GenericStrings::kTimeOut(), QStringLiteral("Timed out")}) {
        if (text.contains(word, Qt::CaseInsensitive))
            return kRed;
    }
    return 0x000000;
}

// The row number text fitted to the width: the whole number, or "…" and its
// last digits.
QString fittedNumber(const QFontMetrics &metrics, const QString &number, int width)
{
    // Tries ever shorter prefixes from the full length down and stops at the first whose width is
    // under width - 5. If the whole number fits it is returned unchanged; otherwise an ellipsis
    // plus the last n - 1 characters is shown. For example, "12,345" where only four characters
    // fit gives n = 4 and "…345". At n = 0 the result is a lone ellipsis.
    for (qsizetype n = number.size(); n >= 0; --n) {
        if (metrics.horizontalAdvance(number.left(n)) < width - 5)
            return n == number.size() ? number : QString(QChar(0x2026)) + number.right(n - 1 < 0 ? 0 : n - 1);
    }
    // Reached only when even the empty prefix is not narrower than width - 5, that is when width
    // is 5 or less.
    return QString();
}

} // namespace

// ---- Tab panel -------------------------------------------------------------------------

void Dlg_Main::TabPanel1_PanelChanged()
{
    // The panel can be absent, so nothing is refreshed then.
    QTabWidget *tabs = TabPanel1();
    if (!tabs)
        return;
    // Tab 0 redraws the chart and tab 1 refreshes the result details; any other tab needs no
    // refresh here.
    if (tabs->currentIndex() == 0)
        Chart_Update();
    else if (tabs->currentIndex() == 1)
        Entry_ShowResultDetails();
}

void Dlg_Main::ED_Log_Opening()
{
    QPlainTextEdit *log = ED_Log();
    // The log is shown as white text on black in a fixed-width font at the control's current pixel
    // size.
    QPalette palette = log->palette();
    palette.setColor(QPalette::Base, Qt::black);
    palette.setColor(QPalette::Text, Qt::white);
    log->setPalette(palette);
    log->setFont(designfont::fixedFont(log->font().pixelSize()));
}

void Dlg_Main::ED_ServerResponse_Opening()
{
    QPlainTextEdit *response = ED_ServerResponse();
    QPalette palette = response->palette();
    palette.setColor(QPalette::Base, QColor::fromRgb(0xF5F5F5));
    response->setPalette(palette);
    response->setFont(designfont::fixedFont(response->font().pixelSize()));
}

void Dlg_Main::RB_MailServerResponse_Opening()
{
    QRadioButton *mail = RB_MailServerResponse();
    // Keeps the anchored left edge and sets the width to the measured caption plus 22 pixels.
    const QRect rect = anchors()->rectOf(mail);
    const int caption = reDevuvod::Graph_GetTextSizeinPixels(mail->text(), mail->font().family(),
                                                             mail->font().pointSize(), mail->font().bold());
    placeWidth(mail, rect.left(), caption + 22);
}

void Dlg_Main::RB_DNSServerResponse_Opening()
{
    QRadioButton *dns = RB_DNSServerResponse();
    // The DNS button sits 20 pixels right of the mail button's current right edge, so it depends
    // on the mail button's width having been set by RB_MailServerResponse_Opening first.
    const QRect mail = anchors()->rectOf(RB_MailServerResponse());
    const int caption = reDevuvod::Graph_GetTextSizeinPixels(dns->text(), dns->font().family(),
                                                             dns->font().pointSize(), dns->font().bold());
    placeWidth(dns, mail.left() + mail.width() + 20, caption + 22);
}

void Dlg_Main::RB_MailServerResponse_ValueChanged()
{
    // Both response buttons lead to the same details refresh.
    Entry_ShowResultDetails();
}

void Dlg_Main::RB_DNSServerResponse_ValueChanged()
{
    Entry_ShowResultDetails();
}

// ---- Counter icons and legend swatches ------------------------------------------------------

void Dlg_Main::Canvas4_Paint(QPainter &g, const QRegion &)
{
    // Each counter icon is drawn unscaled from the canvas's top-left corner.
    g.drawPixmap(0, 0, Icon_Cards());
}

void Dlg_Main::Canvas5_Paint(QPainter &g, const QRegion &)
{
    g.drawPixmap(0, 0, IconUser());
}

void Dlg_Main::Canvas6_Paint(QPainter &g, const QRegion &)
{
    g.drawPixmap(0, 0, Icon_Refresh());
}

void Dlg_Main::Canvas1_Paint(QPainter &g, const QRegion &)
{
    // The legend swatches use the same colours as the badges and the outcome text in the address
    // list.
    fillCanvas(g, kGreen);
}

void Dlg_Main::Canvas2_Paint(QPainter &g, const QRegion &)
{
    fillCanvas(g, kRed);
}

void Dlg_Main::Canvas3_Paint(QPainter &g, const QRegion &)
{
    fillCanvas(g, kOrange);
}

void Dlg_Main::Canvas7_Paint(QPainter &g, const QRegion &)
{
    fillCanvas(g, kGrey);
}

void Dlg_Main::Canvas8_Paint(QPainter &, const QRegion &)
{
    // The drop zone shows its backdrop only.
}

void Dlg_Main::CV_Progress_Paint(QPainter &, const QRegion &)
{
    // The progress picture is the canvas's backdrop.
}

// ---- Summary list -----------------------------------------------------------------------

void Dlg_Main::LB_Results_Opening()
{
    QTableWidget *summary = LB_Results();
    // Every summary row is 20 pixels high.
    summary->verticalHeader()->setDefaultSectionSize(20);
    summary->setHorizontalHeaderLabels({Multilingua::kResults(), Multilingua::kCount(), GenericStrings::kRatio()});
    // Count and ratio headings are right-aligned to match their numbers.
    for (int column : {1, 2}) {
        if (QTableWidgetItem *heading = summary->horizontalHeaderItem(column))
            heading->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    // Three fixed rows in this order: valid, bad, unsuccessful.
    const struct {
        QString text;
        QPixmap picture;
    } kRows[] = {
        {Multilingua::kValidAddresses(), Icon_OK_Thick()},
        {Multilingua::kBadAddresses(), Icon_KO_Thick()},
        {Multilingua::kTestUnsuccessful(), IconAlert()},
    };
    // Clearing first means a repeated opening rebuilds three rows instead of adding more.
    summary->setRowCount(0);
    for (const auto &row : kRows) {
        const int index = summary->rowCount();
        summary->insertRow(index);
        summary->setItem(index, 0, new QTableWidgetItem(QIcon(row.picture), row.text));
        for (int column : {1, 2}) {
            // "-" stands in each count and ratio cell until results are filled in.
            auto *item = new QTableWidgetItem(QStringLiteral("-"));
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            summary->setItem(index, column, item);
        }
    }
}

bool Dlg_Main::LB_Results_PaintCellBackground(QPainter &g, const QSize &cell, int row, int)
{
    const QTableWidget *summary = LB_Results();
    const bool selected = summary->selectionModel()
        && summary->selectionModel()->isRowSelected(row, summary->rootIndex());
    // Unlike the address list, the summary has no striping: each unselected row gets the same
    // light fill.
    g.fillRect(QRect(QPoint(0, 0), cell), QColor::fromRgb(selected ? kSelectedRow : kEvenRow));
    return true;
}

// ---- Address list -----------------------------------------------------------------------

void Dlg_Main::LB_Queue_Opening()
{
    // The cached row count restarts at zero with the fresh headings.
    queueList().setHeadings(QueueListModel::standardHeadings());
    Queue_ListCount = 0;
}

bool Dlg_Main::LB_Queue_PaintCellBackground(QPainter &g, const QSize &cell, int row, int)
{
    const cListBox *list = LB_Queue();
    const bool selected = list->selectionModel() && list->selectionModel()->isRowSelected(row, QModelIndex());
    // Unselected rows alternate, so row 0 is light grey, row 1 white, row 2 grey again.
    g.fillRect(QRect(QPoint(0, 0), cell),
               QColor::fromRgb(selected ? kSelectedRow : (row % 2 == 0 ? kEvenRow : kOddRow)));
    return true;
}

bool Dlg_Main::LB_Queue_PaintCellText(QPainter &g, const QSize &cell, int row, int column, int, int)
{
    cListBox *list = LB_Queue();
    const qint64 rows = queueList().count();
    // The cached count is refreshed on every cell painted, keeping it in step with the model.
    Queue_ListCount = rows;
    // Cells below the last address get no pen or text here.
    if (row >= rows)
        return false;
    const bool selected = list->selectionModel() && list->selectionModel()->isRowSelected(row, QModelIndex());
    const listcolumns::Column *described = listcolumns::at(column);
    // A column with no description counts as plain, so the outcome branch below only runs when a
    // description was found.
    const listcolumns::Colour colour = described ? described->colour : listcolumns::Colour::Plain;
    // The row-number column is drawn wholly here and returns true; the other columns only choose
    // the pen and return false.
    if (colour == listcolumns::Colour::RowNumber) {
        QFont font = g.font();
        font.setPixelSize(10);
        g.setFont(font);
        const QFontMetrics metrics(font);
        // Numbers start at 1, and the grouped text is shortened to the cell width by fittedNumber.
        const QString shown = fittedNumber(metrics, QueueListModel::groupedNumber(row + 1), cell.width());
        g.setPen(QColor::fromRgb(selected ? 0xFFFFFF : kRowNumber));
        // Right-aligned 5 pixels from the cell's edge with the baseline 15 pixels down.
        g.drawText(cell.width() - metrics.horizontalAdvance(shown) - 5, 15, shown);
        return true;
    }
    // Selected rows get white text on the blue highlight; unselected outcome columns are coloured
    // from their cell text; everything else is black.
    QRgb color = 0x000000;
    if (selected)
        color = 0xFFFFFF;
    else if (colour == listcolumns::Colour::Outcome)
        color = outcomeColor(queueList().cell(row, described->cell));
    g.setPen(QColor::fromRgb(color));
    return false;
}

// ---- Split bar ------------------------------------------------------------------------------

// The lower tab panel follows the bar, the list ends above it.
void Dlg_Main::WindowSplitter1_SplitterMoved(int, int)
{
    const QRect bar = anchors()->rectOf(WindowSplitter1());
    const QRect panel = anchors()->rectOf(TabPanel1());
    // The panel starts 8 pixels below the bar and stops 26 pixels above the bottom of the content
    // area. For example, with the bar at 300 and a 700-pixel-high content area the panel is at 308
    // with height 366, the log at 341 with height 333 and the response at 375 with height 299.
    const int panelTop = bar.top() + 8;
    const int panelHeight = contentArea()->height() - panelTop - 26;
    anchors()->place(TabPanel1(), QRect(panel.left(), panelTop, panel.width(), panelHeight));
    const QRect list = anchors()->rectOf(LB_Queue());
    // The list keeps its top and ends 4 pixels above the bar.
    anchors()->place(LB_Queue(), QRect(list.left(), list.top(), list.width(), bar.top() - list.top() - 4));
    const QRect log = anchors()->rectOf(ED_Log());
    anchors()->place(ED_Log(), QRect(log.left(), panelTop + 33, log.width(), panelHeight - 33));
    const QRect response = anchors()->rectOf(ED_ServerResponse());
    anchors()->place(ED_ServerResponse(), QRect(response.left(), panelTop + 67, response.width(), panelHeight - 67));
    // The chart lives in the resized panel, so it is redrawn after the move.
    Chart_Update();
}

// ---- Instructions and the input page ------------------------------------------------------

namespace {

// Makes the bracketed word of the line (the first "[" up to the next "]",
// or up to the next "[" or the end when no "]" comes first) a link to href.
QString linkBracketedWord(const QString &line, const QString &href)
{
    const qsizetype open = line.indexOf(QLatin1Char('['));
    // A line with no "[" is returned as it is.
    if (open < 0)
        return line;
    const qsizetype close = line.indexOf(QLatin1Char(']'), open + 1);
    const qsizetype nextOpen = line.indexOf(QLatin1Char('['), open + 1);
    qsizetype end = close;
    if (close < 0 || (nextOpen >= 0 && nextOpen < close))
        end = nextOpen >= 0 ? nextOpen : line.size();
    // For example, "Drop or [open] a file" yields the word "open", and its bracketed form becomes
    // a link showing "open".
    const QString word = line.mid(open + 1, end - open - 1);
    return catalogue::replaceFirst(line, QLatin1Char('[') + word + QLatin1Char(']'),
                                   QStringLiteral("<a href=\"%1\">%2</a>").arg(href, word));
}

} // namespace

QString Dlg_Main::InstructionsHtml(const QString &message)
{
    const QChar bullet(0x2022);
    // QStringList::value gives an empty string for a missing index, so a message without a bullet
    // leaves the second line empty.
    const QStringList parts = message.split(bullet);
    const QString line1 = linkBracketedWord(parts.value(0), QStringLiteral("OpenDialog"));
    const QString line2 = linkBracketedWord(parts.value(1), QStringLiteral("ManualCheck"));
    QString html = QStringLiteral("<font color=\"#818B98\" size=\"14\">[Part_1]</font><br />"
                                  "<font color=\"#818B98\" size=\"14\">[Part_2]</font>");
    // The placeholders are filled in order, first line then second.
    html = catalogue::replaceFirst(html, QStringLiteral("[Part_1]"), line1);
    return catalogue::replaceFirst(html, QStringLiteral("[Part_2]"), line2);
}

void Dlg_Main::GL_Instructions_Open()
{
    GL_Instructions()->setHtmlText(InstructionsHtml(Multilingua::kDragAndDrop_2lines()));
}

void Dlg_Main::GL_Instructions_LinkClick(const QString &url)
{
    // These names are the hrefs that InstructionsHtml puts on the two bracketed words.
    if (url == u"OpenDialog") {
        File_Select();
    } else if (url == u"ManualCheck") {
        // Page 1 is the manual-entry page; its address field is enabled and focused so typing can
        // start at once.
        PagePanel_Input()->setCurrentIndex(1);
        ED_EmailAddress()->setEnabled(true);
        ED_EmailAddress()->setFocus(Qt::OtherFocusReason);
    }
}

void Dlg_Main::PushButton1_Pressed()
{
    // Page 0 is the drop page that the instructions link leaves.
    PagePanel_Input()->setCurrentIndex(0);
}

void Dlg_Main::PushButton2_Pressed()
{
    Verify_Start();
}

bool Dlg_Main::CV_GoodAddresses_MouseDown(int, int)
{
    // Clicks on the three count badges are not handled and return false.
    return false;
}

bool Dlg_Main::CV_BadAddresses_MouseDown(int, int)
{
    return false;
}

bool Dlg_Main::CV_UnableToTestAddresses_MouseDown(int, int)
{
    return false;
}

// ---- Set-up -------------------------------------------------------------------------------

void Dlg_Main::Interface_Init()
{
    Toolbar_Main *toolbar = ToolbarMain();
    // Only running, resetting and deleting are enabled at first; stopping, exporting and finding
    // start disabled.
    toolbar->RunButton->setEnabled(true);
    toolbar->StopButton->setEnabled(false);
    toolbar->ResetButton->setEnabled(true);
    toolbar->ButtonExport->setEnabled(false);
    toolbar->DeleteButton->setEnabled(true);
    toolbar->FindButton->setEnabled(false);
    CV_GoodAddresses()->setBackColor(kGreen);
    CV_BadAddresses()->setBackColor(kRed);
    CV_UnableToTestAddresses()->setBackColor(kOrange);
    for (cColoredCountLabel *badge : {CV_GoodAddresses(), CV_BadAddresses(), CV_UnableToTestAddresses()})
        badge->setFormattedCount(QStringLiteral("0"));
    DesktopCanvas *progress = CV_Progress();
    // The progress backdrop is built with all counts zero and a total of 100, sized to the canvas.
    progress->setBackdrop(DoubleDonut_Progress(0, 0, 0, 0, 100, progress->width(), progress->height(),
                                               QStringLiteral("###,###,###"), false));
    crlf = QStringLiteral("\r\n");
    Document_HasChanged(false);
    FindNext = false;
    setAcceptDrops(true);
    Status_LoadingDocument = false;
    // The schedulers must exist before their handlers' queues are shown on the next two lines.
    RunControl.makeSchedulers(VerifierInterface(), LookupInterface());
    Display_BatchReplaysOf(RunControl.VerifierHandler->queue());
    Display_BatchReplaysOf(RunControl.LookUpHandler->queue());
    // Runs again after the queues are shown, so set-up ends with the document marked unchanged.
    Document_HasChanged(false);
    ST_SingleResult()->setText(QString());
    Interface_UpdateResults(false);
    Chart_UpdateLinear();
    Chart_Update();
    // The toolbar as the empty list allows it: nothing to start, reset or
    // delete yet.
    Interface_EnableVerifyButton();
}

// ---- Window state -----------------------------------------------------------------------

void Dlg_Main::Event_Activated()
{
    // The flag follows window activation and is cleared on deactivation.
    Activated = true;
}

void Dlg_Main::Event_Deactivated()
{
    Activated = false;
}

void Dlg_Main::Event_Maximized()
{
    // The preference follows the window: maximizing sets it and restoring clears it.
    Prefs_WindowMaximized = true;
}

void Dlg_Main::Event_Restored()
{
    Prefs_WindowMaximized = false;
}
