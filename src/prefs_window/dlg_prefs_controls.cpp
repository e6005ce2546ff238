// The controls of the preferences window: creation in three groups, each
// with its texts, design geometry, settings and handlers, and the accessors.

#include "prefs_window/dlg_prefs.h"

#include "app/prefs/prefs_ranges.h"
#include "widgets/design_font.h"
#include "prefs_window/dlg_prefs_support.h"
#include "prefs_window/editable_list.h"
#include "prefs_window/toolbar_prefs.h"
#include "texts/catalogue.h"
#include "texts/gui/email_field.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <span>

using prefswindow::runHandler;

namespace {

// Indices into m_panes. They match the order in which CreateControls0 adds the three panes, so
// that name list and this enum must change together.
enum Page { kGeneral = 0, kAdvanced = 1, kRules = 2 };

// Places a control on its design rectangle. Controls that the style draws
// taller than the design's 20 points (pop-up menus, text fields, buttons)
// keep the design's vertical middle.
void place(QWidget *control, int left, int top, int width, int height)
{
    // Controls other than pop-ups, fields and buttons get exactly their design rectangle.
    int actual = height;
    if (qobject_cast<QComboBox *>(control) || qobject_cast<QLineEdit *>(control)
        || qobject_cast<QPushButton *>(control))
        actual = std::max(height, control->sizeHint().height());
    // The extra height is split above and below the design rectangle. A pop-up designed 20 high
    // whose size hint is 26 gets height 26 and moves up (26 - 20) / 2 = 3, so its middle stays
    // where the design put it. With an odd difference such as 25, the integer halving moves it up
    // 2 and the extra point goes below. A hint smaller than the design keeps the design height.
    control->setGeometry(left, top - (actual - height) / 2, width, actual);
}

// Labels and the text fields get black text (and the fields a white
// background), whatever the desktop's colours.
void makeTextBlack(QWidget *control)
{
    // Setting a role without naming a colour group sets it in every group, disabled included. So
    // these controls keep black text whatever their state.
    QPalette palette = control->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    palette.setColor(QPalette::Text, Qt::black);
    control->setPalette(palette);
}

// A disabled field keeps the style's disabled look.
void makeFieldColours(QLineEdit *field)
{
    QPalette palette = field->palette();
    // Only the Active and Inactive groups are set; the Disabled group keeps the style's colours.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Base, Qt::white);
        palette.setColor(group, QPalette::Text, Qt::black);
    }
    field->setPalette(palette);
}

// The rows of a pop-up of numbers: each value of the setting, divided by
// the unit the pop-up shows it in.
QStringList numbers(std::span<const qint64> values, qint64 unit = 1)
{
    // Each value is divided in integer arithmetic, so the fraction is dropped. With unit 1000, a
    // value of 15000 shows as "15", 1500 as "1" and 999 as "0". An empty span gives no rows.
    QStringList items;
    for (qint64 value : values)
        items.append(QString::number(value / unit));
    return items;
}

} // namespace

// Uses m_content, so Layout must have created it first. It fills m_panes and registers Radio_Dig
// and Radio_Internal, which CreateControls1 and CreateControls2 read, so this group must run
// before them.
void Dlg_Prefs::CreateControls0()
{
    // The page panel: three panes, no tabs of its own, page 0 on view.
    auto *panel = new QStackedWidget(m_content);
    // From here on the panel is reached as TabPanel1() and through controlNamed.
    registerObject(QStringLiteral("TabPanel1"), panel);
    // The order of these names gives each pane its page index: General 0, Advanced 1, Rules 2. The
    // panes get an object name only; they are not registered, and code reaches them through
    // m_panes.
    for (const char *name : {"PaneGeneral", "PaneAdvanced", "PaneRules"}) {
        auto *page = new QWidget(panel);
        page->setObjectName(QString::fromLatin1(name));
        panel->addWidget(page);
        m_panes.append(page);
    }
    // The panel ends at 448. This leaves the strip down to kDesignHeight free for the window's
    // buttons, which sit at 465.
    place(panel, 0, 0, kDesignWidth, 448);
    // The window opens on the General pane.
    panel->setCurrentIndex(0);

    QWidget *general = m_panes.at(kGeneral);
    QWidget *advanced = m_panes.at(kAdvanced);

    // Every label is registered under its name and shows its text as plain text. A catalogue text
    // holding markup characters therefore shows them as they are, and the text is kept on one
    // line.
    const auto label = [this](QWidget *pane, const char *name, const QString &text, QRect rect,
                              Qt::Alignment alignment, const QFont &font) {
        auto *control = new QLabel(text, pane);
        registerObject(QString::fromLatin1(name), control);
        makeTextBlack(control);
        control->setTextFormat(Qt::PlainText);
        control->setAlignment(alignment | Qt::AlignVCenter);
        control->setFont(font);
        control->setWordWrap(false);
        place(control, rect.x(), rect.y(), rect.width(), rect.height());
        return control;
    };
    const QFont system = designfont::font(QString::fromLatin1(designfont::kSystem));
    const QFont title = designfont::font(QString::fromLatin1(designfont::kSystem), 0, true);
    const QFont scale = designfont::font(QStringLiteral("Geneva"), 10);
    // A separator is an empty filled frame whose background colour is the line itself. Tick marks
    // under the slider take the darker grey; rules under titles and the elbows take the lighter
    // one.
    const auto separator = [this](QWidget *pane, const char *name, QRect rect, bool tick) {
        auto *line = new QFrame(pane);
        registerObject(QString::fromLatin1(name), line);
        line->setFrameShape(QFrame::NoFrame);
        line->setAutoFillBackground(true);
        QPalette palette = line->palette();
        palette.setColor(QPalette::Window, tick ? QColor(128, 128, 128) : QColor(200, 200, 200));
        line->setPalette(palette);
        place(line, rect.x(), rect.y(), rect.width(), rect.height());
        return line;
    };
    // The first row is selected, or none at all (index -1) when there are no rows, as happens with
    // Popup_Group below.
    const auto popup = [this](QWidget *pane, const char *name, const QStringList &items, QRect rect) {
        auto *control = new QComboBox(pane);
        registerObject(QString::fromLatin1(name), control);
        control->addItems(items);
        control->setCurrentIndex(items.isEmpty() ? -1 : 0);
        place(control, rect.x(), rect.y(), rect.width(), rect.height());
        return control;
    };
    const auto checkBox = [this](QWidget *pane, const char *name, const QString &caption, QRect rect,
                                 bool checked) {
        auto *control = new QCheckBox(caption, pane);
        registerObject(QString::fromLatin1(name), control);
        control->setChecked(checked);
        place(control, rect.x(), rect.y(), rect.width(), rect.height());
        return control;
    };
    // Auto-exclusive is off, so the QButtonGroup created for each pair decides which radio of the
    // pair may be on.
    const auto radio = [this](QWidget *pane, const char *name, const QString &caption, QRect rect) {
        auto *control = new QRadioButton(caption, pane);
        registerObject(QString::fromLatin1(name), control);
        control->setAutoExclusive(false);
        place(control, rect.x(), rect.y(), rect.width(), rect.height());
        return control;
    };

    // --- General: bandwidth, connection ---
    label(general, "GroupBox5", Multilingua::kBandwidth(), {17, 9, 426, 20}, Qt::AlignLeft, title);
    // With range 0 to 100 and a step of 25, the arrow keys and page steps move through 0, 25, 50,
    // 75 and 100.
    auto *slider = new QSlider(Qt::Horizontal, general);
    registerObject(QStringLiteral("Slider_Bandwidth"), slider);
    slider->setRange(0, 100);
    slider->setValue(100);
    slider->setSingleStep(25);
    slider->setPageStep(25);
    slider->setTickPosition(QSlider::NoTicks);
    // Without tracking, valueChanged is emitted when a drag ends rather than at each position
    // passed. The bandwidth handler therefore runs once per drag; key presses still emit at once.
    slider->setTracking(false);
    place(slider, 48, 52, 360, 16);
    // Each signal reaches its handler through runHandler, which logs a failure the handler throws
    // so that the window goes on.
    connect(slider, &QSlider::valueChanged, this,
            [this, slider] { runHandler([&] { Slider_Bandwidth_ValueChanged(*slider); }); });
    // The percentage labels and the tick separators below are placed by hand under the slider,
    // which draws no ticks of its own (NoTicks).
    label(general, "StaticText4", QStringLiteral("100%"), {368, 75, 47, 20}, Qt::AlignRight, scale);
    label(general, "StaticText5", QStringLiteral("10%"), {47, 75, 44, 20}, Qt::AlignLeft, scale);
    label(general, "StaticText6", QStringLiteral("50%"), {182, 75, 100, 20}, Qt::AlignHCenter, scale);
    label(general, "StaticText8", QStringLiteral("25%"), {96, 75, 100, 20}, Qt::AlignHCenter, scale);
    label(general, "StaticText9", QStringLiteral("75%"), {267, 75, 100, 20}, Qt::AlignHCenter, scale);
    // The tick x positions 54, 140, 227, 313 and 397 are about 86 apart across the slider's span
    // from 48 to 408.
    separator(general, "Separator1", {54, 72, 2, 6}, true);
    separator(general, "Separator2", {140, 72, 2, 6}, true);
    separator(general, "Separator3", {227, 72, 2, 6}, true);
    separator(general, "Separator4", {313, 72, 2, 6}, true);
    separator(general, "Separator5", {397, 72, 2, 6}, true);
    label(general, "GroupBox6", Multilingua::kConnection(), {17, 101, 426, 20}, Qt::AlignLeft, title);
    label(general, "StaticText11", Multilingua::kThreadsLabel(), {17, 137, 73, 20}, Qt::AlignRight, system);
    popup(general, "Popup_Connections", numbers(prefsranges::kMaxConnections), {95, 137, 60, 20});
    label(general, "StaticText15", GenericStrings::kTimeOutLabel(), {198, 169, 144, 20}, Qt::AlignRight, system);
    // The timeout pop-up shows each value divided by 1000, so every row is a whole number of the
    // larger unit.
    popup(general, "Popup_TimeOut", numbers(prefsranges::kVerifierTimeOut, 1000), {344, 169, 60, 20});
    label(general, "StaticText1", GenericStrings::kRetriesLabel(), {198, 137, 144, 20}, Qt::AlignRight, system);
    popup(general, "Popup_Retries", numbers(prefsranges::kVerifierRetries), {344, 137, 60, 20});

    // --- Advanced: lookup and verification method ---
    QRadioButton *dig = radio(advanced, "Radio_Dig", Multilingua::kDig(), {28, 43, 170, 20});
    QRadioButton *internal = radio(advanced, "Radio_Internal", Multilingua::kInternal(), {204, 43, 201, 20});
    auto *lookupGroup = new QButtonGroup(advanced);
    lookupGroup->addButton(dig);
    lookupGroup->addButton(internal);
    // Both start off; once one is on, exactly one is.
    lookupGroup->setExclusive(true);
    checkBox(advanced, "CK_HighestMXOnly", Multilingua::kUseHighestPriorityServerOnly(), {28, 71, 416, 20}, false);
    popup(advanced, "Popup_LookupFailureRule",
          {Multilingua::kGood(), Multilingua::kBad(), Multilingua::kUnableToTest()}, {276, 99, 129, 20});
    label(advanced, "ST_SenderEmail", Multilingua::kSenderEmailLabel(), {61, 191, 97, 20}, Qt::AlignLeft, system);
    // toggled is emitted for changes made by code as well as by the user, so setting this box from
    // code runs CK_RCPT_ValueChanged too.
    QCheckBox *rcpt = checkBox(advanced, "CK_RCPT", Multilingua::kSimulateMessageDelivery(), {28, 163, 416, 20}, false);
    connect(rcpt, &QCheckBox::toggled, this, [this, rcpt] { runHandler([&] { CK_RCPT_ValueChanged(*rcpt); }); });
    // The sender field starts disabled. Its design height of 23 is still raised to the size hint
    // by place when the hint is taller.
    auto *sender = new EmailField(advanced);
    registerObject(QStringLiteral("ED_SenderEmail"), sender);
    makeFieldColours(sender);
    sender->setEnabled(false);
    place(sender, 157, 190, 287, 23);
    connect(sender, &QLineEdit::textChanged, this,
            [this, sender] { runHandler([&] { ED_SenderEmail_TextChanged(*sender); }); });
    QCheckBox *vrfy = checkBox(advanced, "CK_VRFY", Multilingua::kTryVRFYCommand(), {28, 221, 416, 20}, false);
    connect(vrfy, &QCheckBox::toggled, this, [this, vrfy] { runHandler([&] { CK_VRFY_ValueChanged(*vrfy); }); });
    // Created with no rows, so it starts with no current item until something adds rows to it.
    popup(advanced, "Popup_Group", {}, {93, 253, 80, 20});
    checkBox(advanced, "CK_RSET", Multilingua::kSendRSETCommand(), {187, 253, 221, 20}, false);
    QCheckBox *customHelo =
        checkBox(advanced, "CK_CustomHelo", Multilingua::kSendHELOWithThisDomainLabel(), {28, 288, 211, 20}, false);
    connect(customHelo, &QCheckBox::toggled, this,
            [this, customHelo] { runHandler([&] { CK_CustomHelo_ValueChanged(*customHelo); }); });
    // Unlike the sender field, the HELO field starts enabled. Each edit runs
    // ED_CustomHelo_TextChanged.
    auto *helo = new QLineEdit(advanced);
    registerObject(QStringLiteral("ED_CustomHelo"), helo);
    makeFieldColours(helo);
    place(helo, 229, 287, 215, 22);
    connect(helo, &QLineEdit::textChanged, this, [this, helo] { runHandler([&] { ED_CustomHelo_TextChanged(*helo); }); });
    // This vertical line and the horizontal one below it form an elbow from under the RCPT box (x
    // 36, y 185 to 203) to the sender label at x 61.
    separator(advanced, "Separator6", {36, 185, 1, 18}, false);
    separator(advanced, "Separator7", {36, 202, 20, 1}, false);
}

// Reads m_panes filled by CreateControls0. It adds the rules pane, the DNS group, the log and
// update boxes, and the Factory Settings and Cancel buttons.
void Dlg_Prefs::CreateControls1()
{
    QWidget *general = m_panes.at(kGeneral);
    QWidget *advanced = m_panes.at(kAdvanced);
    QWidget *rules = m_panes.at(kRules);
    const QFont system = designfont::font(QString::fromLatin1(designfont::kSystem));
    const QFont title = designfont::font(QString::fromLatin1(designfont::kSystem), 0, true);

    // Unlike the first group's labels, these leave word wrap at the label's default.
    const auto label = [this](QWidget *pane, const char *name, const QString &text, QRect rect,
                              Qt::Alignment alignment, const QFont &font) {
        auto *control = new QLabel(text, pane);
        registerObject(QString::fromLatin1(name), control);
        makeTextBlack(control);
        control->setTextFormat(Qt::PlainText);
        control->setAlignment(alignment | Qt::AlignVCenter);
        control->setFont(font);
        place(control, rect.x(), rect.y(), rect.width(), rect.height());
        return control;
    };
    const auto separator = [this](QWidget *pane, const char *name, QRect rect) {
        auto *line = new QFrame(pane);
        registerObject(QString::fromLatin1(name), line);
        line->setFrameShape(QFrame::NoFrame);
        line->setAutoFillBackground(true);
        QPalette palette = line->palette();
        palette.setColor(QPalette::Window, QColor(200, 200, 200));
        line->setPalette(palette);
        place(line, rect.x(), rect.y(), rect.width(), rect.height());
        return line;
    };
    const auto radio = [this](QWidget *pane, const char *name, const QString &caption, QRect rect) {
        auto *control = new QRadioButton(caption, pane);
        registerObject(QString::fromLatin1(name), control);
        control->setAutoExclusive(false);
        place(control, rect.x(), rect.y(), rect.width(), rect.height());
        return control;
    };
    const auto list = [this](QWidget *pane, const char *name, QRect rect) {
        auto *control = new cEditableList(pane);
        registerObject(QString::fromLatin1(name), control);
        place(control, rect.x(), rect.y(), rect.width(), rect.height());
        return control;
    };

    // --- Rules ---
    auto *all = new cSummaryCheckBox(kStandardButtons::kCheckAllBtn(), rules);
    registerObject(QStringLiteral("CK_ActivateAllRules"), all);
    all->setFont(system);
    all->setCheckState(Qt::Checked);
    place(all, 17, 11, 210, 20);
    // Only the user's clicks act on the rules; a state set by code does not.
    connect(all, &QCheckBox::clicked, this, [this, all] { runHandler([&] { CK_ActivateAllRules_ValueChanged(*all); }); });

    // Five columns whose widths are "24,134,110,*,24". Columns 0 and 4 get 24 and the star column
    // takes what is left: 430 - 24 - 134 - 110 - 24 = 138, less the list's frame and any scroll
    // bar. Rows can be dragged into a new order.
    cEditableList *ruleList = list(rules, "LB_Rules", {17, 41, 430, 407});
    ruleList->setColumnCount(5);
    ruleList->setFont(designfont::font(QString::fromLatin1(designfont::kSmallSystem)));
    ruleList->setDefaultRowHeight(20);
    ruleList->setHeaderShown(true);
    ruleList->setColumnWidths(QStringLiteral("24,134,110,*,24"));
    ruleList->setRowsReorderable(true);
    // The cell size the delegate passes is not used. Each paint callback returns what runHandler
    // gives back from the handler.
    ruleList->delegate()->PaintCellBackground = [this, ruleList](QPainter &g, const QSize &, int row, int column) {
        return runHandler([&] { return LB_Rules_PaintCellBackground(*ruleList, g, row, column); });
    };
    ruleList->delegate()->PaintCellText = [this, ruleList](QPainter &g, const QSize &, int row, int column, int x,
                                                           int y) {
        return runHandler([&] { return LB_Rules_PaintCellText(*ruleList, g, row, column, x, y); });
    };
    // CellPressed and MouseDown return a bool to the list, unlike the drag, move, exit and up
    // callbacks.
    ruleList->CellPressed = [this, ruleList](int row, int column, int x, int y) {
        return runHandler([&] { return LB_Rules_CellPressed(*ruleList, row, column, x, y); });
    };
    ruleList->MouseDown = [this, ruleList](int x, int y) {
        return runHandler([&] { return LB_Rules_MouseDown(*ruleList, x, y); });
    };
    ruleList->MouseDrag = [this, ruleList](int x, int y) { runHandler([&] { LB_Rules_MouseDrag(*ruleList, x, y); }); };
    ruleList->MouseExit = [this, ruleList] { runHandler([&] { LB_Rules_MouseExit(*ruleList); }); };
    ruleList->MouseMove = [this, ruleList](int x, int y) { runHandler([&] { LB_Rules_MouseMove(*ruleList, x, y); }); };
    ruleList->MouseUp = [this, ruleList](int x, int y) { runHandler([&] { LB_Rules_MouseUp(*ruleList, x, y); }); };
    ruleList->CellAction = [this, ruleList](int row, int column) {
        runHandler([&] { LB_Rules_CellAction(*ruleList, row, column); });
    };
    // A rule's value reaches the preferences file: it never holds a control
    // character, however it was typed or pasted.
    ruleList->EditorTextFilter = [](const QString &text) { return cutAtControlCharacter(text); };

    // --- Advanced ---
    label(advanced, "ST_OnLookupFailureMarkAddressAs", Multilingua::kOnLookupFailureMarkAddressAsLabel(),
          {61, 99, 220, 20}, Qt::AlignLeft, system);
    label(advanced, "StaticText17", Multilingua::kGroupLabel(), {17, 253, 72, 20}, Qt::AlignRight, system);

    // --- General: DNS server ---
    label(general, "GroupBox2", Multilingua::kDNSServer(), {17, 188, 426, 20}, Qt::AlignLeft, title);
    // The two DNS radios go into one exclusive group, so turning one on turns the other off.
    QRadioButton *defaultServer =
        radio(general, "Radio_DefaultDNSServer", Multilingua::kUseDefaultServer(), {28, 222, 416, 20});
    QRadioButton *customServer =
        radio(general, "Radio_CustomDNSServer", Multilingua::kServerListLabel(), {28, 249, 151, 20});
    auto *serverGroup = new QButtonGroup(general);
    serverGroup->addButton(defaultServer);
    serverGroup->addButton(customServer);
    serverGroup->setExclusive(true);
    // A switch between the radios emits toggled on both of them. Both handlers therefore run, one
    // for the radio turning off and one for the radio turning on.
    connect(defaultServer, &QRadioButton::toggled, this,
            [this, defaultServer] { runHandler([&] { Radio_DefaultDNSServer_ValueChanged(*defaultServer); }); });
    connect(customServer, &QRadioButton::toggled, this,
            [this, customServer] { runHandler([&] { Radio_CustomDNSServer_ValueChanged(*customServer); }); });

    // --- Advanced: log ---
    auto *log = new QCheckBox(Multilingua::kLogToFile(), advanced);
    registerObject(QStringLiteral("CK_SaveConnectionLog"), log);
    // The log box starts checked.
    log->setChecked(true);
    place(log, 28, 359, 376, 20);
    label(advanced, "StaticText21", Multilingua::kMXServerLookup(), {17, 9, 426, 20}, Qt::AlignLeft, title);
    separator(advanced, "Separator8", {17, 32, 430, 1});
    label(advanced, "StaticText22", Multilingua::kVerificationMethod(), {17, 130, 426, 20}, Qt::AlignLeft, title);
    separator(advanced, "Separator9", {17, 153, 430, 1});

    // --- General: rules under the titles ---
    separator(general, "Separator10", {17, 211, 430, 1});
    separator(general, "Separator11", {17, 124, 430, 1});
    separator(general, "Separator12", {17, 32, 430, 1});
    label(advanced, "StaticText23", Multilingua::kLog(), {17, 325, 426, 20}, Qt::AlignLeft, title);
    separator(advanced, "Separator14", {17, 349, 430, 1});

    // Three columns whose widths are "24,*,24": the address column gets 321 - 24 - 24 = 273, less
    // frame and scroll bar. Rows are shown without a header and cannot be dragged into a new
    // order.
    cEditableList *servers = list(general, "LB_Servers_DNS", {123, 249, 321, 137});
    servers->setColumnCount(3);
    servers->setFont(system);
    servers->setDefaultRowHeight(20);
    servers->setHeaderShown(false);
    servers->setColumnWidths(QStringLiteral("24,*,24"));
    servers->setRowsReorderable(false);
    servers->delegate()->PaintCellBackground = [this, servers](QPainter &g, const QSize &, int row, int column) {
        return runHandler([&] { return LB_Servers_DNS_PaintCellBackground(*servers, g, row, column); });
    };
    servers->delegate()->PaintCellText = [this, servers](QPainter &g, const QSize &, int row, int column, int x,
                                                         int y) {
        return runHandler([&] { return LB_Servers_DNS_PaintCellText(*servers, g, row, column, x, y); });
    };
    servers->CellPressed = [this, servers](int row, int column, int x, int y) {
        return runHandler([&] { return LB_Servers_DNS_CellPressed(*servers, row, column, x, y); });
    };
    servers->MouseDown = [this, servers](int x, int y) {
        return runHandler([&] { return LB_Servers_DNS_MouseDown(*servers, x, y); });
    };
    servers->MouseDrag = [this, servers](int x, int y) { runHandler([&] { LB_Servers_DNS_MouseDrag(*servers, x, y); }); };
    servers->MouseExit = [this, servers] { runHandler([&] { LB_Servers_DNS_MouseExit(*servers); }); };
    servers->MouseMove = [this, servers](int x, int y) { runHandler([&] { LB_Servers_DNS_MouseMove(*servers, x, y); }); };
    servers->MouseUp = [this, servers](int x, int y) { runHandler([&] { LB_Servers_DNS_MouseUp(*servers, x, y); }); };
    // An address is typed on one line.
    servers->EditorTextFilter = [](const QString &text) { return cutAtControlCharacter(text); };

    // This elbow runs from under the highest-MX box (x 36, y 93 to 111) to the failure-rule label
    // at x 61, like Separator6 and Separator7.
    separator(advanced, "Separator15", {36, 93, 1, 18});
    separator(advanced, "Separator16", {36, 110, 20, 1});

    // --- General: software update ---
    label(general, "GroupBox51", kCheckForUpdates::kSoftwareUpdate(), {17, 395, 394, 20}, Qt::AlignLeft, title);
    separator(general, "Separator13", {17, 418, 430, 1});
    // The update box is left at QCheckBox's default state, unchecked.
    auto *updates = new QCheckBox(kCheckForUpdates::kCheckforUpdatesatLaunch(), general);
    registerObject(QStringLiteral("CK_CheckUpdatesAtLaunch"), updates);
    place(updates, 29, 428, 394, 20);

    // --- The window's buttons ---
    auto *defaults = new QPushButton(kStandardButtons::kFactorySettingsBtn(), m_content);
    registerObject(QStringLiteral("PB_Defaults"), defaults);
    // Without auto-default, Return does not press Factory Settings even while it has focus; Return
    // goes to the default button, OK.
    defaults->setAutoDefault(false);
    place(defaults, 20, 465, 152, 20);
    connect(defaults, &QPushButton::clicked, this,
            [this, defaults] { runHandler([&] { PB_Defaults_Pressed(*defaults); }); });
    auto *cancel = new QPushButton(kStandardButtons::kCancelBtn(), m_content);
    registerObject(QStringLiteral("PB_Cancel"), cancel);
    cancel->setAutoDefault(false);
    place(cancel, 242, 465, 95, 20);
    connect(cancel, &QPushButton::clicked, this, [this, cancel] { runHandler([&] { PB_Cancel_Pressed(*cancel); }); });
}

// Runs last. The focus chain at its end looks up controls of all three groups, and the lookup
// connections need Radio_Dig and Radio_Internal from CreateControls0.
void Dlg_Prefs::CreateControls2()
{
    auto *ok = new QPushButton(kStandardButtons::kOkBtn(), m_content);
    registerObject(QStringLiteral("PB_Ok"), ok);
    // As the default button, OK is pressed by Return wherever focus is, except on a button with
    // auto-default.
    ok->setDefault(true);
    place(ok, 349, 465, 95, 20);
    connect(ok, &QPushButton::clicked, this, [this, ok] { runHandler([&] { PB_Ok_Pressed(*ok); }); });

    // The toolbar belongs to the dialog itself, not to m_content. It goes first in m_frame, above
    // the content area, so the design coordinates measured in m_content never include it.
    auto *toolbar = new Toolbar_Prefs(this);
    registerObject(QStringLiteral("ToolbarPrefs"), toolbar);
    m_frame->insertWidget(0, toolbar);
    // The toolbar passes the item that was pressed, and ToolbarPrefs_Pressed receives it.
    connect(toolbar, &Toolbar_Prefs::Pressed, this,
            [this, toolbar](QAction *item) { runHandler([&] { ToolbarPrefs_Pressed(*toolbar, item); }); });

    // The panes' notes, shown when they apply.
    const QFont note = designfont::font(QString::fromLatin1(designfont::kSmallSystem));
    // Notes wrap within their rectangle and are right-aligned. They start hidden, and
    // showEmptyRuleNote and showServerGroupState show them.
    const auto noteLabel = [this, &note](QWidget *pane, const char *name, const QString &text, QRect rect,
                                         const QColor &colour) {
        auto *control = new QLabel(text, pane);
        registerObject(QString::fromLatin1(name), control);
        control->setTextFormat(Qt::PlainText);
        control->setFont(note);
        control->setWordWrap(true);
        control->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        QPalette palette = control->palette();
        palette.setColor(QPalette::WindowText, colour);
        control->setPalette(palette);
        place(control, rect.x(), rect.y(), rect.width(), rect.height());
        control->hide();
        return control;
    };
    // Red, at the top right of the rules pane (x 232 to 447), beside the summary box, which ends
    // at x 227.
    noteLabel(m_panes.at(kRules), "ST_EmptyRuleNote", Multilingua::kRuleWithoutTextDecidesNothing(),
              {232, 5, 215, 32}, QColor(200, 0, 0));
    // Placed on the same row as the DNS server title (y 188). Being right-aligned, its text sits
    // at the right end, clear of the title's text on the left.
    noteLabel(m_panes.at(kGeneral), "ST_DigOnlyNote", Multilingua::kServerListDigOnly(), {130, 188, 313, 20},
              QColor(90, 90, 90));
    // A switch between Dig and Internal emits toggled on both radios, so showServerGroupState runs
    // twice for each switch.
    for (QRadioButton *lookup : {Radio_Dig(), Radio_Internal()}) {
        connect(lookup, &QRadioButton::toggled, this, [this] { runHandler([&] { showServerGroupState(); }); });
    }

    // Keyboard focus: each pane top to bottom, then the window's buttons.
    const QList<QWidget *> order = {
        Slider_Bandwidth(), Popup_Connections(), Popup_TimeOut(), Popup_Retries(), Radio_DefaultDNSServer(),
        Radio_CustomDNSServer(), LB_Servers_DNS(), CK_CheckUpdatesAtLaunch(), Radio_Dig(), Radio_Internal(),
        CK_HighestMXOnly(), Popup_LookupFailureRule(), CK_RCPT(), ED_SenderEmail(), CK_VRFY(), Popup_Group(),
        CK_RSET(), CK_CustomHelo(), ED_CustomHelo(), CK_SaveConnectionLog(), CK_ActivateAllRules(), LB_Rules(),
        PB_Defaults(), PB_Cancel(), PB_Ok()};
    // Chains each widget to the next, pair by pair: 25 widgets make 24 calls, so focus goes from
    // the slider through every pane to OK.
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order.at(i - 1), order.at(i));
}

// ---- Accessors ---------------------------------------------------------------------

QStackedWidget *Dlg_Prefs::TabPanel1() const { return control<QStackedWidget>("TabPanel1"); }
// Each accessor looks its name up through control<T>. It gives nullptr when no control is
// registered under the name and throws IllegalCastException when the control is of another class.
// The name must match the string passed to registerObject.
QLabel *Dlg_Prefs::GroupBox5() const { return control<QLabel>("GroupBox5"); }
QSlider *Dlg_Prefs::Slider_Bandwidth() const { return control<QSlider>("Slider_Bandwidth"); }
QLabel *Dlg_Prefs::StaticText4() const { return control<QLabel>("StaticText4"); }
QLabel *Dlg_Prefs::StaticText5() const { return control<QLabel>("StaticText5"); }
QLabel *Dlg_Prefs::StaticText6() const { return control<QLabel>("StaticText6"); }
QLabel *Dlg_Prefs::StaticText8() const { return control<QLabel>("StaticText8"); }
QLabel *Dlg_Prefs::StaticText9() const { return control<QLabel>("StaticText9"); }
QFrame *Dlg_Prefs::Separator1() const { return control<QFrame>("Separator1"); }
QFrame *Dlg_Prefs::Separator2() const { return control<QFrame>("Separator2"); }
QFrame *Dlg_Prefs::Separator3() const { return control<QFrame>("Separator3"); }
QFrame *Dlg_Prefs::Separator4() const { return control<QFrame>("Separator4"); }
QFrame *Dlg_Prefs::Separator5() const { return control<QFrame>("Separator5"); }
QLabel *Dlg_Prefs::GroupBox6() const { return control<QLabel>("GroupBox6"); }
QLabel *Dlg_Prefs::StaticText11() const { return control<QLabel>("StaticText11"); }
QComboBox *Dlg_Prefs::Popup_Connections() const { return control<QComboBox>("Popup_Connections"); }
QLabel *Dlg_Prefs::StaticText15() const { return control<QLabel>("StaticText15"); }
QComboBox *Dlg_Prefs::Popup_TimeOut() const { return control<QComboBox>("Popup_TimeOut"); }
QLabel *Dlg_Prefs::StaticText1() const { return control<QLabel>("StaticText1"); }
QComboBox *Dlg_Prefs::Popup_Retries() const { return control<QComboBox>("Popup_Retries"); }
QRadioButton *Dlg_Prefs::Radio_Dig() const { return control<QRadioButton>("Radio_Dig"); }
QRadioButton *Dlg_Prefs::Radio_Internal() const { return control<QRadioButton>("Radio_Internal"); }
QCheckBox *Dlg_Prefs::CK_HighestMXOnly() const { return control<QCheckBox>("CK_HighestMXOnly"); }
QComboBox *Dlg_Prefs::Popup_LookupFailureRule() const { return control<QComboBox>("Popup_LookupFailureRule"); }
QLabel *Dlg_Prefs::ST_SenderEmail() const { return control<QLabel>("ST_SenderEmail"); }
QCheckBox *Dlg_Prefs::CK_RCPT() const { return control<QCheckBox>("CK_RCPT"); }
EmailField *Dlg_Prefs::ED_SenderEmail() const { return control<EmailField>("ED_SenderEmail"); }
QCheckBox *Dlg_Prefs::CK_VRFY() const { return control<QCheckBox>("CK_VRFY"); }
QComboBox *Dlg_Prefs::Popup_Group() const { return control<QComboBox>("Popup_Group"); }
QCheckBox *Dlg_Prefs::CK_RSET() const { return control<QCheckBox>("CK_RSET"); }
QCheckBox *Dlg_Prefs::CK_CustomHelo() const { return control<QCheckBox>("CK_CustomHelo"); }
QLineEdit *Dlg_Prefs::ED_CustomHelo() const { return control<QLineEdit>("ED_CustomHelo"); }
QFrame *Dlg_Prefs::Separator6() const { return control<QFrame>("Separator6"); }
QFrame *Dlg_Prefs::Separator7() const { return control<QFrame>("Separator7"); }
// Registered as a cSummaryCheckBox, so the cast to that class succeeds.
cSummaryCheckBox *Dlg_Prefs::CK_ActivateAllRules() const { return control<cSummaryCheckBox>("CK_ActivateAllRules"); }
cEditableList *Dlg_Prefs::LB_Rules() const { return control<cEditableList>("LB_Rules"); }
QLabel *Dlg_Prefs::ST_OnLookupFailureMarkAddressAs() const { return control<QLabel>("ST_OnLookupFailureMarkAddressAs"); }
QLabel *Dlg_Prefs::StaticText17() const { return control<QLabel>("StaticText17"); }
QLabel *Dlg_Prefs::GroupBox2() const { return control<QLabel>("GroupBox2"); }
QRadioButton *Dlg_Prefs::Radio_DefaultDNSServer() const { return control<QRadioButton>("Radio_DefaultDNSServer"); }
QRadioButton *Dlg_Prefs::Radio_CustomDNSServer() const { return control<QRadioButton>("Radio_CustomDNSServer"); }
QCheckBox *Dlg_Prefs::CK_SaveConnectionLog() const { return control<QCheckBox>("CK_SaveConnectionLog"); }
QLabel *Dlg_Prefs::StaticText21() const { return control<QLabel>("StaticText21"); }
QFrame *Dlg_Prefs::Separator8() const { return control<QFrame>("Separator8"); }
QLabel *Dlg_Prefs::StaticText22() const { return control<QLabel>("StaticText22"); }
QFrame *Dlg_Prefs::Separator9() const { return control<QFrame>("Separator9"); }
QFrame *Dlg_Prefs::Separator10() const { return control<QFrame>("Separator10"); }
QFrame *Dlg_Prefs::Separator11() const { return control<QFrame>("Separator11"); }
QFrame *Dlg_Prefs::Separator12() const { return control<QFrame>("Separator12"); }
QLabel *Dlg_Prefs::StaticText23() const { return control<QLabel>("StaticText23"); }
QFrame *Dlg_Prefs::Separator14() const { return control<QFrame>("Separator14"); }
cEditableList *Dlg_Prefs::LB_Servers_DNS() const { return control<cEditableList>("LB_Servers_DNS"); }
QFrame *Dlg_Prefs::Separator15() const { return control<QFrame>("Separator15"); }
QFrame *Dlg_Prefs::Separator16() const { return control<QFrame>("Separator16"); }
QLabel *Dlg_Prefs::GroupBox51() const { return control<QLabel>("GroupBox51"); }
QFrame *Dlg_Prefs::Separator13() const { return control<QFrame>("Separator13"); }
QCheckBox *Dlg_Prefs::CK_CheckUpdatesAtLaunch() const { return control<QCheckBox>("CK_CheckUpdatesAtLaunch"); }
QPushButton *Dlg_Prefs::PB_Defaults() const { return control<QPushButton>("PB_Defaults"); }
QPushButton *Dlg_Prefs::PB_Cancel() const { return control<QPushButton>("PB_Cancel"); }
QPushButton *Dlg_Prefs::PB_Ok() const { return control<QPushButton>("PB_Ok"); }
// Registered like the other controls, though its parent is the dialog rather than m_content.
Toolbar_Prefs *Dlg_Prefs::ToolbarPrefs() const { return control<Toolbar_Prefs>("ToolbarPrefs"); }
QLabel *Dlg_Prefs::ST_EmptyRuleNote() const { return control<QLabel>("ST_EmptyRuleNote"); }
QLabel *Dlg_Prefs::ST_DigOnlyNote() const { return control<QLabel>("ST_DigOnlyNote"); }
