// The add row and the remove buttons of the two editable lists: inserting
// rows, carrying out a released press on a button, the hover and press
// pictures, and the rows' background.

#include "prefs_window/dlg_prefs.h"

#include "app/gui/named_pictures.h"
#include "prefs_window/dlg_prefs_support.h"
#include "prefs_window/editable_list.h"

#include <QPainter>

#include <cmath>


namespace {

const QString kAddRowTag = QStringLiteral("1");
const QString kDataRowTag = QStringLiteral("0");

// The zone is the open range 0 < x < 20, so x = 0, x = 20 and the -1 that inlineMouseExit passes
// all fall outside it and leave a button idle.
bool inButtonZone(qint64 x)
{
    return x > 0 && x < 20;
}

// The number a text begins with, as a whole number cut toward zero; 0 when
// it begins with none. Blanks before it are passed over.
qint64 leadingNumber(const QString &text)
{
    // Blanks are skipped first, and start marks where an optional sign begins. The sign is kept in
    // the text passed to toLongLong, so "  -12abc" gives -12. A sign without digits, as in "-x",
    // returns 0 through the i == digits test. A number too large for qint64 makes toLongLong fail,
    // which also gives 0.
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    const qsizetype start = i;
    if (i < text.size() && (text.at(i) == u'-' || text.at(i) == u'+'))
        ++i;
    const qsizetype digits = i;
    while (i < text.size() && text.at(i) >= u'0' && text.at(i) <= u'9')
        ++i;
    if (i == digits)
        return 0;
    bool ok = false;
    const qint64 value = text.mid(start, i - start).toLongLong(&ok);
    return ok ? value : 0;
}

// The add row gets the idle add picture; every other row passed in gets the idle remove picture.
QPixmap idlePicture(const QString &tag)
{
    return tag == kAddRowTag ? Icon_Add_Deactivated() : Icon_Remove_Deactivated();
}

} // namespace

qint64 &Dlg_Prefs::hoverMemoryOf(const cEditableList &list)
{
    // Any list that is not the rules list shares the DNS servers' hover memory.
    return &list == LB_Rules() ? LastMouseOverRow_Rules : LastMouseOverRow_DNSServers;
}

// ---- Rows -------------------------------------------------------------------------------

void Dlg_Prefs::InlineEditionList_AddRow(cEditableList &list, qint64 index, const QString &rowText)
{
    const int row = list.insertListRow(int(index));
    list.setRowPicture(row, Icon_Remove_Deactivated());
    list.setRowTag(row, kDataRowTag);
    list.selectListRow(row);
    list.setScrollPosition(row);

    // field(n) counts from 1. An empty rowText, as sent by the add button, gives empty fields:
    // condition 0, mark 0 and an active box. For example, "2\tfoo\t1\t0" gives condition 2, text
    // foo, mark 1 and an unchecked box.
    const QStringList fields = rowText.split(u'\t');
    const auto field = [&](int n) { return rowText.isEmpty() ? QString() : fields.value(n - 1); };
    if (&list == LB_Rules()) {
        const qint64 condition = leadingNumber(field(1));
        const qint64 mark = leadingNumber(field(3));
        list.setCellTag(row, 1, condition);
        list.setCellText(row, 1, Tool_GetConditionText(condition));
        list.setCellText(row, 2, field(2));
        list.setCellTag(row, 3, mark);
        list.setCellText(row, 3, Tool_GetResult(mark));
        const QString active = field(4);
        // An empty value counts as on, so new rules start active.
        list.setCellCheck(row, 4, active == QLatin1String("1") || active.isEmpty());
    } else if (&list == LB_Servers_DNS()) {
        list.setCellText(row, 1, field(1).trimmed());
        const QString enabled = field(2);
        list.setCellCheck(row, 2, enabled == QLatin1String("1") || enabled.isEmpty());
    }
}

void Dlg_Prefs::InlineEditionList_ButtonAction(cEditableList &list, qint64 row, qint64 x, qint64 y)
{
    Q_UNUSED(y);
    // A release acts only on the row where the press began, and only inside the button zone. A
    // press and release on different rows does nothing.
    if (row < 0 || row >= list.rowCount() || row != Status_MouseDown_Row || !inButtonZone(x))
        return;
    const QString tag = list.rowTag(int(row));
    if (tag == kDataRowTag) {
        list.removeListRow(int(row));
    } else if (tag == kAddRowTag) {
        // The same index is used to insert the new row; for DNS, the address cell at that index is
        // then opened for typing.
        InlineEditionList_AddRow(list, row, QString());
        if (&list == LB_Servers_DNS())
            list.editCell(int(row), 1);
    }
    // Adding or removing a row can change whether an active rule has an empty text, so the note is
    // checked again.
    if (&list == LB_Rules())
        showEmptyRuleNote();
}

void Dlg_Prefs::InlineEditionList_UpdateButtons(cEditableList &list, qint64 row, qint64 x, qint64 y)
{
    Q_UNUSED(y);
    // Only the rows on view go back to their idle pictures.
    for (qint64 i = list.scrollPosition();
         i <= list.scrollPosition() + double(list.rowsAreaHeight()) / double(list.defaultRowHeight()); ++i) {
        if (i >= list.rowCount())
            break;
        const QString tag = list.rowTag(int(i));
        if (tag == kDataRowTag || tag == kAddRowTag)
            list.setRowPicture(int(i), idlePicture(tag));
    }
    qint64 &hover = hoverMemoryOf(list);
    // When no row is under the pointer, the remembered hover row is taken and forgotten. This lets
    // that row be reset even when it is not on view.
    if (row == -1 && hover != -1) {
        row = hover;
        hover = -1;
    }
    if (row < 0 || row >= list.rowCount())
        return;
    const QString tag = list.rowTag(int(row));
    if (tag != kDataRowTag && tag != kAddRowTag)
        return;
    const bool add = tag == kAddRowTag;
    if (inButtonZone(x)) {
        // The pressed picture shows only while the button is held on the row where the press
        // began; otherwise the button shows as activated.
        if (Status_MouseDown && row == Status_MouseDown_Row)
            list.setRowPicture(int(row), add ? Icon_Add_Pressed() : Icon_Remove_Pressed());
        else
            list.setRowPicture(int(row), add ? Icon_Add_Activated() : Icon_Remove_Activated());
        hover = row;
    } else {
        list.setRowPicture(int(row), idlePicture(tag));
    }
}

// ---- Pointer handlers -----------------------------------------------------------------------

bool Dlg_Prefs::inlineMouseDown(cEditableList &list, int x, int y)
{
    const int row = list.rowAtPoint(x, y);
    if (row >= 0 && row < list.rowCount()) {
        Status_MouseDown = true;
        Status_MouseDown_Row = row;
        InlineEditionList_UpdateButtons(list, row, x, y);
        // The result is true on the add row wherever it is pressed, and on a data row only inside
        // the button zone.
        return list.rowTag(row) == kAddRowTag || inButtonZone(x);
    }
    // A press outside the rows clears the press row, so the following release cannot match any
    // row.
    Status_MouseDown = false;
    Status_MouseDown_Row = -1;
    return false;
}

void Dlg_Prefs::inlineMouseUp(cEditableList &list, int x, int y)
{
    // Clearing the held state before the update makes the released button show as activated, not
    // pressed. Status_MouseDown_Row is kept so ButtonAction can compare against it.
    Status_MouseDown = false;
    const int row = list.rowAtPoint(x, y);
    InlineEditionList_UpdateButtons(list, row, x, y);
    InlineEditionList_ButtonAction(list, row, x, y);
}

void Dlg_Prefs::inlineMouseExit(cEditableList &list)
{
    Status_MouseDown = false;
    // x = -1 is outside the button zone, so the remembered row goes back to its idle picture.
    InlineEditionList_UpdateButtons(list, hoverMemoryOf(list), -1, -1);
}

bool Dlg_Prefs::paintListBackground(cEditableList &list, QPainter &g, int row, int column)
{
    // A selected row is filled blue, others light grey, over the whole cell: column width by row
    // height.
    const QColor fill = list.isRowSelected(row) ? QColor(0x2E, 0x8A, 0xF7) : QColor(0xF5, 0xF5, 0xF5);
    const int width = list.columnWidth(column);
    const int height = list.rowHeight(row);
    g.fillRect(QRect(0, 0, width, height), fill);
    return true;
}

bool Dlg_Prefs::LB_Rules_MouseDown(cEditableList &list, int x, int y) { return inlineMouseDown(list, x, y); }
void Dlg_Prefs::LB_Rules_MouseDrag(cEditableList &list, int x, int y)
{
    // Dragging and moving both just refresh the button pictures for the row under the pointer.
    InlineEditionList_UpdateButtons(list, list.rowAtPoint(x, y), x, y);
}
void Dlg_Prefs::LB_Rules_MouseMove(cEditableList &list, int x, int y)
{
    InlineEditionList_UpdateButtons(list, list.rowAtPoint(x, y), x, y);
}
void Dlg_Prefs::LB_Rules_MouseExit(cEditableList &list) { inlineMouseExit(list); }
void Dlg_Prefs::LB_Rules_MouseUp(cEditableList &list, int x, int y) { inlineMouseUp(list, x, y); }
bool Dlg_Prefs::LB_Rules_PaintCellBackground(cEditableList &list, QPainter &g, int row, int column)
{
    return paintListBackground(list, g, row, column);
}

bool Dlg_Prefs::LB_Servers_DNS_MouseDown(cEditableList &list, int x, int y) { return inlineMouseDown(list, x, y); }
void Dlg_Prefs::LB_Servers_DNS_MouseDrag(cEditableList &list, int x, int y)
{
    // The DNS list uses the same refresh as the rules list.
    InlineEditionList_UpdateButtons(list, list.rowAtPoint(x, y), x, y);
}
void Dlg_Prefs::LB_Servers_DNS_MouseMove(cEditableList &list, int x, int y)
{
    InlineEditionList_UpdateButtons(list, list.rowAtPoint(x, y), x, y);
}
void Dlg_Prefs::LB_Servers_DNS_MouseExit(cEditableList &list) { inlineMouseExit(list); }
void Dlg_Prefs::LB_Servers_DNS_MouseUp(cEditableList &list, int x, int y) { inlineMouseUp(list, x, y); }
bool Dlg_Prefs::LB_Servers_DNS_PaintCellBackground(cEditableList &list, QPainter &g, int row, int column)
{
    return paintListBackground(list, g, row, column);
}
