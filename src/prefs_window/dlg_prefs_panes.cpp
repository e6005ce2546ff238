// The panes' own behaviour: the bandwidth slider's positions, the
// verification methods and the two text fields of the Advanced pane, the DNS
// server group and its saving, and the rules list with its menus, the
// activate-all box and its saving.

#include "prefs_window/dlg_prefs.h"

#include "app/gui/named_pictures.h"
#include "app/prefs/main_settings.h"
#include "app/prefs/prefs_ranges.h"
#include "prefs_window/dlg_prefs_support.h"
#include "prefs_window/editable_list.h"
#include "prefs_window/toolbar_prefs.h"
#include "texts/catalogue.h"
#include "texts/gui/email_field.h"
#include "texts/gui/reDevuvod_gui.h"
#include "texts/internet.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QRadioButton>
#include <QSlider>


// ---- General pane: bandwidth --------------------------------------------------------------

void Dlg_Prefs::Slider_Bandwidth_ValueChanged(QSlider &slider)
{
    const int value = slider.value();
    int position;
    if (value < 12)
        position = 0;
    else if (value < 37)
        position = 25;
    else if (value < 62)
        position = 50;
    else if (value < 87)
        position = 75;
    else
        position = 100;
    slider.setValue(position);
}

// ---- Advanced pane ------------------------------------------------------------------------

void Dlg_Prefs::ED_SenderEmail_Opening(EmailField &field)
{
    const QLabel &label = requireControl(ST_SenderEmail());
    const QFrame &rule = requireControl(Separator9());
    const int left = label.x() + label.width() + 5;
    field.setGeometry(left, field.y(), rule.x() + rule.width() - left, field.height());
}

void Dlg_Prefs::ED_CustomHelo_Opening(QLineEdit &field)
{
    const QCheckBox &box = requireControl(CK_CustomHelo());
    const QFrame &rule = requireControl(Separator9());
    const int left = box.x() + box.width() + 5;
    field.setGeometry(left, field.y(), rule.x() + rule.width() - left, field.height());
}

void Dlg_Prefs::Popup_Group_Opening(QComboBox &popup)
{
    for (qint64 size : prefsranges::kGroup)
        popup.addItem(QString::number(size));
    popup.setCurrentIndex(-1);
}

// At least one verification method stays on after any change of either box.
void Dlg_Prefs::CK_RCPT_ValueChanged(QCheckBox &box)
{
    if (!box.isChecked()) {
        QCheckBox &vrfy = requireControl(CK_VRFY());
        if (!vrfy.isChecked())
            vrfy.setChecked(true);
    }
    requireControl(ED_SenderEmail()).setEnabled(box.isChecked());
}

void Dlg_Prefs::CK_VRFY_ValueChanged(QCheckBox &box)
{
    if (!box.isChecked())
        requireControl(CK_RCPT()).setChecked(true);
}

// The sender address goes into the preferences file and after MAIL FROM: it
// is cut at its first control character, typed, pasted or set by code.
void Dlg_Prefs::ED_SenderEmail_TextChanged(EmailField &field)
{
    requireShell().RemoveBOM(&field);
    const QString text = field.text();
    const QString kept = cutAtControlCharacter(text);
    if (kept != text)
        field.setText(kept); // runs this handler again with the shortened text
}

void Dlg_Prefs::CK_CustomHelo_ValueChanged(QCheckBox &box)
{
    requireControl(ED_CustomHelo()).setEnabled(box.isChecked());
    showHeloValidity();
}

// The HELO name goes into the preferences file and after HELO: it is cut at
// its first control character like the sender address.
void Dlg_Prefs::ED_CustomHelo_TextChanged(QLineEdit &field)
{
    const QString text = field.text();
    const QString kept = cutAtControlCharacter(text);
    if (kept != text) {
        field.setText(kept);
        return;
    }
    showHeloValidity();
}

// A HELO name that is neither a host name nor an address literal is never
// sent: the field says so while it is in use.
void Dlg_Prefs::showHeloValidity()
{
    QLineEdit &field = requireControl(ED_CustomHelo());
    const bool unusable = field.isEnabled() && !field.text().isEmpty()
        && reDevuvod::Internet_HeloName(field.text()).isEmpty();
    QPalette palette = field.palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        palette.setColor(group, QPalette::Text, unusable ? QColor(200, 0, 0) : QColor(Qt::black));
    field.setPalette(palette);
    field.setToolTip(unusable ? Multilingua::kHeloNameNotUsable() : QString());
}

// ---- General pane: DNS servers ----------------------------------------------------------

void Dlg_Prefs::Radio_DefaultDNSServer_ValueChanged(QRadioButton &radio)
{
    Q_UNUSED(radio);
    showServerGroupState();
}

void Dlg_Prefs::Radio_CustomDNSServer_ValueChanged(QRadioButton &radio)
{
    Q_UNUSED(radio);
    showServerGroupState();
}

// Only the Dig lookup sends its queries to the listed servers; the Internal
// one always asks the system's resolver.
void Dlg_Prefs::showServerGroupState()
{
    const bool internal = requireControl(Radio_Internal()).isChecked();
    QRadioButton &customServer = requireControl(Radio_CustomDNSServer());
    requireControl(Radio_DefaultDNSServer()).setEnabled(!internal);
    customServer.setEnabled(!internal);
    requireControl(LB_Servers_DNS()).setEnabled(!internal && customServer.isChecked());
    // Missing only while the window is being built.
    if (QLabel *note = ST_DigOnlyNote())
        note->setVisible(internal);
}

QString Dlg_Prefs::plainServerAddress(const QString &text)
{
    const QString address = text.trimmed();
    if (!reDevuvod::Internet_isValidDNSServer(address))
        return QString();
    QStringList fields;
    for (const QString &field : address.split(u'.'))
        fields.append(QString::number(field.toInt()));
    return fields.join(u'.');
}

bool Dlg_Prefs::serversReadyToSave()
{
    cEditableList &list = requireControl(LB_Servers_DNS());
    QStringList invalid;
    QList<int> rows;
    for (int row = 0; row <= list.rowCount() - 2; ++row) {
        const QString address = list.cellText(row, 1).trimmed();
        // An empty row is no server: it is left out without a word.
        if (!address.isEmpty() && plainServerAddress(address).isEmpty()) {
            invalid.append(address);
            rows.append(row);
        }
    }
    if (invalid.isEmpty())
        return true;
    const int answer = reDevuvod::Interface_ShowAlert(
        reDevuvod::kAlertCaution, kStandardButtons::kPreferencesBtn(),
        catalogue::fill(Multilingua::kInvalidDNSServers(), invalid.join(QStringLiteral(", "))),
        Multilingua::kInvalidDNSServersExplanation(), kStandardButtons::kOkBtn(), QString(),
        kStandardButtons::kDeleteBtn(), false, true, this, false);
    if (answer == reDevuvod::kAlertAlternate) {
        for (qsizetype i = rows.size() - 1; i >= 0; --i)
            list.removeListRow(rows.at(i));
        return true;
    }
    // The window stays open on the first of them.
    requireControl(ToolbarPrefs()).GeneralButton->trigger();
    list.selectListRow(rows.first());
    list.scrollToItem(list.item(rows.first(), 1));
    return false;
}

void Dlg_Prefs::Radio_CustomDNSServer_Opening(QRadioButton &radio)
{
    Q_UNUSED(radio);
}

void Dlg_Prefs::LB_Servers_DNS_Opening(cEditableList &list)
{
    list.setColumnType(1, cEditableList::CellType::TextField);
    list.setColumnType(2, cEditableList::CellType::CheckBox);
    const int row = list.addListRow();
    list.setRowPicture(row, Icon_Add_Deactivated());
    list.setRowTag(row, QStringLiteral("1"));
    list.setCellType(row, 2, cEditableList::CellType::Normal);
    list.setRowPinned(row, true);
}

bool Dlg_Prefs::LB_Servers_DNS_PaintCellText(cEditableList &list, QPainter &g, int row, int column, int x, int y)
{
    Q_UNUSED(x);
    Q_UNUSED(y);
    // The check boxes keep the style's colours.
    if (column == 2)
        return false;
    QColor colour = list.isRowSelected(row) ? QColor(255, 255, 255) : QColor(0, 0, 0);
    // An address that would be dropped on saving shows in red.
    if (column == 1 && list.rowTag(row) == QLatin1String("0") && !list.isRowSelected(row)) {
        const QString address = list.cellText(row, 1).trimmed();
        if (!address.isEmpty() && plainServerAddress(address).isEmpty())
            colour = QColor(200, 0, 0);
    }
    g.setPen(colour);
    return false;
}

bool Dlg_Prefs::LB_Servers_DNS_CellPressed(cEditableList &list, int row, int column, int x, int y)
{
    Q_UNUSED(list);
    Q_UNUSED(row);
    Q_UNUSED(column);
    Q_UNUSED(x);
    Q_UNUSED(y);
    return false;
}

void Dlg_Prefs::Server_Save()
{
    cEditableList &list = requireControl(LB_Servers_DNS());
    TextTable &servers = requireSettings().DNSServers;
    servers.reset(0, 2);
    for (int row = 0; row <= list.rowCount() - 2; ++row) {
        // Stored in the plain dotted form: a field with a leading zero would
        // be read as octal by some resolvers. OK has had the user correct or
        // remove a text that is no address; an empty row is no server.
        const QString address = plainServerAddress(list.cellText(row, 1));
        if (address.isEmpty())
            continue;
        servers.appendRow({address, list.cellCheck(row, 2) ? QStringLiteral("1") : QStringLiteral("0")});
    }
}

// ---- Rules pane ---------------------------------------------------------------------

QString Dlg_Prefs::Tool_GetConditionText(qint64 code) const
{
    switch (code) {
    case 0:
        return kisnotequalto::kcontains();
    case 1:
        return kisnotequalto::kdoesnotcontain();
    case 2:
        return kisnotequalto::kisequalto();
    case 3:
        return kisnotequalto::kisnotequalto();
    case 4:
        return kisnotequalto::kstartswith();
    case 5:
        return kisnotequalto::kendswith();
    case 6:
        return kisnotequalto::kisgreaterthan();
    case 7:
        return kisnotequalto::kislessthan();
    case 8:
        return kisnotequalto::kisgreaterorequalto();
    case 9:
        return kisnotequalto::kislessorequalto();
    default:
        return QString();
    }
}

QString Dlg_Prefs::Tool_GetResult(qint64 code) const
{
    if (code == 0)
        return Multilingua::kGood();
    if (code == 1)
        return Multilingua::kBad();
    return QString();
}

void Dlg_Prefs::LB_Rules_Opening(cEditableList &list)
{
    const QStringList headings = {QStringLiteral(" "), Multilingua::kCondition(), Multilingua::kText(),
                                  Multilingua::kMarkAs(), QStringLiteral(" ")};
    for (int column = 0; column < headings.size(); ++column)
        list.setHeading(column, headings.at(column));
    list.setColumnType(2, cEditableList::CellType::TextField);
    list.setColumnType(4, cEditableList::CellType::CheckBox);
    const int row = list.addListRow();
    list.setRowPicture(row, Icon_Add_Deactivated());
    list.setRowTag(row, QStringLiteral("1"));
    list.setCellType(row, 4, cEditableList::CellType::Normal);
    list.setRowPinned(row, true);
}

bool Dlg_Prefs::LB_Rules_PaintCellText(cEditableList &list, QPainter &g, int row, int column, int x, int y)
{
    Q_UNUSED(x);
    Q_UNUSED(y);
    // The check boxes keep the style's colours.
    if (column == 4)
        return false;
    g.setPen(list.isRowSelected(row) ? QColor(255, 255, 255) : QColor(0, 0, 0));
    if (list.rowTag(row) == QLatin1String("1") || (column != 1 && column != 3))
        return false;
    g.drawPixmap(0, 3, Icon_DoubleArrow());
    g.setFont(list.font());
    const int room = list.columnWidth(column) - 14;
    const QString text = g.fontMetrics().elidedText(list.cellText(row, column), Qt::ElideRight, std::max(room, 0));
    g.drawText(13, 14, text);
    return true;
}

bool Dlg_Prefs::LB_Rules_CellPressed(cEditableList &list, int row, int column, int x, int y)
{
    if (column != 1 && column != 3)
        return false;
    if (x > 14 || y > 20)
        return false;
    QMenu menu(&list);
    menu.setObjectName(column == 1 ? QStringLiteral("ConditionMenu") : QStringLiteral("MarkMenu"));
    if (column == 1) {
        for (qint64 code = 0; code <= 5; ++code)
            menu.addAction(Tool_GetConditionText(code))->setData(code);
    } else {
        menu.addAction(Multilingua::kGood())->setData(qint64(0));
        menu.addAction(Multilingua::kBad())->setData(qint64(1));
    }
    const QVariant tag = list.cellTag(row, column);
    for (QAction *item : menu.actions()) {
        item->setCheckable(true);
        item->setChecked(tag.isValid() && item->data().toLongLong() == tag.toLongLong());
    }
    const QRect cell = list.visualRect(list.model()->index(row, column));
    const QPoint at = list.viewport()->mapToGlobal(cell.topLeft() + QPoint(x, y));
    const QAction *chosen = menu.exec(at);
    if (chosen && row < list.rowCount()) {
        list.setCellText(row, column, chosen->text());
        list.setCellTag(row, column, chosen->data().toLongLong());
    }
    return true;
}

void Dlg_Prefs::LB_Rules_CellAction(cEditableList &list, int row, int column)
{
    Q_UNUSED(list);
    Q_UNUSED(row);
    if (column == 4)
        UpdateRulesCheckBoxValue();
    showEmptyRuleNote();
}

// A rule without a text decides no address (the rules hold for no address
// with an empty value): the pane says so while such a rule is active, as the
// add button's new rule is until the user types its text.
void Dlg_Prefs::showEmptyRuleNote()
{
    const cEditableList &list = requireControl(LB_Rules());
    bool empty = false;
    for (int row = 0; row <= list.rowCount() - 2 && !empty; ++row)
        empty = list.cellCheck(row, 4) && list.cellText(row, 2).isEmpty();
    if (QLabel *note = ST_EmptyRuleNote())
        note->setVisible(empty);
}

void Dlg_Prefs::CK_ActivateAllRules_ValueChanged(QCheckBox &box)
{
    cEditableList &list = requireControl(LB_Rules());
    const bool on = box.checkState() == Qt::Checked;
    for (int row = 0; row <= list.rowCount() - 2; ++row)
        list.setCellCheck(row, 4, on);
    UpdateRulesCheckBoxValue();
    showEmptyRuleNote();
}

void Dlg_Prefs::UpdateRulesCheckBoxValue()
{
    cEditableList &list = requireControl(LB_Rules());
    int checked = 0;
    int unchecked = 0;
    for (int row = 0; row <= list.rowCount() - 2; ++row) {
        if (list.cellCheck(row, 4))
            ++checked;
        else
            ++unchecked;
    }
    const int rules = list.rowCount() - 1;
    Qt::CheckState state = Qt::PartiallyChecked;
    if (checked == rules)
        state = Qt::Checked;
    else if (unchecked == rules)
        state = Qt::Unchecked;
    requireControl(CK_ActivateAllRules()).setCheckState(state);
}

void Dlg_Prefs::Rules_Save()
{
    cEditableList &list = requireControl(LB_Rules());
    TextTable &rules = requireSettings().CustomRules;
    rules.Redim(0, 4);
    for (int row = 0; row <= list.rowCount() - 2; ++row) {
        rules.appendRow({QString::number(list.cellTag(row, 1).toLongLong()),
                         cutAtControlCharacter(list.cellText(row, 2)),
                         QString::number(list.cellTag(row, 3).toLongLong()),
                         list.cellCheck(row, 4) ? QStringLiteral("1") : QStringLiteral("0")});
    }
}
