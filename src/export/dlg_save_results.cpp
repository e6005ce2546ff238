/*
 * A single shared instance of the export options dialog. When built, it loads the stored save
 * filter, the custom fields and the delimiter into its controls. On OK it writes them back to
 * MainSettings and saves them. Any reject sets the stored filter to 0, which is how File_Save
 * learns of a cancel. _CreateControls0 makes the controls and registers each by name in m_controls
 * and in build order in m_order. Every accessor looks its control up by name and checks its class,
 * so the opening steps must follow CreateControls. The dialog deletes itself when it closes, and
 * instance then builds a new one.
 */
#include "export/dlg_save_results.h"

#include "app/core/failures.h"
#include "app/gui/named_pictures.h"
#include "app/prefs/main_settings.h"
#include "widgets/design_font.h"
#include "widgets/desktop_canvas.h"
#include "widgets/list_box.h"
#include "model/results_export.h"
#include "texts/catalogue.h"
#include "texts/gui/reDevuvod_gui.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

using namespace resultsexport;

namespace {

// A QPointer clears itself when the dialog is deleted, so a deleted dialog is never handed out.
QPointer<Dlg_SaveResults> &theInstance()
{
    static QPointer<Dlg_SaveResults> instance;
    return instance;
}

// Throws instead of returning null, so callers can use the settings directly.
MainSettings &settings()
{
    MainSettings *settings = AppSettings();
    if (!settings)
        throw NilObjectException(QStringLiteral("The application object does not exist."));
    return *settings;
}

// The rows of the delimiter pop-up: caption and the setting's value.
struct DelimiterRow {
    // caption takes a string argument; this dialog always passes an empty one.
    QString (*caption)(const QString &);
    const char *value;
};
// The order of these rows is the order of the pop-up's items, and PB_Ok_Pressed reads the value
// back by that index. Row 0, the tab, is the fallback.
const DelimiterRow kDelimiters[] = {
    {&GenericStrings::kDelTab, "\t"},
    {&GenericStrings::kDelComma, ","},
    {&GenericStrings::kDelColon, ":"},
    {&GenericStrings::kDelSemicolon, ";"},
};

constexpr QRgb kSelectedRowColor = 0x2E8AF7;
constexpr QRgb kRowColor = 0xF5F5F5;

// The lowest width given to the delimiter pop-up when a long label leaves
// it less room.
constexpr int kLeastPopupWidth = 60;

} // namespace

// ---- The instance ----------------------------------------------------------------

Dlg_SaveResults *Dlg_SaveResults::instance()
{
    // Returns the live dialog if one exists. Otherwise it builds one with no parent and records
    // it; the dialog is not shown here.
    if (Dlg_SaveResults *open = theInstance().data())
        return open;
    auto *dialog = new Dlg_SaveResults(nullptr);
    theInstance() = dialog;
    return dialog;
}

// Unlike instance, never builds a dialog: returns null when none exists.
Dlg_SaveResults *Dlg_SaveResults::openInstance()
{
    return theInstance().data();
}

Dlg_SaveResults::Dlg_SaveResults(QWidget *parent) : QDialog(parent)
{
    // A failure here passes to the caller; the half-built dialog goes with
    // the constructor.
    Layout();
    // Every opening step looks its controls up by name, so it must come after this call.
    CreateControls();
    // The controls' own opening work, then the window's.
    Canvas1_Opening();
    Canvas2_Opening();
    Canvas3_Opening();
    LB_CustomFields_Opening();
    ST_FieldDelimiter_Opening();
    AddMenuHandlers();
    // Runs after ST_FieldDelimiter_Opening has laid out the pop-up and before the dialog is shown.
    Event_Opening();
}

// ---- Building ----------------------------------------------------------------------

void Dlg_SaveResults::Layout()
{
    setWindowTitle(kStandardButtons::kExportBtn());
    setObjectName(QStringLiteral("Dlg_SaveResults"));
    // A movable modal dialog with a title bar and a minimise button, no close
    // or maximise button, of a fixed size; deleted when it closes.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint);
    setWindowModality(Qt::ApplicationModal);
    // With exec, closing therefore ends in deletion, and the QPointer in theInstance then reads
    // null.
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(kWidth, kHeight);
    setSizeGripEnabled(false);
}

void Dlg_SaveResults::CreateControls()
{
    _CreateControls0();
}

// m_order keeps the build order, which the tab order follows. The objectName and the lookup key
// are the same string.
void Dlg_SaveResults::registerControl(const char *name, QWidget *control, const QRect &rect)
{
    const QString key = QString::fromLatin1(name);
    control->setObjectName(key);
    control->setGeometry(rect);
    m_controls.insert(key, control);
    m_order.append(key);
}

void Dlg_SaveResults::_CreateControls0()
{
    // The fonts come from designfont by design name: bold for the headings and small for the field
    // list.
    const QFont systemFont = designfont::font(QStringLiteral("System"));
    const QFont boldFont = designfont::font(QStringLiteral("System"), 0, true);
    const QFont smallFont = designfont::font(QStringLiteral("SmallSystem"));

    const auto checkBox = [&](const char *name, const QString &caption, const QRect &rect) {
        auto *box = new QCheckBox(caption, this);
        box->setFont(systemFont);
        registerControl(name, box, rect);
    };
    const auto canvas = [&](const char *name, const QRect &rect) {
        auto *picture = new DesktopCanvas(this);
        picture->setTransparent(true);
        registerControl(name, picture, rect);
    };
    const auto label = [&](const char *name, const QString &text, const QRect &rect, const QFont &font) {
        auto *heading = new QLabel(text, this);
        heading->setTextFormat(Qt::PlainText);
        heading->setFont(font);
        heading->setWordWrap(false);
        heading->setTextInteractionFlags(Qt::NoTextInteraction);
        heading->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        registerControl(name, heading, rect);
    };
    const auto separator = [&](const char *name, const QRect &rect) {
        auto *line = new QFrame(this);
        line->setFrameShape(QFrame::HLine);
        line->setFrameShadow(QFrame::Sunken);
        registerControl(name, line, rect);
    };
    const auto button = [&](const char *name, const QString &caption, const QRect &rect) {
        auto *push = new QPushButton(caption, this);
        push->setFont(systemFont);
        push->setAutoDefault(false);
        // Styles give push buttons their own height: the button keeps its
        // design width and is centred on its design line.
        push->ensurePolished();
        // For example, OK's design rectangle is at y 287 with height 20, so its centre is 296. If
        // the style asks for 26 pixels, the top is 296 - 13 + 1 = 284 and the button reaches 309.
        const int height = std::max(rect.height(), push->sizeHint().height());
        registerControl(name, push, QRect(rect.left(), rect.center().y() - height / 2 + 1, rect.width(), height));
        return push;
    };

    // The first two boxes sit under the positive heading (y 14), the next two under the negative
    // heading (y 102) and the last two under the others heading (y 191).
    checkBox("CK_Good", Multilingua::kValidAddresses(), QRect(22, 46, 238, 20));
    checkBox("CK_LooksGood", Multilingua::kAddressesLookingValid(), QRect(22, 70, 238, 20));
    checkBox("CK_Bad", Multilingua::kBadAddresses(), QRect(22, 134, 250, 20));
    checkBox("CK_LooksBad", Multilingua::kAddressesLookingBad(), QRect(22, 159, 250, 20));
    checkBox("CK_Untested", Multilingua::kAddressesUntested(), QRect(22, 223, 250, 20));
    checkBox("CK_Error", Multilingua::kAddressesCausingErrors(), QRect(22, 248, 270, 20));

    // OK is the default button, so Enter presses it. The button helper turns off auto-default, so
    // Cancel does not take that role when it gets focus.
    QPushButton *ok = button("PB_Ok", kStandardButtons::kOkBtn(), QRect(465, 287, 85, 20));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &Dlg_SaveResults::PB_Ok_Pressed);
    QPushButton *cancel = button("PB_Cancel", kStandardButtons::kCancelBtn(), QRect(372, 287, 85, 20));
    connect(cancel, &QPushButton::clicked, this, &Dlg_SaveResults::PB_Cancel_Pressed);

    // Each canvas sits beside a heading: Canvas2 beside the positive one gets the OK picture,
    // Canvas1 beside the negative one the KO picture, and Canvas3 beside the others the alert (see
    // the Canvas*_Opening methods).
    canvas("Canvas1", QRect(244, 104, 16, 16));
    canvas("Canvas2", QRect(244, 16, 16, 16));
    canvas("Canvas3", QRect(244, 193, 16, 16));

    checkBox("CK_RemoveFromList", Multilingua::kRemoveEntriesFromList(), QRect(312, 248, 238, 20));

    // The two radio buttons share this parent, so Qt keeps them exclusive. Event_Opening later
    // checks one of them according to the filter.
    auto *original = new QRadioButton(Multilingua::kOriginalData(), this);
    original->setFont(systemFont);
    original->setChecked(true);
    registerControl("RB_OriginalData", original, QRect(312, 46, 238, 20));
    auto *custom = new QRadioButton(Multilingua::kCustom(), this);
    custom->setFont(systemFont);
    registerControl("RB_CustomData", custom, QRect(312, 70, 238, 20));
    // A switch toggles both buttons, so both handlers run, and each sets the same enabled state on
    // the custom-field controls.
    connect(original, &QRadioButton::toggled, this, &Dlg_SaveResults::RB_OriginalData_ValueChanged);
    connect(custom, &QRadioButton::toggled, this, &Dlg_SaveResults::RB_CustomData_ValueChanged);

    label("StaticText1", Multilingua::kResultsPositive(), QRect(22, 14, 210, 20), boldFont);
    separator("Separator1", QRect(22, 35, 238, 5));
    label("StaticText2", Multilingua::kResultsNegative(), QRect(22, 102, 210, 20), boldFont);
    separator("Separator2", QRect(22, 123, 238, 5));
    label("StaticText3", Multilingua::kResultsOthers(), QRect(22, 191, 210, 20), boldFont);
    separator("Separator3", QRect(22, 212, 238, 5));
    label("StaticText4", Multilingua::kSaveResults(), QRect(312, 14, 238, 20), boldFont);
    separator("Separator4", QRect(312, 35, 238, 5));

    // A one-column list of checkable field names, filled by LoadCustomFields and headed in
    // LB_CustomFields_Opening.
    auto *fields = new QTableWidget(0, 1, this);
    fields->setFont(smallFont);
    fields->verticalHeader()->setVisible(false);
    fields->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    fields->verticalHeader()->setDefaultSectionSize(18);
    fields->horizontalHeader()->setVisible(true);
    fields->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    fields->horizontalHeader()->setSectionsClickable(false);
    fields->horizontalHeader()->setHighlightSections(false);
    fields->setShowGrid(false);
    fields->setSortingEnabled(false);
    fields->setSelectionMode(QAbstractItemView::SingleSelection);
    fields->setSelectionBehavior(QAbstractItemView::SelectRows);
    fields->setEditTriggers(QAbstractItemView::NoEditTriggers);
    fields->setDragEnabled(false);
    fields->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    fields->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    fields->setCornerButtonEnabled(false);
    fields->setFrameShape(QFrame::StyledPanel);
    // Below the rows the list shows the rows' light grey.
    QPalette listColors = fields->palette();
    listColors.setColor(QPalette::Base, QColor(kRowColor));
    fields->setPalette(listColors);
    // Cell backgrounds are painted by LB_CustomFields_PaintCellBackground through the delegate's
    // PaintCellBackground hook.
    auto *cells = new CellPaintDelegate(fields);
    cells->PaintCellBackground = [this](QPainter &g, const QSize &cell, int row, int column) {
        return LB_CustomFields_PaintCellBackground(g, cell, row, column);
    };
    fields->setItemDelegate(cells);
    // The field list, its label and the pop-up start disabled; the radio handlers enable them only
    // while custom data is chosen.
    fields->setEnabled(false);
    registerControl("LB_CustomFields", fields, QRect(332, 95, 218, 114));

    label("ST_FieldDelimiter", Multilingua::kFieldDelimiterLabel(), QRect(332, 217, 100, 20), systemFont);
    // This works here because the label was registered on the line above.
    ST_FieldDelimiter()->setEnabled(false);

    auto *delimiters = new QComboBox(this);
    delimiters->setFont(systemFont);
    delimiters->setEditable(false);
    delimiters->setEnabled(false);
    registerControl("Popup_FieldDelimiter", delimiters, QRect(435, 216, 115, 19));
    // The pop-up keeps its style's height, centred on its design line.
    delimiters->ensurePolished();
    const int popupHeight = std::max(19, delimiters->sizeHint().height());
    // For example, a style height of 25 gives a top of 216 + 9 - 12 = 213, keeping the same centre
    // line. ST_FieldDelimiter_Opening later changes only x and width.
    delimiters->setGeometry(435, 216 + 19 / 2 - popupHeight / 2, 115, popupHeight);

    // The keyboard order is the build order; the canvases and labels take
    // no focus.
    QWidget *previous = nullptr;
    for (const QString &name : std::as_const(m_order)) {
        QWidget *widget = m_controls.value(name);
        if (!widget || widget->focusPolicy() == Qt::NoFocus)
            continue;
        if (previous)
            setTabOrder(previous, widget);
        previous = widget;
    }
}

void Dlg_SaveResults::AddMenuHandlers()
{
    // Select All in the Edit menu acts on the focused control through EditSelectAllMenu_Action.
    AddMenuHandler(QStringLiteral("EditSelectAllMenu"), [this] { return EditSelectAllMenu_Action(); });
}

// ---- Accessors ------------------------------------------------------------------------

QWidget *Dlg_SaveResults::controlNamed(const QString &name) const
{
    // Null for an unknown name or for a control that is already deleted.
    return m_controls.value(name).data();
}

void Dlg_SaveResults::throwIllegalCast(const char *name)
{
    throw IllegalCastException(QStringLiteral("%1 is not of the accessor's class").arg(QLatin1String(name)));
}

template <class T>
T *Dlg_SaveResults::control(const char *name) const
{
    // Throws NilObjectException for a missing control and, through throwIllegalCast,
    // IllegalCastException when qobject_cast finds another class.
    QWidget *widget = controlNamed(QLatin1String(name));
    if (!widget)
        throw NilObjectException(QStringLiteral("%1 does not exist").arg(QLatin1String(name)));
    T *typed = qobject_cast<T *>(widget);
    if (!typed)
        throwIllegalCast(name);
    return typed;
}

// Each accessor looks its control up on every call, so a name that was never registered throws at
// the first use.
QCheckBox *Dlg_SaveResults::CK_Good() const { return control<QCheckBox>("CK_Good"); }
QCheckBox *Dlg_SaveResults::CK_LooksGood() const { return control<QCheckBox>("CK_LooksGood"); }
QCheckBox *Dlg_SaveResults::CK_Bad() const { return control<QCheckBox>("CK_Bad"); }
QCheckBox *Dlg_SaveResults::CK_LooksBad() const { return control<QCheckBox>("CK_LooksBad"); }
QCheckBox *Dlg_SaveResults::CK_Untested() const { return control<QCheckBox>("CK_Untested"); }
QCheckBox *Dlg_SaveResults::CK_Error() const { return control<QCheckBox>("CK_Error"); }
QPushButton *Dlg_SaveResults::PB_Ok() const { return control<QPushButton>("PB_Ok"); }
QPushButton *Dlg_SaveResults::PB_Cancel() const { return control<QPushButton>("PB_Cancel"); }
DesktopCanvas *Dlg_SaveResults::Canvas1() const { return control<DesktopCanvas>("Canvas1"); }
DesktopCanvas *Dlg_SaveResults::Canvas2() const { return control<DesktopCanvas>("Canvas2"); }
DesktopCanvas *Dlg_SaveResults::Canvas3() const { return control<DesktopCanvas>("Canvas3"); }
QCheckBox *Dlg_SaveResults::CK_RemoveFromList() const { return control<QCheckBox>("CK_RemoveFromList"); }
QRadioButton *Dlg_SaveResults::RB_OriginalData() const { return control<QRadioButton>("RB_OriginalData"); }
QRadioButton *Dlg_SaveResults::RB_CustomData() const { return control<QRadioButton>("RB_CustomData"); }
QLabel *Dlg_SaveResults::StaticText1() const { return control<QLabel>("StaticText1"); }
QFrame *Dlg_SaveResults::Separator1() const { return control<QFrame>("Separator1"); }
QLabel *Dlg_SaveResults::StaticText2() const { return control<QLabel>("StaticText2"); }
QFrame *Dlg_SaveResults::Separator2() const { return control<QFrame>("Separator2"); }
QLabel *Dlg_SaveResults::StaticText3() const { return control<QLabel>("StaticText3"); }
QFrame *Dlg_SaveResults::Separator3() const { return control<QFrame>("Separator3"); }
QLabel *Dlg_SaveResults::StaticText4() const { return control<QLabel>("StaticText4"); }
QFrame *Dlg_SaveResults::Separator4() const { return control<QFrame>("Separator4"); }
QTableWidget *Dlg_SaveResults::LB_CustomFields() const { return control<QTableWidget>("LB_CustomFields"); }
QLabel *Dlg_SaveResults::ST_FieldDelimiter() const { return control<QLabel>("ST_FieldDelimiter"); }
QComboBox *Dlg_SaveResults::Popup_FieldDelimiter() const { return control<QComboBox>("Popup_FieldDelimiter"); }

// ---- Opening -----------------------------------------------------------------------------

void Dlg_SaveResults::Event_Opening()
{
    // A box is checked only when all of its bits are set in the stored filter. The boxes start
    // unchecked, so for example kValid + kBad checks just CK_Good and CK_Bad.
    const qint64 filter = settings().Prefs_SaveResultFilter;
    const std::pair<qint64, QCheckBox *> classes[] = {
        {kValid, CK_Good()},       {kLooksValid, CK_LooksGood()}, {kBad, CK_Bad()},
        {kLooksBad, CK_LooksBad()}, {kUntested, CK_Untested()},    {kUnableToTest, CK_Error()},
    };
    for (const auto &[bit, box] : classes) {
        if ((filter & bit) == bit)
            box->setChecked(true);
    }
    // The radio choice follows the kSourceLines bit; when it is clear, custom data is chosen and
    // the custom controls become enabled.
    if ((filter & kSourceLines) == kSourceLines)
        RB_OriginalData()->setChecked(true);
    else
        RB_CustomData()->setChecked(true);
    if ((filter & kRemoveExported) == kRemoveExported)
        CK_RemoveFromList()->setChecked(true);
    // LoadCustomFields appends kColumnCount rows to the list, which starts empty.
    LoadFieldDelimiters();
    LoadCustomFields();
}

// Matches the stored delimiter to a row through its caption: the value picks a caption, and the
// caption then picks the pop-up row. A stored value that matches no row falls back to the tab row.
// Whenever the tab row ends up selected, the stored setting becomes a tab.
void Dlg_SaveResults::LoadFieldDelimiters()
{
    QComboBox *popup = Popup_FieldDelimiter();
    popup->clear();
    for (const DelimiterRow &row : kDelimiters)
        popup->addItem(row.caption(QString()));
    MainSettings &stored = settings();
    QString caption = GenericStrings::kDelTab();
    for (const DelimiterRow &row : kDelimiters) {
        if (stored.Prefs_ExportDelimiter == QLatin1String(row.value))
            caption = row.caption(QString());
    }
    // Set to -1 first, so a caption found nowhere leaves no selection and the fallback below takes
    // row 0.
    popup->setCurrentIndex(-1);
    for (int row = 0; row < popup->count(); ++row) {
        if (popup->itemText(row) == caption) {
            popup->setCurrentIndex(row);
            break;
        }
    }
    if (popup->currentIndex() < 0)
        popup->setCurrentIndex(0);
    if (popup->currentIndex() == 0)
        stored.Prefs_ExportDelimiter = QStringLiteral("\t");
}

// An empty custom setting checks every field; otherwise each row follows its flag from
// columnsFromSetting. Row r stands for column r, which PB_Ok_Pressed relies on when it reads the
// rows back.
void Dlg_SaveResults::LoadCustomFields()
{
    QTableWidget *list = LB_CustomFields();
    const QString custom = settings().Prefs_SaveResultCustom;
    const ColumnFlags flags = columnsFromSetting(custom);
    for (int column = 0; column < kColumnCount; ++column) {
        const int row = list->rowCount();
        list->insertRow(row);
        auto *item = new QTableWidgetItem(columnTitle(column));
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(custom.isEmpty() || flags[column] ? Qt::Checked : Qt::Unchecked);
        list->setItem(row, 0, item);
    }
}

void Dlg_SaveResults::LB_CustomFields_Opening()
{
    LB_CustomFields()->setHorizontalHeaderLabels({Multilingua::kFields()});
}

// Sizes the label to its measured text plus 3 pixels and places the pop-up 3 pixels to its right,
// reaching to 20 pixels from the dialog's edge but never narrower than kLeastPopupWidth. For
// example, a label at x 332 that measures 90 gets width 93, and the pop-up starts at 428 with
// width kWidth - 448.
void Dlg_SaveResults::ST_FieldDelimiter_Opening()
{
    QLabel *label = ST_FieldDelimiter();
    QComboBox *popup = Popup_FieldDelimiter();
    const int measure = reDevuvod::Graph_GetTextSizeinPixels(label->text(), label->font().family(), 0, false);
    label->setGeometry(label->x(), label->y(), measure + 3, label->height());
    const int left = label->x() + label->width() + 3;
    popup->setGeometry(left, popup->y(), std::max(kLeastPopupWidth, kWidth - left - 20), popup->height());
}

void Dlg_SaveResults::Canvas1_Opening()
{
    // Canvas1 sits beside the negative-results heading.
    Canvas1()->setBackdrop(Icon_KO_Thick());
}

void Dlg_SaveResults::Canvas2_Opening()
{
    // Canvas2 sits beside the positive-results heading.
    Canvas2()->setBackdrop(Icon_OK_Thick());
}

void Dlg_SaveResults::Canvas3_Opening()
{
    // Canvas3 sits beside the other-results heading.
    Canvas3()->setBackdrop(IconAlert());
}

// ---- Events ------------------------------------------------------------------------------

void Dlg_SaveResults::RB_OriginalData_ValueChanged()
{
    // The custom-field controls are enabled only while original data is not chosen.
    const bool enabled = !RB_OriginalData()->isChecked();
    LB_CustomFields()->setEnabled(enabled);
    ST_FieldDelimiter()->setEnabled(enabled);
    Popup_FieldDelimiter()->setEnabled(enabled);
}

void Dlg_SaveResults::RB_CustomData_ValueChanged()
{
    const bool enabled = RB_CustomData()->isChecked();
    LB_CustomFields()->setEnabled(enabled);
    ST_FieldDelimiter()->setEnabled(enabled);
    Popup_FieldDelimiter()->setEnabled(enabled);
}

bool Dlg_SaveResults::LB_CustomFields_PaintCellBackground(QPainter &g, const QSize &cell, int row, int)
{
    bool selected = false;
    // Selection is taken from the list's own item, so the painted colour follows the current
    // selection. The column is ignored.
    if (QTableWidget *list = LB_CustomFields(); row >= 0 && row < list->rowCount()) {
        if (QTableWidgetItem *item = list->item(row, 0))
            selected = item->isSelected();
    }
    // Always paints the whole cell and returns true.
    g.fillRect(QRect(QPoint(0, 0), cell), QColor(selected ? kSelectedRowColor : kRowColor));
    return true;
}

// The stored filter is the sum of the bits whose controls are checked; for example, only CK_Good
// and original data gives kValid + kSourceLines. With every box unchecked and custom data chosen
// the sum is 0, which File_Save treats as a cancel.
void Dlg_SaveResults::PB_Ok_Pressed()
{
    MainSettings &stored = settings();
    const std::pair<qint64, bool> bits[] = {
        {kValid, CK_Good()->isChecked()},
        {kLooksValid, CK_LooksGood()->isChecked()},
        {kBad, CK_Bad()->isChecked()},
        {kLooksBad, CK_LooksBad()->isChecked()},
        {kUntested, CK_Untested()->isChecked()},
        {kUnableToTest, CK_Error()->isChecked()},
        {kSourceLines, RB_OriginalData()->isChecked()},
        {kRemoveExported, CK_RemoveFromList()->isChecked()},
    };
    stored.Prefs_SaveResultFilter = 0;
    for (const auto &[bit, on] : bits) {
        if (on)
            stored.Prefs_SaveResultFilter += bit;
    }

    QTableWidget *list = LB_CustomFields();
    ColumnFlags columns{};
    // Row r stores the flag of column r. Rows past kColumnCount are ignored, and columns without a
    // row stay false.
    for (int row = 0; row < list->rowCount() && row < kColumnCount; ++row) {
        const QTableWidgetItem *item = list->item(row, 0);
        columns[row] = item && item->checkState() == Qt::Checked;
    }
    stored.Prefs_SaveResultCustom = settingFromColumns(columns);

    const int delimiter = Popup_FieldDelimiter()->currentIndex();
    // With no pop-up row selected, the stored delimiter stays as it was.
    if (delimiter >= 0 && delimiter < int(std::size(kDelimiters)))
        stored.Prefs_ExportDelimiter = QLatin1String(kDelimiters[delimiter].value);

    // The settings are saved before accept, so File_Save reads the new values once exec returns.
    stored.Prefs_Save();
    accept();
}

void Dlg_SaveResults::PB_Cancel_Pressed()
{
    reject();
}

// Every rejection, by Cancel or by Escape, sets the stored filter to 0, the cancel mark File_Save
// checks. AppSettings is used directly, so a missing settings object does not throw while the
// dialog closes.
void Dlg_SaveResults::reject()
{
    if (MainSettings *stored = AppSettings())
        stored->Prefs_SaveResultFilter = 0;
    QDialog::reject();
}

void Dlg_SaveResults::Event_MenuBarSelected()
{
    // Select All's menu state is set from whichever control has focus when the menu bar opens.
    reDevuvod::Interface_Control_SelectAll_Enable(focusWidget());
}

bool Dlg_SaveResults::EditSelectAllMenu_Action()
{
    // Applies Select All to the focused control and always returns true.
    reDevuvod::Interface_Control_SelectAll(focusWidget());
    return true;
}
