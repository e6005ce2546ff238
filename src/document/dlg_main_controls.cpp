// The document window's controls: the three creation groups, in the order in
// which the controls are created (which is also their stacking order), with
// their design positions, locks, fonts, texts, colours and event hooks.

#include "document/dlg_main.h"

#include "app/core/failures.h"
#include "app/gui/named_pictures.h"
#include "widgets/design_font.h"
#include "widgets/desktop_canvas.h"
#include "widgets/graffiti_html_label.h"
#include "widgets/list_box.h"
#include "model/list_columns.h"
#include "document/toolbar_main.h"
#include "widgets/window_splitter.h"
#include "loading/load_file_interface.h"
#include "lookup/lookup_interface.h"
#include "smtp/verifier_interface.h"
#include "texts/catalogue.h"
#include "texts/gui/email_field.h"

#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QMap>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QProxyStyle>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QStyleFactory>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>

#include <algorithm>

namespace {

// Short names for the four anchor edges. Every lock set passed to design is a union of them, such
// as kL | kR | kB for the tab panel or kR | kB for the item count.
constexpr AnchorEdges kL = AnchorEdge::Left;
constexpr AnchorEdges kT = AnchorEdge::Top;
constexpr AnchorEdges kR = AnchorEdge::Right;
constexpr AnchorEdges kB = AnchorEdge::Bottom;

// The two design font families, converted once from Latin-1. Every font made in this file comes
// from designfont::font with one of them.
const QString kSystem = QString::fromLatin1(designfont::kSystem);
const QString kSmallSystem = QString::fromLatin1(designfont::kSmallSystem);

// Centres the tabs of the lower tab panel over its pages.
class CentredTabsStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    // Only the tab bar's alignment hint gets an answer here, and that answer is centred. Every
    // other hint goes to the wrapped style, so the rest of the panel looks as that style draws it.
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == SH_TabBar_Alignment)
            return Qt::AlignHCenter;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// The lookup bridge of a window: its events are the window's handlers.
class WindowLookupInterface : public QObject, public cLookupInterface {
public:
    // The window is the bridge's QObject parent, so the bridge is destroyed with the window that
    // its handlers call.
    explicit WindowLookupInterface(Dlg_Main *window) : QObject(window)
    {
        // Each handler forwards to the window method of the same name and passes row, slot, column
        // and result values through unchanged. The lookup code calls them directly, and the
        // value-returning ones answer at once.
        Handlers &h = handlers;
        h.Finish = [window] { window->LookupInterface_Finish(); };
        h.EntryGetEmail = [window](qint64 row) { return window->LookupInterface_EntryGetEmail(row); };
        h.UpdateLog = [window](const QString &text, qint64 channel) {
            window->LookupInterface_UpdateLog(text, channel);
        };
        h.EntryCheckWithRules = [window](qint64 row) { return window->LookupInterface_EntryCheckWithRules(row); };
        h.EntryGetCellValueStr = [window](qint64 row, qint64 column) {
            return window->LookupInterface_EntryGetCellValueStr(row, column);
        };
        h.EntryGetDomain = [window](qint64 row) { return window->LookupInterface_EntryGetDomain(row); };
        h.LookupHandlerRunning = [window](bool running) { window->LookupInterface_LookupHandlerRunning(running); };
        h.LookupResult = [window](qint64 row, const QString &hosts, qint64 code, const QString &raw, bool failed) {
            window->LookupInterface_LookupResult(row, hosts, code, raw, failed);
        };
        h.LookupInit = [window](qint64 slot, qint64 row) { window->LookupInterface_LookupInit(slot, row); };
        h.LookupisRunning = [window](qint64 slot) { return window->LookupInterface_LookupisRunning(slot); };
        h.LookupGetNextDNSAddress = [window] { return window->LookupInterface_LookupGetNextDNSAddress(); };
        h.EntryGetListCount = [window] { return window->LookupInterface_EntryGetListCount(); };
        h.EntryCheckWithRulesUpdateUI = [window](qint64 row) {
            window->LookupInterface_EntryCheckWithRulesUpdateUI(row);
        };
        h.LookupIsNil = [window](qint64 slot) { return window->LookupInterface_LookupIsNil(slot); };
    }
};

// The verifier bridge of a window: announcements reach the window's handlers
// through the bridge's signals, queries through its answer functions.
class WindowVerifierInterface : public cVerifierInterface {
public:
    // Queries that must return a value are assigned as callables and called directly.
    // Announcements are Qt signals connected with the default connection type, so one emitted on
    // another thread reaches the window's slot queued on the window's own thread.
    explicit WindowVerifierInterface(Dlg_Main *window) : cVerifierInterface(window)
    {
        using W = Dlg_Main;
        using B = cVerifierInterface;
        // The cell query is set before any signal is connected. All the answer functions together
        // are the part of the bridge that reads the window's list and slots synchronously.
        EntryGetCellValueStr = [window](qint64 row, qint64 column) {
            return window->VerifierInterface_EntryGetCellValueStr(row, column);
        };
        // Timeouts, results, errors, log lines and row progress travel as signals. Each one lands
        // on the window handler named after it.
        connect(this, &B::VerifierActivateTimeout, window, &W::VerifierInterface_VerifierActivateTimeout);
        connect(this, &B::UpdateEntryNum, window, &W::VerifierInterface_UpdateEntryNum);
        connect(this, &B::EntrySelect, window, &W::VerifierInterface_EntrySelect);
        connect(this, &B::VerifierHandlerRunning, window, &W::VerifierInterface_VerifierHandlerRunning);
        connect(this, &B::VerifyResult, window, &W::VerifierInterface_VerifyResult);
        connect(this, &B::VerifyError, window, &W::VerifierInterface_VerifyError);
        connect(this, &B::UpdateLog, window, &W::VerifierInterface_UpdateLog);
        connect(this, &B::EntryUpdateProgress, window, &W::VerifierInterface_EntryUpdateProgress);
        connect(this, &B::EntrySetStatus, window, &W::VerifierInterface_EntrySetStatus);
        connect(this, &B::EntrySetRetries, window, &W::VerifierInterface_EntrySetRetries);
        EntryIsVerified = [window](qint64 row) { return window->VerifierInterface_EntryIsVerified(row); };
        EntryGetStatus = [window](qint64 row) { return window->VerifierInterface_EntryGetStatus(row); };
        EntryGetRetries = [window](qint64 row) { return window->VerifierInterface_EntryGetRetries(row); };
        EntryGetListCount = [window] { return window->VerifierInterface_EntryGetListCount(); };
        EntryGetEmail = [window](qint64 row) { return window->VerifierInterface_EntryGetEmail(row); };
        EntryGetDomain = [window](qint64 row) { return window->VerifierInterface_EntryGetDomain(row); };
        VerifierIsNil = [window](qint64 slot) { return window->VerifierInterface_VerifierIsNil(slot); };
        VerifierIsConnected = [window](qint64 slot) { return window->VerifierInterface_VerifierIsConnected(slot); };
        VerifierIsDone = [window](qint64 slot) { return window->VerifierInterface_VerifierIsDone(slot); };
        VerifierIsLocked = [window](qint64 slot) { return window->VerifierInterface_VerifierIsLocked(slot); };
        // The slot life-cycle announcements are connected last. These are init, poll, lock, close,
        // retry count, status update and requeue.
        connect(this, &B::VerifierInit, window, &W::VerifierInterface_VerifierInit);
        connect(this, &B::VerifierPoll, window, &W::VerifierInterface_VerifierPoll);
        connect(this, &B::VerifierLock, window, &W::VerifierInterface_VerifierLock);
        connect(this, &B::VerifierClose, window, &W::VerifierInterface_VerifierClose);
        connect(this, &B::VerifierSetRetries, window, &W::VerifierInterface_VerifierSetRetries);
        connect(this, &B::EntryUpdateStatus, window, &W::VerifierInterface_EntryUpdateStatus);
        connect(this, &B::EntryRequeue, window, &W::VerifierInterface_EntryRequeue);
    }
};

// Both roles are set. WindowText colours label text and Text colours editable text, so one call
// suits labels and text areas alike. The palette is copied, changed and set back as a whole.
void setTextColor(QWidget *control, QRgb color)
{
    QPalette palette = control->palette();
    palette.setColor(QPalette::WindowText, QColor::fromRgb(color));
    palette.setColor(QPalette::Text, QColor::fromRgb(color));
    control->setPalette(palette);
}

// Base is the background role of text-entry widgets, and Text colours what is typed or shown in
// them. The log, the server response area and the address field all get white on black through
// this.
void setAreaColors(QWidget *control, QRgb background, QRgb text)
{
    QPalette palette = control->palette();
    palette.setColor(QPalette::Base, QColor::fromRgb(background));
    palette.setColor(QPalette::Text, QColor::fromRgb(text));
    control->setPalette(palette);
}

// Labels are plain text, so markup in a translated string is never interpreted. They never wrap
// and sit left and vertically centred. When opaque is true, autoFillBackground makes the label
// paint its palette's window colour behind the text.
QLabel *newLabel(QWidget *parent, const QString &text, QRgb color, const QFont &font, bool opaque)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setWordWrap(false);
    setTextColor(label, color);
    label->setFont(font);
    label->setAutoFillBackground(opaque);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

// A separator line: horizontal when wider than high, vertical otherwise.
QFrame *newSeparator(QWidget *parent, const QSize &size)
{
    // A square size counts as horizontal because the test is >=. For example, Separator1 at 590x4
    // becomes an HLine and Separator9 at 2x16 a VLine.
    auto *line = new QFrame(parent);
    line->setFrameShape(size.width() >= size.height() ? QFrame::HLine : QFrame::VLine);
    line->setFrameShadow(QFrame::Plain);
    line->setLineWidth(1);
    QPalette palette = line->palette();
    // The line is drawn in the palette's Mid colour rather than the default text colour.
    palette.setColor(QPalette::WindowText, palette.color(QPalette::Mid));
    line->setPalette(palette);
    return line;
}

// The panel gets one empty page per count and shows page 0. pageOf reaches the pages by index, so
// with pages = 2 only indexes 0 and 1 exist.
QStackedWidget *newPagePanel(QWidget *parent, int pages)
{
    auto *panel = new QStackedWidget(parent);
    for (int page = 0; page < pages; ++page)
        panel->addWidget(new QWidget(panel));
    panel->setCurrentIndex(0);
    panel->setAutoFillBackground(true);
    return panel;
}

// Lines wrap at the widget's width, so there is no horizontal scroll bar. Tab moves the focus
// instead of inserting a tab character. The area stays editable.
void setupTextArea(QPlainTextEdit *area, int fontSize)
{
    area->setFont(designfont::font(kSystem, fontSize));
    area->setFrameShape(QFrame::StyledPanel);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    area->setTabChangesFocus(true);
    area->setReadOnly(false);
}

} // namespace

// Only a QTabWidget or a QStackedWidget is searched. Any other panel, or a page index outside the
// panel's range, leaves found null and throws OutOfBoundsException. For example, pageOf(tabs, 3)
// on the three-page tab panel throws "The panel has no page 3".
QWidget *Dlg_Main::pageOf(QWidget *panel, int page)
{
    QWidget *found = nullptr;
    if (auto *tabs = qobject_cast<QTabWidget *>(panel))
        found = tabs->widget(page);
    else if (auto *stack = qobject_cast<QStackedWidget *>(panel))
        found = stack->widget(page);
    if (!found)
        throw OutOfBoundsException(QStringLiteral("The panel has no page %1").arg(page));
    return found;
}

// The control's design rectangle, locks and anchor parent are handed to m_anchors. The tab index
// is kept only when it is >= 0, as the dynamic "TabIndex" property. applyTabOrder reads that
// property later, so a control given no index stays out of the keyboard order it builds.
void Dlg_Main::design(QWidget *control, const QRect &rect, AnchorEdges locks, QWidget *anchorParent, int tabIndex)
{
    m_anchors->add(control, rect, locks, anchorParent);
    if (tabIndex >= 0)
        control->setProperty("TabIndex", tabIndex);
}

// ---- First group: bridges and the tab panel ---------------------------------------------

void Dlg_Main::_CreateControls0()
{
    // Both bridges are registered by name like any control, with the window as their owner. The
    // tab panel must be registered before createTabPanelControls runs, because that method fetches
    // it back through TabPanel1().
    registerObject(QStringLiteral("VerifierInterface"), new WindowVerifierInterface(this));
    registerObject(QStringLiteral("LookupInterface"), new WindowLookupInterface(this));

    auto *tabs = new QTabWidget(m_content);
    registerObject(QStringLiteral("TabPanel1"), tabs);
    // The titles are joined with carriage returns and split again into three pages, in the order
    // Results, Details, Console. Later code relies on that order through pageOf(tabs, 0), 1 and 2.
    // None of the titles may itself contain '\r', or the split yields more than three pages.
    const QString titles = Multilingua::kResults() + QLatin1Char('\r') + Multilingua::kDetails() + QLatin1Char('\r')
        + Multilingua::kConsole();
    for (const QString &title : titles.split(QLatin1Char('\r'))) {
        auto *page = new QWidget;
        // The count is read before the page is added, so the pages are named TabPanel1_Page0,
        // Page1 and Page2.
        page->setObjectName(QStringLiteral("TabPanel1_Page%1").arg(tabs->count()));
        tabs->addTab(page, title);
    }
    tabs->tabBar()->setFont(designfont::font(kSystem, 12));
    // The proxy wraps a fresh instance of the panel's current style, created by that style's name,
    // and is parented to the tab widget so it is deleted with it.
    auto *tabsStyle = new CentredTabsStyle(QStyleFactory::create(tabs->style()->name()));
    tabsStyle->setParent(tabs);
    tabs->setStyle(tabsStyle);
    tabs->setCurrentIndex(0);
    // The design rectangle starts 5 pixels left of the content area and is 630 wide. The panel is
    // locked left, right and bottom.
    design(tabs, QRect(-5, 492, 630, 182), kL | kR | kB, nullptr, 2);
    // The handler does not receive the new page index. TabPanel1_PanelChanged has to read it from
    // the panel itself.
    connect(tabs, &QTabWidget::currentChanged, this, [this] { TabPanel1_PanelChanged(); });

    createTabPanelControls();
}

void Dlg_Main::createTabPanelControls()
{
    // The three pages are fetched by index. pageOf throws if the panel was built with fewer pages.
    QTabWidget *tabs = TabPanel1();
    QWidget *results = pageOf(tabs, 0);
    QWidget *details = pageOf(tabs, 1);
    QWidget *console = pageOf(tabs, 2);

    // The log lives on the Console page. Its rectangle, like every tab page control's, uses the
    // same design coordinates as the panel's own top of 492, with the panel given as anchor
    // parent.
    auto *log = new QPlainTextEdit(console);
    registerObject(QStringLiteral("ED_Log"), log);
    setAreaColors(log, 0xFFFFFF, 0x000000);
    setupTextArea(log, 12);
    design(log, QRect(20, 542, 580, 124), kL | kR | kB, tabs, 0);

    const QFont smallBold = designfont::font(kSmallSystem, 0, true);
    const QFont small = designfont::font(kSmallSystem);
    // Each blue bold caption pairs with a grey value label placed 24 pixels below it. The values
    // start as "0/0", "0" and "0", and the order of the entries is their creation order.
    const struct {
        const char *name;
        QString text;
        QRgb color;
        bool bold;
        QRect rect;
    } kCounters[] = {
        {"StaticText2", GenericStrings::kProgress(), 0x2D5382, true, QRect(40, 628, 120, 18)},
        {"ST_Tested", QStringLiteral("0/0"), 0x4F4F4F, false, QRect(43, 652, 120, 18)},
        {"StaticText3", GenericStrings::kRetries(), 0x2D5382, true, QRect(340, 628, 120, 18)},
        {"ST_Retries", QStringLiteral("0"), 0x4F4F4F, false, QRect(344, 652, 120, 18)},
        {"ST_Current", QStringLiteral("0"), 0x4F4F4F, false, QRect(194, 652, 120, 18)},
        {"StaticText5", Multilingua::kCurrentOne(), 0x2D5382, true, QRect(190, 628, 120, 18)},
    };
    // All six labels sit on the Results page, locked left and bottom, and get no tab index.
    for (const auto &counter : kCounters) {
        QLabel *label = newLabel(results, counter.text, counter.color, counter.bold ? smallBold : small, false);
        registerObject(QString::fromLatin1(counter.name), label);
        design(label, counter.rect, kL | kB, tabs);
    }

    // The two radio buttons share the Details page as their parent, so Qt's automatic exclusivity
    // keeps exactly one checked. Checking one fires toggled on both, once off and once on, so both
    // handlers run for a single change.
    auto *mail = new QRadioButton(Multilingua::kMailServerResponse(), details);
    registerObject(QStringLiteral("RB_MailServerResponse"), mail);
    mail->setFont(designfont::font(kSystem));
    // The initial check is set before connect, so no handler runs during creation.
    mail->setChecked(true);
    design(mail, QRect(20, 534, 170, 20), kL | kT, tabs, 8);
    connect(mail, &QRadioButton::toggled, this, [this] { RB_MailServerResponse_ValueChanged(); });

    auto *dns = new QRadioButton(Multilingua::kDNSServerResponse(), details);
    registerObject(QStringLiteral("RB_DNSServerResponse"), dns);
    dns->setFont(designfont::font(kSystem));
    dns->setChecked(false);
    design(dns, QRect(200, 534, 210, 20), kL | kT, tabs, 9);
    connect(dns, &QRadioButton::toggled, this, [this] { RB_DNSServerResponse_ValueChanged(); });

    // The response area follows the radio buttons in keyboard order, with index 10 after 8 and 9.
    auto *response = new QPlainTextEdit(details);
    registerObject(QStringLiteral("ED_ServerResponse"), response);
    setAreaColors(response, 0xFFFFFF, 0x000000);
    setupTextArea(response, 10);
    design(response, QRect(20, 569, 580, 97), kL | kR | kB, tabs, 10);

    createResultsPageControls();
}

void Dlg_Main::createResultsPageControls()
{
    QTabWidget *tabs = TabPanel1();
    QWidget *results = pageOf(tabs, 0);

    // Each entry names a 16x16 icon canvas and the member function that paints it. All three sit
    // at y 628 in the three counter columns at x 20, 170 and 320.
    const struct {
        const char *name;
        QRect rect;
        void (Dlg_Main::*paint)(QPainter &, const QRegion &);
    } kIcons[] = {
        {"Canvas4", QRect(20, 628, 16, 16), &Dlg_Main::Canvas4_Paint},
        {"Canvas5", QRect(170, 628, 16, 16), &Dlg_Main::Canvas5_Paint},
        {"Canvas6", QRect(320, 628, 16, 16), &Dlg_Main::Canvas6_Paint},
    };
    // Each canvas is transparent and registered by name. Its Paint signal delivers a QPainter
    // pointer, which is dereferenced into a call of the given member function. The lambda keeps
    // the member pointer by value, so it outlives the table.
    const auto newCanvas = [&](const char *name, const QRect &rect, AnchorEdges locks,
                               void (Dlg_Main::*paint)(QPainter &, const QRegion &)) {
        auto *canvas = new DesktopCanvas(results);
        registerObject(QString::fromLatin1(name), canvas);
        canvas->setTransparent(true);
        design(canvas, rect, locks, tabs);
        connect(canvas, &DesktopCanvas::Paint, this,
                [this, paint](QPainter *g, const QRegion &areas) { (this->*paint)(*g, areas); });
    };
    for (const auto &icon : kIcons)
        newCanvas(icon.name, icon.rect, kL | kB, icon.paint);

    // Under each icon an L-shaped connector runs from the icon down and to the right toward the
    // value label. For the first column, a vertical line at x 26 runs from y 647 to 663, and a
    // horizontal one at y 662 runs from x 27 to 40, ending just before ST_Tested at x 43.
    const struct {
        const char *name;
        QRect rect;
    } kConnectors[] = {
        {"Separator9", QRect(26, 647, 2, 16)},   {"Separator10", QRect(27, 662, 13, 1)},
        {"Separator11", QRect(177, 647, 2, 16)}, {"Separator12", QRect(178, 662, 13, 1)},
        {"Separator13", QRect(327, 647, 2, 16)}, {"Separator14", QRect(328, 662, 13, 1)},
    };
    for (const auto &connector : kConnectors) {
        QFrame *line = newSeparator(results, connector.rect.size());
        registerObject(QString::fromLatin1(connector.name), line);
        design(line, connector.rect, kL | kB, tabs);
    }

    // The result summary is a read-only, unsortable table of single-row selections. Column 0
    // stretches and columns 1 and 2 are fixed at 100 pixels each.
    auto *summary = new QTableWidget(results);
    registerObject(QStringLiteral("LB_Results"), summary);
    summary->setFont(designfont::font(kSmallSystem));
    summary->setColumnCount(3);
    summary->setRowCount(0);
    summary->setShowGrid(false);
    summary->setWordWrap(false);
    summary->verticalHeader()->hide();
    summary->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The minimum section size is lowered before the default is set, so a larger style minimum
    // cannot hold back the 18-pixel row height.
    summary->verticalHeader()->setMinimumSectionSize(10);
    summary->verticalHeader()->setDefaultSectionSize(18);
    summary->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    summary->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Fixed);
    summary->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Fixed);
    summary->horizontalHeader()->resizeSection(1, 100);
    summary->horizontalHeader()->resizeSection(2, 100);
    summary->horizontalHeader()->setSectionsClickable(false);
    summary->horizontalHeader()->setHighlightSections(false);
    summary->setSortingEnabled(false);
    summary->setSelectionMode(QAbstractItemView::SingleSelection);
    summary->setSelectionBehavior(QAbstractItemView::SelectRows);
    summary->setEditTriggers(QAbstractItemView::NoEditTriggers);
    summary->setDragEnabled(false);
    summary->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    summary->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    summary->setCornerButtonEnabled(false);
    // The delegate is parented to the table. Only cell backgrounds are handed to the window,
    // through LB_Results_PaintCellBackground.
    auto *summaryCells = new CellPaintDelegate(summary);
    summaryCells->PaintCellBackground = [this](QPainter &g, const QSize &cell, int row, int column) {
        return LB_Results_PaintCellBackground(g, cell, row, column);
    };
    summary->setItemDelegate(summaryCells);
    design(summary, QRect(20, 532, 361, 88), kL | kT | kB, tabs, 20);

    // The legend swatches are 20x10 and placed 15 pixels apart at y 551, 566, 581 and 596. Each
    // label is 20 high and starts 5 pixels higher, at 546, 561, 576 and 591, so a swatch sits on
    // its label's vertical centre.
    newCanvas("Canvas1", QRect(389, 551, 20, 10), kL | kT, &Dlg_Main::Canvas1_Paint);
    newCanvas("Canvas2", QRect(389, 566, 20, 10), kL | kT, &Dlg_Main::Canvas2_Paint);
    newCanvas("Canvas3", QRect(389, 581, 20, 10), kL | kT, &Dlg_Main::Canvas3_Paint);

    const QFont small = designfont::font(kSmallSystem);
    const auto legend = [&](const char *name, const QString &text, const QRect &rect) {
        QLabel *label = newLabel(results, text, 0x4F4F4F, small, false);
        registerObject(QString::fromLatin1(name), label);
        design(label, rect, kL | kT, tabs);
    };
    // Canvas7 is created between two legend labels, which puts it there in the stacking order. Its
    // label at y 591 is StaticText9, which is only created at the start of the second group.
    legend("StaticText6", Multilingua::kGood(), QRect(414, 546, 80, 20));
    newCanvas("Canvas7", QRect(389, 596, 20, 10), kL | kT, &Dlg_Main::Canvas7_Paint);
    legend("StaticText7", Multilingua::kBad(), QRect(414, 561, 80, 20));
    legend("StaticText8", Multilingua::kNotTested(), QRect(414, 576, 80, 20));
}

// ---- Second group: list, status line, toolbar, timers, panels -----------------------------

void Dlg_Main::_CreateControls1()
{
    // The second group relies on the first: the tab panel and its pages must already exist, or
    // pageOf throws.
    QTabWidget *tabs = TabPanel1();
    QWidget *results = pageOf(tabs, 0);

    // Like the other legend labels it shows the page behind it: an opaque
    // label would paint the window colour over the tab page.
    QLabel *pending = newLabel(results, Multilingua::kPending(), 0x4F4F4F, designfont::font(kSmallSystem), false);
    registerObject(QStringLiteral("StaticText9"), pending);
    design(pending, QRect(414, 591, 80, 20), kL | kT, tabs, 28);

    // Chart_Update draws the result pie into this canvas and throws NilObjectException if it is
    // missing. Unlike the legend around it, the canvas is locked on all four edges.
    auto *chart = new DesktopCanvas(results);
    registerObject(QStringLiteral("Canvas_Chart"), chart);
    chart->setTransparent(true);
    design(chart, QRect(484, 517, 140, 150), kL | kT | kR | kB, tabs, 7);

    // The status line is opaque, unlike the tab page labels, and starts with the idle status text.
    QLabel *status =
        newLabel(m_content, GenericStatus::kStatus_Idle(), 0x4C4C4C, designfont::font(kSmallSystem), true);
    registerObject(QStringLiteral("ST_Status"), status);
    design(status, QRect(45, 677, 401, 20), kL | kB, nullptr, 3);

    auto *statusIcon = new DesktopCanvas(m_content);
    registerObject(QStringLiteral("StatusIcon"), statusIcon);
    statusIcon->setTransparent(true);
    design(statusIcon, QRect(430, -148, 16, 16), kT | kR, nullptr, 4);

    // The queue list shows queueList() as its model, with column count and widths taken from
    // listcolumns. Rows can be dragged out but nothing can be dropped in.
    auto *list = new cListBox(m_content);
    registerObject(QStringLiteral("LB_Queue"), list);
    list->setColumnCount(listcolumns::kCount);
    list->setColumnWidths(listcolumns::widthsText());
    list->setDefaultRowHeight(20);
    list->setFont(designfont::font(kSmallSystem));
    list->setModel(&queueList());
    list->setDragEnabled(true);
    list->setDragDropMode(QAbstractItemView::DragOnly);
    list->setDropIndicatorShown(false);
    list->horizontalHeader()->setSectionsMovable(false);
    list->setFrameShape(QFrame::StyledPanel);
    design(list, QRect(20, 278, 580, 202), kL | kT | kR | kB, nullptr, 11);
    // The view calls these callables for key presses, row drags, row comparison, cell painting,
    // column sorting and copy. Selection, focus, double press and row expansion arrive as signals.
    list->KeyDown = [this](const QString &key) { return LB_Queue_KeyDown(key); };
    list->DragRow = [this](QMimeData &drag, int row) { return LB_Queue_DragRow(drag, row); };
    list->RowComparison = [this](int row1, int row2, int column, int &result) {
        return LB_Queue_RowComparison(row1, row2, column, result);
    };
    connect(list, &cListBox::DoublePressed, this, &Dlg_Main::LB_Queue_DoublePressed);
    list->paintDelegate()->PaintCellText = [this](QPainter &g, const QSize &cell, int row, int column, int x, int y) {
        return LB_Queue_PaintCellText(g, cell, row, column, x, y);
    };
    connect(list, &cListBox::SelectionChanged, this, &Dlg_Main::LB_Queue_SelectionChanged);
    list->paintDelegate()->PaintCellBackground = [this](QPainter &g, const QSize &cell, int row, int column) {
        return LB_Queue_PaintCellBackground(g, cell, row, column);
    };
    connect(list, &cListBox::FocusReceived, this, &Dlg_Main::LB_Queue_FocusReceived);
    connect(list, &cListBox::RowExpanded, this, &Dlg_Main::LB_Queue_RowExpanded);
    list->ColumnSorted = [this](int column) { return LB_Queue_ColumnSorted(column); };
    // Sorting is routed to the window's List_Sort rather than left to the view.
    list->Sort = [this](int column, Qt::SortOrder order) { List_Sort(column, order); };
    // The model's before-change hook is set on the model itself, not the view, so it applies to
    // every change made through queueList().
    queueList().setBeforeChange([this] { List_RowsChanging(); });
    connect(list, &cListBox::FocusLost, this, &Dlg_Main::LB_Queue_FocusLost);
    list->MenuHandler_Copy = [this] { return LB_Queue_MenuHandler_Copy(); };

    // The run's timers, registered with the window's controls.
    registerObject(QStringLiteral("Timer1"), RunControl.Timer1());
    registerObject(QStringLiteral("VerifierTimeout"), RunControl.VerifierTimeout());
    connect(Timer1(), &QTimer::timeout, this, &Dlg_Main::Timer1_Action);
    connect(VerifierTimeout(), &QTimer::timeout, this, &Dlg_Main::VerifierTimeout_Action);

    auto *plug = new DesktopCanvas(m_content);
    registerObject(QStringLiteral("CV_ConnectionStatus"), plug);
    plug->setTransparent(true);
    design(plug, QRect(20, 682, 22, 11), kL | kB, nullptr, 14);

    // The splitter keeps at least 430 pixels before it and 210 after it, and docking is off on
    // both sides.
    auto *splitter = new WindowSplitter(m_content);
    registerObject(QStringLiteral("WindowSplitter1"), splitter);
    splitter->MinBeforeArea = 430;
    splitter->MinAfterArea = 210;
    splitter->DockBefore = false;
    splitter->DockAfter = false;
    splitter->DockBeforeSize = 40;
    splitter->DockAfterSize = 40;
    // Moving the bar keeps its design left edge and size and replaces only the top. For example, a
    // bar at (0, 484, 620, 10) dragged to top 500 is placed at (0, 500, 620, 10).
    splitter->mover = [this](WindowSplitter *bar, int top) {
        const QRect rect = m_anchors->rectOf(bar);
        m_anchors->place(bar, QRect(QPoint(rect.left(), top), rect.size()));
    };
    design(splitter, QRect(0, 484, 620, 10), kL | kR | kB, nullptr, 16);
    connect(splitter, &WindowSplitter::SplitterMoved, this, &Dlg_Main::WindowSplitter1_SplitterMoved);

    // The toolbar is added to the main window's top tool bar area and is not placed through
    // design.
    auto *toolbar = new Toolbar_Main(this);
    registerObject(QStringLiteral("ToolbarMain"), toolbar);
    addToolBar(Qt::TopToolBarArea, toolbar);
    connect(toolbar, &Toolbar_Main::Pressed, this, &Dlg_Main::ToolbarMain_Pressed);

    // A 40x21 size gives a horizontal line. The separator is created hidden.
    QFrame *toolbarLine = newSeparator(m_content, QSize(40, 21));
    registerObject(QStringLiteral("ToolbarSeparator"), toolbarLine);
    toolbarLine->setVisible(false);
    toolbarLine->setAutoFillBackground(true);
    design(toolbarLine, QRect(1156, -36, 40, 21), kL | kT, nullptr, 20);

    // The loader is owned by the window. Its start, progress, new addresses, finish and delivered
    // reports each reach a separate window handler.
    auto *loading = new cLoadFileInterface(this);
    registerObject(QStringLiteral("LoadFileInterface"), loading);
    connect(loading, &cLoadFileInterface::LoadingFinished, this, &Dlg_Main::LoadFileInterface_LoadingFinished);
    connect(loading, &cLoadFileInterface::NewAddressesFound, this, &Dlg_Main::LoadFileInterface_NewAddressesFound);
    connect(loading, &cLoadFileInterface::StartLoading, this, &Dlg_Main::LoadFileInterface_StartLoading);
    connect(loading, &cLoadFileInterface::UpdateProgress, this, &Dlg_Main::LoadFileInterface_UpdateProgress);
    connect(loading, &cLoadFileInterface::ReportsDelivered, this, &Dlg_Main::Loading_ReportsDelivered);

    QFrame *rule = newSeparator(m_content, QSize(590, 4));
    registerObject(QStringLiteral("Separator1"), rule);
    design(rule, QRect(15, 193, 590, 4), kL | kT, nullptr, 32);

    // The input panel and the counters are created before PagePanel_Top, so in creation order they
    // come first. The third group fetches PagePanel_Top and needs it to exist.
    createInputPanel();
    createResultCounters();

    QStackedWidget *top = newPagePanel(m_content, 2);
    registerObject(QStringLiteral("PagePanel_Top"), top);
    design(top, QRect(15, 7, 591, 127), kL | kT | kR, nullptr, 35);
}

void Dlg_Main::createInputPanel()
{
    // Page 0 holds the list instructions and page 1 holds the single-address field and its
    // buttons. Their rectangles use design coordinates with this panel as anchor parent.
    QStackedWidget *input = newPagePanel(m_content, 2);
    registerObject(QStringLiteral("PagePanel_Input"), input);
    design(input, QRect(0, 135, 621, 60), kL | kT, nullptr, 33);
    QWidget *listPage = pageOf(input, 0);
    QWidget *singlePage = pageOf(input, 1);

    auto *instructions = new GraffitiHTMLLabel(listPage);
    registerObject(QStringLiteral("GL_Instructions"), instructions);
    instructions->setHtmlText(QString());
    instructions->setTextAlign(GraffitiHTMLLabel::AlignCenter);
    instructions->setLinkColor(QColor::fromRgb(0x396D84));
    instructions->setCharacterSpacing(1.1);
    instructions->setLineSpacing(1.1);
    instructions->setAutoFillBackground(false);
    design(instructions, QRect(15, 138, 590, 54), kL | kT | kR, input, 0);
    connect(instructions, &GraffitiHTMLLabel::LinkClick, this, &Dlg_Main::GL_Instructions_LinkClick);

    auto *field = new EmailField(singlePage);
    registerObject(QStringLiteral("ED_EmailAddress"), field);
    field->setFont(designfont::font(kSystem));
    field->setFrame(true);
    // The address field is limited to 32767 characters.
    field->setMaxLength(32767);
    field->setEchoMode(QLineEdit::Normal);
    field->setReadOnly(false);
    field->setText(QString());
    field->setPlaceholderText(QString());
    field->setAutoFillBackground(true);
    setAreaColors(field, 0xFFFFFF, 0x000000);
    design(field, QRect(20, 156, 374, 22), kL | kT | kR, input, 1);
    // With the window as event filter, its eventFilter sees the field's events before the field
    // does.
    field->installEventFilter(this);
    connect(field, &QLineEdit::textChanged, this, &Dlg_Main::ED_EmailAddress_TextChanged);

    auto *cancel = new QPushButton(kStandardButtons::kCancelBtn(), singlePage);
    registerObject(QStringLiteral("PushButton1"), cancel);
    cancel->setFont(designfont::font(kSystem));
    cancel->setAutoDefault(false);
    cancel->setDefault(false);
    design(cancel, QRect(511, 156, 90, 20), kL | kT, input, 2);
    connect(cancel, &QPushButton::clicked, this, &Dlg_Main::PushButton1_Pressed);

    auto *test = new QPushButton(kStandardButtons::kTestBtn(), singlePage);
    registerObject(QStringLiteral("PushButton2"), test);
    test->setFont(designfont::font(kSystem));
    test->setAutoDefault(false);
    // Test is marked as default but never becomes default on its own, since autoDefault is off.
    // The shortcuts below give Return and Enter their effect.
    test->setDefault(true);
    design(test, QRect(414, 156, 90, 20), kL | kT, input, 3);
    connect(test, &QPushButton::clicked, this, &Dlg_Main::PushButton2_Pressed);

    // The single-address page's default and cancel buttons: Return presses
    // Test, Escape presses Cancel, while the focus is on that page.
    for (const auto &key : {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)}) {
        // The shortcut fires only while the focus is inside the single-address page. Return and
        // keypad Enter are separate keys, so each needs its own shortcut. animateClick shows the
        // press and then emits clicked, which reaches PushButton2_Pressed.
        auto *press = new QShortcut(key, singlePage);
        press->setContext(Qt::WidgetWithChildrenShortcut);
        connect(press, &QShortcut::activated, test, &QPushButton::animateClick);
    }
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), singlePage);
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, cancel, &QPushButton::animateClick);

    // The result line starts as "-". It is opaque and locked only top and right.
    QLabel *single = newLabel(singlePage, QStringLiteral("-"), 0x4C4C00, designfont::font(kSmallSystem), true);
    registerObject(QStringLiteral("ST_SingleResult"), single);
    design(single, QRect(24, 135, 577, 20), kT | kR, input, 4);
}

void Dlg_Main::createResultCounters()
{
    // Only page 0 of the result panel is filled here.
    QStackedWidget *panel = newPagePanel(m_content, 2);
    registerObject(QStringLiteral("PagePanel_Results"), panel);
    design(panel, QRect(0, 196, 620, 70), kL | kT, nullptr, 34);
    QWidget *page = pageOf(panel, 0);

    const QFont caption = designfont::font(kSystem, 13, true);
    // Captions are bold 13-point grey labels on page 0, placed with the panel as anchor parent.
    const auto newCaption = [&](const char *name, const QString &text, const QRect &rect, int tab) {
        QLabel *label = newLabel(page, text, 0x818B98, caption, false);
        registerObject(QString::fromLatin1(name), label);
        design(label, rect, kL | kT, panel, tab);
    };
    const auto newIcon = [&](const char *name, const QPixmap &picture, const QRect &rect, int tab) {
        auto *icon = new DesktopCanvas(page);
        registerObject(QString::fromLatin1(name), icon);
        icon->setTransparent(true);
        icon->setBackdrop(picture);
        design(icon, rect, kL | kT, panel, tab);
    };
    // A badge starts with no text and colour value 0. Its mouse-down forwards x and y to the given
    // member function and returns that function's answer.
    const auto newBadge = [&](const char *name, const QRect &rect, int tab, bool (Dlg_Main::*mouseDown)(int, int)) {
        auto *badge = new cColoredCountLabel(page);
        registerObject(QString::fromLatin1(name), badge);
        badge->setTransparent(true);
        badge->setFormattedCount(QString());
        badge->setBackColor(0);
        badge->setTextColor(0);
        design(badge, rect, kL | kT, panel, tab);
        badge->MouseDown = [this, mouseDown](int x, int y) { return (this->*mouseDown)(x, y); };
    };

    // The columns are good at x 28, bad at 235 and unable at 438. Each has a 45x45 icon, a caption
    // 10 pixels past the icon's right edge and a badge below the caption. By picture and position,
    // CV_Duplicates_Icon belongs to the bad column and CV_BadMails_Icon to the unable column.
    newCaption("Label_Valid2", Multilingua::kBadOnes(), QRect(290, 208, 132, 20), 0);
    newCaption("Label_Valid1", Multilingua::kUnableToTestShort(), QRect(494, 208, 132, 20), 1);
    newCaption("Label_Valid", Multilingua::kGoodOnes(), QRect(83, 208, 132, 20), 2);
    newIcon("CV_GoodMails_Icon", Icon_Good_45x45(), QRect(28, 210, 45, 45), 3);
    newBadge("CV_GoodAddresses", QRect(81, 230, 103, 20), 4, &Dlg_Main::CV_GoodAddresses_MouseDown);
    newIcon("CV_Duplicates_Icon", Icon_Bad_45x45(), QRect(235, 210, 45, 45), 5);
    newBadge("CV_BadAddresses", QRect(288, 230, 103, 20), 6, &Dlg_Main::CV_BadAddresses_MouseDown);
    newIcon("CV_BadMails_Icon", Icon_UnableToTest_45x45(), QRect(438, 210, 45, 45), 7);
    newBadge("CV_UnableToTestAddresses", QRect(492, 230, 103, 20), 8, &Dlg_Main::CV_UnableToTestAddresses_MouseDown);
}

// ---- Third group: drop zone, progress, item count ------------------------------------------

void Dlg_Main::_CreateControls2()
{
    // PagePanel_Top comes from the second group. Its page 0 holds the drop zone and its page 1 the
    // progress picture.
    QStackedWidget *top = PagePanel_Top();

    // The drop zone shows its backdrop picture and is also painted by Canvas8_Paint.
    auto *dropZone = new DesktopCanvas(pageOf(top, 0));
    registerObject(QStringLiteral("Canvas8"), dropZone);
    dropZone->setBackdrop(Icon_DropZone());
    dropZone->setTransparent(true);
    design(dropZone, QRect(255, 20, 111, 113), kL | kT, top, 0);
    connect(dropZone, &DesktopCanvas::Paint, this,
            [this](QPainter *g, const QRegion &areas) { Canvas8_Paint(*g, areas); });

    auto *progress = new DesktopCanvas(pageOf(top, 1));
    registerObject(QStringLiteral("CV_Progress"), progress);
    progress->setTransparent(true);
    design(progress, QRect(255, 18, 115, 115), kL | kT, top, 1);
    connect(progress, &DesktopCanvas::Paint, this,
            [this](QPainter *g, const QRegion &areas) { CV_Progress_Paint(*g, areas); });

    // The percentage label is a child of the progress canvas. Its centre at (313.5, 76) lies about
    // one pixel from the canvas centre at (312.5, 75.5).
    QLabel *percent = newLabel(progress, QStringLiteral("0%"), 0x3E3E3E, designfont::font(kSystem, 16, true), false);
    registerObject(QStringLiteral("Label_Progress"), percent);
    percent->setAlignment(Qt::AlignCenter);
    design(percent, QRect(271, 66, 85, 20), kL | kT, progress, 0);

    // The item count is opaque, right-aligned, locked right and bottom, and created hidden.
    QLabel *items = newLabel(m_content, QStringLiteral("--"), 0x4C4C4C, designfont::font(kSmallSystem), true);
    registerObject(QStringLiteral("ST_Items"), items);
    items->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    items->setVisible(false);
    design(items, QRect(441, 677, 159, 20), kR | kB, nullptr, 36);

    // The verification bar runs from 0 to 100 with no text and is created hidden.
    auto *bar = new QProgressBar(m_content);
    registerObject(QStringLiteral("ProgressBar_Verify"), bar);
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->setTextVisible(false);
    bar->setVisible(false);
    design(bar, QRect(484, 681, 116, 10), kR | kB, nullptr, 37);
}

// ---- After creation ---------------------------------------------------------------------------

// The keyboard order inside each parent follows the controls' tab indexes.
void Dlg_Main::applyTabOrder()
{
    // Only registered widgets that take focus and carry a TabIndex property are gathered, grouped
    // by parent widget. Labels, with their usual no-focus policy, and controls designed without an
    // index are left out.
    QMap<QWidget *, QList<QWidget *>> byParent;
    for (const QString &name : controlNames()) {
        auto *widget = qobject_cast<QWidget *>(controlNamed(name));
        if (widget && widget->focusPolicy() != Qt::NoFocus && widget->property("TabIndex").isValid())
            byParent[widget->parentWidget()].append(widget);
    }
    // Each parent's widgets are ordered separately, so the order between different parents is left
    // to Qt. stable_sort keeps the controlNames order for equal indexes.
    for (QList<QWidget *> &siblings : byParent) {
        std::stable_sort(siblings.begin(), siblings.end(), [](QWidget *a, QWidget *b) {
            return a->property("TabIndex").toInt() < b->property("TabIndex").toInt();
        });
        // Consecutive pairs are chained. For example, on the Details page RB_MailServerResponse
        // (8), RB_DNSServerResponse (9) and ED_ServerResponse (10) give mail to DNS to response. A
        // parent with one widget gets no call.
        for (qsizetype i = 1; i < siblings.size(); ++i)
            QWidget::setTabOrder(siblings.at(i - 1), siblings.at(i));
    }
}

// The controls' opening handlers, in the order of creation.
void Dlg_Main::openControls()
{
    // Ten opening handlers run here, in the creation order of their controls.
    ED_Log_Opening();
    RB_MailServerResponse_Opening();
    RB_DNSServerResponse_Opening();
    ED_ServerResponse_Opening();
    LB_Results_Opening();
    LB_Queue_Opening();
    CV_ConnectionStatus_Opening();
    ToolbarMain_Opening();
    GL_Instructions_Open();
    ED_EmailAddress_Opening();
}
