// Handlers of the document window whose work comes with later parts of the
// program: the display and commands (list events, toolbar opening, address
// field) and the charts. Each is attached to its event already and does
// nothing yet; a query answers the empty value.

#include "document/dlg_main.h"

#include <QMimeData>
#include <QPixmap>

// ---- Address list ------------------------------------------------------------------------

bool Dlg_Main::LB_Queue_DragRow(QMimeData &, int) { return false; }
bool Dlg_Main::LB_Queue_RowComparison(int, int, int, int &) { return false; }
void Dlg_Main::LB_Queue_DoublePressed() { }
void Dlg_Main::LB_Queue_SelectionChanged() { }
void Dlg_Main::LB_Queue_FocusReceived() { }
void Dlg_Main::LB_Queue_RowExpanded(int) { }
bool Dlg_Main::LB_Queue_ColumnSorted(int) { return false; }
void Dlg_Main::LB_Queue_FocusLost() { }
bool Dlg_Main::LB_Queue_MenuHandler_Copy() { return false; }

// ---- Toolbar -------------------------------------------------------------------------------

void Dlg_Main::ToolbarMain_Opening() { }

// ---- Address field -------------------------------------------------------------------------

void Dlg_Main::ED_EmailAddress_DropObject(const QMimeData *, Qt::DropAction) { }
void Dlg_Main::ED_EmailAddress_Opening() { }
void Dlg_Main::ED_EmailAddress_TextChanged() { }
void Dlg_Main::ED_EmailAddress_FocusLost() { }
void Dlg_Main::ED_EmailAddress_FocusReceived() { }

// ---- Window events and methods -------------------------------------------------------------

void Dlg_Main::Chart_Update() { }
QPixmap Dlg_Main::DoubleDonut_Progress(double, double, double, double, double, int, int, const QString &, bool)
{
    return QPixmap();
}
